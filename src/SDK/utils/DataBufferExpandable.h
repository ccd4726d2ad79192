#pragma once
// DataBufferExpandable: a DataBuffer over an array it owns and grows on every write (capacity 16 from
// empty, then doubling), so writing n bytes costs amortised O(n). Reads are bounded by the capacity: a
// read past it is reported and returns zeros, as in the bounded DataBuffer. The written length is
// GetPos() after writing.
#include "SDK/utils/DataBuffer.h"

class DataBufferExpandable : public DataBuffer
{
public:
    explicit DataBufferExpandable(int capacity);
    ~DataBufferExpandable() override;

    bool ReserveWrite(int bytes) override;
    bool CheckRead(int bytes) override;

    int GetCapacity() const { return m_capacity; }

private:
    int m_capacity;
};
