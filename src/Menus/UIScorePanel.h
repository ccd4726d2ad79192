#pragma once
// UIScorePanel: the score list of the in-match score frames, one text row per participant score of the
// scoring manager ("<name>  <kills>"), rebuilt whenever a score changes.
#include "SDK/Menus/MenuContainer.h"

class GameScoringManager;

class UIScorePanel : public MenuContainer
{
public:
    UIScorePanel();
    // The rows again from the manager's participant scores, in its list order; none without a manager.
    void Rebuild(GameScoringManager* manager);
    int GetRowCount() { return GetChildCount(); }
    // The text of a row, or null outside the rows.
    const char16_t* GetRowText(int row);
};
