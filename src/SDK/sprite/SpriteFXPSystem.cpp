/*
 * Steps and draws keyframed sprite particles and owns the one list of running systems. A system
 * joins the list in its constructor and leaves it in its destructor, so UpdateAll can delete
 * finished systems while it walks. A system's Update emits, steps and removes its particles; each
 * particle works out colour, scale and motion from its keyframes, and Draw uses those stored
 * results. All particles set up by Init share one sheet object, so they write their scale and
 * colour to it just before drawing.
 */
#include "SDK/sprite/SpriteFXPSystem.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/Clock.h"

#include <cmath>
#include <cstring>

namespace
{
// The list is built on first use, so a system created during another file's static initialisation
// already finds it.
Array<SpriteFXPSystem*>& Systems()
{
    static Array<SpriteFXPSystem*> list;
    return list;
}

// f is not limited here; Update clamps it to 0..1 before it calls Interpolate.
float Lerp(float a, float b, float f)
{
    return a + (b - a) * f;
}
} // namespace

// ---- particle ------------------------------------------------------------------------------------------

SpriteSystemParticle::~SpriteSystemParticle()
{
    for (TFrameData* k : keyframes)
        delete k;
}

void SpriteSystemParticle::Init(int module_, const Vector2& position_, const Vector2& velocity_, float lifetime_,
                                float rotation_)
{
    sprite = GetSprite(kSpriteId, false, false);
    module = module_;
    position = position_;
    velocity = velocity_;
    lifetime = lifetime_;
    rotation = rotation_;
    heading = std::atan2(-velocity.y, velocity.x);
}

void SpriteSystemParticle::AddKeyframe(const uint8_t color_[4], float scaleX, float scaleY, float turnRate_,
                                       float spin_, float time, float speedFactor_)
{
    TFrameData* k = new TFrameData();
    memcpy(k->color, color_, 4);
    k->scale = Vector2{scaleX, scaleY};
    k->turnRate = turnRate_;
    k->spin = spin_;
    k->time = time;
    k->speedFactor = speedFactor_;
    keyframes.Add(k);
}

SpriteSystemParticle::TFrameData SpriteSystemParticle::Interpolate(const TFrameData& a, const TFrameData& b,
                                                                   float f)
{
    TFrameData out;
    // The subtraction runs in int, so a falling channel works: 200 to 100 at f 0.25 gives 200 - 25
    // = 175.
    for (int c = 0; c < 4; ++c)
        out.color[c] = static_cast<uint8_t>(a.color[c] + (b.color[c] - a.color[c]) * f);
    out.speedFactor = Lerp(a.speedFactor, b.speedFactor, f);
    out.scale = Vector2{Lerp(a.scale.x, b.scale.x, f), Lerp(a.scale.y, b.scale.y, f)};
    out.turnRate = Lerp(a.turnRate, b.turnRate, f);
    out.spin = Lerp(a.spin, b.spin, f);
    out.time = Lerp(a.time, b.time, f);
    return out;
}

void SpriteSystemParticle::Update()
{
    const float dt = FrameTime;
    age += dt;
    // A particle that reaches its lifetime is not moved again; the owning system deletes it in the
    // same update.
    if (lifetime <= age)
    {
        dead = true;
        return;
    }
    const int n = keyframes.Length();
    if (n == 0)
        return;
    // Clamped to the first and last keyframe: a list that starts late or ends early is held at its ends.
    int b = 0;
    // b becomes the first keyframe later than age, which relies on increasing times. With times 0,
    // 1, 2 and age 1.5, b is 2, the pair is 1 and 2, and f is 0.5.
    while (b < n && keyframes[b]->time <= age)
        ++b;
    const TFrameData& from = *keyframes[b > 0 ? b - 1 : 0];
    const TFrameData& to = *keyframes[b < n ? b : n - 1];
    const float span = to.time - from.time;
    const float f = span > 0.0f ? (age - from.time) / span : 0.0f;
    const TFrameData k = Interpolate(from, to, f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f));
    memcpy(color, k.color, 4);
    speedFactor = k.speedFactor;
    scale = k.scale;
    turnRate = k.turnRate;
    spin = k.spin;

    // Turning keeps the length of velocity. speedFactor scales only the step taken, not the stored
    // velocity, so it does not build up from frame to frame.
    const float turn = turnRate * dt;
    const float c = std::cos(turn), s = std::sin(turn);
    velocity = Vector2{velocity.x * c - velocity.y * s, velocity.y * c + velocity.x * s};
    position.x += velocity.x * speedFactor * dt;
    position.y += velocity.y * speedFactor * dt;
    rotation += spin * dt;
    heading = std::atan2(velocity.y, velocity.x);
}

