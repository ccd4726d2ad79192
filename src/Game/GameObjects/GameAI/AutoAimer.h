#pragma once
// AutoAimer: where the player's tank aims. Once per match step (after the actors) it looks through the
// match camera at what the camera follows and puts the aim point where the camera's view ray first meets
// something solid that is not the tank itself or a friend; the tank turns its gun toward that point.
// The target lock (searching a cone for an enemy, keeping it, the player's offset input) is not built
// yet: target stays null. One instance, made on first use; main thread only.
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/math/Vector2.h"
#include "SDK/math/Vector3.h"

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

// Rays of the aim, world units, and their collision masks.
constexpr float AUTO_AIM_RAY_LENGTH = 300.0f;
constexpr float AUTO_AIM_FAR_RAY_LENGTH = 1500.0f;
constexpr uint16_t AUTO_AIM_RAY_MASK = 0x6C0;
constexpr uint16_t AUTO_AIM_FAR_RAY_MASK = 0x640;

class AutoAimer
{
public:
    static AutoAimer* GetInstance();
    virtual ~AutoAimer() = default;

    // No lock, no input, aim direction (1, 1, 1), aim point at the origin.
    void Reset();
    // Nothing without a match camera or in the free-fly camera; with a camera that follows no object the
    // lock is dropped; otherwise the aim point and direction are found and handed to the followed object
    // (SetPointingTarget).
    void Update();
    // The look input of the camera while a lock exists (none yet: kept for the lock).
    void AddAimInput(float yaw, float pitch);
    Vector3 GetAimPoint() const { return aimPoint; }
    const Vector3& GetAimDirection() const { return aimDirection; }
    // Forgets the object as target (returns it).
    virtual GameObject* OnObjectRemoved(GameObject* object);

    GameObject* target = nullptr;     // the locked object; null without a lock
    GameObject* lastTarget = nullptr; // the last dropped lock
    Vector2 pendingInput;             // radians (yaw, pitch)
    Vector2 aimOffset;
    Vector2 smoothedOffset;
    Vector3 aimDirection{1.0f, 1.0f, 1.0f};
    Vector3 aimPoint;

private:
    AutoAimer() { Reset(); }
};
