/*
 * Keeps small creatures and particle effects appearing around the camera and removes creatures
 * whose life has run out. The manager steps the creatures it owns, deletes the expired ones and
 * then spawns, so a new creature is first stepped, and can first be seen, in the following update.
 * A constructor that needs a fitting place leaves life at 0 when it finds none, and the next step
 * then removes the creature. Meshes and texture are shared through statics that the manager loads
 * and frees. Drawing is split into two calls, one for the fish and one for the rest.
 */
#include "SDK/SceneEffects/NatureEffect.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/GroundAssets/Grass.h"
#include "SDK/GroundAssets/ProceduralForest/ProceduralForest.h"
#include "SDK/SceneEffects/AmbientHelpers.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/effect/particles/Particle.h"
#include "SDK/math/Random.h"

#include <algorithm>
#include <cmath>
#include <numbers>

Texture2D* NatureEffect::s_texture = nullptr;
Model* NatureEffect::s_models[4] = {};

namespace
{
constexpr float kNaturePi = std::numbers::pi_v<float>;
// Ambient effects wait while the frame's particle count is at or above this; creatures are not
// held back by it.
constexpr int kNatureParticleLimit = 750;
// These values index both the file table and the static model array. They differ from the Kind
// values: a fish is model 1 but kind 3.
enum NatureModel
{
    NATURE_MODEL_INSECT = 0,
    NATURE_MODEL_FISH = 1,
    NATURE_MODEL_LEAF = 2,
    NATURE_MODEL_BIRD = 3,
};
const char* const kNatureModelFiles[4] = {"data/models/fx/fx_insect.glm", "data/models/fx/fx_fish.glm",
                                          "data/models/fx/fx_leaf.glm", "data/models/fx/fx_bird.glm"};

Scene* NatureScene() { return GetScene(); }

const Camera* NatureCamera()
{
    Scene* s = NatureScene();
    return s ? s->camera : nullptr;
}

// Height 0 doubles as the water level in this code, so the fallback of 0 reads as ground exactly
// at the water line.
float NatureTerrainHeight(float x, float z)
{
    Scene* s = NatureScene();
    GeoTerrain* t = s ? s->world.terrain : nullptr;
    return t ? t->GetHeight(x, z) : 0.0f;
}

bool NatureInView(const Vector3& p)
{
    Scene* s = NatureScene();
    return s && s->frustum.ContainsPoint(p);
}

// Turns a copy, so the caller can derive several headings from one orientation.
Quaternion NatureTurnY(const Quaternion& q, float a)
{
    Quaternion r = q;
    r.RotateY(a);
    return r;
}

// Draws a creature mesh at (orientation, position) with the creature states; nothing without a mesh.
void NatureDraw(const Mesh* mesh, const Quaternion& orientation, const Vector3& position, float alpha, bool cullBack)
{
    Graphics* d = Graphics::GetInstance();
    if (!mesh || !d)
        return;
    Vector4 tint = GetSunTint(alpha);
    // The tint stays set on the device after the draw; RenderKinds puts it back to white once its
    // creatures are done.
    SetDeviceColor(d, tint);
    d->rasterizerState = cullBack ? RasterizerState::CullBack : RasterizerState::CullNone;
    mesh->DrawWithProgram(MakeRotationTranslationMatrix(orientation, position));
}
} // namespace

int NatureAmbientSlot(float f)
{
    if (f >= 0.0f && f < 1.0f)
        return 0;
    if (f > 1.0f && f < 2.0f)
        return 3;
    if (f > 2.0f && f < 3.0f)
        return 1;
    if (f > 3.0f && f < 4.0f)
        return 2;
    return -1;
}

// With 10 s left the clamp gives 1, and with 0.4 s left it gives 0.4.
float NatureEffect::Effect::Alpha() const { return std::clamp(life, 0.0f, 1.0f); }

