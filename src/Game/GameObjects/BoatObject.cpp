/*
 * Runs a boat that sails on the plane y = 0: player input, AI or network records set its control,
 * throttle and boost, and these give heading, speed and position. The model has to exist before
 * the physics box is sized from it, and the weapons before their AIs are armed. In a live step
 * Update settles boost, remote record and throttle, then sails, turns the turret and moves the
 * physics body to the result. Contacts act the other way, as a push that a later sailing step adds
 * to the position. Negative life leads to the destroyed state, where the boat sinks until its
 * timer makes it a wreck.
 */
#include "Game/GameObjects/BoatObject.h"

#include "Game/GameMap/Script/defs/BoatDef.h"
#include "Game/GameObjects/BoatModel.h"
#include "Game/GameObjects/DrivenVehicle.h"
#include "Game/GameObjects/GameAI/BoatAI.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/GameObjects/GameEffectsCollection.h"
#include "Game/GameObjects/GroundUnitArming.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponAI.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Physics/CollisionBits.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/Misc.h"
#include "SDK/utils/SoundServices.h"

#include <algorithm>
#include <cmath>

namespace boat_detail
{
constexpr float kPi = 3.14159265358979f;
constexpr uint16_t kBoatGroup = kCollisionVehicles; // 512
// Both masks contain 0x200, the vehicles' own group, so one vehicle's mask accepts another's. They
// differ in 0x400, which the fixed mask has, and in 0x80 and 0x40, which the kinematic one has.
constexpr uint16_t kKinematicMask = 0xE2C0;
constexpr uint16_t kFixedMask = 0xE600;
constexpr int kNoContactResponse = 4;
constexpr float kBodyMass = 100.0f;

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
} // namespace boat_detail

BoatObject::BoatObject(BoatDef* def) : GameObject(def), m_boatDef(def) { boatConfig.SetDefaults(); }

BoatObject::~BoatObject()
{
    StopSoundsAndEffects();
    delete m_engineSound;
    m_engineSound = nullptr;
    // The base class holds a second pointer to the same model. Its destructor runs after this one
    // and must not find the deleted object there.
    if (m_objectModel == m_boatModel)
        m_objectModel = nullptr;
    delete m_boatModel;
    m_boatModel = nullptr;
}

float BoatObject::DefArmor() const { return m_boatDef ? m_boatDef->armor : 1.0f; }
float BoatObject::DefDamage() const { return m_boatDef ? m_boatDef->damage : 1.0f; }
bool BoatObject::FixedPhysics() const { return m_boatDef && m_boatDef->fixedPhysics; }

// --- creation ------------------------------------------------------------------------------------------------

void BoatObject::Init()
{
    GameObject::Init();
    ApplyDefTransform();
    boatConfig.SetDefaults();
    if (m_boatDef)
        if (auto* record = static_cast<BoatCfg*>(BoatMgr::GetInstance().FindById(m_boatDef->configId)))
        {
            boatConfig.life = record->life;
            boatConfig.mass = record->mass;
            boatConfig.armor = record->armor;
            boatConfig.damage = record->damage;
            boatConfig.maxSpeed = record->maxSpeed;
            boatConfig.acc = record->acc;
            boatConfig.dirSlerp = record->dirSlerp;
            boatConfig.rudder = record->rudder;
            boatConfig.bodySwingPitch = record->bodySwingPitch;
            boatConfig.bodySwingRoll = record->bodySwingRoll;
            boatConfig.drag = record->drag;
            boatConfig.id = record->id;
            // The config frees its own string with delete[], so it takes a copy; holding the
            // record's pointer would free the record's text at the next Init.
            delete[] boatConfig.defaultWeapon;
            boatConfig.defaultWeapon = record->defaultWeapon ? StrDup(record->defaultWeapon) : nullptr;
        }
    control = heading = push = Vector3();
    throttle = 0.0f;
    pushPending = 0;
    // A fixed boat does not give way: with this at 0 the contact handlers return at once and
    // UpdateSailing adds no push.
    pushEnabled = FixedPhysics() ? 0 : 1;
    fastMove = 0;
    headingAngle = 0.0f;
    followRemote = 0;
    frozen = 0;
    InitBoostParams();
    InitBoostEnergy();
    engineOn = armed = boostAllowed = 1;
    reverse = autoThrottle = 0;
    InitFactors();
    // Position and matrix hold the same place twice, so the height is zeroed in both.
    m_position.y = 0.0f;
    m_transform.m[13] = 0.0f;
    m_maxSpeed = m_boatDef ? m_boatDef->maxSpeed : 30.0f;
    enginePitch = 1.0f;
    delete m_engineSound;
    m_engineSound = GetSoundServices().CreateSoundSource3D("data/sounds/objects/boat_engine.wav", true);
    if (m_engineSound)
    {
        m_engineSound->SetDistances(15.0f, 500.0f);
        m_engineSound->SetVolume(1.0f);
    }
    // The wakes grow with the hull (the definition's model: the boat's own is made after Init).
    Model* hull = m_def ? m_def->model : nullptr;
    // A hull of radius 20 gives the rate 1 and one of radius 30 gives 1.5; without a model the
    // radius counts as 20.
    const float radiusShare = (hull ? hull->boundsRadius : 20.0f) / 20.0f;
    m_wake = MakeEffect("boat_trail2.psc", Vector3(), radiusShare);
    m_idleWake = MakeEffect("boat_trail_idle.psc", Vector3(), radiusShare);
    // The boat starts with the idle wake alone; Update swaps the two once the speed passes
    // kWakeSpeed.
    if (m_wake)
        m_wake->SetEmitting(false);
    // The turret: at rest, active.
    m_target = nullptr;
    SetTurretActive(true);
    restOrientation = turretOrientation = turretTargetOrientation = Quaternion::Identity;
    RefreshHeadingAngle();
}

