// BasicHumanObject: creation, states, commands and their AI, weapons, respawn and the collision listener.
// The per-step update, movement and sound are in BasicHumanMovement.cpp, the player's actions in
// BasicHumanControls.cpp.
#include "SDK/GameObjects/BasicHumanObject.h"

#include "SDK/GameMap/Script/defs/BasicHumanDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/GameObjects/HumanAnimator.h"
#include "SDK/GameObjects/INavigatorAI.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/Physics/CollisionBits.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/math/MathUtils.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/SoundServices.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kDeathDelay = 10.0f;          // seconds
constexpr float kBodyMass = 850.0f;
constexpr uint16_t kHumanGroup = kCollisionVehicles;
constexpr uint16_t kHumanMask = kCollisionEverything;
constexpr float kAlignReach = 0.93f;          // world units: half of the 1.86 the terrain may reach above
constexpr float kSoundMinDistance = 15.0f;    // world units
constexpr float kSoundMaxDistance = 500.0f;   // world units
constexpr float kSoundVolume = 0.5f;
constexpr float kDirectWalkRange = 10.0f;     // world units: nearer points are walked to without the navigator
constexpr float kNavigatorArrival = 10.0f;    // world units
constexpr float kCornerMinimum = 5.0f;        // the navigator's corner rule as humans set it
constexpr float kCornerBase = 3.0f;
constexpr float kCornerTurnReduction = 10.0f; // the navigator's own default, kept
// UpdateAI divides the limit by 30, and 1000 / 30 is far above the highest throttle of 1, so the
// limit never takes effect on a direct walk.
constexpr float kHeadingLimitDistance = 1000.0f; // world units: no slowing down before a direct target
// Update scales this by 40 and the control sensitivity, so a command turns the human by at most
// 0.4 radians per second at sensitivity 1.
constexpr float kMaxTurnInput = 0.01f;
constexpr float kSwitchWithWeapon = 2.0f;     // seconds: lower, then raise
// The swap happens when the timer falls below 1, so starting just above 1 skips the lowering and
// brings the new weapon out almost at once.
constexpr float kSwitchWithoutWeapon = 1.01f; // seconds: raise only
constexpr float kEyeBelowTop = 0.03f;         // world units
constexpr float kHudLift = 0.85f;             // of the bounding-sphere radius
} // namespace

BasicHumanObject::BasicHumanObject(BasicHumanDef* def) : GameObject(def), m_humanDef(def) {}

// m_navigator and m_navigatorAI are two views of the same navigator, so it is deleted through one
// of them only.
BasicHumanObject::~BasicHumanObject()
{
    delete m_animator;
    m_animator = nullptr;
    delete m_sound;
    m_sound = nullptr;
    // The actor deletes the navigator it took over; one it never took (or already replaced) is ours.
    if (!m_navigatorHandedOver)
        delete m_navigatorAI;
    m_navigator = nullptr;
    m_navigatorAI = nullptr;
    // The capsule and its body go with the base destruction, which takes the body out of its world first.
}

INavigatorAI* BasicHumanObject::GetNavigator() const
{
    if (!m_navigatorHandedOver)
        return m_navigator;
    // Once handed over, the navigator may be deleted by the actor at any time. The pointers are
    // therefore only compared, and ours is given out only while the actor still holds it as its
    // AI.
    return m_actor && m_actor->GetAI() == m_navigatorAI ? m_navigator : nullptr;
}

// --- creation -------------------------------------------------------------------------------------------------