// The result points into the model's own mesh array, so it is valid only as long as that model
// lives.
const Mesh* NatureEffect::PickMesh(int modelIndex)
{
    Model* m = s_models[modelIndex];
    if (!m || m->meshCount == 0 || !m->meshes)
        return nullptr;
    return &m->meshes[RandomInt(m->meshCount)];
}

// ---- creatures ---------------------------------------------------------------------------------------------

class NatureEffect::Insect : public NatureEffect::Effect
{
public:
    Insect() : Effect(KIND_INSECT)
    {
        mesh = PickMesh(NATURE_MODEL_INSECT);
        life = RandomRange(10.0f, 15.0f);
        const Camera* c = NatureCamera();
        const Vector3 eye = c ? c->position : Vector3::Zero, f = c ? c->forward : Vector3::Forward;
        // x and z draw separate distances, so the spot scatters around the view direction and need
        // not lie exactly on it.
        position.x = eye.x + f.x * RandomRange(15.0f, 30.0f);
        position.z = eye.z + f.z * RandomRange(15.0f, 30.0f);
        // Over ground below 0 the insect starts 1 unit above the water level, not above the bed.
        position.y = std::max(NatureTerrainHeight(position.x, position.z), 0.0f) + 1.0f;
        // Insects live over grass: one that finds none (or a scene without a grass field) dies at once.
        const Scene* scene = GetScene();
        const Grass* grass = scene ? scene->world.grass : nullptr;
        if (!grass || !grass->HasGrassAt(position))
            life = 0.0f;
        // A random tilt of up to 45 degrees about each axis, followed by a quarter turn about X.
        const float q = kNaturePi * 0.25f;
        orientation = Quaternion::FromEuler(RandomRange(-q, q), RandomRange(-q, q), RandomRange(-q, q));
        orientation.RotateX(kNaturePi * 0.5f);
    }
    void Update() override
    {
        const float dt = FrameTime;
        // 10 pi per second is five full turns; at 60 frames per second each step is 30 degrees.
        phase += 10.0f * kNaturePi * dt;
        // The remainder lies in [-pi, pi], and the following test moves -pi to pi, so the angle
        // stays small however long the insect lives.
        phase = std::remainder(phase, 2.0f * kNaturePi);
        if (phase <= -kNaturePi)
            phase += 2.0f * kNaturePi;
        // The sideways drift goes both ways and is drawn anew in each step, while the height never
        // falls.
        position += Vector3(RandomRange(-1.0f, 1.0f) * dt, RandomRange(0.0f, 1.0f) * dt, RandomRange(-1.0f, 1.0f) * dt);
        visible = NatureInView(position);
    }
    void Render(int pass) override
    {
        if (pass != 0)
            return;
        // The same mesh is drawn twice, rolled by opposite angles, so the two copies beat as a
        // mirrored pair.
        for (float s : {1.0f, -1.0f})
        {
            Quaternion q = orientation;
            q.RotateZ(s * phase);
            NatureDraw(mesh, q, position, Alpha(), false);
        }
    }

    const Mesh* mesh = nullptr;
    Quaternion orientation;
    Vector3 position;
    float phase = 0.0f; // radians in (-pi, pi]
};

