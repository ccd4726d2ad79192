#pragma once
// Particle configurations by name and the effect manager's intake. Today the least that owners of
// effects use: a configuration exists for every "data/FX/<name>" file and carries its base scale and
// group count (the file's contents are read once the particle system itself is built here); AddEffect
// hands a system to the manager, which owns it from then on.
#include <cstdint>

#include "SDK/Strings/String.h"

class PSystem;

// One particle configuration, shared by every system made from it. Owned by PCfgMgr.
class PConfig
{
  public:
    String name;
    float sizeScale = 1.0f; // base scale of the systems made from it
    int32_t groupCount = 1;
};

class PCfgMgr
{
  public:
    // The configuration of "data/FX/<name>", loaded on first use; null for a missing file or a name that
    // leaves the folder. A missing file is not remembered, so a later call tries again.
    static PConfig* GetConfig(const char* name);
    // Adds (or finds) a configuration of that name without a file behind it: effects made in code.
    static PConfig* Register(const char* name);
    // Frees every configuration (tests, unload). Systems made from them must be gone.
    static void Reset();
};

// Hands a system to the effect manager, which owns and finally deletes it. A system already pending is
// not added twice.
void AddEffect(PSystem* effect);
// Moves the pending systems into the live list.
void FlushEffectQueues();
// Whether the system waits in the pending queue.
bool IsEffectPending(const PSystem* effect);
// Pending and live systems together.
int32_t GetManagedEffectCount();
// Deletes every pending and live system (unload, tests).
void ClearEffects();
