/*
 * Generates pseudo-random numbers from two 64-bit state words and shapes them into integers,
 * floats, signs, angles and vectors. Seeding mixes one number into both words, and each draw then
 * advances them, so the same seed and the same order of calls repeat the same values. The free
 * functions and the vector helpers share one global generator, so adding or removing a draw
 * anywhere shifts what later callers receive. The C library generator is seeded separately at the
 * end.
 */
#include "SDK/math/Random.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "SDK/math/Matrix.h"
#include "SDK/utils/Debug.h"

namespace
{
constexpr float kRandomInvMax23 = 1.0f / 8388607.0f; // 1 / (2^23 - 1)
constexpr float kRandomTwoPow64 = 18446744073709551616.0f;
constexpr float kRandomTwoPow63 = 9223372036854775808.0f;

// u converted to double and that double to float (so it may round up to 2^64).
inline float RandomU64AsFloat(uint64_t u)
{
    return static_cast<float>(static_cast<double>(u));
}
} // namespace

// Each shift-xor and each odd multiplication can be undone, so different inputs give different
// outputs while nearby seeds end up far apart.
uint64_t RandomFmix64(uint64_t k)
{
    k ^= k >> 33;
    k *= 0xFF51AFD7ED558CCDull;
    k ^= k >> 33;
    k *= 0xC4CEB9FE1A85EC53ull;
    k ^= k >> 33;
    return k;
}

Random::Random()
{
    SeedFromTime();
}

Random::Random(uint64_t seed)
{
    Seed(seed);
}

void Random::Seed(uint64_t seed)
{
    const uint64_t k = seed * 0x0239E9C5ull;
    m_s0 = RandomFmix64(k);
    m_s1 = RandomFmix64(m_s0);
}

// SeedFromTime reads the clock through this pointer, so assigning another function changes where
// its seeds come from.
int64_t (*Random::seedClock)() = [] { return static_cast<int64_t>(std::time(nullptr)); };

void Random::SeedFromTime()
{
    Seed(static_cast<uint64_t>(seedClock()));
}

// An xorshift step: the words trade places, the older one is scrambled into the new m_s1, and the
// result is the wrapping sum of the new and previous m_s1.
uint64_t Random::NextU64()
{
    uint64_t t = m_s0;
    const uint64_t w = m_s1;
    m_s0 = w;
    t ^= t << 23;
    m_s1 = t ^ w ^ (t >> 17) ^ (w >> 26);
    return m_s1 + w;
}

uint32_t Random::Int(uint32_t n)
{
    KV_ASSERT(n != 0);
    const uint32_t h = NextU32();
    // The draw happens before n is tested, so a zero n still advances the state. The remainder
    // lies in 0 to n - 1.
    return n != 0 ? h % n : 0;
}

// Shifting out 9 bits leaves 23, which a float holds exactly. The largest value, 8388607, maps to
// 1, so both ends can occur.
float Random::Unit()
{
    return static_cast<float>(NextU32() >> 9) * kRandomInvMax23;
}

// One more bit than Unit doubles the span to 0 to 2, and subtracting 1 centres it on zero.
float Random::Signed()
{
    return static_cast<float>(NextU32() >> 8) * kRandomInvMax23 - 1.0f;
}

float Random::Angle()
{
    return Signed() * MathPi;
}

// A draw of 2^63 with min 2 and max 6 gives 4 / 2 + 2 = 4. The conversion to float can round up to
// 2^64, so max itself can be returned.
float Random::Range(float min, float max)
{
    return RandomU64AsFloat(NextU64()) * (max - min) / kRandomTwoPow64 + min;
}

float Random::Scaled(float s)
{
    return RandomU64AsFloat(NextU64()) * s / kRandomTwoPow64;
}

// Dividing by 2^63 rather than 2^64 spans 0 to 2s before s is taken off. A draw of 2^62 with s =
// 10 gives 5 - 10 = -5.
float Random::Symmetric(float s)
{
    return RandomU64AsFloat(NextU64()) * s / kRandomTwoPow63 - s;
}

float Random::Around(float c, float s)
{
    const float lo = c - s, hi = c + s;
    return lo + (hi - lo) * RandomU64AsFloat(NextU64()) / kRandomTwoPow64;
}

// The spread is a fraction of c: c = 10 and f = 0.2 draw between 8 and 12.
float Random::AroundRelative(float c, float f)
{
    const float lo = c - c * f, hi = c * f + c;
    return lo + (hi - lo) * RandomU64AsFloat(NextU64()) / kRandomTwoPow64;
}

// Uses two draws, size first and sign second. With 1 and 3 the result lies in -3 to -1 or in 1 to
// 3.
float Random::RangeRandomSign(float min, float max)
{
    const float v = Range(min, max);
    return (NextU32() & 1u) == 0 ? -v : v;
}

float Random::Sign()
{
    return static_cast<float>(static_cast<int>(NextU64() & 1u) * 2 - 1);
}

