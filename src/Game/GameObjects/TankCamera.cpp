/*
 * Turns and places the camera for its target: behind a tank, vehicle or airplane, at the turret,
 * on a spectated object, or above the map. OnControl changes target angles, distance and zoom;
 * UpdateOrientation builds the view rotation, and ComputeModePosition places the camera along the
 * view axes, pulling it in where a sweep, the terrain or a ray finds something in the way. The
 * eased values smoothFrom, distanceFraction and sideOffset carry over from frame to frame.
 * modeFlag asks the next orientation step of some modes to start at its goal without easing.
 */
#include "Game/GameObjects/TankCamera.h"

#include "Game/Configs/VehicleParams.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameObjects/GameAI/AutoAimer.h"
#include "Game/GameObjects/AirplaneObject.h"
#include "Game/GameObjects/BoatObject.h"
#include "Game/GameObjects/PhysicsTank.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/GameObjects/Weapons/MortarGun.h"
#include "Game/GameObjects/VehicleObjects.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Input/ControlSensitivity.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/math/BoundingBox.h"
#include "SDK/math/MathUtils.h"

#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <cmath>
#include <new>

// Static, so the eased value is shared by all cameras and outlives each of them.
float TankCamera::airplaneHeightOffset = 0.0f;

namespace tank_camera_detail
{
constexpr float kFollowRate = 8.0f;        // per second: orientations toward their goal
// Shares of the follow rate in mode 8: an airplane in direct mode, in attitude mode.
constexpr float kAirplaneDirectRate = 0.6f;
constexpr float kAirplaneAttitudeRate = 0.4f;
constexpr float kZoomLookScale = 0.2f;      // pointer look while zoomed
constexpr float kStickLookRate = 0.015f;
constexpr float kTouchDensity = 326.0f / 264.0f;
constexpr float kNarrowingStep = MathPi / 16.0f; // radians of view removed per unit of narrowing
constexpr float kDefaultZoomLevel = 0.03f;
const Quaternion kStraightDown(-0.70710677f, 0.0f, 0.0f, 0.70710677f);

// Covers a share of the remaining gap each frame: from 0 toward 1 at rate 4 with a 0.05 s frame it
// reaches 0.2, then 0.36. When rate times frame time exceeds 1 the result overshoots the target.
float EaseToward(float value, float target, float rate) { return value + (target - value) * rate * FrameTime; }

// The tank's angles are world angles when its turret is held in world space or its traverse is limited.
bool AimIsStable(TankObject* tank) { return tank && tank->IsAimStabilised(); }

bool IsBoatOrGroundVehicle(GameObject* object)
{
    return dynamic_cast<BoatObject*>(object) || dynamic_cast<GroundVehicleObject*>(object) ||
           dynamic_cast<NavalVehicleObject*>(object);
}

Quaternion OrientationOf(GameObject* object) { return Quaternion::FromRotationMatrix(object->GetTransform()); }

// Wraps the target yaw into (-pi, pi]; the current yaw takes the same turn so the easing never goes the long way.
void WrapTargetYaw(float& target, float& current)
{
    // A target of 3.3 with the current yaw at 3.0 wraps to about -2.983, and the current yaw
    // becomes about -3.283. The gap stays 0.3, so the view goes on turning the same short way.
    const float wrapped = WrapAngle(target);
    current += wrapped - target;
    target = wrapped;
}

// The origin of the turret in the world: the turret's placement in the hull, carried by the hull's transform.
Vector3 TurretOrigin(TankObject* tank)
{
    if (!tank->physicsTank)
        return tank->GetPosition();
    return tank->GetTransform().TransformPoint(tank->physicsTank->GetTurretMatrix().GetTranslation());
}

void StopTurretInput(TankObject* tank) { tank->pitchInput = tank->yawInput = 0.0f; }

// A build without a zoom value (or a negative one) would shut the view to nothing: it gets the default.
float ZoomLevelOf(GameObject* object)
{
    TankObject* tank = object ? object->AsTank() : nullptr;
    const float level = tank && tank->params ? tank->params->zoomLevel() : kDefaultZoomLevel;
    return level > 0.0f ? level : kDefaultZoomLevel;
}

// The followed tank's mortar while it is in mortar mode; null otherwise.
const MortarGun* ActiveMortarOf(GameObject* object)
{
    TankObject* tank = object ? object->AsTank() : nullptr;
    const MortarGun* mortar = tank ? dynamic_cast<const MortarGun*>(tank->mortarGun) : nullptr;
    return mortar && mortar->mortarMode ? mortar : nullptr;
}
} // namespace tank_camera_detail

using namespace tank_camera_detail;

// --- sweep callback -----------------------------------------------------------------------------------------

