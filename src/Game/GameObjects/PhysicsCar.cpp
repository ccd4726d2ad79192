/*
 * Builds a car's chassis and wheels from its model's meshes and turns steer and throttle into
 * Bullet wheel forces, brakes and steering angles. The constructor makes the chassis first, then
 * the raycast vehicle, then the wheels, sorting their indices into left, right, front and rear
 * lists. The two drive methods walk those lists and read the current speed afresh on each call.
 * Without a model or configuration no vehicle is made, and driving does nothing.
 */
#include "Game/GameObjects/PhysicsCar.h"

#include "Game/Configs/CarCfg.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/math/FastMath.h"
#include "SDK/math/Matrix.h"
#include "SDK/utils/Debug.h"

#include <algorithm>
#include <cmath>

namespace
{
// Collision meshes of a car model, in the order they are looked for (the second is a spelling found in
// authored models).
const char* const kCarCollisionMeshes[] = {"body_collision", "body_colision", "ol_0"};

// The order of the names decides: a model with both "body_collision" and "ol_0" gives the first.
// Null makes BuildChassis fall back to a box.
Mesh* FindCarCollisionMesh(Model* model)
{
    for (const char* name : kCarCollisionMeshes)
        if (Mesh* mesh = model->FindMesh(name))
            return mesh;
    return nullptr;
}
} // namespace

// Narrows the steering as speed grows. With maxFwdSpeed 20 and coefficient 0.5, F is 10: the
// factor is 2 at rest, 1.5 at 5, 1 at 10, and 0.5 from 15 on, all before maxSteering. As u is a
// length and so not negative, an F of 0 takes the second branch and nothing is divided by it.
float CarSteeringFactor(const CarCfg& c, float u, float t)
{
    const float F = c.speedToSteeringCoef * c.maxFwdSpeed;
    float G;
    if (u < F)
        G = 2.0f - u / F;
    else
    {
        // A coefficient of 1 (the default) leaves no band above F to narrow the steering over: the factor
        // is then the narrowest the band would reach, and 1 exactly at F.
        const float band = (1.0f - c.speedToSteeringCoef) * c.maxFwdSpeed;
        if (band > 0.0f)
            G = std::clamp(1.0f - (u - F) / band, 0.5f, 1.0f);
        else
            G = u > F ? 0.5f : 1.0f;
    }
    G *= c.maxSteering;
    if (t < 0.0f)
        G *= 1.5f;
    if (t == 0.0f)
        G *= 1.2f;
    return G;
}

PhysicsCar::PhysicsCar(PhysicsWorld* world, Model* model, CarCfg* config) : m_config(config)
{
    m_world = world;
    if (!model || !config)
    {
        DebugLog("\nPhysicsCar: no model or no configuration; the car gets no chassis");
        return;
    }
    BuildChassis(model);
    CreateRaycastVehicle();
    m_steering = 0.0f;

    // Bullet copies the tuning into a wheel when the wheel is added, so these values must be in
    // place before AddWheels.
    m_tuning.suspensionStiffness = config->suspensionStiffness;
    m_tuning.suspensionDamping = config->suspensionDamping;
    m_tuning.suspensionCompression = config->suspensionCompression;
    m_tuning.frictionSlip = config->frictionSlip;
    m_tuning.maxSuspensionForce = config->maxSuspensionForce;
    m_tuning.maxSuspensionTravelCm = float(config->maxSuspensionTravelCm);
    AddWheels(model);
}

void PhysicsCar::BuildChassis(Model* model)
{
    PhysicsShape* shape = nullptr;
    Matrix placement;
    if (Mesh* mesh = FindCarCollisionMesh(model))
    {
        model->RestoreSourceData();
        if (mesh->vertices && mesh->vertexCount > 0)
            shape = PhysicsShape::CreateConvexHull(static_cast<const float*>(mesh->vertices), int(mesh->vertexCount),
                                                   int(GetVertexTypeStride(mesh->vertexType)));
        if (shape)
        {
            shape->SetUserPointer(mesh);
            mesh->GetModelMatrix(placement);
        }
        else
            DebugLog("\nPhysicsCar: collision mesh %s of %s has no vertices", mesh->name ? mesh->name : "",
                     model->fileName ? model->fileName : "");
    }
    if (!shape)
    {
        // A null chassis would leave the vehicle nothing to ride on: the model's box stands in.
        DebugLog("\nPhysicsCar: %s has no collision mesh; the chassis is the model's box",
                 model->fileName ? model->fileName : "");
        // The lower limit of 0.05 keeps a flat model from giving a box without thickness. The box
        // is centred on its own origin, hence the shift to the bounds' centre below.
        const Vector3 half = (model->boundsMax - model->boundsMin) * 0.5f;
        shape = PhysicsShape::CreateBox(Vector3(std::max(half.x, 0.05f), std::max(half.y, 0.05f),
                                                std::max(half.z, 0.05f)));
        placement = MakeTranslationMatrix(model->boundsCentre);
    }
    PhysicsShape* compound = PhysicsShape::CreateCompound();
    compound->AddChild(shape, placement);
    // The destructor deletes entry 1, so the compound must stay second.
    m_shapes.Add(shape);
    m_shapes.Add(compound);

    m_chassis = new PhysicsBody(m_config->mass, Matrix(), compound, kCarChassisGroup, kCarChassisMask, false);
    m_chassis->SetDamping(m_config->linearDamping, m_config->angularDamping);
}

