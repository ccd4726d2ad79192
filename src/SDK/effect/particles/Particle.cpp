/*
 * Hands out particle records from a fixed pool and runs a record's life from emission to death.
 * Init has BuildTracks draw random keys from the group's components into the record's own store;
 * Update then advances the age and reads the tracks back through EvaluateTrack, while
 * EvaluateColor serves the colour track. Both readers move stored cursors forwards, so a track
 * must be read with times that do not go back. A record has to be acquired, initialised and given
 * its owner before Update can move it, and its memory stays the pool's.
 */
#include "SDK/effect/particles/Particle.h"

#include <cstdlib>
#include <new>
#include <type_traits>

#include "SDK/effect/particles/PSystem.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"

int32_t g_frameParticleCount = 0;

namespace
{
ParticlePool*& ParticlePoolSlot()
{
    static ParticlePool* pool = nullptr;
    return pool;
}

float ParticleDrawIn(float a, float b)
{
    return GlobalRandom().Range(a, b);
}

// Works in float, so the bounds may come in either order, and truncates: 10 to 15 at 0.5 gives 12.
uint8_t ParticleDrawChannel(uint8_t a, uint8_t b, float f)
{
    return static_cast<uint8_t>(float(a) + (float(b) - float(a)) * f);
}

bool ParticleIsGrey(const Color& c)
{
    return c.r == c.g && c.g == c.b;
}

// Colour a group without a colour component draws with: the renderer's shared effect colour.
const Color kParticleDefaultColor{189, 162, 3, 191};
} // namespace

// The block is reserved whole (its addresses never move) but records are made only as the free list runs
// dry: each record is some 3 KB, so making all 8,192 up front wrote 25 MB at start-up that a menu or a quiet
// match never touches. Records released go on the free list and are taken first; the untouched tail follows
// in address order, the order a fully built free list would hand them out in.
static_assert(alignof(Particle) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "the block's allocation must align a record");
static_assert(std::is_trivially_destructible_v<Particle>, "records are never destroyed one by one");

ParticlePool::ParticlePool()
{
    records = static_cast<Particle*>(::operator new(sizeof(Particle) * PARTICLE_POOL_SIZE));
}

ParticlePool::~ParticlePool()
{
    ::operator delete(records);
}

// Takes a released record first and builds a new one otherwise. A reused record keeps its old
// contents apart from the fields Release clears, so the caller has to run Init on it.
Particle* ParticlePool::Acquire()
{
    Particle* p = freeList;
    if (p)
        freeList = p->next;
    else if (made < PARTICLE_POOL_SIZE)
        p = new (records + made++) Particle;
    else
        return nullptr;
    p->next = nullptr;
    ++inUse;
    return p;
}

void ParticlePool::Release(Particle* p)
{
    if (!p)
        return;
    p->alive = false;
    p->owner = nullptr;
    p->leader = p->follower = nullptr;
    // This overwrites the link to the following particle, so a caller walking a list of particles
    // must read next before releasing.
    p->next = freeList;
    freeList = p;
    --inUse;
}

ParticlePool* ParticlePool::Get()
{
    if (!ParticlePoolSlot())
        CreateParticlePool();
    return ParticlePoolSlot();
}

void CreateParticlePool()
{
    if (!ParticlePoolSlot())
        ParticlePoolSlot() = new ParticlePool();
}

void DestroyParticlePool()
{
    delete ParticlePoolSlot();
    ParticlePoolSlot() = nullptr;
}

