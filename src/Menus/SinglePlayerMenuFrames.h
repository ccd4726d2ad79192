#pragma once
// The single-player pages: the choice page (type 22, so far one button to the campaign) and the campaign
// page (type 28): a strip of mission buttons, the tutorial first, numbered from 1; START (or a tap on the
// selected button) starts the selected mission through the menu screen after saving the menu path. A
// locked mission is refused (alert 432); offline the player confirms first (1658), and a mission with a
// saved checkpoint asks whether to continue from it (1448: OK clears it, cancel keeps it).
#include "Menus/BaseMenuFrame.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"

class HMenuItemsSlider;
class MenuPanel;
class ResizableButton;
class ResizableSpriteButton;
class SpriteLabel;

class SinglePlayerSelMenuFrame : public BaseMenuFrame
{
public:
    static constexpr int kTextCampaign = 157; // "Campaign"
    static SinglePlayerSelMenuFrame* GetInstance();
    static SinglePlayerSelMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    void OnEnter() override;

    ResizableButton* campaignButton = nullptr;

private:
    SinglePlayerSelMenuFrame();
    friend class MenuFrameSingleton<SinglePlayerSelMenuFrame>;
    static void OnCampaign(void* frame);
};

// A mission button: sprite 17 with the mission index as its frame.
class MapButton : public SpriteButton
{
public:
    MapButton(int missionIndex, int missionId, const char16_t* caption);
    bool selectedMission = false;
    int missionIndex = 0;
    int itemId = 0; // the mission's slot in the missions list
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
    // Where the rewards come from: (kind, mission index, 0) → whether a record exists. The game-server
    // client keeps no reward cache yet, so by default there is none and the rewards stay hidden.
    static bool (*s_findRewards)(int kind, int missionIndex, int zero);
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
