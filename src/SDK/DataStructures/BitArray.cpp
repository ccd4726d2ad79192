/*
 * Storage management, bulk filling, counting and file transfer for arrays that pack 1-, 2- or
 * 4-bit entries into 32-bit words. Resize is the one place that allocates: the byte-reading
 * functions call it first and then OR values into the zeroed words, so an entry nobody reaches
 * stays 0. The two loaders instead drop the old contents, check the header against the data
 * available, and only then size the array and copy whole words.
 */
#include "SDK/DataStructures/BitArray.h"

#include "SDK/utils/Debug.h"
#include "SDK/utils/File.h"

#include <cstring>

namespace
{
// Largest entry count a file may declare: keeps a damaged header from asking for gigabytes.
constexpr uint32_t kBitArrayMaxEntries = 1u << 30;

uint32_t BitArrayLoad32(const uint8_t* p)
{
    // Each byte is widened before shifting, since a top byte of 128 or more shifted by 24 would
    // overflow a signed int. Bytes 01 02 00 00 give 513 on any host, whatever the alignment of p.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
}

template <int B>
void BitArrayT<B>::Resize(uint32_t n)
{
    uint32_t words = WordsFor(n);
    if (words != m_wordCount)
    {
        // The null pointer set here triggers the allocation below; with an unchanged word count
        // the old block is reused and only zeroed.
        delete[] m_words;
        m_words = nullptr;
    }
    m_count = n;
    m_wordCount = words;
    if (!m_words && words > 0)
        m_words = new uint32_t[words];
    if (m_words)
        memset(m_words, 0, sizeof(uint32_t) * words);
}

template <int B>
void BitArrayT<B>::Free()
{
    delete[] m_words;
    m_words = nullptr;
    m_wordCount = 0;
    m_count = 0;
}

template <int B>
void BitArrayT<B>::Assign(uint32_t i, uint32_t v)
{
    KV_ASSERT(v <= kMask);
    uint32_t& word = m_words[i / kEntriesPerWord];
    // Clears the old bits, then inserts the new ones. With B = 2, i = 17 and v = 3, this touches
    // word 1 at shift 2 and leaves its other 15 entries alone.
    word = (word & ~(kMask << Shift(i))) | ((v & kMask) << Shift(i));
}

template <int B>
void BitArrayT<B>::Fill(uint32_t v)
{
    uint32_t entry = B == 2 ? (v & 3) : 1;
    uint32_t pattern = 0;
    for (uint32_t k = 0; k < kEntriesPerWord; ++k)
        pattern |= entry << (k * B);
    for (uint32_t w = 0; w < m_wordCount; ++w)
        m_words[w] = pattern;
    // Entries past n stay 0, as the counting and the file layout expect.
    uint32_t tail = m_count % kEntriesPerWord;
    // With B = 2, v = 2 and 18 entries, tail is 2, so the last word 0xAAAAAAAA is masked with 0xF
    // to 0xA. A tail of 0 must skip this, or the mask would wipe a full word.
    if (tail && m_wordCount)
        m_words[m_wordCount - 1] &= (1u << (tail * B)) - 1;
}

template <int B>
uint32_t BitArrayT<B>::CountNonZero() const
{
    uint32_t count = 0;
    uint32_t full = m_count / kEntriesPerWord;
    for (uint32_t w = 0; w < full; ++w)
        for (uint32_t k = 0; k < kEntriesPerWord; ++k)
            count += ((m_words[w] >> (k * B)) & kMask) != 0;
    uint32_t tail = m_count % kEntriesPerWord;
    // When tail is 0, full equals the word count and m_words[full] would lie past the end; the
    // loop then never runs.
    for (uint32_t k = 0; k < tail; ++k)
        count += ((m_words[full] >> (k * B)) & kMask) != 0;
    return count;
}

template <int B>
void BitArrayT<B>::FromBytes(const uint8_t* bytes, uint32_t n)
{
    Resize(n);
    for (uint32_t i = 0; i < n; ++i)
        if (bytes[i])
            OrValue(i, 1);
}

template <int B>
bool BitArrayT<B>::ReadMapped(File* file, uint32_t n, uint32_t (*map)(uint8_t))
{
    Resize(n);
    uint8_t block[128];
    uint32_t i = 0;
    while (i < n)
    {
        int want = n - i < sizeof(block) ? static_cast<int>(n - i) : static_cast<int>(sizeof(block));
        int got = file ? file->Read(block, want) : -1;
        // A short read just continues with the next block; only zero, an error or a null file ends
        // the loop early.
        if (got <= 0)
            return false;
        for (int k = 0; k < got; ++k, ++i)
            OrValue(i, map(block[k]));
    }
    return true;
}

template <int B>
bool BitArrayT<B>::ReadThreshold(File* file, uint32_t n)
{
    return ReadMapped(file, n, [](uint8_t byte) -> uint32_t { return byte >= 32 ? 1u : 0u; });
}

template <int B>
bool BitArrayT<B>::Save(File* file) const
{
    if (!file)
        return false;
    bool ok = file->WriteUInt32(m_count) == 4;
    if (m_wordCount == 0 || !m_words)
        return file->WriteUInt32(0) == 4 && ok;
    // The write stands before "&& ok" so that it still runs after an earlier failure.
    ok = file->WriteUInt32(m_wordCount) == 4 && ok;
    for (uint32_t w = 0; w < m_wordCount; ++w)
        ok = file->WriteUInt32(m_words[w]) == 4 && ok;
    return ok;
}

template <int B>
bool BitArrayT<B>::Load(File* file)
{
    Free();
    if (!file)
        return false;
    uint8_t header[8];
    if (file->Read(header, 8) != 8)
        return false;
    uint32_t n = BitArrayLoad32(header), words = BitArrayLoad32(header + 4);
    if (n > kBitArrayMaxEntries || words != WordsFor(n))
        return false;
    // Comparing with the bytes left rejects a truncated file before allocating; a negative result
    // skips this test and leaves detection to the read loop.
    int left = file->GetSize() - file->Tell();
    if (left >= 0 && static_cast<uint64_t>(left) < 4ull * words)
        return false;
    Resize(n);
    for (uint32_t w = 0; w < words; ++w)
    {
        uint8_t bytes[4];
        if (file->Read(bytes, 4) != 4)
        {
            Free();
            return false;
        }
        m_words[w] = BitArrayLoad32(bytes);
    }
    return true;
}

template <int B>
bool BitArrayT<B>::LoadFromMemory(const void* data, uint32_t size)
{
    Free();
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (!bytes || size < 8)
        return false;
    uint32_t n = BitArrayLoad32(bytes), words = BitArrayLoad32(bytes + 4);
    // size is at least 8 here, so the subtraction cannot wrap. For 33 one-bit entries words is 2:
    // a size of 15 gives 7 / 4 = 1 and fails, 16 passes, and surplus bytes are ignored.
    if (n > kBitArrayMaxEntries || words != WordsFor(n) || (size - 8) / 4 < words)
        return false;
    Resize(n);
    for (uint32_t w = 0; w < words; ++w)
        m_words[w] = BitArrayLoad32(bytes + 8 + 4 * w);
    return true;
}

// The member bodies are visible only in this source file, so each width used elsewhere needs its
// instantiation here.
template class BitArrayT<1>;
template class BitArrayT<2>;
template class BitArrayT<4>;
