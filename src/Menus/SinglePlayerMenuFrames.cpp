/*
 * Lets the player choose a single-player mode and start a campaign mission, with lock, completion
 * and progress marks read from the player's unlocks whenever they are drawn. The choice page only
 * opens other frames. On the campaign page, strip taps, the play button and activation of the
 * focused item all end in one start routine, which checks the lock, then the connection, then a
 * saved checkpoint; the last two may hand over to a dialog whose callback resumes the chain. A
 * mission carries two numbers that must not be mixed: its index into the unlock tables and its
 * slot in the missions list, which is what gets launched.
 */
#include "Menus/SinglePlayerMenuFrames.h"

#include "Game/Configs/MapInfoCfg.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/MenuScreen.h"
#include "Game/Screens/MissionLauncher.h"
#include "Game/PlayerData/Unlocks.h"
#include "Menus/DrillsMenuFrame.h"
#include "Menus/MenuNavigation.h"
#include "Menus/PlayMenuFrame.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"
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
constexpr int kPlayMinWidth = 127;
constexpr int kContentMargin = 20;
constexpr int kStripMargin = 40;
constexpr int kRewardsGap = 50;
constexpr int kRewardsHeight = 80;
constexpr int kMapButtonSprite = 17;
constexpr int kMapButtonWidth = 180; // room for the caption beside its neighbours


// The campaign's missions in strip order: the first tutorial entry, then every campaign entry, by slot.
Array<int> CampaignMissionSlots()
{
    // Two passes put the tutorial in front whatever its slot. With "CMP" in slots 3 and 8 and
    // "TUT" in slots 5 and 9 the result is 5, 3, 8: the break drops later tutorials. Empty slots
    // and missions without a type are skipped, so a slot returned here has a mission behind it.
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

// Default rewards lookup: it reports no record and leaves the output untouched, so callers may
// read the record only after a true result.
bool NoRewards(int, int, int, MissionRewardRecord*) { return false; }

constexpr int kSpCountedMissions = 14;
constexpr int kSpDrillLevels = 100;
constexpr int kSpDrillsPerLevel = 6;
constexpr int kSpDrillsShown = 360; // the page's fixed denominators
constexpr int kSpLevelsShown = 60;
constexpr float kSpProgressScale = 0.66f;

// Guards direct indexing into the unlock and checkpoint tables. A mission outside the range is
// treated by the callers as unlocked, not completed and without a checkpoint.
bool InUnlockTable(int missionIndex) { return missionIndex >= 0 && missionIndex < UNLOCK_MISSION_COUNT; }
} // namespace

// --- progress ------------------------------------------------------------------------------------------------

int CountCompletedMissions(const Unlocks& unlocks)
{
    int count = 0;
    // Status 0 is locked and 1 is open, so counting starts at 2: statuses 2, 1, 0, 3 add up to 2.
    for (int i = 0; i < kSpCountedMissions; ++i)
        count += unlocks.missionUnlocks[i] > 1 ? 1 : 0;
    return count;
}

int CountCompletedDrills(const Unlocks& unlocks)
{
    int count = 0;
    // Levels count from 1 but table rows from 0, and a row is UNLOCK_DRILLS_PER_SET wide, whatever
    // number of positions is counted here. Level 3, position 2 is therefore entry 2 *
    // UNLOCK_DRILLS_PER_SET + 2.
    for (int level = 1; level <= kSpDrillLevels; ++level)
        for (int position = 0; position < kSpDrillsPerLevel; ++position)
            count += unlocks.drillsStatus[(level - 1) * UNLOCK_DRILLS_PER_SET + position] > 0 ? 1 : 0;
    return count;
}

int CountCompletedLevels(const Unlocks& unlocks)
{
    int count = 0;
    for (int level = 1; level <= kSpDrillLevels; ++level)
        count += unlocks.drillsSetsStatus[level - 1] > 0 ? 1 : 0;
    return count;
}

// --- the single-player choice --------------------------------------------------------------------------------

CustomSpButton::CustomSpButton(int buttonKind)
    : SpriteButton(kSprite, buttonKind, 1, static_cast<const char16_t*>(nullptr), nullptr, 0), kind(buttonKind)
{
    scale = 1.0f;
}