class NatureEffect::Leaf : public NatureEffect::Effect
{
public:
    Leaf() : Effect(KIND_LEAF)
    {
        mesh = PickMesh(NATURE_MODEL_LEAF);
        const Camera* c = NatureCamera();
        Scene* s = NatureScene();
        const ProceduralForest* forest = s ? s->world.forest : nullptr;
        const Vector3 eye = c ? c->position : Vector3::Zero, f = c ? c->forward : Vector3::Forward;
        const float x = eye.x + f.x * RandomRange(15.0f, 30.0f);
        const float z = eye.z + f.z * RandomRange(15.0f, 30.0f);
        // Both checks guard the division by the cell size and the clamp to n - 1 below.
        if (forest && forest->GetCellsPerSide() > 0 && forest->GetCellSize() > 0.0f)
        {
            const int n = forest->GetCellsPerSide();
            const Vector3& o = forest->GetOrigin();
            // Columns follow x and rows follow z. With origin 0 and cell size 10, x 37 gives
            // column 3; a point outside the forest takes the nearest border cell.
            const int column = std::clamp(int(std::floor((x - o.x) / forest->GetCellSize())), 0, n - 1);
            const int row = std::clamp(int(std::floor((z - o.z) / forest->GetCellSize())), 0, n - 1);
            const int group = forest->GetCellGroup(row, column);
            // Life is set only in this branch, so a leaf without a tree keeps 0 and is removed in
            // the next step.
            if (group > 0)
            {
                Vector4 tree;
                forest->GetTreeAt(row, column, group, &tree);
                // The leaf starts at the height of the tree's top, up to 10 units to each side of
                // the trunk.
                position = Vector3(tree.x + RandomRange(-10.0f, 10.0f), tree.y + forest->GetVariantHeight(group),
                                   tree.z + RandomRange(-10.0f, 10.0f));
                life = RandomRange(10.0f, 15.0f);
            }
        }
        spin = Quaternion::FromAngleX(-kNaturePi * 0.5f);
        spin.RotateZ(RandomRange(-kNaturePi, kNaturePi));
        spin.RotateY(RandomRange(-kNaturePi, kNaturePi));
        spinSpeed = RandomRange(0.1f, 1.0f) * kNaturePi;
    }
    void Update() override
    {
        const float dt = FrameTime;
        spin.RotateX(spinSpeed * dt);
        // The roll rate is drawn again in each step, from 0 to 3 times the spin speed, which makes
        // the path of the fall irregular.
        spin.RotateZ(-spinSpeed * RandomRange(0.0f, 3.0f) * dt);
        const Vector3 f = spin.GetForward();
        position.x += 3.0f * dt * f.x;
        position.z += 3.0f * dt * f.z;
        // The absolute value means a leaf can sink or hold its height but never rise. The whole
        // step is 3 units per second long, shared between drift and fall by the direction of spin.
        position.y -= std::fabs(3.0f * dt * f.y);
        orientation.RotateX(spinSpeed * dt);
        orientation.RotateY(-2.0f * spinSpeed * dt);
        visible = NatureInView(position);
    }
    void Render(int pass) override
    {
        if (pass == 0)
            NatureDraw(mesh, orientation, position, Alpha(), false);
    }

    const Mesh* mesh = nullptr;
    // The rotation that is drawn; it tumbles steadily and has no part in the movement.
    Quaternion orientation;
    float spinSpeed = 0.0f;
    // The rotation that steers: its forward vector gives the direction of drift, and it is not
    // drawn.
    Quaternion spin;
    Vector3 position;
};

