#include "Game/GameHUD/HudDominationBar.h"

#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"

#include <algorithm>
#include <cstdio>

namespace
{
void WriteDecimal(char16_t* out, int capacity, int value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    int n = 0;
    for (; text[n] && n < capacity - 1; ++n)
        out[n] = char16_t(text[n]);
    out[n] = 0;
}
constexpr int kCountTextAlignCentre = 1;
} // namespace

HudDominationBar::HudDominationBar(CSprite* sprite, CFont* font) : HudObject(sprite, font)
{
    SetCounts(0, 0);
}

void HudDominationBar::SetCounts(int team0, int team1)
{
    m_counts[0] = team0;
    m_counts[1] = team1;
    WriteDecimal(m_countTexts[0], 8, team0);
    WriteDecimal(m_countTexts[1], 8, team1);
}

void HudDominationBar::SetBalance(float fill)
{
    // A bar without a measure (nothing to divide by) stands at the middle's left end rather than NaN.
    m_fill = fill == fill ? std::clamp(fill, 0.0f, 1.0f) : 0.0f;
}

void HudDominationBar::Draw()
{
    if (!visible || !shown)
        return;
    CLib2D* lib = CLib2D::GetInstance();
    if (!lib)
        return;
    const float w = 320.0f * UIScaleX;
    const float h = 14.0f * UIScaleY;
    const float x = 0.5f * float(ScreenWidth) - 0.5f * w;
    const float y = 100.0f * UIScaleY; // below the timer and the main message
    const float own = GetPlayerShare();
    lib->Flush(CLib2D::DRAW_COLOR_TEX);
    lib->FillRect(x, y, w * own, h, 40, 110, 230, 230, true);
    lib->FillRect(x + w * own, y, w * (1.0f - own), h, 220, 50, 40, 230, true);
    lib->Flush(CLib2D::DRAW_COLOR);
    const uint8_t white[4] = {255, 255, 255, 255};
    lib->DrawRectOutline(x, y, w, h, white);
    lib->DrawRectOutline(x + 0.5f * w - UIScaleX, y - 2.0f * UIScaleY, 2.0f * UIScaleX, h + 4.0f * UIScaleY, white);
    if (m_mode == MODE_BASES && font)
    {
        const int left = m_playerTeam1 ? 1 : 0;
        font->DrawString(m_countTexts[left], x - 16.0f * UIScaleX, y, kCountTextAlignCentre);
        font->DrawString(m_countTexts[1 - left], x + w + 16.0f * UIScaleX, y, kCountTextAlignCentre);
    }
}

void HudTeamLabel::SetText(const char16_t* text)
{
    int n = 0;
    for (; text && text[n] && n < 15; ++n)
        m_text[n] = text[n];
    m_text[n] = 0;
}

void HudTeamLabel::Draw()
{
    if (!visible || !shown)
        return;
    CLib2D* lib = CLib2D::GetInstance();
    if (!lib)
        return;
    const float w = float(rectW), h = float(rectH);
    lib->Flush(CLib2D::DRAW_COLOR_TEX);
    if (playerSide)
        lib->FillRect(absX, absY, w, h, 40, 110, 230, 200, true);
    else
        lib->FillRect(absX, absY, w, h, 220, 50, 40, 200, true);
    lib->Flush(CLib2D::DRAW_COLOR);
    if (font && m_text[0])
        font->DrawString(m_text, absX + 0.5f * w, absY + 0.15f * h, kCountTextAlignCentre);
}