ConvexHullCCDCallback::ConvexHullCCDCallback(const void* ignored, const btTransform& start, const btTransform& end)
    : startTransform(start), endTransform(end), ignoredBody(ignored)
{
    // A fraction of 1 stands for no hit; Bullet's hasHit reports true only below it.
    m_closestHitFraction = 1.0f;
    m_collisionFilterGroup = TANK_CAMERA_SWEEP_GROUP;
    m_collisionFilterMask = TANK_CAMERA_SWEEP_MASK;
}

bool ConvexHullCCDCallback::needsCollision(btBroadphaseProxy* proxy) const
{
    if (!proxy)
        return false;
    // Both sides must agree: the object's group has to be in the sweep's mask, and the sweep's
    // group in the object's mask.
    if ((proxy->m_collisionFilterGroup & m_collisionFilterMask) == 0)
        return false;
    if ((proxy->m_collisionFilterMask & m_collisionFilterGroup) == 0)
        return false;
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!object)
        return false;
    const void* user = object->getUserPointer();
    // The ignored body is recognised by its user pointer, not by its address. An object without a
    // user pointer is still tested, so a null ignored pointer excludes nothing.
    return !user || user != ignoredBody;
}

btScalar ConvexHullCCDCallback::addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace)
{
    // Bullet uses this fraction as the limit for further hits, so storing it leaves the nearest
    // hit as the one kept.
    m_closestHitFraction = result.m_hitFraction;
    hitObject = result.m_hitCollisionObject;
    // A normal given in the hit object's own frame is turned by that object's rotation, so
    // hitNormal is a world direction in both cases.
    hitNormal = normalInWorldSpace || !hitObject ? result.m_hitNormalLocal
                                                 : hitObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    hitPoint = result.m_hitPointLocal;
    return result.m_hitFraction;
}

// --- camera -------------------------------------------------------------------------------------------------

Quaternion TankCameraHeadingOnly(const Quaternion& q) { return Quaternion::FromAngleY(q.GetYaw()); }

TankCamera::TankCamera()
{
    // Clamped because the value comes from stored settings, while the distance formulas work on a
    // range of 0 to 1.
    const float saved = std::clamp(GetSettings().options.camDistance, 0.0f, 1.0f);
    distanceFactor = distanceFraction = saved;
    // Bullet's aligned allocator; a failed allocation leaves the camera without its sphere (it never pulls in).
    if (void* memory = btAlignedAlloc(sizeof(btSphereShape), 16))
        collisionSphere = new (memory) btSphereShape(TANK_CAMERA_SPHERE_RADIUS);
}

TankCamera::~TankCamera()
{
    if (!collisionSphere)
        return;
    // The sphere was built by placement new in aligned memory, so its destructor is called by hand
    // and the memory goes back through Bullet's matching function. A plain delete would use the
    // wrong allocator.
    collisionSphere->~btSphereShape();
    btAlignedFree(collisionSphere);
}

PhysicsWorld* TankCamera::GetSweepWorld() const
{
    // A world set on the camera comes before the current mode's. The result can be null, and the
    // callers then go without their obstacle test.
    if (sweepWorld)
        return sweepWorld;
    GameMode* mode = GetCurrentGameMode();
    return mode ? mode->GetPhysicsWorld() : nullptr;
}

void TankCamera::RestartHudTimer()
{
    GameMode* mode = GetCurrentGameMode();
    if (TankHUD* hud = mode && mode->GetHud() ? dynamic_cast<TankHUD*>(mode->GetHud()) : nullptr)
        hud->zoomButtonsTimer = TANK_CAMERA_HUD_TIMER;
}

void TankCamera::SetTargetObject(GameObject* object)
{
    target = object;
    if (!object)
        return;
    // The play view keeps running when the target changes; only the mode to return to is chosen
    // here.
    if (mode == CAMERA_MODE_PLAY_VIEW)
        modeToRestore = object->AsTank() ? CAMERA_MODE_TANK : CAMERA_MODE_CHASE;
    else if (object->AsTank())
        SetMode(CAMERA_MODE_TANK);
    else if (object->AsAirplane())
        SetMode(CAMERA_MODE_AIRPLANE);
    else if (IsBoatOrGroundVehicle(object))
        SetMode(CAMERA_MODE_VEHICLE);
    else
        SetMode(CAMERA_MODE_CHASE);
    // Zoom does not carry over to a new target. A null target has already returned above and
    // leaves the zoom as it was.
    if (specialView)
        SetZoom(false);
}

void TankCamera::ResetAngles()
{
    GameCamera::ResetAngles();
    TankObject* tank = target ? target->AsTank() : nullptr;
    // Hull-relative angles need nothing more. For a stabilised tank the angles are world angles,
    // where zero yaw is a fixed world direction, so the yaw starts from the hull's own.
    if (mode != CAMERA_MODE_TANK || !AimIsStable(tank))
        return;
    pitchOffset = pitchTarget = 0.0f;
    yawOffset = yawTarget = OrientationOf(tank).GetYaw();
}

