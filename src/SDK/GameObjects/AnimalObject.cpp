/*
 * Runs an animal as a timed state machine: the state selects a configuration entry, and the entry
 * gives the clip to play and the speed to reach. Update works in a fixed order: timer and next
 * state, danger, water, animation, path step, dust, slope. The methods that change state record
 * the old one in m_previousState and then call StartState, which restarts the blend between the
 * two clips. UpdateAnimation eases m_speed, and the path step spends it in the same frame. That
 * step leaves the heading in m_pathRotation and the place in m_position, from which AlignToSlope
 * builds the final matrix.
 */
#include "SDK/GameObjects/AnimalObject.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/defs/AnimatedObjectDef.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/GameObjects/GameObjectSighting.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/StateAnimationCfg.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/math/Random.h"
#include "SDK/utils/CameraDistanceCache.h"

#include <algorithm>
#include <cmath>

namespace
{
// Uniform [0, x) from one 64-bit draw of the global generator, the draw taken as a fraction of 2^64 (its
// top 53 bits, so the fraction never rounds up to 1).
float AnimalUniform(float x)
{
    // The shift leaves 53 bits, which a double holds exactly, and 9007199254740992 is 2^53. A draw
    // with just its top bit set gives 2^52 / 2^53 = 0.5, so x = 2 returns 1.
    const uint64_t draw = GlobalRandom().NextU64();
    return float(double(draw >> 11) * (1.0 / 9007199254740992.0)) * x;
}

// A choice among n from the upper half of one draw.
int AnimalChoice(int n)
{
    // n must be positive, as a remainder by zero is undefined. A draw of 7 among 3 gives 1.
    return int(GlobalRandom().NextU32() % uint32_t(n));
}

// One row of the next-state table: the state and its timer base + spread x r for each k.
struct AnimalNextState
{
    int32_t state;
    float timerBase; // seconds
    float timerSpread; // seconds, times a uniform [0, 1) value drawn before k
};

// Indexed by the current state, then by a choice of 0 to 2. Swimming has no row, so
// ChooseNextState must handle it before the lookup. No row lists its own state, so a timed change
// out of these four always ends in a different one.
const AnimalNextState kNextStates[4][3] = {
    {{ANIMAL_ACTION, 3.0f, 0.0f}, {ANIMAL_WALKING, 10.0f, 5.0f}, {ANIMAL_RUNNING, 23.0f, 10.0f}},
    {{ANIMAL_STANDING, 10.0f, 0.0f}, {ANIMAL_ACTION, 3.0f, 0.0f}, {ANIMAL_RUNNING, 23.0f, 0.0f}},
    {{ANIMAL_STANDING, 10.0f, 0.0f}, {ANIMAL_ACTION, 3.0f, 0.0f}, {ANIMAL_WALKING, 23.0f, 0.0f}},
    {{ANIMAL_STANDING, 5.0f, 5.0f}, {ANIMAL_WALKING, 5.0f, 6.0f}, {ANIMAL_RUNNING, 22.0f, 10.0f}},
};

const StateNameEntry kAnimalStateNames[] = {{ANIMAL_STANDING, "IDLE"},   {ANIMAL_WALKING, "WALKING"},
                                            {ANIMAL_RUNNING, "RUNNING"}, {ANIMAL_ACTION, "REACT"},
                                            {ANIMAL_SWIMMING, "SWIM"},   {0, nullptr}};
// Five states and the closing null entry make six; raising the state count without adding a name
// here stops the build.
static_assert(sizeof(kAnimalStateNames) / sizeof(kAnimalStateNames[0]) == ANIMAL_STATE_COUNT + 1);

const char* const kDustEffect = "env_dust_short.psc";
} // namespace

const StateNameEntry* AnimalObject::GetStateNames() { return kAnimalStateNames; }