void BasicHumanObject::Init()
{
    GameObject::Init();
    // The default is the value that SetState and Respawn restore; m_deathDelay itself is counted
    // down while the human is dead.
    m_deathDelay = m_deathDelayDefault = kDeathDelay;
    m_hitDamage = 1;
    m_inPhysicsWorld = 0;
    if (m_humanDef)
    {
        m_speed = m_humanDef->speed;
        m_maxSpeed = m_humanDef->maxSpeed;
        // A zero or negative acceleration in the definition falls back to 3.
        m_acceleration = m_humanDef->acceleration > 0.0f ? m_humanDef->acceleration : 3.0f;
        m_weaponId = m_humanDef->weapon;
    }
    m_showOnHud = 1;
    m_showOnMap = 1;
    m_rotateOnMap = 1;
    m_upAxis = Vector3(0.0f, 1.0f, 0.0f);
    // Half sizes: the box runs from -0.5 to 0.5 in x and z and from -1 to 1 in y.
    m_extents = Vector3(0.5f, 1.0f, 0.5f);
    m_extentsBox = BoundingBox(-m_extents, m_extents);
    ClearInputs();
    m_pitchRate = m_yawRate = 0.0f;
    m_turnOffsetRate = 0.0f;
    m_jumpRequest = 0;
    m_headOffset = 0.0f;
    m_pitch = m_smoothedPitch = 0.0f;

    // Init may run again, so the earlier source goes first. Creation can yield none, which is why
    // each use of m_sound tests it.
    delete m_sound;
    m_sound = GetSoundServices().CreateSoundSource3D(nullptr, true);
    if (m_sound)
    {
        m_sound->SetDistances(kSoundMinDistance, kSoundMaxDistance);
        m_sound->SetVolume(kSoundVolume);
    }

    m_commanded = 0;
    m_followMode = 0;
    m_followTarget = nullptr;
    m_targetPoint = Vector3();

    // Init may run again: a navigator still ours goes first.
    if (!m_navigatorHandedOver)
        delete m_navigatorAI;
    // A navigator that was handed over stays with the actor; the one created next is ours again
    // until SetActorAI passes it on.
    m_navigatorHandedOver = false;
    m_navigator = CreateNavigatorAI();
    m_navigatorAI = m_navigator ? m_navigator->AsGameAI() : nullptr;
    if (m_navigatorAI)
        m_navigatorAI->SetObject(this);

    const float yaw = m_def ? m_def->rot.y : 0.0f;
    // All three yaws start equal, otherwise the smoothing would swing the human from its old
    // heading to the definition's during the first steps.
    m_yaw = m_smoothedYaw = m_lookYaw = yaw;
}

void BasicHumanObject::CreateModel()
{
    GameObject::CreateModel();
    if (m_model)
        m_model->LoadTextures(FilterState::Linear, WrapState::Repeat);
    // Measured from the capsule's centre: half the cylinder plus the cap, less a little. A height
    // of 1 and a radius of 0.4 put the eye at 0.87.
    m_eyeOffset = Vector3(0.0f, m_capsuleHeight * 0.5f + m_capsuleRadius - kEyeBelowTop, 0.0f);
    delete m_animator;
    m_animator = new HumanAnimator(this);
    m_animator->Load();
}

void BasicHumanObject::CreatePhysics()
{
    GameObject::CreatePhysics();
    m_shape = PhysicsShape::CreateCapsule(m_capsuleRadius, m_capsuleHeight);
    m_body = new PhysicsBody(kBodyMass, m_transform, m_shape, kHumanGroup, kHumanMask, false);
    // Humans answer only each other and vehicles, not the default response group of props.
    m_body->SetResponseGroup(kHumanGroup);
    m_body->SetResponseMask(kHumanMask);
    m_body->SetCollisionListener(this);
    m_body->SetCollisionObject(this);
    // Upright always: the capsule never tips over.
    m_body->GetRigidBody()->setAngularFactor(0.0f);
    m_body->SetFriction(1.0f);
    m_body->GetRigidBody()->setRollingFriction(1.0f);
    m_hasBody = 1;
    // Gives the render transform a valid value until the first Update reads it from the body.
    m_renderTransform = m_transform;
}

// --- states ---------------------------------------------------------------------------------------------------

void BasicHumanObject::WakeBody()
{
    // Activation 1 unless the body never sleeps (4) or is not simulated (5).
    if (m_body)
        m_body->GetRigidBody()->activate();
}

