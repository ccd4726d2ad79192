#include "Menus/SinglePlayerMenuFrames.h"

#include "Game/Configs/MapInfoCfg.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/MenuScreen.h"
#include "Game/Screens/MissionLauncher.h"
#include "Menus/MenuNavigation.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/HMenuItemsSlider.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
constexpr int kChoiceButtonWidth = 320;
constexpr int kPlayMinWidth = 127;
constexpr int kContentMargin = 20;
constexpr int kStripMargin = 40;
constexpr int kRewardsGap = 50;
constexpr int kRewardsHeight = 80;
constexpr int kMapButtonSprite = 17;
constexpr int kMapButtonWidth = 180; // room for the caption beside its neighbours

int ScaledLength(int pixels) { return static_cast<int>(float(pixels) * SpriteScale); }

// The campaign's missions in strip order: the first tutorial entry, then every campaign entry, by slot.
Array<int> CampaignMissionSlots()
{
    Array<int> slots;
    const MissionList& missions = MissionList::GetInstance();
    for (int slot = 0; slot < MISSION_SLOTS; ++slot)
        if (const MapInfoCfg* mission = missions.Get(slot); mission && mission->type && std::strstr(mission->type, "TUT"))
        {
            slots.Add(slot);
            break;
        }
    for (int slot = 0; slot < MISSION_SLOTS; ++slot)
        if (const MapInfoCfg* mission = missions.Get(slot); mission && mission->type && std::strstr(mission->type, "CMP"))
            slots.Add(slot);
    return slots;
}

bool NoRewards(int, int, int) { return false; }

bool InUnlockTable(int missionIndex) { return missionIndex >= 0 && missionIndex < UNLOCK_MISSION_COUNT; }
} // namespace

// --- the single-player choice --------------------------------------------------------------------------------

SinglePlayerSelMenuFrame* SinglePlayerSelMenuFrame::GetInstance() { return MenuFrameSingleton<SinglePlayerSelMenuFrame>::Get(); }
SinglePlayerSelMenuFrame* SinglePlayerSelMenuFrame::GetInstanceIfAny()
{
    return MenuFrameSingleton<SinglePlayerSelMenuFrame>::GetIfAny();
}
void SinglePlayerSelMenuFrame::ReleaseInstance() { MenuFrameSingleton<SinglePlayerSelMenuFrame>::Release(this); }

SinglePlayerSelMenuFrame::SinglePlayerSelMenuFrame()
    : BaseMenuFrame("SinglePlayerSel", kFrameTypeSinglePlayerSel, true)
{
    MenuContainer* column = new MenuContainer("SinglePlayerButtons");
    column->anchorMode = MENU_ANCHOR_OFFSET;
    const int w = ScaledLength(kChoiceButtonWidth);
    column->SetRect(ScreenWidth / 2 - w / 2, ScreenHeight / 3, w, ScreenHeight / 2);
    column->sizeMode = MENU_SIZE_FIXED;
    AttachChild(column);
    campaignButton = new ResizableButton(kTextCampaign);
    campaignButton->minWidth = w;
    campaignButton->UpdateSize();
    campaignButton->userData = this;
    campaignButton->onClick = &OnCampaign;
    column->AddItem(campaignButton);
}

void SinglePlayerSelMenuFrame::OnEnter()
{
    BaseMenuFrame::OnEnter();
    SetFocus(campaignButton, nullptr);
}

void SinglePlayerSelMenuFrame::OnCampaign(void*)
{
    MenuManager::GetInstance()->ShowFrame(CampaignMenuFrame::GetInstance(), true);
}

// --- the mission buttons -------------------------------------------------------------------------------------

MapButton::MapButton(int index, int missionId, const char16_t* text)
    : SpriteButton(kMapButtonSprite, index, 1, text, nullptr, ScaledLength(kMapButtonWidth)), missionIndex(index),
      itemId(missionId)
{
}

// --- the campaign page ---------------------------------------------------------------------------------------

bool (*CampaignMenuFrame::s_findRewards)(int, int, int) = &NoRewards;
bool (*CampaignMenuFrame::s_startMission)(int) = &StartMissionFromList;

CampaignMenuFrame* CampaignMenuFrame::GetInstance() { return MenuFrameSingleton<CampaignMenuFrame>::Get(); }
CampaignMenuFrame* CampaignMenuFrame::GetInstanceIfAny() { return MenuFrameSingleton<CampaignMenuFrame>::GetIfAny(); }
void CampaignMenuFrame::ReleaseInstance() { MenuFrameSingleton<CampaignMenuFrame>::Release(this); }