float Random::Skewed(float k)
{
    const float u = Unit();
    static const float e = static_cast<float>(std::exp(-1.0));
    static const float kk = 1.0f / (1.0f - e);
    // Rescales exp(-u^k) so that u = 0 gives 0 and u = 1 gives 1. At u = 0.5, k = 1 gives about
    // 0.62 and k = 2 about 0.35, so a larger k favours small results.
    const float r = 1.0f - (static_cast<float>(std::exp(-static_cast<double>(std::pow(u, k)))) - e) * kk;
    // Written as a negated test so that NaN also ends up as 0.
    if (!(r > 0.0f))
        return 0.0f;
    return r < 1.0f ? r : 1.0f;
}

// ---- The global generator ----

Random& GlobalRandom()
{
    // Built on first use, so draws made by other start-up initialisers never see an unseeded state.
    static Random instance;
    return instance;
}

void SeedGlobalRandom(uint32_t seed)
{
    GlobalRandom().Seed(static_cast<uint64_t>(seed));
}

void SeedGlobalRandomFromTime()
{
    GlobalRandom().SeedFromTime();
}

uint32_t RandomInt(uint32_t n)
{
    return GlobalRandom().Int(n);
}
float RandomUnit()
{
    return GlobalRandom().Unit();
}
float RandomSigned()
{
    return GlobalRandom().Signed();
}
float RandomAngle()
{
    return GlobalRandom().Angle();
}
float RandomRange(float min, float max)
{
    return GlobalRandom().Range(min, max);
}
float RandomScaled(float s)
{
    return GlobalRandom().Scaled(s);
}
float RandomSymmetric(float s)
{
    return GlobalRandom().Symmetric(s);
}
float RandomAround(float c, float s)
{
    return GlobalRandom().Around(c, s);
}
float RandomAroundRelative(float c, float f)
{
    return GlobalRandom().AroundRelative(c, f);
}
float RandomRangeRandomSign(float min, float max)
{
    return GlobalRandom().RangeRandomSign(min, max);
}
float RandomSign()
{
    return GlobalRandom().Sign();
}
float RandomSkewed(float k)
{
    return GlobalRandom().Skewed(k);
}

// ---- Random vectors (components drawn in the order x, y, z) ----

void Vector3::SetRandomInBox(float ex, float ey, float ez)
{
    x = RandomSigned() * ex;
    y = RandomSigned() * ey;
    z = RandomSigned() * ez;
}

void Vector3::SetRandomSymmetric(float ex, float ey, float ez)
{
    x = RandomSymmetric(ex);
    y = RandomSymmetric(ey);
    z = RandomSymmetric(ez);
}

void Vector3::SetRandomSymmetric(const Vector3& extents)
{
    SetRandomSymmetric(extents.x, extents.y, extents.z);
}

void Vector3::SetRandomSigned(float minX, float minY, float minZ, float maxX, float maxY, float maxZ)
{
    x = RandomRangeRandomSign(minX, maxX);
    y = RandomRangeRandomSign(minY, maxY);
    z = RandomRangeRandomSign(minZ, maxZ);
}

void Vector2::SetRandomInBox(float ex, float ey)
{
    x = RandomSigned() * ex;
    y = RandomSigned() * ey;
}

void Vector2::SetRandomSymmetric(float ex, float ey)
{
    x = RandomSymmetric(ex);
    y = RandomSymmetric(ey);
}

// The radius is drawn evenly, so about half the points fall within half the radius and they gather
// toward the centre. The height of centre is kept.
Vector3 RandomPointInCircleXZ(const Vector3& centre, float radius)
{
    const float theta = RandomAngle();
    const float r = RandomScaled(radius);
    return centre + Vector3(r * std::sin(theta), 0.0f, r * std::cos(theta));
}

void RandomPointInBox(Vector3& out, const Vector3& low, const Vector3& high)
{
    out.x = RandomRange(low.x, high.x);
    out.y = RandomRange(low.y, high.y);
    out.z = RandomRange(low.z, high.z);
}

// Expects a unit v, since the 0.99 limit reads the dot product as a cosine. Draws almost parallel
// to v are rejected because their cross product would be too short to normalise well. The result
// has the length of v.
Vector3 RandomPerpendicular(const Vector3& v)
{
    Vector3 r;
    do
    {
        // Separate statements fix the draw order, which C++ leaves open for function arguments.
        const float rx = RandomSigned();
        const float ry = RandomSigned();
        const float rz = RandomSigned();
        r = Vector3(rx, ry, rz).Normalized();
        // A zero draw has no direction; draw again rather than return the zero vector.
    } while (std::fabs(Vector3::Dot(v, r)) >= 0.99f || r.LengthSquared() == 0.0f);
    const Vector3 t = Vector3::Cross(v, r).Normalized();
    return Vector3::Cross(t, v);
}

// Turns dir by an even draw within halfAngle to either side, then scales it. The distance lies
// between minR and maxR when dir has unit length.
Vector2 RandomInSector2D(const Vector2& dir, float halfAngle, float minR, float maxR)
{
    const float a = RandomSigned() * halfAngle;
    const float r = RandomRange(minR, maxR);
    const Vector3 d = Matrix::MakeRotationY(a).TransformDirection(Vector2::ToVector3(dir, 0.0f));
    return Vector3::ToVector2ZX(d) * r;
}

// Affects only std::rand; the global generator keeps its own state.
void SeedCRandom(unsigned seed)
{
    std::srand(seed);
}

void SeedCRandomFromTime()
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
}
