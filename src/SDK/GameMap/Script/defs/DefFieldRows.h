#pragma once
// A definition's own fields listed once: one row per member with its kind, its key in map files, the value
// Clear gives it and its editing range or link class. The definition's Clear, CopyTo and DeclareProperties
// walk the same rows (reading and writing map files go through the declared properties), so a field added to
// the rows is cleared, copied, read and written, in the order of the rows.
//
// Rows are made per object (they hold the members' addresses): a definition keeps a function that returns
// its rows for one instance, and its three calls hand them to ClearDefFields, CopyDefFields and
// DeclareDefFields.
#include "SDK/GameMap/Script/defs/ScriptDef.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/math/Vector3.h"

#include <cstdint>
#include <span>
#include <type_traits>

class BaseDef;

struct DefFieldRow
{
    int kind = SVT_NONE; // SVT_FLOAT, SVT_INT32, SVT_BOOL, SVT_VECTOR3 or SVT_DEFLINK
    void* member = nullptr;
    const char* key = nullptr; // null: no property (cleared and copied only)
    double initial = 0.0;      // what Clear gives (vectors: each component; links: always none)
    bool copied = true;        // false: a copy keeps the target's value
    bool ranged = false;
    float low = 0.0f, high = 0.0f;
    int32_t classFilter = -1; // links only; -1 accepts any definition
};

inline DefFieldRow DefFloat(float* member, const char* key, float initial)
{
    return {SVT_FLOAT, member, key, initial};
}
// A float the editor keeps within [low, high].
inline DefFieldRow DefRangedFloat(float* member, const char* key, float initial, float low, float high)
{
    return {SVT_FLOAT, member, key, initial, true, true, low, high};
}
inline DefFieldRow DefInt(int32_t* member, const char* key, int32_t initial)
{
    return {SVT_INT32, member, key, double(initial)};
}
inline DefFieldRow DefBool(bool* member, const char* key, bool initial)
{
    return {SVT_BOOL, member, key, initial ? 1.0 : 0.0};
}
// A vector cleared to (initial, initial, initial).
inline DefFieldRow DefVector3(Vector3* member, const char* key, float initial)
{
    return {SVT_VECTOR3, member, key, initial};
}
// A link to another definition (not owned), cleared to none; classFilter is the class it must be, or -1.
template <typename Def> DefFieldRow DefLink(Def** member, const char* key, int32_t classFilter)
{
    static_assert(std::is_base_of_v<BaseDef, Def>, "links point at definitions");
    return {SVT_DEFLINK, member, key, 0.0, true, false, 0.0f, 0.0f, classFilter};
}
// The same row, but a copy of the definition leaves the target's value alone.
inline DefFieldRow NotCopied(DefFieldRow row)
{
    row.copied = false;
    return row;
}

// Every row's member to its initial value.
void ClearDefFields(std::span<const DefFieldRow> rows);
// The copied rows' values from one definition's rows to another's (the same function's rows for both).
void CopyDefFields(std::span<const DefFieldRow> from, std::span<const DefFieldRow> to);
// The keyed rows as properties, in order; false when the shared record pool ran out (the declaration stops
// there).
bool DeclareDefFields(ScriptDef& def, std::span<const DefFieldRow> rows);
