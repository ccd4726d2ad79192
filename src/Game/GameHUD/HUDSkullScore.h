#pragma once
// HUDSkullScore: a number shown as rows of skull icons of different worth instead of digits (the tank HUD's
// "skullScore", fed with the player's kills). Icons of the largest worth come first; a row holds at most
// maxPerRow icons and at most maxRows rows are drawn, so very large numbers show only in part.
#include "SDK/DataStructures/Array.h"
#include "SDK/GameHUD/HudButton.h"

class HUDSkullScore : public HudButton
{
public:
    struct TSkull
    {
        int worth = 1; // the amount one icon stands for
        int frame = 0; // the icon's frame of the HUD sheet
    };
    // One drawn row: count icons of the kind at index kind.
    struct Row
    {
        int kind = 0;
        int count = 0;
    };

    HUDSkullScore(CSprite* sprite, CFont* font);

    void Draw() override;
    virtual void SetNext(HUDSkullScore* other) { next = other; }

    // Appends an icon kind; kinds are added largest worth first.
    void AddSkull(int worth, int frame);
    // Sets the number on this widget and every chained one.
    void SetScore(int n);
    // 4 rows of at most 5 icons.
    void SetDefaultLayout();
    // The rows the score is drawn as.
    void GetRows(Array<Row>& out) const;

    Array<TSkull> skulls;
    int score = 0;
    int maxRows = 4;
    int maxPerRow = 5;
    HUDSkullScore* next = nullptr; // not owned
};
