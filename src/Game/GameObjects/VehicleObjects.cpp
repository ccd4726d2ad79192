/*
 * Runs three kinds of vehicle: a ship carried along a path with a swell, a helicopter flown by
 * forces, and a mover that eases after a point on a path. The two path followers compute their
 * pose and push it to a kinematic body, while the helicopter reads its pose back from a dynamic
 * body before it steers. CreateModel has to run before CreatePhysics, since the hulls are measured
 * from m_model. Control events only store inputs or switch a trigger; the helicopter's Update
 * turns the inputs into motion.
 */
#include "Game/GameObjects/VehicleObjects.h"

#include "Game/GameMap/Script/defs/HelicopterDef.h"
#include "Game/GameMap/Script/defs/NavalVehicleDef.h"
#include "Game/GameMap/Script/defs/PathMoveObjectDef.h"
#include "Game/GameObjects/GroundUnitArming.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/defs/ActorDef.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponAI.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Graphics/DebugGraphicUtils.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/utils/Debug.h"

#include <algorithm>
#include <cmath>

namespace vehicle_objects_detail
{
constexpr float kVoVehiclePi = 3.14159265f;
// The hull and the path mover's body: vehicles to rays, shots and the camera.
constexpr uint16_t kVoHullGroup = 512;
constexpr uint16_t kVoHullMask = 50752;
// The naval vehicle's sensor sphere.
constexpr uint16_t kVoSensorGroup = 8192;
constexpr uint16_t kVoSensorMask = 9728;
constexpr float kVoSensorRadius = 100.0f;
constexpr float kVoHullMass = 10.0f;
constexpr int kVoMoverNoContactResponse = 4;
// The two ends of a hull are this far apart along its path.
constexpr float kVoPathBodyLength = 4.0f;
// The helicopter.
constexpr float kVoHeliMass = 100.0f;
constexpr uint16_t kVoHeliGroup = 1;
constexpr uint16_t kVoHeliMask = 255;
constexpr float kVoLiftGain = 3000.0f;
constexpr float kVoLiftWeight = 1236.0f; // holds the body against gravity
constexpr float kVoHoverAboveGround = 10.0f;
constexpr float kVoRateGain = 100.0f;
constexpr float kVoRotorTurnsPerSecond = 12457.0f;
constexpr float kVoLevel = 0.05f;
constexpr float kVoDriftKeep = 0.8f;
constexpr float kVoDriftTurn = 0.8f;
// 120 degrees in radians, about 2.094.
constexpr float kVoDriftWindow = 120.0f * kVoVehiclePi / 180.0f;
constexpr int kVoFireEvent = 7;

// The scene's ground (never below the water line 0) under x, z; 0 without a match.
float VoGroundUnder(float x, float z)
{
    GameMode* mode = GetCurrentGameMode();
    return mode ? mode->GetTerrainHeight(Vector3(x, 0.0f, z)) : 0.0f;
}

// A kinematic box of the model's half extents times the definition's scale, pointing back to the object.
PhysicsBody* VoMakeKinematicHull(GameObject* owner, Model* model, const Vector3& scale, const Matrix& at,
                               PhysicsShape*& shape)
{
    // Cleared first, so a null return also means a null shape. On success the caller gets the
    // shape through the reference and the body as the result.
    shape = nullptr;
    if (!model)
        return nullptr;
    const Vector3 half = (model->boundsMax - model->boundsMin) * 0.5f;
    // The absolute value allows for a negative scale: half extent 2 times -1.5 gives 3. The floor
    // of 0.05 gives a flat model a box with some thickness.
    shape = PhysicsShape::CreateBox(Vector3(std::max(std::fabs(half.x * scale.x), 0.05f),
                                            std::max(std::fabs(half.y * scale.y), 0.05f),
                                            std::max(std::fabs(half.z * scale.z), 0.05f)));
    if (!shape)
        return nullptr;
    auto* body = new PhysicsBody(kVoHullMass, at, shape, kVoHullGroup, kVoHullMask, true);
    body->SetCollisionObject(owner);
    body->SetCollisionListener(owner);
    return body;
}

// The model with its textures in a plain part model (owned by the caller).
GameObjectModel* VoMakePartModel(Model* model)
{
    if (!model)
        return nullptr;
    model->LoadTextures(FilterTrilinear, WrapRepeat);
    auto* parts = new GameObjectModel();
    parts->Load(model);
    return parts;
}

// The part model the object made and owns goes.
void VoDeleteObjectModel(GameObject& object)
{
    // The object lets go of the model before it is deleted, so it never holds a freed pointer.
    GameObjectModel* model = object.GetObjectModel();
    object.SetObjectModel(nullptr);
    delete model;
}

// The pose of the path at distance: position and angles (x pitch, y yaw, z roll).
bool VoPathPose(MapPathDef* path, float distance, Vector3& position, Vector3& angles)
{
    // With a null path the answer is false and position and angles keep what the caller put in
    // them.
    return path && SamplePathPose(path, distance, kVoPathBodyLength, true, position, angles);
}

// The vector part of a control event (a stick's x and y).
Vector3 VoActionVector(const GameAction& action)
{
    // An action of another type yields the default vector, so a plain button adds nothing to the
    // height.
    if (const auto* v2 = dynamic_cast<const GameActionVector2*>(&action))
        return Vector3(v2->value.x, v2->value.y, 0.0f);
    if (const auto* v3 = dynamic_cast<const GameActionVector*>(&action))
        return v3->value;
    return Vector3();
}
} // namespace vehicle_objects_detail

