#pragma once
// A numeric id value (-1 when unset) and one process-wide counter that hands ids out from 1.

class DataId
{
public:
    DataId() = default;
    void Set(int id);
    int Get() const;
    bool operator==(const DataId& other) const { return m_id == other.m_id; }
    bool operator!=(const DataId& other) const { return m_id != other.m_id; }

private:
    int m_id = -1;
};

class DataNumbering
{
public:
    // Stores the counter's current value into out, then increments the counter; returns the stored value.
    static int Next(DataId& out);
    static int* GetCounter();
    // Puts the counter back to 1 (tests).
    static void Reset();
};
