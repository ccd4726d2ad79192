/*
 * Builds short-lived sprite particles for three effects. Each constructor sets rate and layer on
 * the base system, and each EmitParticle draws random numbers, creates one particle through
 * AddParticle and gives it three keyframes that end transparent. The effects share one global
 * generator, so an added, removed or reordered draw changes what follows in all of them.
 */
#include "Menus/CustomControls/SpriteFXEffects.h"

#include "SDK/math/Random.h"
#include "SDK/utils/Clock.h"

#include <cmath>

namespace spritefx_detail
{
constexpr float kPi = 3.14159265358979f;
constexpr uint8_t kWhite[4] = {255, 255, 255, 255};
constexpr uint8_t kClear[4] = {0, 0, 0, 0};

// Rotates the vector in place and keeps its length. Both results are computed before x is written,
// because the new y still needs the old x.
void Turn(float& x, float& y, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    const float nx = x * c - y * s, ny = x * s + y * c;
    x = nx;
    y = ny;
}

// ((r32 >> 8) / 8388607 - 1) x pi: from -pi to just above pi (8388607 is 2^23 - 1, not 2^23).
float OwnRotation(uint32_t r32) { return (float(double(r32 >> 8) / 8388607.0) - 1.0f) * kPi; }
} // namespace spritefx_detail

SpriteFXEffect::SpriteFXEffect(float x, float y, float dirX, float dirY) : SpriteFXPSystem(nullptr)
{
    // Positions and directions are kept as whole numbers: the cast cuts 100.9 to 100 and a
    // direction of 0.7 to 0.
    params[0] = int32_t(x);
    params[1] = int32_t(y);
    params[2] = int32_t(dirX);
    params[3] = int32_t(dirY);
    lastEmission = GetTimeSeconds();
}

float SpriteFXEffect::R() { return float(double(GlobalRandom().NextU64()) / 18446744073709551616.0); }
uint32_t SpriteFXEffect::R32() { return uint32_t(GlobalRandom().NextU64() >> 32); }

// The velocity passed in is a direction that the keyframes' speed multiplies. The caller adds the
// keyframes through the returned pointer, which the particles list holds as well.
SpriteSystemParticle* SpriteFXEffect::AddParticle(int frame, float vx, float vy, float lifetime, float rotation)
{
    SpriteSystemParticle* p = new SpriteSystemParticle();
    p->Init(frame, Vector2{PosX(), PosY()}, Vector2{vx, vy}, lifetime, rotation);
    particles.Add(p);
    return p;
}

// --- sparks ----------------------------------------------------------------------------------------------

SpriteFXSparks::SpriteFXSparks(float x, float y, float dirX, float dirY) : SpriteFXEffect(x, y, dirX, dirY)
{
    rate = kRate;
    layer = 1;
}

void SpriteFXSparks::EmitParticle()
{
    using namespace spritefx_detail;
    const int frame = 12 + int(R32() % 10);
    float life = (R() + 1.0f) * 0.5f;
    const float speed = R() * 120.0f + 550.0f;
    const float sx = R() * 0.45f + 0.05f;
    // The height is three to six times the width, which makes a long thin streak: a width of 0.2
    // with a factor of 4.5 gives 0.9.
    const float sy = (R() * 3.0f + 3.0f) * sx;
    float dx = DirX(), dy = DirY();
    float turn;
    // About seven in ten sparks keep the given direction and turn gently. The rest leave up to 45
    // degrees off it, with a wider turn range and half the life.
    if (R() < 0.7f)
        turn = R() * 1.902f - 0.951f;
    else
    {
        turn = R() * 6.0f - 3.5f;
        Turn(dx, dy, R() * kPi / 2.0f - kPi / 4.0f);
        life /= 2.0f;
    }
    // Taken from the stored direction, not the turned one, so the curve is mirrored by the side
    // the stream faces.
    const bool right = DirX() > 0.0f;
    SpriteSystemParticle* p = AddParticle(frame, dx, dy, life, kPi / 2.0f);
    p->AddKeyframe(kWhite, sx, sy, right ? -turn : turn, 0.0f, 0.0f, speed);
    p->AddKeyframe(kWhite, sx, sy, right ? 1.0f : -1.0f, 0.0f, life / 2.0f, speed);
    p->AddKeyframe(kClear, sx, sy, 0.0f, 0.0f, life, speed);
}