// Lays the float tracks end to end, then the colour track in the space left. A track has a guard
// key on both sides of its real keys, hence keys + 2 slots. Keys at 0 and 0.5 with values 2 and 6
// become times -100, 0, 0.5, 100 with values 2, 2, 6, 6; the key at 0.5 gets invStep 2 and diff 4,
// so age 0.25 reads 2 + 0.25 * 2 * 4 = 4.
bool Particle::BuildTracks()
{
    TPKfloat* at = reinterpret_cast<TPKfloat*>(keyStore);
    TPKfloat* const end = at + PARTICLE_KEY_SLOTS;
    for (int t = 0; t < TPK_COUNT; ++t)
    {
        tracks[t] = cursors[t] = trackEnds[t] = nullptr;
        if (t == TPK_COLOR)
            continue;
        const PAnimComponent* c = group->components[t];
        const int keys = c && c->keyFrames.Length() > 0 ? c->keyFrames.Length() : 1;
        if (at + keys + 2 > end)
            return false;
        TPKfloat* k = at + 1;
        if (!c)
            k[0] = {0.0f, 0.0f, 0.0f, 0.0f};
        else if (c->keyFrames.Length() == 0)
            k[0] = {0.0f, ParticleDrawIn(c->defaultVals.floatValMin, c->defaultVals.floatValMax), 0.0f, 0.0f};
        else
            for (int i = 0; i < keys; ++i)
            {
                const PKeyFrame* f = c->keyFrames.items[i];
                k[i] = {f->time, ParticleDrawIn(f->floatValMin, f->floatValMax), 0.0f, 0.0f};
            }
        // The guards repeat the outer values far outside the age range of 0 to 1, so the value
        // holds before the first key and after the last, and cursor[-1] exists from the start.
        at[0] = {-100.0f, k[0].value, 0.0f, 0.0f};
        k[keys] = {100.0f, k[keys - 1].value, 0.0f, 0.0f};
        for (int i = 1; i < keys + 2; ++i)
        {
            const float dt = at[i].time - at[i - 1].time;
            // Equal key times never divide: the step is taken at once.
            at[i].invStep = dt > 0.0f ? 1.0f / dt : 0.0f;
            at[i].diff = at[i].value - at[i - 1].value;
        }
        tracks[t] = at;
        cursors[t] = at + 1;
        trackEnds[t] = at + keys + 1;
        at += keys + 2;
    }
    const PAnimComponent* c = group->components[TPK_COLOR];
    const int keys = c && c->keyFrames.Length() > 0 ? c->keyFrames.Length() : 1;
    TPKcolor* k = reinterpret_cast<TPKcolor*>(at);
    if (reinterpret_cast<uint8_t*>(k + keys + 2) > reinterpret_cast<uint8_t*>(end))
    {
        KV_ASSERT_MSG(false, "Expression: (TPKfloat *)(m_color + size + 2) <= m_tpk + TPK_COUNT * "
                             "MAX_ANIM_COMPONENT_KEYFRAMES");
        return false;
    }
    for (int i = 0; i < keys; ++i)
    {
        Color lo = kParticleDefaultColor, hi = kParticleDefaultColor;
        float time = 0.0f;
        if (c)
        {
            const PKeyFrame& f = c->keyFrames.Length() > 0 ? *c->keyFrames.items[i] : c->defaultVals;
            lo = f.colorMin;
            hi = f.colorMax;
            time = c->keyFrames.Length() > 0 ? f.time : 0.0f;
        }
        TPKcolor& key = k[i + 1];
        key.time = time;
        // Grey bounds share one random factor so that the result stays grey; separate draws would
        // tint it.
        if (ParticleIsGrey(lo) && ParticleIsGrey(hi))
        {
            const float f = GlobalRandom().Unit();
            key.rgba[0] = key.rgba[1] = key.rgba[2] = ParticleDrawChannel(lo.r, hi.r, f);
        }
        else
        {
            key.rgba[0] = ParticleDrawChannel(lo.r, hi.r, GlobalRandom().Unit());
            key.rgba[1] = ParticleDrawChannel(lo.g, hi.g, GlobalRandom().Unit());
            key.rgba[2] = ParticleDrawChannel(lo.b, hi.b, GlobalRandom().Unit());
        }
        key.rgba[3] = ParticleDrawChannel(lo.a, hi.a, GlobalRandom().Unit());
    }
    k[0] = k[1];
    k[0].time = -100.0f;
    k[keys + 1] = k[keys];
    k[keys + 1].time = 100.0f;
    for (int i = 0; i < keys + 2; ++i)
    {
        const float dt = i > 0 ? k[i].time - k[i - 1].time : 0.0f;
        k[i].invStep = dt > 0.0f ? 1.0f / dt : 0.0f;
    }
    colorTrack = k;
    colorCursor = k + 1;
    colorEnd = k + keys + 1;
    return true;
}

float Particle::EvaluateTrack(int type, float t)
{
    TPKfloat*& cursor = cursors[type];
    if (!cursor)
        return 0.0f;
    // Stops on the first key later than t, so t lies between cursor[-1] and cursor. Of two keys at
    // the same time both are passed, and the second one's value counts.
    while (cursor < trackEnds[type] && cursor->time <= t)
        ++cursor;
    const TPKfloat& prev = cursor[-1];
    if (cursor->time <= t)
        return cursor->value;
    return prev.value + (t - prev.time) * cursor->invStep * cursor->diff;
}

