#pragma once
// Packed arrays of small unsigned entries: BitArray1 (1 bit each), BitArray2 (2 bits), BitArray4 (4 bits).
// Entry i lives in word i / E at bit offset (i mod E) * B, lowest bits first (E = 32 / B entries a word).
// Indices are not range-checked on the hot accessors: the caller keeps i below the entry count.
//
// File and memory layout (little-endian): entry count n (4 bytes), word count W (4 bytes), then W words.
// Loading insists on W == ceil(n / E) and on all W words being present; otherwise it fails and leaves
// the array empty.
#include <cstdint>

class File;

template <int B>
class BitArrayT
{
    static_assert(B == 1 || B == 2 || B == 4, "entries are 1, 2 or 4 bits wide");

public:
    static constexpr uint32_t kEntriesPerWord = 32 / B;
    static constexpr uint32_t kMask = (1u << B) - 1;

    BitArrayT() = default;
    // Storage for n entries, all 0.
    explicit BitArrayT(uint32_t n) { Resize(n); }
    // Entry i = 1 when byte i is not 0 (every width; meant for the 1-bit array).
    BitArrayT(const uint8_t* bytes, uint32_t n) { FromBytes(bytes, n); }
    ~BitArrayT() { Free(); }
    BitArrayT(const BitArrayT&) = delete;
    BitArrayT& operator=(const BitArrayT&) = delete;

    static uint32_t WordsFor(uint32_t n) { return n / kEntriesPerWord + (n % kEntriesPerWord ? 1 : 0); }

    // Sets n and W; frees the words when W changes, allocates them when missing, then zeroes all W words.
    void Resize(uint32_t n);
    void Free();

    uint32_t Get(uint32_t i) const { return (m_words[i / kEntriesPerWord] >> Shift(i)) & kMask; }
    bool IsSet(uint32_t i) const { return Get(i) != 0; }
    bool IsClear(uint32_t i) const { return Get(i) == 0; }
    void Set(uint32_t i) { m_words[i / kEntriesPerWord] |= kMask << Shift(i); }
    void Clear(uint32_t i) { m_words[i / kEntriesPerWord] &= ~(kMask << Shift(i)); }
    // ORs v, masked to the entry width, into the entry.
    void OrValue(uint32_t i, uint32_t v) { m_words[i / kEntriesPerWord] |= (v & kMask) << Shift(i); }
    // Replaces the entry with v. v must fit the width; a larger v is reported and masked.
    void Assign(uint32_t i, uint32_t v);
    // 2-bit: every entry v & 3; 1- and 4-bit: every entry 1.
    void Fill(uint32_t v = 1);

    uint32_t CountNonZero() const;
    uint32_t CountZero() const { return m_count - CountNonZero(); }

    // Resize(n), then entry i = 1 when byte i is not 0.
    void FromBytes(const uint8_t* bytes, uint32_t n);
    // Resize(n), then reads n bytes in blocks of 128: entry i = 1 when byte i >= 32. False when the
    // file ends early (the entries not read stay 0).
    bool ReadThreshold(File* file, uint32_t n);
    // Resize(n), then reads n bytes in blocks of 128: entry i |= map(byte i) masked to the width.
    bool ReadMapped(File* file, uint32_t n, uint32_t (*map)(uint8_t));

    // Writes the layout; an array without storage writes n and a 4-byte 0. True when all bytes went out.
    bool Save(File* file) const;
    // Frees the words and reads the layout. False (array left empty) for a wrong word count or a short file.
    bool Load(File* file);
    // The same from size bytes in memory.
    bool LoadFromMemory(const void* data, uint32_t size);

    uint32_t GetCount() const { return m_count; }
    uint32_t GetWordCount() const { return m_wordCount; }
    const uint32_t* GetWords() const { return m_words; }

private:
    static uint32_t Shift(uint32_t i) { return (i % kEntriesPerWord) * B; }

    uint32_t m_wordCount = 0;
    uint32_t* m_words = nullptr;
    uint32_t m_count = 0;
};

using BitArray1 = BitArrayT<1>;
using BitArray2 = BitArrayT<2>;
using BitArray4 = BitArrayT<4>;

extern template class BitArrayT<1>;
extern template class BitArrayT<2>;
extern template class BitArrayT<4>;
