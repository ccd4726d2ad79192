/*
 * Simulates and draws wrecks: a model whose meshes fly apart as separate pieces, with particle
 * effects and, for ships, sounds around them. Launch must come first, as it places the pieces and
 * starts the age that Update waits for. An attached piece is rebuilt each frame from the wreck's
 * world matrix, while a free one moves by its own velocity, spin and gravity. Planes in the air
 * and ships first move that matrix and release pieces on timers, then call the shared BaseUpdate
 * and replace its lifetime rule with their own. Blasts, trails and waves go to the effect manager,
 * which owns them.
 */
#include "SDK/effect/particles/Gibs.h"

#include "SDK/GFX/EffectWorld.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/math/Random.h"
#include "SDK/utils/SoundServices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace gibs_detail
{
constexpr float kPi = 3.14159265358979f;
// BaseUpdate applies this to every wreck, but airborne planes and ships overwrite the result
// afterwards.
constexpr float kLifetime = 5.0f; // seconds a plain, vehicle or ground-plane wreck lives after launch

// A named effect pointing along dir at p, scaled, optionally attached to the wreck; null (nothing started)
// when the configuration is missing.
PSystem* StartEffect(const char* name, const Vector3& p, const Vector3& dir, float sizeScale)
{
    PConfig* config = PCfgMgr::GetConfig(name);
    if (!config)
        return nullptr;
    auto* system = new PSystem(config, dir);
    system->SetPosition(p.x, p.y, p.z);
    if (sizeScale != 1.0f)
        system->SetSizeScale(sizeScale);
    // Not yet known to the manager: the caller must pass it to AddEffect, or nobody will update or
    // delete it.
    return system;
}

PSystem* StartAttached(const char* name, PSystemParent* parent, const Vector3& offset, const Vector3& dir,
                       const Vector3& at, float sizeScale)
{
    // Starts pointing up at the given world position; the emitter call then ties it to the parent
    // with its own offset and direction.
    PSystem* system = StartEffect(name, at, Vector3(0.0f, 1.0f, 0.0f), sizeScale);
    if (system)
        system->SetEmitter(parent, offset, dir, false);
    return system;
}

// Not normalised: its length carries the wreck's scale along z, which the air wreck uses to size
// its effects.
Vector3 AxisZ(const Matrix& m) { return Vector3(m.m[8], m.m[9], m.m[10]); }

Vector3 Forward(const Matrix& m)
{
    Vector3 f = -AxisZ(m);
    // A matrix with a zero z axis gives a zero vector here instead of a division by zero.
    if (f.LengthSquared() > 0.0f)
        f.Normalize();
    return f;
}

void Move(Matrix& m, const Vector3& by) { m.SetTranslation(m.GetTranslation() + by); }

float RandomMagnitude(float low, float high) { return RandomRangeRandomSign(low, high); }
} // namespace gibs_detail

using namespace gibs_detail;

Gibs::Gibs(Model* m) : model(m)
{
    pieceCount = model ? static_cast<int>(model->meshCount) : 0;
    // At least one element even without a model, so pieces always points to an array.
    pieces = new Piece[pieceCount > 0 ? pieceCount : 1];
}

Gibs::~Gibs()
{
    delete[] pieces;
    pieces = nullptr;
    // Attached systems can outlive the wreck, so they must drop their pointer to it before it is
    // gone.
    DetachEffectsFromParent(this);
}

// Attached systems follow this matrix, so a moving wreck has to keep world up to date.
void Gibs::GetParentTransform(Matrix& out, PSystem* /*key*/) { out = world; }

void Gibs::BaseLaunch(const Matrix& w, const Vector3& velocity, const Vector3& s)
{
    world = w;
    scale = s;
    for (int i = 0; i < pieceCount; ++i)
    {
        Piece& piece = pieces[i];
        piece.attached = 0;
        // Takes the piece from model space to its place in the launched wreck; from here on the
        // transform is in world space.
        piece.transform = Matrix::Multiply(world, model->meshes[i].transform);
        piece.spin = Vector3(RandomMagnitude(5.0f, 15.0f), RandomMagnitude(5.0f, 15.0f), RandomMagnitude(5.0f, 15.0f));
        Vector3 kick;
        kick.SetRandomSigned(15.0f, 15.0f, 15.0f, 50.0f, 50.0f, 50.0f);
        // The wreck's own velocity plus a separate random kick, so the pieces spread while
        // drifting the same way.
        piece.velocity = velocity + kick;
    }
    // Set last: a negative age makes the updates return at once, so this is what starts the
    // motion.
    age = 0.0f;
}