class NatureEffect::Bird : public NatureEffect::Effect
{
public:
    Bird() : Effect(KIND_BIRD)
    {
        mesh = PickMesh(NATURE_MODEL_BIRD);
        life = RandomRange(30.0f, 60.0f);
        const Camera* c = NatureCamera();
        Scene* s = NatureScene();
        const Vector3 eye = c ? c->position : Vector3::Zero, f = c ? c->forward : Vector3::Forward;
        // The added offset of up to 75 units spreads a flock sideways, and can even put a bird
        // behind the camera when the forward part is short.
        position.x = eye.x + f.x * RandomRange(50.0f, 150.0f) + RandomRange(-75.0f, 75.0f);
        position.z = eye.z + f.z * RandomRange(50.0f, 150.0f) + RandomRange(-75.0f, 75.0f);
        const float ground = s ? s->GetGridValueAt(position.x, position.z) : 0.0f;
        // At least 25 units above the ground and never below the eye: ground 20 and eye 30 give
        // 45, while an eye at 60 gives 60.
        position.y = std::max(ground + 25.0f, eye.y);
        heading = Quaternion::FromAngleY(RandomRange(-kNaturePi, kNaturePi));
        // A random start within the one-second wing cycle keeps the birds of a group from flapping
        // in step.
        phase = RandomRange(-1.0f, 1.0f);
        baseAngle = kNaturePi * 0.5f + RandomRange(-kNaturePi / 3.0f, kNaturePi / 3.0f);
    }
    void Update() override
    {
        const float dt = FrameTime;
        phase += dt;
        // The turn is drawn anew in each step, at most 45 degrees per second either way, so the
        // course wanders and does not circle.
        heading.RotateY(RandomRange(-kNaturePi, kNaturePi) * dt * 0.25f);
        fadeIn = std::min(fadeIn + dt, 1.0f);
        position += heading.GetForward() * (10.0f * dt);
        visible = NatureInView(position);
    }
    void Render(int pass) override
    {
        if (pass != 0)
            return;
        // Subtracting the floor gives a fraction in [0, 1) for negative phases too, which the
        // random start can produce.
        const float frac = (phase + 0.5f) - std::floor(phase + 0.5f);
        // A triangle wave with a period of one second: phase 0 gives 0, phase 0.25 gives 0.5 and
        // phase 0.5 gives 1.
        const float w = std::fabs(frac * 2.0f - 1.0f);
        // Maps the wave to a wing angle between -45 and 45 degrees, with 0 at half the wave.
        const float d = w * kNaturePi * 0.5f - kNaturePi * 0.25f;
        // The two rolls take the wing angle with opposite signs and lie half a turn apart at its
        // middle, so the wings rise and sink together.
        for (float roll : {baseAngle + d, baseAngle + kNaturePi - d})
        {
            Quaternion q = heading;
            q.RotateZ(roll);
            NatureDraw(mesh, q, position, Alpha(), false);
        }
    }

    const Mesh* mesh = nullptr;
    Quaternion heading;
    Vector3 position;
    float phase = 0.0f; // seconds
    float baseAngle = 0.0f;
    float fadeIn = 0.0f;
};

class NatureEffect::Fish : public NatureEffect::Effect
{
public:
    Fish() : Effect(KIND_FISH)
    {
        mesh = PickMesh(NATURE_MODEL_FISH);
        const Camera* c = NatureCamera();
        Scene* s = NatureScene();
        const bool terrain = s && s->world.terrain;
        const Vector3 eye = c ? c->position : Vector3::Zero;
        const Quaternion o = c ? c->orientation : Quaternion();
        const float halfFov = (c ? c->fov : 0.7853982f) * 0.5f;
        // Tries straight ahead first, then each edge of the field of view, so water off to one
        // side can still get a fish.
        const Vector3 headings[3] = {c ? c->forward : Vector3::Forward, NatureTurnY(o, -halfFov).GetForward(),
                                     NatureTurnY(o, halfFov).GetForward()};
        for (const Vector3& h : headings)
        {
            const float x = eye.x + h.x * RandomRange(10.0f, 20.0f) + RandomRange(-5.0f, 5.0f);
            const float z = eye.z + h.z * RandomRange(10.0f, 20.0f) + RandomRange(-5.0f, 5.0f);
            // Without a terrain there is no water bed to find.
            if (terrain && NatureTerrainHeight(x, z) < 0.0f)
            {
                // The fish sits at the water level itself, and the first heading with ground below
                // 0 ends the search. If no heading finds any, life stays 0.
                position = Vector3(x, 0.0f, z);
                life = RandomRange(15.0f, 30.0f);
                break;
            }
        }
        heading = Quaternion::FromAngleY(RandomRange(-kNaturePi, kNaturePi));
        // The rate is kept for the whole life, so a fish swims in circles. At the largest rate and
        // 1 unit per second the radius is about 1.27 units.
        turnRate = RandomRange(-kNaturePi * 0.25f, kNaturePi * 0.25f);
    }
    void Update() override
    {
        const float dt = FrameTime;
        heading.RotateY(turnRate * dt);
        position += heading.GetForward() * dt;
        fadeIn = std::min(fadeIn + dt, 1.0f);
        Scene* s = NatureScene();
        // The sphere test keeps a fish visible while only part of it is in view; radius 1 stands
        // in when there is no mesh.
        const float radius = mesh ? mesh->boundsRadius : 1.0f;
        visible = s && s->frustum.IntersectsSphere(position, radius);
    }
    void Render(int pass) override
    {
        if (pass == 0)
            NatureDraw(mesh, heading, position, Alpha(), true);
    }
    // Fades in over the first second as well as out over the last: 0.3 s after its first step
    // began a fish has alpha 0.3, and with 0.2 s left it has 0.2.
    float Alpha() const override { return life > 0.0f ? std::min(life, fadeIn) : 0.0f; }

