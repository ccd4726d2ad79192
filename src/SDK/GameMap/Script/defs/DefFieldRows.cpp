#include "SDK/GameMap/Script/defs/DefFieldRows.h"

#include "SDK/utils/Debug.h"

#include <cstring>

namespace
{
// Bytes a member of the row's kind takes (the kinds the rows allow).
size_t DefFieldSize(int kind)
{
    switch (kind)
    {
    case SVT_FLOAT:
        return sizeof(float);
    case SVT_INT32:
        return sizeof(int32_t);
    case SVT_BOOL:
        return sizeof(bool);
    case SVT_VECTOR3:
        return sizeof(Vector3);
    case SVT_DEFLINK:
        return sizeof(BaseDef*);
    default:
        return 0;
    }
}
} // namespace

void ClearDefFields(std::span<const DefFieldRow> rows)
{
    for (const DefFieldRow& row : rows)
    {
        switch (row.kind)
        {
        case SVT_FLOAT:
            *static_cast<float*>(row.member) = static_cast<float>(row.initial);
            break;
        case SVT_INT32:
            *static_cast<int32_t*>(row.member) = static_cast<int32_t>(row.initial);
            break;
        case SVT_BOOL:
            *static_cast<bool*>(row.member) = row.initial != 0.0;
            break;
        case SVT_VECTOR3:
        {
            const float each = static_cast<float>(row.initial);
            *static_cast<Vector3*>(row.member) = Vector3(each, each, each);
            break;
        }
        case SVT_DEFLINK:
            *static_cast<BaseDef**>(row.member) = nullptr;
            break;
        default:
            KV_ASSERT_MSG(false, "Expression: a field row of a kind the rows allow");
            break;
        }
    }
}

void CopyDefFields(std::span<const DefFieldRow> from, std::span<const DefFieldRow> to)
{
    KV_ASSERT_MSG(from.size() == to.size(), "Expression: the same rows on both sides");
    const size_t count = from.size() < to.size() ? from.size() : to.size();
    for (size_t i = 0; i < count; ++i)
    {
        const DefFieldRow& row = from[i];
        if (!row.copied || row.kind != to[i].kind || row.member == to[i].member)
            continue;
        memcpy(to[i].member, row.member, DefFieldSize(row.kind));
    }
}

bool DeclareDefFields(ScriptDef& def, std::span<const DefFieldRow> rows)
{
    for (const DefFieldRow& row : rows)
    {
        if (!row.key)
            continue;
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