void Gibs::Launch(const Matrix& w, const Vector3& velocity, const Vector3& s, int /*variant*/)
{
    BaseLaunch(w, velocity, s);
}

void Gibs::BaseUpdate(float dt)
{
    if (age < 0.0f)
        return;
    distanceSq = DistanceSqToCamera(world.GetTranslation());
    age += dt;
    alive = age < kLifetime;
    for (int i = 0; i < pieceCount; ++i)
    {
        const Mesh& mesh = model->meshes[i];
        if (mesh.hidden)
            continue;
        Piece& piece = pieces[i];
        if (piece.attached)
        {
            // Recomputed from world rather than moved, so a subclass must move world before
            // calling BaseUpdate.
            piece.transform = Matrix::Multiply(world, mesh.transform);
            continue;
        }
        const Matrix turn = Matrix::Multiply(Matrix::Multiply(Matrix::MakeRotationX(piece.spin.x * dt),
                                                              Matrix::MakeRotationY(piece.spin.y * dt)),
                                             Matrix::MakeRotationZ(piece.spin.z * dt));
        // Multiplied on the right, the turn acts about the piece's own origin and axes; the move
        // that follows is along world axes.
        piece.transform = Matrix::Multiply(piece.transform, turn);
        Move(piece.transform, piece.velocity * dt);
        // Added after the move, so gravity gained in this frame shows from the next one.
        piece.velocity.y += gravity * dt;
    }
}

void Gibs::Update(float dt) { BaseUpdate(dt); }

void Gibs::Render()
{
    Graphics* device = Graphics::GetInstance();
    if (!device || !model || !model->meshes)
        return;
    // One texture serves the whole wreck: that of the model's first material, or none.
    device->BindTexture(model->firstMaterial ? model->firstMaterial->texture : nullptr, 0);
    device->depthState = DepthState::TestWriteLess;
    device->rasterizerState = RasterizerState::CullBack;
    for (int i = 0; i < pieceCount; ++i)
    {
        const Mesh& mesh = model->meshes[i];
        if (mesh.hidden || !mesh.indexCount)
            continue;
        // Only these vertex layouts are drawn; a mesh with another layout is still simulated but
        // stays invisible.
        switch (mesh.vertexType)
        {
        case 0:
            mesh.DrawWithProgram(pieces[i].transform);
            break;
        case 2:
        case 3:
        case 8:
        case 21:
        case 22:
            // The lit material program of the layout (the tangent-space one for 22 on the richer shading).
            mesh.RenderPass(pieces[i].transform, 0);
            break;
        default:
            break;
        }
    }
}

// --- vehicles and planes on the ground ----------------------------------------------------------------------

void VehicleGibs::Launch(const Matrix& w, const Vector3& velocity, const Vector3& s, int /*variant*/)
{
    // A quarter of the speed is kept: a vehicle at 80 units per second throws its pieces with 20
    // plus their random kicks.
    BaseLaunch(w, velocity * 0.25f, s);
}

void PlaneGroundGibs::Launch(const Matrix& w, const Vector3& velocity, const Vector3& s, int variant)
{
    BaseLaunch(w, velocity * 0.25f, s);
    // The blast points along the impact velocity, or straight up when the plane had none to
    // normalise.
    Vector3 dir = velocity;
    if (dir.LengthSquared() > 0.0f)
        dir.Normalize();
    else
        dir = Vector3(0.0f, 1.0f, 0.0f);
    // Variant 1 means the ground was hit; every other value gets the building blast.
    const char* name = variant == 1 ? "plane_explode_ground.psc" : "plane_explode_building.psc";
    if (PSystem* blast = StartEffect(name, world.GetTranslation(), dir, 1.0f))
        AddEffect(blast);
}

