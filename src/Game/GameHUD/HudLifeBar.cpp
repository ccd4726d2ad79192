#include "Game/GameHUD/HudLifeBar.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"

#include <algorithm>
#include <cstdio>

HudLifeBar::HudLifeBar(CSprite* sheet, CFont* textFont) : HudButton(sheet, textFont)
{
    textOffset = Vector2(0.0f, 3.0f * SpriteScale);
}

void HudLifeBar::SetValue(float x)
{
    if (x > value)
    {
        shownValue = x;
        sinceBigLoss = 10000.0f;
    }
    else if (x < value)
    {
        trailTime = trailDuration;
        trailStart = shownValue;
        if (value - x > BIG_LOSS)
            sinceBigLoss = 0.0f;
    }
    value = x < 0.0f ? 0.0f : x;
    if (mirror && mirror != this)
        mirror->SetValue(x);
    // Whatever is left shows as at least 1, so a bar that is not quite empty never reads 0.
    int amount = static_cast<int>(maximum * value);
    if (amount < 1)
        amount = 1;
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
    if (tracked)
        SetValue(maximum != 0.0f ? tracked->GetLife() / maximum : 0.0f);
    if (shownValue > value && trailTime > 0.0f)
    {
        trailTime -= FrameTime;
        shownValue = trailTime < 0.0f ? value
                                      : trailStart + (value - trailStart) * (1.0f - trailTime / trailDuration);
    }
    sinceBigLoss += FrameTime;
}

float HudLifeBar::SwellFactor() const
{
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
    const float x = absX - w * 0.5f * (k - 1.0f);
    const float y = absY;
    const float sx = UIScaleX, sy = UIScaleY;
    const float inner = std::max(0.0f, w - 2.0f * sx);
    // The fill runs from dark red when empty to green when full; the trail is a darker shade of it.
    const float t = std::clamp(value, 0.0f, 1.0f);
    const uint8_t r = static_cast<uint8_t>(68 + (119 - 68) * t);
    const uint8_t g = static_cast<uint8_t>(34 + (170 - 34) * t);
    const uint8_t b = static_cast<uint8_t>(34 + (119 - 34) * t);
    lib->Flush(CLib2D::DRAW_COLOR_TEX);
    lib->FillRect(x + sx, y + sy, inner * value * k, h * k - 2.0f * sy, r, g, b, 255, true);
    if (shownValue != value)
        lib->FillRect(x + sx + inner * value, y + sy, (shownValue - value) * inner * k, h * k - 2.0f * sy, 59, g / 2,
                      b / 2, 255, true);
    lib->Flush(CLib2D::DRAW_COLOR);
    const uint8_t white[4] = {255, 255, 255, 255};
    lib->DrawRectOutline(x, y, w * k, h * k, white);
    if (pulse && font && valueText[0])
        font->DrawString(valueText, w / 2.0f + absX + textOffset.x, h * k + static_cast<float>(rectY) + absY + textOffset.y,
                         textAlignment);
    if (debugPanel)
        DrawPanel();
}
