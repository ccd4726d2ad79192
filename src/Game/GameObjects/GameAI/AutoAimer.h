#pragma once
// AutoAimer: where the player's tank aims. Once per match step (after the actors) it looks through the
// match camera at what the camera follows. With the auto-aim option on and the gun within 10 degrees of the
// view it locks the best enemy inside a 20-degree cone of the view (nearest first, then the smaller yaw
// deviation), keeps the lock while the enemy stays inside a wider window around the view, and aims at the
// enemy's upper centre (led by 0.2 s when it moves faster than 2 units/s) shifted by the player's look input.
// Without a lock the aim point is where the camera's view ray first meets something solid that is not the
// tank itself or a friend. The tank turns its gun toward the aim point. One instance, made on first use;
// main thread only.
#include "SDK/Physics/CollisionBits.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/math/Vector2.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class GameObject;
class PhysicsBody;

// Ray filter of the aim: the shooter itself, friends and neutral objects do not stop the ray; bodies of no
// object (terrain, the static world) do.
class autoLockTargetTest : public RayTestCollisionTestAcceptHandler
{
public:
    explicit autoLockTargetTest(GameObject* shooterObject) : shooter(shooterObject) {}
    bool Accept(PhysicsBody* body) override;

    GameObject* shooter;
};

// The lock: search cone (full angle in yaw and in pitch, radians), the windows in target half sizes, the
// acquire range factor on the squared range, the lead of a fast target and the easing of the look offset.
constexpr float AUTO_AIM_SEARCH_CONE = 0.3490658f; // 20 degrees
constexpr float AUTO_AIM_ZOOM_WINDOW = 0.7f;       // all windows shrink while zoomed
constexpr float AUTO_AIM_ACQUIRE_WINDOW = 1.2f;
constexpr float AUTO_AIM_KEEP_LATERAL = 1.6f;
constexpr float AUTO_AIM_KEEP_VERTICAL = 1.8f;
constexpr float AUTO_AIM_RANGE_SQ_FACTOR = 1.5f;
constexpr float AUTO_AIM_SCORE_DIVISOR = 50.0f;
constexpr float AUTO_AIM_LEAD_TIME = 0.2f;  // seconds
constexpr float AUTO_AIM_LEAD_SPEED = 2.0f; // units per second; slower targets are not led
constexpr float AUTO_AIM_OFFSET_RATE = 6.0f; // per second

// Rays of the aim, world units, and their collision masks. On a weak machine (graphics quality tier above
// AUTO_AIM_WEAK_TIER) the view ray is the short one.
constexpr float AUTO_AIM_RAY_LENGTH = 300.0f;
constexpr float AUTO_AIM_WEAK_RAY_LENGTH = 100.0f;
constexpr int32_t AUTO_AIM_WEAK_TIER = 1;
constexpr float AUTO_AIM_FAR_RAY_LENGTH = 1500.0f;
constexpr uint16_t AUTO_AIM_RAY_MASK = kCollisionSightMask;
constexpr uint16_t AUTO_AIM_FAR_RAY_MASK = kCollisionSightMaskNoTerrain;

class AutoAimer
{
public:
    static AutoAimer* GetInstance();
    virtual ~AutoAimer() = default;

    // No lock, no input, aim direction (1, 1, 1), aim point at the origin.
    void Reset();
    // Nothing without a match camera of kind 0 or in the free-fly camera; with a camera that follows no
    // object the lock is dropped; otherwise the aim point and direction are found and handed to the followed
    // object (SetPointingTarget). A followed object without a weapon aims from its own position along the
    // camera's view. A zero-length aim keeps the previous direction.
    void Update();
    // The camera's look input while a lock exists (radians); it moves the aim off the locked target.
    void AddAimInput(float yaw, float pitch);
    // The enemy of the shooter with local bounds, attackable and alive, within range (squared distance up to
    // 1.5 range squared) and inside the cones and the acquire window around the view direction, seen from the
    // camera with no other body in the way; the lowest score (distance cubed / 50) wins, then the smaller yaw
    // deviation, then the later object. Null when none.
    GameObject* FindTarget(GameObject* shooter, const Vector3& view, float yawCone, float pitchCone, float range);
    // aimPoint at the target's upper centre (led when it moves fast) and aimDirection from the shooter's
    // first weapon's muzzle to it.
    void AimAtTarget(GameObject* target, GameObject* shooter);
    Vector3 GetAimPoint() const { return aimPoint; }
    const Vector3& GetAimDirection() const { return aimDirection; }
    // Forgets the object as target (returns it).
    virtual GameObject* OnObjectRemoved(GameObject* object);
    // Lets go of the locked target (kept as the last one); nothing without a lock.
    void ClearLock()
    {
        if (target)
            DropLock();
    }

    GameObject* target = nullptr;     // the locked object; null without a lock
    GameObject* lastTarget = nullptr; // the last dropped lock
    Vector2 pendingInput;             // radians (yaw, pitch)
    Vector2 aimOffset;
    Vector2 smoothedOffset;
    Vector3 aimDirection{1.0f, 1.0f, 1.0f};
    Vector3 aimPoint;

private:
    AutoAimer() { Reset(); }
    void DropLock();
    // The view ray's length for the shooter: its auto-aim range, capped by the machine's tier.
    static float ViewRayLength(GameObject* shooter);
};
