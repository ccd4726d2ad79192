#include "Game/GameObjects/PhysicsTank.h"

#include "Game/Configs/VehicleParams.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"
#include "Game/GameObjects/TankObject.h"
#include "SDK/Physics/CollisionBits.h"
#include "SDK/Physics/PhysicsPartHooks.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/math/MathUtils.h"
#include "SDK/utils/Debug.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

float TankWrapAngle(float a) { return WrapAngle(a); }

float TankHeadingOf(const Matrix& m) { return std::atan2(m.m[8], m.m[10]); }

namespace
{
// The wheels' grip against the hull's turn while steering, a fraction of the library's.
constexpr float kTankTurningSideGrip = 0.35f;
// Steering (0..1) up to which the grip stays whole (light corrections, the aim's eased hull traverse of
// 0.45), and from which it is loosened fully (a computer tank's full steer at skill 0.5, 0.75).
constexpr float kTankGripSteerFrom = 0.45f;
constexpr float kTankGripSteerFull = 0.75f;
// The share of the hull's turn rate the tracks take back each step once the steering is released: all of
// it, so that a steer key tapped for a step turns the hull a step's worth and no more.
constexpr float kTankReleaseYawHold = 1.0f;
// The matrix turned about its own Y axis: X' = X cos - Z sin, Z' = Z cos + X sin (positive turns left).
Matrix TurnedAboutY(const Matrix& rest, float angle)
{
    Matrix out = rest;
    const float c = std::cos(angle), s = std::sin(angle);
    for (int i = 0; i < 3; ++i)
    {
        const float x = rest.m[i], z = rest.m[8 + i];
        out.m[i] = x * c - z * s;
        out.m[8 + i] = z * c + x * s;
    }
    return out;
}

// The matrix turned about its own X axis: Y' = Y cos + Z sin, Z' = Z cos - Y sin (positive raises).
Matrix TurnedAboutX(const Matrix& rest, float angle)
{
    Matrix out = rest;
    const float c = std::cos(angle), s = std::sin(angle);
    for (int i = 0; i < 3; ++i)
    {
        const float y = rest.m[4 + i], z = rest.m[8 + i];
        out.m[4 + i] = y * c + z * s;
        out.m[8 + i] = z * c - y * s;
    }
    return out;
}

// v turned about the unit axis by angle (right-handed).
Vector3 Rotated(const Vector3& v, const Vector3& axis, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return v * c + Vector3::Cross(axis, v) * s + axis * (Vector3::Dot(axis, v) * (1.0f - c));
}

// The heading and reference pitch of a hull transform for a commanded yaw.
float PitchReference(const Matrix& hull, float yaw)
{
    const Vector3 forward = hull.GetColumn3(2) * -1.0f;
    const Vector3 up = hull.GetColumn3(1).Normalized();
    const Vector3 turned = Rotated(forward, up, yaw - TankHeadingOf(hull));
    return std::asin(std::clamp(turned.y, -1.0f, 1.0f));
}

PhysicsTank* TankPhysicsOf(GameObject* object)
{
    TankObject* tank = dynamic_cast<TankObject*>(object);
    return tank ? tank->physicsTank : nullptr;
}

uint8_t TankPartOfShapeUser(GameObject* object, void* shapeUser)
{
    PhysicsTank* physics = TankPhysicsOf(object);
    if (!physics || !shapeUser || !physics->GetModel())
        return kNoPartByte;
    for (TankAsmPart* part : physics->GetModel()->GetAllParts())
        if (part == shapeUser)
            return part->GetPartIndex() <= kMaxPartByte ? part->GetPartIndex() : kNoPartByte;
    return kNoPartByte;
}

btCollisionShape* TankShapeOfPart(GameObject* object, uint8_t partByte)
{
    PhysicsTank* physics = TankPhysicsOf(object);
    if (!physics)
        return nullptr;
    for (PhysicsShape* shape : physics->GetAllPartShapes())
    {
        const TankAsmPart* part = static_cast<const TankAsmPart*>(shape->GetShape()->getUserPointer());
        if (part && part->GetPartIndex() == partByte)
            return shape->GetShape();
    }
    return nullptr;
}

// The yaw held within lim of the reference heading (no limit for lim 0). The difference is wrapped: a
// stabilised turret near the +-pi seam would otherwise be thrown to the far end of its range.
float LimitYaw(float yaw, float reference, float lim)
{
    if (lim <= 0.0f)
        return yaw;
    const float d = WrapAngle(yaw - reference);
    if (d < -lim)
        return WrapAngle(reference - lim);
    if (d > lim)
        return WrapAngle(reference + lim);
    return yaw;
}

// "A times B" of the tank's matrices: A applied first, then B.
Matrix Then(const Matrix& first, const Matrix& second) { return Matrix::Multiply(second, first); }
} // namespace