using namespace vehicle_objects_detail;

// --- naval vehicle ----------------------------------------------------------------------------------------

void NavalSwing::Step(float dt)
{
    // The offset follows a sine and the pitch follows the offset, scaled to plus or minus
    // maxPitch. With amplitude 2, offset 1 and maxPitch 0.1 the pitch is 0.75 * 2 * 0.1 - 0.1 =
    // 0.05. An amplitude of 0 would divide by zero, so the pitch is then left as it was.
    time += speed * dt;
    offset = std::sin(frequency * time) * amplitude;
    if (amplitude != 0.0f)
        pitch = ((offset / amplitude + 1.0f) / 2.0f) * 2.0f * maxPitch - maxPitch;
}

NavalVehicleObject::NavalVehicleObject(NavalVehicleDef* def) : GameObject(def), m_vehicleDef(def)
{
    if (!def)
        return;
    m_speed = def->speed;
    m_maxSpeed = def->maxSpeed;
    m_acceleration = def->acceleration > 0.0f ? def->acceleration : 3.0f;
    m_swing.amplitude = def->swingAmplitude;
    m_swing.frequency = def->swingFrequency;
    m_swing.speed = def->swingSpeed;
    // The definition gives degrees; the swing works in radians, so 5 becomes about 0.087.
    m_swing.maxPitch = def->swingMaxPitch * 0.017453292f;
}

NavalVehicleObject::~NavalVehicleObject() { VoDeleteObjectModel(*this); }

void NavalVehicleObject::Init()
{
    GameObject::Init();
    // Init replaces the speed and acceleration taken by the constructor: the ship starts from rest
    // and gains 10 per second, reaching a maximum of 15 after 1.5 seconds. The swing's amplitude,
    // frequency, speed and greatest pitch are kept, only its running state is cleared.
    m_speed = 0.0f;
    m_maxSpeed = m_vehicleDef ? m_vehicleDef->maxSpeed : 10.0f;
    m_acceleration = 10.0f;
    m_distance = 0.0f;
    m_swing.offset = m_swing.pitch = m_swing.time = 0.0f;
    m_weapon = nullptr;
    if (m_vehicleDef && m_vehicleDef->path)
        m_vehicleDef->path->Update();
}

void NavalVehicleObject::CreateModel()
{
    m_model = m_vehicleDef ? m_vehicleDef->model : nullptr;
    // The old part model goes before the new one is set, so CreateModel can run again without
    // leaking it.
    VoDeleteObjectModel(*this);
    SetObjectModel(VoMakePartModel(m_model));
}