AnimalObject::AnimalObject(AnimalObjectDef* def) : AnimatedObject(def)
{
    // The time is drawn before the state; swapping the two changes what each gets from the shared
    // generator. CreateModel draws the time again once the clip's real start is known.
    m_currentTime = AnimalUniform(2.0f);
    m_animalState = (GlobalRandom().NextU32() & 3u) == 0 ? ANIMAL_WALKING : ANIMAL_STANDING;
    m_previousState = ANIMAL_STANDING;
    m_blendWeight = 0.0f;
    m_stateTimer = 3.0f;
    m_targetSpeed = 0.0f;
    m_dustTimer = 0.0f;
    // A missing or empty name falls back to the default configuration. The result may still be
    // null, which is why the later methods test m_config.
    if (def && def->configName && def->configName[0])
        m_config = FindStateAnimationConfig(def->configName);
    else
        m_config = GetDefaultStateAnimationConfig();
    // This has to happen before CreateModel, because the base class takes its model from the
    // definition there.
    if (def)
        def->LoadModelFromConfig(m_config);
}

void AnimalObject::Init()
{
    AnimatedObject::Init();
    m_lightOn = 0;
    m_team = kNeutralTeam;
    // The base Init sets m_pathParameter to 0, so the random offset must come after it. Animals
    // sharing a path then start up to 5 apart along it.
    m_pathParameter += AnimalUniform(5.0f);
}

void AnimalObject::CreateModel()
{
    AnimatedObject::CreateModel();
    // Without a configuration (none loaded at all) the animal keeps no state animations and stands.
    if (!m_def || !m_config || !m_model || !m_animModel)
        return;
    m_config->ApplyStateAnimations(m_model, kAnimalStateNames);
    // The offset counts from the clip's own start: a clip starting at 4 begins somewhere from 4 to
    // 6.
    m_currentTime = m_animModel->GetAnimationStart(0) + AnimalUniform(2.0f);
    for (int32_t& index : m_entryIndex)
        index = 0;
    m_animModel->rootMotionOn = true;
    m_animModel->FindRootMotionJoint();
    // Gives the skeleton a pose before the first Update, since UpdateAnimation skips posing while
    // the animal is hidden.
    m_animModel->PoseAnimation(0.0f, 0);
    m_animModel->UpdateSkeletonWorld();
}

void AnimalObject::CreatePhysics()
{
    AnimatedObject::CreatePhysics();
    // Keeps just the rotation of the placed object. AlignToSlope uses it as the heading until a
    // path sample replaces it, and for good when there is no path.
    m_pathRotation = m_transform;
    m_pathRotation.RemoveScale();
    m_pathRotation.SetTranslation(Vector3());
    // The swimming height eases from this value, so it needs a real position before the first
    // Update.
    m_lastPosition = m_position;
}

// Looks up in two steps: the state gives its chosen entry, and the entry gives the clip. The state
// must lie within 0 to 4, because it indexes m_entryIndex unchecked. Without a configuration the
// answer is clip 0.
int32_t AnimalObject::EntryAnimation(int state) const
{
    return m_config ? m_config->GetClipIndex(state, m_entryIndex[state]) : 0;
}

// Callers set m_previousState and m_animalState first. Just the new state's entry is redrawn, so
// when the two states differ, EntryAnimation(m_previousState) still finds the clip that fades out.
void AnimalObject::StartState()
{
    const int32_t entries = m_config ? m_config->GetEntryCount(m_animalState) : 0;
    // A state without entries keeps entry 0 (the choice among none would divide by zero).
    m_entryIndex[m_animalState] = entries > 0 ? AnimalChoice(entries) : 0;
    m_blendWeight = 1.0f;
    // The old clip carries on from where it was while it fades; this copy must precede the line
    // that restarts m_currentTime.
    m_previousTime = m_currentTime;
    m_currentTime = m_animModel ? m_animModel->GetAnimationStart(EntryAnimation(m_animalState)) : 0.0f;
}

