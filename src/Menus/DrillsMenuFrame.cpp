#include "Menus/DrillsMenuFrame.h"

#include "Game/GameModes/GameModeScripted.h"
#include "Game/PlayerData/Settings.h"
#include "Game/PlayerData/Unlocks.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/MenuNavigation.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/HMenuItemsSlider.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

const DrillKindRow kDrillKinds[DRILL_KINDS] = {
    {"0_escort", 1341}, {"1_defend", 1343}, {"2_attack", 1344}, {"3_fight", 1345}, {"4_destroy", 1346},
};

const DrillMapRow kDrillMaps[DRILL_MAPS] = {
    {"somalia1", "East Africa", 5},     {"syria1", "Middle East", 1},      {"ukraine1", "Eastern Europe", 6},
    {"ukraine2", "Central Europe", 7},  {"assault", "Arctic Circle", 8},   {"iran_islands", "Pacific Islands", 2},
};

namespace
{
constexpr int kDrillMapsSprite = 16;
constexpr int kDrillMenuSprite = 14;
constexpr int kDrillDrillWidth = 300;
constexpr int kDrillDrillGap = 30;
constexpr int kDrillTitleTop = 50;
constexpr int kDrillTitleTopLow = 25;
constexpr int kDrillLowScreen = 700;
constexpr int kDrillArrowMinOffset = 150;
constexpr int kDrillArrowTitleGap = 40;
constexpr int kDrillCaptionTop = 7;
constexpr int kDrillMarkInset = 40;
constexpr int kDrillBadgeDrop = 10;
constexpr int kDrillContentGap = 20;
constexpr int kDrillStatusX = 20;
constexpr int kDrillRewardGap = 40;
constexpr int kDrillRewardSpacing = 60;
constexpr int kDrillPlayMinWidth = 127;
constexpr int kDrillStripGap = 40;
constexpr int kDrillFocusUp = 0, kDrillFocusRight = 2, kDrillFocusDown = 4, kDrillFocusLeft = 6;


bool DrillNoReward(int, int, int) { return false; }

bool DrillStartDrillMission(const char* map, int kind, const char* script, int levelNumber, int position)
{
    return StartScriptedMission(0, map, 0, kind, script, levelNumber, position);
}

// A link and, where it is empty, the way back.
void DrillLink(MenuItem* from, MenuItem* to, int direction, int back)
{
    if (!from || !to)
        return;
    from->focusLinks[direction] = to;
    if (!to->focusLinks[back])
        to->focusLinks[back] = from;
}

void DrillOnDrillPressed(void* frame, SpriteButton* sender)
{
    static_cast<DrillsMenuFrame*>(frame)->SelectDrill(static_cast<DrillButton*>(sender));
}
} // namespace

bool DrillScriptPath(int a, char* out, int capacity)
{
    if (a < 0 || a >= DRILL_LEVELS * DRILLS_PER_LEVEL || !out || capacity <= 0)
        return false;
    const int written = std::snprintf(out, size_t(capacity), "data/configs/missions/scripted/%s/%s/%d.cfg",
                                      kDrillMaps[a % DRILL_MAPS].name, kDrillKinds[a % DRILL_KINDS].folder, a / 30);
    return written > 0 && written < capacity;
}

int DrillStatus(int levelNumber, int position)
{
    const int index = (levelNumber - 1) * UNLOCK_DRILLS_PER_SET + position;
    if (index < 0 || index >= UNLOCK_DRILL_COUNT)
        return 0;
    return GetSettings().unlocks.drillsStatus[index];
}

bool IsLevelDone(int levelNumber)
{
    return levelNumber >= 1 && levelNumber <= UNLOCK_DRILL_SET_COUNT &&
           GetSettings().unlocks.drillsSetsStatus[levelNumber - 1] > 0;
}

// --- a drill ---------------------------------------------------------------------------------------------------

DrillButton::DrillButton(int pictureFrame, int wantedWidth)
    : SpriteButton(kDrillMapsSprite, pictureFrame, 0, static_cast<const char16_t*>(nullptr), nullptr, 0)
{
    int w = 0, h = 0;
    if (sprite)
        sprite->GetFrameSize(pictureFrame, &w, &h);
    if (w > 0 && wantedWidth != w)
    {
        scale = float(wantedWidth) / float(w);
        UpdateSize();
    }
    else if (w <= 0)
    {
        // No sheet: the button keeps the wanted size so that the page's grid still holds.
        fixedWidth = wantedWidth;
        fixedHeight = wantedWidth * 2 / 3;
        UpdateSize();
    }
}