// A human dies in two stages. DESTROYED starts the death delay, and when the movement step has
// counted it down it sets WRECK. Coming from DESTROYED, WRECK therefore does not call OnDestroyed
// a second time; set directly from another state, it wakes the body and reports the destruction
// itself.
void BasicHumanObject::SetState(int32_t state)
{
    const int32_t old = m_state;
    if (state != GAMEOBJECT_ALIVE && m_sound)
        m_sound->StopChannel();
    m_state = state;
    if (state == GAMEOBJECT_DESTROYED)
    {
        OnDestroyed(1);
        m_deathDelay = m_deathDelayDefault;
    }
    else if (state == GAMEOBJECT_WRECK && old != GAMEOBJECT_DESTROYED)
    {
        WakeBody();
        OnDestroyed(0);
    }
    else if (state == GAMEOBJECT_ALIVE && old != GAMEOBJECT_ALIVE)
    {
        // Runs only on a real return to life; setting ALIVE on a living human changes nothing
        // here.
        if (m_objectModel)
            m_objectModel->Clear();
    }
}

void BasicHumanObject::Reset()
{
    SetState(GAMEOBJECT_ALIVE);
    GameObject::Reset();
    m_speed = 0.0f;
    ClearInputs();
    StopFiring();
}

void BasicHumanObject::ReleaseControls()
{
    ClearInputs();
    StopFiring();
}

// Clears movement only. The look rates keep their values, so a caller that must stop the turning
// as well resets them itself.
void BasicHumanObject::ClearInputs()
{
    m_strafeInput = 0.0f;
    m_forwardInput = 0.0f;
}

void BasicHumanObject::OnActorKindChanged(int32_t /*newKind*/, int32_t /*oldKind*/)
{
    // Whoever takes over the actor must not inherit a key or stick still held by the one before.
    ClearInputs();
    m_pitchRate = 0.0f;
    m_yawRate = 0.0f;
}

void BasicHumanObject::ForgetObject(GameObject* other)
{
    GameObject::ForgetObject(other);
    if (other && other == m_followTarget)
    {
        // UpdateAI reads the target's position on every call while following, so the pointer has
        // to go before the object does. The command ends with it, as there is nothing left to walk
        // to.
        m_followTarget = nullptr;
        CancelCommand();
    }
}

// --- placement ------------------------------------------------------------------------------------------------

void BasicHumanObject::PlaceBodyAtTransform()
{
    if (m_body)
        m_body->SetWorldTransform(m_transform);
}

// Moves the human at once. The body leaves its world and is added again around the move, so the
// world does not keep contacts from the old place; a body outside any world is only placed and
// stays outside.
void BasicHumanObject::SetPosition(const Vector3& p)
{
    m_transform.SetTranslation(p);
    m_position = p;
    if (!m_body)
        return;
    PhysicsWorld* world = m_body->GetWorld();
    if (world)
        world->RemoveBody(m_body);
    Matrix placed;
    // Only the translation matters here: the heading lives in the yaw values, from which Update
    // rebuilds the rotation.
    placed.SetTranslation(p);
    m_body->SetWorldTransform(placed);
    if (world)
        world->AddBody(m_body);
    WakeBody();
}

// Unlike SetPosition, this leaves the body in its world, and it does not touch the yaws. The
// rotation given here therefore lasts only until the next Update rebuilds it from them.
void BasicHumanObject::SetTransformDirect(const Matrix& m)
{
    if (m_body)
        m_body->SetWorldTransform(m);
    m_transform = m;
    m_position = m.GetTranslation();
}