void Particle::EvaluateColor(float t, uint8_t out[4])
{
    if (!colorCursor)
    {
        out[0] = out[1] = out[2] = out[3] = 0;
        return;
    }
    while (colorCursor < colorEnd && colorCursor->time <= t)
        ++colorCursor;
    const TPKcolor& prev = colorCursor[-1];
    const float f = colorCursor->time <= t ? 1.0f : (t - prev.time) * colorCursor->invStep;
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(float(prev.rgba[i]) + (float(colorCursor->rgba[i]) - float(prev.rgba[i])) * f);
}

// Resets the animated state but not position, direction, the rotations, owner or alpha; on a
// reused record the caller has to set those.
void Particle::Init(PGroup* g)
{
    size = 0.0f;
    aspect = 1.0f;
    alive = true;
    group = g;
    if (!BuildTracks())
    {
        // A track store that cannot hold the group's tracks: the particle dies in its first update.
        for (int t = 0; t < TPK_COUNT; ++t)
            tracks[t] = cursors[t] = trackEnds[t] = nullptr;
        colorTrack = colorCursor = colorEnd = nullptr;
        rate = 1e30f;
    }
    float life;
    if (g->lifeMin < -1000.0f)
        life = 0.0f;
    else if (g->lifeMin >= g->lifeMax)
        life = g->lifeMin;
    else
        life = ParticleDrawIn(g->lifeMin, g->lifeMax);
    // A life of 0 ends the particle in its first update.
    rate = life > 0.0f ? 1.0f / life : 1e30f;
    // The life drawn above has replaced the rate set on failure. A null colour cursor marks that
    // failure, so the rate is set again.
    if (!colorCursor)
        rate = 1e30f;
    age = ageSeconds = animCycles = childTimer = 0.0f;
    childCount1 = childCount2 = 0;
    emitChild = false;
    cap = 255;
    // The bounds may be given in either order: 5 and 3 give lo 3 and width 3, so ids 3 to 5.
    const int32_t lo = g->animIdMin < g->animIdMax ? g->animIdMin : g->animIdMax;
    const uint32_t width = static_cast<uint32_t>(std::abs(g->animIdMax - g->animIdMin)) + 1u;
    animId = lo + static_cast<int32_t>(GlobalRandom().NextU32() % width);
}

void Particle::Update(float step, float timeScale)
{
    age += rate * step;
    if (group->animTime != 0.0f)
        animCycles += step / group->animTime;
    ageSeconds += step;
    alive = age < 1.0f;
    // Particles of an invisible owner still age and die, but they do not move and their child
    // timer stands still.
    if (!owner || !owner->IsVisible() || !alive)
        return;
    const float sizeScale = owner->sizeScale;
    size = EvaluateTrack(TPK_SIZE, age) * sizeScale;
    aspect = EvaluateTrack(TPK_ASPECT, age);
    const float speed = EvaluateTrack(TPK_SPEED, age);
    const float rotationSpeed = EvaluateTrack(TPK_ROTATION_SPEED, age);
    const float maskRotationSpeed = EvaluateTrack(TPK_MASK_ROTATION_SPEED, age);
    position += direction * (speed * step * sizeScale);
    Vector3 g = group->gravity;
    if (owner->parent && group->gravityInOwnerSpace)
        g = owner->parentTransform.TransformDirection(g);
    position += g * (ageSeconds * ageSeconds * 0.5f * sizeScale);
    // A follower takes its leader's place, which discards the movement worked out above.
    if (leader)
    {
        position = leader->position;
        direction = leader->direction;
    }
    rotation += rotationSpeed * step;
    maskRotation += maskRotationSpeed * step;
    childTimer += step;
    // The step already carries the time scale, so the interval is scaled to match. An update
    // raises the flag once at most and the remainder carries over: a timer of 0.6 with interval
    // 0.5 leaves 0.1.
    const float interval = EvaluateTrack(TPK_CHILD_INTERVAL, age) * timeScale;
    if (childTimer >= interval)
    {
        emitChild = true;
        childTimer -= interval;
    }
    else
        emitChild = false;
}
