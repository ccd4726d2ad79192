/*
 * Steps a 32-bit state and maps its remainder to integers, floats and vectors. The state is all
 * that carries over between draws, so a repeated sequence needs the same seed and the same calls
 * in the same order. The vector draws advance it just as separate draws would.
 */
#include "SDK/math/SeededRandom.h"

namespace
{
constexpr float kSeededMax = 32767.0f;

inline float SeededSignedOf(uint32_t state)
{
    return static_cast<float>(state % 32767u) * 2.0f / kSeededMax - 1.0f;
}
} // namespace

int SeededRandom::Step()
{
    // Unsigned arithmetic wraps modulo 2^32, which the recurrence relies on. From state 0 the new
    // state is 2396403, and the result is 4412.
    m_state = m_state * 8253729u + 2396403u;
    return static_cast<int>(m_state % 32767u);
}

int SeededRandom::NextInt()
{
    return Step();
}

float SeededRandom::Range(float min, float max)
{
    return static_cast<float>(Step()) * (max - min) / kSeededMax + min;
}

float SeededRandom::Scaled(float max)
{
    return static_cast<float>(Step()) * max / kSeededMax;
}

float SeededRandom::Unit()
{
    // The largest step result is 32766, so this stays just below 1.
    return static_cast<float>(Step()) / kSeededMax;
}

float SeededRandom::Signed()
{
    return static_cast<float>(Step()) * 2.0f / kSeededMax - 1.0f;
}

float SeededRandom::Angle()
{
    return static_cast<float>(Step()) * 6.2831855f / kSeededMax - 3.1415927f;
}

float SeededRandom::SignedScaled(float s)
{
    return (static_cast<float>(Step()) * 2.0f / kSeededMax - 1.0f) * s;
}

float SeededRandom::RandomSign()
{
    return static_cast<float>((Step() & 1) * 2 - 1);
}

Vector3 SeededRandom::SignedVector3(const Vector3& scale)
{
    // The one-, two- and three-step forms of the recurrence.
    const uint32_t s = m_state;
    const uint32_t s1 = s * 8253729u + 2396403u;
    const uint32_t s2 = s * 1566123585u + 938935110u;
    const uint32_t s3 = s * 2738757473u + 1514070777u;
    // Storing the third state lets the next draw continue as after three Step calls.
    m_state = s3;
    return {SeededSignedOf(s3) * scale.x, SeededSignedOf(s2) * scale.y, SeededSignedOf(s1) * scale.z};
}

Vector2 SeededRandom::SignedVector2(float sx, float sy)
{
    const uint32_t s = m_state;
    const uint32_t s1 = s * 8253729u + 2396403u;
    const uint32_t s2 = s * 1566123585u + 938935110u;
    m_state = s2;
    return {SeededSignedOf(s2) * sx, SeededSignedOf(s1) * sy};
}
