/*
 * Runs a wheeled ground vehicle for a player or a computer pilot, moved either by a raycast
 * physics car or by a kinematic slide over the terrain. Init settles the car settings and whether
 * physics is used, CreateModel adds the bounds, and CreatePhysics builds the body from both.
 * Control events and UpdateAI write the same steer and throttle; Update moves the vehicle by them,
 * turns the turret, then feeds the drawn model, dust and engine sound. SetState guards the way
 * from alive through dying to wreck and back. The ground_unit helpers at the end arm units and
 * build collision shapes.
 */
#include "Game/GameObjects/GroundVehicleObject.h"

#include "Game/GameObjects/GroundUnitArming.h"

#include "Game/GameMap/Script/defs/GroundVehicleDef.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameObjects/GameAI/NavigatorAI.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/GameObjects/GameEffectsCollection.h"
#include "Game/GameObjects/GroundVehicleModel.h"
#include "Game/GameObjects/PhysicsCar.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/Weapon/ProjectileWeaponAI.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Physics/CollisionBody.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/SoundServices.h"

#include <algorithm>
#include <cmath>

namespace ground_vehicle_detail
{
constexpr float kVehiclePi = 3.14159265358979f;
// Of these 10 seconds the first 6 pass in place; the last 4 sink the vehicle by about 4 units.
constexpr float kDeathTime = 10.0f;
constexpr float kSinkTime = 4.0f;  // the last seconds of dying, sinking at 1 unit a second
constexpr float kRollStop = 5.0f;  // units per second squared with the throttle released
constexpr float kReverseTop = -5.0f;
// This and the next two are squared distances, to compare without a square root: detail within 500
// units, sound within 100, dust within 50.
constexpr float kHighDetailSq = 250000.0f;
constexpr float kSoundRangeSq = 10000.0f;
constexpr float kDustRangeSq = 2500.0f;
constexpr float kTurretTurn = 3.0f;
// A kinematic body that others pass through: collision group vehicles, seen by rays, the camera, buildings
// and vehicles.
constexpr uint16_t kKinematicMask =
    uint16_t(kCollisionTopBit | kCollisionRays | kCollisionCamera | kCollisionBuildings | kCollisionVehicles);
constexpr int kNoContactResponse = 4;

GeoTerrain* SceneTerrain()
{
    Scene* scene = GetScene();
    return scene ? scene->world.terrain : nullptr;
}

// Zero counts as positive, so the result is never 0.
float Sign(float v) { return v < 0.0f ? -1.0f : 1.0f; }
} // namespace ground_vehicle_detail

// Maps speed to a pitch from 0 to 1 in the manner of a gearbox. It climbs from about 0 to 1 up to
// speed 6, falls to 0.5 at 6, 10 and 15, and climbs back to 1 before the next limit: 3 gives about
// 0.5, 8 gives 0.75, and 30 or more stays at 1. In reverse it rises to 1 at -5.
float GroundVehicleEnginePitch(float speed)
{
    static const float b[6] = {-5.0f, -0.01f, 6.0f, 10.0f, 15.0f, 30.0f};
    if (!std::isfinite(speed))
        speed = 0.0f;
    // Ends at the first limit above the speed, or at 6 beyond the table, which is why the index is
    // held to 5 further down.
    int i = 0;
    while (i < 6 && !(b[i] > speed))
        ++i;
    if (i <= 1)
        return 1.0f - std::clamp((speed - b[0]) / (b[1] - b[0]), 0.0f, 1.0f);
    if (i == 2)
        return std::clamp((speed - b[1]) / (b[2] - b[1]), 0.0f, 1.0f);
    const int k = std::min(i, 5);
    return 0.5f + 0.5f * std::clamp((speed - b[k - 1]) / (b[k] - b[k - 1]), 0.0f, 1.0f);
}

// Turns the navigator's three numbers into a steer and a throttle in [-1, 1]. `a` sets the steer,
// `d` against the stopping distance sets the throttle and by its sign the direction, and `w`
// limits the forward throttle. Steer and throttle share a budget of 1, so a sharp turn slows the
// vehicle.
GroundVehicleDrive GroundVehicleComputerDrive(float a, float d, float w, const CarCfg& config, float speed,
                                              float directionY, float skill, float dt)
{
    GroundVehicleDrive out;
    if (!std::isfinite(a))
        a = 0.0f;
    if (!std::isfinite(d))
        d = 0.0f;
    // A limit this large never takes hold, so a bad `w` means no limit.
    if (!std::isfinite(w))
        w = 1e30f;
    float sign = 1.0f;
    if (d < 0.0f)
    {
        sign = -1.0f;
        d = -d;
    }
    float steer = std::clamp(-config.steeringAdjustement * a, -1.0f, 1.0f);
    // The distance the vehicle needs to stop; without power (or standing) it stops at once.
    const float stop = config.maxMovePower > 0.0f ? config.mass * speed * speed / 2.0f / config.maxMovePower : 0.0f;
    // Full throttle while `d` is at least the stopping distance, less inside it. Mass 1000 at
    // speed 10 with power 10000 needs 1000 * 100 / 2 / 10000 = 5 units, so `d` = 2 gives 0.4. With
    // no stopping distance, a `d` above 0 gives full throttle.
    const float reach = stop > 0.0f && std::isfinite(stop) ? std::clamp(d / stop, 0.0f, 1.0f) : (d > 0.0f ? 1.0f : 0.0f);
    float f = std::max(0.0f, (1.0f - std::fabs(steer)) * reach);
    // Only forward driving is limited: `w` = 15 holds the throttle to 0.5, while `w` = 3 would
    // give 0.1 and is lifted to 0.2 so that the vehicle keeps crawling.
    if (sign > 0.0f && f > w / 30.0f)
        f = std::max(0.2f, w / 30.0f);
    // More throttle uphill; a vehicle pointing straight up would divide by nothing.
    float throttle = f / std::max(1.0f - directionY, 0.1f);
    // Turned wheels turn nothing while the vehicle stands, so a steering vehicle with almost no
    // throttle gets a little of it and full lock.
    if (config.physicsType == 1 && std::fabs(steer) > 0.1f && std::fabs(throttle) < 0.1f)
    {
        throttle = 0.1f;
        steer = steer < 0.0f ? -1.0f : 1.0f;
    }
    throttle *= sign;
    if (config.physicsType == 1)
    {
        // Here the throttle becomes the gap between the wanted and the present share of top speed,
        // scaled by step and power: 0.5 at speed 10 of 20 leaves a gap of 0. A zero speed limit,
        // step or power would be a divisor, so the throttle then stays as it was.
        const float v = throttle > 0.0f || sign > 0.0f ? config.maxFwdSpeed : config.minBkwdSpeed;
        if (v != 0.0f && dt > 0.0f && config.maxMovePower > 0.0f)
            throttle = (throttle - speed / v) / dt / config.maxMovePower;
    }
    // Skill scales both controls from half to full strength: 0 gives 0.5, 0.5 gives 0.75, 1 gives
    // 1.
    const float k = (std::clamp(skill, 0.0f, 1.0f) + 1.0f) * 0.5f;
    out.steer = std::clamp(k * steer, -1.0f, 1.0f);
    out.throttle = std::clamp(k * throttle, -1.0f, 1.0f);
    // std::clamp lets NaN through, so it is caught after the clamping.
    if (!std::isfinite(out.throttle))
        out.throttle = 0.0f;
    return out;
}

