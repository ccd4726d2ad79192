#pragma once
// HashTable<T, Compare, Hash>: a fixed number of buckets chained through one Array of entries. Compare()(a, b)
// says whether two records are the same key; Hash()(record) gives an int (negative values are fine).
// Contract: records are copied in; Insert refuses a record whose key is already present; Find returns a
// pointer into the table that stays valid until the next Insert (the entry array may grow). Nothing is ever
// removed. The bucket count is fixed at construction (20 unless told otherwise). Single-threaded.
#include "SDK/DataStructures/Array.h"

template <typename T, typename Compare, typename Hash>
class HashTable
{
public:
    struct Elm
    {
        int empty = 1; // 1: no record stored here
        T record{};
        int next = -1; // next entry of the chain, -1 for none
    };

    explicit HashTable(int bucketCount = 20) : m_bucketCount(bucketCount > 0 ? bucketCount : 1)
    {
        m_entries.SetSize(m_bucketCount);
        for (int i = 0; i < m_bucketCount; ++i)
            m_entries[i] = Elm();
    }

    T* Find(const T& key)
    {
        Compare equal;
        for (int i = Bucket(key); i >= 0; i = m_entries[i].next)
        {
            if (m_entries[i].empty)
                return nullptr;
            if (equal(m_entries[i].record, key))
                return &m_entries[i].record;
        }
        return nullptr;
    }

    // False when a record with the same key is already stored.
    bool Insert(const T& record)
    {
        Compare equal;
        int i = Bucket(record);
        if (m_entries[i].empty)
        {
            m_entries[i].empty = 0;
            m_entries[i].record = record;
            m_entries[i].next = -1;
            return true;
        }
        int last = i;
        for (; i >= 0; i = m_entries[i].next)
        {
            if (equal(m_entries[i].record, record))
                return false;
            last = i;
        }
        Elm added;
        added.empty = 0;
        added.record = record;
        m_entries.Add(added);
        m_entries[last].next = m_entries.count - 1;
        return true;
    }

    int GetBucketCount() const { return m_bucketCount; }
    int GetEntryCount() const { return m_entries.count; }

private:
    int Bucket(const T& record) const
    {
        Hash hash;
        // Unsigned remainder: a negative hash still lands in a bucket.
        return static_cast<int>(static_cast<unsigned>(hash(record)) % static_cast<unsigned>(m_bucketCount));
    }

    int m_bucketCount;
    Array<Elm> m_entries;
};