void NavalVehicleObject::CreatePhysics()
{
    GameObject::CreatePhysics();
    Matrix at;
    NormalizeTransform(m_transform, at);
    PhysicsShape* hullShape = nullptr;
    PhysicsBody* hull = VoMakeKinematicHull(this, m_model, m_scale, at, hullShape);
    // A ship without a hull gets no sensor either.
    if (!hull)
        return;
    m_shape = hullShape;
    m_body = hull;
    if (PhysicsShape* sphere = PhysicsShape::CreateSphere(kVoSensorRadius))
    {
        // The sensor reports to the same object and listener as the hull, so its contacts arrive
        // at the ship too.
        auto* sensor = new PhysicsBody(0.0f, at, sphere, kVoSensorGroup, kVoSensorMask, true);
        sensor->SetCollisionObject(this);
        sensor->SetCollisionListener(this);
        m_secondBody = sensor;
    }
}

void NavalVehicleObject::CreateWeapons()
{
    GameObject::CreateWeapons();
    m_weapon = ground_unit::AddKnownWeapon(this, m_vehicleDef ? m_vehicleDef->weapon : 0);
}

void NavalVehicleObject::SetupAI()
{
    if (!GetActor())
        return;
    ground_unit::ArmWeaponAIs(this, 2.0f * kVoVehiclePi, kVoVehiclePi);
}

void NavalVehicleObject::Update()
{
    GameObject::Update();
    const float dt = FrameTime;
    m_swing.Step(dt);
    // Without a path the ship keeps its x and z and the definition's rotation, and only the swing
    // moves it.
    Vector3 position = m_position;
    Vector3 angles = m_def ? m_def->rot : Vector3();
    MapPathDef* path = m_vehicleDef ? m_vehicleDef->path : nullptr;
    if (path)
    {
        // The new speed is used at once for the distance: from 4 with acceleration 10 and dt 0.1
        // it becomes 5, and the ship advances 0.5.
        m_speed = std::min(m_speed + m_acceleration * dt, m_maxSpeed);
        m_distance += m_speed * dt;
        VoPathPose(path, m_distance, position, angles);
    }
    const float yaw = angles.y, pitch = angles.x, roll = angles.z;
    // The swing's pitch enters only the world matrix. The orientation, and the forward direction
    // taken from it, follow the path alone and do not nod with the waves.
    Matrix world = Matrix::MakeEulerRotation(yaw, pitch + m_swing.pitch, roll);
    m_orientation = Quaternion::FromEuler(yaw, pitch, roll);
    // The height is built afresh from the ground on each update. Adding the offset to the old
    // height would pile the swell up step by step.
    position.y = VoGroundUnder(position.x, position.z) + m_swing.offset;
    m_position = position;
    world.SetTranslation(position);
    m_transform = world;
    m_direction = m_orientation.GetForward();
    Matrix normal;
    NormalizeTransform(m_transform, normal);
    if (m_body)
        m_body->SetMotionStateTransform(normal);
    // The sensor goes with the ship: left behind it would watch the water the ship has left.
    if (m_secondBody)
        m_secondBody->SetMotionStateTransform(normal);
    // A matrix that cannot be inverted leaves the identity rather than a stale or half-written
    // inverse.
    if (!Matrix::GetInverse(m_transform, m_inverseTransform))
        m_inverseTransform = Matrix();
}

void NavalVehicleObject::Render(int pass)
{
    if (GameObjectModel* model = GetObjectModel(); model && IsVisible())
        model->Render(m_transform, pass);
}

// --- helicopter ---------------------------------------------------------------------------------------------

float HelicopterWantedClimb(float targetHeight, float height)
{
    // The gap is limited to one unit per second either way, plus 0.06. With target 20 and height
    // 12 the wanted climb is 1.06; it reaches 0 when the body is 0.06 above the target. A gap that
    // is not finite counts as 0.
    const float gap = targetHeight - height;
    return (std::isfinite(gap) ? std::clamp(gap, -1.0f, 1.0f) : 0.0f) + 0.06f;
}