// --- planes in the air ----------------------------------------------------------------------------------

PlaneAirGibs::~PlaneAirGibs()
{
    // The trail outlives the wreck in the manager; it forgets its parent through the base destructor.
    trail = nullptr;
}

void PlaneAirGibs::OnPSystemDeath(PSystem* system)
{
    // The trail may end before the wreck does; without this, Update would call Stop on a system
    // that no longer exists.
    if (system == trail)
        trail = nullptr;
}

void PlaneAirGibs::Launch(const Matrix& w, const Vector3& velocity, const Vector3& s, int /*variant*/)
{
    BaseLaunch(w, velocity, s);
    speed = velocity.Length();
    // A z axis of length 2.25 gives 1.5; one of length 9 would give 3 and is held at 2.
    sizeFactor = std::min(2.0f, std::sqrt(AxisZ(world).Length()));
    trail = StartAttached("plane_burn_air.psc", this, Vector3(), Vector3(0.0f, 0.0f, 1.0f), world.GetTranslation(),
                          sizeFactor);
    if (trail)
        AddEffect(trail);
    // Seconds of tumbling flight before the final explosion, unless the ground comes first.
    airTime = RandomRange(1.5f, 3.0f);
    pitchRate = RandomRange(-1.5f, 1.5f);
    rollRate = RandomRange(-3.5f, 3.5f);
    for (int i = 0; i < pieceCount; ++i)
    {
        Piece& piece = pieces[i];
        // Undoes the free flight that BaseLaunch set up. The velocity is replaced below but unused
        // until release, while the spin from BaseLaunch is kept.
        piece.attached = 1;
        const char* name = model->meshes[i].name;
        const bool body = name && std::strncmp(name, "body", 4) == 0;
        // Body pieces have a nine in ten chance of lasting the whole flight, other pieces one in
        // ten.
        const bool staysOn = RandomUnit() < (body ? 0.9f : 0.1f);
        if (staysOn)
        {
            piece.detachTime = airTime;
            piece.velocity = Vector3(RandomRange(-150.0f, 150.0f), RandomRange(-150.0f, 150.0f), RandomRange(-150.0f, 150.0f));
        }
        else
        {
            // For a flight of 3 seconds these pieces leave between 1 and 3 seconds in.
            piece.detachTime = RandomRange(airTime / 3.0f, airTime);
            piece.velocity = Vector3(RandomRange(-50.0f, 50.0f), RandomRange(-50.0f, 50.0f), RandomRange(-50.0f, 50.0f));
        }
    }
}

void PlaneAirGibs::Update(float dt)
{
    if (age < 0.0f)
        return;
    if (airTime > 0.0f)
    {
        // Moves along the current heading before turning, and the turns are about the plane's own
        // axes, so the path curves as it tumbles.
        Move(world, Forward(world) * (speed * dt));
        world = Matrix::Multiply(world, Matrix::Multiply(Matrix::MakeRotationX(pitchRate * dt),
                                                         Matrix::MakeRotationZ(rollRate * dt)));
    }
    for (int i = 0; i < pieceCount; ++i)
    {
        if (model->meshes[i].hidden)
            continue;
        Piece& piece = pieces[i];
        // True in a single frame: 0.01 left with dt 0.016 releases the piece, and the subtraction
        // below then makes the time negative.
        if (piece.detachTime >= 0.0f && piece.detachTime < dt)
        {
            piece.attached = 0;
            // Freed pieces carry on along the heading with 60 percent of the speed, 120 at 200, on
            // top of their random scatter.
            piece.velocity += Forward(world) * (0.6f * speed);
        }
        piece.detachTime -= dt;
    }
    // After the release loop, so a piece freed in this frame already flies and attached ones take
    // the new world.
    BaseUpdate(dt);
    airTime -= dt;

    const Vector3 at = world.GetTranslation();
    Vector3 normal;
    const float ground = GetEffectGroundHeightAndNormal(at.x, at.z, normal);
    const bool terrainAbove = ground > at.y;
    if (terrainAbove && airTime >= 0.0f)
    {
        // Ends the flight in this same update, as the test below then sees a negative airTime.
        // Pieces still attached get a millisecond, so the next frame longer than that frees them;
        // released ones are negative and untouched.
        airTime = -0.1f;
        for (int i = 0; i < pieceCount; ++i)
            if (pieces[i].detachTime >= 0.0f)
                pieces[i].detachTime = 0.001f;
    }
    if (airTime < 0.0f && !exploded)
    {
        // Once, whether or not the trail is still there (it may have been cleared with the other effects).
        exploded = true;
        if (trail)
            trail->Stop();
        trail = nullptr;
        PSystem* blast = nullptr;
        // Flight time ran out above the terrain: the air blast. Otherwise the wreck has gone below
        // it, and a surface at height 1 or lower counts as water.
        if (!terrainAbove)
            blast = StartEffect("plane_explode_air.psc", at, Forward(world), sizeFactor);
        else if (ground <= 1.0f)
            blast = StartEffect("plane_explode_water.psc", at, Vector3(0.0f, 1.0f, 0.0f), sizeFactor);
        else
            blast = StartEffect("plane_explode_ground.psc", at, normal, sizeFactor);
        if (blast)
            AddEffect(blast);
    }
    // Overrides the five seconds of BaseUpdate: the wreck stays until 6 seconds past the end of
    // flight, so a 3 second flight lasts about 9 in all.
    alive = airTime > -6.0f;
}