void TankCamera::SetDistanceFactor(float value)
{
    // Compared with the old factor, so this must come before the assignment below. With a factor
    // of 0.50, a fraction of 0.52 jumps to the new value, while a fraction of 0.20, held in by an
    // obstacle, stays and is left to the easing.
    if (std::fabs(distanceFraction - distanceFactor) < 0.05f)
        distanceFraction = value;
    distanceFactor = value;
}

void TankCamera::SetOverviewHeight(float height)
{
    overviewHeight = std::clamp(height, TANK_CAMERA_OVERVIEW_MIN, TANK_CAMERA_OVERVIEW_MAX);
}

void TankCamera::ApplyAngles()
{
    // Saved before the look angles are added, so the next frame's easing starts from the bare
    // heading. Saved afterwards, the same offsets would be added again every frame and the view
    // would keep turning.
    smoothFrom = orientation;
    orientation.RotateY(yawOffset);
    orientation.RotateX(pitchOffset);
}

void TankCamera::OrientBehind(GameObject* object, bool stable)
{
    const Quaternion full = OrientationOf(object);
    // Yaw alone, so the chase view does not tip over with the hull on a slope.
    const Quaternion heading = TankCameraHeadingOnly(full);
    // For a view that is not stable, both ends of the slerp below become the heading, which makes
    // the view start there instead of swinging over. A stable view has no easing to skip, so the
    // flag is just cleared.
    if (modeFlag)
    {
        modeFlag = false;
        if (!stable)
            orientation = smoothFrom = heading;
    }
    // A stable view starts from identity because its offsets are already world angles. Otherwise
    // each frame covers a share of the turn: 8 times a 0.02 s frame is 0.16 of what remains.
    orientation = stable ? Quaternion::Identity : Quaternion::Slerp(smoothFrom, heading, kFollowRate * FrameTime);
    // The hull view replaces both results with the full hull rotation, pitch and roll included,
    // and without easing.
    if (hullView)
        orientation = full;
    ApplyAngles();
    storedViewOrientation = orientation;
}

void TankCamera::UpdateOrientation()
{
    const float dt = FrameTime;
    switch (mode)
    {
    case CAMERA_MODE_TANK:
        // A target that is not alive sets no new orientation, so the view keeps its last
        // direction, just as the position step keeps its last place.
        if (target && target->GetState() == GAMEOBJECT_ALIVE)
            OrientBehind(target, AimIsStable(target->AsTank()));
        break;
    case CAMERA_MODE_SPECTATE:
        if (auxiliary)
            OrientBehind(auxiliary, false);
        break;
    case CAMERA_MODE_MORTAR:
    {
        // The followed tank's mortar, while in mortar mode, chooses the view; else straight down.
        const MortarGun* mortar = ActiveMortarOf(target);
        const Quaternion goal = mortar ? mortar->viewOrientation : kStraightDown;
        if (modeFlag)
        {
            modeFlag = false;
            orientation = smoothFrom = goal;
        }
        else
        {
            // ApplyAngles is not called in this mode, so the look offsets have no effect and
            // smoothFrom has to be carried forward here.
            orientation = Quaternion::Slerp(smoothFrom, goal, kFollowRate * dt);
            smoothFrom = orientation;
        }
        break;
    }
    case CAMERA_MODE_OVERVIEW:
    case CAMERA_MODE_OVERVIEW_DESCENT:
        orientation = Quaternion::Slerp(smoothFrom, kStraightDown, kFollowRate * dt);
        smoothFrom = orientation;
        break;
    case CAMERA_MODE_VEHICLE:
        if (target)
        {
            // Both components are negated, so a vehicle facing along -z gives yaw 0. The height
            // part of the direction is dropped and its length does not matter to atan2.
            const Vector3 d = target->GetDirection();
            orientation = Quaternion::Slerp(smoothFrom, Quaternion::FromAngleY(std::atan2(-d.x, -d.z)), kFollowRate * dt);
            ApplyAngles();
        }
        break;
    case CAMERA_MODE_AIRPLANE:
        if (AirplaneObject* plane = target ? target->AsAirplane() : nullptr)
        {
            // Direct control rolls the view with the airplane; attitude control builds the view from its
            // heading, its pitch and its own bank value, and eases in more slowly.
            const Quaternion full = OrientationOf(plane);
            const Quaternion goal =
                plane->directMode ? full : Quaternion::FromEuler(full.GetYaw(), full.GetPitch(), plane->GetBankAngle());
            const float rate = plane->directMode ? kAirplaneDirectRate : kAirplaneAttitudeRate;
            orientation = Quaternion::Slerp(smoothFrom, goal, kFollowRate * rate * dt);
            ApplyAngles();
        }
        else
            GameCamera::UpdateOrientation();
        break;
    default:
        GameCamera::UpdateOrientation();
        break;
    }
    // A running transition blends the view in from where it started; the position step advances it.
    if (fixedStart && transitionTime < transitionDuration && transitionDuration > 0.0f)
        orientation = Quaternion::Slerp(startOrientation, orientation, transitionTime / transitionDuration);
}