// --- the vehicle -------------------------------------------------------------------------------------------

GroundVehicleObject::GroundVehicleObject(GroundVehicleDef* def) : GameObject(def), m_vehicleDef(def)
{
    carConfig.SetDefaults();
}

GroundVehicleObject::~GroundVehicleObject()
{
    DestroyTrackDust();
    if (m_vehicleModel)
        m_vehicleModel->DestroyPartBodies();
    delete m_vehicleModel;
    m_vehicleModel = nullptr;
    // The same object as m_vehicleModel under its base type, so it is cleared together with it.
    m_objectModel = nullptr;
    delete m_engineSound;
    m_engineSound = nullptr;
    // The car owns its chassis and the chassis' shape: the base deletes only the car.
    if (m_car)
    {
        RemoveFromPhysicsWorld(nullptr);
        m_body = nullptr;
        m_shape = nullptr;
    }
}

// Sets the values that CreateModel and CreatePhysics read, above all carConfig and m_noPhysics.
// Without a definition the vehicle runs on defaults and without physics.
void GroundVehicleObject::Init()
{
    using namespace ground_vehicle_detail;
    GameObject::Init();
    m_deathDelayDefault = m_deathDelay = kDeathTime;
    // A target for the computer units and the auto-aim: it takes hit damage.
    m_hitDamage = 1;
    m_markerFlag = 1;
    m_showOnHud = 1;
    m_showOnMap = 1;
    m_rotateOnMap = 1;
    GroundVehicleDef* def = m_vehicleDef;
    m_speed = def ? def->speed : 0.0f;
    m_maxSpeed = def ? def->maxSpeed : 20.0f;
    m_acceleration = def && def->acceleration > 0.0f ? def->acceleration : 3.0f;
    m_noPhysics = def ? def->noPhysics : true;
    m_weaponId = def ? def->weapon : 0;
    const CarCfg* record = def ? static_cast<CarCfg*>(CarMgr::GetInstance().FindById(def->carId)) : nullptr;
    if (record)
        carConfig.CopyFromRecord(*record);
    else if (!m_noPhysics)
    {
        // A physics car needs its record: without one the vehicle slides kinematically instead.
        DebugLog("\nground vehicle: no car record %d, running without physics", def ? def->carId : -1);
        m_noPhysics = true;
    }
    // Scales this vehicle's own settings; the shared car record keeps its value.
    carConfig.maxFwdSpeed *= def ? def->speedModifier : 1.0f;
    m_steer = m_throttle = m_aimX = m_aimY = 0.0f;
    m_weaponRest = m_weaponOrientation = m_weaponTarget = Quaternion::Identity;
    m_aimDirection = Vector3(0.0f, 0.0f, -1.0f);
    // Degrees a second to radians: the default 40 becomes about 0.698.
    m_rotationRate = (def ? def->rotation : 40.0f) * 0.017453292f;
    m_target = nullptr;
    m_retargetTimer = m_retargetPeriod = 0.2f;
    m_autoAim = true;
    // Deleting the old source first lets Init run again without leaving a sound behind.
    delete m_engineSound;
    m_engineSound = GetSoundServices().CreateSoundSource3D("data/sounds/objects/truck.wav", true);
    if (m_engineSound)
    {
        m_engineSound->SetDistances(15.0f, 500.0f);
        m_engineSound->SetVolume(0.5f);
    }
}

// Needs carConfig and m_noPhysics from Init. Without a model there are no parts and no new bounds,
// so the other methods test m_vehicleModel before using it.
void GroundVehicleObject::CreateModel()
{
    m_model = m_def ? m_def->model : nullptr;
    delete m_vehicleModel;
    m_vehicleModel = nullptr;
    m_objectModel = nullptr;
    if (!m_model)
        return;
    // The map's loading brought the model's textures; the model draws with those.
    m_vehicleModel = new GroundVehicleModel();
    m_vehicleModel->Load(m_model);
    m_vehicleModel->SetNoPhysics(m_noPhysics);
    m_objectModel = m_vehicleModel;
    // The exhaust draws from the shared random numbers: made only where it is drawn, so that headless
    // matches run the same with or without vehicles.
    if (Graphics::GetInstance())
        m_vehicleModel->AttachSmoke("smoke_exhaust_vehicle.psc");
    // The turret's resting turn is the base for later aiming; without a turret it stays the
    // identity set in Init.
    if (ModelPart* weapon = m_vehicleModel->GetWeaponPart())
        m_weaponRest.SetFromMatrix(weapon->rest);
    m_weaponOrientation = m_weaponTarget = m_weaponRest;
    m_boundsCentre = (m_model->boundsMax + m_model->boundsMin) * 0.5f;
    m_boundsHalf = (m_model->boundsMax - m_model->boundsMin) * 0.5f;
    // A record value below -900 means that none is given, and the camera is placed from the
    // bounds. A half height of 1 about a centre at 1 gives 2.4 + 1 = 3.4; a half length of 2.5
    // about 0 gives a distance of 7.5 + 1.5 = 9.
    m_cameraHeight =
        carConfig.cameraPositionY >= -900.0f ? carConfig.cameraPositionY : 2.0f * 1.2f * m_boundsHalf.y + m_boundsCentre.y;
    m_cameraDistance =
        carConfig.cameraPositionZ >= -900.0f ? carConfig.cameraPositionZ : 3.0f * m_boundsHalf.z + m_boundsCentre.z + 1.5f;
    CreateTrackDust();
}