// Must follow StartState, since the entry chosen there decides both the repeatability and the
// length. A 10 s timer on a 4 s clip that does not repeat becomes 4 s. Without a model the length
// is 0, so the next Update chooses a state again.
void AnimalObject::CutTimerToAnimation()
{
    if (!m_config || m_config->GetRepeatable(m_animalState, m_entryIndex[m_animalState]))
        return;
    const float length = m_animModel ? m_animModel->GetAnimationLength(EntryAnimation(m_animalState)) : 0.0f;
    if (m_stateTimer > length)
        m_stateTimer = length;
}

void AnimalObject::ChooseNextState()
{
    m_previousState = m_animalState;
    // Swimming renews itself for 10 s when its timer runs out, so time alone does not end it;
    // LeaveWater does, once the ground rises above 0.
    if (m_animalState == ANIMAL_SWIMMING || m_animalState < 0 || m_animalState > ANIMAL_SWIMMING)
    {
        m_animalState = ANIMAL_SWIMMING;
        m_stateTimer = 10.0f;
    }
    else
    {
        const AnimalNextState* row = kNextStates[m_animalState];
        // The random timers of the row are drawn first, left to right, then the choice.
        float r[3] = {};
        // The number of draws depends on the row: two from standing, none from walking or running,
        // three from the action. Changing their number or order shifts what every later user of
        // the global generator receives.
        for (int k = 0; k < 3; ++k)
            if (row[k].timerSpread != 0.0f)
                r[k] = AnimalUniform(1.0f);
        const int k = AnimalChoice(3);
        m_animalState = row[k].state;
        // From the action with k = 1 and r[1] = 0.5, the animal walks for 5 + 6 x 0.5 = 8 s.
        m_stateTimer = row[k].timerBase + row[k].timerSpread * r[k];
    }
    StartState();
    CutTimerToAnimation();
}

void AnimalObject::Scare(float distanceSq)
{
    // CheckDanger calls this each frame while the danger lasts; without this test the run would
    // restart its clip and blend every time.
    if (m_animalState == ANIMAL_SWIMMING || m_animalState == ANIMAL_RUNNING)
        return;
    m_previousState = m_animalState;
    // Within 2 units, or when already reacting, the animal runs without a coin toss. The timer is
    // not set here, so the run gets the time left from the old state, cut further if the clip does
    // not repeat.
    if (m_animalState == ANIMAL_ACTION || distanceSq < kScareRadiusSq)
        m_animalState = ANIMAL_RUNNING;
    else if ((GlobalRandom().NextU32() & 1u) == 0)
    {
        // If the danger is still there next frame, Scare finds the action state and turns it into
        // a run.
        m_animalState = ANIMAL_ACTION;
        m_stateTimer = 3.0f;
    }
    else
    {
        m_animalState = ANIMAL_RUNNING;
        m_stateTimer = 26.0f;
    }
    StartState();
    CutTimerToAnimation();
}

void AnimalObject::EnterWater()
{
    if (m_animalState == ANIMAL_SWIMMING || !m_config || m_config->GetEntryCount(ANIMAL_SWIMMING) <= 0)
        return;
    m_previousState = m_animalState;
    m_animalState = ANIMAL_SWIMMING;
    StartState();
    // Set after StartState and not cut to the clip's length, so the full 20 s stand even for an
    // entry that does not repeat.
    m_stateTimer = 20.0f;
}

void AnimalObject::LeaveWater()
{
    if (m_animalState != ANIMAL_SWIMMING)
        return;
    m_previousState = ANIMAL_SWIMMING;
    m_animalState = ANIMAL_WALKING;
    StartState();
    m_stateTimer = 15.0f;
}