void InstallTankPartHooks()
{
    PhysicsPartHooks hooks;
    hooks.partOfShapeUser = TankPartOfShapeUser;
    hooks.shapeOfPart = TankShapeOfPart;
    SetPhysicsPartHooks(hooks);
}

PhysicsTank::PhysicsTank(PhysicsWorld* world, TankAsmModel* model, VehicleParams* params, bool rayOnGroundPlane)
    : m_params(params), m_model(model)
{
    m_world = world;
    InstallTankPartHooks();
    TankAsmPart* body = model ? model->GetBody() : nullptr;
    TankAsmPart* turret = model ? model->GetTurret() : nullptr;
    TankAsmPart* gun = model ? model->GetGun() : nullptr;
    TankAsmPart* tracks = model ? model->GetTracks() : nullptr;
    if (!body || !turret || !gun || !params)
    {
        DebugLog("\nPhysicsTank: model without body, turret or gun, or no parameters");
        return;
    }

    // Shapes: body, turret, gun, then every other configured part.
    m_innerCompound = PhysicsShape::CreateCompound();
    m_bodyShape = body->CreateCollisionShape();
    m_turretShape = turret->CreateCollisionShape();
    const TankAsmPart::Bounds gunBounds = gun->GetShapeTransform();
    m_gunShape = PhysicsShape::CreateCylinderZ(std::min(gunBounds.halfExtents.y, gunBounds.halfExtents.x),
                                               0.3f * gunBounds.halfExtents.z);
    if (m_gunShape)
        m_ownedShapes.Add(m_gunShape);
    m_gunRest = *gun->GetMatrixPtr(3);
    m_turretRest = *turret->GetMatrixPtr(3);
    m_gunMatrix = Then(m_gunRest, m_turretRest);
    m_turretMatrix = m_turretRest;
    AddPartShape(body, m_bodyShape, *body->GetMatrixPtr(2), false);
    AddPartShape(turret, m_turretShape, m_turretRest, false);
    AddPartShape(gun, m_gunShape, m_gunRest, false);
    m_firstExtra = 3;
    for (TankAsmPart* part : model->GetAllParts())
        if (part != body && part != turret && part != gun && part->HasConfig())
            AddPartShape(part, part->CreateCollisionShape(), *part->GetMatrixPtr(2), true);

    // Body drop: how far the bottom of the tracks (or half the hull) lies below the model origin.
    float a;
    if (tracks)
    {
        const TankAsmPart::Bounds b = tracks->GetModelBounds();
        a = tracks->GetMatrixPtr(3)->GetTranslation().y + (b.centre.y - b.halfExtents.y);
    }
    else
        a = body->GetModelBounds().halfExtents.y;
    m_bodyDrop = std::fabs(a) > 0.5f ? std::fabs(a) - 0.5f : std::fabs(a);

    m_outerCompound = PhysicsShape::CreateCompound();
    Matrix lift;
    lift.InitTranslation(0.0f, m_bodyDrop, 0.0f);
    m_outerCompound->AddChild(m_innerCompound, lift);
    m_chassis = new PhysicsBody(params->mass_t(), Matrix(), m_outerCompound, kTankChassisGroup, kTankChassisMask, false);
    btRigidBody* rigid = m_chassis->GetRigidBody();
    rigid->setFlags(rigid->getFlags() | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_WORLD);

    if (rayOnGroundPlane)
    {
        m_wheelRayMask = m_chassis->GetCollisionMask() | kCollisionGroundPlane;
        CreateRaycastVehicle(m_wheelRayMask);
    }
    else
        CreateRaycastVehicle();

    m_tuning.suspensionStiffness = params->suspStiffness();
    m_tuning.suspensionCompression = params->suspCompression();
    m_tuning.suspensionDamping = params->suspDamping();
    m_tuning.frictionSlip = params->frictionSlip();
    m_tuning.maxSuspensionForce = params->suspForce();
    m_tuning.maxSuspensionTravelCm = params->suspTravel();

    // Wheels: two per track from the road-wheel nodes, left (x below 0) first.
    Array<AsmMesh*> nodes;
    if (tracks)
        tracks->HandleEvent(kTankAsmEventRoadWheels, &nodes);
    if (!TankRoadWheelsUsable(nodes))
    {
        // The drive code addresses exactly four wheels: a model that cannot give them gets none.
        DebugLog("\nPhysicsTank: the tracks need two road wheels on each side; the tank gets no wheels");
        nodes.Clear();
    }
    Array<Matrix> left, right;
    Array<void*> leftMesh, rightMesh;
    for (AsmMesh* node : nodes)
    {
        const Matrix hullSpace = Then(node->nodeMatrix, *tracks->GetMatrixPtr(2));
        (hullSpace.GetTranslation().x < 0.0f ? left : right).Add(hullSpace);
        (hullSpace.GetTranslation().x < 0.0f ? leftMesh : rightMesh).Add(node->mainMesh);
    }
    float radius = 0.0f;
    if (tracks)
        radius = std::fabs(tracks->GetRoadWheelRadius());
    else
        radius = std::fabs(body->GetModelBounds().halfExtents.y);
    radius += 0.1f;
    Array<TempWheelData> recorded;
    for (int i = 0; i < left.Length(); ++i)
    {
        const Vector3 o = left[i].GetTranslation();
        const bool front = o.z < 0.0f;
        const float x = left[0].GetTranslation().x;
        recorded.Add(TempWheelData{uint8_t(front), x, m_bodyDrop, o.z});
        AddWheel(Vector3(x, m_bodyDrop, o.z), radius, 0.0f, front, leftMesh[i]);
    }
    for (int i = 0; i < right.Length(); ++i)
    {
        const Vector3 o = right[i].GetTranslation();
        const bool front = o.z < 0.0f;
        float x = o.x;
        for (const TempWheelData& w : recorded)
            if (w.front == uint8_t(front))
            {
                x = -w.x;
                break;
            }
        AddWheel(Vector3(x, m_bodyDrop, o.z), radius, 0.0f, front, rightMesh[i]);
    }
    ResetWheelState();
}

