/*
 * Stores 4-byte values by name in hashed buckets, each a growing array searched in order. All
 * typed setters and getters go through SetBits and GetBits, which keep only raw bits and not the
 * type they were written as. A value must therefore be read with the getter that matches its
 * setter: 1.0f read through GetInt gives 1065353216.
 */
#include "SDK/Reflection/NamedValueTable.h"

#include "SDK/utils/Debug.h"

#include <cstdlib>
#include <cstring>

namespace
{
NamedValueTable* g_namedValueTable = nullptr;

// Copies the bytes instead of casting a pointer, which would break the aliasing rules. The value
// isn't converted: 1.0f becomes 0x3F800000.
template <typename To, typename From> To NvtBitCast(From v)
{
    static_assert(sizeof(To) == sizeof(From), "4-byte values only");
    To out;
    memcpy(&out, &v, sizeof(out));
    return out;
}
}

NamedValueTable* NamedValueTable::GetInstance()
{
    if (!g_namedValueTable)
        g_namedValueTable = new NamedValueTable();
    return g_namedValueTable;
}

void NamedValueTable::Destroy()
{
    delete g_namedValueTable;
    g_namedValueTable = nullptr;
}

NamedValueTable::~NamedValueTable()
{
    for (Bucket& bucket : m_buckets)
    {
        // Goes up to capacity, not used, because after a Clear the slots past used still own their
        // names. Slots never filled hold null, which free ignores.
        for (int i = 0; i < bucket.capacity; ++i)
            free(bucket.entries[i].name);
        free(bucket.entries);
    }
}

int NamedValueTable::BucketOf(const char* name)
{
    uint32_t hash = 2166136261u;
    for (const char* p = name ? name : ""; *p; ++p)
    {
        // Sign extension matters for bytes from 0x80 up: 0xE9 becomes 0xFFFFFFE9 and flips the
        // upper 24 bits of the hash as well.
        hash ^= static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
        hash *= 16777619u;
    }
    const int bucket = static_cast<int>(hash % BUCKET_COUNT);
    DebugLog("\nHASH FOR %s = %d", name ? name : "(null)", bucket);
    return bucket;
}

void NamedValueTable::SetBits(const char* name, uint32_t bits)
{
    if (!name)
        return;
    Bucket& bucket = m_buckets[BucketOf(name)];
    for (int i = 0; i < bucket.used; ++i)
    {
        if (strcmp(bucket.entries[i].name, name) == 0)
        {
            bucket.entries[i].bits = bits;
            return;
        }
    }
    if (bucket.used == bucket.capacity)
    {
        // Capacity runs 4, 8, 16 and so on. calloc leaves the new slots with null names, which the
        // free below and the destructor rely on.
        const int capacity = bucket.capacity ? bucket.capacity * 2 : 4;
        Entry* grown = static_cast<Entry*>(calloc(capacity, sizeof(Entry)));
        if (bucket.entries)
            memcpy(grown, bucket.entries, sizeof(Entry) * bucket.capacity);
        free(bucket.entries);
        bucket.entries = grown;
        bucket.capacity = capacity;
    }
    Entry& entry = bucket.entries[bucket.used];
    free(entry.name); // left from before a Clear
    const size_t len = strlen(name);
    entry.name = static_cast<char*>(malloc(len + 1));
    memcpy(entry.name, name, len + 1);
    entry.bits = bits;
    ++bucket.used;
}

uint32_t NamedValueTable::GetBits(const char* name) const
{
    if (!name)
        return 0;
    const Bucket& bucket = m_buckets[BucketOf(name)];
    for (int i = 0; i < bucket.used; ++i)
        if (strcmp(bucket.entries[i].name, name) == 0)
            return bucket.entries[i].bits;
    return 0;
}

void NamedValueTable::Clear()
{
    // Only the counts drop, so look-ups find nothing, while SetBits frees each old name when it
    // fills that slot again.
    for (Bucket& bucket : m_buckets)
        bucket.used = 0;
}

void NamedValueTable::SetFloat(const char* name, float value) { SetBits(name, NvtBitCast<uint32_t>(value)); }
float NamedValueTable::GetFloat(const char* name) const { return NvtBitCast<float>(GetBits(name)); }
void NamedValueTable::SetInt(const char* name, int value) { SetBits(name, static_cast<uint32_t>(value)); }
int NamedValueTable::GetInt(const char* name) const { return static_cast<int>(GetBits(name)); }
void NamedValueTable::SetBool(const char* name, bool value) { SetBits(name, value ? 1u : 0u); }
bool NamedValueTable::GetBool(const char* name) const { return GetBits(name) != 0; }
void NamedValueTable::SetUInt32(const char* name, uint32_t value) { SetBits(name, value); }
uint32_t NamedValueTable::GetUInt32(const char* name) const { return GetBits(name); }
void NamedValueTable::SetFlags(const char* name, uint32_t value) { SetBits(name, value); }
uint32_t NamedValueTable::GetFlags(const char* name) const { return GetBits(name); }