std::u16string CustomSpButton::ProgressText() const
{
    const Unlocks& unlocks = GetSettings().unlocks;
    // The buffer starts zeroed, so a kind without a progress line returns an empty string. The
    // format letters describe the arguments one for one: two integers for "dd", four for "dddd",
    // so change both together.
    char16_t text[256] = {};
    if (kind == 0)
        WStringFormatChecked(text, 256, MenuManager::TextOfId(kTextMissionProgress), "dd",
                             CountCompletedMissions(unlocks), kSpCountedMissions);
    else if (kind == 1)
        WStringFormatChecked(text, 256, MenuManager::TextOfId(kTextDrillProgress), "dddd",
                             CountCompletedDrills(unlocks), kSpDrillsShown, CountCompletedLevels(unlocks), kSpLevelsShown);
    return text;
}

void CustomSpButton::Draw()
{
    SpriteButton::Draw();
    CFont* caption = GetFont(1);
    if (!caption)
        return;
    static const uint8_t kWhite[4] = {255, 255, 255, 255};
    static const uint8_t kGrey[4] = {178, 178, 178, 178};
    const float cx = float(x + width / 2);
    if (kind == 0 || kind == 1)
    {
        const std::u16string line = ProgressText();
        // The same font draws the full-size caption below, so the reduced scale has to be put back
        // to 1 before that.
        caption->scaleX = caption->scaleY = kSpProgressScale;
        caption->SetColor(kGrey);
        caption->DrawString(line.c_str(), cx, float(y + height - MenuScaled(kind == 0 ? 25 : 30)),
                            TEXT_CENTER_X | TEXT_CENTER_Y);
        caption->scaleX = caption->scaleY = 1.0f;
    }
    caption->SetColor(kWhite);
    // The range check protects kCaptions, which has four entries; another kind is drawn without a
    // caption.
    if (kind >= 0 && kind < 4)
        caption->DrawString(MenuManager::TextOfId(kCaptions[kind]), cx, float(y + MenuScaled(20)),
                            TEXT_CENTER_X | TEXT_CENTER_Y);
}

SinglePlayerSelMenuFrame* SinglePlayerSelMenuFrame::GetInstance() { return MenuFrameSingleton<SinglePlayerSelMenuFrame>::Get(); }
SinglePlayerSelMenuFrame* SinglePlayerSelMenuFrame::GetInstanceIfAny()
{
    return MenuFrameSingleton<SinglePlayerSelMenuFrame>::GetIfAny();
}
void SinglePlayerSelMenuFrame::ReleaseInstance() { MenuFrameSingleton<SinglePlayerSelMenuFrame>::Release(this); }

SinglePlayerSelMenuFrame::SinglePlayerSelMenuFrame()
    : BaseMenuFrame("SinglePlayerSel", kFrameTypeSinglePlayerSel, true)
{
    const int W = ScreenWidth, H = ScreenHeight;
    // Decided before the bar heights are read below: on a low screen the bottom bar is flattened
    // to 0, which gives its space to the grid, and the margin shrinks from 20 to 5 units.
    if (H >= kFullMarginHeight)
        margin = MenuScaled(20);
    else
    {
        if (bottomBar)
            bottomBar->height = 0;
        margin = MenuScaled(5);
    }
    const int top = topBar ? topBar->height : 0, bottom = bottomBar ? bottomBar->height : 0;
    // Middle of the area between the bars, not of the screen. With H 720 and two bars of 60 it is
    // 60 + 600 / 2 = 360; with H 600 and the bottom bar flattened it is 60 + 540 / 2 = 330.
    const int mid = top + (H - bottom - top) / 2;
    campaignButton = new CustomSpButton(0);
    drillsButton = new CustomSpButton(1);
    quickMatchButton = new CustomSpButton(2);
    onlineButton = new CustomSpButton(3);
    const int m = margin;
    // Each button sits one margin away from the vertical and the horizontal middle line, so
    // neighbours are two margins apart. Both upper buttons subtract the campaign button's height,
    // which keeps their top edges level. The hidden position is off the right edge, and the right
    // column's lies further out by its button's width plus 40 units.
    const struct
    {
        CustomSpButton* button;
        int x, y, hiddenX;
        MenuCallback action;
    } places[] = {
        {campaignButton, W / 2 - campaignButton->width - m, mid - campaignButton->height - m, W, &OnCampaign},
        {drillsButton, m + W / 2, mid - campaignButton->height - m, W + drillsButton->width + MenuScaled(40),
         &OnDrills},
        {quickMatchButton, W / 2 - quickMatchButton->width - m, mid + m, W, &OnQuickMatch},
        {onlineButton, m + W / 2, mid + m, W + onlineButton->width + MenuScaled(40), &OpenOnlinePlay},
    };
    for (const auto& place : places)
    {
        place.button->anchorMode = MENU_ANCHOR_OFFSET;
        place.button->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
        place.button->baseX = place.x;
        place.button->baseY = place.y;
        place.button->userData = this;
        place.button->onClick = place.action;
        AddItem(place.button);
        // Shown and hidden targets share the same y, so the slide is purely horizontal. The shown
        // target must match baseX and baseY set above.
        place.button->SetSlideTargetsEx(float(place.x), float(place.y), float(place.hiddenX), float(place.y));
    }
    if (dimOverlay)
        dimOverlay->Show();
    PrioritizeChildInput(backButton);
    if (title)
        title->Hide();
    SetPosition(0, 0);
}