// Changes the horizontal velocity and passes the vertical one through. Level and without input, it
// brakes by a fifth per call: 10 becomes 8, then 6.4. Otherwise it keeps the speed and turns the
// course by 80 percent of the angle to the heading: moving along +z at 10 with the heading along
// +x, the course goes to 72 degrees, or x 9.51 and z 3.09.
Vector3 HelicopterDrift(const Vector3& velocity, const Vector3& heading, bool levelWithoutInput)
{
    if (levelWithoutInput)
        return Vector3(velocity.x * kVoDriftKeep, velocity.y, velocity.z * kVoDriftKeep);
    const float headingAngle = std::atan2(heading.x, heading.z);
    const float speed = std::hypot(velocity.x, velocity.z);
    // A vector of length zero has no direction, though atan2 would report 0 for it.
    if (speed <= 0.0f || std::hypot(heading.x, heading.z) <= 0.0f)
        return velocity;
    // The remainder below takes the short way round: from a velocity at 170 degrees to a heading
    // at -170 the plain difference is -340, which becomes 20.
    const float velocityAngle = std::atan2(velocity.x, velocity.z);
    // Signed, from the velocity to the heading, about +y.
    const float angle = std::remainder(headingAngle - velocityAngle, 2.0f * kVoVehiclePi);
    // A craft sliding mostly backwards keeps its course instead of being swung round to its nose.
    if (std::fabs(angle) >= kVoDriftWindow)
        return velocity;
    const float turned = velocityAngle + kVoDriftTurn * angle;
    return Vector3(std::sin(turned) * speed, velocity.y, std::cos(turned) * speed);
}


Helicopter::Helicopter(HelicopterDef* def) : GameObject(def), m_heliDef(def) {}

Helicopter::~Helicopter()
{
    delete m_dust;
    m_dust = nullptr;
}

float Helicopter::GroundHeight(float x, float z) const { return VoGroundUnder(x, z); }

bool Helicopter::IsDustEmitting() const
{
    PSystem* dust = GetDustSystem();
    return dust && dust->emitting;
}

void Helicopter::Init()
{
    GameObject::Init();
    m_orientation = Quaternion::FromAngleY(kVoVehiclePi / 2.0f);
    m_position = Vector3(kStartX, kStartY, kStartZ);
    // This is the bare ground height; Reset, called once the body exists, adds the hover height.
    m_targetHeight = GroundHeight(kStartX, kStartZ);
    // Init can run more than once, so the former dust parent is freed first.
    delete m_dust;
    m_dust = nullptr;
    // Without the effect's configuration m_dust stays null, and Update then skips the dust
    // altogether.
    if (PCfgMgr::GetConfig("heli_dust.psc"))
        m_dust = new GroundDustParent();
    m_rotorAngle = 0.0f;
    m_pitchInput = m_turnInput = 0.0f;
    // Lets the first Update that has a body give the rotor kick again.
    m_spunUp = false;
}

void Helicopter::CreateModel()
{
    // The helicopter flies its own model, whatever the definition names.
    m_model = LoadModel(kModelFile, true);
    // No part model is set, because Render draws the three meshes itself. A mesh the model lacks
    // stays null and is left out there.
    SetObjectModel(nullptr);
    m_bodyMesh = m_model ? m_model->FindMesh("body") : nullptr;
    m_rotor1Mesh = m_model ? m_model->FindMesh("rotor1") : nullptr;
    m_rotor2Mesh = m_model ? m_model->FindMesh("rotor2") : nullptr;
}

void Helicopter::CreatePhysics()
{
    GameObject::CreatePhysics();
    if (!m_model)
        return;
    // The compound lets the hull keep its own offset from the body's origin.
    PhysicsShape* compound = PhysicsShape::CreateCompound();
    if (!compound)
        return;
    // A model without its collision hull still flies: as its bounds box.
    Matrix at;
    PhysicsShape* hull = ground_unit::HullOrBoundsShape(m_model, "body_collision", at);
    if (!hull || !compound->AddChild(hull, at))
    {
        // The compound did not take the hull, so both are freed here; deleting a null hull does
        // nothing.
        delete hull;
        delete compound;
        return;
    }
    // The last argument is false, unlike for the path followers' hulls: this body is dynamic and
    // moves by the forces Update applies.
    auto* body = new PhysicsBody(kVoHeliMass, Matrix::MakeRotationY(kVoVehiclePi / 2.0f), compound, kVoHeliGroup, kVoHeliMask, false);
    body->SetCollisionObject(this);
    body->SetCollisionListener(this);
    // A hovering body is nearly still and could be put to sleep, after which the lift would no
    // longer hold it.
    body->DisableDeactivation();
    m_shape = compound;
    m_body = body;
    // Last, because Reset places the body and needs m_body to be set.
    Reset();
}

