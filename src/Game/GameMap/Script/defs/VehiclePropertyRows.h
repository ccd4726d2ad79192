#pragma once
// The property rows the vehicle definitions declare: each row binds one member under its key, with an
// optional editing range and, for links, the class a linked definition must be.
#include "SDK/GameMap/Script/defs/ScriptDef.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"

#include <cstddef>
#include <cstdint>

struct VehiclePropertyRow
{
    int kind;
    void* member;
    const char* key;
    bool ranged = false;
    float low = 0.0f, high = 0.0f;
    int32_t classFilter = -1; // links only; -1 accepts any definition
};

// Declares the rows in order; false when the shared record pool ran out (the declaration stops there).
template <size_t N> bool DeclareVehicleRows(ScriptDef& def, const VehiclePropertyRow (&rows)[N])
{
    for (const VehiclePropertyRow& row : rows)
    {
        ScriptValue* value = def.AddProperty(row.kind, row.member, row.key);
        if (!value)
            return false;
        if (row.ranged)
            value->SetRange(row.low, row.high);
        if (row.classFilter >= 0)
            value->SetClassFilter(row.classFilter);
    }
    return true;
}
