/*
 * Turns a fraction into a bar with a delayed loss trail, a short swell and an amount text.
 * SetValue is where the fraction, the trail start, the swell clock and the text change together,
 * whether the caller is Update, a mirroring bar or outside code. Update feeds it from the tracked
 * object and then advances the two clocks, and Draw only reads the result. Init has to run after
 * currentFrame is chosen, because it resolves the pictures and the bar size that Draw depends on.
 */
#include "Game/GameHUD/HudLifeBar.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

HudLifeBar::HudLifeBar(CSprite* sheet, CFont* textFont) : HudButton(sheet, textFont)
{
    textOffset = Vector2(0.0f, 3.0f * SpriteScale);
}

void HudLifeBar::SetValue(float x)
{
    // A call that arrives while this bar is passing its value on comes from its own mirror chain;
    // returning here ends the recursion.
    if (settingValue)
        return;
    // A broken amount (a maximum of 0 divided into a life) reads as empty, never as NaN in the bar.
    if (!std::isfinite(x))
        x = 0.0f;
    if (x > value)
    {
        // A gain pulls the trail end along and pushes the swell clock past its end, so neither
        // effect outlives the loss that caused it.
        shownValue = x;
        sinceBigLoss = 10000.0f;
    }
    else if (x < value)
    {
        trailTime = trailDuration;
        // The trail restarts from what is on screen, not from the old value, so a second loss
        // during a running trail does not make it jump.
        trailStart = shownValue;
        if (value - x > BIG_LOSS)
            sinceBigLoss = 0.0f;
    }
    // Only the lower end is limited here; a value above 1 is kept, which is why Draw clamps before
    // it computes colours.
    value = x < 0.0f ? 0.0f : x;
    if (mirror && mirror != this)
    {
        settingValue = true;
        mirror->SetValue(x);
        settingValue = false;
    }
    // Whatever is left shows as at least 1, so a bar that is not quite empty never reads 0.
    int amount = static_cast<int>(maximum * value);
    if (amount < 1)
        amount = 1;
    // Two ints and the slash need at most 23 characters, so the text fits. With maximum 250 and
    // value 0.5 it reads "125/250".
    char text[TEXT_UNITS];
    std::snprintf(text, sizeof(text), "%d/%d", amount, static_cast<int>(maximum));
    int i = 0;
    for (; text[i] && i < TEXT_UNITS - 1; ++i)
        valueText[i] = static_cast<char16_t>(text[i]);
    valueText[i] = 0;
}

void HudLifeBar::RefreshMaximum()
{
    const float life = tracked ? tracked->GetMaxLife() : 0.0f;
    maximum = life != 0.0f ? life : 0.1f;
}

void HudLifeBar::Update()
{
    // The new value is set before the trail step, so a loss begins to shrink in the same frame.
    if (tracked)
        SetValue(maximum > 0.0f ? tracked->GetLife() / maximum : 0.0f);
    if (shownValue > value && trailTime > 0.0f)
    {
        trailTime -= FrameTime;
        // Linear from trailStart to value: from 1.0 to 0.6 with 0.5 of 2 seconds left, the trail
        // ends at 1.0 - 0.4 x 0.75 = 0.7. Past the end it takes value exactly, which stops the
        // "!=" tests in drawing.
        shownValue = trailTime < 0.0f ? value
                                      : trailStart + (value - trailStart) * (1.0f - trailTime / trailDuration);
    }
    sinceBigLoss += FrameTime;
}

void HudLifeBar::Init()
{
    if (!sprite)
        return;
    sprite->scaleX = scale.x;
    sprite->scaleY = scale.y;
    // Cleared first so that a repeated Init with another frame does not keep pictures of the old
    // one.
    bgFrame = bgModule = barFrame = barModule = -1;
    if (currentFrame > 0 && currentFrame < sprite->GetFrameCount())
    {
        // Each element refers to a nested frame or to a module.
        auto element = [&](const char* elementName, int* frame, int* module) {
            const int k = sprite->FindFrameModuleByName(currentFrame, elementName);
            if (k < 0)
                return;
            if (sprite->GetFrameModuleFlags(currentFrame, k) & HUD_PLACEMENT_NESTED_FRAME)
                *frame = sprite->GetFrameModuleSubframe(currentFrame, k);
            else
                *module = sprite->GetFrameModuleIndex(currentFrame, k);
        };
        element("life_bg", &bgFrame, &bgModule);
        element("life_bar", &barFrame, &barModule);
        if (barModule >= 0)
        {
            barWidth = static_cast<float>(sprite->GetModuleWidth(barModule)) * sprite->GetScale() * sprite->scaleX;
            barHeight = static_cast<float>(sprite->GetModuleHeight(barModule)) * sprite->GetScale() * sprite->scaleY;
        }
        else if (barFrame > 0)
            sprite->GetFrameSizeF(barFrame, &barWidth, &barHeight);
    }
    sprite->scaleX = sprite->scaleY = 1.0f;
}