// Reports at most one danger per call, explosions before vehicles.
void AnimalObject::CheckDanger()
{
    GameMode* mode = GetCurrentGameMode();
    if (!mode)
        return;
    if (GameObjectSighting* sighting = mode->GetSighting())
    {
        Array<GameObjectSighting::ExplosionInfo*> found;
        sighting->GetRecentExplosions(kExplosionMaxAge, m_position, 1, found);
        if (found.Length() > 0)
        {
            Scare(Vector3::DistanceSquared(found[0]->position, m_position));
            return;
        }
    }
    CameraDistanceCache* cache = CameraDistanceCache::GetInstance();
    // Takes the first land vehicle in range in list order, not the nearest. One 5 units away has a
    // squared distance of 25: below 400, so it scares, but not below 4, so a standing animal may
    // react instead of running.
    for (GameObject* other : mode->GetObjects())
        if (other && other != this && other->IsLandVehicle() && cache->GetDistanceSqBetween(other, this) < kVehicleScareRadiusSq)
        {
            Scare(cache->GetDistanceSqBetween(other, this));
            return;
        }
}

void AnimalObject::UpdateAnimation(float dt)
{
    GameObjectModel* model = m_animModel;
    // A hidden animal skips only the posing. Its clip times, blend and speed still advance, so it
    // is at the right moment when it shows again.
    const bool pose = m_lodLevel != LOD_HIDDEN && model;
    auto advance = [&](float& time, int animation) {
        if (!model)
            return;
        time += dt;
        // Passing the end jumps to the clip's start and drops the excess: with a clip from 2 to 5,
        // a time of 5.1 becomes 2.
        if (time > model->GetAnimationEnd(animation))
            time = model->GetAnimationStart(animation);
    };
    if (m_blendWeight > 0.0f)
    {
        m_blendWeight = std::max(0.0f, m_blendWeight - dt);
        const float w = 1.0f - m_blendWeight;
        // The weight falls from 1 to 0 in one second, and the speed follows slowly at first. At
        // weight 0.75, w is 0.25 and the speed closes 1/16 of its gap this frame; at weight 0 it
        // reaches the target.
        m_speed += w * w * (m_targetSpeed - m_speed);
        const int previousAnimation = EntryAnimation(m_previousState);
        advance(m_currentTime, m_currentAnimation);
        advance(m_previousTime, previousAnimation);
        if (pose)
            model->PoseBlend(m_currentTime, m_currentAnimation, previousAnimation, m_previousTime, m_blendWeight);
    }
    else
    {
        if (m_speed != m_targetSpeed)
            m_speed += (m_targetSpeed - m_speed) * (dt * 10.0f);
        advance(m_currentTime, m_currentAnimation);
        if (pose)
            model->PoseAnimation(m_currentTime, m_currentAnimation);
    }
    if (pose)
        model->UpdateSkeletonWorld();
}

void AnimalObject::SpawnDust(float dt)
{
    m_dustTimer -= dt;
    // The timer runs down just while the animal runs, as Update calls this in no other state.
    if (m_dustTimer > 0.0f)
        return;
    if (PConfig* config = PCfgMgr::GetConfig(kDustEffect))
    {
        PSystem* dust = new PSystem(config, Vector3(0.0f, 1.0f, 0.0f));
        const Vector3 at = m_position + m_orientation.GetForward() * kDustAhead;
        dust->SetPosition(at.x, at.y, at.z);
        dust->sizeScale = kDustScale * config->sizeScale;
        AddEffect(dust);
    }
    // Reset even when the effect is not found, so the lookup repeats once per interval and not
    // every frame.
    m_dustTimer = kDustInterval;
}