// Gives null when the file has no config, so users of the result test it. AddEffect takes the
// effect in, and the boat keeps a plain pointer that OnPSystemDeath clears.
PSystem* BoatObject::MakeEffect(const char* file, const Vector3& offset, float rateShare)
{
    PConfig* config = PCfgMgr::GetConfig(file);
    if (!config)
        return nullptr;
    auto* effect = new PSystem(config, Vector3(0.0f, 1.0f, 0.0f));
    effect->SetEmitter(this, offset, Vector3(0.0f, 1.0f, 0.0f), false);
    effect->followParent = true;
    effect->rateScale = rateShare;
    AddEffect(effect);
    return effect;
}

void BoatObject::CreateModel()
{
    m_model = m_def ? m_def->model : nullptr;
    m_objectModel = nullptr;
    delete m_boatModel;
    m_boatModel = new BoatModel();
    m_boatModel->Load(m_model);
    m_boatModel->SetControls(0.0f, Vector3(), 0.0f);
    m_boatModel->UpdateAnimation(0.0f, 0.0f);
    m_objectModel = m_boatModel;
    m_boatModel->SetHighDetail(true);
    highDetail = 1;
    if (m_boatDef)
    {
        // The definition gives the swing in degrees and the model works in radians: 7.5 becomes
        // about 0.131.
        m_boatModel->maxPitch = m_boatDef->swingMaxPitch * boat_detail::kPi / 180.0f;
        m_boatModel->maxRoll = m_boatDef->swingMaxRoll * boat_detail::kPi / 180.0f;
        if (m_boatDef->actorId < 0)
            m_boatModel->SetLowDetail(true);
    }
    Vector3 c, h(1.0f, 1.0f, 1.0f);
    if (m_model)
    {
        c = (m_model->boundsMax + m_model->boundsMin) * 0.5f;
        h = (m_model->boundsMax - m_model->boundsMin) * 0.5f;
    }
    // The bow points along -Z, so positive z lies behind the boat. With bounds in z from -6 to 10,
    // c.z is 2 and h.z is 8: the camera stands at 3 x 8 + 2 + 1.5 = 27.5, and the splash below at
    // 10, the rear end of the bounds.
    m_cameraOffsets = Vector3(0.0f, 2.4f * h.y + c.y, 3.0f * h.z + c.z + 1.5f);
    // A second call replaces the pointer, so the old splash is stopped first or it would go on
    // emitting beside the new one.
    if (m_motorSplash)
        m_motorSplash->Stop();
    // At the stern.
    m_motorSplash = MakeEffect("boat_motor_splash.psc", Vector3(0.0f, 0.0f, h.z + c.z), 1.0f);
}

void BoatObject::CreatePhysics()
{
    using namespace boat_detail;
    GameObject::CreatePhysics();
    m_speed = m_boatDef ? m_boatDef->speed : 0.0f;
    NormalizeTransform(m_transform, m_transform);
    // On the water line, wherever the definition stands.
    m_transform.m[13] = 0.0f;
    m_position = m_transform.GetTranslation();
    Vector3 c, h(1.0f, 1.0f, 1.0f);
    if (m_model)
    {
        c = (m_model->boundsMax + m_model->boundsMin) * 0.5f;
        h = (m_model->boundsMax - m_model->boundsMin) * 0.5f;
    }
    // A flat model would give a box without thickness, so each half size is at least 0.05.
    h = Vector3(std::max(h.x, 0.05f), std::max(h.y, 0.05f), std::max(h.z, 0.05f));
    PhysicsShape* compound = PhysicsShape::CreateCompound();
    PhysicsShape* box = PhysicsShape::CreateBox(h);
    if (!compound || !box)
    {
        // One of the two may have been made, and deleting a null pointer does nothing. The boat
        // then goes on without a body, which is why later code tests m_body.
        delete box;
        delete compound;
        return;
    }
    Matrix at;
    // The body's origin is the boat's, not the middle of its bounds, so the box is set off by the
    // bounds' centre inside the compound.
    at.InitTranslationV(c);
    compound->AddChild(box, at);
    PhysicsBody* body = nullptr;
    if (!FixedPhysics())
    {
        // The boat moves this kinematic body itself. With the no-response flag contacts are
        // reported but the solver does not act on them; OnCollisionContinue works out the push
        // instead.
        body = new PhysicsBody(kBodyMass, m_transform, compound, kBoatGroup, kKinematicMask, true);
        body->SetCollisionFlags(body->GetCollisionFlags() | kNoContactResponse);
    }
    else
    {
        // Mass 0 makes a static body, which SyncBodyTransform leaves where it was created.
        body = new PhysicsBody(0.0f, m_transform, compound, kBoatGroup, kFixedMask, false);
        pushEnabled = 0;
    }
    body->SetCollisionObject(this);
    body->SetCollisionListener(this);
    m_shape = compound;
    m_body = body;
}

