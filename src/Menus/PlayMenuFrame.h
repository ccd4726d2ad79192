#pragma once
// The quick-match page (type 30): a strip of the maps listed for free play ("FRE"), in list order, and a row
// of five mode buttons in the bottom bar. START, or a tap on the selected map, starts a match of the selected
// mode on the selected map against computer-driven tanks after saving the menu path; offline the player
// confirms first (1658). A tap on a map that is not the selected one only moves the strip. Mode and map
// selection survive visits. Without a single listed map the strip is empty and START does nothing.
#include "Menus/BaseMenuFrame.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"

class HMenuItemsSlider;
class MapButton;
class MenuPanel;
class ResizableSpriteButton;

// A mode button: an icon of the menu sheet 170 x 80 with its caption 30 below the middle; grey unless
// selected, when a highlight (frame 22 of the maps sheet) is drawn under it.
class GameModeButton : public SpriteButton
{
public:
    static constexpr int kHighlightFrame = 22;
    GameModeButton(int iconFrame, int textId, int modeKind);
    void Draw() override;
    bool selected = false;
    int modeKind = 0;
};

class PlayMenuFrame : public BaseMenuFrame
{
public:
    static constexpr int kTextStart = 884;
    static constexpr int kTextOfflineConfirm = 1658;
    static constexpr int kModeCount = 5;
    struct ModeRow
    {
        int kind, textId, iconFrame;
    };
    static constexpr ModeRow kModes[kModeCount] = {
        {5, 93, 128}, {6, 95, 132}, {4, 99, 133}, {10, 1362, 420}, {8, 101, 130},
    };

    static PlayMenuFrame* GetInstance();
    static PlayMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    void OnEnter() override;
    void OnLeave() override {}

    // How a match starts (tests replace it): the kind on the missions list's slot, after the path is saved.
    static bool (*s_startMatch)(int kind, int mapIndex);

    void SelectMode(GameModeButton* button);
    void SelectMap(int index);
    // Starts only when the button is the selected map.
    void OnMapClicked(MapButton* button);
    // Offline: the confirmation first.
    void OnStartButton();
    void StartSelectedMatch();

    Array<MapButton*> mapButtons;       // the strip owns them
    Array<GameModeButton*> modeButtons; // the modes panel owns them
    int selectedMap = 0;
    int8_t selectedMode = 5;
    HMenuItemsSlider* strip = nullptr;
    MenuPanel* mapArea = nullptr;
    MenuPanel* modesPanel = nullptr;
    ResizableSpriteButton* playButton = nullptr;

private:
    PlayMenuFrame();
    ~PlayMenuFrame() override;
    friend class MenuFrameSingleton<PlayMenuFrame>;
    static void OnModeClicked(void* frame, SpriteButton* sender);
    static void OnMapButtonClicked(void* frame, SpriteButton* sender);
    static void OnStrip(void* frame, int value);
    static void OnPlay(void* frame);
    static void OnConfirmed(void* frame);
};