void Helicopter::CreateWeapons()
{
    GameObject::CreateWeapons();
    WeaponCfg* gun = WeaponMgr::GetInstance().FindWeapon(kWeaponName);
    // An unknown gun leaves the weapon null, which the fire event checks for.
    m_weapon = gun ? AddWeapon(gun->id, 0) : nullptr;
}

// Puts the craft back at its start. If kStartY were 20 and the ground there 30, the target height
// would be 40 and the body would start at 40; over ground at 0 it would start at 20 and sink
// toward 10.
void Helicopter::Reset()
{
    m_orientation = Quaternion::FromAngleY(kVoVehiclePi / 2.0f);
    m_targetHeight = GroundHeight(kStartX, kStartZ) + kVoHoverAboveGround;
    // Where the ground at the start stands above the start point the body would be buried under it: it
    // starts at its hover height instead.
    m_position = Vector3(kStartX, GroundHeight(kStartX, kStartZ) > kStartY ? m_targetHeight : kStartY, kStartZ);
    Matrix at = Quaternion::ToMatrix(m_orientation);
    at.SetTranslation(m_position);
    m_transform = m_drawMatrix = at;
    if (!Matrix::GetInverse(m_transform, m_inverseTransform))
        m_inverseTransform = Matrix();
    if (m_body)
    {
        // The velocities are cleared along with the move, otherwise the old motion would carry on
        // from the start point.
        m_body->SetWorldTransform(at);
        m_body->SetLinearVelocity(Vector3());
        m_body->SetAngularVelocity(Vector3());
    }
}