void BoatObject::CreateWeapons()
{
    GameObject::CreateWeapons();
    m_mainWeapon = nullptr;
    int id = m_boatDef ? m_boatDef->weaponId : 0;
    // A definition without a gun of its own takes its record's.
    if (id == 0 && boatConfig.defaultWeapon && *boatConfig.defaultWeapon)
        if (WeaponCfg* gun = WeaponMgr::GetInstance().FindWeapon(boatConfig.defaultWeapon))
            id = gun->id;
    m_mainWeapon = ground_unit::AddKnownWeapon(this, id);
    // Id 0 means that neither the definition nor the record gave a gun, which is no error; a
    // nonzero id that yields no weapon is logged.
    if (id != 0 && !m_mainWeapon)
        DebugLog("boat: no weapon of id %d\n", id);
    SetTurretActive(m_mainWeapon != nullptr);
}

void BoatObject::SetupAI()
{
    // Without an actor there is nothing to hold the AI and controller, so none are made.
    GameActor* actor = GetActor();
    if (!actor)
        return;
    auto* ai = new BoatAI();
    auto* controller = new NavigatorAIController();
    actor->SetAIAndController(ai, controller);
    controller->SetPassive(false);
    ground_unit::ArmWeaponAIs(this, 2.0f * boat_detail::kPi, 3.0415927f);
    if (MapPathDef* path = m_boatDef ? m_boatDef->path : nullptr)
    {
        path->BuildFromPoints();
        ai->SetPath(path);
    }
}

void BoatObject::SyncBodyTransform()
{
    // Runs after sailing, so contacts are tested at the new place rather than the one before.
    if (m_body && !FixedPhysics())
        m_body->SetWorldTransform(m_transform);
}

// --- states --------------------------------------------------------------------------------------------------

void BoatObject::SetState(int32_t state)
{
    // Kept before the base call changes m_state: the branches below act on a change, so a second
    // SetState to destroyed does not restart the death timer.
    const int32_t old = m_state;
    GameObject::SetState(state);
    GameMode* mode = GetCurrentGameMode();
    PhysicsWorld* world = mode ? mode->GetPhysicsWorld() : nullptr;
    if (state == GAMEOBJECT_DESTROYED && old != GAMEOBJECT_DESTROYED)
    {
        // A timer of its own: the match's rules may count the object's death delay down as well.
        deathTimer = GetDeathDelay();
        // The destroyed boat leaves the physics world, so nothing collides with it while it sinks;
        // the return to alive puts it back. The m_inPhysicsWorld test keeps a body from being
        // removed or added twice.
        if (world && m_inPhysicsWorld)
            RemoveFromPhysicsWorld(world);
    }
    else if (state == GAMEOBJECT_ALIVE && old != GAMEOBJECT_ALIVE)
    {
        if (world && !m_inPhysicsWorld)
            AddToPhysicsWorld(world);
    }
    if (state != old)
        driven_vehicle::NotifyStateListener(this, state);
}

void BoatObject::OnDestroyed(int /*arg*/)
{
    GameEffectsCollection::SpawnVehicleDeath(m_position);
    pushEnabled = 0;
}

void BoatObject::Reset()
{
    SetState(GAMEOBJECT_ALIVE);
    GameObject::Reset();
    // A starting value: the next sailing step caps it at GetTopSpeed.
    m_speed = 50.0f;
    pushEnabled = FixedPhysics() ? 0 : 1;
    push = Vector3();
    pushPending = 0;
    RefreshHeadingAngle();
    fastMove = 0;
    control = Vector3();
    throttle = 0.0f;
    boosting = 0;
    ResetControls();
}

void BoatObject::Respawn()
{
    OutputDebugText("\nRespawned");
    Reset();
    if (m_boatModel && m_boatModel->hullPart)
        m_boatModel->hullPart->SetDamaged(false);
    // SetState notifies on a change of state alone, so this call tells the listener of a respawn
    // even when the boat was alive already. After a real change it is told twice.
    driven_vehicle::NotifyStateListener(this, m_state);
}

void BoatObject::ResetControls()
{
    throttle = 0.0f;
    control = Vector3();
    StopFiring();
}