// Turns and moves the human by a matrix and returns the new yaw. With a body, m_transform is not
// written here; the next update takes the new place from the body.
float BasicHumanObject::ApplyYaw(const Matrix& m)
{
    const Matrix before = m_transform;
    const Matrix after = Matrix::Multiply(before, m);
    if (m_body)
        m_body->SetWorldTransform(after);
    m_position = after.GetTranslation();
    // Wrapping keeps the turn short across the half circle: from 3.1 to -3.1 the plain difference
    // is -6.2, the wrapped one about 0.08.
    const float heading = WrapAngle(Quaternion::FromRotationMatrix(after).GetYaw() -
                                    Quaternion::FromRotationMatrix(before).GetYaw());
    // The smoothed yaw is the base for all three, so a turn still being smoothed is dropped and
    // the human does not drift on after the jump.
    m_yaw = m_lookYaw = m_smoothedYaw = m_smoothedYaw + heading;
    return m_yaw;
}

void BasicHumanObject::AddYaw(float angle)
{
    // Takes the head offset out of the look direction until the next Update. The added angle
    // itself is smoothed: of a turn of 1 radian, 0.7 is done after one step and 0.91 after two.
    m_lookYaw = m_smoothedYaw;
    m_yaw += angle;
}

void BasicHumanObject::SetMoveInput(float strafe, float forward)
{
    // Stored as given, without the clamping that stick values get, so the caller keeps the range.
    m_strafeInput = strafe;
    m_forwardInput = forward;
}

void BasicHumanObject::SetLookRates(float pitch, float yaw)
{
    m_pitchRate = pitch;
    m_yawRate = yaw;
}

void BasicHumanObject::SetYaw(float yaw) { m_yaw = m_smoothedYaw = yaw; }

float BasicHumanObject::TerrainHeightAt(float x, float z) const
{
    GameMode* mode = GetCurrentGameMode();
    return mode ? mode->GetTerrainHeight(Vector3(x, 0.0f, z)) : 0.0f;
}

// Lets the body collide with the terrain only while the ground is at most 0.93 above its centre.
// At height 5, ground at 5.5 keeps the collision on, while ground at 8 switches it off, so a human
// well below the surface is not pushed by it.
void BasicHumanObject::AlignToGround()
{
    if (!m_body)
        return;
    const Vector3 t = m_transform.GetTranslation();
    const float ground = TerrainHeightAt(t.x, t.z);
    uint16_t mask = m_body->GetCollisionMask();
    mask = ground <= t.y + kAlignReach ? uint16_t(mask | kCollisionTerrain) : uint16_t(mask & ~kCollisionTerrain);
    // A body in a world has its mask changed through that world; outside one, setting the value is
    // enough.
    if (PhysicsWorld* world = m_body->GetWorld())
        world->SetBodyMask(m_body, mask);
    else
        m_body->SetCollisionMaskValue(mask);
}

void BasicHumanObject::GetPositionCopy(Vector3& out)
{
    // Without a model a radius of 1 is assumed. A radius of 2 lifts the point by 1.7 above the
    // centre.
    const float radius = m_model ? GetBoundingSphere().radius : 1.0f;
    out = m_position;
    out.y += kHudLift * radius;
}

void BasicHumanObject::Respawn()
{
    // The world is noted before the body is removed. A human that sank after its death is already
    // out of its world, so the game mode's world takes its place.
    PhysicsWorld* world = m_body ? m_body->GetWorld() : nullptr;
    if (!world)
        if (GameMode* mode = GetCurrentGameMode())
            world = mode->GetPhysicsWorld();
    if (m_body && m_body->GetWorld())
        m_body->GetWorld()->RemoveBody(m_body);

    const Vector3 place = m_position;
    const float ground = TerrainHeightAt(place.x, place.z);
    const Vector3 rot = m_def ? m_def->rot : Vector3();
    // Never below one unit above the ground: a human that sank to -3 over ground at 0 comes back
    // at 1, while one standing higher keeps its height.
    Matrix upright = Matrix::MakeTransform(rot, Vector3(place.x, std::max(place.y, ground + 1.0f), place.z),
                                           Vector3(1.0f, 1.0f, 1.0f));
    SetTransform(upright);
    if (m_body)
    {
        m_body->SetWorldTransform(upright);
        // Without this the body would carry the motion it had at death into the new life.
        m_body->SetLinearVelocity(Vector3());
        m_body->SetAngularVelocity(Vector3());
    }
    SetState(GAMEOBJECT_ALIVE);
    m_life = m_maxLife;
    m_respawnCounter = 0.0f;
    if (m_body && world)
    {
        world->AddBody(m_body);
        // AlignToGround may have taken the terrain out of the mask; without it the human would
        // fall through the ground.
        world->SetBodyMask(m_body, uint16_t(m_body->GetCollisionMask() | kCollisionTerrain));
    }
    m_deathDelay = m_deathDelayDefault;
    WakeBody();
}