// Builds a kinematic box or a physics car as m_noPhysics says. It needs the bounds from
// CreateModel and the settings from Init.
void GroundVehicleObject::CreatePhysics()
{
    using namespace ground_vehicle_detail;
    GameObject::CreatePhysics();
    m_car = nullptr;
    const Matrix start = m_transform;
    if (m_noPhysics)
    {
        // The compound lets the box sit at the bounds' centre while the body's origin remains the
        // vehicle's own. The lower limit of 0.05 keeps a flat model from making a box without
        // thickness.
        PhysicsShape* compound = PhysicsShape::CreateCompound();
        PhysicsShape* box = PhysicsShape::CreateBox(Vector3(std::max(m_boundsHalf.x, 0.05f),
                                                            std::max(m_boundsHalf.y, 0.05f),
                                                            std::max(m_boundsHalf.z, 0.05f)));
        if (!compound || !box)
        {
            delete box;
            delete compound;
            return;
        }
        Matrix at;
        at.InitTranslationV(m_boundsCentre);
        compound->AddChild(box, at);
        auto* body = new PhysicsBody(std::max(carConfig.mass, 0.0f), start, compound, kCollisionVehicles,
                                     kKinematicMask, true);
        // Contacts still reach the listener set below, but the body pushes nothing and is not
        // pushed.
        body->SetCollisionFlags(body->GetCollisionFlags() | kNoContactResponse);
        body->SetCollisionObject(this);
        body->SetCollisionListener(this);
        m_shape = compound;
        m_body = body;
        return;
    }
    GameMode* mode = GetCurrentGameMode();
    m_car = new PhysicsCar(mode ? mode->GetPhysicsWorld() : nullptr, m_model, &carConfig);
    if (!m_car->GetChassis())
    {
        // No chassis (no model): the vehicle slides kinematically.
        delete m_car;
        m_car = nullptr;
        m_noPhysics = true;
        if (m_vehicleModel)
            m_vehicleModel->SetNoPhysics(true);
        DebugLog("\nground vehicle: no car body, running without physics");
        // m_noPhysics is now set, so this second call takes the kinematic branch and cannot come
        // back here.
        CreatePhysics();
        return;
    }
    PhysicsBody* chassis = m_car->GetChassis();
    chassis->SetCollisionObject(this);
    chassis->SetCollisionListener(this);
    // Body and shape belong to the car and are only borrowed here; the destructor clears both
    // pointers for that reason.
    m_body = chassis;
    m_shape = chassis->GetShape();
    m_vehicle = m_car;
    m_car->SetTransform(start);
}

void GroundVehicleObject::CreateWeapons()
{
    GameObject::CreateWeapons();
    // Null for id 0 or an unknown weapon; FindTurretTarget then returns without a search.
    m_weapon = ground_unit::AddKnownWeapon(this, m_weaponId);
}

// Without an actor there is no navigator, and the weapons are left without an AI as well. The yaw
// limit of a full turn either way leaves every heading open to the weapon.
void GroundVehicleObject::SetupAI()
{
    NavigatorAI* navigator = ground_unit::InstallNavigator(this);
    if (!navigator)
        return;
    navigator->SetDriveParams(7.0f, 15.0f, 7.0f);
    ground_unit::ArmWeaponAIs(this, 2.0f * ground_vehicle_detail::kVehiclePi, 3.0415928f);
}

// The computer's counterpart to HandleControlEvent: it overwrites steer and throttle with the
// pilot's choice. Nothing is touched without an enabled AI and a navigator controller.
void GroundVehicleObject::UpdateAI()
{
    GameActor* actor = GetActor();
    GameAI* ai = actor ? actor->GetAI() : nullptr;
    auto* controller = actor ? dynamic_cast<NavigatorAIController*>(actor->GetController()) : nullptr;
    if (!ai || !controller || !ai->IsEnabled())
        return;
    // Starting values for standing still: no steer, no distance to go and no throttle limit.
    float a = 0.0f, d = 0.0f, w = 1e30f;
    controller->GetDriveInput(a, d, w);
    const GroundVehicleDrive drive = GroundVehicleComputerDrive(a, d, w, carConfig, m_speed, m_direction.y,
                                                                ai->GetDifficulty(), FrameTime);
    m_steer = drive.steer;
    m_throttle = drive.throttle;
    // Only the first enabled weapon is served: the loop ends with it, whether or not it has an AI.
    for (Weapon* weapon : GetWeapons())
    {
        if (!weapon || !weapon->IsEnabled())
            continue;
        WeaponAI* weaponAI = weapon->GetWeaponAI();
        if (!weaponAI)
            break;
        GameObject* target = weaponAI->GetTarget();
        // A dead or disabled target is passed on as none, which also sends the turret back to its
        // rest.
        SetTarget(target && target->IsEnabledAndAlive() ? target : nullptr);
        weapon->SetTarget(m_target);
        weapon->SetTrigger(weaponAI->GetFire());
        break;
    }
}

// Moves first and aims second, so the turret works from this step's transform. A dying vehicle
// neither drives nor aims, and as a wreck it does not sink further.
void GroundVehicleObject::Update()
{
    using namespace ground_vehicle_detail;
    const float dt = FrameTime;
    GameObject::Update();
    if (m_vehicleModel)
        m_vehicleModel->SetHighDetail(GetDistanceSqToCamera() < kHighDetailSq);
    if (m_state == GAMEOBJECT_ALIVE)
    {
        if (m_car)
            UpdatePhysicsCar(dt);
        else
            UpdateNoPhysics(dt);
        const Vector3 up = m_transform.GetColumn3(1);
        m_topPoint = m_position + up * (m_boundsHalf.y * 0.5f);
        UpdateTurret(dt);
    }
    else if (m_state == GAMEOBJECT_DESTROYED)
    {
        m_speed = 0.0f;
        // Element 13 of the matrix is its height; the position follows so that both agree.
        if (m_dyingTimer < kSinkTime)
        {
            m_transform.m[13] -= dt;
            m_position.y = m_transform.m[13];
            m_sunk += dt;
        }
        m_dyingTimer -= dt;
        // The match's own count of a dying object's timer would end it early: the vehicle keeps its own.
        m_deathDelay = m_dyingTimer + 1.0f;
        // Coming from the destroyed state, this change sets off no second explosion in SetState.
        if (m_dyingTimer <= 0.0f)
            SetState(GAMEOBJECT_WRECK);
    }
    if (m_vehicleModel)
    {
        // Called after the move, so that pose, dust and sound use the new speed and transform.
        m_vehicleModel->SetDriveState(m_speed, m_steer, m_throttle);
        m_vehicleModel->UpdatePose(m_transform, dt);
    }
    UpdateTrackDust();
    UpdateEngineSound(dt);
}