void HudLifeBar::DrawSpriteBar(float x, float y, float k)
{
    CLib2D* lib = CLib2D::GetInstance();
    auto drawBar = [&]() {
        if (barFrame > 0)
            sprite->DrawFrame(x, y, barFrame, 0.0f, 0, true, true, true);
        else
            sprite->DrawModuleAt(x, y, barModule, 0);
    };
    lib->PushClip();
    // The same picture is drawn twice under different clips, so the trail continues it without a
    // seam. With width 200, value 0.6 and shownValue 0.8, the clips cover 0 to 120 and 120 to 160.
    lib->SetClipRect(x, y, barWidth * value * k, barHeight * k);
    drawBar();
    if (shownValue != value)
    {
        const uint8_t grey[4] = {169, 169, 169, 255};
        const uint8_t white[4] = {255, 255, 255, 255};
        sprite->SetColor(grey);
        lib->SetClipRect(x + barWidth * value * k, y, (shownValue - value) * barWidth * k, barHeight * k);
        drawBar();
        sprite->SetColor(white);
    }
    lib->PopClip();
}

float HudLifeBar::SwellFactor() const
{
    // The swell lasts 1.8 seconds in all: at 0.05 s the factor is 1.2, from 0.1 s to 0.8 s it is
    // 1.4, and at 1.3 s it is back to 1.2.
    if (!pulse || sinceBigLoss >= SWELL_GROW + SWELL_HOLD + SWELL_SHRINK)
        return 1.0f;
    if (sinceBigLoss < SWELL_GROW)
        return 1.0f + (SWELL_SCALE - 1.0f) * sinceBigLoss / SWELL_GROW;
    if (sinceBigLoss - SWELL_GROW < SWELL_HOLD)
        return SWELL_SCALE;
    return SWELL_SCALE - (sinceBigLoss - SWELL_GROW - SWELL_HOLD) * (SWELL_SCALE - 1.0f) / SWELL_SHRINK;
}

void HudLifeBar::Draw()
{
    if (!visible || !shown || (hideWhenEmpty && value == 0.0f))
        return;
    CLib2D* lib = CLib2D::GetInstance();
    if (!lib)
        return;
    const float k = SwellFactor();
    const float w = static_cast<float>(rectW), h = static_cast<float>(rectH);
    // Moving left by half the added width keeps the swollen bar centred, while it grows downwards
    // only. A width of 200 at factor 1.4 starts 40 pixels further left.
    const float x = absX - w * 0.5f * (k - 1.0f);
    const float y = absY;
    const float sx = UIScaleX, sy = UIScaleY;
    const float inner = std::max(0.0f, w - 2.0f * sx);
    // The fill runs from dark red when empty to green when full; the trail is a darker shade of it.
    const float t = std::clamp(value, 0.0f, 1.0f);
    const uint8_t white[4] = {255, 255, 255, 255};
    const bool spriteBar = sprite && (barFrame > 0 || barModule >= 0);
    if (sprite)
    {
        sprite->scaleX = scale.x * k;
        sprite->scaleY = scale.y * k;
        sprite->SetColor(white);
    }
    if (spriteBar)
        DrawSpriteBar(x, y, k);
    else
    {
        const uint8_t r = static_cast<uint8_t>(68 + (119 - 68) * t);
        const uint8_t g = static_cast<uint8_t>(34 + (170 - 34) * t);
        const uint8_t b = static_cast<uint8_t>(34 + (119 - 34) * t);
        lib->Flush(CLib2D::DRAW_COLOR_TEX);
        lib->FillRect(x + sx, y + sy, inner * value * k, h * k - 2.0f * sy, r, g, b, 255, true);
        if (shownValue != value)
            lib->FillRect(x + sx + inner * value, y + sy, (shownValue - value) * inner * k, h * k - 2.0f * sy, 59,
                          g / 2, b / 2, 255, true);
        lib->Flush(CLib2D::DRAW_COLOR);
    }
    // Drawn after the fill, so the background picture or outline lies over it.
    if (sprite && bgFrame > 0)
        sprite->DrawFrame(x, y, bgFrame, 0.0f, 0, true, true, true);
    else if (sprite && bgModule >= 0)
        sprite->DrawModuleAt(x, y, bgModule, 0);
    else
        lib->DrawRectOutline(x, y, w * k, h * k, white);
    // The pulse flag switches the text as well as the swell.
    if (pulse && font && valueText[0])
        font->DrawString(valueText, w / 2.0f + absX + textOffset.x, h * k + static_cast<float>(rectY) + absY + textOffset.y,
                         textAlignment);
    if (debugPanel)
        DrawPanel();
    if (sprite)
        sprite->scaleX = sprite->scaleY = 1.0f;
}
