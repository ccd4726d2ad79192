/*
 * Splits a time in seconds into four digits and draws each in its own clipped cell, sliding a
 * digit in when it changes. SetValue and Update both store a new value and then run
 * RecomputeDigits, which sets the digits and moves the rolls on by one frame's step. Draw only
 * reads what that call left behind, so a value written directly would not show. Init looks the
 * cells up in the current frame, which has to be set before it.
 */
#include "Game/GameHUD/HUDCounter.h"

#include "Game/GameHUD/HudChain.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"

#include <cmath>

namespace hud_counter_detail
{
const char* const kCellNames[HUDCounter::CELLS] = {"H1", "H0", "M1", "M0"};
const float kCellDivisors[HUDCounter::CELLS] = {600.0f, 60.0f, 10.0f, 1.0f};
constexpr float kRollSpeed = 3.0f; // rolls per second
} // namespace hud_counter_detail

HUDCounter::HUDCounter(CSprite* sprite_, CFont* font_) : HudObject(sprite_, font_)
{
    for (int i = 0; i < CELLS; ++i)
        digits[i].divisor = hud_counter_detail::kCellDivisors[i];
}

void HUDCounter::Init()
{
    for (int i = 0; i < CELLS; ++i)
    {
        digits[i].element =
            sprite && currentFrame > 0 ? sprite->FindFrameModuleByName(currentFrame, hud_counter_detail::kCellNames[i])
                                       : -1;
        digits[i].divisor = hud_counter_detail::kCellDivisors[i];
        digits[i].roll = 0.0f;
    }
}

// Works from the largest divisor down, each cell leaving its rest to the next: 754 seconds give 1
// (rest 154), 2 (rest 34), 3 (rest 4) and 4, shown as 12 minutes 34.
void HUDCounter::RecomputeDigits()
{
    const float step = hud_counter_detail::kRollSpeed * FrameTime;
    float a = value;
    for (Digit& d : digits)
    {
        const int b = static_cast<int>(a / d.divisor);
        const int shown = (b % 10 + 10) % 10; // a negative value (never drawn) still keeps digits 0..9
        if (shown == d.digit)
        {
            // At 3 rolls per second a roll lasts about a third of a second; it may end slightly
            // below 0, which Draw treats as at rest.
            if (d.roll > 0.0f)
                d.roll -= step;
        }
        else
        {
            d.digit = shown;
            d.roll = 1.0f - step;
        }
        a -= static_cast<float>(b) * d.divisor;
    }
}

void HUDCounter::SetValue(float seconds, float threshold)
{
    ForEachInHudChain(this, [](HUDCounter& counter) { return counter.next; }, [&](HUDCounter& counter) {
        // The jump is measured before the old value is overwritten, and the rolls are cleared
        // after RecomputeDigits because that call starts them.
        const float jump = std::fabs(counter.value - seconds);
        counter.value = seconds;
        counter.RecomputeDigits();
        if (jump > threshold)
            for (Digit& d : counter.digits)
                d.roll = 0.0f;
    });
}

void HUDCounter::Update()
{
    if (value <= 0.0f)
        return;
    value = std::fmax(0.0f, value - FrameTime);
    RecomputeDigits();
}

void HUDCounter::GetCellRect(int cell, float& x, float& y, float& w, float& h) const
{
    const int element = digits[cell].element;
    if (sprite && currentFrame > 0 && element >= 0)
    {
        int ex = 0, ey = 0;
        sprite->GetFrameModuleOffset(currentFrame, element, &ex, &ey);
        x = static_cast<float>(ex);
        y = static_cast<float>(ey);
        w = static_cast<float>(sprite->GetFrameModuleWidth(currentFrame, element));
        h = static_cast<float>(sprite->GetFrameModuleHeight(currentFrame, element));
    }
    else
    {
        // Without the cells' elements the widget's box is split in four, with a gap for the colon.
        const float cellW = static_cast<float>(rectW) / 4.5f;
        // With rectW 90 a cell is 20 wide and the cells start at 0, 20, 50 and 70, so the last one
        // ends at 90.
        x = static_cast<float>(rectX) + cellW * static_cast<float>(cell) + (cell >= 2 ? cellW * 0.5f : 0.0f);
        y = static_cast<float>(rectY);
        w = cellW;
        h = static_cast<float>(rectH);
    }
    x += absX;
    y += absY;
}

void HUDCounter::Draw()
{
    if (value <= 0.0f || !shown || !visible)
        return;
    if (sprite && currentFrame > 0)
        sprite->DrawFrame(absX, absY, currentFrame, 0.0f, 0, true, true, true);
    if (!font)
        return;
    CLib2D* lib = CLib2D::GetInstance();
    const float sx = UIScaleX, sy = UIScaleY;
    for (int i = 0; i < CELLS; ++i)
    {
        float x, y, w, h;
        GetCellRect(i, x, y, w, h);
        x += 2.0f * sx;
        y += 2.0f * sy;
        w -= 4.0f * sx;
        h -= 4.0f * sy;
        const float cx = x + w * 0.5f;
        float cy = y + h * 0.5f;
        const Digit& d = digits[i];
        // At roll 1 the column is shifted up by a full cell, which centres the digit one higher;
        // as the roll falls to 0 the current digit comes down into its place.
        if (d.roll > 0.0f)
            cy -= h * d.roll;
        if (lib)
        {
            lib->PushClip();
            lib->SetClipRect(x - 10.0f * sx, y, w + 20.0f * sx, h);
        }
        // The digit above, the digit and the one below, so a rolling cell slides the new digit in.
        for (int k = -1; k <= 1; ++k)
        {
            const char16_t glyph[2] = {static_cast<char16_t>(u'0' + (d.digit + k + 10) % 10), 0};
            font->DrawString(glyph, cx, cy + h * static_cast<float>(k), 5);
        }
        if (lib)
            lib->PopClip();
    }
    if (debugPanel)
        DrawPanel();
}