CampaignMenuFrame::CampaignMenuFrame() : BaseMenuFrame("Campaign", kFrameTypeCampaign, true)
{
    const int W = width, H = height;
    playButton = new ResizableSpriteButton(-1, kTextStart);
    playButton->minWidth = ScaledLength(kPlayMinWidth);
    playButton->UpdateSize();
    playButton->anchorMode = MENU_ANCHOR_OFFSET;
    playButton->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    playButton->baseX = topBar ? topBar->width / 2 : W / 2;
    playButton->baseY = topBar ? topBar->height / 2 : 0;
    playButton->userData = this;
    playButton->onClick = &OnPlay;
    if (topBar)
        topBar->AddItem(playButton);
    else
        AddItem(playButton);

    content = new MenuPanel(nullptr, MENU_LAYOUT_COLUMN, W, ScaledLength(kStripHeight) + 2 * ScaledLength(kContentMargin));
    content->anchorMode = MENU_ANCHOR_OFFSET;
    content->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    content->baseX = W / 2;
    content->baseY = H / 2;
    content->marginX = content->marginY = ScaledLength(kContentMargin);
    strip = new HMenuItemsSlider(nullptr);
    strip->width = W;
    strip->height = ScaledLength(kStripHeight);
    strip->stripOverscrollX = ScaledLength(kStripMargin);
    strip->userData = this;
    strip->onSelectValue = &OnStripSelect;
    strip->onActivateValue = &OnStripActivate;
    content->AddItem(strip);

    rewardsCaption = new SpriteLabel(0, kTextRewards, nullptr, 0);
    rewardsCaption->anchorMode = MENU_ANCHOR_OFFSET;
    rewardsCaption->flags = MENU_ALIGN_LEFT | MENU_ALIGN_VCENTER;
    rewardsCaption->baseX = ScaledLength(kRewardsGap);
    rewardsCaption->baseY = bottomBar ? bottomBar->height / 2 : 0;
    rewardsPanel = new MenuPanel(14, -1, 0, MENU_LAYOUT_ROW, std::max(1, W - rewardsCaption->width - ScaledLength(kRewardsGap)),
                                 ScaledLength(kRewardsHeight));
    rewardsPanel->anchorMode = MENU_ANCHOR_OFFSET;
    rewardsPanel->flags = MENU_ALIGN_LEFT | MENU_ALIGN_VCENTER;
    rewardsPanel->baseX = rewardsCaption->baseX + rewardsCaption->width + ScaledLength(kRewardsGap);
    rewardsPanel->baseY = rewardsCaption->baseY;
    if (bottomBar)
    {
        bottomBar->AddItem(rewardsCaption);
        bottomBar->AddItem(rewardsPanel);
    }
    else
    {
        AddItem(rewardsCaption);
        AddItem(rewardsPanel);
    }
    rewardsCaption->Hide();
    rewardsPanel->Hide();

    const Array<int> slots = CampaignMissionSlots();
    const std::u16string word = MenuManager::TextOfId(kTextNumber);
    for (int i = 0; i < slots.Length(); ++i)
    {
        const MapInfoCfg* mission = MissionList::GetInstance().Get(slots[i]);
        const std::string number = std::to_string(i + 1);
        const std::u16string caption = word + u" " + std::u16string(number.begin(), number.end());
        MapButton* button = new MapButton(mission->campaignId, slots[i], caption.c_str());
        // Values count from 1: the strip does not announce a tap on a value-0 item.
        strip->AddSliderItem(button, i + 1);
        missionButtons.Add(button);
    }
    if (!missionButtons.IsEmpty())
        missionButtons[0]->selectedMission = true;
    AddItem(content);
    content->SetSlideTargetsEx(float(content->baseX), float(content->baseY), float(content->width + W),
                               float(content->baseY));
    PrioritizeChildInput(backButton);
    if (title)
        title->Hide();
    if (menuButton)
        menuButton->Hide();
    SetPosition(0, 0);
}

CampaignMenuFrame::~CampaignMenuFrame() { missionButtons.Clear(); }

MapButton* CampaignMenuFrame::GetSelectedButton() const
{
    return selectedIndex >= 0 && selectedIndex < missionButtons.Length() ? missionButtons[selectedIndex] : nullptr;
}

bool CampaignMenuFrame::AreRewardsShown() const { return rewardsPanel && rewardsPanel->visible; }

