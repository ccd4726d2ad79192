/*
 * Fills a menu container with one text label for each non-null entry of a scoring manager's list,
 * and reads those labels back by row. Rebuild drops the old labels before it looks at the manager,
 * so a null manager leaves the panel empty. Rows count the labels made, so a skipped null entry
 * shifts later rows against the list.
 */
#include "Menus/UIScorePanel.h"

#include "SDK/GameMode/GameScore.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"

#include <cstdio>

namespace uiscorepanel_detail
{
constexpr int kRowCapacity = 96; // UTF-16 units with the terminator
constexpr int kPanelFont = 0;
constexpr int kRowGap = 8; // pixels

// Appends ASCII text, keeping room for the terminator.
void AppendAscii(char16_t* out, int& n, const char* text)
{
    for (; *text && n < kRowCapacity - 1; ++text)
        out[n++] = static_cast<char16_t>(*text);
}
} // namespace uiscorepanel_detail

UIScorePanel::UIScorePanel() : MenuContainer("UIScorePanel")
{
    spacingY = uiscorepanel_detail::kRowGap;
}

void UIScorePanel::Rebuild(GameScoringManager* manager)
{
    using namespace uiscorepanel_detail;
    RemoveAllChildren(true);
    if (!manager)
        return;
    const Array<GameScore*>& scores = manager->GetScoreList();
    for (int i = 0; i < scores.Length(); ++i)
    {
        GameScore* score = scores[i];
        if (!score)
            continue;
        char16_t row[kRowCapacity] = {};
        int n = 0;
        GameObject* owner = score->GetOwnerObject();
        const char16_t* name = owner ? owner->GetName() : nullptr;
        // The name stops at 72 units: 72, plus at most 23 for the number text, plus the terminator
        // makes 96, so the number is never cut off.
        if (name && name[0])
            for (; *name && n < kRowCapacity - 24; ++name)
                row[n++] = *name;
        else
            AppendAscii(row, n, "Player");
        char number[24];
        std::snprintf(number, sizeof(number), "  %d", score->GetCountFor(0));
        AppendAscii(row, n, number);
        row[n] = u'\0';
        new SpriteLabel(kPanelFont, row, this, 0);
    }
}

const char16_t* UIScorePanel::GetRowText(int row)
{
    SpriteLabel* label = dynamic_cast<SpriteLabel*>(GetChild(row));
    return label ? label->GetText() : nullptr;
}