void BoatObject::StopSoundsAndEffects()
{
    if (m_engineSound)
        m_engineSound->StopChannel();
    for (PSystem* effect : {m_wake, m_idleWake, m_motorSplash})
        if (effect)
            effect->Stop();
    for (Weapon* weapon : m_weapons)
        if (weapon)
            weapon->StopFiring();
}

void BoatObject::OnPSystemDeath(PSystem* system)
{
    // The effect is going away; a pointer left behind would be read by the next Update or stopped
    // by StopSoundsAndEffects.
    for (PSystem** effect : {&m_wake, &m_idleWake, &m_motorSplash})
        if (*effect == system)
            *effect = nullptr;
    GameObject::OnPSystemDeath(system);
}

void BoatObject::SetFrozen(bool on)
{
    // While this is set, sailing, boosting and following the remote record return early. Releasing
    // it allows boost and weapons again, whatever they were before.
    frozen = on ? 1 : 0;
    SetBoostAllowed(!on);
    SetArmed(!on);
}

void BoatObject::SetArmed(bool on)
{
    armed = on ? 1 : 0;
    if (!on)
        StopFiring();
}

void BoatObject::SetBoostAllowed(bool on)
{
    // Taking the permission away also ends a boost that is running.
    boostAllowed = on ? 1 : 0;
    if (!on)
        SetBoosting(false);
}

int BoatObject::GetHudIconFrame() { return driven_vehicle::HudIconFrame(this); }

// --- sailing -------------------------------------------------------------------------------------------------

float BoatObject::GetAcceleration() const
{
    const float base = m_boatDef ? m_boatDef->acceleration : 15.0f;
    // Boost and factor help forward throttle alone. With a base of 15, reverse throttle brakes a
    // boat moving ahead at 15 a second, but once the speed is below zero it gains only 3 a second.
    if (throttle >= 0.0f)
        return base * (boosting ? boostAccelerationFactor : 1.0f) * accelerationFactor;
    return m_speed < 0.0f ? base * 0.2f : base;
}

float BoatObject::GetHeadingSlerp() const { return m_boatDef ? m_boatDef->slerp : 1.5f; }

Vector3 BoatObject::GetTurnRates() const
{
    return Vector3(0.0f, (m_boatDef ? m_boatDef->rudder : 25.0f) * boat_detail::kPi / 180.0f, 0.0f);
}

void BoatObject::SetTargetSpeed(float v)
{
    // The throttle is the speed gap measured in seconds of acceleration: at speed 10 with an
    // acceleration of 15, a target of 16 gives 0.4 and one of 25 or more gives 1. GetAcceleration
    // still goes by the throttle set before this call.
    const float acceleration = GetAcceleration();
    // Without an acceleration there is nothing to steer the speed with.
    throttle = acceleration > 0.0f ? std::clamp((v - m_speed) / acceleration, -1.0f, 1.0f) : 0.0f;
}

void BoatObject::RefreshHeadingAngle()
{
    const Quaternion& q = m_orientation;
    headingAngle = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
}

void BoatObject::UpdateSailing(float dt)
{
    if (frozen)
        return;
    const float s = GetHeadingSlerp() * dt;
    if (!engineOn)
        throttle = 0.0f;
    // The push is added in each step while the contact lasts. At dt 0.02 one longer than 6 units
    // takes 20 off the speed, and either way the speed is then divided by 1.02.
    if (pushEnabled && pushPending)
    {
        m_position += push;
        if (push.Length() > 300.0f * dt)
            m_speed -= 1000.0f * dt;
        m_speed /= (1.0f + dt);
    }
    // The rudder turns the boat about the vertical axis, a positive steering clockwise seen from above (to
    // the right); a boat's pitch and roll rates are zero.
    const Vector3 rates = GetTurnRates();
    m_orientation.MultiplyInPlace(Quaternion::FromAngleY(-control.y * rates.y * dt));
    if (control.x * rates.x != 0.0f)
        m_orientation.MultiplyInPlace(Quaternion::FromAngleX(control.x * rates.x * dt));
    if (control.z * rates.z != 0.0f)
        m_orientation.MultiplyInPlace(Quaternion::FromAngleZ(control.z * rates.z * dt));
    m_orientation.NormalizeIfShort();
    const Vector3 forward = m_orientation.GetForward();
    // The heading is the way the boat travels and lags behind the bow, so it slides through turns.
    // With a slerp of 1.5 and dt 0.02 it closes 3 percent of the gap a step. A zero heading, as
    // after Init, takes the bow's direction at once, and so does a share of 1 or more, which would
    // overshoot.
    if (s >= 1.0f || !(heading.LengthSquared() > 0.0f))
        heading = forward;
    else if (s > 0.0f)
        heading = heading + (forward - heading) * s;
    m_speed -= GetDrag() * dt;
    m_speed += throttle * GetAcceleration() * dt;
    // The limits come after drag and throttle, so they hold for the speed that this step travels
    // with.
    if (m_speed <= kReverseFloor)
        m_speed = kReverseFloor;
    else
        m_speed = std::min(m_speed, GetTopSpeed());
    Vector3 travel = heading * (m_speed * dt);
    // Fast movement stretches the distance alone; m_speed and m_velocity keep their normal values.
    if (fastMove)
        travel = travel * 6.0f;
    m_position += travel;
    // Keeps the boat on the water whatever vertical part the heading or the push carried.
    m_position.y = 0.0f;
    m_direction = heading;
    m_velocity = heading * m_speed;
    m_transform = MakeRotationTranslationMatrix(m_orientation, m_position);
    RefreshHeadingAngle();
}