void CampaignMenuFrame::ShowRewardsOf(const MapButton* button)
{
    bool shown = false;
    if (button)
    {
        const int index = button->missionIndex;
        const bool completed = InUnlockTable(index) && GetSettings().unlocks.missionUnlocks[index] >= 2;
        if (!completed)
            shown = s_findRewards(RewardKindOf(index), index, 0);
    }
    if (shown)
    {
        rewardsCaption->Show();
        rewardsPanel->Show();
    }
    else
    {
        rewardsCaption->Hide();
        rewardsPanel->Hide();
    }
}

void CampaignMenuFrame::Select(int index)
{
    if (index < 0 || index >= missionButtons.Length())
        return;
    selectedIndex = index;
    for (int i = 0; i < missionButtons.Length(); ++i)
        missionButtons[i]->selectedMission = i == index;
    ShowRewardsOf(missionButtons[index]);
}

void CampaignMenuFrame::OnEnter()
{
    BaseMenuFrame::OnEnter();
    // The first mission not yet completed; the first of all when every one is.
    int first = 0;
    const int32_t* unlocks = GetSettings().unlocks.missionUnlocks;
    for (int i = 0; i < UNLOCK_MISSION_COUNT; ++i)
        if (unlocks[i] == 0 || unlocks[i] == 1)
        {
            first = i;
            break;
        }
    first = std::min(first, missionButtons.Length() - 1);
    if (first < 0)
        return;
    Select(first);
    strip->SelectIndex(first);
    SetPosition(0, 0);
    SetFocus(missionButtons[first], nullptr);
}

void CampaignMenuFrame::ActivateFocused()
{
    for (int i = 0; i < missionButtons.Length(); ++i)
        if (focusedItem == missionButtons[i])
        {
            Select(i);
            StartSelected();
            return;
        }
    BaseMenuFrame::ActivateFocused();
}

void CampaignMenuFrame::StartSelected()
{
    const MapButton* button = GetSelectedButton();
    if (!button)
        return;
    MenuManager* manager = MenuManager::GetInstance();
    const int index = button->missionIndex;
    if (InUnlockTable(index) && GetSettings().unlocks.missionUnlocks[index] <= 0)
    {
        manager->ShowAlertById(kTextLocked);
        return;
    }
    if (ServerCommand::Get().IsOffline())
    {
        manager->ShowConfirmById(kTextOfflineConfirm, this, &OnOfflineConfirmed, [](void*) {});
        return;
    }
    StartChecked();
}

void CampaignMenuFrame::StartChecked()
{
    const MapButton* button = GetSelectedButton();
    if (!button)
        return;
    const int index = button->missionIndex;
    if (InUnlockTable(index) && GetSettings().unlocks.missionCheckPoint[index] != 0)
    {
        pendingMissionId = button->itemId;
        MenuManager::GetInstance()->ShowConfirmById(kTextCheckpoint, this, &OnCheckpointUse, &OnCheckpointKeep);
        return;
    }
    StartNow(button->itemId);
}

void CampaignMenuFrame::StartNow(int missionId)
{
    MenuScreen::GetInstance()->SaveMenuPath();
    s_startMission(missionId);
}

void CampaignMenuFrame::OnPlay(void* frame) { static_cast<CampaignMenuFrame*>(frame)->StartSelected(); }
void CampaignMenuFrame::OnOfflineConfirmed(void* frame) { static_cast<CampaignMenuFrame*>(frame)->StartChecked(); }

void CampaignMenuFrame::OnCheckpointUse(void* frame)
{
    CampaignMenuFrame* page = static_cast<CampaignMenuFrame*>(frame);
    if (const MapButton* button = page->GetSelectedButton(); button && InUnlockTable(button->missionIndex))
        GetSettings().unlocks.missionCheckPoint[button->missionIndex] = 0;
    StartNow(page->pendingMissionId);
}

void CampaignMenuFrame::OnCheckpointKeep(void* frame) { StartNow(static_cast<CampaignMenuFrame*>(frame)->pendingMissionId); }

void CampaignMenuFrame::OnStripSelect(void* frame, int value) { static_cast<CampaignMenuFrame*>(frame)->Select(value - 1); }

void CampaignMenuFrame::OnStripActivate(void* frame, int value)
{
    CampaignMenuFrame* page = static_cast<CampaignMenuFrame*>(frame);
    page->Select(value - 1);
    page->StartSelected();
}