DrillButton::~DrillButton() { delete rewardBadge; }

void DrillButton::AttachReward()
{
    if (DrillStatus(levelNumber, position) != 0)
        return;
    if (!DrillsMenuFrame::s_findReward(DrillsMenuFrame::kRewardKind, levelNumber, position))
        return;
    rewardBadge = new MenuPanel(kDrillMenuSprite, kBadgeFrame, 0, MENU_LAYOUT_ROW, std::max(1, width), std::max(1, height / 2));
    rewardBadge->marginX = rewardBadge->marginY = 0;
}

void DrillButton::Draw()
{
    completed = DrillStatus(levelNumber, position) != 0;
    static const uint8_t kWhite[4] = {255, 255, 255, 255};
    if (sprite && frame >= 0)
    {
        sprite->scaleX = sprite->scaleY = scale * spriteScale;
        uint8_t c[4] = {255, 255, 255, 255};
        if (IsFocused())
        {
            c[1] = FocusPulse[0];
            c[2] = FocusPulse[1];
        }
        sprite->SetColor(c);
        sprite->DrawFrame(float(x), float(y), frame, 0.0f, 0, true, true, true);
        if (selected)
            sprite->DrawFrame(float(x), float(y), kSelectionFrame, 0.0f, 0, true, true, true);
        sprite->SetColor(kWhite);
        sprite->scaleX = sprite->scaleY = 1.0f;
    }
    CFont* text = font ? font : GetFont(0);
    if (const char16_t* shown = GetShownText(); text && shown)
    {
        text->SetColor(kWhite);
        text->DrawString(shown, float(x + width / 2), float(y + MenuScaled(kDrillCaptionTop)), TEXT_CENTER_X);
    }
    if (completed)
        if (CSprite* menu = GetSprite(kDrillMenuSprite, false, false))
            menu->DrawFrame(float(x + width - MenuScaled(kDrillMarkInset)), float(y + height - MenuScaled(kDrillMarkInset)), kCompletedFrame,
                            0.0f, 0, true, true, true);
    if (selected && rewardBadge && !completed)
    {
        rewardBadge->baseX = x;
        rewardBadge->baseY = y + height / 2 + MenuScaled(kDrillBadgeDrop);
        rewardBadge->x = rewardBadge->baseX;
        rewardBadge->y = rewardBadge->baseY;
        rewardBadge->SetPosition(0, 0);
        rewardBadge->Draw();
    }
}

// --- a level page ----------------------------------------------------------------------------------------------