// --- ships ------------------------------------------------------------------------------------------------

float ShipGibs::SpinFloor(float boundingRadius, float scaleX)
{
    const float r = boundingRadius * scaleX;
    // A piece without size (or a NaN) would divide by zero: it spins at the ceiling.
    if (!(r > 0.0f))
        return 10.0f;
    // Small pieces spin faster: radius 50 gives 200 / 50 + 1 = 5, radius 400 gives 1.5 and is
    // raised to 2, radius 10 gives 21 and is cut to 10.
    return std::clamp(200.0f / r + 1.0f, 2.0f, 10.0f);
}

// Half the model's length along z, without the launch scale. The size thresholds in this class are
// compared with this half length.
float ShipGibs::ModelSize() const { return model ? (model->boundsMax.z - model->boundsMin.z) * 0.5f : 0.0f; }

ShipGibs::~ShipGibs()
{
    for (SoundSource3D*& s : sounds)
    {
        // The wreck owns its sounds, and a slot whose sound could not be made is null, which
        // delete accepts.
        delete s;
        s = nullptr;
    }
}

void ShipGibs::StartWave(const Vector3& offset, const Vector3& direction)
{
    const float size = ModelSize();
    // By half length, so a ship 1200 units long counts as 600 and gets the middle wave.
    const char* name = size > 800.0f ? "ship_carr_wave.psc" : (size > 500.0f ? "ship_bttl_wave.psc" : "ship_boat_wave.psc");
    if (PSystem* wave = StartAttached(name, this, offset, direction, world.GetTranslation(), 1.0f))
        AddEffect(wave);
}