// --- boost ---------------------------------------------------------------------------------------------------

void BoatObject::InitBoostParams()
{
    boosting = 0;
    boostLevel = 0.0f;
    boostSpeed = kBoostSpeed;
    boostAccelerationFactor = kBoostAccelerationFactor;
}

void BoatObject::InitBoostEnergy()
{
    boostRecharge = kBoostRecharge;
    boostCapacity = kBoostCapacity;
    boostEnergy = kBoostCapacity;
}

void BoatObject::InitFactors()
{
    accelerationFactor = speedFactor = 1.0f;
    armourFactor = DefArmor();
    damageFactor = DefDamage();
}

void BoatObject::SetBoosting(bool on)
{
    // A request, not an order: the permission, the energy and the capacity go into the decision,
    // so boosting may stay 0 after a call with true.
    boosting = driven_vehicle::BoostStarts(boostAllowed != 0, on, boostEnergy, boostCapacity) ? 1 : 0;
}

void BoatObject::StepBoost(float dt) { driven_vehicle::StepBoost(dt, boosting, boostLevel, throttle, boostEnergy); }

// Firing holds back the recharge just as boosting does.
bool BoatObject::CanRecharge() { return !boosting && !IsFiring(); }

void BoatObject::UpdateBoost(float dt)
{
    if (frozen)
        return;
    StepBoost(dt);
    if (CanRecharge())
        boostEnergy = std::min(boostEnergy + boostRecharge * dt, boostCapacity);
}

void BoatObject::ApplyAutoThrottle()
{
    // Overrides the throttle set by input or a remote record, since Update calls this after both
    // and before sailing. The player then has only reverse and boost to choose.
    if (autoThrottle)
        throttle = reverse ? -1.0f : 1.0f;
}

// --- the per-step update -------------------------------------------------------------------------------------

float BoatObject::GetEngineTargetPitch() const
{
    // A boat without a top speed sounds idle rather than dividing by it.
    const float share = m_maxSpeed > 0.0f ? std::clamp(m_speed / m_maxSpeed, 0.0f, 1.0f) : 0.0f;
    // Runs from 1 at rest, or in reverse, to 2 at m_maxSpeed; half speed gives 1.5.
    return 1.0f + share;
}

float BoatObject::GetSplashRateShare() const
{
    const float share = m_maxSpeed > 0.0f ? m_speed / m_maxSpeed : 0.0f;
    // A boat at rest keeps a tenth of the splash; half of m_maxSpeed gives 0.55 and all of it
    // gives 1.
    return 0.9f * share + 0.1f;
}

void BoatObject::UpdateEngineSound(float dt)
{
    if (!m_engineSound)
        return;
    // Compares squared distances to spare the root. Out of range the pitch is not updated, and it
    // eases on from its last value when the camera returns.
    if (GetDistanceSqToCamera() > kEngineSoundRange * kEngineSoundRange)
    {
        if (m_engineSound->IsPlaying())
            m_engineSound->Pause();
        return;
    }
    if (!m_engineSound->IsPlaying())
        m_engineSound->Play();
    // At dt 0.02 a step closes a fifth of the gap, so a pitch of 1.0 heading for 2.0 becomes 1.2.
    enginePitch += 10.0f * dt * (GetEngineTargetPitch() - enginePitch);
    m_engineSound->SetPitch(enginePitch);
    m_engineSound->SetPosition(m_position);
    m_engineSound->SetConeOrientation(Vector3(-m_transform.m[8], -m_transform.m[9], -m_transform.m[10]));
}

