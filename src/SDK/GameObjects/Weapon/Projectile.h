#pragma once
// Projectile: one shot of a game-layer gun (shell, mortar round, rocket, mine). Shots are light records,
// not game objects: the gun that fired one advances it with Update once per fixed step, and each step casts
// a ray from the old to the new position through the physics world. A projectile carries a point light
// (from its params), a trail that the bullets drawer draws, and optionally the shared bullet model.
//
// Ownership: the gun (game layer) creates and deletes its projectiles; params, gun and the ignored object
// are not owned. Params must be set before the first Update: the light radius is read every step.
#include "SDK/Graphics/LightManager.h"
#include "SDK/Physics/CollisionBits.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/math/Color.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class CollisionObject;
class GameObject;
class Model;
class ProjectileParamsView;
class Weapon;

// Priority of a projectile's light in the light manager (the largest 32-bit signed value).
constexpr int32_t kProjectileLightPriority = 2147483647;
// Probe length past the terrain surface inside a tunnel entrance (metres).
constexpr float kProjectileTunnelProbe = 0.1f;

class Projectile
{
public:
    // Position and launch position = position; direction = velocity / speed; life = the time to cross the
    // current terrain's width (or the world's, without a terrain; never unbounded, see the .cpp).
    Projectile(const Vector3& position, const Vector3& velocity);
    // Takes the light out of the light manager when it was added.
    virtual ~Projectile();
    Projectile(const Projectile&) = delete;
    Projectile& operator=(const Projectile&) = delete;

    // One step of flight: returns the collision object hit (also when passing through it), else null.
    virtual CollisionObject* Update();
    // The shared model at the projectile, when it is loaded and in front of the camera.
    virtual void Draw();
    // A non-null argument replaces the params; then trail colour and light follow the params.
    virtual void SetParams(ProjectileParamsView* newParams);
    // With a gun: aimed = its configuration's "weaponAimingType" is 2.
    virtual void SetGun(Weapon* newGun);
    virtual void Hook5(void* /*arg*/) {}
    // An object left the match (its gun passes the news on); nothing in the base, whose pointers to objects
    // are only compared, never followed.
    virtual void OnObjectRemoved(GameObject* /*object*/) {}

    void SetIgnoreObject(GameObject* object) { ignoreObject = object; }
    bool IsLightAdded() const { return m_lightAdded; }

    // The shared bullet model: loaded by the first projectile and kept for the run; null after ResetModels
    // until the next projectile loads it again.
    static Model* GetSharedModel();

    Light light;
    Vector3 position;
    Vector3 launchPosition;
    ProjectileParamsView* params = nullptr; // not owned
    GameObject* ignoreObject = nullptr;     // the shooter; not owned
    Weapon* gun = nullptr;                  // not owned
    Vector3 velocity;
    Vector3 direction;
    float life = 0.0f;        // seconds left; may fall below 0, the gun decides what an expired shot does
    float lifeAtStart = 0.0f; // seconds
    bool aimed = false;
    const Color* trailColour = nullptr; // the params' colour; null: the drawer's default
    PhysicsCollisionInfo collision;     // the last ray result
    bool hit = false;
    Vector3 hitNormal;
    Vector3 impactDirection;
    int32_t subStepCount = 1; // for the game layer's projectile kinds
    uint16_t collisionMask = kCollisionEverything;
    bool flag = true; // for the game layer's projectile kinds
    // Head corners (fixed at launch): -x, +x, -y, +y; then the corner offsets added to the current
    // position for the trail's tail: -x, +x, -y, +y.
    Vector3 trailCorners[8];
    float penetrationUsed = 0.0f;                // advanced by the gun
    CollisionObject* lastPenetrated = nullptr;   // advanced by the gun; not owned
    // Non-zero: the shot is followed in the log (a network trace's number for it); its gun and the match log
    // what it strikes and why it ends.
    int32_t traceNumber = 0;

private:
    bool m_lightAdded = false;
};

// Trail corners of a shot at `position` flying along unit `direction`: the frame whose forward axis (-Z) is
// the direction, without roll, turned by pi/4 about it; head corners scaled by headScale, offsets by
// offsetScale. Shared by projectiles and tests.
void ComputeTrailCorners(const Vector3& position, const Vector3& direction, float headScale, float offsetScale,
                         Vector3 out[8]);