bool BasicHumanObject::ReadSnapshot(DataBuffer& buffer)
{
    if (!GameObject::ReadSnapshot(buffer))
        return false;
    // Update takes the position from the body, so without this step the next one would overwrite
    // what the snapshot brought.
    PlaceBodyAtTransform();
    return true;
}

// --- rendering ------------------------------------------------------------------------------------------------

void BasicHumanObject::Render(int pass)
{
    GameMode* mode = GetCurrentGameMode();
    if (mode && mode->HidesPlayerModel() && IsPlayerControlled())
        return;
    if (pass != 1 || !m_animator || !m_animator->GetModel())
        return;
    if (Graphics* graphics = Graphics::GetInstance())
    {
        graphics->rasterizerState = RasterizerState::CullBack;
        graphics->depthState = DepthState::TestLess;
    }
    m_animator->GetModel()->Render(m_animator->GetRenderMatrix(), 1);
}

// --- weapons --------------------------------------------------------------------------------------------------

Weapon* BasicHumanObject::SelectWeapon(Weapon* weapon)
{
    // Returns the weapon still in hand, not the one asked for, since the exchange happens later in
    // UpdateWeaponSwitch. A null weapon is accepted and leaves the hand empty after the switch.
    if (weapon == m_currentWeapon)
        return m_currentWeapon;
    m_nextWeapon = weapon;
    m_switchTimer = m_currentWeapon ? kSwitchWithWeapon : kSwitchWithoutWeapon;
    return m_currentWeapon;
}

void BasicHumanObject::RequestWeapon(Weapon* weapon)
{
    if (weapon != m_currentWeapon)
        SelectWeapon(weapon);
}

void BasicHumanObject::UpdateWeaponSwitch(float dt)
{
    if (m_switchTimer <= 0.0f)
        return;
    const float before = m_switchTimer;
    m_switchTimer -= dt;
    // Testing both sides of 1 makes the exchange happen once per switch, whatever the step length.
    // A step long enough to pass both 1 and 0 still swaps here before the switch ends below.
    if (before >= 1.0f && m_switchTimer < 1.0f)
    {
        GameMode* mode = GetCurrentGameMode();
        if (Weapon* old = m_currentWeapon)
        {
            // The old weapon leaves the game mode and the weapon list before the new one enters,
            // so the two are never registered as held together.
            if (mode)
                mode->RemoveWeapon(old);
            m_weapons.Remove(old);
            old->visible = 0;
            old->OnPutAway();
        }
        m_currentWeapon = m_nextWeapon;
        if (Weapon* held = m_currentWeapon)
        {
            if (mode)
                mode->AddWeapon(held);
            AddWeaponEntry(held);
            held->visible = 1;
            held->OnDrawn();
        }
        m_nextWeapon = nullptr;
        OnWeaponSwitched();
    }
    if (m_switchTimer <= 0.0f)
    {
        m_switchTimer = 0.0f;
        m_weaponOffset = Vector3();
        return;
    }
    if (m_currentWeapon)
    {
        // Down and forward while the old weapon goes, back up while the new one comes.
        const float lowered = m_switchTimer >= 1.0f ? 2.0f - m_switchTimer : m_switchTimer;
        // Lowest at the moment of the swap: a timer of 1.75 gives (0, -0.25, 0.5), 1.0 gives (0,
        // -1, 2) and 0.5 gives (0, -0.5, 1).
        m_weaponOffset = Vector3(0.0f, -1.0f, 2.0f) * std::clamp(lowered, 0.0f, 1.0f);
    }
}