PhysicsTank::~PhysicsTank()
{
    // An owner that forgot to take the tank out of its world would leave the world stepping freed objects.
    if (m_world && m_world->GetVehicles().Contains(this))
        m_world->RemoveVehicle(this);
    if (m_chassis && m_chassis->GetWorld())
        m_chassis->GetWorld()->RemoveBody(m_chassis);
    // Every part shape leaves the compound before the compounds go (a compound deletes its children); then
    // the tank deletes the copies it owns, attached or detached. A part's own shape stays the part's.
    for (PhysicsShape* shape : m_allShapes)
        shape->Detach();
    for (PhysicsShape* shape : m_ownedShapes)
        delete shape;
    m_ownedShapes.Clear();
    m_gunShape = m_bodyShape = m_turretShape = nullptr;
    m_extraShapes.Clear();
    m_allShapes.Clear();
    m_detachedShapes.Clear();
    delete m_chassis;
    m_chassis = nullptr;
    delete m_outerCompound;
}

void PhysicsTank::AddPartShape(TankAsmPart* part, PhysicsShape* shape, const Matrix& at, bool extra)
{
    if (!shape)
        return;
    if (part->GivesShapeCopies() && !m_ownedShapes.Contains(shape))
        m_ownedShapes.Add(shape);
    shape->SetUserPointer(part);
    part->SetShapeIndex(m_allShapes.Length());
    if (extra)
        m_extraShapes.Add(shape);
    m_innerCompound->AddChild(shape, at);
    m_allShapes.Add(shape);
}

TankAsmPart* PhysicsTank::PartOfShape(const PhysicsShape* shape) const
{
    return shape && shape->GetShape() ? static_cast<TankAsmPart*>(shape->GetShape()->getUserPointer()) : nullptr;
}

// --- teleports ---------------------------------------------------------------------------------------------

Matrix PhysicsTank::ChassisTransformOf(const Matrix& model) const
{
    Matrix m = model;
    if (m_bodyDrop > 0.0f)
    {
        const Vector3 down = m.GetColumn3(1) * m_bodyDrop;
        m.m[12] -= down.x;
        m.m[13] -= down.y;
        m.m[14] -= down.z;
    }
    return m;
}

void PhysicsTank::SetTransformAndVelocity(const Matrix& transform, const Vector3& linear, const Vector3& angular)
{
    PhysicsVehicle::SetTransformAndVelocity(ChassisTransformOf(transform), linear, angular);
    SetAimAngles(0.0f, std::atan2(transform.m[8], transform.m[10]));
    ResetWheelState();
}

