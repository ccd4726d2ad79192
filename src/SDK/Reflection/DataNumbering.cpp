/*
 * Hands out ids from one counter shared by the whole process; the counter moves on only after
 * DataId::Set has stored its value.
 */
#include "SDK/Reflection/DataNumbering.h"

#include "SDK/utils/Debug.h"

namespace
{
int g_dataNumberingCounter = 1;
}

void DataId::Set(int id)
{
    KV_ASSERT_MSG(id >= 0, "Invalid ID.\nid >= 0");
    m_id = id;
}

int DataId::Get() const
{
    KV_ASSERT_MSG(m_id >= 0, "Invalid ID.\nid >= 0");
    return m_id;
}

int DataNumbering::Next(DataId& out)
{
    const int id = g_dataNumberingCounter;
    out.Set(id);
    ++g_dataNumberingCounter;
    return id;
}

// A write through this pointer changes the next id handed out.
int* DataNumbering::GetCounter() { return &g_dataNumberingCounter; }

void DataNumbering::Reset() { g_dataNumberingCounter = 1; }