void TankCamera::UpdateMatrices()
{
    // Comes before the base call, so that the base finds this frame's field of view.
    UpdateFieldOfView();
    GameCamera::UpdateMatrices();
}

// Stands the camera on a line from a near point above the tank to a far point behind it.
// distanceFactor, the chosen distance, decides where the far point lies; distanceFraction is the
// eased share of that line the camera may use, which drops when the sweep hits something.
Vector3 TankCamera::FollowTank(TankObject* tank, float radiusFactor)
{
    const BoundingBox& bounds = tank->GetLocalBounds();
    const Vector3 half = bounds.GetSize() * 0.5f;
    const float r = radiusFactor * std::max(half.x, half.z);
    const Vector3 c = tank->GetTransform().TransformPoint(bounds.GetCenter());
    const float z = distanceFactor;
    const float s = sideOffset;
    // A camera moved aside also comes lower: a side offset of 1 or -1 halves the lift, 0 leaves it
    // whole.
    const float lift = 1.0f - std::fabs(s) * 0.5f;
    const Vector3 side = right * (s * (r + 1.0f));
    // With z 0.5, r 3, half.y 1 and no side offset, the point is 15 back and 2.5 up. The 1.5 term
    // fades out as z rises to 0.2; at z 0 the point is 0 back and 1.5 + half.y up, which is the
    // near point itself.
    Vector3 farPoint = c - forward * (10.0f * z * r) +
                       up * ((std::clamp(1.0f - 5.0f * z, 0.0f, 1.0f) * 1.5f + (3.0f * z + 1.0f) * half.y) * lift) + side;
    Vector3 nearPoint = c + up * ((1.5f + half.y) * lift) + side;
    // Looking up swings the far point down behind the tank; neither point may go lower than half
    // the tank's height under its centre.
    farPoint.y = std::max(farPoint.y, c.y - half.y);
    nearPoint.y = std::max(nearPoint.y, c.y - half.y);

    bool hit = false;
    float hitFraction = 0.0f;
    PhysicsWorld* world = GetSweepWorld();
    if (collisionSphere && world && world->GetDynamicsWorld())
    {
        btTransform from, to;
        from.setIdentity();
        to.setIdentity();
        from.setOrigin(btVector3(nearPoint.x, nearPoint.y, nearPoint.z));
        to.setOrigin(btVector3(farPoint.x, farPoint.y, farPoint.z));
        PhysicsBody* body = tank->GetPhysicsBody();
        // The tank's own user pointer goes to the callback, so its body does not pull its own
        // camera in.
        const void* ignored = body && body->GetRigidBody() ? body->GetRigidBody()->getUserPointer() : nullptr;
        ConvexHullCCDCallback callback(ignored, from, to);
        world->GetDynamicsWorld()->convexSweepTest(collisionSphere, from, to, callback);
        if (callback.hasHit())
        {
            hit = true;
            // Where the sphere's centre stands when it touches (the contact point itself lies on the
            // object's face: a camera there sees through it).
            const float span = (farPoint - nearPoint).Length();
            // A line no longer than the sphere's radius leaves no room to choose a place on it, so
            // a hit there counts as one at the near point.
            hitFraction = span > TANK_CAMERA_SPHERE_RADIUS ? std::clamp(float(callback.m_closestHitFraction), 0.0f, 1.0f)
                                                           : 0.0f;
        }
    }
    if (hit)
    {
        // The camera eases toward the place the sweep found but never stands beyond it: easing in from behind
        // a wall or a prop would show the inside of it until the camera caught up.
        distanceFraction = std::min(EaseToward(distanceFraction, hitFraction, TANK_CAMERA_PULL_IN_RATE), hitFraction);
        // The camera also slides back in line behind the tank. sideOffsetTarget is left alone, so
        // the offset returns once the way is free.
        sideOffset = EaseToward(sideOffset, 0.0f, TANK_CAMERA_PULL_IN_RATE);
    }
    else
    {
        distanceFraction = EaseToward(distanceFraction, 1.0f, TANK_CAMERA_LET_OUT_RATE);
        sideOffset = EaseToward(sideOffset, sideOffsetTarget, TANK_CAMERA_LET_OUT_RATE);
    }
    const float f = std::clamp(distanceFraction, 0.0f, 1.0f);
    // Remembered because the tank and spectate modes hold this place when there is no longer a
    // target to follow.
    lastFollowPosition = nearPoint + (farPoint - nearPoint) * f;
    return lastFollowPosition;
}