void PhysicsTank::SetTransform(const Matrix& transform)
{
    PhysicsVehicle::SetTransform(ChassisTransformOf(transform));
    SetAimAngles(0.0f, 0.0f);
    ResetWheelState();
}

// --- per step ----------------------------------------------------------------------------------------------

void PhysicsTank::Step(const Vector2& drive, const Vector2& aim)
{
    if (!m_chassis || !m_vehicle)
        return;
    ApplyDriveInput(drive);
    UpdateWheelContacts();
    // The compound's box is recomputed once, by UpdateTurretAndGun below, after the turret and gun have moved
    // too: each recomputation walks every child.
    for (int i = 0; i < m_extraShapes.Length(); ++i)
        if (TankAsmPart* part = PartOfShape(m_extraShapes[i]))
            m_innerCompound->UpdateChildTransform(m_firstExtra + i, *part->GetMatrixPtr(2), false);

    Matrix motion;
    MotionStateTransform(motion);
    const Vector3 forward = motion.GetColumn3(2) * -1.0f;
    const float heading = std::atan2(-forward.x, -forward.z);
    m_headingRate = TankWrapAngle(heading - m_previousHeading) / kTankHeadingRateStep;
    m_previousHeading = heading;

    const float k = -m_params->rotHelperCoef() / 200.0f * drive.x;
    Matrix world;
    m_chassis->GetPhysicsTransform(world);
    m_chassis->ApplyTorque(world.GetColumn3(1) * k);

    for (int w = 0; w < kWheels; ++w)
        m_groundHistory[w][m_historyIndex] = GetWheelGroundObject(w);
    m_historyIndex = uint16_t((m_historyIndex + 1) % kHistory);

    UpdateAim(aim, drive);
    UpdateTurretAndGun(nullptr);
}

float PhysicsTank::GetForwardSpeed() const
{
    return m_vehicle ? -m_vehicle->getCurrentSpeedKmHour() / 3.6f : 0.0f;
}