LevelMenuPanel::LevelMenuPanel(int index, MenuPanel*, int pageHeight, Array<DrillButton*>* all, DrillsMenuFrame* frame)
    : MenuPanel(nullptr, MENU_LAYOUT_COLUMN, ScreenWidth, pageHeight), levelIndex(index)
{
    sizeMode = MENU_SIZE_FIXED;
    const int W = width, middle = W / 2;
    char16_t text[128] = {};
    WStringFormatChecked(text, 128, MenuManager::TextOfId(kTextTitle), "d", index + 1);
    titleLabel = new SpriteLabel(1, text, nullptr, 0);
    titleLabel->anchorMode = MENU_ANCHOR_OFFSET;
    titleLabel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
    titleLabel->baseX = middle;
    titleLabel->baseY = MenuScaled(ScreenHeight < kDrillLowScreen ? kDrillTitleTopLow : kDrillTitleTop);
    AddItem(titleLabel);

    const int d = std::max(MenuScaled(kDrillArrowMinOffset), titleLabel->width / 2 + MenuScaled(kDrillArrowTitleGap));
    previousArrow = new SpriteButton(kDrillMenuSprite, kPreviousFrame, 0, static_cast<const char16_t*>(nullptr), nullptr, 0);
    previousArrow->anchorMode = MENU_ANCHOR_OFFSET;
    previousArrow->flags = MENU_ALIGN_LEFT | MENU_ALIGN_VCENTER;
    previousArrow->baseX = middle - d;
    previousArrow->baseY = titleLabel->baseY;
    previousArrow->userData = frame;
    previousArrow->onClick = [](void* f) { static_cast<DrillsMenuFrame*>(f)->PreviousLevel(); };
    AddItem(previousArrow);
    previousArrow->SetSlideTargetsEx(float(previousArrow->baseX), float(previousArrow->baseY), float(-previousArrow->width),
                                     float(previousArrow->baseY));
    if (index == 0)
        previousArrow->Hide();

    nextArrow = new SpriteButton(kDrillMenuSprite, kNextFrame, 0, static_cast<const char16_t*>(nullptr), nullptr, 0);
    nextArrow->anchorMode = MENU_ANCHOR_OFFSET;
    nextArrow->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_VCENTER;
    nextArrow->baseX = middle + d;
    nextArrow->baseY = titleLabel->baseY;
    nextArrow->userData = frame;
    nextArrow->onClick = [](void* f) { static_cast<DrillsMenuFrame*>(f)->NextLevel(); };
    AddItem(nextArrow);
    nextArrow->SetSlideTargetsEx(float(nextArrow->baseX), float(nextArrow->baseY),
                                 float(ScreenWidth + nextArrow->width), float(nextArrow->baseY));

    const int A = MenuScaled(kDrillDrillGap);
    for (int p = 0; p < DRILLS_PER_LEVEL; ++p)
    {
        const int a = DRILLS_PER_LEVEL * index + p;
        const DrillMapRow& map = kDrillMaps[a % DRILL_MAPS];
        char16_t caption[SpriteButton::kCaptionCapacity] = {};
        WStringFormatV(caption, SpriteButton::kCaptionCapacity, "%w - %s",
                       MenuManager::TextOfId(kDrillKinds[a % DRILL_KINDS].textId), map.region);
        DrillButton* button = new DrillButton(map.pictureFrame, MenuScaled(kDrillDrillWidth));
        button->SetText(caption);
        button->drillIndex = a;
        button->tier = a / 30;
        button->levelNumber = index + 1;
        button->position = p;
        button->AttachReward();
        button->userData = frame;
        button->onClickSender = &DrillOnDrillPressed;
        if (all)
            all->Add(button);
        const int w = button->width, h = button->height;
        button->anchorMode = MENU_ANCHOR_OFFSET;
        button->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
        button->baseX = int(float(W) / 2.0f - float(A) - 1.5f * float(w) + float((p % 3) * (w + A)));
        button->baseY = (p / 3) * (h + A) + height / 2 - h - A / 2;
        AddItem(button);
        drills.Add(button);
    }
}

void LevelMenuPanel::EnsureChildVisible(MenuItem*)
{
    if (parent)
        parent->EnsureChildVisible(this);
}

void LevelMenuPanel::LinkNeighbours(LevelMenuPanel* next)
{
    if (drills.Length() < DRILLS_PER_LEVEL)
        return;
    DrillButton** d = &drills[0];
    DrillLink(d[0], d[1], kDrillFocusRight, kDrillFocusLeft);
    DrillLink(d[1], d[2], kDrillFocusRight, kDrillFocusLeft);
    DrillLink(d[3], d[4], kDrillFocusRight, kDrillFocusLeft);
    DrillLink(d[4], d[5], kDrillFocusRight, kDrillFocusLeft);
    DrillLink(d[0], d[3], kDrillFocusDown, kDrillFocusUp);
    DrillLink(d[1], d[4], kDrillFocusDown, kDrillFocusUp);
    DrillLink(d[2], d[5], kDrillFocusDown, kDrillFocusUp);
    if (next && next->drills.Length() >= 2)
    {
        DrillLink(d[2], next->drills[0], kDrillFocusRight, kDrillFocusLeft);
        DrillLink(d[5], next->drills[1], kDrillFocusRight, kDrillFocusLeft);
    }
}

// --- the page ----------------------------------------------------------------------------------------------------

bool (*DrillsMenuFrame::s_findReward)(int, int, int) = &DrillNoReward;
bool (*DrillsMenuFrame::s_startDrill)(const char*, int, const char*, int, int) = &DrillStartDrillMission;

DrillsMenuFrame* DrillsMenuFrame::GetInstance() { return MenuFrameSingleton<DrillsMenuFrame>::Get(); }
DrillsMenuFrame* DrillsMenuFrame::GetInstanceIfAny() { return MenuFrameSingleton<DrillsMenuFrame>::GetIfAny(); }
void DrillsMenuFrame::ReleaseInstance() { MenuFrameSingleton<DrillsMenuFrame>::Release(this); }

