#pragma once
// PointerMap<K, V>: values looked up by a non-null pointer key, in one open-addressed table (linear probing,
// a power-of-two size kept at most half full). A look-up hashes the address with one multiply and usually
// reads one cache line, where a chained map divides and follows a node; it is meant for the per-step look-ups
// of a few dozen objects that every object does about every other.
// Contract: a null key is never stored (Set ignores it, Find gives nullptr, Erase does nothing); Find returns a
// pointer to the stored value that stays valid until the next Set or Erase. Nothing is ordered: callers that
// walk their records keep them in a list of their own. Single-threaded.
#include "SDK/DataStructures/Array.h"

#include <cstdint>
#include <utility>

template <typename K, typename V> class PointerMap
{
public:
    V* Find(const K* key)
    {
        if (!key || m_count == 0)
            return nullptr;
        for (uint32_t i = Slot(key);; i = (i + 1) & m_mask)
        {
            Entry& entry = m_slots[int(i)];
            if (entry.key == key)
                return &entry.value;
            if (!entry.key)
                return nullptr;
        }
    }

    // Stores or replaces the key's value.
    void Set(const K* key, const V& value)
    {
        if (!key)
            return;
        if (V* found = Find(key))
        {
            *found = value;
            return;
        }
        if (2 * (m_count + 1) > m_slots.Length())
            Grow();
        uint32_t i = Slot(key);
        while (m_slots[int(i)].key)
            i = (i + 1) & m_mask;
        m_slots[int(i)].key = key;
        m_slots[int(i)].value = value;
        ++m_count;
    }

    // Removes the key; the entries after it in its run move back, so no look-up ever stops short of them.
    void Erase(const K* key)
    {
        if (!key || m_count == 0)
            return;
        uint32_t i = Slot(key);
        while (m_slots[int(i)].key != key)
        {
            if (!m_slots[int(i)].key)
                return;
            i = (i + 1) & m_mask;
        }
        for (uint32_t j = (i + 1) & m_mask;; j = (j + 1) & m_mask)
        {
            const K* moved = m_slots[int(j)].key;
            if (!moved)
                break;
            // An entry may fill the hole only if its home slot does not lie cyclically within (i, j].
            const uint32_t home = Slot(moved);
            if (((j - home) & m_mask) >= ((j - i) & m_mask))
            {
                m_slots[int(i)] = m_slots[int(j)];
                i = j;
            }
        }
        m_slots[int(i)] = Entry();
        --m_count;
    }

    void Clear()
    {
        for (Entry& entry : m_slots)
            entry = Entry();
        m_count = 0;
    }

    int Count() const { return m_count; }
    bool Empty() const { return m_count == 0; }

private:
    struct Entry
    {
        const K* key = nullptr;
        V value{};
    };

    uint32_t Slot(const K* key) const
    {
        // Fibonacci hashing of the address: its high bits spread well over the table's size.
        const uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ull;
        return uint32_t(h >> 32) & m_mask;
    }

    void Grow()
    {
        const int size = m_slots.Length() > 0 ? 2 * m_slots.Length() : 16;
        Array<Entry> old(std::move(m_slots));
        m_slots.SetSize(size);
        for (Entry& entry : m_slots)
            entry = Entry();
        m_mask = uint32_t(size - 1);
        m_count = 0;
        for (const Entry& entry : old)
            if (entry.key)
            {
                uint32_t i = Slot(entry.key);
                while (m_slots[int(i)].key)
                    i = (i + 1) & m_mask;
                m_slots[int(i)] = entry;
                ++m_count;
            }
    }

    Array<Entry> m_slots;
    uint32_t m_mask = 0;
    int m_count = 0;
};