void PhysicsTank::ApplyDriveInput(Vector2 drive)
{
    const VehicleParams& p = *m_params;
    float s = drive.x;
    const float t = drive.y;
    Matrix motion;
    MotionStateTransform(motion);
    const Vector3 forward = motion.GetColumn3(2) * -1.0f;

    // 1. Reversing: a step more than 0.1 backwards inverts the steering until a step goes less than 0.05
    // backwards.
    if (m_invertSteering)
    {
        const Vector3 position = m_chassis->GetPhysicsUtils().GetPosition();
        const Vector3 d = position - m_previousPosition;
        m_previousPosition = position;
        float distance = d.Length();
        if (Vector3::Dot(d, forward) < 0.0f)
            distance = -distance;
        if (distance > -0.05f)
            m_reversing = 0;
        if (distance < -0.1f)
            m_reversing = 1;
        if (m_reversing)
            s = -s;
    }

    // 2. Speed and speed ratio.
    const float v = GetForwardSpeed();
    float r;
    if (v > 0.0f)
    {
        const float top = p.maxSpeed_mpers() * m_speedFactor;
        r = top != 0.0f ? v / top : 1.0f;
    }
    else
    {
        // A vehicle that may not reverse has no backward ratio to speak of.
        const float top = p.maxBckSpeed_mpers() * m_speedFactor;
        r = top != 0.0f ? v / top : 0.0f;
    }
    const float L = std::fabs(r);

    // 3. Brake.
    float b = 0.0f;
    if (s == 0.0f && (t == 0.0f || (t < 0.0f && v > 0.3f)))
    {
        b = p.maxBreakPower();
        if (std::fabs(v) < 3.0f)
            b = std::min(p.maxBreakPower(), std::fabs(0.8f * v) * p.maxBreakPower());
    }

    // 4. Motion alignment.
    Vector3 u = m_chassis->GetLinearVelocity();
    if (u.LengthSquared() > 0.0f)
        u = u.Normalized();
    const float w = std::fabs(Vector3::Dot(u, forward)) * std::fabs((m_previousSpeedRatio + r) * 0.5f);

    // 5. Gearbox. A gear count of 0 or less is taken as one gear.
    const float G = float(std::max(p.gearCount, 1));
    if (v > 0.0f)
    {
        if (m_gear < 0.0f)
            m_gear = 1.0f;
        if (m_shiftProgress >= 1.0f)
        {
            const float g = m_gear > 1.0f ? m_gear - 1.0f : 1.0f;
            const float fill = std::clamp(w / (g / G), 0.0f, 1.0f);
            if (m_rpm > p.maxRpm * p.upshiftFraction && m_gear < G)
            {
                m_gear += 1.0f;
                m_shiftProgress = 0.0f;
            }
            else if (fill < p.upshiftFraction - 0.3f && m_gear > 1.0f)
                m_gear -= 1.0f;
        }
    }
    else
        m_gear = -G;

    // 6. Shift kick: lifts the nose at the start of every upshift.
    if (m_shiftProgress < p.shiftKickWindow)
    {
        const float inverseMass = m_chassis->GetRigidBody()->getInvMass();
        const float mass = inverseMass > 0.0f ? 1.0f / inverseMass : 0.0f;
        m_chassis->ApplyTorqueImpulse(motion.GetColumn3(0) * std::sqrt(mass));
    }

    // 7. Shift progress.
    const float cs = std::fabs(std::clamp(s, -1.0f, 1.0f));
    const float ct = std::fabs(std::clamp(t, -1.0f, 1.0f));
    if (m_shiftProgress < 1.0f)
    {
        const float dt = FrameTime;
        m_shiftProgress = std::clamp(m_shiftProgress + dt + (1.0f - dt) * cs * cs, 0.0f, 1.0f);
    }

    // 8. Engine speed.
    bool anyContact = false;
    for (int i = 0; i < kWheels; ++i)
        anyContact |= m_contactPoint[i] != nullptr;
    if (!anyContact)
        m_rpm = m_rpm + (p.idleRpm - m_rpm) * 0.25f;
    else
    {
        const float share = m_gear >= 1.0f ? m_gear / G : 1.0f;
        float target = p.idleRpm + (p.maxRpm - p.idleRpm) * std::clamp(w / share, 0.0f, 1.0f);
        if (std::fabs(v) <= 1.0f && cs > 0.0f)
            target = 1.25f * p.idleRpm;
        m_rpm = target + (m_rpm - target) * 0.75f;
    }

    // 9. Engine factor.
    const float ratio = p.maxRpm != 0.0f ? m_rpm / p.maxRpm : 0.0f;
    const float e = std::clamp(ratio * ratio, 0.0f, 1.0f) * m_shiftProgress;

    // 10. Response force.
    const float dv = t - r;
    const float x = std::fabs(dv) * p.power_hp() * p.powerResponseCoef();
    float F = x > p.mass_t() ? std::min(x, p.power_hp()) : p.mass_t();
    F = std::copysign(F, dv);
    if (std::fabs(dv) < 0.01f)
        F = 0.0f;

    // 11-12. Drive and track forces.
    const float D = F + e * (t > 1.0f ? t * p.power_hp() : 0.0f);
    const float R = p.rotSpeed_degpersec();
    float left = std::clamp(D + R * s, -R, R);
    float right = std::clamp(D - R * s, -R, R);

    // 13. Turn fade.
    const float c = std::sqrt(cs * L * (1.0f - ct));
    const float J = (c + m_previousTurnFade) * 0.5f;
    if (s > 0.0f)
    {
        if (r > 0.0f)
            left *= 1.0f - J;
        else if (r < 0.0f)
            right *= 1.0f - J;
    }
    else if (s < 0.0f)
    {
        if (r > 0.0f)
            right *= 1.0f - J;
        else if (r < 0.0f)
            left *= 1.0f - J;
    }
    left = std::clamp(left, -R, R);
    right = std::clamp(right, -R, R);

    // 14. Wheels (only those that exist).
    const float forces[kWheels] = {left, left, right, right};
    for (int i = 0; i < std::min(kWheels, GetWheelCount()); ++i)
    {
        btWheelInfo& wheel = m_vehicle->getWheelInfo(i);
        wheel.m_engineForce = forces[i] * m_forceFactor[i];
        wheel.m_brake = b;
    }
    m_leftForce = left;
    m_rightForce = right;
    m_brake = b;
    // Side grip: a tank turns by sliding its tracks sideways. With the library's full side friction on all
    // four wheels the hull turned in place at some 16 degrees a second whatever its tracks, and a computer
    // tank spent most of a fight turning. Hard steering loosens the grip against the hull's turn, wholly
    // from three quarters steer on, so that a sample hull turns in place at some 45 degrees a second (its tracks are rated 50 to 60); without
    // steering the grip is whole again, so that a straight run keeps its line and a turn stops where the
    // steering ends. Sliding sideways as a whole always meets the full grip.
    // Steering released, the stopped tracks hold the hull: most of its turn is taken back at once, so that a
    // hull turned by sliding tracks stops within a few degrees, as it did on the whole grip.
    if (cs == 0.0f && anyContact && m_chassis && m_chassis->GetRigidBody())
    {
        btRigidBody* body = m_chassis->GetRigidBody();
        const btVector3 up = body->getWorldTransform().getBasis().getColumn(1);
        const btScalar yawRate = up.dot(body->getAngularVelocity());
        const btScalar inverse = body->getInvInertiaDiagLocal().getY();
        if (inverse > btScalar(0))
            body->applyTorqueImpulse(up * (-yawRate * kTankReleaseYawHold / inverse));
    }
    SetSideStiffness(1.0f - (1.0f - kTankTurningSideGrip) *
                                std::clamp((cs - kTankGripSteerFrom) / (kTankGripSteerFull - kTankGripSteerFrom), 0.0f, 1.0f));

    // 15.
    m_previousSpeedRatio = r;
    m_previousTurnFade = c;
}

