#pragma once
// The bar of the two-team matches over bases and hills, under the match timer: frame 139 split at the balance
// between the blue team's colour (the player's side, on the left) and the red team's, an arrow at the split
// that tells every half second whether the balance moves, and each side's icons (or "5 x " and one icon). HudTeamLabel: one of the two kill labels of the
// team modes, a decimal text drawn centred at its place.
#include "SDK/GameHUD/HudObject.h"

#include <cstdint>

class HudDominationBar : public HudObject
{
public:
    enum Mode
    {
        MODE_BASES = 0,
        MODE_HILL = 1,
    };
    // Frames of the HUD sheet: the bar's body and overlay, the trend arrows, the team icons.
    static constexpr int FRAME_BODY = 139;
    static constexpr int FRAME_OVERLAY = 140;
    static constexpr int FRAME_TREND_UP = 141;   // team A's share falls (shown from the drawn side)
    static constexpr int FRAME_TREND_STILL = 142;
    static constexpr int FRAME_TREND_DOWN = 143;
    static constexpr int FRAME_ICON_HILL = 137;
    static constexpr int FRAME_ICON_BASE = 138;
    static constexpr float TREND_PERIOD = 0.5f; // seconds between two trend checks
    // More icons than this on a side are drawn as one icon and the count as text.
    static constexpr int MAX_ICONS = 4;

    HudDominationBar(CSprite* sprite, CFont* font);
    void Draw() override;
    // The trend check every half second.
    void Update() override;

    // The bases held by team A (team 0) and by team B; the mirror gets the same.
    void SetCounts(int teamA, int teamB);
    // x from -1 (all team B's) to 1 (all team A's): team A's share becomes (x + 1) / 2; the mirror gets the
    // same. Values beyond the range are clamped; a value that is not a number leaves the share as it was.
    void SetBalance(float x);
    // Whether team A is drawn as the red team on the right (the player is of team B); the mirror gets the same.
    void SetSide(bool teamAIsRed);
    void SetMode(int mode) { m_mode = mode; }
    // A second bar that receives every balance, count and side set on this one.
    void SetMirror(HudDominationBar* bar) { m_mirror = bar; }

    int GetMode() const { return m_mode; }
    int GetCount(int team) const { return m_counts[team & 1]; }
    float GetBalance() const { return m_balance; }
    bool IsPlayerTeam1() const { return m_teamAIsRed; }
    int GetArrowFrame() const { return m_arrowFrame; }
    // The player's side's share, as drawn on the left.
    float GetPlayerShare() const { return m_teamAIsRed ? 1.0f - m_balance : m_balance; }
    // The count text of a side of more than MAX_ICONS: "%d x " on the left, " x %d" on the right.
    static void FormatCount(char16_t* out, int capacity, int count, bool leftSide);

private:
    // Walks the mirror chain once; a chain that comes back to a bar already visited stops there.
    template <typename Fn> void ForEachInChain(Fn fn);
    void DrawIcons(int count, bool leftSide, float px, float y, float half);

    HudDominationBar* m_mirror = nullptr; // not owned
    float m_balance = 1.0f;
    int m_counts[2] = {0, 0};
    int m_mode = MODE_HILL;
    bool m_teamAIsRed = false;
    float m_trendTimer = 0.0f;
    float m_lastBalance = 0.0f;
    int m_arrowFrame = FRAME_TREND_STILL;
};

class HudTeamLabel : public HudObject
{
public:
    HudTeamLabel(CSprite* sprite, CFont* font) : HudObject(sprite, font) {}
    void Draw() override;
    // The label's text (kept up to 15 units).
    void SetText(const char16_t* text);
    const char16_t* GetText() const { return m_text; }
    // Blue for the player's side, red for the other.
    bool playerSide = true;

private:
    char16_t m_text[16] = {};
};