DrillsMenuFrame::DrillsMenuFrame() : BaseMenuFrame("Drills", kFrameTypeDrills, true)
{
    const int W = width, H = height;
    const int top = topBar ? topBar->height : 0, bottom = bottomBar ? bottomBar->height : 0;
    content = new MenuPanel(nullptr, MENU_LAYOUT_COLUMN, W, H - top);
    content->sizeMode = MENU_SIZE_FIXED;
    content->spacingY = MenuScaled(kDrillContentGap);
    content->anchorMode = MENU_ANCHOR_OFFSET;
    content->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    content->baseX = 0;
    content->baseY = top;

    levelStatus = new SpriteLabel(1, kTextLevelReward, nullptr, 0);
    levelStatus->anchorMode = MENU_ANCHOR_OFFSET;
    levelStatus->flags = MENU_ALIGN_LEFT | MENU_ALIGN_VCENTER;
    levelStatus->baseX = MenuScaled(kDrillStatusX);
    levelStatus->baseY = bottom / 2;
    const int rewardX = levelStatus->baseX + levelStatus->width + MenuScaled(kDrillRewardGap);
    levelReward = new MenuPanel(kDrillMenuSprite, -1, 0, MENU_LAYOUT_ROW, std::max(1, W - rewardX), std::max(1, bottom));
    levelReward->spacingX = MenuScaled(kDrillRewardSpacing);
    levelReward->marginX = levelReward->marginY = 0;
    levelReward->anchorMode = MENU_ANCHOR_OFFSET;
    levelReward->flags = MENU_ALIGN_LEFT | MENU_ALIGN_VCENTER;
    levelReward->baseX = rewardX;
    levelReward->baseY = bottom / 2;
    MenuContainer* bar = bottomBar ? static_cast<MenuContainer*>(bottomBar) : this;
    bar->AddItem(levelStatus);
    bar->AddItem(levelReward);
    levelStatus->Hide();
    levelReward->Hide();

    playButton = AddTopBarPlayButton(kTextPlay, kDrillPlayMinWidth, true, true,
                                     [](void* f) { static_cast<DrillsMenuFrame*>(f)->PlaySelectedDrill(); });

    const int pageHeight = std::max(1, H - top - bottom);
    strip = new HMenuItemsSlider(nullptr);
    strip->width = W;
    strip->height = pageHeight;
    strip->spacingX = MenuScaled(kDrillStripGap);
    strip->userData = this;
    strip->onSettleValue = [](void* f, int value) { static_cast<DrillsMenuFrame*>(f)->SelectLevel(value - 1); };
    content->AddItem(strip);
    for (int level = 0; level < DRILL_LEVELS; ++level)
        allPages.Add(new LevelMenuPanel(level, bottomBar, pageHeight, &allDrills, this));
    currentLevel = -1;
    selectedMap = 0;
    content->AddItem(new MenuSpacer(MenuScaled(100), MenuScaled(20), nullptr));
    modeKind = 11;
    drillKind = 0;
    AddItem(content);
    content->SetSlideTargetsEx(0.0f, float(top), float(W), float(top));
    if (dimOverlay)
        dimOverlay->Show();
    PrioritizeChildInput(backButton);
    selectedDrill = nullptr;
    tier = 0;
    if (title)
        title->Hide();
    SetPosition(0, 0);
}

DrillsMenuFrame::~DrillsMenuFrame()
{
    // The pages not in the strip are the frame's own; the strip lets go of the others first.
    if (strip)
    {
        strip->RemoveAllChildren(false);
        strip->selected = nullptr;
        strip->values.clear();
    }
    for (LevelMenuPanel* page : allPages)
    {
        page->parent = nullptr;
        delete page;
    }
    allPages.Clear();
    allDrills.Clear();
    shownPages.Clear();
}

LevelMenuPanel* DrillsMenuFrame::GetShownPage(int levelIndex) const
{
    return levelIndex >= 0 && levelIndex < shownPages.Length() ? shownPages[levelIndex] : nullptr;
}