void PhysicsTank::UpdateWheelContacts()
{
    float largest[2] = {0.0f, 0.0f};
    for (int i = 0; i < kWheels; ++i)
    {
        btWheelInfo* wheel = GetWheel(i);
        float& side = largest[i / 2];
        if (wheel && wheel->m_raycastInfo.m_isInContact)
        {
            if (std::fabs(wheel->m_deltaRotation) > std::fabs(side))
                side = wheel->m_deltaRotation;
            m_contactWheel[i] = wheel;
            m_contactPoint[i] = &wheel->m_raycastInfo.m_contactPointWS;
            wheel->m_frictionSlip = m_params->frictionSlip() * m_frictionFactor;
        }
        else
        {
            m_contactWheel[i] = nullptr;
            m_contactPoint[i] = nullptr;
        }
    }
    m_trackStep = Vector2(largest[0], largest[1]);
    m_trackRotation.x = TankWrapAngle(m_trackRotation.x + largest[0]);
    m_trackRotation.y = TankWrapAngle(m_trackRotation.y + largest[1]);
}

void PhysicsTank::ResetWheelState()
{
    ResetSuspension();
    for (int i = 0; i < kWheels; ++i)
    {
        m_contactWheel[i] = nullptr;
        m_contactPoint[i] = nullptr;
        m_forceFactor[i] = 1.0f;
    }
}

void PhysicsTank::SetWheelForceFactor(int wheel, float factor)
{
    if (InWheelRange(wheel))
        m_forceFactor[wheel] = factor;
}

// --- aim ---------------------------------------------------------------------------------------------------

void PhysicsTank::SetDrawnHullTransform(const Matrix& model)
{
    if (m_chassis)
        m_chassis->SetMotionStateTransform(ChassisTransformOf(model));
}

const Matrix& PhysicsTank::MotionStateTransform(Matrix& out) const
{
    if (m_chassis)
        FromBullet(m_chassis->GetMotionState()->libraryTransform, out);
    else
        out = Matrix();
    return out;
}

float PhysicsTank::ReferencePitch(const Matrix& hull) const { return PitchReference(hull, m_yaw); }

Vector2 PhysicsTank::GetHullAimReference() const
{
    Matrix world;
    GetBodyTransform(world);
    return {PitchReference(world, m_yaw), TankHeadingOf(world)};
}

Vector2 PhysicsTank::GetWorldAimAngles() const
{
    if (m_stabilised)
        return {m_pitch, m_yaw};
    const Vector2 reference = GetHullAimReference();
    return {m_pitch + reference.x, m_yaw + reference.y};
}

void PhysicsTank::SetWorldAimAngles(float pitch, float yaw)
{
    if (m_stabilised)
    {
        SetAimAngles(pitch, yaw);
        return;
    }
    // The inverse of GetWorldAimAngles: the relative yaw first, then the pitch reference it gives.
    Matrix world;
    GetBodyTransform(world);
    const float relativeYaw = yaw - TankHeadingOf(world);
    SetAimAngles(pitch - PitchReference(world, relativeYaw), relativeYaw);
}

float PhysicsTank::GetHullHeading() const
{
    Matrix render;
    if (m_chassis)
        m_chassis->GetTransform(render);
    return TankHeadingOf(render);
}

float PhysicsTank::GetMinGunPitch() const { return -m_params->gunPitchDownLimit; }
float PhysicsTank::GetMaxGunPitch() const { return m_params->gunPitchUpLimit; }