void ShipGibs::Launch(const Matrix& w, const Vector3& velocity, const Vector3& s, int /*variant*/)
{
    BaseLaunch(w, velocity, s);
    speed = velocity.Length();
    // The hull carries the lasting motion; world is derived from it each frame with the shaking
    // added.
    hull = world;
    sinkSpeed = RandomRange(15.0f, 25.0f);
    pitchRate = RandomRange(-0.05f, 0.05f);
    rollRate = RandomRange(-0.25f, 0.25f);
    pitch = roll = 0.0f;
    // Seconds until the ship starts to go down. The blow-offs and explosions below are timed as
    // fractions of it, so they come before.
    mainTimer = RandomRange(5.0f, 8.0f);

    // Visit the pieces in a random order, so which "expl" pieces blow off varies.
    Array<int> order;
    for (int i = 0; i < pieceCount; ++i)
        order.Add(i);
    for (int i = pieceCount - 1; i > 0; --i)
        std::swap(order[i], order[static_cast<int>(RandomInt(uint32_t(i + 1)))]);
    const int blowOff = 3 + static_cast<int>(RandomInt(5));
    int found = 0, blown = 0;
    for (int index : order)
    {
        Piece& piece = pieces[index];
        const Mesh& mesh = model->meshes[index];
        piece.attached = 1;
        // Far longer than the wreck exists, so a piece that is not chosen below stays attached to
        // the end.
        piece.detachTime = 99999.0f;
        const float q = SpinFloor(mesh.boundsRadius, scale.x);
        // With a floor of 5 the spin on each axis lies between 1.5 and 3 either way, slower than
        // that of other wrecks' pieces.
        piece.spin = Vector3(RandomMagnitude(q, 2.0f * q), RandomMagnitude(q, 2.0f * q), RandomMagnitude(q, 2.0f * q)) * 0.3f;
        if (mesh.name && std::strstr(mesh.name, "expl"))
        {
            ++found;
            if (blown < blowOff)
            {
                piece.detachTime = RandomRange(0.0f, mainTimer / 2.0f);
                ++blown;
            }
        }
    }
    explosionCount = 0;
    // A model without "expl" pieces has nothing to blow off, so explosions at random points take
    // their place.
    if (!found)
    {
        // A draw of 0.5 gives 0.65 * 5 = 3.25, hence 3 explosions; the lowest draw gives 1.
        explosionCount = std::clamp(static_cast<int>((0.3f + 0.7f * RandomUnit()) * 5.0f), 1, 5);
        const Vector3 low = model->boundsMin, high = model->boundsMax;
        const float centreY = (low.y + high.y) * 0.5f, halfY = (high.y - low.y) * 0.5f;
        for (int i = 0; i < explosionCount; ++i)
        {
            ExplosionPoint& p = points[i];
            p.x = RandomRange(low.x, high.x) * scale.x;
            // The top quarter of the model's height: bounds from 0 to 40 give 30 to 40 before
            // scaling.
            p.y = RandomRange(centreY + 0.5f * halfY, high.y) * scale.y;
            p.z = RandomRange(low.z, high.z) * scale.z;
            p.delay = RandomRange(0.0f, mainTimer / 6.0f);
        }
    }
    const char* names[2] = {"data/sounds/fx/water_hit.wav", "data/sounds/runningman.wav"};
    for (int i = 0; i < 2; ++i)
    {
        sounds[i] = GetSoundServices().CreateSoundSource3D(names[i], false);
        // Sound is optional: a failed creation leaves a null slot and the ship sinks without it.
        if (!sounds[i])
            continue;
        sounds[i]->SetVolume(1.0f);
        sounds[i]->SetDistances(800.0f, 6000.0f);
        sounds[i]->SetPosition(world.GetTranslation());
        sounds[i]->Play();
    }
}