void DrillsMenuFrame::OnEnter()
{
    BaseMenuFrame::OnEnter();
    strip->RemoveAllChildren(false);
    strip->selected = nullptr;
    strip->values.clear();
    // A level below 1 (a fresh profile) still shows level 1's page.
    const int level = GetSettings().statistics.GetPlayerLevel(nullptr);
    const int count = std::clamp(level, 1, DRILL_LEVELS);
    shownPages.Clear();
    for (int i = 0; i < count; ++i)
    {
        // Values count from 1: the strip announces no value-0 item.
        strip->AddSliderItem(allPages[i], i + 1);
        shownPages.Add(allPages[i]);
    }
    int start = 0;
    if (currentLevel < 0)
    {
        currentLevel = 0;
        bool found = false;
        for (int i = 0; i < count && !found; ++i)
            for (int p = 0; p < DRILLS_PER_LEVEL && !found; ++p)
                if (DrillStatus(i + 1, p) == 0)
                {
                    currentLevel = i;
                    start = p;
                    found = true;
                }
    }
    if (currentLevel < shownPages.Length())
        strip->SelectItem(shownPages[currentLevel]);
    SelectLevel(currentLevel);
    if (!selectedDrill)
    {
        const int a = DRILLS_PER_LEVEL * currentLevel + start;
        if (a >= 0 && a < allDrills.Length())
            SelectDrill(allDrills[a]);
    }
}

void DrillsMenuFrame::SetFocus(MenuItem* item, MenuItem* root)
{
    BaseMenuFrame::SetFocus(item, root);
    for (int i = 0; i < shownPages.Length(); ++i)
        shownPages[i]->LinkNeighbours(i + 1 < shownPages.Length() ? shownPages[i + 1] : nullptr);
}

void DrillsMenuFrame::SelectLevel(int levelIndex)
{
    // Only the shown level's drills take part in the automatic focus links, which are rebuilt over every
    // focusable item at each focus change (pairwise): with 100 pages that was 800 buttons. The links within
    // and across pages are set explicitly (LinkNeighbours) for every shown page.
    for (int i = 0; i < shownPages.Length(); ++i)
    {
        LevelMenuPanel* page = shownPages[i];
        const uint8_t shown = i == levelIndex ? 1 : 0;
        for (DrillButton* drill : page->drills)
            drill->focusable = shown;
        page->previousArrow->focusable = page->nextArrow->focusable = shown;
    }
    if (LevelMenuPanel* page = GetShownPage(levelIndex))
    {
        bool inside = false;
        for (MenuItem* child : page->children)
            inside = inside || child == focusedItem;
        if (!inside && page->GetChild(3))
            SetFocus(page->GetChild(3), nullptr);
    }
    const int levelNumber = levelIndex + 1;
    if (levelIndex >= 0 && levelIndex < UNLOCK_DRILL_SET_COUNT && IsLevelDone(levelNumber))
    {
        levelStatus->SetTextId(kTextLevelDone);
        levelStatus->Show();
        levelReward->Hide();
    }
    else
    {
        levelStatus->SetTextId(kTextLevelReward);
        if (s_findReward(kRewardKind, levelNumber, -1))
        {
            levelStatus->Show();
            levelReward->Show();
        }
        else
        {
            levelStatus->Hide();
            levelReward->Hide();
        }
    }
    SetPosition(0, 0);
}

void DrillsMenuFrame::SelectDrill(DrillButton* button)
{
    if (!button)
        return;
    if (button == selectedDrill)
    {
        PlaySelectedDrill();
        return;
    }
    if (selectedDrill)
        selectedDrill->selected = false;
    selectedDrill = button;
    button->selected = true;
    for (DrillButton* drill : allDrills)
        if (drill != button)
            drill->selected = false;
    const int a = button->drillIndex;
    drillKind = int8_t(a % DRILL_KINDS);
    selectedMap = a % DRILL_MAPS;
    tier = button->tier;
    currentLevel = button->levelNumber - 1;
}

void DrillsMenuFrame::PlaySelectedDrill()
{
    if (GetServerCommand()->IsOffline())
    {
        MenuManager::GetInstance()->ShowConfirmById(
            kTextOfflineConfirm, this, [](void* f) { static_cast<DrillsMenuFrame*>(f)->StartDrill(); }, [](void*) {});
        return;
    }
    StartDrill();
}

void DrillsMenuFrame::StartDrill()
{
    if (!selectedDrill)
        return;
    char path[256];
    if (!DrillScriptPath(selectedDrill->drillIndex, path, sizeof(path)))
        return;
    const int levelNumber = selectedDrill->levelNumber, position = selectedDrill->position;
    MenuScreen::GetInstance()->SaveMenuPath();
    s_startDrill(kDrillMaps[selectedMap].name, drillKind, path, levelNumber, position);
    currentLevel = -1;
    selectedDrill = nullptr;
}

void DrillsMenuFrame::NextLevel() { strip->SelectNext(); }
void DrillsMenuFrame::PreviousLevel() { strip->SelectPrevious(); }
