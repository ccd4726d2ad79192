/*
 * Turns a value into a needle angle and draws a gauge from parts found by name in one sprite
 * frame. Init caches the parts' indices and rectangles for Draw, so a change of currentFrame needs
 * another Init. SetValue passes a fraction to SetFraction, which passes it to SetNeedleFraction,
 * where the angle is set.
 */
#include "SDK/GameHUD/HudDial.h"

#include "SDK/sprite/Sprite.h"

#include <numbers>

HudDial::HudDial(CSprite* spriteSheet, CFont* textFont) : HudButton(spriteSheet, textFont)
{
    enabled = false;
    debugPanel = false;
    pressedScale = 1.0f;
}

void HudDial::Init()
{
    // Init puts the default range back, so SetRange has to come after it.
    maximum = 1200.0f;
    minimum = 0.0f;
    if (!sprite)
        return;
    const int frame = currentFrame;
    // Leaves the box unchanged when the placement is missing or its rectangle can't be read.
    auto measure = [&](int k, Box& box)
    {
        CSprite::Rect r{};
        if (k >= 0 && sprite->GetFrameModuleRect(frame, k, &r))
            box = {r.x, r.y, r.w, r.h};
    };
    const int bg = sprite->FindFrameModuleByName(frame, "bg");
    const int needle = sprite->FindFrameModuleByName(frame, "needle");
    const int center = sprite->FindFrameModuleByName(frame, "center");
    const int numbers = sprite->FindFrameModuleByName(frame, "numbers");
    backgroundModule = bg >= 0 ? sprite->GetFrameModuleIndex(frame, bg) : -1;
    centerModule = center >= 0 ? sprite->GetFrameModuleIndex(frame, center) : -1;
    needleFrame = needle >= 0 ? sprite->GetFrameModuleSubframe(frame, needle) : -1;
    if (numbers >= 0)
        sprite->GetFrameModuleOffset(frame, numbers, &numbersX, &numbersY);
    measure(bg, backgroundRect);
    measure(center, centerRect);
    measure(numbers, numbersRect);
}

void HudDial::Draw()
{
    if (!sprite || currentFrame <= 0 || !shown)
        return;
    if (backgroundModule > 0)
        sprite->DrawModuleAt(absX + backgroundRect.x, absY + backgroundRect.y, backgroundModule, 0);
    if (needleFrame > 0)
        sprite->DrawFrame(absX, absY, needleFrame, needleAngle, 0, true, true, true);
    if (centerModule > 0)
        sprite->DrawModuleAt(absX + centerRect.x, absY + centerRect.y, centerModule, 0);
    if (debugPanel)
        DrawPanel();
}

void HudDial::SetRange(float low, float high)
{
    minimum = low;
    maximum = high;
}

void HudDial::SetValue(float value)
{
    // With the range 0..1200, 300 gives 0.25, a quarter turn. Nothing clamps the result: 1500
    // gives 1.25, past a full turn.
    const float span = maximum - minimum;
    // Equal bounds would divide by zero: such a dial rests at its start.
    SetFraction(span != 0.0f ? (value - minimum) / span : 0.0f);
}

void HudDial::SetFraction(float value)
{
    fraction = value;
    SetNeedleFraction(value);
}

void HudDial::SetNeedleFraction(float value)
{
    needleAngle = value * 2.0f * std::numbers::pi_v<float>;
}
