#pragma once
// The drills page (type 29): training drills in levels of six, one level page at a time in a strip that holds
// as many pages as the player's level (at least 1, at most 100). Drill index a = 6 x level index + position
// gives everything: kind a mod 5 (escort, defend, attack, fight, destroy), map a mod 6, tier a div 30, and the
// script "data/configs/missions/scripted/<map>/<kind folder>/<tier>.cfg". Completed drills carry a mark; the
// selected open drill shows its reward badge; the bottom bar shows the level's reward or "done". A press on a
// drill selects it, a second press (or Play) starts it as a scripted match after saving the menu path;
// offline the player confirms first (1658). The 100 pages and 600 buttons are built once, with the frame:
// entering and paging only re-attach pages. Main thread only.
#include "Menus/BaseMenuFrame.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"

class DrillsMenuFrame;
class GameModeButton;
class HMenuItemsSlider;
class SpriteLabel;

constexpr int DRILL_LEVELS = 100;
constexpr int DRILLS_PER_LEVEL = 6;
constexpr int DRILL_KINDS = 5;
constexpr int DRILL_MAPS = 6;

// The tables of the drills: kind folders and caption texts, map names, region titles and pictures.
struct DrillKindRow
{
    const char* folder;
    int textId;
};
struct DrillMapRow
{
    const char* name;
    const char* region;
    int pictureFrame;
};
extern const DrillKindRow kDrillKinds[DRILL_KINDS];
extern const DrillMapRow kDrillMaps[DRILL_MAPS];
// The script of a drill index (0..599) into out; false for an index outside the drills.
bool DrillScriptPath(int drillIndex, char* out, int capacity);
// A drill's status in the unlocks (level number from 1, position 0..5): 0 open; indices past the table open.
int DrillStatus(int levelNumber, int position);
bool IsLevelDone(int levelNumber);

class DrillButton : public SpriteButton
{
public:
    static constexpr int kSelectionFrame = 9;
    static constexpr int kCompletedFrame = 321;
    static constexpr int kBadgeFrame = 336;
    DrillButton(int pictureFrame, int wantedWidth);
    ~DrillButton() override;
    void Draw() override;
    // The reward badge of an open drill with a reward entry (none otherwise).
    void AttachReward();

    bool selected = false;
    int drillIndex = -1;
    int tier = -1;
    int levelNumber = 0;
    int position = 0;
    bool completed = false;
    MenuPanel* rewardBadge = nullptr; // owned, in no container
};

class LevelMenuPanel : public MenuPanel
{
public:
    static constexpr int kTextTitle = 1656; // one number: the level
    static constexpr int kPreviousFrame = 325;
    static constexpr int kNextFrame = 326;
    LevelMenuPanel(int levelIndex, MenuPanel* bottomBar, int pageHeight, Array<DrillButton*>* allDrills,
                   DrillsMenuFrame* frame);
    // Focus links among the six drills, and to the next shown page's first two (none: the last page).
    void LinkNeighbours(LevelMenuPanel* next);
    // A drill focused by the keys brings its page to the strip's centre.
    void EnsureChildVisible(MenuItem* child) override;

    SpriteButton* previousArrow = nullptr;
    SpriteButton* nextArrow = nullptr;
    SpriteLabel* titleLabel = nullptr;
    Array<DrillButton*> drills;
    int levelIndex = 0;
};

class DrillsMenuFrame : public BaseMenuFrame
{
public:
    static constexpr int kTextPlay = 884;
    static constexpr int kTextLevelDone = 1505;
    static constexpr int kTextLevelReward = 1578;
    static constexpr int kTextOfflineConfirm = 1658;
    static constexpr int kRewardKind = 11;

    static DrillsMenuFrame* GetInstance();
    static DrillsMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    void OnEnter() override;
    void OnLeave() override {}
    void SetFocus(MenuItem* item, MenuItem* root) override;

    // Reward entries (kind 11; position -1: the whole level). The game-server client keeps no reward cache
    // yet, so by default there are none.
    static bool (*s_findReward)(int kind, int levelNumber, int position);
    // How a drill starts (tests replace it): map name, drill kind, script, level number, position.
    static bool (*s_startDrill)(const char* map, int kind, const char* script, int levelNumber, int position);

    void SelectLevel(int levelIndex);
    void SelectDrill(DrillButton* button);
    void PlaySelectedDrill();
    void StartDrill();
    void NextLevel();
    void PreviousLevel();
    // The page of the level shown in the strip now (null when none).
    LevelMenuPanel* GetShownPage(int levelIndex) const;

    Array<DrillButton*> allDrills;        // owned by their pages
    Array<GameModeButton*> modeButtons;   // stays empty
    int selectedMap = 0;
    int currentLevel = -1;
    HMenuItemsSlider* strip = nullptr;
    SpriteLabel* levelStatus = nullptr;
    MenuPanel* levelReward = nullptr;
    DrillButton* selectedDrill = nullptr;
    Array<LevelMenuPanel*> allPages;      // kept for the frame's life (attached or not)
    Array<LevelMenuPanel*> shownPages;
    uint8_t modeKind = 11;
    int8_t drillKind = 0;
    int tier = 0;
    ResizableSpriteButton* playButton = nullptr;
    MenuPanel* content = nullptr;

private:
    DrillsMenuFrame();
    ~DrillsMenuFrame() override;
    friend class MenuFrameSingleton<DrillsMenuFrame>;
};