void PhysicsTank::UpdateAim(const Vector2& aim, const Vector2& drive)
{
    const Vector2 reference = m_stabilised ? GetHullAimReference() : Vector2(0.0f, 0.0f);
    const float k = m_params->rotSpeedTurret() * MathPi / 180.0f;
    const float dt = FrameTime;
    m_pitch = TankWrapAngle(m_pitch + aim.x * k * dt);
    m_yaw = TankWrapAngle(m_yaw + aim.y * k * dt);
    m_pitch = std::clamp(m_pitch, reference.x - m_params->gunPitchDownLimit, reference.x + m_params->gunPitchUpLimit);
    const float steer = drive.x;
    if (m_stabilised && std::fabs(aim.y) >= 0.1f && std::fabs(steer) > 0.1f && aim.y * steer < 0.0f)
        m_yaw = TankWrapAngle(m_yaw + m_headingRate * std::fabs(aim.y) * dt);
    m_yaw = LimitYaw(m_yaw, reference.y, m_params->turretYawLimit);
}

void PhysicsTank::SetAimAngles(float pitch, float yaw)
{
    Vector2 reference(0.0f, 0.0f);
    if (m_stabilised)
    {
        reference = GetHullAimReference();
        m_pitch = pitch;
        m_yaw = yaw;
    }
    else
    {
        m_pitch = TankWrapAngle(pitch);
        m_yaw = TankWrapAngle(yaw);
        if (m_params)
            m_pitch = std::clamp(m_pitch, -m_params->gunPitchDownLimit, m_params->gunPitchUpLimit);
    }
    m_yaw = LimitYaw(m_yaw, reference.y, m_params ? m_params->turretYawLimit : 0.0f);
    UpdateTurretAndGun(nullptr);
}

void PhysicsTank::SetStabilised(bool on)
{
    if (m_stabilised == on)
        return;
    if (on)
    {
        const Vector2 reference = GetHullAimReference();
        m_pitch += reference.x;
        m_yaw += reference.y;
    }
    else
    {
        m_pitch = m_relativePitch;
        m_yaw = m_relativeYaw;
    }
    m_stabilised = on;
}

void PhysicsTank::UpdateTurretAndGun(const Matrix* hull)
{
    Matrix h;
    if (hull)
        h = *hull;
    else
        MotionStateTransform(h);
    m_relativePitch = m_pitch;
    m_relativeYaw = m_yaw;
    if (m_stabilised)
    {
        m_relativePitch = m_pitch - ReferencePitch(h);
        m_relativeYaw = m_yaw - TankHeadingOf(h);
    }
    m_turretMatrix = TurnedAboutY(m_turretRest, m_relativeYaw);
    m_gunMatrix = Then(TurnedAboutX(m_gunRest, m_relativePitch), m_turretMatrix);
    if (m_innerCompound && m_innerCompound->IsCompound())
    {
        if (m_turretShape)
            m_innerCompound->UpdateChildTransform(m_turretShape->GetChildIndex(), m_turretMatrix, false);
        if (m_gunShape)
            m_innerCompound->UpdateChildTransform(m_gunShape->GetChildIndex(), m_gunMatrix, false);
        m_innerCompound->RecalculateLocalAabb();
    }
}

Matrix& PhysicsTank::GetGunTransform(Matrix& out, const Matrix* hull) const
{
    if (hull)
    {
        out = Then(m_gunMatrix, *hull);
        return out;
    }
    Matrix h;
    MotionStateTransform(h);
    out = Then(m_gunMatrix, h);
    const Vector3 up = out.GetColumn3(1) * m_bodyDrop;
    out.m[12] += up.x;
    out.m[13] += up.y;
    out.m[14] += up.z;
    return out;
}

void PhysicsTank::GetGunLocalPose(Vector3* position, Vector3* direction) const
{
    if (position)
        *position = m_gunMatrix.GetTranslation();
    if (direction)
        *direction = m_gunMatrix.GetColumn3(2).Normalized();
}

Matrix& PhysicsTank::GetGunMatrix(Matrix& out) const
{
    out = m_gunMatrix;
    return out;
}

// --- parts -------------------------------------------------------------------------------------------------