// Physics owns the motion here: the controls go in, and transform, speed and velocity are read
// back from the chassis. Values written to m_transform elsewhere last only if the car is told as
// well.
void GroundVehicleObject::UpdatePhysicsCar(float /*dt*/)
{
    m_car->ApplyDriveInput(m_steer, m_throttle);
    btRaycastVehicle* raycast = m_car->GetRaycastVehicle();
    // Bullet gives kilometres an hour; the sign is turned so that driving forward reads positive:
    // -36 becomes 10 units a second.
    m_speed = raycast ? -raycast->getCurrentSpeedKmHour() / 3.6f : 0.0f;
    // The limit follows the direction of travel; standing still counts as reverse.
    m_maxSpeed = m_speed > 0.0f ? carConfig.maxFwdSpeed : carConfig.minBkwdSpeed;
    Matrix chassis;
    m_car->GetBodyTransform(chassis);
    m_transform = chassis;
    m_position = chassis.GetTranslation();
    m_orientation.SetFromMatrix(chassis);
    // Forward is the negative z axis, so the back axis is turned round.
    m_direction = chassis.GetColumn3(2) * -1.0f;
    if (PhysicsBody* body = m_car->GetChassis())
    {
        m_velocity = body->GetLinearVelocity();
    }
    Matrix::GetInverse(m_transform, m_inverseTransform);
    if (!m_vehicleModel)
        return;
    const Array<WheelPart*>& wheels = m_vehicleModel->GetWheels();
    // The model's wheel meshes and the car's wheels are counted apart, so only pairs present in
    // both are updated.
    const int count = std::min(wheels.Length(), m_car->GetWheelCount());
    for (int i = 0; i < count; ++i)
        if (const btWheelInfo* info = m_car->GetWheel(i))
        {
            wheels[i]->suspension = float(info->m_suspensionRestLength1 - info->m_raycastInfo.m_suspensionLength);
            // Bullet gives the turn of the last step, which is added to the kept angle; wrapping
            // keeps the number small however far the vehicle drives.
            wheels[i]->spin = WrapAnglePi(wheels[i]->spin + float(info->m_deltaRotation));
        }
}

// Slides the vehicle without forces: turn, change speed, move along the new heading, then lean to
// the ground. The kinematic body is placed at the end to follow.
void GroundVehicleObject::UpdateNoPhysics(float dt)
{
    using namespace ground_vehicle_detail;
    GeoTerrain* terrain = SceneTerrain();
    const float h0 = terrain ? terrain->GetHeight(m_position.x, m_position.z) : m_position.y;
    // The turn does not depend on speed, so the vehicle can also turn while standing. A full steer
    // at the default rate turns 0.698 radians a second.
    Matrix turned = Matrix::Multiply(m_transform, Matrix::MakeRotationY(-m_steer * m_rotationRate * dt));
    m_orientation.SetFromMatrix(turned);
    m_direction = turned.GetColumn3(2) * -1.0f;
    // With the throttle released, speed 10 runs out in 2 seconds. Full reverse adds the
    // acceleration, making 8 a second with the default 3. The limit at 0 keeps the rolling stop
    // alone from driving the vehicle backwards.
    if (m_throttle <= 0.0f && m_speed > 0.0f)
        m_speed = std::max(0.0f, m_speed - kRollStop * dt);
    m_speed += m_acceleration * m_throttle * dt;
    // Applied after the throttle, so even a boosted throttle cannot pass the top speed, and
    // reverse ends at 5 units a second.
    m_speed = std::max(std::min(m_speed, m_maxSpeed), kReverseTop);
    m_position += m_direction * (m_speed * dt);
    m_position.y = h0;

    // Ground fit: the side axis from the slope half a unit to the right, up from the terrain's normal.
    if (terrain)
    {
        const Vector3 r = turned.GetColumn3(0);
        const float sx = m_position.x + 0.5f * r.x, sz = m_position.z + 0.5f * r.z;
        const Vector3 s(sx, std::max(terrain->GetHeight(sx, sz), 0.0f), sz);
        Vector3 side = s - Vector3(m_position.x, h0, m_position.z);
        Vector3 up;
        terrain->GetHeightAndNormal(m_position.x, m_position.z, &up);
        const float sideLength = side.Length();
        const float upLength = up.Length();
        if (sideLength > 1e-6f && upLength > 1e-6f)
        {
            side = side * (1.0f / sideLength);
            up = up * (1.0f / upLength);
            // Right crossed with up gives back, the positive z axis of this frame.
            Vector3 back = Vector3::Cross(side, up);
            const float backLength = back.Length();
            // A degenerate fit (a side along the normal) keeps the last orientation.
            if (backLength > 1e-6f)
            {
                back = back * (1.0f / backLength);
                // The terrain's normal need not be square to the sampled side axis, so up is made
                // again from the other two; otherwise the matrix would be no pure rotation.
                const Vector3 trueUp = Vector3::Cross(back, side);
                Matrix fit;
                fit.m[0] = side.x, fit.m[1] = side.y, fit.m[2] = side.z;
                fit.m[4] = trueUp.x, fit.m[5] = trueUp.y, fit.m[6] = trueUp.z;
                fit.m[8] = back.x, fit.m[9] = back.y, fit.m[10] = back.z;
                Quaternion wanted;
                wanted.SetFromMatrix(fit);
                // Eases into the slope: with dt 0.02 it covers a fifth of the way, and from dt 0.1
                // on it takes the fit at once.
                m_orientation = Quaternion::Slerp(m_orientation, wanted, std::min(dt * 10.0f, 1.0f));
            }
        }
    }
    // Built again from the eased orientation, so the direction has to be taken again too.
    m_transform = Quaternion::ToMatrix(m_orientation);
    m_transform.SetTranslation(m_position);
    m_direction = m_transform.GetColumn3(2) * -1.0f;
    Matrix::GetInverse(m_transform, m_inverseTransform);
    // A kinematic body takes its place from its motion state; without this, rays and contacts
    // would meet the vehicle where it was.
    if (m_body)
        m_body->SetMotionStateTransform(m_transform);
    m_velocity = m_direction * m_speed;
}

