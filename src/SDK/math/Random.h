#pragma once
// Random: xorshift128+ over two 64-bit words, seeded through the MurmurHash3 64-bit finalizer.
// One global instance (GlobalRandom) serves every free Random* draw below; objects that need a reproducible
// sequence of their own hold their own Random and use its member draws, which derive values the same way.
// The exact derivations decide the distributions callers get, and saved results depend on the sequence:
// don't change the arithmetic. Not thread-safe: one thread at a time per generator.
#include <cstdint>

#include "SDK/math/Vector2.h"
#include "SDK/math/Vector3.h"

class Random
{
  public:
    // Seeded from the calendar time in seconds.
    Random();
    explicit Random(uint64_t seed);

    // s0 = fmix64(seed * 0x0239E9C5), s1 = fmix64(s0). Seed 0 gives an all-zero state whose draws are all 0.
    void Seed(uint64_t seed);
    // Seeds with seedClock(): the calendar time in seconds unless a test fixed the clock, so that a draw the
    // game seeds from the time repeats from run to run.
    void SeedFromTime();
    static int64_t (*seedClock)();

    // One xorshift128+ step (shifts 23, 17, 26).
    uint64_t NextU64();
    // The high 32 bits of NextU64.
    uint32_t NextU32() { return static_cast<uint32_t>(NextU64() >> 32); }

    // [0, n): NextU32 mod n. n == 0 is reported and gives 0.
    uint32_t Int(uint32_t n);
    // (h >> 9) / (2^23 - 1): [0, 1], both ends reachable.
    float Unit();
    // (h >> 8) / (2^23 - 1) - 1: [-1, 1.0000001].
    float Signed();
    // Signed() * pi.
    float Angle();
    // [min, max] from one 64-bit draw (min > max works too).
    float Range(float min, float max);
    // [0, s].
    float Scaled(float s);
    // [-s, s].
    float Symmetric(float s);
    // [c - s, c + s].
    float Around(float c, float s);
    // Between c(1 - f) and c(1 + f).
    float AroundRelative(float c, float f);
    // Range(min, max), negated when bit 0 of the high half of one more draw is 0.
    float RangeRandomSign(float min, float max);
    // -1 or +1 from bit 0 of the low half of one draw.
    float Sign();
    // (1 - exp(-u^k)) / (1 - e^-1) of u = Unit(), clamped to [0, 1].
    float Skewed(float k);

    uint64_t GetS0() const { return m_s0; }
    uint64_t GetS1() const { return m_s1; }
    // Sets the state from its four 32-bit words in storage order: s0 low, s0 high, s1 low, s1 high.
    // Fixed states give sequences that are the same on every machine and every run.
    void SetState(uint32_t s0Low, uint32_t s0High, uint32_t s1Low, uint32_t s1High)
    {
        m_s0 = (static_cast<uint64_t>(s0High) << 32) | s0Low;
        m_s1 = (static_cast<uint64_t>(s1High) << 32) | s1Low;
    }

  private:
    uint64_t m_s0 = 0;
    uint64_t m_s1 = 0;
};

// Stored as s0 low, s0 high, s1 low, s1 high.
static_assert(sizeof(Random) == 16);

// The MurmurHash3 64-bit finalizer.
uint64_t RandomFmix64(uint64_t k);

// The one global generator, seeded from the clock on first use.
Random& GlobalRandom();
// Reseeds the global generator with a 32-bit value (zero-extended). Tests call it to get a known sequence.
void SeedGlobalRandom(uint32_t seed);
void SeedGlobalRandomFromTime();

// Draws from the global generator (see the members of Random of the same name).
uint32_t RandomInt(uint32_t n);
float RandomUnit();
float RandomSigned();
float RandomAngle();
float RandomRange(float min, float max);
float RandomScaled(float s);
float RandomSymmetric(float s);
float RandomAround(float c, float s);
float RandomAroundRelative(float c, float f);
float RandomRangeRandomSign(float min, float max);
float RandomSign();
float RandomSkewed(float k);

// centre + (r sin t, 0, r cos t) with t = RandomAngle(), r = RandomScaled(radius): uniform in radius, so
// points crowd toward the centre.
Vector3 RandomPointInCircleXZ(const Vector3& centre, float radius);
// A point of the box [low, high]: RandomRange per component, x first.
void RandomPointInBox(Vector3& out, const Vector3& low, const Vector3& high);
// A random unit vector perpendicular to the unit vector v.
Vector3 RandomPerpendicular(const Vector3& v);
// A ground-plane offset within halfAngle of dir at a distance in [minR, maxR].
Vector2 RandomInSector2D(const Vector2& dir, float halfAngle, float minR, float maxR);

// The C library's own generator; nothing in the engine's draws depends on it.
void SeedCRandom(unsigned seed);
void SeedCRandomFromTime();
