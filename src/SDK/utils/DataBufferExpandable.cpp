/*
 * Gives the DataBuffer cursor a malloc block it owns: ReserveWrite moves the data to a larger
 * block when a write does not fit, so pointers from GetData last only until then.
 */
#include "SDK/utils/DataBufferExpandable.h"

#include "SDK/utils/Debug.h"

#include <cstdlib>
#include <cstring>

DataBufferExpandable::DataBufferExpandable(int capacity)
    : DataBuffer(capacity > 0 ? malloc(static_cast<size_t>(capacity)) : nullptr, 0), m_capacity(0)
{
    if (m_data && capacity > 0)
        m_capacity = capacity;
    m_limit = m_capacity;
}

DataBufferExpandable::~DataBufferExpandable() { free(m_data); }

bool DataBufferExpandable::ReserveWrite(int bytes)
{
    // The cap keeps the doubling below within int, and subtracting m_pos avoids overflow in the
    // sum.
    if (bytes < 0 || bytes > 0x3FFFFFFF - m_pos)
    {
        m_failed = true;
        return false;
    }
    if (m_pos + bytes <= m_capacity)
        return true;
    int capacity = m_capacity <= 0 ? 16 : m_capacity;
    while (capacity < m_pos + bytes)
        capacity *= 2;
    uint8_t* grown = static_cast<uint8_t*>(malloc(static_cast<size_t>(capacity)));
    if (!grown)
    {
        m_failed = true;
        return false;
    }
    // Copying up to the cursor is enough: a write that forces growth runs past the old end, so it
    // replaces everything after the cursor.
    if (m_pos > 0)
        memcpy(grown, m_data, static_cast<size_t>(m_pos));
    free(m_data);
    m_data = grown;
    m_capacity = capacity;
    m_limit = capacity;
    return true;
}

bool DataBufferExpandable::CheckRead(int size)
{
    bool fits = size >= 0 && size <= m_capacity - m_pos;
    KV_ASSERT(m_pos + size <= m_capacity);
    if (!fits)
    {
        FailAtEnd();
        return false;
    }
    return true;
}
