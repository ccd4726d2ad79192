#pragma once
// Small stateless helpers shared by many subsystems: C-string copies and wildcard matching, the engine's
// byte hash, float comparison, number grouping and the packet identifier of the network layer.
// All of them keep no state and may be called from any thread.
#include <cstdint>

// A copy of s in a new char array (release with delete[]); null for null.
char* StrDup(const char* s);

// '*' stands for any run of characters (also none). An empty text or pattern matches nothing; a pattern
// without '*' is a prefix test ("abc" matches "abcdef"); the pattern's text after its last '*' must end the
// text; the pieces between '*'s must occur in order, each searched from where the previous one started.
bool MatchWildcard(const char* text, const char* pattern);

// The seed every HashBytes user shares: stored check values and exchanged hashes depend on it.
constexpr uint32_t kHashBytesSeed = 0x59EEC5Au;

// 32-bit MurmurHash2 of n bytes (multiplier 0x5BD1E995, shift 24, words read little-endian).
uint32_t MurmurHash2(const void* bytes, int n, uint32_t seed);
// MurmurHash2 with kHashBytesSeed: the engine's byte hash.
inline uint32_t HashBytes(const void* bytes, int n)
{
    return MurmurHash2(bytes, n, kHashBytesSeed);
}

// True when |a - b| < 1e-7.
bool FloatEquals(float a, float b);

// Decimal text of value with '.' between groups of three digits from the right ("1.234.567"), at most
// capacity - 1 characters plus a terminator; returns the length written. A negative value keeps its '-' in front.
int FormatThousands(int capacity, char* destination, int64_t value);

// The message identifier of a received packet: 255 for no packet; when the first byte is the time-stamp
// marker (27), the byte after the 8-byte time stamp (offset 9); otherwise the first byte.
constexpr unsigned char kPacketTimestampMarker = 27;
unsigned char GetPacketIdentifier(const unsigned char* data, int length);