void SpriteSystemParticle::Draw()
{
    if (dead || !sprite)
        return;
    sprite->scaleX = scale.x;
    sprite->scaleY = scale.y;
    sprite->SetColor(color);
    const float s = sprite->GetScale();
    const float w = sprite->GetModuleWidth(module) * s * scale.x;
    const float h = sprite->GetModuleHeight(module) * s * scale.y;
    sprite->DrawModuleEx(position.x - w / 2, position.y - h / 2, module, position.x, position.y, heading + rotation, 0,
                         0, 0);
}

// ---- system --------------------------------------------------------------------------------------------

SpriteFXPSystem::SpriteFXPSystem(const int32_t params_[4])
{
    // A null argument leaves the four values at zero; otherwise exactly four are read. UpdateAll
    // deletes systems, so they must be created with new.
    if (params_)
        memcpy(params, params_, sizeof(params));
    Register(this);
}

SpriteFXPSystem::~SpriteFXPSystem()
{
    Systems().Remove(this);
    for (SpriteSystemParticle* p : particles)
        delete p;
    particles.Clear();
}

void SpriteFXPSystem::Update()
{
    if (rate > 0 && !stopped)
    {
        const float now = GetTimeSeconds();
        // lastEmission starts at 0, so unless a subclass sets it the first gap is the whole clock:
        // 30 s at rate 10 asks for 300 particles and the cap decides.
        const float dt = now - lastEmission;
        if (dt != 0.0f)
        {
            const int n = static_cast<int>(std::floor(rate * dt));
            const int count = n < maxEmissions ? n : maxEmissions;
            for (int i = 0; i < count; ++i)
            {
                // The time moves only when something is emitted, so short frames add up until a
                // whole particle is due. The rest is dropped: rate 10 and 0.25 s give 2 particles,
                // and the odd 0.05 s is lost.
                lastEmission = now;
                EmitParticle();
            }
        }
    }
    for (int i = 0; i < particles.Length();)
    {
        particles[i]->Update();
        if (!particles[i]->dead)
        {
            ++i;
            continue;
        }
        delete particles[i];
        // The last particle fills the gap and is updated next at the same index, so particle
        // order, and with it draw order, can change.
        particles[i] = particles.Last();
        particles.Pop();
    }
    if (duration > 0.0f)
    {
        elapsed += FrameTime;
        // Once the time is up this runs on every further update until the system is deleted, so an
        // override of Stop must bear repeated calls.
        if (elapsed >= duration)
            Stop();
    }
}

void SpriteFXPSystem::DrawParticles()
{
    for (SpriteSystemParticle* p : particles)
        p->Draw();
}

void SpriteFXPSystem::UpdateAll()
{
    Array<SpriteFXPSystem*>& list = Systems();
    for (int i = 0; i < list.Length();)
    {
        SpriteFXPSystem* system = list[i];
        system->Update();
        if (system->stopped && system->particles.IsEmpty())
            delete system; // its destructor takes it off the list: the same index is visited again
        else
            ++i;
    }
}

void SpriteFXPSystem::DrawAll(uint8_t layer)
{
    CLib2D* lib = CLib2D::GetInstance();
    const float alpha = lib ? lib->m_colorMul[3] : 1.0f;
    if (lib)
        lib->SetColorMulAll(1.0f);
    // The blend state is left set on return.
    if (Graphics* device = Graphics::GetInstance())
        device->blendState = BlendState::Premultiplied;
    for (SpriteFXPSystem* system : Systems())
        if (system->layer == layer)
            system->DrawParticles();
    if (lib)
        lib->SetColorMulAll(alpha);
}

int SpriteFXPSystem::GetCount() { return Systems().Length(); }
SpriteFXPSystem* SpriteFXPSystem::GetAt(int index)
{
    return index >= 0 && index < Systems().Length() ? Systems()[index] : nullptr;
}

// Does not delete: the caller is left with the system, which UpdateAll and DrawAll no longer
// reach. The last system takes its index.
void SpriteFXPSystem::RemoveAt(int index)
{
    Array<SpriteFXPSystem*>& list = Systems();
    if (index < 0 || index >= list.Length())
        return;
    list[index] = list.Last();
    list.Pop();
}

// Does not look for duplicates. The constructor already calls it, so a second call for a listed
// system would have it updated twice a frame.
void SpriteFXPSystem::Register(SpriteFXPSystem* system)
{
    if (system)
        Systems().Add(system);
}

void SpriteFXPSystem::DeleteAll()
{
    // The loop ends because each destructor takes its system off the list.
    while (!Systems().IsEmpty())
        delete Systems().Last();
}
