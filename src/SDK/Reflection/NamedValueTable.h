#pragma once
// A name-keyed table of 4-byte values (float, int, bool and two more 32-bit views) in 128 hashed buckets.
// One instance, created on first use. Getting an absent name answers 0 (false). Main thread only.
#include <cstdint>

class NamedValueTable
{
public:
    static NamedValueTable* GetInstance();
    // Frees every bucket and the instance.
    static void Destroy();

    void SetFloat(const char* name, float value);
    float GetFloat(const char* name) const;
    void SetInt(const char* name, int value);
    int GetInt(const char* name) const;
    void SetBool(const char* name, bool value);
    bool GetBool(const char* name) const;
    void SetUInt32(const char* name, uint32_t value);
    uint32_t GetUInt32(const char* name) const;
    void SetFlags(const char* name, uint32_t value);
    uint32_t GetFlags(const char* name) const;

    // Forgets every value; names stay allocated for reuse.
    void Clear();

    static constexpr int BUCKET_COUNT = 128;
    // FNV-1a over the name (bytes sign-extended), modulo the bucket count.
    static int BucketOf(const char* name);

private:
    struct Entry
    {
        char* name;
        uint32_t bits;
    };
    struct Bucket
    {
        Entry* entries = nullptr;
        int used = 0;
        int capacity = 0;
    };

    NamedValueTable() = default;
    ~NamedValueTable();
    void SetBits(const char* name, uint32_t bits);
    uint32_t GetBits(const char* name) const;

    Bucket m_buckets[BUCKET_COUNT];
};
