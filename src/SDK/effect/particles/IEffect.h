#pragma once
// Managed effects and the effect manager. Every short-lived effect of a match (particle systems, debris,
// way-point markers) is an IEffect handed to AddEffect; from then on the manager owns it: it updates the
// live effects once per frame, keeps them sorted by squared camera distance (nearest first), lets the
// visible ones write their geometry back to front, and deletes those that report they are no longer alive.
// Main thread only; the manager is free functions over static state, not an object.
//
// States: constructed (owned by its creator) -> pending (AddEffect) -> live (next FlushEffectQueues) ->
// dying (not alive after an update, or RemoveEffectsWithKey) -> deleted (next flush).
#include <cstdint>

class PSystemParent;

class IEffect
{
  public:
    IEffect();
    // An effect deleted by hand (tests, owners of systems never handed over) leaves the manager's lists,
    // so no list keeps a dangling node.
    virtual ~IEffect();
    IEffect(const IEffect&) = delete;
    IEffect& operator=(const IEffect&) = delete;

    virtual void Update(float dt) { (void)dt; }
    virtual void Hook2(int32_t value) { (void)value; }
    virtual void Render() {}
    virtual void PrepareRender() {}
    virtual bool IsAlive() { return false; }
    virtual bool IsVisible() { return false; }
    virtual int GetEffectType() { return 0; }
    virtual void OnParentDestroyed(PSystemParent* parent) { (void)parent; }
    // Bit 1: the effect draws itself in Render; bit 2: its particles go into the particle batch.
    virtual int GetRenderPasses() { return 2; }
    // The shared resource the effect was built from (a particle system's configuration): what
    // RemoveEffectsWithKey compares.
    virtual const void* GetSourceKey() const { return nullptr; }

    IEffect* next = nullptr;
    IEffect* prev = nullptr;
    float distanceSq = 0.0f; // squared distance to the current camera
    int32_t id = 0;          // serial number of the process-wide effect counter

    // The counter's next value (tests reset it).
    static int32_t s_nextId;
    // One of the manager's two list ends, never managed itself.
    bool sentinel = false;
};

// Squared distances (units^2).
constexpr float EFFECT_NEAR_SPLIT_SQ = 62500.0f;         // 250 units
constexpr float EFFECT_DEFAULT_MAX_DISTANCE_SQ = 562500.0f; // 750 units
constexpr float EFFECT_RICH_MAX_DISTANCE_SQ = 2250000.0f;   // 1,500 units, on the richest detail levels

// Queues e for linking at the next flush; an effect already pending, live or dying is not queued again.
void AddEffect(IEffect* e);
// Updates every live effect with FrameTime, queues the dead for deletion, then sorts.
void UpdateEffects();
// Farthest to nearest: PrepareRender of every visible, alive effect.
void PrepareEffects();
// Farthest to nearest: Render of the effects sharing a bit with passMask, visible, below the maximum
// distance, and in the near set (at most 250 units) or the far set as asked. Device states are restored.
void RenderEffects(int passMask, bool nearSet);
// Bubble sort of the live list by distanceSq, ascending; equal distances keep their order.
void SortEffectsByDistance();
// Deletes the dying, links the pending at the front, sorts. Both queues are empty afterwards.
void FlushEffectQueues();
// Queues for deletion every live effect whose source key is key (pending effects are not examined).
void RemoveEffectsWithKey(const void* key);
// OnParentDestroyed(parent) on every live, pending and dying effect.
void DetachEffectsFromParent(PSystemParent* parent);
// Deletes every managed effect at once.
void DeleteAllEffects();

// The maximum effect distance, squared (game initialisation raises it on rich detail levels).
float GetMaxEffectDistanceSq();
void SetMaxEffectDistanceSq(float value);
// The squared distance the effects are measured against at the given detail level (lower is richer).
float MaxEffectDistanceSqForDetail(int detailLevel);

// Inspection (tests, debug panels).
bool IsEffectPending(const IEffect* e);
bool IsEffectLive(const IEffect* e);
bool IsEffectDying(const IEffect* e);
// The live effects from nearest to farthest: the first (null when none) and the one after e (null at the end).
IEffect* FirstLiveEffect();
IEffect* NextLiveEffect(const IEffect* e);
int32_t GetLiveEffectCount();
// Pending and live effects together.
int32_t GetManagedEffectCount();