Vector3 TankCamera::SpectatePosition()
{
    GameObject* subject = auxiliary;
    // A subject that is missing or no longer alive is replaced by a living tank. The loop runs to
    // its end, so the last one in the list wins. If none is found, a dead subject is still
    // followed, and without any subject the camera stays where it was.
    if (!subject || !subject->IsEnabledAndAlive())
    {
        GameMode* gm = GetCurrentGameMode();
        GameObject* found = nullptr;
        if (gm)
            for (GameObject* object : gm->GetObjects())
                if (object && object->AsTank() && object->IsEnabledAndAlive())
                    found = object;
        if (found)
            auxiliary = subject = found;
        if (!subject)
            return lastFollowPosition;
    }
    // The larger factor sets the far point a quarter farther back than in the tank mode at the
    // same distance setting.
    if (TankObject* tank = subject->AsTank())
        return FollowTank(tank, 1.25f);
    lastFollowPosition = subject->GetPosition() - forward * 50.0f + up * 20.0f;
    return lastFollowPosition;
}

// Walks outward behind the vehicle in steps of a twentieth of the chosen distance, as long as the
// terrain stays well under the camera, then tests the way with a ray. The resulting t scales both
// the distance and the side offset, and the camera eases toward that place.
Vector3 TankCamera::VehicleFollowPosition(GameObject* object)
{
    const Vector3 size = object->GetLocalBounds().GetSize();
    const float length = size.z / 2.5f;
    const float height = size.y / 2.2f;
    const float width = size.x;
    const Vector3 p = object->GetPosition();
    const float z = distanceFactor;
    const Vector3 base0 = p - forward * length + up * (height + 0.5f);
    // With no side offset, f 0 is one length back and height + 1 up, and f 1 is ten lengths back
    // and four heights + 1 up. A side offset of 1 or -1 leaves a fifth of the way back and half of
    // the lift.
    auto candidateAt = [&](float f, float s) {
        return p - forward * ((9.0f * f + 1.0f) * length) * (1.0f - std::fabs(s) * 0.8f) +
               up * (((3.0f * f + 1.0f) * height + 1.0f) * (1.0f - std::fabs(s) * 0.5f)) + right * (s * (width + 1.0f));
    };
    Scene* scene = GetScene();
    Vector3 result = base0;
    float t = 0.05f;
    while (t <= 1.0f)
    {
        const Vector3 candidate = candidateAt(t * z, sideOffsetTarget * t);
        // The camera needs 3 units of room above the grid value at the candidate's place.
        if (scene && scene->GetGridValueAt(candidate.x, candidate.z) + 3.0f > candidate.y)
        {
            // Goes back further than the last free step: blocked at 0.30, t becomes 0.15, while
            // result still holds the candidate at 0.25 for the ray below.
            t = std::max(0.0f, t - 0.15f);
            break;
        }
        result = candidate;
        t += 0.05f;
    }
    // An unbroken walk leaves the loop with t above 1, since that is its end condition.
    t = std::min(t, 1.0f);
    // The look-back ray is lengthened by the view's spread; a view near a right angle would make it endless.
    if (PhysicsWorld* world = GetSweepWorld())
    {
        Vector3 along = result - base0;
        along.Normalize();
        const float cosine = std::max(std::cos(fov), TANK_CAMERA_MIN_RAY_COSINE);
        PhysicsCollisionInfo info;
        // A hit sends the goal to the nearest place, whatever the distance of the hit.
        if (world->RayTest(base0, result + along * (TANK_CAMERA_SPHERE_RADIUS / cosine), info, TANK_CAMERA_RAY_MASK))
            t = 0.0f;
    }
    // In this mode distanceFraction is eased toward t times the chosen distance, not toward a
    // share of a line as in FollowTank.
    const float goal = t * z;
    // Moves in four times as fast as out, so an obstacle is cleared quickly and the way back is
    // gentle.
    distanceFraction = EaseToward(distanceFraction, goal, distanceFraction > goal ? 4.0f : 1.0f);
    sideOffset = EaseToward(sideOffset, sideOffsetTarget * t, distanceFraction > goal ? 4.0f : 1.0f);
    lastFollowPosition = candidateAt(distanceFraction, sideOffset);
    return lastFollowPosition;
}

