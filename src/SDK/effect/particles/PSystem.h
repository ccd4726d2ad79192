#pragma once
// A running particle system: the live instance of a PConfig. It emits its groups' particles from the one
// particle pool, moves and ages them every update, emits child and pair particles, plays the
// configuration's sound, starts the screen drops, lights a short flash, and writes its particles for the
// particle renderer back to front. Created by game code, placed (SetPosition) or attached to an owner
// (SetEmitter), handed to AddEffect; the effect manager deletes it once it is no longer alive.
#include <cstdint>

#include "SDK/DataStructures/Array.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector3.h"

class Light;
class PConfig;
class PGroup;
class Particle;
class PSystem;

// Told when a particle system is destroyed.
class PSystemDeathObserver
{
  public:
    virtual void OnPSystemDeath(PSystem* system);
    virtual ~PSystemDeathObserver() = default;
};

// An owner that particle systems can be attached to. Its destructor detaches every effect still attached
// (each stops and forgets the parent), so a system never calls back into a dead owner.
class PSystemParent : public PSystemDeathObserver
{
  public:
    ~PSystemParent() override;
    // The owner's world transform that attached systems follow.
    virtual void GetParentTransform(Matrix& out, PSystem* key) = 0;
};

// Emission bookkeeping of one configuration group.
struct TSysGrp
{
    bool active = true;
    float timer = 0.0f; // seconds
    float spare = 0.0f;
    int32_t remaining = 0; // particles still to emit; -1 without end
    int32_t total = 0;     // the count drawn at reset
    float priorityAccumulator = 0.0f;
};

// Services a system calls outside the engine's particle code; unset ones do nothing.
struct PSystemHooks
{
    // The effect sound of that index at the position.
    void (*playEffectSound)(int32_t soundIndex, const Vector3& position) = nullptr;
    // Water drops on the camera lens.
    void (*addScreenDrops)(int32_t kind, int32_t count, float cooldown) = nullptr;
};
extern PSystemHooks g_psystemHooks;

// Sub-steps of one update and particles of one group per sub-step: bounds that keep a bad file or a
// long pause from stalling the frame.
constexpr int PSYSTEM_MAX_SUBSTEPS = 600;
constexpr float PSYSTEM_TIME_SKIP_STEP = 0.2f; // seconds
constexpr float PSYSTEM_FLASH_SECONDS = 0.25f;

class PSystem : public IEffect
{
  public:
    // A null configuration gives a system with no groups that never lives (spawners make none).
    PSystem(PConfig* configuration, const Vector3& direction);
    // Deletes the light, tells the parent and every observer, returns the particles to the pool.
    ~PSystem() override;

    void Update(float dt) override;
    void PrepareRender() override;
    bool IsAlive() override { return alive; }
    bool IsVisible() override { return visible || alwaysVisible; }
    int GetEffectType() override { return 1; }
    void OnParentDestroyed(PSystemParent* dying) override;
    int GetRenderPasses() override { return 2; }
    const void* GetSourceKey() const override { return config; }
    // Ten updates of dt / 10.
    virtual void Advance(float dt);

    void SetPosition(float x, float y, float z);
    // Attaches the system to a parent whose transform it follows from then on.
    void SetEmitter(PSystemParent* newParent, const Vector3& offset, const Vector3& localDir, bool carry);
    // Emission on, nothing left to emit: the system dies once its particles are gone.
    void Stop();
    void SetEmitting(bool on);
    void Restart();
    void SetSizeScale(float f);
    void SetTimeScale(float f);
    void SetAlpha(float a) { alpha = a; }
    void ResetGroupStates();
    void ComputeEmitterBasis();
    void CreateLight();
    // Emits one particle of group g at point; null when none was emitted.
    Particle* EmitParticle(int g, const Vector3& point, uint8_t cap, const Vector3* inherit = nullptr,
                           Particle* leader = nullptr);

    int CountParticles() const;
    Particle* FirstParticle() const { return particles; }

    PConfig* config = nullptr;
    Light* light = nullptr;
    bool alive = false;
    bool visible = false;
    bool alwaysVisible = false;
    bool hazeOnNorm = false;
    Vector3 position;
    Vector3 direction;
    Array<TSysGrp> groupStates;
    Particle* particles = nullptr;
    Matrix emitterBasis = Matrix::Identity;
    Matrix parentTransform = Matrix::Identity;
    float elapsed = 0.0f; // scaled seconds
    float timeSkipLeft = 0.0f;
    bool emitting = true;
    float soundCountdown = 0.0f;
    PSystemParent* parent = nullptr;
    Array<PSystemDeathObserver*> deathObservers;
    bool followParent = true;
    Vector3 localOffset;
    Vector3 localDirection{0.0f, 1.0f, 0.0f};
    bool carryParticles = false;
    // Several particles due in one step all start at the current position instead of along the path.
    bool noSpawnInterpolation = false;
    bool stopBelowZero = false;
    bool debrisTested = false;
    float sizeScale = 1.0f;
    float stopTimer = -1.0f; // seconds; positive counts down and ends emission
    float timeScale = 1.0f;
    // Emission rate over the configuration's (a boat's splash grows with its speed); 0 or less emits nothing.
    float rateScale = 1.0f;
    float alpha = 1.0f;
    bool arrowToggle = false;
    Vector3 boundsMin; // the particles' box after the last update
    Vector3 boundsMax;

  private:
    void EmitGroup(int g, const Vector3& oldPosition, float step);
    void EmitChildren(Particle* p);
    void UpdateBoundsAndOrder();
    void UpdateLight(float step);
    void ReleaseParticle(Particle* p);
};

// How many systems exist (tests).
int CountLiveParticleSystems();
// The squared distance from the scene camera, 0 without one.
float DistanceSqToCamera(const Vector3& p);