    const Mesh* mesh = nullptr;
    Quaternion heading;
    Vector3 position;
    float turnRate = 0.0f; // radians per second
    float fadeIn = 0.0f;
};

// ---- the manager -------------------------------------------------------------------------------------------

NatureEffect::NatureEffect(const char* natureTexture)
{
    // Without a graphics device nothing is loaded; the creatures still live and move, but have no
    // mesh to draw.
    if (Graphics::GetInstance())
    {
        if (natureTexture && *natureTexture)
            s_texture = LoadTexture(natureTexture, FilterState::Trilinear, WrapState::Repeat, false);
        // Models already in the static array are kept and not loaded a second time.
        for (int i = 0; i < 4; ++i)
            if (!s_models[i])
                s_models[i] = LoadModel(kNatureModelFiles[i], false, FilterState::Trilinear, WrapState::Repeat);
    }
}

NatureEffect::~NatureEffect()
{
    // The creatures hold pointers into the meshes of the models deleted further down, so none may
    // outlive this destructor.
    for (int i = 0; i < effects.count; ++i)
        delete effects[i];
    effects.Free();
    // The creatures' texture and models go with the match that made them: none piles up across matches.
    delete s_texture;
    s_texture = nullptr;
    for (Model*& m : s_models)
    {
        delete m;
        m = nullptr;
    }
}

int NatureEffect::CountOfKind(int kind) const
{
    int n = 0;
    for (int i = 0; i < effects.count; ++i)
        n += effects[i]->kind == kind ? 1 : 0;
    return n;
}

void NatureEffect::Update()
{
    const float dt = FrameTime;
    for (int i = 0; i < effects.count; ++i)
    {
        Effect* e = effects[i];
        e->Update();
        // Life is taken off after the creature's own step. A creature that found no place starts
        // at 0, so the first step with a positive frame time makes it negative.
        e->life -= dt;
        if (e->life < 0.0f)
        {
            delete e;
            // The entry that moves into the freed place has not been stepped yet: it is stepped next, so
            // every creature without a place is gone after one update.
            effects.RemoveAt(i--);
        }
    }
    // Spawning comes last, so new creatures are not aged in the update that makes them, and they
    // stay invisible until their first step.
    Spawn();
}

void NatureEffect::SpawnGroup(int k)
{
    // A group is added only while few of its kind are left, which bounds the numbers: 10 leaves
    // plus a group of 19 make at most 29, and 2 fish plus 3 make 5.
    const int n = CountOfKind(k);
    int count = 0;
    switch (k)
    {
    case KIND_INSECT: count = n <= 1 ? int(RandomInt(4)) : 0; break;
    case KIND_LEAF: count = n <= 10 ? 10 + int(RandomInt(10)) : 0; break;
    case KIND_FISH: count = n <= 2 ? 1 + int(RandomInt(3)) : 0; break;
    case KIND_BIRD: count = n <= 10 ? 10 + int(RandomInt(10)) : 0; break;
    // KIND_NONE and unknown kinds keep the count at 0, so the default branch of the second switch
    // is reached for birds only.
    default: break;
    }
    for (int i = 0; i < count; ++i)
    {
        Effect* e = nullptr;
        switch (k)
        {
        case KIND_INSECT: e = new Insect(); break;
        case KIND_LEAF: e = new Leaf(); break;
        case KIND_FISH: e = new Fish(); break;
        default: e = new Bird(); break;
        }
        effects.Add(e);
    }
}