void SinglePlayerSelMenuFrame::OnEnter()
{
    BaseMenuFrame::OnEnter();
    SetFocus(backButton, nullptr);
}

void SinglePlayerSelMenuFrame::OnCampaign(void*)
{
    MenuManager::GetInstance()->ShowFrame(CampaignMenuFrame::GetInstance(), true);
}

void SinglePlayerSelMenuFrame::OnDrills(void*)
{
    MenuManager::GetInstance()->ShowFrame(DrillsMenuFrame::GetInstance(), true);
}

void SinglePlayerSelMenuFrame::OnQuickMatch(void*)
{
    MenuManager::GetInstance()->ShowFrame(PlayMenuFrame::GetInstance(), true);
}

// --- the map and mission buttons -----------------------------------------------------------------------------

MapButton::MapButton(int index, int missionId, const char16_t* text)
    : SpriteButton(kMapButtonSprite, index, 1, text, nullptr, MenuScaled(kMapButtonWidth)), missionIndex(index),
      itemId(missionId)
{
}

MapButton::MapButton(int spriteId, int pictureFrame, const char16_t* text, int listIndex)
    : SpriteButton(spriteId, pictureFrame, 1, text, nullptr, 0), itemId(listIndex)
{
}

int MapButton::MissionStatus() const
{
    // 1 is the neutral answer, neither locked (0 or less) nor completed (above 1), so a plain map
    // picture or an index past the table draws with no mark.
    if (missionIndex < 0)
        return 1;
    return missionIndex < UNLOCK_MISSION_COUNT ? GetSettings().unlocks.missionUnlocks[missionIndex] : 1;
}

void MapButton::Draw()
{
    const int status = MissionStatus();
    completed = missionIndex >= 0 && status > 1;
    const bool locked = missionIndex >= 0 && status <= 0;
    // The picture (with the focus tint) without the caption, which goes on top of the lock's shade.
    char16_t keep[kCaptionCapacity];
    // Both caption sources, the buffer and the text id, are blanked for the base draw. They must
    // be restored before GetShownText is asked below, and a return added in between would leave
    // the button without its caption for good.
    std::memcpy(keep, caption, sizeof(keep));
    const int savedTextId = textId;
    caption[0] = 0;
    textId = 0;
    SpriteButton::Draw();
    std::memcpy(caption, keep, sizeof(keep));
    textId = savedTextId;
    static const uint8_t kWhite[4] = {255, 255, 255, 255};
    const float cx = float(x + width / 2), top = float(y + MenuScaled(20));
    CFont* text = font ? font : GetFont(1);
    CSprite* menu = GetSprite(14, false, false);
    if (locked)
    {
        // A dark band 80 units high across the middle: with y 100, height 200 and scale 1 it runs
        // from 160 to 240, and the lock is centred on it at 200.
        if (CLib2D* lib = CLib2D::GetInstance())
            lib->FillRect(float(x + 2), float(y + height / 2 - MenuScaled(40)), float(width - 6), float(MenuScaled(80)),
                          0, 0, 0, 150, true);
        if (menu)
            menu->DrawFrame(cx, float(y + height / 2), kLockFrame, 0.0f, 0, true, true, true);
        if (text)
        {
            // On a locked mission this text takes the place of the caption, so its number is not
            // shown.
            text->SetColor(kWhite);
            text->DrawString(MenuManager::TextOfId(kTextLocked), cx, top, TEXT_CENTER_X | TEXT_CENTER_Y);
        }
    }
    else
    {
        if (text)
        {
            text->SetColor(kWhite);
            if (const char16_t* shown = GetShownText())
                text->DrawString(shown, cx, top, TEXT_CENTER_X | TEXT_CENTER_Y);
        }
        if (completed && menu)
            menu->DrawFrame(float(x + width - MenuScaled(40)), float(y + height / 2), kCompletedFrame, 0.0f, 0, true,
                            true, true);
    }
    if (selectedMission)
        if (CSprite* maps = GetSprite(16, false, false))
        {
            // The selection frame is drawn last, over the picture and its marks, at the button's
            // own scale so that it fits. The sheet goes back to 1 afterwards so that the scale
            // does not carry over to other drawing from it.
            maps->scaleX = maps->scaleY = scale * spriteScale;
            maps->DrawFrame(float(x), float(y), kSelectionFrame, 0.0f, 0, true, true, true);
            maps->scaleX = maps->scaleY = 1.0f;
        }
}

