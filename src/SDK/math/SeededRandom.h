#pragma once
// SeededRandom: a tiny linear congruential source with a 32-bit state that the caller seeds, for effects that
// must repeat from a seed. Independent of the global Random. Each draw takes one step
// (state = state * 8253729 + 2396403) and uses v = state mod 32767 (0..32766).
#include <cstdint>

#include "SDK/math/Vector2.h"
#include "SDK/math/Vector3.h"

class SeededRandom
{
  public:
    SeededRandom() = default;
    explicit SeededRandom(uint32_t seed) : m_state(seed) {}

    SeededRandom& SetSeed(uint32_t seed)
    {
        m_state = seed;
        return *this;
    }
    uint32_t GetState() const { return m_state; }

    int NextInt();
    // v * (max - min) / 32767 + min
    float Range(float min, float max);
    // v * max / 32767
    float Scaled(float max);
    // v / 32767
    float Unit();
    // v * 2 / 32767 - 1
    float Signed();
    // v * 2pi / 32767 - pi
    float Angle();
    // (v * 2 / 32767 - 1) * s
    float SignedScaled(float s);
    // +1 or -1 from the low bit of v.
    float RandomSign();
    // Three steps at once: z from the first, y from the second, x from the third.
    Vector3 SignedVector3(const Vector3& scale);
    // Two steps at once: y from the first, x from the second.
    Vector2 SignedVector2(float sx, float sy);

  private:
    int Step();

    uint32_t m_state = 0;
};

static_assert(sizeof(SeededRandom) == 4);