void BoatObject::Update()
{
    const float dt = FrameTime;
    GameObject::Update();
    if (m_state == GAMEOBJECT_ALIVE)
    {
        // The order counts: the remote record and the automatic throttle settle the inputs before
        // sailing uses them, the turret aims from the transform that sailing has just built, and
        // the body takes that transform last.
        UpdateBoost(dt);
        FollowRemoteState(dt);
        ApplyAutoThrottle();
        UpdateSailing(dt);
        StepTurret(dt);
        SyncBodyTransform();
        // A network client does not declare the death itself. A life of exactly 0 still counts as
        // alive.
        if (!driven_vehicle::IsNetworkClientHere() && m_life < 0.0f)
            SetState(GAMEOBJECT_DESTROYED);
    }
    else if (m_state == GAMEOBJECT_DESTROYED)
    {
        m_speed = 0.0f;
        control = Vector3();
        throttle = 0.0f;
        // It sinks at one unit a second.
        m_transform.m[13] -= dt;
        // The matrix is what sinks, so the position is read back from it. With a delay of 5
        // seconds the boat goes down about 5 units; as a wreck it enters neither branch and stays
        // at that depth.
        m_position = m_transform.GetTranslation();
        deathTimer -= dt;
        if (deathTimer <= 0.0f)
            SetState(GAMEOBJECT_WRECK);
    }
    if (m_boatModel)
    {
        // Runs in every state, after the branches above, so a destroyed boat hands its model zero
        // speed and controls.
        m_boatModel->SetControls(m_speed, control, throttle);
        m_boatModel->UpdateAnimation(dt, GetTimeSeconds());
        m_boatModel->Update(m_transform);
    }
    const bool moving = m_speed > kWakeSpeed;
    // Comparing with the current setting means SetEmitting is called on a change alone. The two
    // wakes take turns: one emits above kWakeSpeed, the other at or below it.
    if (m_wake && m_wake->emitting != moving)
        m_wake->SetEmitting(moving);
    if (m_idleWake && m_idleWake->emitting == moving)
        m_idleWake->SetEmitting(!moving);
    if (m_motorSplash)
        m_motorSplash->rateScale = GetSplashRateShare();
    UpdateEngineSound(dt);
}

void BoatObject::Render(int pass)
{
    if (m_boatModel && IsVisible())
        m_boatModel->Render(m_transform, pass);
}

// --- control handler -----------------------------------------------------------------------------------------

bool BoatObject::HandleControlEvent(GameAction& action)
{
    if (!m_inputEnabled)
        return true;
    if (m_state != GAMEOBJECT_ALIVE)
        return false;
    const int state = action.state;
    const bool released = state == GameActionState::End;
    const GameActionFloat* number = dynamic_cast<const GameActionFloat*>(&action);
    float a = 0.0f, b = 0.0f;
    GetActionValues(action, a, b);
    switch (action.id)
    {
    case 1:
        // With automatic throttle the boat already drives ahead, so the forward action boosts
        // instead. Otherwise just the press and the release count, and repeats in between leave
        // the throttle alone.
        if (autoThrottle)
            SetBoosting(!released);
        else if (state == GameActionState::Begin || released)
            throttle = released ? 0.0f : 1.0f;
        break;
    case 36: SetBoosting(!released); break;
    case 2:
        if (autoThrottle)
            reverse = released ? 0 : 1;
        else if (state == GameActionState::Begin || released)
            throttle = released ? 0.0f : -1.0f;
        break;
    case 3:
        if (state == GameActionState::Begin || released)
            control.y = released ? 0.0f : -1.0f;
        break;
    case 4:
        if (state == GameActionState::Begin || released)
            control.y = released ? 0.0f : 1.0f;
        break;
    case 7:
        // The slot number travels in the float action's extra field: 0 and 1 are accepted, and an
        // action of another type fires nothing.
        if (number && number->extra < 2)
            SetFiringInSlot(!released, number->extra);
        break;
    case 8:
        if (state == GameActionState::Update)
        {
            control.x = a;
            control.z = -b;
        }
        break;
    case 13: fastMove = state == GameActionState::Begin ? 1 : 0; break;
    case 15:
    case 17:
        if (released)
        {
            control.y = 0.0f;
            if (autoThrottle)
            {
                reverse = 0;
                SetBoosting(false);
            }
            else
                throttle = 0.0f;
        }
        else
        {
            control.y = a;
            // The second value serves as throttle directly, or in automatic mode as a switch: -0.3
            // reverses, 0.2 just drives ahead and 0.5 boosts.
            if (autoThrottle)
            {
                reverse = b < 0.0f ? 1 : 0;
                SetBoosting(b > 0.4f);
            }
            else
                throttle = b;
        }
        break;
    case 24:
    case 25:
        if (state == GameActionState::Begin || released)
            control.z = released ? 0.0f : a;
        break;
    case 26:
    case 27:
        if (state == GameActionState::Begin || released)
            control.x = released ? 0.0f : a;
        break;
    default: break;
    }
    return true;
}

// --- contacts ------------------------------------------------------------------------------------------------

void BoatObject::OnCollisionContinue(PhysicsCollisionInfo& contact)
{
    CollisionBody* other = driven_vehicle::ContactOther(contact);
    if (!other || !pushEnabled)
        return;
    GameObject* object = driven_vehicle::ContactObject(other);
    if (object == this)
        return;
    PhysicsBody* body = other->GetPhysicsBody();
    // Terrain, game objects and props can push the boat; a contact with something else is ignored.
    const bool terrain = body && (body->GetCollisionGroup() & kCollisionTerrain);
    if (!terrain && !object && !driven_vehicle::ContactProp(other))
        return;
    // The distance is negative while the shapes overlap: -0.5 is a depth of 0.5. The test is
    // written so that a NaN depth is turned away as well.
    const float depth = -contact.distance;
    if (!(depth > 0.1f))
        return;
    Vector3 away = m_position - contact.pointA;
    away.y = 0.0f;
    // A contact straight below (or at) the boat gives no way out across the water: nothing to push along.
    if (!(away.LengthSquared() > 1e-8f) || !boat_detail::Finite(away))
        return;
    // From a contact at (7, -1, 4) a boat at (10, 0, 0) gets the flat direction (3, 0, -4), so a
    // depth of 0.5 gives the push (0.3, 0, -0.4). A further contact replaces the push rather than
    // adding to it.
    push = away.Normalized() * depth;
    pushPending = 1;
}

