#pragma once
// MortarGun: the tank's indirect-fire secondary. In mortar mode the first aim input walks an aim point along
// the barrel's horizontal bearing between 50 m and "lockDist_m"; a ring marker shows it on the ground and a
// mortar view (read by the tank camera) looks at it. A press, while the sky above the gun is clear, locks the
// aim point and starts a salvo: one shell per "seconds_per_round" until the clip is empty, while the reload
// already runs from the press. Shells (MortarProjectile) do not fly visibly: each waits out its flight time
// at a scattered point around the locked one and falls straight down there in its last 0.3 s. Enemy tanks
// are warned of every impact point when the shell leaves.
//
// The engine weapon's operations keep their engine names: IsReady (reloaded), SetTrigger (the press),
// UpdateShots (the per-step update), Render (the marker in pass 0), ResetState (ready, clip full).
// Main thread only.
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "SDK/GFX/RingMarker.h"
#include "SDK/Physics/CollisionBits.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/math/Color.h"
#include "SDK/math/Quaternion.h"
#include "SDK/math/Vector2.h"

constexpr float kMortarMinRange = 50.0f;          // metres
constexpr float kMortarStartRange = 100.0f;       // metres
constexpr float kMortarLongRange = 400.0f;        // metres: a longer "lockDist_m" is a long-range mortar
constexpr float kMortarRangeSpeed = 50.0f;        // metres per second of full aim input
constexpr float kMortarLongRangeSpeed = 100.0f;   // metres per second, long-range mortar
constexpr float kMortarViewDistance = 20.0f;      // metres above the gun
constexpr float kMortarLongViewDistance = 100.0f; // metres back up the line of sight
constexpr float kMortarSkyCheckInterval = 1.0f;   // seconds between two sky checks while ready
constexpr float kMortarSkyCheckHeight = 1000.0f;  // metres of clear sky asked for above the gun
constexpr uint16_t kMortarSkyCheckMask = kCollisionSightMask;

// Refuses the owner's bodies (and a missing body), accepts all else: the sky check must not see the gun's
// own tank.
class detectObjectTest : public RayTestCollisionTestAcceptHandler
{
public:
    explicit detectObjectTest(GameObject* ownerObject) : owner(ownerObject) {}
    bool Accept(PhysicsBody* body) override;
    GameObject* owner;
};

class MortarGun : public ProjectileGun
{
    KV_RCLASS_DECLARE(MortarGun, ProjectileGun)

public:
    explicit MortarGun(WeaponCfg* config = nullptr);

    // --- engine weapon operations -------------------------------------------------------------------------
    bool IsReady() override;
    // A press while idle and reloaded locks the aim point and starts a salvo when the sky is clear; releases
    // do nothing.
    void SetTrigger(bool pressed) override;
    void UpdateShots() override;
    void Render(int pass) override;
    void ResetState() override;
    int GetFireKind() override { return 3; }
    WeaponMount GetMount() const override { return WeaponMount::SecondaryPart; }
    bool IsSalvoActive() override { return firing != 0; }
    // A peer's shell: at the given point, not replicated.
    bool FireAt(const Vector3& position, const Vector3& velocity) override;
    void HandleProjectileContact(Projectile* projectile) override;
    void DrawProjectile(Projectile* /*projectile*/, int /*pass*/) override {}

    // --- the mortar's own operations ----------------------------------------------------------------------
    bool IsLineOfFireClear() const { return lineOfFireClear; }
    virtual void OnSalvoStep() {}
    virtual void SpawnMuzzleEffect();
    virtual void FireShell(const Vector3& targetPoint, bool replicate);
    virtual void ResetAim();
    virtual void UpdateAimRange();
    virtual void UpdateMortarView(bool instant);
    virtual void SetAimInput(const Vector2& input) { aimInput = input; }
    virtual void SetMortarMode(bool on);
    virtual void ToggleMortarMode() { SetMortarMode(!mortarMode); }
    // In mortar mode, unless the gun fires at a target object (a computer gunner's).
    virtual void DrawTargetMarker();
    virtual Vector3 GetViewPosition() { return viewPosition; }
    virtual Quaternion GetViewOrientation() { return viewOrientation; }
    // The ray 1000 m up from the gun with the owner's bodies ignored; remembers and returns whether it is clear.
    bool CheckLineOfFire();
    // A computer gunner's mortar, once per step with its weapon AI's target (null: none). The object becomes
    // the gun's target; while it is alive and its point in "bulletTTL_s" (position + velocity x flight
    // time) lies within the range limits, a loaded gun enters mortar mode and fires a salvo there; mortar
    // mode ends with the salvo. Without a target an idle gun leaves mortar mode.
    void EngageTarget(GameObject* object);
    // Where a shell fired now at the object comes down (before the scatter).
    Vector3 PredictImpactPoint(GameObject* object) const;
    // That point lies within the range limits (over the ground, from the gun).
    bool InReach(GameObject* object) const;

    // Marker colours, program-wide; every ResetAim rewrites them.
    static Color readyColour;
    static Color blockedColour;
    static Color reloadingColour;
    static Color salvoColour;

    Vector3 targetPoint;
    float scatterRadius = 0.0f; // metres; never below 0
    float minRange = kMortarMinRange;
    float maxRange = 0.0f;
    float range = kMortarStartRange;
    float rangeSpeed = kMortarRangeSpeed;
    Vector3 aimPoint;
    Vector3 bearing{0.0f, 0.0f, 1.0f}; // unit, horizontal
    Vector2 aimInput;
    bool mortarMode = false;
    bool checkLineOfFire = true;
    bool longRange = false;
    float viewDistance = kMortarViewDistance;
    Vector3 viewPosition;
    Quaternion viewOrientation{-0.70710677f, 0.0f, 0.0f, 0.70710677f}; // looking straight down
    bool lineOfFireClear = true;
    float lineOfFireTimer = kMortarSkyCheckInterval; // seconds
    RingMarker marker;

private:
    void SetMarkerColour(const Color& colour) { marker.colour = colour; }
};