void PhysicsCar::AddWheels(Model* model)
{
    for (Mesh* mesh : model->FindMeshes("wheel"))
    {
        Matrix world;
        mesh->GetModelMatrix(world);
        const Vector3 at = world.GetTranslation();
        const float w = mesh->boundsRadius;
        // Forward is -Z, so a wheel at exactly z = 0 counts as front and is steered, not driven,
        // by DriveLikeCar.
        const bool front = at.z <= 0.0f;
        // The index below is taken from the wheel count, so going on after a refused wheel would
        // list the previous wheel a second time.
        if (!AddWheel(at, 0.6f * w, 0.3f * w, front, mesh))
            return;
        const int index = GetWheelCount() - 1;
        (at.x < 0.0f ? m_leftWheels : m_rightWheels).Add(index);
        if (front)
            m_frontWheels.Add(index);
        else
        {
            m_rearWheels.Add(index);
            (at.x < 0.0f ? m_lastRearLeft : m_lastRearRight) = index;
        }
        m_allWheels.Add(index);
    }
}

PhysicsCar::~PhysicsCar()
{
    // An owner that forgot to take the car out of its world would leave the world stepping freed objects.
    if (m_world && m_world->GetVehicles().Contains(this))
        m_world->RemoveVehicle(this);
    // Shapes and chassis may be freed only after the vehicle and the body have left the world.
    if (m_chassis && m_chassis->GetWorld())
        m_chassis->GetWorld()->RemoveBody(m_chassis);
    // The compound deletes the hull with it.
    if (m_shapes.Length() > 1)
        delete m_shapes[1];
    m_shapes.Clear();
    delete m_chassis;
    m_chassis = nullptr;
}

void PhysicsCar::ApplyDriveInput(float steer, float throttle)
{
    if (!m_vehicle || !m_config)
        return;
    if (m_config->physicsType == 0)
        DriveLikeTracks(steer, throttle);
    else if (m_config->physicsType == 1)
        DriveLikeCar(steer, throttle);
}

void PhysicsCar::DriveLikeTracks(float s, float t)
{
    const CarCfg& c = *m_config;
    // Bullet's speed comes out negative when the car moves forward, hence the minus; 3.6 turns
    // km/h into m/s.
    const float v = -m_vehicle->getCurrentSpeedKmHour() / 3.6f;
    float g;
    if (v > 0.0f)
    {
        const float top = 1.5f * c.maxFwdSpeed;
        g = top != 0.0f ? v / top : 1.0f;
    }
    else if (c.minBkwdSpeed != 0.0f)
        g = -v / c.minBkwdSpeed;
    else
        g = v < 0.0f ? -1.0f : 0.0f; // no backward speed allowed: any backward motion is already at the limit
    const float L = std::fabs(g);

    const float C = 1.5f * c.maxMovePower;
    const float R = c.maxRotationPower;
    // The force follows the gap between throttle and speed ratio, and its ceiling shrinks as the
    // car speeds up. With maxMovePower 100, C is 150; at g = 0.5 the ceiling is 75 and the floor
    // -150.
    float m = std::clamp((t - g) * C * c.powerResponseCoef, -(1.0f + std::min(g, 0.0f)) * C,
                         (1.0f - std::max(g, 0.0f)) * C);
    if (t > 1.0f)
        m += t * C; // boost
    // Steering adds to one side what it takes from the other, and R caps the sum, so the rotation
    // power also limits straight driving. With R = 100, m = 80 and s = 0.5, left is 130 cut to 100
    // and right is 30.
    float left = std::clamp(m + R * s, -R, R);
    float right = std::clamp(m - R * s, -R, R);
    // Decided by the throttle's sign, not by the way the car is moving.
    if (t < 0.0f)
        std::swap(left, right);
    // Brakes only with both inputs released; at a speed ratio of 0.25 it is three quarters of
    // maxBreakPower, and the full value at standstill.
    const float brake = std::fabs(s) < 0.01f && std::fabs(t) < 0.01f ? (1.0f - L) * c.maxBreakPower : 0.0f;

    for (int i : m_leftWheels)
        m_vehicle->getWheelInfo(i).m_engineForce = left;
    for (int i : m_rightWheels)
        m_vehicle->getWheelInfo(i).m_engineForce = right;
    for (int i : m_allWheels)
        m_vehicle->getWheelInfo(i).m_brake = brake;
}