// --- dust ------------------------------------------------------------------------------------------------

SpriteFXDust::SpriteFXDust(float x, float y, float dirX, float dirY) : SpriteFXEffect(x, y, dirX, dirY)
{
    rate = kRate;
    layer = 1;
}

void SpriteFXDust::EmitParticle()
{
    using namespace spritefx_detail;
    float dx = DirX(), dy = DirY();
    // Spreads the dust up to 11.25 degrees to either side.
    Turn(dx, dy, R() * kPi / 8.0f - kPi / 16.0f);
    const int frame = 8 + int(R32() % 4);
    float life = R() + 1.0f;
    const float speed = R() * 120.0f + 120.0f;
    float spin;
    // The less common branch spins up to 3.5 either way and lives 0.5 to 1 second instead of 1 to
    // 2.
    if (R() < 0.7f)
        spin = R() * 1.02f - 0.51f;
    else
    {
        life /= 2.0f;
        spin = R() * 7.0f - 3.5f;
    }
    const float rotation = OwnRotation(R32());
    SpriteSystemParticle* p = AddParticle(frame, dx, dy, life, rotation);
    p->AddKeyframe(kWhite, 0.7f, 0.7f, 0.0f, spin, 0.0f, speed);
    p->AddKeyframe(kWhite, 1.4f, 1.4f, 0.0f, 0.0f, life / 2.0f, speed);
    p->AddKeyframe(kClear, 2.8f, 2.8f, 0.0f, 0.0f, life, speed);
}

// --- reward burst ----------------------------------------------------------------------------------------

SpriteFXRewardExplode::SpriteFXRewardExplode(float x, float y) : SpriteFXEffect(x, y, 1.0f, 1.0f)
{
    rate = kRate;
    // 440 a second for 0.1 seconds comes to about 44 particles, below the cap of 200.
    duration = kLifetime;
    maxEmissions = kMaxPerUpdate;
    layer = 0;
}

void SpriteFXRewardExplode::EmitParticle()
{
    using namespace spritefx_detail;
    // The kind follows from the number of particles held: with three in the list n is 4, so a
    // flash is added.
    const int n = particles.Length() + 1;
    if (n % 4 == 0)
    {
        // A flash.
        (void)R();
        // The draw thrown away above still advances the generator, so removing it would change
        // this life and the values after it.
        const float life = (R() + 1.0f) * 0.33f;
        float dx = 1.0f, dy = 1.0f;
        Turn(dx, dy, R() * 2.0f * kPi - kPi);
        const float rotation = OwnRotation(R32());
        SpriteSystemParticle* p = AddParticle(4, dx, dy, life, rotation);
        // With speed 0 in all three keyframes the flash stays where the burst began and only grows
        // and fades.
        p->AddKeyframe(kWhite, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f);
        p->AddKeyframe(kWhite, 1.0f, 1.0f, 0.0f, 0.0f, life / 2.0f, 0.0f);
        p->AddKeyframe(kClear, 2.0f, 2.0f, 0.0f, 0.0f, life, 0.0f);
        return;
    }
    const int frame = 12 + int(R32() % 10);
    const float life = (R() + 1.0f) * 0.25f;
    const float speed = R() * 120.0f + 550.0f;
    const float sx = R() * 0.45f + 0.05f;
    const float sy = (R() * 3.0f + 3.0f) * sx;
    // (1, 1) turned: length root 2, so the spark moves root 2 times its speed.
    float dx = 1.0f, dy = 1.0f;
    // Any direction of the full circle. Speeds of 550 to 670 thus become about 778 to 948 pixels a
    // second.
    Turn(dx, dy, R() * 2.0f * kPi - kPi);
    SpriteSystemParticle* p = AddParticle(frame, dx, dy, life, kPi / 2.0f);
    p->AddKeyframe(kWhite, sx, sy, 0.0f, 0.0f, 0.0f, speed);
    p->AddKeyframe(kWhite, sx, sy, 0.0f, 0.0f, life / 2.0f, speed);
    p->AddKeyframe(kClear, sx, sy, 0.0f, 0.0f, life, speed);
}