// --- the campaign page ---------------------------------------------------------------------------------------

bool (*CampaignMenuFrame::s_findRewards)(int, int, int, MissionRewardRecord*) = &NoRewards;
bool (*CampaignMenuFrame::s_startMission)(int) = &StartMissionFromList;

CampaignMenuFrame* CampaignMenuFrame::GetInstance() { return MenuFrameSingleton<CampaignMenuFrame>::Get(); }
CampaignMenuFrame* CampaignMenuFrame::GetInstanceIfAny() { return MenuFrameSingleton<CampaignMenuFrame>::GetIfAny(); }
void CampaignMenuFrame::ReleaseInstance() { MenuFrameSingleton<CampaignMenuFrame>::Release(this); }

CampaignMenuFrame::CampaignMenuFrame() : BaseMenuFrame("Campaign", kFrameTypeCampaign, true)
{
    const int W = width;
    playButton = AddTopBarPlayButton(kTextStart, kPlayMinWidth, false, false, &OnPlay);
    content = AddCentredStrip(kStripHeight, kContentMargin, kStripMargin, &strip);
    strip->onSelectValue = &OnStripSelect;
    strip->onActivateValue = &OnStripActivate;

    rewardsCaption = new SpriteLabel(0, kTextRewards, nullptr, 0);
    rewardsCaption->anchorMode = MENU_ANCHOR_OFFSET;
    rewardsCaption->flags = MENU_ALIGN_LEFT | MENU_ALIGN_VCENTER;
    rewardsCaption->baseX = MenuScaled(kRewardsGap);
    rewardsCaption->baseY = bottomBar ? bottomBar->height / 2 : 0;
    // The panel takes the width left beside the caption; the lower bound of 1 keeps it positive
    // when the caption and gap use up a narrow frame.
    rewardsPanel = new MenuPanel(14, -1, 0, MENU_LAYOUT_ROW, std::max(1, W - rewardsCaption->width - MenuScaled(kRewardsGap)),
                                 MenuScaled(kRewardsHeight));
    rewardsPanel->anchorMode = MENU_ANCHOR_OFFSET;
    rewardsPanel->flags = MENU_ALIGN_LEFT | MENU_ALIGN_VCENTER;
    rewardsPanel->baseX = rewardsCaption->baseX + rewardsCaption->width + MenuScaled(kRewardsGap);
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
    // Both stay hidden until ShowRewardsOf finds a record for a selected mission.
    rewardsCaption->Hide();
    rewardsPanel->Hide();

    const Array<int> slots = CampaignMissionSlots();
    const std::u16string word = MenuManager::TextOfId(kTextNumber);
    for (int i = 0; i < slots.Length(); ++i)
    {
        const MapInfoCfg* mission = MissionList::GetInstance().Get(slots[i]);
        const std::string number = std::to_string(i + 1);
        const std::u16string caption = word + u" " + std::u16string(number.begin(), number.end());
        // The campaign id becomes the button's picture frame and unlock index, the slot its launch
        // id, and the caption number just its place in the strip. A mission in slot 7 with
        // campaign id 3 that comes second shows frame 3 and number 2, and launches 7.
        MapButton* button = new MapButton(mission->campaignId, slots[i], caption.c_str());
        // Values count from 1: the strip does not announce a tap on a value-0 item.
        strip->AddSliderItem(button, i + 1);
        missionButtons.Add(button);
    }
    // Only the drawn mark is set here. selectedIndex stays -1 until OnEnter calls Select, and
    // until then StartSelected finds no button and does nothing.
    if (!missionButtons.IsEmpty())
        missionButtons[0]->selectedMission = true;
    AddItem(content);
    // Slides in from the right, from a full frame width plus the strip's own width, at an
    // unchanged y.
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
        MissionRewardRecord record;
        // Rewards are looked up only for a mission still to be completed. The record is filled by
        // the lookup and used only when that returns true; otherwise the caption and panel are
        // hidden, which also clears away those of the mission selected before.
        if (!completed)
            shown = s_findRewards(RewardKindOf(index), index, 0, &record);
        if (shown)
            FillRewardsPanel(rewardsPanel, record);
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
    // An index out of range leaves the old selection as it is. This also absorbs a strip value of
    // 0, which the callbacks turn into -1.
    if (index < 0 || index >= missionButtons.Length())
        return;
    // Updates the index, the buttons' marks and the rewards together, so change the selection
    // through here. The strip itself is not moved; OnEnter does that separately.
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
    // Statuses 2, 2, 1, 0 give index 2. A locked mission (0) can be picked as well. The table
    // index is then used as a position in the strip, which relies on the campaign ids following
    // the strip's order.
    const int32_t* unlocks = GetSettings().unlocks.missionUnlocks;
    for (int i = 0; i < UNLOCK_MISSION_COUNT; ++i)
        if (unlocks[i] == 0 || unlocks[i] == 1)
        {
            first = i;
            break;
        }
    // Keeps the index inside the strip: 20 with 15 buttons becomes 14. With no buttons it becomes
    // -1 and the page opens without a selection.
    first = std::min(first, missionButtons.Length() - 1);
    if (first < 0)
        return;
    Select(first);
    // SelectIndex gets a position from 0, while the strip's callbacks report the item values,
    // which start at 1.
    strip->SelectIndex(first);
    SetPosition(0, 0);
    SetFocus(missionButtons[first], nullptr);
}