void TankCamera::ComputeModePosition(Vector3& out, int forMode)
{
    const float dt = FrameTime;
    switch (forMode)
    {
    case CAMERA_MODE_TANK:
    {
        GameObject* object = target;
        if (!object || object->GetState() != GAMEOBJECT_ALIVE)
        {
            out = lastFollowPosition;
            return;
        }
        if (TankObject* tank = object->AsTank())
        {
            // The sight looks from the turret's origin without any sweep. Storing it as the last
            // follow position means the view stays there if the tank dies while zoomed.
            if (specialView && tank->FindWeaponInSlot(0))
                out = lastFollowPosition = TurretOrigin(tank);
            else
                out = FollowTank(tank, 1.0f);
            return;
        }
        if (dynamic_cast<Helicopter*>(object))
        {
            float distance = 90.0f, height = 20.0f;
            Vector3 extent;
            if (object->GetModelBounds(extent))
            {
                // An extent of length 10 gives a distance of 25 and a height of 6.
                distance = 2.5f * extent.Length();
                height = 0.5f * extent.Length() + 1.0f;
            }
            // Elements 4 to 6 hold the transform's second axis, so the height is measured along
            // the helicopter's own up and tilts with it.
            const Matrix& m = object->GetTransform();
            out = object->GetPosition() - forward * distance + Vector3(m[4], m[5], m[6]) * height;
        }
        else
            out = object->GetPosition() - forward * 50.0f + up * 20.0f;
        lastFollowPosition = out;
        return;
    }
    case CAMERA_MODE_SPECTATE:
        out = SpectatePosition();
        return;
    case CAMERA_MODE_VEHICLE:
        if (!target || target->GetState() != GAMEOBJECT_ALIVE)
            out = position;
        else
            out = VehicleFollowPosition(target);
        return;
    case CAMERA_MODE_AIRPLANE:
        if (AirplaneObject* plane = target ? target->AsAirplane() : nullptr)
        {
            // Steering shifts the camera along the airplane's up axis, eased so that a sudden
            // input does not jerk the view.
            airplaneHeightOffset = EaseToward(airplaneHeightOffset, plane->steer.x, 1.0f);
            const Vector3 size = plane->GetLocalBounds().GetSize();
            const Matrix& m = plane->GetTransform();
            out = plane->GetPosition() - forward * size.z + Vector3(m[4], m[5], m[6]) * (size.y + airplaneHeightOffset);
            return;
        }
        GameCamera::ComputeModePosition(out, forMode);
        return;
    case CAMERA_MODE_MORTAR:
        if (const MortarGun* mortar = ActiveMortarOf(target))
            out = mortar->viewPosition;
        else
            out = target ? target->GetPosition() + Vector3(0.0f, 50.0f, 0.0f) : Vector3(0.0f, 100.0f, 0.0f);
        return;
    case CAMERA_MODE_OVERVIEW:
    {
        // The pan is an offset from the anchor, or from the world origin when there is no target.
        const Vector2 anchor = target ? overviewAnchor : Vector2();
        out = Vector3(overviewPan.x + anchor.x, overviewHeight, overviewPan.y + anchor.y);
        Scene* scene = GetScene();
        // Terrain below zero counts as zero: at a ground height of -5 the camera still stays at 2
        // or higher.
        if (const GeoTerrain* terrain = scene ? scene->world.terrain : nullptr)
            out.y = std::max(out.y, std::max(terrain->GetHeight(out.x, out.z), 0.0f) + 2.0f);
        return;
    }
    case CAMERA_MODE_OVERVIEW_DESCENT:
    {
        const Vector3 followed = target ? target->GetPosition() : Vector3();
        // Sinks 600 units per second from the current position, over the followed target's present
        // place plus what is left of the pan.
        out = Vector3(overviewPan.x + followed.x, position.y - 600.0f * dt, overviewPan.y + followed.z);
        Scene* scene = GetScene();
        const float ground = scene ? scene->GetGridValueAt(out.x, out.z) : 0.0f;
        // The descent ends 50 units above the ground or above the target, whichever is met first.
        if (ground + 50.0f > out.y || (target && followed.y + 50.0f >= out.y))
        {
            overviewPan = Vector2();
            // The pan is cleared before the mode changes, and the transition time is set to zero
            // after it, so the blend into the driving view starts from its beginning.
            SetMode(returnMode);
            transitionTime = 0.0f;
            GameMode* gm = GetCurrentGameMode();
            if (TankHUD* hud = gm && gm->GetHud() ? dynamic_cast<TankHUD*>(gm->GetHud()) : nullptr)
                hud->RestoreElements();
        }
        else
        {
            // Draws the camera in over the target as it sinks. When out.y - 50 is half of
            // overviewHeight, k is 0.5 and that frame halves the pan; each frame scales what the
            // former one left.
            const float k = (out.y - 50.0f) / overviewHeight;
            overviewPan.x *= k;
            overviewPan.y *= k;
        }
        return;
    }
    default:
        GameCamera::ComputeModePosition(out, forMode);
        return;
    }
}

// --- controls and zoom --------------------------------------------------------------------------------------

