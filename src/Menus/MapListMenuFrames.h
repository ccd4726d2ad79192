#pragma once
// Three plain list frames that start a match directly: the game modes frame (campaign, the five team and
// solo kinds by short name, free roam, and three entries that play mission 0's map from a variant file:
// "_showcase", "_boogie", "_snipe"), the maps frame it opens for the chosen mode (one button per missions-list
// entry), and a map list of at most four fixed captions whose Back asks to quit the game. No frame type leads
// to them; each writes the settings file on entering.
#include "Menus/BaseMenuFrame.h"
#include "SDK/Menus/MenuFrame.h"

class MenuPanel;
class SpriteButton;

constexpr int MAP_LIST_MAX_BUTTONS = 64;

class GameModesMenuFrame : public MenuFrame
{
public:
    static constexpr const char* kShowcaseSuffix = "_showcase";
    static constexpr const char* kBoogieSuffix = "_boogie";
    static constexpr const char* kSnipeSuffix = "_snipe";
    static constexpr int kModeCount = 7;

    static GameModesMenuFrame* GetInstance();
    static GameModesMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    void OnEnter() override;
    void OnLeave() override {}

    // How the list frames start a match (tests replace it): the kind on the missions list's slot.
    static bool (*s_startMatch)(int kind, int mapIndex);
    // Mission 0's map from the variant file of the suffix, as a campaign match.
    static void StartVariant(const char* suffix);

    MenuPanel* modePanel = nullptr;
    SpriteButton* modeButtons[MAP_LIST_MAX_BUTTONS] = {};
    int modeKinds[MAP_LIST_MAX_BUTTONS] = {};
    int chosenKind = 2;
    int modeCount = 0;
    SpriteButton* specialButtons[3] = {};

private:
    GameModesMenuFrame();
    friend class MenuFrameSingleton<GameModesMenuFrame>;
    static void OnModeButton(void* frame, SpriteButton* sender);
};

class MapsSelectionMenuFrame : public MenuFrame
{
public:
    static MapsSelectionMenuFrame* GetInstance();
    static MapsSelectionMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    void OnEnter() override;
    void OnLeave() override {}

    MenuPanel* mapPanel = nullptr;
    SpriteButton* mapButtons[MAP_LIST_MAX_BUTTONS] = {};
    int mapSlots[MAP_LIST_MAX_BUTTONS] = {};
    int kind = 2;
    int mapCount = 0;

private:
    MapsSelectionMenuFrame();
    friend class MenuFrameSingleton<MapsSelectionMenuFrame>;
    static void OnMapButton(void* frame, SpriteButton* sender);
};

class MapListMenuFrame : public MenuFrame
{
public:
    static MapListMenuFrame* GetInstance();
    static MapListMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    void OnEnter() override;
    void OnLeave() override {}
    // Back asks whether to quit the game.
    bool OnBackKey() override;

    MenuPanel* listPanel = nullptr;
    SpriteButton* buttons[MAP_LIST_MAX_BUTTONS] = {};
    int entryCount = 0;

private:
    MapListMenuFrame();
    friend class MenuFrameSingleton<MapListMenuFrame>;
    static void OnMapButton(void* frame, SpriteButton* sender);
};
