/*
 * Shows a two-team match as a split bar with icons, plus small team labels. The count, balance and
 * side setters write through the whole mirror chain, while the mode stays with the bar it was set
 * on. Update samples the balance at intervals to choose the trend arrow, and Draw turns the stored
 * share into a clipped fill over the body. State is kept per team A and B; `m_teamAIsRed` decides
 * at draw time which of them goes left.
 */
#include "Game/GameHUD/HudDominationBar.h"

#include "Game/GameHUD/HudChain.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"

#include <algorithm>
#include <cstdio>

#include "SDK/GameGeneric/Game.h"
#include "SDK/sprite/Sprite.h"

namespace
{
constexpr int kCountTextAlignCentre = 1;
constexpr int kBarCountTextRight = TEXT_RIGHT | TEXT_CENTER_Y;
constexpr int kBarCountTextLeft = TEXT_CENTER_Y;
constexpr float kBarCountTextGap = 60.0f; // times the UI scale, from the bar's end
constexpr float kBarTrendEpsilon = 0.00001f;
const uint8_t kBarBlueTeam[4] = {0, 255, 255, 255};
const uint8_t kBarRedTeam[4] = {255, 0, 0, 255};
const uint8_t kBarWhite[4] = {255, 255, 255, 255};
} // namespace

HudDominationBar::HudDominationBar(CSprite* sprite, CFont* font) : HudObject(sprite, font)
{
    currentFrame = FRAME_BODY;
}

template <typename Fn> void HudDominationBar::ForEachInChain(Fn fn)
{
    // The lambda is written inside a member function, so it may read the private m_mirror, which
    // the generic walker couldn't reach itself.
    ForEachInHudChain(this, [](HudDominationBar& bar) { return bar.m_mirror; }, fn);
}

void HudDominationBar::SetCounts(int teamA, int teamB)
{
    ForEachInChain([&](HudDominationBar& bar) {
        bar.m_counts[0] = teamA;
        bar.m_counts[1] = teamB;
    });
}

void HudDominationBar::SetBalance(float x)
{
    // std::clamp would let a NaN through, and converting it to int in Draw is undefined.
    if (x != x)
        return;
    // 0.5 becomes 0.75, and -3 is clamped to -1 and becomes 0.
    const float share = (std::clamp(x, -1.0f, 1.0f) + 1.0f) * 0.5f;
    ForEachInChain([&](HudDominationBar& bar) { bar.m_balance = share; });
}

void HudDominationBar::SetSide(bool teamAIsRed)
{
    ForEachInChain([&](HudDominationBar& bar) { bar.m_teamAIsRed = teamAIsRed; });
}

void HudDominationBar::Update()
{
    HudObject::Update();
    m_trendTimer -= FrameTime;
    if (m_trendTimer >= 0.0f)
        return;
    // Positive when team A's share fell. The flip for a red team A makes it positive when the
    // player's side lost ground: a rise from 0.5 to 0.6 gives the down frame for a blue team A and
    // the up frame for a red one.
    float d = m_lastBalance - m_balance;
    if (m_teamAIsRed)
        d = -d;
    m_arrowFrame = d > kBarTrendEpsilon ? FRAME_TREND_UP : (d < -kBarTrendEpsilon ? FRAME_TREND_DOWN : FRAME_TREND_STILL);
    m_lastBalance = m_balance;
    // Adding the period instead of resetting the timer keeps the overshoot: at -0.02 the next
    // check is due in 0.48 s, so the checks don't drift.
    m_trendTimer += TREND_PERIOD;
}

void HudDominationBar::FormatCount(char16_t* out, int capacity, int count, bool leftSide)
{
    char text[32];
    std::snprintf(text, sizeof(text), leftSide ? "%d x " : " x %d", count);
    int n = 0;
    // Stops one short to leave room for the terminator, so capacity must be at least 1. With
    // capacity 4, "12 x " is cut to "12 ".
    for (; text[n] && n < capacity - 1; ++n)
        out[n] = char16_t(text[n]);
    out[n] = 0;
}

