#pragma once
// Particle systems as their owners see them: the owner interfaces (PSystemDeathObserver, PSystemParent) and
// the least of PSystem that game objects use today: the emitter attachment, emission switches and the
// bookkeeping fields owners set. The particles themselves, the configuration files and the effect manager
// grow here later; until then a system never dies on its own: its owner or a test deletes it.
#include <cstdint>

#include "SDK/DataStructures/Array.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector3.h"

class PConfig;
class PSystem;

// Told when a particle system is destroyed.
class PSystemDeathObserver
{
  public:
    virtual void OnPSystemDeath(PSystem* system);
    virtual ~PSystemDeathObserver() = default;
};

// An owner that particle systems can be attached to. Its destructor detaches every system still attached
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
    float timer = 0.0f;    // seconds
    float spare = 0.0f;
    int32_t remaining = 0; // particles still to emit; -1 without end
    int32_t total = 0;     // the count drawn at reset
    float priorityAccumulator = 0.0f;
};

class PSystem
{
  public:
    // The configuration is shared and not owned; groupCount sizes the group states.
    PSystem(PConfig* configuration, const Vector3& direction, int groupCount = 1);
    // Tells the parent and every death observer.
    virtual ~PSystem();
    PSystem(const PSystem&) = delete;
    PSystem& operator=(const PSystem&) = delete;

    void SetPosition(float x, float y, float z);
    // Attaches the system to a parent whose transform it follows from then on.
    void SetEmitter(PSystemParent* newParent, const Vector3& offset, const Vector3& localDir, bool carry);
    // Emission on, nothing left to emit: the system dies once its particles are gone.
    void Stop();
    void SetEmitting(bool on);
    // When the parent is this system's own: stops and forgets it.
    void OnParentDestroyed(PSystemParent* dying);

    PConfig* config = nullptr;
    Vector3 position;
    Vector3 direction;
    Array<TSysGrp> groupStates;
    bool emitting = true;
    PSystemParent* parent = nullptr;
    Array<PSystemDeathObserver*> deathObservers;
    bool followParent = true;
    Vector3 localOffset;
    Vector3 localDirection{0.0f, 1.0f, 0.0f};
    bool carryParticles = false;
    // Several particles due in one step all start at the current position instead of along the path.
    bool noSpawnInterpolation = false;
    float sizeScale = 1.0f;
    float stopTimer = -1.0f; // seconds; positive counts down and ends emission
};

// Every live system attached to the parent forgets it and stops.
void DetachEffectsFromParent(PSystemParent* parent);
// How many systems are alive (tests).
int CountLiveParticleSystems();