// Looks for a target around the muzzle along m_aimDirection. When it may not search, it returns
// early and leaves the present target as it is.
void GroundVehicleObject::FindTurretTarget()
{
    GameMode* mode = GetCurrentGameMode();
    if (!mode || !m_weaponsEnabled || !m_autoAim || !m_weapon)
        return;
    Array<GameObject*> found;
    const Vector3 origin = m_transform.TransformPoint(GetMuzzleOffset());
    mode->CollectObjectsInVolume(found, origin, m_aimDirection, GetTeamId(), 0.92f, GetAutoAimRange(),
                                 ObjectDef::s_typeId, false, true);
    // The search can return the vehicle itself, which must not become its own target.
    found.Remove(this);
    if (found.IsEmpty())
    {
        SetTarget(nullptr);
        return;
    }
    // A target that is still found is kept even when another comes first, so the turret does not
    // jump between them.
    if (!found.Contains(m_target))
        SetTarget(found[0]);
}

// Under auto-aim the camera gives the search direction, a timer starts the searches, and the
// target gives the wanted turret turn. The easing towards that turn runs in every case, so a
// turret without a target also swings back to rest.
void GroundVehicleObject::UpdateTurret(float dt)
{
    using namespace ground_vehicle_detail;
    if (m_autoAim)
    {
        GameMode* mode = GetCurrentGameMode();
        if (GameCamera* camera = mode ? mode->GetCamera() : nullptr)
        {
            Vector3 forward = camera->orientation.GetForward();
            // Only the heading counts for the search; the camera's tilt is dropped.
            forward.y = 0.0f;
            // A camera looking straight down keeps the last aim direction.
            if (forward.Length() > 1e-6f)
                m_aimDirection = forward.Normalized();
        }
        m_retargetTimer -= dt;
        if (m_retargetTimer < 0.0f)
        {
            // Adding the period keeps the pace even: a timer at -0.005 restarts at 0.195, not at
            // 0.2.
            m_retargetTimer += m_retargetPeriod;
            FindTurretTarget();
        }
        if (m_target && m_weapon)
        {
            const Vector3 from = m_transform.TransformPoint(GetMuzzleOffset());
            Vector3 point = m_target->GetPosition();
            if (GameMode* aimMode = GetCurrentGameMode())
                aimMode->GetAimPoint(point, from, m_target, 100.0f);
            const Vector3 toTarget = point - from;
            if (toTarget.Length() > 1e-6f)
            {
                // Into the vehicle's frame by the transposed rotation.
                const Vector3 n = toTarget.Normalized();
                const Vector3 local(Vector3::Dot(n, m_transform.GetColumn3(0)), Vector3::Dot(n, m_transform.GetColumn3(1)),
                                    Vector3::Dot(n, m_transform.GetColumn3(2)));
                m_weaponTarget = Quaternion::FromDirection(local);
            }
        }
    }
    // With dt 0.02 the turret covers 6 percent of the remaining turn each step.
    m_weaponOrientation = Quaternion::Slerp(m_weaponOrientation, m_weaponTarget, std::min(kTurretTurn * dt, 1.0f));
    if (ModelPart* part = m_vehicleModel ? m_vehicleModel->GetWeaponPart() : nullptr)
    {
        // The turret turns about its own place: the rest rotation taken out, the aim put in.
        Quaternion rest = m_weaponRest;
        // Turning round the vector part inverts a unit quaternion.
        rest.x = -rest.x, rest.y = -rest.y, rest.z = -rest.z;
        part->rotation = Quaternion::Multiply(rest, m_weaponOrientation);
        part->rotationDirty = true;
        part->worldChanged = true;
        part->UpdateTransform();
    }
}

void GroundVehicleObject::Render(int pass)
{
    if (m_vehicleModel && IsVisible())
        m_vehicleModel->DrawPass(m_transform, pass);
}

// Writes the controls that the next Update reads. It returns true in every case, also with input
// switched off or for an action it does not know.
bool GroundVehicleObject::HandleControlEvent(GameAction& action)
{
    if (!m_inputEnabled)
        return true;
    const bool pressed = action.state == GameActionState::Begin;
    const bool released = action.state == GameActionState::End;
    // Both stay 0 for an action that carries no vector.
    float x = 0.0f, y = 0.0f;
    if (const auto* v2 = dynamic_cast<const GameActionVector2*>(&action))
    {
        x = v2->value.x;
        y = v2->value.y;
    }
    else if (const auto* v3 = dynamic_cast<const GameActionVector*>(&action))
    {
        x = v3->value.x;
        y = v3->value.y;
    }
    switch (action.id)
    {
    case 1:
        if (pressed)
            m_throttle = 1.0f;
        else if (released)
            m_throttle = 0.0f;
        break;
    case 2:
        if (pressed)
        {
            m_throttle = -1.0f;
            // While reverse is held, the vector actions 15 and 17 below may steer but not
            // overwrite the throttle.
            m_reverseHeld = true;
        }
        else if (released)
        {
            m_reverseHeld = false;
            m_throttle = 0.0f;
        }
        break;
    case 3:
        if (pressed)
            m_steer = -1.0f;
        else if (released)
            m_steer = 0.0f;
        break;
    case 4:
        if (pressed)
            m_steer = 1.0f;
        else if (released)
            m_steer = 0.0f;
        break;
    // Every state but the end of the action keeps the weapon firing.
    case 7: SetFiringInSlot(!released, 0); break;
    case 13:
        // Ten times the normal throttle: without physics this means 30 units a second squared at
        // the default acceleration, still held to the top speed.
        if (pressed)
            m_throttle = 10.0f;
        else if (released)
            m_throttle = 0.0f;
        break;
    case 15:
    case 17:
        if (released)
        {
            m_steer = 0.0f;
            if (!m_reverseHeld)
                m_throttle = 0.0f;
        }
        else
        {
            // std::clamp would let NaN through, so a value that is not finite counts as a centred
            // stick.
            m_steer = std::isfinite(x) ? std::clamp(x, -1.0f, 1.0f) : 0.0f;
            if (!m_reverseHeld)
                m_throttle = std::isfinite(y) ? std::clamp(y, -1.0f, 1.0f) : 0.0f;
        }
        break;
    case 16:
        if (released || !std::isfinite(x) || !std::isfinite(y))
            m_aimX = m_aimY = 0.0f;
        else
        {
            // Squaring with the sign kept makes small movements finer: y = 0.5 gives 0.25. The x
            // axis is also turned round, so x = 0.5 gives -0.25.
            m_aimX = (-x < 0.0f ? -1.0f : 1.0f) * x * x;
            m_aimY = ground_vehicle_detail::Sign(y) * y * y;
        }
        break;
    case 28: m_steer = m_throttle = 0.0f; break;
    default: break;
    }
    return true;
}

