#pragma once
// The level-up frame's particle effects on the toolkit's sprite particle systems: sparks and dust that
// stream sideways from the level number (draw layer 1, endless) and the burst of a reward cover opening
// (layer 0, a tenth of a second). Their particles are frames of sprite 20: sparks 12-21, dust 8-11, the
// burst's flashes frame 4. Positions in screen pixels, speeds in pixels per second, angles in radians.
//
// Emission draws from the global generator in a fixed order (see each EmitParticle), so a seeded run
// repeats. Each system registers itself in the global list on construction; the list deletes a stopped one
// once its last particle is gone. The first emission counts from construction time.
#include "SDK/sprite/SpriteFXPSystem.h"

class SpriteFXEffect : public SpriteFXPSystem
{
public:
    // params: x, y, direction x, direction y.
    SpriteFXEffect(float x, float y, float dirX, float dirY);
    float PosX() const { return float(params[0]); }
    float PosY() const { return float(params[1]); }
    float DirX() const { return float(params[2]); }
    float DirY() const { return float(params[3]); }

protected:
    // A uniform draw in [0, 1) and the upper 32 bits of one draw.
    static float R();
    static uint32_t R32();
    // Appends a particle with three keyframes at 0, L/2 and L (the last one transparent).
    SpriteSystemParticle* AddParticle(int frame, float vx, float vy, float lifetime, float rotation);
};

class SpriteFXSparks : public SpriteFXEffect
{
public:
    static constexpr int kRate = 440; // per second
    SpriteFXSparks(float x, float y, float dirX, float dirY);
    void EmitParticle() override;
};

class SpriteFXDust : public SpriteFXEffect
{
public:
    static constexpr int kRate = 5; // per second
    SpriteFXDust(float x, float y, float dirX, float dirY);
    void EmitParticle() override;
};

class SpriteFXRewardExplode : public SpriteFXEffect
{
public:
    static constexpr int kRate = 440;              // per second
    static constexpr float kLifetime = 0.1f;       // seconds
    static constexpr int kMaxPerUpdate = 200;
    SpriteFXRewardExplode(float x, float y);
    void EmitParticle() override;
};