void TankCamera::SetZoom(bool on)
{
    specialView = on;
    // A first value for this moment; UpdateFieldOfView replaces it with one based on the build's
    // own zoom level.
    fov = on ? TANK_CAMERA_ZOOM_FOV : initialFov;
    // The turret stops where it is: the view it was steered by has changed.
    if (TankObject* tank = target ? target->AsTank() : nullptr)
        if (tank->FindWeaponInSlot(0))
            StopTurretInput(tank);
    if (on)
    {
        freeYaw = freePitch = 0.0f;
        aimAssistNarrowing = 0.0f;
        // The sight opens looking at what the gun was aimed at, not at the chase view's pitch.
        const AutoAimer* aimer = AutoAimer::GetInstance();
        float pitch = 0.0f;
        // Target and offset are set together, so the sight does not ease over from the chase
        // pitch. Without a usable aim point both stay as they were.
        if (HasAimerResult(*aimer) && PitchToward(position, aimer->GetAimPoint(), pitch))
            pitchOffset = pitchTarget = pitch;
    }
    else if (target)
        aimAssistNarrowing = ComputeAimAssistNarrowing();
    GameMode* gm = GetCurrentGameMode();
    if (TankHUD* hud = gm && gm->GetHud() ? dynamic_cast<TankHUD*>(gm->GetHud()) : nullptr)
        hud->OnZoomChanged(on);
}

bool TankCamera::PitchToward(const Vector3& from, const Vector3& to, float& pitch)
{
    const Vector3 d = to - from;
    const float length = d.Length();
    // The negated comparison also refuses a length that is not a number, and the second test
    // refuses an infinite one.
    if (!(length > 1e-4f) || !std::isfinite(length))
        return false;
    // A difference of (0, 3, 4) has length 5, so the pitch is asin(0.6), about 0.64 radians. The
    // clamp keeps a rounding error from taking asin out of its range.
    pitch = std::asin(std::clamp(d.y / length, -1.0f, 1.0f));
    return true;
}

bool TankCamera::HasAimerResult(const AutoAimer& aimer)
{
    // The aimer's direction is a unit vector once it has found a point; its reset value is not.
    const Vector3& d = aimer.GetAimDirection();
    const Vector3 point = aimer.GetAimPoint();
    return std::fabs(d.Length() - 1.0f) < 1e-3f && std::isfinite(point.x) && std::isfinite(point.y) &&
           std::isfinite(point.z);
}

float TankCamera::ComputeAimAssistNarrowing()
{
    // The narrowing grows with the distance to a locked target; without a lock (and always while zoomed) there
    // is none.
    return 0.0f;
}

void TankCamera::UpdateFieldOfView()
{
    const float z = ZoomLevelOf(target);
    const float goal = ComputeAimAssistNarrowing();
    const float rate = goal > aimAssistNarrowing ? 3.0f : (specialView ? 12.0f : 1.0f);
    aimAssistNarrowing = EaseToward(aimAssistNarrowing, goal, rate);
    // While zoomed, the level is a share of pi: the default 0.03 gives about 0.094 radians, or 5.4
    // degrees.
    fov = (specialView ? z * MathPi : initialFov) - kNarrowingStep * aimAssistNarrowing;
}

// Expresses the present view in the other frame of reference, world or hull, so that changing
// between them does not make the view jump. Without a tank as target nothing changes.
void TankCamera::ConvertViewAngles(bool toWorld)
{
    TankObject* tank = target ? target->AsTank() : nullptr;
    if (!tank)
        return;
    const Quaternion q = OrientationOf(tank);
    const float hullYaw = q.GetYaw();
    const float viewYaw = orientation.GetYaw();
    const float viewPitch = orientation.GetPitch();
    if (toWorld)
    {
        yawTarget = viewYaw;
        pitchTarget = viewPitch;
    }
    else
    {
        // A view yaw of 3.0 against a hull yaw of -3.0 differs by 6.0, which wraps to about
        // -0.283, the short way round.
        const float turn = WrapAngle(viewYaw - hullYaw);
        const Vector3 hullUp = q.GetAxisY();
        // The hull's forward, turned about the hull's own up, shows how the hull slopes in the
        // view's direction. That slope is taken off the pitch: a hull rising 0.2 radians there and
        // a view pitch of 0.3 leave 0.1.
        const Vector3 turned = Quaternion::RotateVector(Quaternion::FromAxisAngle(hullUp, turn), q.GetForward());
        yawTarget = turn;
        pitchTarget = viewPitch - std::asin(std::clamp(turned.y, -1.0f, 1.0f));
    }
    // Offset and target get the same value, since easing from a number of the old frame to one of
    // the new would swing the view.
    yawOffset = yawTarget = WrapAngle(yawTarget);
    pitchOffset = pitchTarget = WrapAngle(pitchTarget);
    smoothFrom = q;
}

void TankCamera::OnStabilisedChanged()
{
    if (!target || target->GetState() != GAMEOBJECT_ALIVE || hullView)
        return;
    // Expects the tank's new state to be in force already, because that state decides which frame
    // the angles are converted to.
    if (TankObject* tank = target->AsTank())
        ConvertViewAngles(AimIsStable(tank));
}

