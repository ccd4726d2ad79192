#pragma once
// The single-player pages: the choice page (type 22: campaign, drills, quick match and online play in a 2 x 2
// grid of picture buttons, with progress lines) and the campaign page (type 28): a strip of mission buttons, the tutorial first, numbered from 1; START (or a tap on the
// selected button) starts the selected mission through the menu screen after saving the menu path. A
// locked mission is refused (alert 432); offline the player confirms first (1658), and a mission with a
// saved checkpoint asks whether to continue from it (1448: OK clears it, cancel keeps it).
#include "Menus/BaseMenuFrame.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"

#include <string>

class HMenuItemsSlider;
class MenuPanel;
class ResizableButton;
class ResizableSpriteButton;
class SpriteLabel;

class Unlocks;
struct MissionRewardRecord;

// Progress as the single-player page counts it: completed missions among indices 0-13; completed drills at
// positions 0-5 of levels 1-100; levels 1-100 marked done. The page's denominators (14, 360, 60) are fixed.
int CountCompletedMissions(const Unlocks& unlocks);
int CountCompletedDrills(const Unlocks& unlocks);
int CountCompletedLevels(const Unlocks& unlocks);

// One of the single-player page's four picture buttons (sprite 22, frame = kind): 0 campaign, 1 drills,
// 2 quick match, 3 online play. The campaign and drills buttons draw their progress line under the caption,
// counted from the player's unlocks at every draw.
class CustomSpButton : public SpriteButton
{
public:
    static constexpr int kSprite = 22;
    static constexpr int kCaptions[4] = {125, 1609, 452, 1611};
    static constexpr int kTextMissionProgress = 1665; // two numbers: completed missions, 14
    static constexpr int kTextDrillProgress = 1666;   // four: completed drills, 360, completed levels, 60
    explicit CustomSpButton(int kind);
    void Draw() override;
    // The progress line of the kind (empty for kinds 2 and 3).
    std::u16string ProgressText() const;
    int kind = 0;
};

class SinglePlayerSelMenuFrame : public BaseMenuFrame
{
public:
    static constexpr int kTextCampaign = 157; // "Campaign"
    static constexpr int kFullMarginHeight = 700; // screens lower than this pack the grid
    static SinglePlayerSelMenuFrame* GetInstance();
    static SinglePlayerSelMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    void OnEnter() override;
    void OnLeave() override {}

    CustomSpButton* campaignButton = nullptr;
    CustomSpButton* drillsButton = nullptr;
    CustomSpButton* quickMatchButton = nullptr;
    CustomSpButton* onlineButton = nullptr;
    int margin = 0; // between the grid's buttons and the middle lines

private:
    SinglePlayerSelMenuFrame();
    friend class MenuFrameSingleton<SinglePlayerSelMenuFrame>;
    static void OnCampaign(void* frame);
    static void OnDrills(void* frame);
    static void OnQuickMatch(void* frame);
};

// A map or mission button: a picture of a sprite with a caption. With a mission index (into the campaign's
// mission status table) it shows the lock over a locked mission and the completion mark on a completed one,
// recomputed at every draw; the owning page sets the selected flag.
class MapButton : public SpriteButton
{
public:
    static constexpr int kSelectionFrame = 9;  // of the maps sheet (16)
    static constexpr int kLockFrame = 125;     // of the menu sheet
    static constexpr int kCompletedFrame = 321;
    static constexpr int kTextLocked = 444;
    // The campaign's button: sprite 17 with the mission index as its frame.
    MapButton(int missionIndex, int missionId, const char16_t* caption);
    // A picture of any sprite; no mission (never locked, never completed).
    MapButton(int spriteId, int frame, const char16_t* caption, int listIndex);
    void Draw() override;
    // The mission's status as the button reads it: the table's value up to index 127, 1 beyond, none (1)
    // without a mission.
    int MissionStatus() const;
    bool IsLocked() const { return missionIndex >= 0 && MissionStatus() <= 0; }
    bool IsCompleted() const { return missionIndex >= 0 && MissionStatus() > 1; }
    bool selectedMission = false;
    int secondIndex = -1;
    int missionIndex = -1;
    bool completed = false;
    int itemId = 0; // the map's slot in the missions list
};

class CampaignMenuFrame : public BaseMenuFrame
{
public:
    static constexpr int kTextNumber = 150;   // "Mission" before the button's number
    static constexpr int kTextLocked = 432;
    static constexpr int kTextRewards = 1576;
    static constexpr int kTextStart = 884;
    static constexpr int kTextCheckpoint = 1448;
    static constexpr int kTextOfflineConfirm = 1658;
    static constexpr int kRewardKindTutorial = 15;
    static constexpr int kRewardKindMission = 2;
    static constexpr int kStripHeight = 244;

    static CampaignMenuFrame* GetInstance();
    static CampaignMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    void OnEnter() override;
    void OnLeave() override {}
    void ActivateFocused() override;

    // The cache kind a mission's rewards are looked up under.
    static int RewardKindOf(int missionIndex) { return missionIndex == 0 ? kRewardKindTutorial : kRewardKindMission; }
    // Where the rewards come from: (kind, mission index, 0) → whether a record exists, copied to out. The
    // game-server client keeps no reward cache yet, so by default there is none and the rewards stay hidden.
    static bool (*s_findRewards)(int kind, int missionIndex, int zero, MissionRewardRecord* out);
    // How a mission starts (tests replace it): the missions list's slot.
    static bool (*s_startMission)(int missionId);

    // The selected mission with its checks (locked, offline, checkpoint).
    void StartSelected();
    void Select(int index);
    MapButton* GetSelectedButton() const;
    bool AreRewardsShown() const;

    ResizableSpriteButton* playButton = nullptr;
    MenuPanel* content = nullptr;
    HMenuItemsSlider* strip = nullptr;
    SpriteLabel* rewardsCaption = nullptr;
    MenuPanel* rewardsPanel = nullptr;
    Array<MapButton*> missionButtons; // the strip owns them
    int selectedIndex = -1;
    int pendingMissionId = -1;

private:
    CampaignMenuFrame();
    ~CampaignMenuFrame() override;
    friend class MenuFrameSingleton<CampaignMenuFrame>;
    void ShowRewardsOf(const MapButton* button);
    void StartChecked(); // past the offline question
    static void StartNow(int missionId);
    static void OnPlay(void* frame);
    static void OnOfflineConfirmed(void* frame);
    static void OnCheckpointUse(void* frame);
    static void OnCheckpointKeep(void* frame);
    static void OnStripSelect(void* frame, int value);
    static void OnStripActivate(void* frame, int value);
};
