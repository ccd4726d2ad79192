#pragma once
// HudDial: a gauge (a button that takes no touches and posts nothing) with a background, a needle frame
// turned by the value's fraction of a full turn, a centre cap and a numbers placement, all read from the
// dial's frame by placement name.
#include "SDK/GameHUD/HudButton.h"

class HudDial : public HudButton
{
  public:
    HudDial(CSprite* sprite, CFont* font);

    // Reads the "bg", "needle", "center" and "numbers" placements; range 0..1200.
    void Init() override;
    void Draw() override;

    virtual void SetRange(float minimum, float maximum);
    virtual void SetFraction(float fraction);
    // fraction = (v - minimum) / (maximum - minimum); a dial with equal bounds shows 0.
    virtual void SetValue(float value);
    // needle angle = fraction x 2 pi.
    virtual void SetNeedleFraction(float fraction);

    struct Box
    {
        int x = 0, y = 0, w = 0, h = 0;
    };

    float needleAngle = 0.0f; // radians
    Box centerRect, backgroundRect, numbersRect;
    int32_t needleFrame = -1;
    int32_t centerModule = -1;
    int32_t backgroundModule = -1;
    int32_t numbersX = 0, numbersY = 0;
    float fraction = 0.0f;
    float maximum = 1200.0f;
    float minimum = 0.0f;
};