// --- commands -------------------------------------------------------------------------------------------------

void BasicHumanObject::SetActorAI()
{
    if (!m_actor || !m_navigatorAI)
        return;
    m_controller = new AIController();
    m_actor->SetAIAndController(m_navigatorAI, m_controller);
    // From here on neither the destructor nor Init deletes the navigator, and GetNavigator first
    // checks that the actor still has it.
    m_navigatorHandedOver = true;
    m_navigator->SetDriveParams(kCornerMinimum, kCornerBase, kCornerTurnReduction);
}

void BasicHumanObject::EnsureController()
{
    if (!m_actor || !m_actor->GetController() || m_actor->GetController() != m_controller)
        SetActorAI();
}

// Walks straight at the object without the navigator. The command has no arrival: CheckArrival
// leaves it running as long as there is a target, and UpdateAI refreshes the point from it.
void BasicHumanObject::FollowObject(GameObject* target)
{
    EnsureController();
    m_commanded = 1;
    m_followMode = 1;
    m_followTarget = target;
    if (target)
        m_targetPoint = target->GetPosition();
}

// Walks in a straight line and ends within 3 units of the point, measured horizontally.
void BasicHumanObject::MoveToPoint(const Vector3& point)
{
    EnsureController();
    m_commanded = 1;
    m_followMode = 1;
    m_targetPoint = point;
    m_followTarget = nullptr;
}

void BasicHumanObject::NavigateToPoint(const Vector3& point)
{
    EnsureController();
    m_commanded = 1;
    m_targetPoint = point;
    INavigatorAI* navigator = GetNavigator();
    // Compares squares to spare the root: more than 100 means farther than 10 units. Nearer
    // points, or a human without a usable navigator, get the direct walk instead.
    if (Vector3::DistanceSquared(m_position, point) > kDirectWalkRange * kDirectWalkRange && navigator)
    {
        navigator->MoveTo(m_targetPoint, kNavigatorArrival);
        navigator->SetEnabled(true);
        m_followMode = 0;
    }
    else
        m_followMode = 1;
}

void BasicHumanObject::CancelCommand()
{
    if (!m_commanded)
        return;
    // The navigator is switched off before the state is cleared; when the actor has replaced it,
    // there is nothing to switch off.
    if (INavigatorAI* navigator = GetNavigator())
        navigator->SetEnabled(false);
    ClearCommandState();
}

void BasicHumanObject::ClearCommandState()
{
    m_commanded = 0;
    m_followMode = 0;
    m_turnOffsetRate = 0.0f;
    ClearInputs();
}

void BasicHumanObject::CheckArrival()
{
    if (!m_commanded)
        return;
    if (m_followMode)
    {
        if (m_followTarget)
            return;
        const float dx = m_targetPoint.x - m_position.x;
        const float dz = m_targetPoint.z - m_position.z;
        // Height is left out, so a point above or below the human can still be reached. Offsets of
        // 2 and 2 give 8 and arrive; 3 and 1 give 10 and walk on.
        if (dx * dx + dz * dz <= 3.0f * 3.0f)
        {
            ClearInputs();
            // Cancelling does not reset the look rates, so the last turn set by UpdateAI would
            // otherwise go on after the arrival.
            m_pitchRate = m_yawRate = 0.0f;
            m_turnOffsetRate = 0.0f;
            CancelCommand();
            HookA();
        }
        return;
    }
    INavigatorAI* navigator = GetNavigator();
    // On a navigated walk the navigator decides when it is over: idle means done, and a lost
    // navigator also ends the command.
    if (!navigator || navigator->GetMovementState() == NAVIGATOR_STATE_IDLE)
        CancelCommand();
}

