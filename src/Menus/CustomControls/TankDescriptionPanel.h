#pragma once
// TankDescriptionPanel: the column that describes a build beside its picture. So far the least the match's
// details page needs: the build's name, class and average level and its card count as text lines, shown
// once committed; the value bars, their comparison column and the background styles come with the garage.
// The panel keeps its own copy of the build it shows. Main thread only.
#include "SDK/Menus/menu_controls/MenuPanel.h"

class SpriteLabel;
class StackCfg;

class TankDescriptionPanel : public MenuPanel
{
public:
    static constexpr int kLines = 3;
    // Style 0-2 picks a background frame 360-362 (none drawn yet).
    TankDescriptionPanel(int height, int width, int style);
    ~TankDescriptionPanel() override;

    // The build goes into the comparison column (a copy; null clears it).
    void ShowStack(const StackCfg* stack);
    // Hidden, the comparison column's build is shown plainly.
    void HideComparison(bool hidden) { comparisonHidden = hidden; }
    // The shown values become the comparison column's build; the lines follow.
    void CommitValues();
    // Nothing shown.
    void Reset();
    const StackCfg* GetShownStack() const { return m_shown; }

    int32_t style = 1;
    bool comparisonHidden = false;
    SpriteLabel* lines[kLines] = {};

private:
    StackCfg* m_comparison = nullptr; // owned copies
    StackCfg* m_shown = nullptr;
};
