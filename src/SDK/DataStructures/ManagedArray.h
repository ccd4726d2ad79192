#pragma once
// ManagedArray<T, N>: a base class that keeps every live object of class T in a static table of N entries,
// so that a module can visit them all (stop every sound source, reload every texture).
// Contract: construction registers (the (N+1)-th object is reported and stays unregistered), destruction
// unregisters in constant time by moving the last entry into the freed one, so the table order is not the
// construction order. Main thread only. The table holds base pointers, cast to T* on access: registration runs
// in the base constructor, before T exists, when a cast to T* would be undefined.
#include "SDK/utils/Debug.h"

template <typename T, int N>
class ManagedArray
{
public:
    ManagedArray() { Register(); }
    ManagedArray(const ManagedArray&) { Register(); } // a copy is a new live object with its own entry
    ManagedArray& operator=(const ManagedArray&) { return *this; }
    virtual ~ManagedArray()
    {
        if (m_managedIndex >= N || s_managed[m_managedIndex] != this)
            return;
        --s_managedCount;
        if (m_managedIndex != s_managedCount)
        {
            ManagedArray* moved = s_managed[s_managedCount];
            s_managed[m_managedIndex] = moved;
            moved->m_managedIndex = m_managedIndex;
        }
        s_managed[s_managedCount] = nullptr;
    }

    static constexpr int ManagedCapacity() { return N; }
    static int ManagedCount() { return s_managedCount; }
    // The i-th registered object, 0 <= i < ManagedCount().
    static T* ManagedAt(int i) { return static_cast<T*>(s_managed[i]); }
    // Entry of this object in the table; N when it could not be registered.
    int ManagedIndex() const { return m_managedIndex; }

private:
    void Register()
    {
        KV_ASSERT_MSG(s_managedCount < N, "Expression: 0");
        if (s_managedCount >= N)
        {
            m_managedIndex = N;
            return;
        }
        m_managedIndex = s_managedCount;
        s_managed[s_managedCount++] = this;
    }

    int m_managedIndex = N;
    inline static ManagedArray* s_managed[N] = {};
    inline static int s_managedCount = 0;
};