// Turns a command into the same yaw rate and forward input that the player's stick sets, so Update
// and the movement step handle both alike. Direct walks work out turn and distance here; navigated
// ones take them from the navigator.
void BasicHumanObject::UpdateAI()
{
    float turn = 0.0f;
    float distance = 0.0f;
    float limit = kHeadingLimitDistance;
    if (m_followMode)
    {
        if (m_followTarget)
            m_targetPoint = m_followTarget->GetPosition();
        // Forward is -z at yaw 0, hence the negated arguments below: a target at (0, 0, -5) gives
        // a heading of 0, one at (5, 0, 0) gives -pi / 2.
        const Vector3 d = m_targetPoint - m_position;
        // At the target itself there is no heading to turn to.
        if (d.x != 0.0f || d.z != 0.0f)
            turn = WrapAngle(std::atan2(-d.x, -d.z) - m_orientation.GetYaw());
        distance = d.Length();
    }
    else
    {
        INavigatorAI* navigator = GetNavigator();
        if (!navigator || !navigator->IsEnabled())
            return;
        NavigatorDriveInput drive;
        navigator->GetDriveInput(drive, false);
        turn = drive.steeringAngle;
        distance = drive.driveDistance;
        limit = drive.speedLimit;
    }
    // A negative drive distance asks for reversing. The throttle is worked out from its size and
    // the sign is put back at the end.
    float sign = 1.0f;
    if (distance < 0.0f)
    {
        sign = -1.0f;
        distance = -distance;
    }
    m_yawRate = std::clamp(turn, -kMaxTurnInput, kMaxTurnInput);
    const float r = std::fabs(m_yawRate);
    // Full throttle from one unit away, then falling with the distance: 0.5 units give about 0.5.
    // The turn is at most 0.01, so its cube hardly counts.
    float throttle = std::max(0.0f, (1.0f - r * r * r) * std::clamp(distance, 0.0f, 1.0f));
    // The speed limit caps forward driving only. A limit of 15 gives 0.5; a limit of 3 would give
    // 0.1 and is raised to 0.2 so that the human keeps moving.
    if (sign > 0.0f && limit / 30.0f < throttle)
        throttle = std::max(0.2f, limit / 30.0f);
    // Climbing needs more input: the forward axis's rise divides it.
    const float rise = 1.0f - m_orientation.GetForward().y;
    const float climb = rise * rise * rise;
    // On a level axis the divisor is 1 and the throttle passes unchanged. The test avoids dividing
    // by zero, where full input in the wanted direction is used.
    m_forwardInput = std::clamp(climb > 0.0f ? sign * throttle / climb : sign, -1.0f, 1.0f);
}

// --- collision listener ---------------------------------------------------------------------------------------

void BasicHumanObject::OnCollisionBegin(PhysicsCollisionInfo& info)
{
    CollisionBody* other = info.GetBodyB();
    if (!other)
        return;
    GameMode* mode = GetCurrentGameMode();
    if (other->AsGameObject())
    {
        if (mode)
            mode->OnTrainContact(this, info);
    }
    else if (EnvObject* env = other->AsEnvObject(); env && env->IsDebugFlagged())
        DebugLog("\nSTART COLLISION WITH %p", static_cast<void*>(env));
    // The ground plane may be either side of the pair, so both are compared.
    if (mode && (other == mode->GetGroundPlaneBody() || info.GetBodyA() == mode->GetGroundPlaneBody()))
    {
        // Uses the fall speed noted by the last movement step. Ending the jump timer here stops
        // the arc and lets the next jump start at once.
        OnLanding(m_verticalSpeed);
        m_jumpTimer = 0.0f;
    }
}

void BasicHumanObject::OnCollisionEnd(PhysicsCollisionInfo& info)
{
    CollisionBody* other = info.GetBodyB();
    if (EnvObject* env = other ? other->AsEnvObject() : nullptr; env && env->IsDebugFlagged())
        DebugLog("\nEND COLLISION WITH %p", static_cast<void*>(env));
}