// Decides by the old and the new state together, so that each death explodes once. Pairs of states
// not named below only store the new state.
void GroundVehicleObject::SetState(int32_t state)
{
    const int32_t old = m_state;
    if (state != GAMEOBJECT_ALIVE && m_engineSound && m_engineSound->IsPlaying())
        m_engineSound->StopChannel();
    m_state = state;
    // Only a living vehicle starts to die: the match parks a wreck that waits to come back in state 1 at its
    // start point, where it must not break up and sink a second time.
    if (state == GAMEOBJECT_DESTROYED && old == GAMEOBJECT_ALIVE)
    {
        OnDestroyed(1);
        // The timer starts only here, and Update counts it down until the vehicle becomes a wreck.
        m_dyingTimer = m_deathDelayDefault;
        m_deathDelay = m_dyingTimer + 1.0f;
        m_sunk = 0.0f;
    }
    else if (state == GAMEOBJECT_WRECK && old != GAMEOBJECT_DESTROYED && old != GAMEOBJECT_WRECK)
    {
        // A vehicle made a wreck without dying first still explodes, but flag 0 leaves its
        // transform as it is.
        OnDestroyed(0);
        if (m_vehicleModel)
            m_vehicleModel->RestartEffects();
    }
    else if (state == GAMEOBJECT_ALIVE && old != GAMEOBJECT_ALIVE)
    {
        // The old state is put back first, so that the base sees a change from dead to alive and
        // not one from alive to alive.
        m_state = old;
        GameObject::SetState(state); // the player's view and HUD come back to the vehicle
        if (m_vehicleModel)
            m_vehicleModel->DestroyPartBodies();
    }
}

// Breaks the vehicle up. With flag 1 it is first laid flat on the ground, so the parts start from
// a transform that fits the slope.
void GroundVehicleObject::OnDestroyed(int flag)
{
    // The explosion draws from the shared random numbers: made only where it is drawn.
    if (Graphics::GetInstance())
        GameEffectsCollection::SpawnVehicleDeath(m_position);
    Vector3 push = m_direction;
    if (flag == 1)
    {
        Vector3 n(0.0f, 1.0f, 0.0f);
        if (GeoTerrain* terrain = ground_vehicle_detail::SceneTerrain())
        {
            const float h = terrain->GetHeightAndNormal(m_position.x, m_position.z, &n);
            // At a height of 0 or less, or with a normal of no length, the ground counts as level.
            if (!(h > 0.0f) || n.Length() < 1e-6f)
                n = Vector3(0.0f, 1.0f, 0.0f);
        }
        // Takes the part along the normal out of the heading. On level ground (0, -0.6, -0.8)
        // becomes (0, 0, -0.8) and then, brought to length 1, (0, 0, -1).
        const Vector3 along = m_direction - n * Vector3::Dot(m_direction, n);
        // A direction along the normal has no heading on the ground: the vehicle keeps its orientation.
        if (along.Length() > 1e-6f)
        {
            push = along.Normalized();
            const Vector3 up = n.Normalized();
            // Forward crossed with up gives the right axis: (0, 0, -1) and (0, 1, 0) give (1, 0,
            // 0).
            const Vector3 side = Vector3::Cross(push, up);
            if (side.Length() > 1e-6f)
            {
                const Vector3 s = side.Normalized();
                const Vector3 back = push * -1.0f;
                m_transform.m[0] = s.x, m_transform.m[1] = s.y, m_transform.m[2] = s.z;
                m_transform.m[4] = up.x, m_transform.m[5] = up.y, m_transform.m[6] = up.z;
                m_transform.m[8] = back.x, m_transform.m[9] = back.y, m_transform.m[10] = back.z;
                m_transform.SetTranslation(m_position);
            }
        }
    }
    // Update sets m_speed to 0 only after this, so the throw still has the speed at death: 10
    // gives a strength of 500, a standing vehicle gives 0.
    if (m_vehicleModel)
        m_vehicleModel->CreatePartBodies(m_transform, push, 50.0f * m_speed);
}

void GroundVehicleObject::Reset()
{
    // Goes first: for a dead vehicle it removes the thrown bodies and tells the base of the change
    // before the rest is reset.
    SetState(GAMEOBJECT_ALIVE);
    GameObject::Reset();
    m_speed = 0.0f;
    m_steer = m_throttle = m_aimX = m_aimY = 0.0f;
    m_reverseHeld = false;
    StopFiring();
}

// Brings the vehicle back at its present x and z, with full life and the definition's rotation.
// The thrown bodies go through SetState.
void GroundVehicleObject::Respawn()
{
    const Vector3 at = m_position;
    float y = at.y;
    // The vehicle is lifted to the ground or to height 0, whichever is higher, but never lowered:
    // at 12 over ground at 7 it stays at 12.
    if (GeoTerrain* terrain = ground_vehicle_detail::SceneTerrain())
        y = std::max(y, std::max(terrain->GetHeight(at.x, at.z), 0.0f));
    Matrix m = m_def ? Matrix::MakeTransform(m_def->rot, Vector3(), Vector3(1.0f, 1.0f, 1.0f)) : Matrix();
    m.SetTranslation(Vector3(at.x, y, at.z));
    SetState(GAMEOBJECT_ALIVE);
    m_life = m_maxLife;
    ResetOffMapTimer();
    m_transform = m;
    m_position = m.GetTranslation();
    m_orientation.SetFromMatrix(m);
    m_direction = m.GetColumn3(2) * -1.0f;
    // The body has to be moved along; a physics car would otherwise overwrite the new transform
    // with its old one in the next step.
    if (m_car)
        m_car->SetTransform(m);
    else if (m_body)
        m_body->SetMotionStateTransform(m);
    m_deathDelay = m_deathDelayDefault;
}

// The dust systems are kept and only stop emitting, so UpdateTrackDust can start them again.
void GroundVehicleObject::StopSoundsAndEffects()
{
    for (CarEffectParent* dust : m_dust)
        if (dust && dust->system)
        {
            dust->system->SetEmitting(false);
            dust->system->stopTimer = -1.0f;
        }
    if (m_vehicleModel)
        m_vehicleModel->RestartEffects();
    if (m_engineSound)
        m_engineSound->StopChannel();
}

// Clearing the target aims the turret back at its rest; a new target changes the aim only when
// UpdateTurret next runs.
void GroundVehicleObject::SetTarget(GameObject* target)
{
    m_target = target;
    if (!target)
        m_weaponTarget = m_weaponRest;
}