void Helicopter::Update()
{
    GameObject::Update();
    const float dt = FrameTime;
    if (!m_body)
        return;
    // Physics owns the pose: the members below are copies of it, taken before any force is worked
    // out.
    m_body->GetTransform(m_transform);
    m_drawMatrix = m_transform;
    m_position = m_transform.GetTranslation();
    m_orientation.SetFromMatrix(m_transform);
    // The craft faces -Z in its own axes, so forward is the third column negated.
    m_direction = m_transform.GetColumn3(2) * -1.0f;
    if (!Matrix::GetInverse(m_transform, m_inverseTransform))
        m_inverseTransform = Matrix();
    // The lift acts along the body's own up axis, so tilting the craft also pushes it sideways;
    // this is how pitch input becomes travel.
    const Vector3 up = m_transform.GetColumn3(1);

    // Height: the lift chases the wanted climb rate.
    const float climb = HelicopterWantedClimb(m_targetHeight, m_position.y);
    // Twenty-four lines a second: only while the AI's debug drawing is looked at.
    if (DebugGraphicUtils::Instance()->IsLayerEnabled(DebugGraphicUtils::kLayerAi))
        DebugLog("\nTARGET H = %.2f vs %.2f [%.2f]", m_targetHeight, m_position.y, climb);
    Vector3 velocity = m_body->GetLinearVelocity();
    // With a wanted climb of 1.06 and a vertical speed of 0.5 the force is 0.56 * 3000 + 1236 =
    // 2916.
    if (climb != velocity.y)
        m_body->ApplyCentralForce(up * ((climb - velocity.y) * kVoLiftGain + kVoLiftWeight));

    // Attitude: roll and pitch back to level (pitch to the pilot's tilt), yaw by the turn input.
    const Quaternion& q = m_orientation;
    // Rounding can push the argument slightly past 1, where asin would return NaN; the clamp
    // prevents that.
    const float pitch = std::asin(std::clamp(2.0f * (q.w * q.x - q.z * q.y), -1.0f, 1.0f));
    const float roll = std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.z * q.z + q.x * q.x));
    // Brought into body axes, the x, y and z rates match pitch, yaw and roll.
    const Vector3 rate = Quaternion::InverseRotateVector(q, m_body->GetAngularVelocity());
    // The wanted roll rate opposes the roll and grows with it: a roll of 0.314 asks for -1, which
    // from rest gives a term of -100.
    const float rollRate = -(roll > 0.0f ? 1.0f : roll < 0.0f ? -1.0f : 0.0f) * 10.0f *
                           std::clamp(std::fabs(roll), 0.0f, kVoVehiclePi) / kVoVehiclePi;
    const float rollTerm = (rollRate - rate.z) * kVoRateGain;
    // Full input asks for a tilt of about 0.295 radians, or 16.9 degrees, with the sign reversed.
    const float wantedPitch = m_pitchInput * (-kVoVehiclePi / 4.0f) * 0.75f * 0.5f;
    const float d = wantedPitch - pitch;
    // From level with an input of 1, d is about -0.295, the rate -0.375 and, at rest, the term
    // -37.5.
    const float pitchRate = (d > 0.0f ? 1.0f : d < 0.0f ? -1.0f : 0.0f) * 4.0f * std::clamp(std::fabs(d), 0.0f, kVoVehiclePi) / kVoVehiclePi;
    const float pitchTerm = pitchRate != rate.x ? (pitchRate - rate.x) * kVoRateGain : 0.0f;
    float yawTerm = 0.0f;
    if (m_turnInput != 0.0f)
    {
        // Full input asks for 2 radians per second against its sign; from rest an input of 1 gives
        // -200.
        const float wanted = -2.0f * m_turnInput;
        yawTerm = wanted != rate.y ? (wanted - rate.y) * kVoRateGain : 0.0f;
    }
    else if (rate.y != 0.0f)
    {
        // Without turn input the term works against the present yaw: a rate of 0.5 gives -50.
        yawTerm = -kVoRateGain * rate.y;
        m_body->ApplyTorqueImpulse(Vector3(0.0f, yawTerm, 0.0f));
    }
    // The terms were worked out in body axes and are turned back into world axes for the body.
    m_body->ApplyTorqueImpulse(Quaternion::RotateVector(q, Vector3(pitchTerm, yawTerm, rollTerm)));
    if (!m_spunUp)
    {
        // The rotors' first kick as they take the load.
        m_spunUp = true;
        m_body->ApplyTorqueImpulse(Vector3(1280.0f, 1420.0f, 80.0f));
    }

    // Drift toward the heading.
    const bool level = std::fabs(roll) < kVoLevel && std::fabs(pitch) < kVoLevel && m_pitchInput == 0.0f &&
                       m_turnInput == 0.0f;
    velocity = m_body->GetLinearVelocity();
    // The vertical speed passes through unchanged, so steering the drift does not disturb the
    // lift.
    m_body->SetLinearVelocity(HelicopterDrift(velocity, Vector3(m_direction.x, 0.0f, m_direction.z), level));

    // At dt 0.016 this adds about 199.3 turns, of which the wrap below leaves only the 0.3.
    m_rotorAngle += dt * 2.0f * kVoVehiclePi * kVoRotorTurnsPerSecond;
    // Kept within a turn however long the step: the rotor only shows its angle.
    m_rotorAngle = std::fmod(m_rotorAngle, 2.0f * kVoVehiclePi);

    if (m_dust)
    {
        const float ground = GroundHeight(m_position.x, m_position.z);
        const bool low = m_position.y - ground <= kDustHeight;
        // The dust lies just above the ground beneath the craft, without its rotation.
        m_dust->transform = Matrix();
        m_dust->transform.SetTranslation(Vector3(m_position.x, ground + 0.5f, m_position.z));
        // A system that stopped emitting dies with its last particle: coming down again raises a new one.
        if (low)
            m_dust->Start(true);
        // Start does nothing while a system lives, so one that had stopped but still has particles
        // is switched on again here. The check is needed because Start may have made none.
        if (m_dust->system)
            m_dust->system->SetEmitting(low);
    }
}

