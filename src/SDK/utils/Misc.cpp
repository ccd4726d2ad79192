/*
 * Independent helpers that pass nothing to one another, apart from the wildcard matcher, which
 * uses MiscFindIn. The matcher strips the fixed start and end of the pattern first and then looks
 * for the middle pieces in what is left of the text. The hash consumes four bytes at a time and
 * then the remainder, and the number formatter builds its text backwards.
 */
#include "SDK/utils/Misc.h"

#include <cmath>
#include <cstring>

namespace
{
// First position of needle (needleLength > 0) in hay[0..hayLength), or -1.
int MiscFindIn(const char* hay, int hayLength, const char* needle, int needleLength)
{
    // A hay shorter than the needle fails this test at once, so nothing is read and the result is
    // -1.
    for (int i = 0; i + needleLength <= hayLength; ++i)
        if (memcmp(hay + i, needle, static_cast<size_t>(needleLength)) == 0)
            return i;
    return -1;
}
}

char* StrDup(const char* s)
{
    if (!s)
        return nullptr;
    size_t n = strlen(s) + 1;
    char* copy = new char[n];
    memcpy(copy, s, n);
    return copy;
}

bool MatchWildcard(const char* text, const char* pattern)
{
    if (!text || !pattern || !*text || !*pattern)
        return false;
    const char* firstStar = strchr(pattern, '*');
    if (!firstStar)
        return strncmp(text, pattern, strlen(pattern)) == 0;
    int prefixLength = static_cast<int>(firstStar - pattern);
    if (strncmp(text, pattern, static_cast<size_t>(prefixLength)) != 0)
        return false;

    // The rest of the text after the prefix and the rest of the pattern from its first '*'.
    const char* rest = text + prefixLength;
    int restLength = static_cast<int>(strlen(rest));
    const char* pat = firstStar;
    int patLength = static_cast<int>(strlen(pat));

    // The fixed end is compared and then cut off both strings, so the middle pieces cannot match
    // inside it. For "level_01.map" and "level*.map" the rest is "_01.map"; the tail ".map"
    // matches, leaving "_01" and "*".
    if (pat[patLength - 1] != '*')
    {
        const char* lastStar = strrchr(pat, '*');
        int tailLength = static_cast<int>(pat + patLength - (lastStar + 1));
        // Keeps the prefix and the tail from sharing characters: "ab*b" does not match "ab".
        if (tailLength > restLength)
            return false;
        if (memcmp(rest + restLength - tailLength, lastStar + 1, static_cast<size_t>(tailLength)) != 0)
            return false;
        restLength -= tailLength;
        patLength -= tailLength;
    }

    int searchFrom = 0;
    int i = 0;
    while (i < patLength)
    {
        while (i < patLength && pat[i] == '*')
            ++i;
        int segmentStart = i;
        while (i < patLength && pat[i] != '*')
            ++i;
        int segmentLength = i - segmentStart;
        // Empty only when the pattern ended in stars; i has then reached patLength and the loop
        // stops.
        if (segmentLength == 0)
            continue;
        int found = MiscFindIn(rest + searchFrom, restLength - searchFrom, pat + segmentStart, segmentLength);
        if (found < 0)
            return false;
        searchFrom += found;
    }
    return true;
}

uint32_t MurmurHash2(const void* bytes, int n, uint32_t seed)
{
    const uint32_t m = 0x5BD1E995u;
    const int r = 24;
    // Null or negative-length input hashes as empty input, so the result depends on the seed
    // alone.
    if (n < 0 || !bytes)
        n = 0;
    const unsigned char* data = static_cast<const unsigned char*>(bytes);
    uint32_t h = seed ^ static_cast<uint32_t>(n);
    int left = n;
    while (left >= 4)
    {
        // Put together byte by byte, so the hash is the same on every byte order and the data
        // needs no alignment.
        uint32_t k = static_cast<uint32_t>(data[0]) | (static_cast<uint32_t>(data[1]) << 8) |
                     (static_cast<uint32_t>(data[2]) << 16) | (static_cast<uint32_t>(data[3]) << 24);
        k *= m;
        k ^= k >> r;
        k *= m;
        h *= m;
        h ^= k;
        data += 4;
        left -= 4;
    }
    switch (left)
    {
    // The cases fall through to gather the 1 to 3 remaining bytes, and the multiplication in case
    // 1 then runs once for them together.
    case 3:
        h ^= static_cast<uint32_t>(data[2]) << 16;
        [[fallthrough]];
    case 2:
        h ^= static_cast<uint32_t>(data[1]) << 8;
        [[fallthrough]];
    case 1:
        h ^= static_cast<uint32_t>(data[0]);
        h *= m;
        break;
    default:
        break;
    }
    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    return h;
}

bool FloatEquals(float a, float b)
{
    // The tolerance is absolute. From 1.0 upwards neighbouring floats are about 1.19e-7 apart, so
    // there only equal values pass. A NaN compares unequal to everything.
    return std::fabs(a - b) < 1e-7f;
}

int FormatThousands(int capacity, char* destination, int64_t value)
{
    if (!destination || capacity <= 0)
        return 0;
    // Digits from the right, with a '.' after every third, then reversed into the destination.
    char reversed[40];
    // An int64_t has at most 19 digits, which with 6 dots and a sign makes 26 characters, well
    // within the buffer.
    int n = 0;
    bool negative = value < 0;
    // Negated as unsigned, since the lowest int64_t has no positive counterpart.
    uint64_t v = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    int digits = 0;
    do
    {
        // The dot goes in just before a fourth digit, so none can end up in front: 1234 is stored
        // as "432.1" and comes out as "1.234".
        if (digits > 0 && digits % 3 == 0)
            reversed[n++] = '.';
        reversed[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
        ++digits;
    } while (v);
    if (negative)
        reversed[n++] = '-';
    int written = 0;
    // A short destination keeps the leading characters: 12345 with capacity 4 gives "12.".
    while (n > 0 && written < capacity - 1)
        destination[written++] = reversed[--n];
    destination[written] = 0;
    return written;
}

unsigned char GetPacketIdentifier(const unsigned char* data, int length)
{
    if (!data || length <= 0)
        return 255;
    if (data[0] == kPacketTimestampMarker)
        return length > 9 ? data[9] : 255;
    return data[0];
}
