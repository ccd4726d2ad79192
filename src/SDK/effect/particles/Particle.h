#pragma once
// One particle of a particle system and the fixed pool all particles come from. A particle carries its
// animated properties as tracks of keys drawn at emission from its group's components, packed into one
// 2,816-byte store and evaluated with forward-only cursors (its age only grows).
#include <cstdint>

#include "SDK/effect/particles/PConfig.h"
#include "SDK/math/Vector3.h"

class PSystem;

// A float key: linear from the previous key to this one.
struct TPKfloat
{
    float time;
    float value;
    float invStep; // 1 / (time - previous time); 0 for equal times
    float diff;    // value - previous value
};
static_assert(sizeof(TPKfloat) == 16);

struct TPKcolor
{
    float time;
    uint8_t rgba[4];
    float invStep;
};
static_assert(sizeof(TPKcolor) == 12);

constexpr int PARTICLE_KEY_STORE_BYTES = PARTICLE_KEY_SLOTS * int(sizeof(TPKfloat)); // 2,816

class Particle
{
  public:
    // Fresh state for group g: tracks drawn, cursors at their first real key, life drawn, animation chosen.
    void Init(PGroup* g);
    // Draws every track from the group's components. False (nothing written past the store) when the
    // tracks do not fit, which loaded configurations never ask for.
    bool BuildTracks();
    float EvaluateTrack(int type, float t);
    // Channels interpolated linearly and truncated.
    void EvaluateColor(float t, uint8_t out[4]);
    // One step of step seconds (already scaled by the system's time scale).
    void Update(float step, float timeScale);

    Particle* next = nullptr;
    bool alive = false;
    uint8_t cap = 255;
    PSystem* owner = nullptr;
    PGroup* group = nullptr;
    Vector3 position;
    Vector3 direction{0.0f, 1.0f, 0.0f};
    float rotation = 0.0f;     // radians
    float maskRotation = 0.0f; // radians
    float size = 0.0f;
    float aspect = 1.0f;
    alignas(16) uint8_t keyStore[PARTICLE_KEY_STORE_BYTES];
    TPKfloat* tracks[TPK_COUNT] = {};
    TPKfloat* cursors[TPK_COUNT] = {};
    TPKfloat* trackEnds[TPK_COUNT] = {}; // the last key of each track
    TPKcolor* colorTrack = nullptr;
    TPKcolor* colorCursor = nullptr;
    TPKcolor* colorEnd = nullptr;
    float age = 0.0f;  // 0 at birth, 1 at death
    float rate = 1.0f; // 1 / life in seconds
    float ageSeconds = 0.0f;
    int32_t animId = 0;
    float animCycles = 0.0f;
    float childTimer = 0.0f; // seconds
    bool emitChild = false;
    int32_t childCount1 = 0;
    int32_t childCount2 = 0;
    float alpha = 1.0f;
    bool arrowSide = false;
    float distanceSq = 0.0f;
    Particle* leader = nullptr;
    Particle* follower = nullptr;
};

constexpr int PARTICLE_POOL_SIZE = 8192;

// All particles of all systems: one block, a free list through the records' next fields (records are built
// the first time they are handed out).
class ParticlePool
{
  public:
    ParticlePool();
    ~ParticlePool();
    ParticlePool(const ParticlePool&) = delete;
    ParticlePool& operator=(const ParticlePool&) = delete;

    // The head of the free list, counted; null when all are in use.
    Particle* Acquire();
    void Release(Particle* p);
    int InUse() const { return inUse; }

    static ParticlePool* Get();

  private:
    Particle* records = nullptr; // room for PARTICLE_POOL_SIZE; the first `made` are built
    Particle* freeList = nullptr;
    int made = 0;
    int inUse = 0;
};

// Creates the pool when missing (the menu screen's first loading step; systems create it on first use).
void CreateParticlePool();
// Deletes the pool; every system must be gone (tests).
void DestroyParticlePool();

// Alive particles of visible systems this frame: the scene zeroes it, systems add to it, the particle
// renderer sizes its buffer by it.
extern int32_t g_frameParticleCount;