void CampaignMenuFrame::ActivateFocused()
{
    // Focus can rest on a button other than the selected one, so the focused mission is selected
    // first and then started. Anything else in focus, such as the back button, is left to the base
    // class.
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
    // The lock comes first, so a locked mission never leads to the offline or checkpoint question.
    if (InUnlockTable(index) && GetSettings().unlocks.missionUnlocks[index] <= 0)
    {
        manager->ShowAlertById(kTextLocked);
        return;
    }
    if (GetServerCommand()->IsOffline())
    {
        // The dialog's answer arrives through a callback, so the start ends here. Confirming
        // resumes in StartChecked, which skips the lock and offline checks; the empty cancel
        // callback starts nothing.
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
        // Kept on the page because the dialog callbacks receive just the frame pointer. Both
        // answers launch this id, so it has to be set before the question is shown.
        pendingMissionId = button->itemId;
        MenuManager::GetInstance()->ShowConfirmById(kTextCheckpoint, this, &OnCheckpointUse, &OnCheckpointKeep);
        return;
    }
    StartNow(button->itemId);
}

void CampaignMenuFrame::StartNow(int missionId)
{
    // The menu path is saved before the launch, and each way of starting a mission from this page
    // passes through here, so keep the two calls together and in this order.
    MenuScreen::GetInstance()->SaveMenuPath();
    s_startMission(missionId);
}

void CampaignMenuFrame::OnPlay(void* frame) { static_cast<CampaignMenuFrame*>(frame)->StartSelected(); }
void CampaignMenuFrame::OnOfflineConfirmed(void* frame) { static_cast<CampaignMenuFrame*>(frame)->StartChecked(); }

void CampaignMenuFrame::OnCheckpointUse(void* frame)
{
    CampaignMenuFrame* page = static_cast<CampaignMenuFrame*>(frame);
    // The checkpoint is zeroed before the launch. Its entry is found through the current selection
    // while the launch uses pendingMissionId, so the selection must not change while the question
    // is open.
    if (const MapButton* button = page->GetSelectedButton(); button && InUnlockTable(button->missionIndex))
        GetSettings().unlocks.missionCheckPoint[button->missionIndex] = 0;
    StartNow(page->pendingMissionId);
}

// Differs from the other answer only in leaving the checkpoint entry as it is.
void CampaignMenuFrame::OnCheckpointKeep(void* frame) { StartNow(static_cast<CampaignMenuFrame*>(frame)->pendingMissionId); }

// Strip values start at 1 and button positions at 0: value 1 selects missionButtons[0].
void CampaignMenuFrame::OnStripSelect(void* frame, int value) { static_cast<CampaignMenuFrame*>(frame)->Select(value - 1); }

void CampaignMenuFrame::OnStripActivate(void* frame, int value)
{
    CampaignMenuFrame* page = static_cast<CampaignMenuFrame*>(frame);
    // Selecting first matters, because StartSelected works on the page's selection and not on the
    // value passed in.
    page->Select(value - 1);
    page->StartSelected();
}
