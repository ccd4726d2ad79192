#pragma once
// The bar of the two-team matches over bases and hills, under the match timer: a fill from 0 (all the other
// side's) to 1 (all team 0's), turned so that the player's side is always on the left in blue, with the counts
// of bases of both sides at its ends in the bases mode. HudTeamLabel: one of the two kill labels of the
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

    HudDominationBar(CSprite* sprite, CFont* font);
    void Draw() override;

    // The bases held by team 0 and by team 1.
    void SetCounts(int team0, int team1);
    // Team 0's share of the bar, clamped to 0..1.
    void SetBalance(float fill);
    // Whether the player is of team 1 (the bar then shows team 1's share on the left).
    void SetSide(bool playerTeam1) { m_playerTeam1 = playerTeam1; }
    void SetMode(int mode) { m_mode = mode; }

    int GetMode() const { return m_mode; }
    int GetCount(int team) const { return m_counts[team & 1]; }
    float GetBalance() const { return m_fill; }
    bool IsPlayerTeam1() const { return m_playerTeam1; }
    // The player's side's share, as drawn on the left.
    float GetPlayerShare() const { return m_playerTeam1 ? 1.0f - m_fill : m_fill; }

private:
    int m_mode = MODE_BASES;
    int m_counts[2] = {0, 0};
    float m_fill = 0.5f;
    bool m_playerTeam1 = false;
    char16_t m_countTexts[2][8] = {};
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