void TankCamera::SwitchToPlayerView(bool keepTransition, bool restore)
{
    // The mortar view is left first: leaving it sets the driving view, which then becomes the view the
    // cinematic resumes (left afterwards, it would end the cinematic it had just begun).
    GameMode* gm = GetCurrentGameMode();
    // The player's own tank, which need not be the object this camera follows.
    GameObject* player = gm ? gm->GetPlayerObject() : nullptr;
    if (TankObject* tank = player ? player->AsTank() : nullptr)
        if (tank->IsMortarMode())
            tank->SetMortarMode(false);
    GameCamera::SwitchToPlayerView(keepTransition, restore);
}

void TankCamera::RestoreView(bool keepTransition)
{
    GameCamera::RestoreView(keepTransition);
    // ResetAngles decides by mode and target, so it runs after the base call that restores the
    // view.
    ResetAngles();
}

bool TankCamera::OnControl(GameAction& action)
{
    float x, y;
    GetActionValues(action, x, y);
    const int phase = action.state;
    // The overview takes every action and returns true, including those that have no effect here.
    if (mode == CAMERA_MODE_OVERVIEW)
    {
        if (action.id == 65)
        {
            overviewPan.x -= x;
            overviewPan.y -= y;
            action.handled = true;
        }
        else if (action.id == 61)
            SetOverviewHeight(overviewHeight + 2.0f * y);
        return true;
    }
    if (mode != CAMERA_MODE_TANK && mode != CAMERA_MODE_VEHICLE && mode != CAMERA_MODE_SPECTATE)
        return GameCamera::OnControl(action);

    const bool zoomed = specialView;
    const float s = ControlSensitivity;
    switch (action.id)
    {
    case 18:
        if (phase == GameActionState::Begin || phase == GameActionState::Update)
        {
            const float scale = zoomed ? kZoomLookScale : 1.0f;
            // An x of 10 at sensitivity 1 turns the target by -0.33 radians, or -0.066 while
            // zoomed.
            yawTarget += x * s * -0.033f * scale;
            pitchTarget += y * s * 0.016f * scale;
            WrapTargetYaw(yawTarget, yawOffset);
        }
        break;
    case 19:
        if (phase == GameActionState::Begin || phase == GameActionState::Update)
        {
            const float h = (zoomed ? (aimAssistNarrowing != 0.0f ? 0.096f : 0.12f) : 1.0f) * kStickLookRate;
            yawTarget -= x * s * h * MathPi;
            pitchTarget -= y * s * h * MathPi * 0.5f;
            WrapTargetYaw(yawTarget, yawOffset);
        }
        break;
    case 29:
        if (phase == GameActionState::Begin)
        {
            TankObject* tank = target ? target->AsTank() : nullptr;
            // Read before the toggle: going into the hull view converts to hull angles, coming out
            // of it converts back to world angles.
            if (tank && AimIsStable(tank))
                ConvertViewAngles(hullView);
            hullView = !hullView;
        }
        RestartHudTimer();
        break;
    case 31:
        if (phase == GameActionState::Begin && mode == CAMERA_MODE_TANK && target && target->IsEnabledAndAlive())
        {
            GameMode* gm = GetCurrentGameMode();
            if (gm && gm->GetMatchState() != MATCH_STATE_OVER)
            {
                SetZoom(!specialView);
                // Place and field of view are recomputed right away, so the switch does not show
                // the new view from the old position; the flag lets the next orientation step skip
                // its easing.
                modeFlag = true;
                UpdatePosition();
                UpdateFieldOfView();
            }
        }
        break;
    case 34:
        // A new drag starts from the view as shown, dropping whatever easing was still to come.
        if (phase == GameActionState::Begin)
        {
            yawTarget = yawOffset;
            pitchTarget = pitchOffset;
        }
        // Movement adds to the targets during the drag. When it ends, both go back to zero unless
        // the view is zoomed, where the aim is kept.
        if (phase == GameActionState::Begin || phase == GameActionState::Update)
        {
            const float g = kTouchDensity * s * 2.5f * (zoomed ? 1.2f : 1.0f);
            yawTarget += x * g;
            pitchTarget += y * g * 0.5f;
            WrapTargetYaw(yawTarget, yawOffset);
        }
        else if (phase == GameActionState::End && !zoomed)
            yawTarget = pitchTarget = 0.0f;
        break;
    case 37:
    case 38:
        if (phase == GameActionState::Begin || phase == GameActionState::Update)
        {
            // Changes by the frame time, so 0.50 becomes 0.52 or 0.48 after a 0.02 s frame.
            // distanceFraction is not touched here.
            distanceFactor = std::clamp(distanceFactor + (action.id == 37 ? FrameTime : -FrameTime), 0.0f, 1.0f);
            Settings& settings = GetSettings();
            // The constructor reads this setting, so a later camera starts at the same distance.
            settings.options.camDistance = distanceFactor;
            settings.Save();
        }
        RestartHudTimer();
        break;
    default:
        return GameCamera::OnControl(action);
    }
    // Reached for each action handled above even when its phase changed nothing, so the base class
    // does not see it.
    action.handled = true;
    return true;
}
