#pragma once
// The speed effect: eight soft cloud puffs streaming past the camera when it moves fast. Module state
// driven by the scene: InitSpeedEffect at set-up, UpdateSpeedEffect every scene update, RenderSpeedEffect
// after the weather. Main thread only.
#include "SDK/math/Vector3.h"

#include <cstdint>

class BufferObject;
class Texture2D;

struct SpeedPuff
{
    Vector3 position;             // relative to the camera
    float distanceSquared = 0.0f; // to the camera
    float life = -1.0f;           // seconds
    float lifetime = 0.0f;        // seconds
    int32_t cell = 0;             // 0..15 of the 4 x 4 cloud atlas
};

// Nearest first (for std::sort).
bool CompareSpeedPuffs(const SpeedPuff& a, const SpeedPuff& b);

constexpr int kSpeedPuffCount = 8;
constexpr float kSpeedEffectDrawThreshold = 0.025f;

struct SpeedEffectState
{
    SpeedPuff puffs[kSpeedPuffCount];
    Vector3 lastCameraPosition;
    float strength = 0.0f;
    Texture2D* clouds = nullptr; // "data/sky/clouds"
    BufferObject* buffer = nullptr; // "SpeedEffect", 768 bytes, dynamic
};
SpeedEffectState& GetSpeedEffect();

void InitSpeedEffect();
void ReleaseSpeedEffect();
// The strength for a speed (world units per second) at scene time t: 0 at 10 units per second or less.
float SpeedEffectStrength(float speed, float sceneTime);
void UpdateSpeedEffect();
void RenderSpeedEffect();
