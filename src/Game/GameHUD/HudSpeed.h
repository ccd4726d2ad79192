#pragma once
// HudSpeed: a dial with the speed of the HUD owner's unit, a needle and "<n> KPH". The needle turns about its
// picture's middle by ratio x pi (half a turn from standstill to the maximum speed) and stays at half a turn
// above it while the text shows the real speed. The dial frame of the HUD sheet holds the modules "bg",
// "needle" and "text" by name. Main thread only.
#include "SDK/GameHUD/HudObject.h"

class HudSpeed : public HudObject
{
public:
    static constexpr float KPH_PER_UNIT = 3.6f; // world units per second to kilometres per hour

    HudSpeed(CSprite* sprite, CFont* font) : HudObject(sprite, font) {}

    void Update() override;
    void Draw() override;

    // |speed| and speed / maximum capped at 1 (0 for a maximum that is not above 0 and a unit at rest, 1 for
    // one moving); a non-finite speed counts as 0.
    static void Measure(float signedSpeed, float maxSpeed, float* speedOut, float* ratioOut);
    // The needle's turn in radians for a ratio.
    static float NeedleAngle(float ratio);

    float speed = -1.0f; // units per second; -1 without an owner
    float ratio = -1.0f; // 0..1; -1 without an owner
    int dialFrame = -1;  // -1 until assigned
};