// m_target is a plain pointer and must be dropped before the object is gone. The search follows at
// once, without waiting for the retarget timer.
void GroundVehicleObject::ForgetObject(GameObject* other)
{
    GameObject::ForgetObject(other);
    if (other && other == m_target)
    {
        SetTarget(nullptr);
        FindTurretTarget();
    }
}

void GroundVehicleObject::OnActorKindChanged(int32_t newKind, int32_t /*oldKind*/)
{
    // The new driver must not inherit controls that the last one held.
    m_steer = m_throttle = m_aimX = m_aimY = 0.0f;
    if (m_vehicleModel)
        m_vehicleModel->SetHighDetail(newKind == ACTOR_KIND_LOCAL_PLAYER);
    // FindTurretTarget returns early without this flag, so after a change of driver only the local
    // player gets the automatic search; a computer pilot sets its target in UpdateAI.
    m_weaponsEnabled = newKind == ACTOR_KIND_LOCAL_PLAYER;
    CreateTrackDust();
}

// With a physics car m_maxSpeed is written anew from carConfig each step, so the limit has to go
// there to last.
void GroundVehicleObject::SetMaxSpeed(float v)
{
    m_maxSpeed = v;
    if (m_car)
        carConfig.maxFwdSpeed = v;
}

// Keeps the orientation. A physics car also loses its velocity, while a kinematic vehicle drives
// on with the speed it had.
void GroundVehicleObject::SetPosition(const Vector3& p)
{
    m_position = p;
    m_transform.SetTranslation(p);
    if (m_car)
    {
        m_car->SetTransformAndVelocity(m_transform, Vector3(), Vector3());
    }
    else if (m_body)
        m_body->SetMotionStateTransform(m_transform);
}

// Lets go of the controls but not of the speed, so the vehicle still rolls out.
void GroundVehicleObject::StopMovement()
{
    m_steer = m_throttle = m_aimX = m_aimY = 0.0f;
    m_reverseHeld = false;
}

void GroundVehicleObject::ReleaseControls()
{
    m_steer = m_throttle = m_aimX = m_aimY = 0.0f;
    StopFiring();
}

// The muzzle's place in the vehicle's frame from the mesh's own transform, without the turret's
// present turn; GetWeaponMountOffset adds that. Zero without a muzzle mesh.
Vector3 GroundVehicleObject::GetMuzzleOffset() const
{
    ModelPart* muzzle = m_vehicleModel ? m_vehicleModel->GetMuzzlePart() : nullptr;
    return muzzle && muzzle->currentMesh ? muzzle->currentMesh->transform.GetTranslation() : Vector3();
}

Vector3 GroundVehicleObject::GetWeaponMountOffset(Weapon* /*weapon*/, int /*index*/)
{
    ModelPart* muzzle = m_vehicleModel ? m_vehicleModel->GetMuzzlePart() : nullptr;
    ModelPart* turret = m_vehicleModel ? m_vehicleModel->GetWeaponPart() : nullptr;
    if (!muzzle)
        return Vector3();
    if (!turret)
        return GetMuzzleOffset();
    // The muzzle turns with the turret about the turret's place.
    const Vector3 pivot = turret->rest.GetTranslation();
    Quaternion rest = m_weaponRest;
    rest.x = -rest.x, rest.y = -rest.y, rest.z = -rest.z;
    // The turn from rest to the present aim. At rest the two cancel out and the result is the
    // plain muzzle offset.
    const Quaternion turn = Quaternion::Multiply(m_weaponOrientation, rest);
    return pivot + Quaternion::RotateVector(turn, GetMuzzleOffset() - pivot);
}

// Given in the vehicle's frame, like the mount offset; without a muzzle the weapon points straight
// ahead.
Vector3 GroundVehicleObject::GetWeaponMountDirection(Weapon* /*weapon*/)
{
    if (!m_vehicleModel || !m_vehicleModel->GetMuzzlePart())
        return Vector3(0.0f, 0.0f, -1.0f);
    return m_weaponOrientation.GetForward();
}

// Adds up the time a physics car spends where it cannot go on: fallen, overturned or, with an AI,
// far from the navigation. A kinematic vehicle is set on the terrain each step and needs no such
// check.
void GroundVehicleObject::CheckOffMap(float dt)
{
    if (!m_car)
        return;
    if (m_position.y < -20.0f)
    {
        // A fallen car does not wait: its time jumps to a huge value instead of growing by dt.
        m_offMapStart = -1e30f;
        m_offMapTime = 1e30f;
        return;
    }
    // Element 5 is the height part of the up axis; below 0 the car lies on its roof.
    if (m_transform.m[5] < 0.0f)
    {
        m_offMapTime += dt;
        return;
    }
    GameMode* mode = GetCurrentGameMode();
    GameNavigation* navigation = mode ? mode->GetNavigation() : nullptr;
    GameActor* actor = GetActor();
    // Only a computer-driven car is held to the navigation. For any other, being upright and not
    // fallen is enough to clear the timer.
    if (!navigation || !actor || !actor->GetAI())
    {
        ResetOffMapTimer();
        return;
    }
    Vector3 nearest;
    // The second test measures on the ground plane, so a difference in height alone does not count
    // as being away.
    if (!navigation->FindNearestPoint(m_position, &nearest, nullptr, 10.0f, true, 100000.0f) ||
        std::hypot(nearest.x - m_position.x, nearest.z - m_position.z) > 10.0f)
        m_offMapTime += dt;
    else
        ResetOffMapTimer();
}

void GroundVehicleObject::OnCollisionBegin(PhysicsCollisionInfo& contact)
{
    CollisionBody* body = contact.GetBodyB();
    CollisionObject* other = body ? body->GetCollisionObject() : nullptr;
    // Contacts with the vehicle itself and with anything that is no game object are not reported
    // to the match.
    if (!other || other == static_cast<CollisionObject*>(this) || !other->AsGameObject())
        return;
    if (auto* mode = dynamic_cast<GameModeKelvo*>(GetCurrentGameMode()))
        mode->OnObjectCollision(this, other, contact.pointA, &contact);
}

// Runs for as long as a contact lasts, so a prop takes repeated hits until it is removed.
void GroundVehicleObject::OnCollisionContinue(PhysicsCollisionInfo& contact)
{
    CollisionBody* body = contact.GetBodyB();
    CollisionObject* other = body ? body->GetCollisionObject() : nullptr;
    EnvObject* prop = other ? other->AsEnvObject() : nullptr;
    if (prop && !prop->IsRemoved())
        prop->ApplyHit(this, nullptr, contact.pointA, nullptr);
}