void AnimalObject::AlignToSlope(float dt)
{
    Matrix world = m_pathRotation;
    world.SetTranslation(m_position);
    GeoTerrain* terrain = GetSceneTerrain();
    // Looks half a unit ahead along the x axis of the path's heading. Ground 0.3 higher there
    // gives a forward vector that rises 0.3 over 0.5.
    Vector3 look(m_position.x + 0.5f * world.m[0], 0.0f, m_position.z + 0.5f * world.m[2]);
    look.y = std::max(0.0f, terrain ? terrain->GetHeight(look.x, look.z) : 0.0f);
    Vector3 forward = look - m_position;
    Vector3 up(0.0f, 1.0f, 0.0f);
    if (terrain)
        terrain->GetNormal(m_position.x, m_position.z, &up);
    const Vector3 side = Vector3::Cross(forward, up);
    // A zero axis would give no rotation to lean towards: the path's orientation stays.
    if (forward.LengthSquared() > 0.0f && side.LengthSquared() > 0.0f)
    {
        forward.Normalize();
        Matrix slope;
        slope.m[0] = forward.x, slope.m[1] = forward.y, slope.m[2] = forward.z;
        slope.m[4] = up.x, slope.m[5] = up.y, slope.m[6] = up.z;
        slope.m[8] = side.x, slope.m[9] = side.y, slope.m[10] = side.z;
        // With dt = 0.02 this turns a fifth of the way towards the slope.
        m_orientation = Quaternion::Slerp(m_orientation, Quaternion::FromRotationMatrix(slope), 10.0f * dt);
    }
    // The matrix must be rebuilt before FinishWorldMatrix, which flips axes in place; finishing
    // the same matrix twice would turn the animal back round.
    m_transform = MakeRotationTranslationMatrix(m_orientation, m_position);
    FinishWorldMatrix(m_animalState == ANIMAL_SWIMMING ? kSwimPitchDegrees * float(M_PI) / 180.0f : 0.0f);
}

void AnimalObject::Update()
{
    // Calls GameObject::Update, not the AnimatedObject one, which would advance the path and pose
    // clip 0 a second time.
    GameObject::Update();
    if (!m_config)
        return;
    const float dt = FrameTime;

    m_stateTimer -= dt;
    const int32_t entries = m_config->GetEntryCount(m_animalState);
    m_currentAnimation = EntryAnimation(m_animalState);
    const float entrySpeed = entries > 0 ? m_config->GetSpeed(m_animalState, m_entryIndex[m_animalState]) : 1.0f;
    // Closes 0.7 x dt of the gap per frame, 1.4 % at dt = 0.02, so the pace changes gradually
    // after a state change.
    m_targetSpeed += (entrySpeed - m_targetSpeed) * (dt * 7.0f * 0.1f);
    if (m_stateTimer <= 0.0f)
        ChooseNextState();

    CheckDanger();

    // Water is tested only once the blend has finished, so an animal at the shore cannot switch
    // back and forth mid-blend. Ground at exactly 0 changes nothing.
    if (m_blendWeight <= 0.0f)
    {
        const float ground = GetTerrainHeight(m_position.x, m_position.z);
        if ((m_animalState == ANIMAL_WALKING || m_animalState == ANIMAL_RUNNING) && ground < 0.0f)
            EnterWater();
        else if (m_animalState == ANIMAL_SWIMMING && ground > 0.0f)
            LeaveWater();
    }

    // Must precede the path step, which moves by the m_speed eased here.
    UpdateAnimation(dt);

    if (MapPathDef* path = GetPath())
    {
        m_speed = std::min(m_speed, m_maxSpeed);
        m_pathParameter += m_speed * dt;
        Vector3 position;
        Vector3 angles;
        // A path that cannot be built leaves the animal where it is.
        if (SamplePathPose(path, m_pathParameter, kPathSampleSpacing, true, position, angles))
        {
            m_pathRotation.SetEulerRotation(angles.y, angles.x, angles.z);
            m_orientation.SetEuler(angles.y, angles.x, angles.z);
            const float ground = GetTerrainHeight(position.x, position.z);
            position.y = ground;
            // Closes 10 x dt of the distance to the swimming height: from 0 with dt = 0.02 the
            // animal sinks to -0.24. On ground at or above 0 a swimmer stands on the ground.
            if (m_animalState == ANIMAL_SWIMMING && ground < 0.0f)
                position.y = m_lastPosition.y - (m_lastPosition.y - kSwimDepth) * (dt * 10.0f);
            m_position = position;
            m_lastPosition = position;
        }
    }

    if (m_animalState == ANIMAL_RUNNING)
        SpawnDust(dt);

    AlignToSlope(dt);
}
