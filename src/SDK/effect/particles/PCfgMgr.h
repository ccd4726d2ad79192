#pragma once
// The process-wide cache of particle configurations: each "data/FX/<name>" file is read once on first
// request and its PConfig shared, read-only, by every system made from it. A fixed table of 1,024 entries;
// entries stay until the process ends (Reset empties the table for tests and unload).
#include <cstdint>

#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/PConfig.h"

constexpr int PCFG_TABLE_SIZE = 1024;

class PCfgMgr
{
  public:
    // The configuration of "data/FX/<name>", read on first use. Null for a null or empty name, a name with
    // ".." or one that does not fit the 128-character path, a missing file (not remembered: a later call
    // tries again), or a full table ("Expression: p>=0"). A file with text errors is kept as far as read.
    static PConfig* GetConfig(const char* name);
    // Adds (or finds) a configuration of that name without a file behind it: effects made in code.
    static PConfig* Register(const char* name);
    // The cached configuration of that name, or null; never reads a file.
    static PConfig* GetKnown(const char* name);
    // The index of the entry holding name (exact comparison), or -1.
    static int FindEntry(const char* name);
    // Entries in use.
    static int GetCount();
    // Frees every configuration (tests, unload). Systems made from them must be gone.
    static void Reset();
};

// Deletes every pending and live effect (unload, tests): DeleteAllEffects under its older name.
inline void ClearEffects()
{
    DeleteAllEffects();
}