void Helicopter::Render(int pass)
{
    // The limit is a squared distance: beyond 1000 units nothing is drawn.
    if (pass != 1 || !m_model || GetDistanceSqToCamera() > 1000000.0f)
        return;
    Graphics* device = Graphics::GetInstance();
    if (device)
    {
        device->blendState = BlendOpaque;
        device->rasterizerState = RasterCullBack;
        device->depthState = DepthDefault;
    }
    if (m_bodyMesh)
        m_bodyMesh->RenderPass(Matrix::Multiply(m_drawMatrix, m_bodyMesh->transform), pass);
    // The tilt is 18 degrees about x. In the products below the spin stands last and so acts on
    // the mesh first: the rotor turns about its own upright axis, is then tilted, and is last put
    // in its place on the body.
    const Matrix tilt = Matrix::MakeRotationX(-kVoVehiclePi / 10.0f);
    if (m_rotor1Mesh)
    {
        m_rotor1Matrix = Matrix::Multiply(Matrix::Multiply(Matrix::Multiply(m_drawMatrix, m_rotor1Mesh->transform), tilt),
                                          Matrix::MakeRotationY(m_rotorAngle));
        m_rotor1Mesh->RenderPass(m_rotor1Matrix, pass);
    }
    // The second rotor takes the same angle negated and so turns the other way.
    if (m_rotor2Mesh)
        m_rotor2Mesh->RenderPass(Matrix::Multiply(Matrix::Multiply(Matrix::Multiply(m_drawMatrix, m_rotor2Mesh->transform),
                                                                   tilt),
                                                  Matrix::MakeRotationY(-m_rotorAngle)),
                                 pass);
}

// Events 1 and 2 share the pitch input, 3 and 4 the turn input. A press sets it, a release clears
// it, and an action in another state leaves it alone.
bool Helicopter::HandleControlEvent(GameAction& action)
{
    const bool pressed = action.state == GameActionState::Begin;
    const bool released = action.state == GameActionState::End;
    switch (action.id)
    {
    case 1:
        m_pitchInput = pressed ? 1.0f : released ? 0.0f : m_pitchInput;
        break;
    case 2:
        m_pitchInput = pressed ? -1.0f : released ? 0.0f : m_pitchInput;
        break;
    case 3:
        m_turnInput = pressed ? -1.0f : released ? 0.0f : m_turnInput;
        break;
    case 4:
        m_turnInput = pressed ? 1.0f : released ? 0.0f : m_turnInput;
        break;
    case kVoFireEvent:
        // Releasing the trigger stops the gun; a gun left firing would empty itself into the air.
        if (m_weapon && (pressed || released))
            m_weapon->SetTrigger(pressed);
        break;
    case 15:
    case 16:
    case 17:
    {
        // Each event adds to the target height, so the changes accumulate until Reset. A value
        // that is not finite is dropped, since a NaN once added would stay in the sum.
        const float y = VoActionVector(action).y;
        if (std::isfinite(y))
            m_targetHeight += y;
        break;
    }
    default:
        break;
    }
    return true;
}

// --- path mover ---------------------------------------------------------------------------------------------

PathMoveObject::PathMoveObject(PathMoveObjectDef* def) : GameObject(def), m_moverDef(def) {}

PathMoveObject::~PathMoveObject() { VoDeleteObjectModel(*this); }

void PathMoveObject::Init()
{
    GameObject::Init();
    m_weapon = nullptr;
    if (!m_moverDef)
        return;
    if (m_moverDef->path)
        m_moverDef->path->Update();
    // Unlike the ship, the mover keeps the definition's speed and starting place on the path. An
    // acceleration that is not positive becomes 3.
    m_speed = m_moverDef->speed;
    m_maxSpeed = m_moverDef->maxSpeed;
    m_acceleration = m_moverDef->acceleration > 0.0f ? m_moverDef->acceleration : 3.0f;
    m_distance = m_moverDef->startPathPos;
}

void PathMoveObject::CreateModel()
{
    m_model = m_moverDef ? m_moverDef->model : nullptr;
    VoDeleteObjectModel(*this);
    SetObjectModel(VoMakePartModel(m_model));
    // The mesh "body" is preferred, then "oh_0"; with neither, or without a model, the pointer
    // stays null.
    m_bodyMesh = nullptr;
    if (m_model)
        m_bodyMesh = m_model->FindMesh("body") ? m_model->FindMesh("body") : m_model->FindMesh("oh_0");
}

