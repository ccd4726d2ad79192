#pragma once
// MineProjectile: one mine. It falls under gravity (a thrown one tumbling along its ballistic arc), lands on
// the first surface its fall ray meets and, when that belongs to a game object, rides along with it; it
// arms after a delay and grows its spike, then watches for enemy units within its trigger radius. A trigger,
// or the end of its lifetime, starts a one-second countdown with a blinking light; then the mine reports the
// body beneath it to its layer's contact handling, which hands the hit to the mode.
// States: 0 falling -> 1 landed (arming) -> 2 armed; losing the support (the carrier dies or leaves, the
// ground under it goes) makes it fall again. Owned by the live projectile list. Main thread only.
#include "SDK/GameObjects/Weapon/Projectile.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/math/Matrix.h"

class GameObject;
class Mesh;
class MineLayer;
class Texture2D;

constexpr float kMineGravity = 9.8f;           // m/s^2
constexpr float kMineThrowSpeed = 30.0f;       // m/s per unit of throw value
constexpr float kMineSpinPerThrow = 15.0f;     // rad/s per unit of throw value
constexpr float kMineCountdown = 1.0f;         // seconds of blinking before the explosion
constexpr float kMineBlinkRate = 15.0f;        // light changes per second
constexpr float kMineSpikeGrowth = 2.0f;       // spike scale gained per second once armed
constexpr float kMineSupportProbe = 0.1f;      // metres above and below the resting point tested for ground

enum MineState
{
    MINE_FALLING = 0,
    MINE_LANDED = 1,
    MINE_ARMED = 2,
};

class MineProjectile : public Projectile, public PSystemParent
{
public:
    // A throw value below 0 counts as 0 (a dropped mine).
    MineProjectile(float throwValue, const Vector3& position, const Vector3& direction);
    ~MineProjectile() override;

    // One step; the body beneath an exploding mine, else null.
    CollisionObject* Update() override;
    void Draw() override;
    // The layer's mine part gives the meshes and, for a thrown mine, the launch node.
    void SetGun(Weapon* newGun) override;
    // The carrier leaving lets the mine fall.
    void OnObjectRemoved(GameObject* object) override;
    void GetParentTransform(Matrix& out, PSystem* /*key*/) override { out = matrix; }

    // The segment against the physics world (the owner ignored); keeps the hit normal; the body hit or null.
    CollisionObject* RayTest(const Vector3& from, const Vector3& to);
    // Starts the final second (a trigger, or the end of the lifetime).
    void StartCountdown();

    float throwValue = 0.0f;
    bool dropped = true;
    float armDelay = 1.0f;      // seconds
    float lifetime = 40.0f;     // seconds
    float triggerRadius = 15.0f; // metres
    float countdownTime = kMineCountdown;
    int state = MINE_FALLING;
    float stateTimer = 0.0f; // seconds in the current state
    bool expiring = false;
    float blinkTimer = 0.0f; // seconds since the countdown started
    float spikeScale = 0.5f;
    GameObject* carrier = nullptr; // not owned; forgotten when it leaves
    Matrix relativeMatrix;
    Matrix matrix;
    Vector3 previousPosition;
    Vector3 startPosition;
    Vector3 startVelocity;
    Vector3 spinAxis;
    float spinAngle = 0.0f; // radians
    float spinRate = 0.0f;  // rad/s
    float heightOffset = 0.0f; // metres from the support to the mine's centre
    int ownerTeam = -1;        // the layer owner's team, kept for the trigger after the owner leaves
    Mesh* mineMesh = nullptr;  // the meshes are the mine part model's; not owned; any may be missing
    Mesh* lightOffMesh = nullptr;
    Mesh* lightOnMesh = nullptr;
    Mesh* spikeMesh = nullptr;
    Texture2D* mineTexture = nullptr; // not owned

private:
    void Land(CollisionObject* struck);
    void FallAgain();
    void SettleOrFollow();
    void CheckTrigger();
};
