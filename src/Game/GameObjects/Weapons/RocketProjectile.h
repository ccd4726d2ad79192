#pragma once
// RocketProjectile: one rocket. It accelerates from the shooter's speed toward a quarter of the launcher's
// "bulletSpeed_mpers" (rate 6 per second) and, when guided, turns every step toward a point 30 to 100 m
// ahead of its projection on the gunner's current aim line, at "bulletLerp" per second; unguided, or once the
// shooter has left the match, it flies straight. Each step tests the ray from its last position to three
// steps ahead; the launcher's contact handling (the cannon's) decides what a hit does.
// Owned by the live projectile list; its flame and smoke belong to the effect manager and follow the rocket
// as their parent until it is deleted.
#include "SDK/GameObjects/Weapon/Projectile.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/math/Matrix.h"

class Mesh;
class Model;
class RocketLauncher;

constexpr const char* kRocketModelFile = "data/models/weapons/rocket.POD";
constexpr const char* kRocketFireEffect = "rocket_fire.psc";
constexpr const char* kRocketTrailEffect = "rocket_trail1.psc";
constexpr float kRocketSteerReach = 5000.0f;  // metres: the first steering point straight ahead
constexpr float kRocketAimLineLength = 3000.0f; // metres
constexpr float kRocketLeadMin = 30.0f;        // metres ahead of the projection on the aim line
constexpr float kRocketLeadMax = 100.0f;       // metres
constexpr float kRocketAcceleration = 6.0f;    // share of the missing speed gained per second
constexpr float kRocketLifeFactor = 4.0f;      // times the engine projectile's time to live
constexpr float kRocketTrailDelay = 0.1f;      // seconds of flight before the smoke starts
constexpr float kRocketDrawDepth = 300.0f;     // metres in front of the camera

class RocketProjectile : public Projectile, public PSystemParent
{
public:
    RocketProjectile(const Vector3& position, const Vector3& velocity);
    ~RocketProjectile() override;

    CollisionObject* Update() override;
    void Draw() override;
    void SetGun(Weapon* newGun) override;
    // The launcher's owner leaving ends the guidance for good.
    void OnObjectRemoved(GameObject* object) override;
    virtual float GetTopSpeed();
    // A mesh whose texture is not loaded yet gets its model's textures loaded.
    virtual void SetRocketMesh(Mesh* mesh);

    void GetParentTransform(Matrix& out, PSystem* key) override;
    void OnPSystemDeath(PSystem* system) override;

    // The shared rocket model: loaded by the first rocket and kept for the run; null after ResetModels until the
    // next rocket loads it again.
    static Model* GetSharedModel();

    RocketLauncher* launcher = nullptr; // not owned
    float speed = 0.0f;                 // m/s
    Vector3 steerTarget;
    Vector3 previousPosition;
    Mesh* rocketMesh = nullptr; // not owned
    Matrix matrix;
    PSystem* fireEffect = nullptr;  // not owned; null when missing or dead
    PSystem* trailEffect = nullptr; // not owned; null when missing or dead

private:
    PSystem* MakeEffect(const char* name, bool emitting);
    // The bullets drawer's streak: the ammunition's tracer length behind the rocket.
    void UpdateTracer();
    void UpdateTrail();
};