void NatureEffect::Spawn()
{
    const float dt = FrameTime;
    // The quality tier governs only the ambient particle effects; the creature timer below runs on
    // every tier.
    if (g_GraphicsInfo.qualityTier <= 0)
    {
        ambientTimer += dt;
        // The timer goes on growing while the particle limit blocks it, so an effect can start as
        // soon as the count drops.
        if (g_frameParticleCount < kNatureParticleLimit && ambientTimer > ambientInterval)
        {
            const int slot = NatureAmbientSlot(RandomRange(0.0f, 4.0f));
            // A slot of -1 or an empty name gives no effect, yet the timer below restarts all the
            // same, so such a draw costs a full interval.
            PConfig* config = slot >= 0 && !ambientNames[slot].empty() ? PCfgMgr::GetConfig(ambientNames[slot].c_str())
                                                                       : nullptr;
            const Camera* c = NatureCamera();
            if (config && c)
            {
                Vector3 p = c->position + c->forward * RandomRange(30.0f, 60.0f);
                GameMode* gm = GetCurrentGameMode();
                p.y = (gm ? gm->GetGroundHeight(p, nullptr, 100.0f, 2.0f) : NatureTerrainHeight(p.x, p.z)) + 0.75f;
                p.x += RandomRange(-10.0f, 10.0f);
                p.z += RandomRange(-10.0f, 10.0f);
                PSystem* system = new PSystem(config, Vector3::Up);
                // Only the first ambient name gets a random strength, between half and full.
                if (slot == 0)
                    system->SetAlpha(RandomRange(0.5f, 1.0f));
                system->SetPosition(p.x, p.y, p.z);
                system->SetEmitter(nullptr, Vector3::Zero, Vector3::Up, false);
                AddEffect(system);
            }
            ambientTimer = 0.0f;
            // The next attempt follows after 5 to 10 seconds, whether or not this one started an
            // effect.
            ambientInterval = RandomRange(5.0f, 10.0f);
        }
    }
    creatureTimer -= dt;
    // The timer must fall below 0 before a group is tried; from its starting value of 0 the first
    // positive frame time is enough.
    if (!(creatureTimer < 0.0f))
        return;
    creatureTimer = RandomRange(0.0f, 0.5f);
    // One of the five kinds is picked, and KIND_NONE adds nothing, so some turns pass without a
    // spawn.
    SpawnGroup(int(RandomInt(5)));
}

void NatureEffect::RenderKinds(bool fish)
{
    Graphics* d = Graphics::GetInstance();
    if (!d)
        return;
    // The snapshot covers the blend, depth and culling changes made below and in NatureDraw, so
    // the caller's states survive the pass.
    const DeviceStateSnapshot states = d->CaptureStates();
    d->SetPendingTexture(0, s_texture);
    d->blendState = BlendState::AlphaBlend;
    d->depthState = DepthState::TestLess;
    for (int i = 0; i < effects.count; ++i)
    {
        Effect* e = effects[i];
        // The comparison picks just the fish when the flag is true and everything else when it is
        // false.
        if (e->visible && (e->kind == KIND_FISH) == fish)
            e->Render(0);
    }
    d->RestoreStates(states);
    SetDeviceColor(d, Vector4(1.0f, 1.0f, 1.0f, 1.0f));
}

// Draws the creatures other than fish; those wait for RenderFish, which the water calls at its own
// time.
void NatureEffect::Render(int pass)
{
    if (pass != 0)
        return;
    RenderKinds(false);
}

void NatureEffect::RenderFish() { RenderKinds(true); }