void ShipGibs::Update(float dt)
{
    if (age < 0.0f)
        return;
    const float size = ModelSize();
    // Loses a third of its speed per second. The clamp matters for a step above 3 seconds, which
    // would otherwise send the ship backwards.
    speed = std::max(0.0f, speed - speed / 3.0f * dt);
    Move(hull, Forward(hull) * (speed * dt));
    const float timerBefore = mainTimer;
    mainTimer -= dt;

    // Zero until 3.5 seconds before sinking, then rising to 1: at 1.75 seconds left it is 0.5.
    // Once the timer has passed zero it is the seconds since, so it starts again from 0 and
    // reaches 2 after two seconds.
    const float weight = mainTimer > 0.0f ? std::max(0.0f, (3.5f - mainTimer) / 3.5f) : -mainTimer;
    // The list stops at about 60 degrees and the pitch below at about 18. The sum is tested before
    // the step, so the last step may go slightly past.
    if (std::fabs(roll) <= kPi / 3.0f)
    {
        const float a = rollRate * dt * weight;
        hull = Matrix::Multiply(hull, Matrix::MakeRotationZ(a));
        roll += a;
    }
    if (std::fabs(pitch) <= kPi / 10.0f)
    {
        const float a = pitchRate * dt * weight;
        hull = Matrix::Multiply(hull, Matrix::MakeRotationX(a));
        pitch += a;
    }
    // The descent gathers pace: at a sinkSpeed of 20 it is 40 units per second two seconds after
    // the timer ran out.
    if (mainTimer <= 0.0f)
        Move(hull, Vector3(0.0f, -sinkSpeed * dt * -mainTimer, 0.0f));

    // Starting again from the hull keeps the shaking from adding up in the ship's real position.
    world = hull;
    if (shakeAmount > 0.0f)
    {
        world = Matrix::Multiply(world, Matrix::MakeRotationZ(shakeAmount * std::sin(shakePhase) * shakeAmplitude));
        world = Matrix::Multiply(world, Matrix::MakeRotationX(shakeAmount * std::sin(0.4321f * shakePhase) * shakeAmplitude * 0.4f));
        shakePhase += 3.0f * dt;
        // The amount is both strength and remaining time, so the shaking fades out by one unit
        // each second.
        shakeAmount -= dt;
    }

    const Vector3 up(0.0f, 1.0f, 0.0f);
    for (int i = 0; i < pieceCount; ++i)
    {
        Piece& piece = pieces[i];
        // Skips pieces already released; for the others the blast below runs once, in the frame
        // where the time drops below zero.
        if (!piece.attached || piece.detachTime < 0.0f)
            continue;
        piece.detachTime -= dt;
        if (piece.detachTime >= 0.0f)
            continue;
        const Vector3 offset = model->meshes[i].transform.GetTranslation();
        if (PSystem* blast = StartAttached("ship_explode_01.psc", this, offset, up, world.TransformPoint(offset),
                                           size > 800.0f ? 1.8f : 1.0f))
            AddEffect(blast);
        piece.attached = 0;
        piece.velocity = Vector3(RandomMagnitude(200.0f, 350.0f), RandomMagnitude(250.0f, 400.0f), RandomMagnitude(200.0f, 350.0f));
        // Mostly sideways: the vertical part is made positive and cut to an eighth, so 250 to 400
        // becomes about 31 to 50 upwards.
        piece.velocity.y = std::fabs(piece.velocity.y) * 0.125f;
        if (size > 800.0f)
            piece.velocity = piece.velocity * 0.8f;
        StartWave(Vector3(0.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f));
        shakeAmount = std::min(3.0f, shakeAmount + 1.0f);
    }
    for (int i = 0; i < explosionCount; ++i)
    {
        ExplosionPoint& p = points[i];
        if (p.delay < 0.0f)
            continue;
        // Like the piece timers, a delay that has gone negative marks the point as spent.
        p.delay -= dt;
        if (p.delay >= 0.0f)
            continue;
        const Vector3 offset(p.x, p.y, p.z);
        if (PSystem* blast = StartAttached("ship_explode_01.psc", this, offset, up, world.TransformPoint(offset), 1.0f))
            AddEffect(blast);
        StartWave(Vector3(), Vector3(0.0f, 0.0f, 1.0f));
        shakeAmount += 1.0f;
    }

    // Splashes where free pieces reach the water.
    Array<float> before;
    // Heights before the move, needed below to see which pieces cross the water level at y = 0 in
    // this frame.
    for (int i = 0; i < pieceCount; ++i)
        before.Add(pieces[i].transform.m[13]);
    BaseUpdate(dt);
    for (int i = 0; i < pieceCount; ++i)
    {
        const Piece& piece = pieces[i];
        // A piece going from 3 to -1 splashes; one already at or below zero does not, so each fall
        // through the surface gives one splash.
        if (piece.attached || !(before[i] > 0.0f) || piece.transform.m[13] > 0.0f)
            continue;
        const Vector3 at(piece.transform.m[12], 0.0f, piece.transform.m[14]);
        if (PSystem* splash = StartEffect("ship_gibs_water.psc", at, up,
                                          RandomRange(0.02f, 0.035f) * model->meshes[i].boundsRadius * 0.5f))
            AddEffect(splash);
    }
    shakeAmplitude = size > 400.0f * scale.x ? 0.06f : 0.1f;

    // True only in the frame where the timer crosses zero, so the foam is started once.
    if (timerBefore > 0.0f && mainTimer <= 0.0f)
    {
        // At scale 1 a size of 600 gives 4 foam spots 200 apart, at -300, -100, 100 and 300 along
        // the ship's axis.
        const int n = static_cast<int>(size / (200.0f * scale.x)) + 1;
        const float spacing = n > 1 ? size / float(n - 1) : 200.0f * scale.x;
        Vector3 axis = AxisZ(world);
        if (axis.LengthSquared() > 0.0f)
            axis.Normalize();
        const Vector3 centre = world.GetTranslation();
        for (int k = 0; k < n; ++k)
        {
            Vector3 p = centre + axis * ((float(k) - float(n - 1) * 0.5f) * spacing);
            // Puts the foam just above the water level, whatever the height of the hull.
            p.y = 0.5f;
            if (PSystem* foam = StartEffect("ship_sink_01.psc", p, up, scale.x))
                AddEffect(foam);
        }
    }
    // Replaces the limit of BaseUpdate: with 5 to 8 seconds before sinking, a ship lasts 20 to 23
    // seconds.
    alive = mainTimer > -15.0f;
}