void BoatObject::OnCollisionEnd(PhysicsCollisionInfo& /*contact*/)
{
    if (!pushEnabled)
        return;
    // The end of one contact clears the push even if another goes on; that one sets it again at
    // its next OnCollisionContinue.
    push = Vector3();
    pushPending = 0;
}

// --- weapons and turret --------------------------------------------------------------------------------------

void BoatObject::SetTarget(GameObject* target)
{
    m_target = target;
    // Without a target the turret turns back to rest at its usual rate. For a new target
    // StepTurret finds the orientation.
    if (!target)
        turretTargetOrientation = restOrientation;
}

void BoatObject::SetFiringInSlot(bool on, int slot)
{
    driven_vehicle::SetFiringInSlot(m_weapons, on, slot, armed != 0);
}

Vector3 BoatObject::GetWeaponMountDirection(Weapon* /*weapon*/)
{
    // The direction is in the boat's frame, as is GetMuzzlePoint, so UpdateWeaponAim can build the
    // mount matrix from the pair. Without a muzzle it is the bow's.
    if (m_boatModel && m_boatModel->muzzlePart)
        return turretOrientation.GetForward();
    return Vector3(0.0f, 0.0f, -1.0f);
}

Vector3 BoatObject::GetMuzzlePoint()
{
    if (!m_boatModel || !m_boatModel->muzzlePart)
        return Vector3();
    return m_boatModel->muzzlePart->world.GetTranslation();
}

void BoatObject::StepTurret(float dt)
{
    if (!m_mainWeapon)
        return;
    ModelPart* turret = m_boatModel ? m_boatModel->turretPart : nullptr;
    if (turretActive)
    {
        GameMode* mode = GetCurrentGameMode();
        if (m_target && turret && mode)
        {
            // The part's matrix is relative to the boat, so the boat's transform takes the
            // turret's origin into the world, where the aim point is.
            const Vector3 origin = m_transform.TransformPoint(turret->world.GetTranslation());
            WeaponCfg* config = m_mainWeapon->GetConfig();
            Vector3 aim;
            mode->GetAimPoint(aim, origin, m_target, config ? config->bulletSpeed_mpers : 0.0f);
            Vector3 to = aim - origin;
            // An aim point at the turret itself gives no direction: the turret keeps its orientation.
            if (to.LengthSquared() > 1e-8f && boat_detail::Finite(to))
            {
                to.Normalize();
                // The transposed rotation is the inverse one: it brings the world direction into
                // the boat's frame, in which the turret's orientation is kept.
                turretTargetOrientation = Quaternion::FromDirection(m_transform.TransformTransposed(to));
            }
        }
        // Also runs without a target, so the turret finishes its turn to rest. The step is limited
        // to dt x kTurretRate.
        turretOrientation = Quaternion::RotateTowards(turretOrientation, turretTargetOrientation, dt * kTurretRate);
    }
    // An inactive turret is posed too and holds its last orientation.
    if (turret && m_boatModel)
        m_boatModel->PoseTurret(turretOrientation);
}

void BoatObject::UpdateWeaponAim(Weapon* weapon)
{
    if (!weapon || !m_actor || m_actor->GetKind() != ACTOR_KIND_LOCAL_PLAYER)
        return;
    GameMode* mode = GetCurrentGameMode();
    WeaponCfg* config = weapon->GetConfig();
    GameObject* target = nullptr;
    if (mode && config)
    {
        Array<GameObject*> found;
        // How far a bullet gets in its lifetime: 400 metres a second for 3 seconds reach 1200
        // metres.
        const float range = config->bulletSpeed_mpers * config->bulletTTL_s;
        const Vector3 origin = weapon->GetWorldMatrix().GetTranslation();
        mode->CollectObjectsInVolume(found, origin, m_direction, GetTeamId(), 0.95f, range, ObjectDef::s_typeId,
                                     true, true);
        // The search starts at the boat's own weapon and may return the boat, which must not
        // become its own target.
        found.Remove(this);
        if (!found.IsEmpty())
            target = found[0];
    }
    if (target)
    {
        weapon->SetTarget(target);
        return;
    }
    // With nothing ahead the weapon lets go of its old target and points along the turret, or
    // along the bow without a muzzle.
    if (weapon->GetTarget())
        ReleaseWeaponTarget(weapon);
    weapon->SetMountMatrix(Matrix::FromDirectionAndPosition(GetWeaponMountDirection(weapon), GetMuzzlePoint()));
}