void PhysicsCar::DriveLikeCar(float s, float t)
{
    const CarCfg& c = *m_config;
    // Cubing keeps the sign and softens small inputs: 0.5 becomes 0.125.
    m_steerCubed = s * s * s;
    m_throttle = t;

    // Adds 10 m/s² of downward acceleration whatever the mass. Bullet sums central forces until
    // the next step, so a second call within one step would double this and the drag.
    m_chassis->ApplyCentralForce(Vector3(0.0f, -10.0f * c.mass, 0.0f));
    const Vector3 velocity = m_chassis->GetLinearVelocity();
    const float u = velocity.Length();
    // Forward drag starts 15 m/s below maxFwdSpeed: with a maximum of 30, k is 0 up to 15, 1.5 at
    // 22.5 and 3 from 30 on.
    float k = 3.0f * (1.0f - std::clamp((c.maxFwdSpeed - u) / 15.0f, 0.0f, 1.0f));
    const bool backwards = -m_vehicle->getCurrentSpeedKmHour() < 0.0f;
    if (t < 0.0f && backwards)
        k = 8.0f * (1.0f - std::clamp((c.minBkwdSpeed - u) / 15.0f, 0.0f, 1.0f));
    m_chassis->ApplyCentralForce(velocity * (-c.dragCoef * k));

    for (int i : m_rearWheels)
    {
        btWheelInfo& wheel = m_vehicle->getWheelInfo(i);
        wheel.m_engineForce = c.maxMovePower * t;
        // Negative while reversing; the library reads a brake only on wheels without engine force.
        wheel.m_brake = t >= 0.0f ? 0.03f : c.maxBreakPower * t;
    }

    // Steer below 0.1 sets the wheels straight, though m_steerCubed keeps its small value. A steer
    // of 0.5 with a factor of 0.8 gives -0.1 radians.
    m_steering = std::fabs(s) >= 0.1f ? -m_steerCubed * CarSteeringFactor(c, u, t) : 0.0f;
    for (int i : m_frontWheels)
        m_vehicle->setSteeringValue(m_steering, i);
}

void PhysicsCar::SetPose(const Vector3& position, const Quaternion& orientation)
{
    SetTransform(MakeRotationTranslationMatrix(orientation, position));
}

void PhysicsCar::LaunchForward()
{
    if (!m_chassis)
        return;
    // For a level car facing -Z, f is (0, 0, -1) and the velocity becomes (0, 6, -16).
    const btQuaternion q = m_chassis->GetRigidBody()->getWorldTransform().getRotation();
    const Vector3 f = Quaternion(q.x(), q.y(), q.z(), q.w()).GetForward();
    m_chassis->GetRigidBody()->setLinearVelocity(btVector3(20.0f * 0.8f * f.x, 20.0f * (f.y + 0.3f), 20.0f * 0.8f * f.z));
}

void PhysicsCar::LaunchTowards(float x, float y, float z)
{
    const float q = x * x + y * y + z * z;
    // A zero direction has no normal; it would launch the car with a huge velocity.
    if (!m_chassis || !(q > 0.0f))
        return;
    // The direction's length drops out: (0, 0, -2) gives about (0, 2, -25).
    const float n = FastInvSqrt(q);
    m_chassis->GetRigidBody()->setLinearVelocity(btVector3(25.0f * x * n, 25.0f * (y * n + 0.08f), 25.0f * z * n));
}

bool PhysicsCar::IsWheelInContact(int wheel) const
{
    const btWheelInfo* info = GetWheel(wheel);
    return info && info->m_raycastInfo.m_isInContact;
}