// --- creation ---------------------------------------------------------------------------------------------

void MakeGibsModelName(const char* modelFileName, bool useGibsVariant, char out[256])
{
    // An empty result means failure, so every early return below leaves it that way.
    out[0] = 0;
    if (!modelFileName)
        return;
    const char* base = modelFileName;
    for (const char* c = modelFileName; *c; ++c)
        if (*c == '/' || *c == '\\')
            base = c + 1;
    char name[256];
    size_t n = 0;
    while (base[n] && base[n] != '.' && n < 255)
    {
        name[n] = base[n];
        ++n;
    }
    name[n] = 0;
    if (useGibsVariant)
    {
        // "models/tank_ful.glm" is reduced to "tank_ful", cut to "tank" and becomes
        // "data/models/tank_gibs.glm".
        char* ful = std::strstr(name, "_ful");
        if (ful)
            *ful = 0;
        // The suffix is five characters and the buffer also needs its terminator, so 250
        // characters are the most that fit.
        if (std::strlen(name) + 5 > 255)
            return;
        std::strcat(name, "_gibs");
    }
    const int written = std::snprintf(out, 256, "data/models/%s.glm", name);
    // A path cut short would name a different file, so it is dropped entirely.
    if (written < 0 || written >= 256)
        out[0] = 0;
}

// Returns null for an unknown kind or a model that cannot be loaded. The caller owns the wreck
// until AddEffect and has to launch it before it moves.
Gibs* CreateGibs(int kind, const char* modelFileName, bool useGibsVariant)
{
    if (kind < GIBS_KIND_PLAIN || kind > GIBS_KIND_SHIP)
        return nullptr;
    char name[256];
    MakeGibsModelName(modelFileName, useGibsVariant, name);
    Model* model = name[0] ? LoadModel(name) : nullptr;
    if (!model)
        return nullptr;
    switch (kind)
    {
    case GIBS_KIND_PLANE_AIR:
        return new PlaneAirGibs(model);
    case GIBS_KIND_PLANE_GROUND:
        return new PlaneGroundGibs(model);
    case GIBS_KIND_VEHICLE:
        return new VehicleGibs(model);
    case GIBS_KIND_SHIP:
        return new ShipGibs(model);
    default:
        return new Gibs(model);
    }
}

const char* ConsoleLaunchGibs(int kind, const char* modelFileName)
{
    Gibs* gibs = CreateGibs(kind, modelFileName, true);
    if (!gibs)
        return "No such gibs";
    Scene* scene = GetScene();
    Matrix at;
    Vector3 forward(0.0f, 0.0f, -1.0f);
    if (scene && scene->camera)
    {
        forward = scene->camera->forward;
        // 30 units in front of the camera, flying away from it at 20 units per second; without a
        // camera the wreck starts at the default matrix.
        at.InitTranslationV(scene->camera->position + forward * 30.0f);
    }
    gibs->Launch(at, forward * 20.0f, Vector3(1.0f, 1.0f, 1.0f), 1);
    AddEffect(gibs);
    return "";
}