void BoatObject::UpdateAI()
{
    // Stops the turret where it is, should one of the returns below leave it without orders. With
    // a weapon AI, a target makes StepTurret aim anew and the lack of one sends it to rest.
    turretTargetOrientation = turretOrientation;
    if (!m_mainWeapon || !m_boatModel || !m_boatModel->turretPart)
        return;
    WeaponAI* ai = m_mainWeapon->GetWeaponAI();
    if (!ai)
        return;
    SetTarget(ai->GetTarget());
    m_mainWeapon->trackTarget = 1;
    m_mainWeapon->SetTarget(m_target);
    SetFiringInSlot(ai->GetFire(), 0);
}

void BoatObject::ForgetObject(GameObject* other)
{
    GameObject::ForgetObject(other);
    for (Weapon* weapon : m_weapons)
        if (weapon && weapon->ownerDriven && weapon->GetTarget() == other)
            ReleaseWeaponTarget(weapon);
    // The test for null keeps a call without an object from matching an empty m_target and
    // resetting the turret's goal.
    if (other && other == m_target)
        SetTarget(nullptr);
}

void BoatObject::OnActorKindChanged(int32_t newKind, int32_t /*oldKind*/)
{
    control = Vector3();
    m_speed = 0.0f;
    if (newKind == ACTOR_KIND_LOCAL_PLAYER)
    {
        for (Weapon* weapon : m_weapons)
            if (weapon)
                weapon->ownerDriven = 1;
        if (m_boatModel)
            m_boatModel->SetLowDetail(false);
    }
    else if (m_boatModel)
        m_boatModel->SetLowDetail(true);
    if (newKind == ACTOR_KIND_REMOTE)
    {
        // A remote boat gets its place from records, so contacts must not push it as well; the
        // host's result already holds their effect.
        followRemote = 1;
        pushEnabled = 0;
        for (Weapon* weapon : m_weapons)
            if (weapon)
                weapon->ownerDriven = 1;
        return;
    }
    followRemote = 0;
    // Gives the push back after a remote phase, except to a fixed boat.
    pushEnabled = FixedPhysics() ? 0 : 1;
}

// --- replication ---------------------------------------------------------------------------------------------

void BoatObject::WriteFullState(DataBuffer& buffer, bool& written)
{
    BoatState record;
    record.Capture(this);
    record.Write(buffer);
    if (buffer.GetPos() >= 1024)
        DebugLog("boat: full state reached %d bytes\n", buffer.GetPos());
    written = false;
}

void BoatObject::ReadFullState(DataBuffer& buffer)
{
    BoatState record;
    // The record is read into a local first, so a rejected one leaves the boat as it was.
    if (record.ReadChecked(buffer))
        ApplyBoatState(record);
}

void BoatObject::ApplyBoatState(const BoatState& record)
{
    // The position is stored and not applied here: FollowRemoteState slides the boat toward it.
    // Speed, control, throttle and weapons take effect at once.
    m_storedState.CopyFrom(record);
    m_hasStoredState = true;
    m_speed = record.speed;
    control = record.control;
    throttle = record.throttle;
    record.ApplyWeapons(m_weapons);
    SetBoosting((record.flags & BoatState::kFlagBoosting) != 0);
}

void BoatObject::RestoreSavedState(const GameObjectSavedState& saved)
{
    GameObject::RestoreSavedState(saved);
    // The saved state may be of another type; then the base part is restored and speed, controls
    // and weapons stay as they are.
    if (const BoatState* record = dynamic_cast<const BoatState*>(&saved))
    {
        m_speed = record->speed;
        control = record->control;
        throttle = record->throttle;
        record->ApplyWeapons(m_weapons);
    }
    RefreshHeadingAngle();
}

bool BoatObject::ReadSnapshot(DataBuffer& buffer)
{
    if (!GameObject::ReadSnapshot(buffer))
        return false;
    // Set directly and not through SyncBodyTransform, which would leave out a fixed boat's body.
    if (m_body)
        m_body->SetWorldTransform(m_transform);
    return true;
}

void BoatObject::FollowRemoteState(float dt)
{
    // Until the host's first record arrives there is nothing to follow: the empty record would pull the copy
    // toward the world's origin.
    if (!followRemote || frozen || !m_hasStoredState)
        return;
    m_orientation = Quaternion::Slerp(m_orientation, m_storedState.orientation, dt);
    // The record is a step old when it arrives: the reckoning moves it on by this step's travel, and the copy
    // slides toward it.
    m_storedState.position += m_direction * m_speed * dt;
    // At dt 0.02 a step closes 8 percent of the gap, so 10 units shrink by 0.8, while the
    // orientation above closes 2 percent. UpdateSailing then adds the boat's own travel.
    m_position = Vector3::Lerp(m_position, m_storedState.position, 4.0f * dt);
}