void PhysicsTank::DetachPart(TankAsmPart* part)
{
    int at = -1;
    for (int i = m_firstExtra; i < m_allShapes.Length(); ++i)
        if (PartOfShape(m_allShapes[i]) == part)
        {
            at = i;
            break;
        }
    if (at < 0 || !part)
        return;
    PhysicsShape* shape = m_allShapes[at];
    // Both arrays drop the shape by moving their last entry into its place, as the compound does.
    auto takeOut = [](Array<PhysicsShape*>& list, PhysicsShape* s) {
        const int i = list.IndexOf(s);
        if (i < 0)
        {
            DebugLog("\nwrong idx");
            return;
        }
        list[i] = list.Last();
        list.RemoveAt(list.Length() - 1);
    };
    takeOut(m_allShapes, shape);
    takeOut(m_extraShapes, shape);
    for (int i = 0; i < m_allShapes.Length(); ++i)
        if (TankAsmPart* p = PartOfShape(m_allShapes[i]))
            p->SetShapeIndex(i);
    m_innerCompound->RemoveChild(shape);
    if (!m_detachedShapes.Contains(shape))
        m_detachedShapes.Add(shape);
}

void PhysicsTank::ReattachDetachedParts()
{
    for (PhysicsShape* shape : m_detachedShapes)
    {
        TankAsmPart* part = PartOfShape(shape);
        if (!part)
            continue;
        part->SetShapeIndex(m_allShapes.Length());
        m_extraShapes.Add(shape);
        m_innerCompound->AddChild(shape, *part->GetMatrixPtr(2));
        m_allShapes.Add(shape);
    }
    m_detachedShapes.Clear();
}

PhysicsShape* PhysicsTank::GetPartShape(int8_t index) const
{
    return index >= 0 && index < m_allShapes.Length() ? m_allShapes[index] : nullptr;
}

TankAsmPart* PhysicsTank::GetPartAt(int8_t index) const { return PartOfShape(GetPartShape(index)); }

Matrix& PhysicsTank::GetGunPartPlacement(Matrix& out) const
{
    TankAsmPart* part = PartOfShape(m_gunShape);
    out = part ? *part->GetMatrixPtr(2) : Matrix();
    return out;
}

Matrix& PhysicsTank::GetTurretPartPlacement(Matrix& out) const
{
    TankAsmPart* part = PartOfShape(m_turretShape);
    out = part ? *part->GetMatrixPtr(2) : Matrix();
    return out;
}

// --- wheel history -----------------------------------------------------------------------------------------

bool PhysicsTank::HistoryHas(int wheel, const void* object) const
{
    if (!InWheelRange(wheel))
        return false;
    for (const btCollisionObject* entry : m_groundHistory[wheel])
        if (object ? entry == object : entry != nullptr)
            return true;
    return false;
}

bool PhysicsTank::HasRecentGroundContact(int wheel) const { return HistoryHas(wheel, nullptr); }

bool PhysicsTank::TouchedGroundPlaneRecently(int wheel) const
{
    GameMode* mode = GetCurrentGameMode();
    PhysicsBody* plane = mode ? mode->GetGroundPlaneBody() : nullptr;
    return plane && HistoryHas(wheel, plane->GetRigidBody());
}

bool PhysicsTank::TouchedTerrainRecently(int wheel) const
{
    GameMode* mode = GetCurrentGameMode();
    PhysicsBody* terrain = mode ? mode->GetTerrainBody() : nullptr;
    return terrain && HistoryHas(wheel, terrain->GetRigidBody());
}

// --- chassis -----------------------------------------------------------------------------------------------

void PhysicsTank::ApplyBodyState(const PhysicsBodyState& state)
{
    if (m_chassis)
        m_chassis->SetState(state);
}

void PhysicsTank::SyncChassisRenderTransform()
{
    if (m_chassis)
        m_chassis->SyncRenderTransform();
}

Vector3 PhysicsTank::GetAngularVelocity() const
{
    return m_chassis ? m_chassis->GetAngularVelocity() : Vector3(0, 0, 0);
}

Quaternion PhysicsTank::GetRotation() const { return m_chassis ? m_chassis->GetOrientation() : Quaternion(); }

void PhysicsTank::GlideForward()
{
    if (!m_chassis)
        return;
    Matrix m;
    m_chassis->GetTransform(m);
    const float s = kTankGlideSpeed * FrameTime;
    m.m[12] -= s * m.m[8];
    m.m[14] -= s * m.m[10];
    GameMode* mode = GetCurrentGameMode();
    PhysicsBody* body = mode ? mode->GetTerrainBody() : nullptr;
    GeoTerrain* terrain = body ? body->AsGeoTerrain() : nullptr;
    m.m[13] = terrain ? std::max(terrain->GetHeight(m.m[12], m.m[14]), 0.0f) + 0.1f : 0.1f;
    m_chassis->SetWorldTransform(m);
}