void GroundVehicleObject::UpdateEngineSound(float dt)
{
    using namespace ground_vehicle_detail;
    if (!m_engineSound)
        return;
    // SetState has already stopped the sound of a vehicle that is not alive.
    if (m_state != GAMEOBJECT_ALIVE)
        return;
    // Out of range the sound is paused, not stopped, and starts again once the camera is near.
    if (GetDistanceSqToCamera() > kSoundRangeSq)
    {
        if (m_engineSound->IsPlaying())
            m_engineSound->Pause();
        return;
    }
    if (!m_engineSound->IsPlaying())
        m_engineSound->Play();
    // A full steer adds 0.15, so the engine can also be heard working in a turn; the sum is held
    // to 1.
    const float target = std::clamp(GroundVehicleEnginePitch(m_speed) + 0.15f * std::fabs(m_steer), 0.0f, 1.0f);
    m_enginePitch += (target - m_enginePitch) * 10.0f * dt;
    // The smoothed pitch from 0 to 1 becomes a playback rate from 0.9 to 2.5; 0.75 gives 2.1.
    m_engineSound->SetPitch(1.6f * m_enginePitch + 0.9f);
    m_engineSound->SetPosition(m_position);
    m_engineSound->SetConeOrientation(m_direction);
}

void GroundVehicleObject::CreateTrackDust()
{
    // CreateModel and each change of driver come here, so the old pair has to go first.
    DestroyTrackDust();
    // The trails draw from the shared random numbers: only where they are drawn.
    if (!Graphics::GetInstance())
        return;
    GameActor* actor = GetActor();
    const bool player = actor && actor->GetKind() == ACTOR_KIND_LOCAL_PLAYER;
    (void)player;
    {
        m_dust[0] = new CarEffectParent();
        m_dust[1] = new CarEffectParent();
    }
}

void GroundVehicleObject::DestroyTrackDust()
{
    // The loop takes the members by reference and clears them, so a second call finds nothing to
    // delete.
    for (CarEffectParent*& dust : m_dust)
    {
        delete dust;
        dust = nullptr;
    }
}

// Places one trail behind each rear corner and switches it by speed, height, camera distance and
// state. The speed test uses the magnitude, so fast reverse would count as well.
void GroundVehicleObject::UpdateTrackDust()
{
    using namespace ground_vehicle_detail;
    if (!m_dust[0] && !m_dust[1])
        return;
    const bool off = std::fabs(m_speed) < 5.0f || m_position.y <= 0.0f || GetDistanceSqToCamera() > kDustRangeSq ||
                     m_state != GAMEOBJECT_ALIVE;
    const Vector3 side = m_transform.GetColumn3(0);
    const Vector3 back = m_transform.GetColumn3(2);
    for (int i = 0; i < 2; ++i)
    {
        CarEffectParent* dust = m_dust[i];
        if (!dust || !dust->system)
            continue;
        bool on = !off;
        if (on && m_car)
        {
            // Trail i belongs to rear wheel i and stops when that wheel leaves the ground or does
            // not exist. A kinematic vehicle has no wheel contacts and skips this test.
            const Array<int>& rear = m_car->GetRearWheels();
            on = rear.Length() > i && m_car->IsWheelInContact(rear[i]);
        }
        if (!on)
        {
            dust->system->SetEmitting(false);
            dust->system->stopTimer = -1.0f;
            continue;
        }
        dust->transform = m_transform;
        // Left trail first, then right. Half sizes of 1 and 2.5 put them 0.9 to the side and 2
        // behind the vehicle's origin.
        const Vector3 at = m_position + side * ((i == 0 ? -0.9f : 0.9f) * m_boundsHalf.x) +
                           back * (0.8f * m_boundsHalf.z);
        dust->transform.SetTranslation(at);
        dust->system->SetEmitting(true);
    }
}

namespace ground_unit
{
Weapon* AddKnownWeapon(GameObject* unit, int id)
{
    return id != 0 && WeaponMgr::GetInstance().FindWeapon(id) ? unit->AddWeapon(id, 0) : nullptr;
}

// Without an actor the caller's controller pointer stays as it was; it is written only when a pair
// has been made.
NavigatorAI* InstallNavigator(GameObject* unit, NavigatorAIController** controllerOut)
{
    GameActor* actor = unit ? unit->GetActor() : nullptr;
    if (!actor)
        return nullptr;
    auto* navigator = new NavigatorAI(2);
    auto* controller = new NavigatorAIController();
    actor->SetAIAndController(navigator, controller);
    navigator->SetDifficulty(ActorDef::AiSkillOf(unit->GetDefinition(), navigator->GetDifficulty()));
    if (controllerOut)
        *controllerOut = controller;
    return navigator;
}

PhysicsShape* HullOrBoundsShape(Model* model, const char* hullMesh, Matrix& at)
{
    // Set before the first return, so every way out but the hull's reports the identity.
    at = Matrix();
    if (!model)
        return nullptr;
    if (Mesh* mesh = hullMesh ? model->FindMesh(hullMesh) : nullptr)
    {
        model->RestoreSourceData();
        Array<Mesh*> one;
        one.Add(mesh);
        // A missing hull mesh or a failed hull falls through to the box below.
        if (PhysicsShape* hull = PhysicsShape::CreateConvexHullFromMeshes(one))
        {
            hull->SetUserPointer(mesh);
            at = mesh->transform;
            return hull;
        }
    }
    // Bounds from (-1, 0, -3) to (1, 2, 3) give a centre of (0, 1, 0) and half sizes of (1, 1, 3).
    PhysicsShape::OffsetBox box;
    box.centre = (model->boundsMin + model->boundsMax) * 0.5f;
    box.halfExtents = (model->boundsMax - model->boundsMin) * 0.5f;
    return PhysicsShape::CreateOffsetBox(box);
}

// The unit must not be null. A weapon for which no AI can be made is passed over, and the limits
// apply only to projectile AIs.
void ArmWeaponAIs(GameObject* unit, float yawLimit, float pitchLimit)
{
    for (Weapon* weapon : unit->GetWeapons())
    {
        // A weapon its owner aims and fires keeps no AI of its own.
        if (!weapon || weapon->ownerDriven)
            continue;
        WeaponAI* weaponAI = weapon->CreateWeaponAI();
        if (!weaponAI)
            continue;
        weapon->SetWeaponAI(weaponAI);
        if (auto* projectileAI = dynamic_cast<ProjectileWeaponAI*>(weaponAI))
            projectileAI->SetAngleLimits(-yawLimit, yawLimit, -pitchLimit, pitchLimit);
    }
}
} // namespace ground_unit