void PathMoveObject::CreatePhysics()
{
    GameObject::CreatePhysics();
    Matrix at;
    NormalizeTransform(m_transform, at);
    PhysicsShape* shape = nullptr;
    PhysicsBody* body = VoMakeKinematicHull(this, m_model, m_scale, at, shape);
    // The flag is added to those the body already carries, so none of them is lost.
    if (body)
        body->SetCollisionFlags(body->GetCollisionFlags() | kVoMoverNoContactResponse);
    m_shape = shape;
    m_body = body;
    // The mover starts at its placed position; Update then draws it toward the path from there.
    if (m_def)
        m_position = m_def->pos;
}

void PathMoveObject::CreateWeapons()
{
    GameObject::CreateWeapons();
    m_weapon = ground_unit::AddKnownWeapon(this, m_moverDef ? m_moverDef->weaponId : 0);
}

void PathMoveObject::SetupAI()
{
    // The weapons are given their AI only once a navigator is in place.
    if (!ground_unit::InstallNavigator(this))
        return;
    ground_unit::ArmWeaponAIs(this, 2.0f * kVoVehiclePi, kVoVehiclePi);
}

void PathMoveObject::Update()
{
    GameObject::Update();
    MapPathDef* path = m_moverDef ? m_moverDef->path : nullptr;
    if (!path)
        return;
    const float dt = FrameTime;
    m_speed = std::min(m_speed + m_acceleration * dt, m_maxSpeed);
    m_distance += m_speed * dt;
    Vector3 point, angles;
    // Speed and distance have already advanced when no pose is found; the mover just stays where
    // it is for this step.
    if (!VoPathPose(path, m_distance, point, angles))
        return;
    m_pathPoint = point;
    Matrix rotation = Matrix::MakeEulerRotation(angles.y, angles.x, angles.z);
    m_targetOrientation = Quaternion::FromEuler(angles.y, angles.x, angles.z);
    // Each step closes a share of 2 * dt of the gap: at dt 0.05 that is a tenth, so 5 units away
    // it moves 0.5. The mover therefore trails the path point and rounds off corners.
    m_position = Vector3::Lerp(m_position, point, 2.0f * dt);
    m_orientation = Quaternion::Slerp(m_orientation, m_targetOrientation, 2.0f * dt);
    m_transform = Quaternion::ToMatrix(m_orientation);
    m_transform.SetTranslation(m_position);
    m_direction = m_orientation.GetForward();
    if (m_body)
    {
        // The body shares the eased position but takes the path's rotation at once, while the
        // drawn transform turns gradually.
        rotation.SetTranslation(m_position);
        Matrix normal;
        NormalizeTransform(rotation, normal);
        m_body->SetMotionStateTransform(normal);
    }
    if (!Matrix::GetInverse(m_transform, m_inverseTransform))
        m_inverseTransform = Matrix();
}

void PathMoveObject::Render(int pass)
{
    GameObjectModel* model = GetObjectModel();
    if (!model || !IsVisible())
        return;
    model->Render(m_transform, pass);
}

bool PathMoveObject::HandleControlEvent(GameAction& action)
{
    // Releasing the trigger stops the gun; a gun left firing would never stop.
    if (action.id == kVoFireEvent && m_weapon)
    {
        // Only press and release matter; other states leave the trigger as it is.
        if (action.state == GameActionState::Begin)
            m_weapon->SetTrigger(true);
        else if (action.state == GameActionState::End)
            m_weapon->SetTrigger(false);
    }
    return true;
}

// Gives a unit direction in the mover's own axes, or straight ahead when there is no actor, AI or
// target.
Vector3 PathMoveObject::GetWeaponMountDirection(Weapon* weapon)
{
    const Vector3 ahead(0.0f, 0.0f, -1.0f);
    GameActor* actor = GetActor();
    WeaponAI* weaponAI = weapon ? weapon->GetWeaponAI() : nullptr;
    GameObject* target = weaponAI ? weaponAI->GetTarget() : nullptr;
    if (!actor || !actor->GetAI() || !target)
        return ahead;
    // Uses the inverse stored by the last Update. A target at (0, 3, -4) in the mover's axes has
    // length 5 and gives (0, 0.6, -0.8).
    const Vector3 local = m_inverseTransform.TransformPoint(target->GetPosition());
    const float length = local.Length();
    // A target at the mover's own origin gives no direction to aim along.
    if (!(length > 1e-6f) || !std::isfinite(length))
        return ahead;
    return local * (1.0f / length);
}
