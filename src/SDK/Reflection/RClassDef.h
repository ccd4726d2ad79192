#pragma once
// One registered class: its name, its id, the ids of its direct bases and the names of bases that were not
// registered yet when it was. Records are owned by RClassManager; callers keep pointers to them for the run.
#include <cstdint>

class RObject;
using RClassFactory = RObject* (*)();

// Reflected classes name at most this many direct bases.
constexpr int RCLASS_MAX_BASES = 7;
// Slots kept per record (one more than the bases a registration may name).
constexpr int RCLASS_BASE_SLOTS = 8;

struct RClassDef
{
    char* name = nullptr;       // heap copy of the registered name
    uint16_t nameSum = 0;       // sum of the name's characters as signed bytes, truncated; 0 for no name
    int16_t iClassID = -1;      // -1 until registration assigns it
    int16_t baseIds[RCLASS_BASE_SLOTS] = {-1, -1, -1, -1, -1, -1, -1, -1};
    char* pendingNames[RCLASS_BASE_SLOTS] = {}; // slot i waits for base slot i to register
    uint8_t pendingCount = 0;
    RClassFactory factory = nullptr; // null for classes that cannot be instantiated

    // Null for a null record or a record without a factory.
    static RObject* CreateInstance(const RClassDef* def);
};

// The name sum used as a quick filter in look-ups: characters taken as signed 8-bit values.
int32_t RClassNameSum(const char* name);