// Expects a sprite, which Draw has checked, and the team's colour already set on sprite and font.
void HudDominationBar::DrawIcons(int count, bool leftSide, float px, float y, float half)
{
    if (count <= 0)
        return;
    const int frame = m_mode == MODE_HILL ? FRAME_ICON_HILL : FRAME_ICON_BASE;
    int iw = 0, ih = 0;
    sprite->GetFrameSize(frame, &iw, &ih);
    const float sign = leftSide ? -1.0f : 1.0f;
    if (count > MAX_ICONS)
    {
        if (font)
        {
            char16_t text[32];
            FormatCount(text, 32, count, leftSide);
            // The left text is right-aligned at its anchor, so on both sides longer numbers grow
            // away from the bar.
            font->DrawString(text, px + sign * (half + kBarCountTextGap * SpriteScale), y,
                             leftSide ? kBarCountTextRight : kBarCountTextLeft);
        }
        sprite->DrawFrame(px + sign * (half + float(iw)), y, frame, 0.0f, 0, true, true, true);
        return;
    }
    // Counting from 1 starts the row one icon width past the bar's end: with half 200 and icons 40
    // wide, three icons go at 240, 280 and 320 from the centre.
    for (int k = 1; k <= count; ++k)
        sprite->DrawFrame(px + sign * (half + float(k * iw)), y, frame, 0.0f, 0, true, true, true);
}

void HudDominationBar::Draw()
{
    if (!sprite || currentFrame == 0 || !visible || !shown)
        return;
    int w = 0, h = 0;
    sprite->GetFrameSize(FRAME_BODY, &w, &h);
    const int half = w / 2;
    const int fill = int(float(w) * m_balance);
    const float px = absX, y = float(int(absY));
    const int leftCount = m_teamAIsRed ? m_counts[1] : m_counts[0];
    const int rightCount = m_teamAIsRed ? m_counts[0] : m_counts[1];
    const uint8_t* body = m_teamAIsRed ? kBarBlueTeam : kBarRedTeam;
    const uint8_t* fillColour = m_teamAIsRed ? kBarRedTeam : kBarBlueTeam;
    // The fill is team A's share, measured from its own end. With w 400, px 500 and balance 0.25
    // it covers 300..400 for a blue team A and 600..700 for a red one; the body, in team B's
    // colour, shows through elsewhere.
    const int x0 = m_teamAIsRed ? int(float(half) + px - float(fill)) : int(px - float(half));

    sprite->SetColor(body);
    sprite->DrawFrame(px, y, FRAME_BODY, 0.0f, 0, true, true, true);
    if (CLib2D* lib = CLib2D::GetInstance())
    {
        lib->PushClip();
        // Draws what is queued before the clip changes, or the body would be cut as well. The
        // second flush, before PopClip, draws the fill while its clip still holds.
        lib->Flush(CLib2D::DRAW_COLOR_TEX);
        lib->SetClipRect(float(x0), 0.0f, float(fill), float(ScreenHeight));
        sprite->SetColor(fillColour);
        sprite->DrawFrame(px, y, FRAME_BODY, 0.0f, 0, true, true, true);
        sprite->SetColor(kBarWhite);
        lib->Flush(CLib2D::DRAW_COLOR_TEX);
        lib->PopClip();
    }
    sprite->SetColor(kBarWhite);
    sprite->DrawFrame(px, y, FRAME_OVERLAY, 0.0f, 0, true, true, true);
    // The arrow sits on the inner edge of the fill, which is its left edge when team A is on the
    // right.
    sprite->DrawFrame(float(m_teamAIsRed ? x0 : x0 + fill), y, m_arrowFrame, 0.0f, 0, true, true, true);

    sprite->SetColor(kBarBlueTeam);
    if (font)
        font->SetColor(kBarBlueTeam);
    DrawIcons(leftCount, true, px, y, float(half));
    sprite->SetColor(kBarRedTeam);
    if (font)
        font->SetColor(kBarRedTeam);
    DrawIcons(rightCount, false, px, y, float(half));
    sprite->SetColor(kBarWhite);
    if (font)
        font->SetColor(kBarWhite);
    if (debugPanel)
        DrawPanel();
}

void HudTeamLabel::SetText(const char16_t* text)
{
    int n = 0;
    // A null text gives an empty label, and longer text is cut at 15 units to keep the terminator
    // inside the array.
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
    // Flushing textured drawing before the rectangle, and the rectangle before the text, keeps the
    // layers in call order.
    lib->Flush(CLib2D::DRAW_COLOR_TEX);
    if (playerSide)
        lib->FillRect(absX, absY, w, h, 40, 110, 230, 200, true);
    else
        lib->FillRect(absX, absY, w, h, 220, 50, 40, 200, true);
    lib->Flush(CLib2D::DRAW_COLOR);
    if (font && m_text[0])
        font->DrawString(m_text, absX + 0.5f * w, absY + 0.15f * h, kCountTextAlignCentre);
}
