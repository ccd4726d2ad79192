// The garage (type 20): the strip of tank cards, the arrows and page dots, the statistics of the selected tank,
// the top bar's five actions, the sale, and the profile's replies; then the tank comparison (type 31): four
// columns of a tank card, its compact statistics and its card strip, the drop-down list of builds, and the big
// cards shown while a strip is held.
#include "Menus/GarageMenuFrames.h"
#include "Menus/MainMenuFrame.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/PaintScheme.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameModes/GameModeMenu.h"
#include "Game/GameObjects/SimpleTankObject.h"
#include "Game/Network/NetworkGameHandler.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/MenuLoadingScreen.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/AccountMenuFrames.h"
#include "Menus/CustomControls/TankButton.h"
#include "Menus/CustomControls/TankDescriptionPanel.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "Menus/MenuNavigation.h"
#include "Menus/MultiPlayerMenuFrameOnline.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameUpdate/CardsUpdater.h"
#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/GameUpdate/PlayerRequests.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/Menus/MenuAlert.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Menus/menu_controls/SpritePageIndicator.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/Clock.h"

#include <algorithm>
#include <cstdio>

namespace garage_detail
{
// Most of these are design units that become pixels through gaU or gaUY where they are used. The
// sprite frame, the strip's alpha, the initial dot count and the arrows' touch margin are passed
// on unchanged.
constexpr int gakDescriptionTop = 6;
constexpr int gakDescriptionSlide = 300;
constexpr int gakArrowGap = 40;
constexpr int gakArrowRightInset = 20;
constexpr int gakArrowRaise = 10;
constexpr int gakArrowTouchMargin = 100; // not scaled
constexpr int gakDotSpacingStart = 30, gakDotSpacing = 16, gakDotsStart = 4;
constexpr int gakDotsRaise = 40, gakDotsHiddenDrop = 300;
constexpr int gakDetailsWidth = 350, gakDetailsTouchMargin = 20, gakDetailsRaise = 60, gakDetailsX = 25;
constexpr int gakTasksFrame = 109;
constexpr uint8_t gakStripAlpha = 130;
constexpr int gakCaptionCapacity = TankButton::kTextCapacity;

// The result is cut off, not rounded: at a UIScaleX of 1.5, 25 units give 37 pixels, not 38. Sums
// of several scaled values can therefore come out a pixel or two short of the scaled sum.
int gaU(int n) { return int(float(n) * UIScaleX); }
int gaUY(int n) { return int(float(n) * UIScaleY); }

// The cast gives null when the current game mode is not the hangar, so each user of the result has
// to cope with null.
GameModeMenu* gaHangar() { return dynamic_cast<GameModeMenu*>(GetCurrentGameMode()); }

// Makes a build the selected one and writes the settings to disk. With a hangar, the id stored is
// the one the hangar reports after the switch, so the settings and the 3D view agree; without one,
// the build's own id is stored. The stack must not be null, as both branches read its id.
void gaSaveSelection(GameModeMenu* hangar, StackCfg* stack)
{
    Settings& settings = GetSettings();
    if (hangar)
    {
        // The shown tank goes before the selection changes, so the hangar does not keep the
        // previous build's model under the new id.
        hangar->RemoveShownTank();
        hangar->SelectStack(stack->GetUniqueID());
        settings.options.selectedTankUniqueID = hangar->GetSelectedStackId();
    }
    else
        settings.options.selectedTankUniqueID = stack->GetUniqueID();
    settings.Save();
}

// Larger server ids first; the entry without a build counts as equal to everything (the sort is stable).
bool gaComesBefore(TankButton* a, TankButton* b)
{
    const StackCfg* sa = a->GetStack();
    const StackCfg* sb = b->GetStack();
    if (!sa || !sb)
        return false;
    return sa->m_dbId > sb->m_dbId;
}
} // namespace garage_detail

using namespace garage_detail;

// Starting at -1000 lets the first entry into the garage start the updater even when the clock is
// near zero, for any kUpdaterRestart below 1000. Being static, the time outlives a released and
// rebuilt frame.
double GarageMenuFrame::s_lastCardUpdateStart = -1000.0;
// Static and never cleared here, so the alert about a needed update appears once per run of the
// program, however often the garage is rebuilt.
bool GarageMenuFrame::s_updateAlertShown = false;

// --- construction -------------------------------------------------------------------------------------------------

GarageMenuFrame::GarageMenuFrame() : BaseMenuFrame("GarageMenuFrame", kTypeGarage, true)
{
    // The destructor takes the listener off again; the two must stay paired, or the profile would
    // hold a pointer to a deleted frame.
    GetProfile()->AddInvListener(this);
    title->SetTextId(kTextGarage);
    SetPosition(0, 0);
    const int W = width, H = height;
    const int stripH = gaU(kStripHeight);

    // The strip is a fixed, half-transparent black band, and the scrolling list of cards lies
    // inside it. Sliding the band therefore moves the cards along without touching their scroll
    // position.
    tankStrip = new MenuPanel(nullptr, MENU_LAYOUT_STACKED, W, stripH);
    tankStrip->SetBackgroundSprite(-1);
    tankStrip->sizeMode = MENU_SIZE_FIXED;
    tankStrip->colorFill = 1;
    tankStrip->fillColor[0] = tankStrip->fillColor[1] = tankStrip->fillColor[2] = 0;
    tankStrip->fillColor[3] = gakStripAlpha;
    tankStrip->anchorMode = MENU_ANCHOR_OFFSET;
    tankStrip->flags = MENU_ALIGN_LEFT | MENU_ALIGN_BOTTOM;
    tankStrip->baseX = 0;
    tankStrip->baseY = H;
    tankList = new MenuPanel(nullptr, MENU_LAYOUT_ROW, W, stripH);
    tankList->SetBackgroundSprite(-1);
    tankList->sizeMode = MENU_SIZE_SCROLLABLE;
    tankList->anchorMode = MENU_ANCHOR_OFFSET;
    tankList->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    tankStrip->AddItem(tankList);
    AddItem(tankStrip);
    // The strip is aligned by its bottom edge, so its shown y is the screen height H and its
    // hidden y is one strip height further down, just out of sight.
    tankStrip->SetSlideTargetsEx(0.0f, float(H), 0.0f, float(H + stripH));

    // The five actions share the top bar's room between the back button and the menu button.
    const int reserved = (backButton ? backButton->width : 0) + (menuButton ? menuButton->width : 0);
    // For example, a width of 1920 with two side buttons of 100 each leaves 1720, so each of five
    // actions gets 344 pixels. The lower bound of 1 keeps the width positive on a very narrow
    // screen.
    const int actionW = std::max(1, (W - reserved) / kActionCount);
    // The three tables run in parallel: entry i of the texts, icons and callbacks describes the
    // same button. A new or moved action has to change in all of them and in kActionCount.
    const int texts[kActionCount] = {kTextNewTank, kTextView, kTextCompare, kTextEdit, kTextSell};
    const int iconFrames[kActionCount] = {kIconNewTank, kIconView, kIconCompare, kIconEdit, kIconSell};
    const MenuCallback calls[kActionCount] = {&OnNewTankAction, &OnViewAction, &OnCompareAction, &OnEditAction,
                                              &OnSellAction};
    for (int i = 0; i < kActionCount; ++i)
    {
        TopBarButton* b = new TopBarButton(texts[i], actionW, iconFrames[i]);
        b->userData = this;
        b->onClick = calls[i];
        b->anchorMode = MENU_ANCHOR_OFFSET;
        b->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
        b->baseX = (backButton ? backButton->width : 0) + i * actionW;
        b->baseY = 0;
        topBar->AddItem(b);
        actions[i] = b;
    }
    topBar->SetPosition(0, 0);
    bottomBar->Hide();

    detailsButton = new ResizableButton(kTextDetails);
    detailsButton->minWidth = gaU(gakDetailsWidth);
    detailsButton->UpdateSize();
    detailsButton->hitMarginX = float(gaU(gakDetailsTouchMargin));
    detailsButton->anchorMode = MENU_ANCHOR_OFFSET;
    detailsButton->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    detailsButton->userData = this;
    detailsButton->onClick = [](void*) { MenuManager::GetInstance()->ShowFrame(VehicleMenuFrame::GetInstance(), true); };
    detailsButton->baseX = gaU(gakDetailsX);
    // The bottom bar is hidden in this frame, but its height still counts in the placing of this
    // button.
    detailsButton->baseY = H - bottomBar->height - gaU(gakDetailsRaise);
    AddItem(detailsButton);
    detailsButton->SetSlideTargetsEx(float(detailsButton->baseX), float(detailsButton->baseY),
                                     float(-detailsButton->width), float(detailsButton->baseY));
    detailsButton->Hide();

    // The daily tasks are kept by the main menu; here the panel stays hidden.
    dailyTasksPanel = new MenuPanel(14, gakTasksFrame, nullptr, MENU_LAYOUT_COLUMN);
    dailyTasksPanel->anchorMode = MENU_ANCHOR_OFFSET;
    AddItem(dailyTasksPanel);
    dailyTasksPanel->Hide();

    // The description gets the height left between the top bar and the card strip, less a gap of
    // 12 units.
    const int panelH = H - topBar->height - stripH - gaU(12);
    description = new TankDescriptionPanel(panelH, gaU(kDescriptionWidth), 1);
    description->anchorMode = MENU_ANCHOR_OFFSET;
    description->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    description->baseX = 0;
    description->baseY = topBar->height + gaU(gakDescriptionTop);
    AddItem(description);
    // Only x differs between the two targets, so the panel leaves to the left at an unchanged
    // height. Update makes the previous arrow follow it.
    description->SetSlideTargetsEx(0.0f, float(description->baseY), float(-gaU(gakDescriptionSlide)),
                                   float(description->baseY));

    pageDots = new SpritePageIndicator(gaU(gakDotSpacingStart), gakDotsStart);
    pageDots->SetSprite(14);
    pageDots->anchorMode = MENU_ANCHOR_OFFSET;
    pageDots->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
    pageDots->baseX = W / 2;
    // The indicator's own height is subtracted because it is aligned by its top edge; its lower
    // edge ends up 40 scaled units above the strip.
    pageDots->baseY = H - stripH - gaU(gakDotsRaise) - pageDots->height;
    AddItem(pageDots);
    pageDots->SetSlideTargetsEx(float(pageDots->baseX), float(pageDots->baseY), float(pageDots->baseX),
                                float(pageDots->baseY + gaUY(gakDotsHiddenDrop)));

    // Both arrows share this y, taken from the middle of the description and raised a little. With
    // a top of 106, a height of 600 and a scale of 1 it is 106 + 300 - 10 = 396. The description
    // must therefore be built and placed before the arrows.
    const int arrowY = description->baseY + description->height / 2 - gaUY(gakArrowRaise);
    // The cast gives the null caption a definite type, so that overload resolution does not depend
    // on a bare nullptr.
    previousButton = new SpriteButton(14, kPreviousFrame, 0, static_cast<const char16_t*>(nullptr), nullptr, 0);
    previousButton->anchorMode = MENU_ANCHOR_OFFSET;
    previousButton->flags = MENU_ALIGN_LEFT | MENU_ALIGN_VCENTER;
    previousButton->baseX = description->baseX + description->width + gaU(gakArrowGap);
    previousButton->baseY = arrowY;
    previousButton->hitMarginX = previousButton->hitMarginY = float(gakArrowTouchMargin);
    previousButton->pressedFrameOffset = 1;
    previousButton->userData = this;
    previousButton->onClick = &OnPrevious;
    AddItem(previousButton);
    previousButton->SetSlideTargetsEx(float(previousButton->baseX), float(arrowY), float(-previousButton->width),
                                      float(arrowY));
    previousButton->Hide();
    nextButton = new SpriteButton(14, kNextFrame, 0, static_cast<const char16_t*>(nullptr), nullptr, 0);
    nextButton->anchorMode = MENU_ANCHOR_OFFSET;
    nextButton->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_VCENTER;
    nextButton->baseX = W - gaU(gakArrowRightInset);
    nextButton->baseY = arrowY;
    nextButton->hitMarginX = nextButton->hitMarginY = float(gakArrowTouchMargin);
    nextButton->pressedFrameOffset = 1;
    nextButton->userData = this;
    nextButton->onClick = &OnNext;
    AddItem(nextButton);
    nextButton->SetSlideTargetsEx(float(nextButton->baseX), float(arrowY), float(W + nextButton->width),
                                  float(arrowY));
    nextButton->Hide();
    frameType = kTypeGarage;
    SetPosition(0, 0);
}

GarageMenuFrame::~GarageMenuFrame() { GetProfile()->RemoveInvListener(this); }

GarageMenuFrame* GarageMenuFrame::GetInstance() { return MenuFrameSingleton<GarageMenuFrame>::Get(); }
GarageMenuFrame* GarageMenuFrame::GetInstanceIfAny() { return MenuFrameSingleton<GarageMenuFrame>::GetIfAny(); }
void GarageMenuFrame::ReleaseInstance() { MenuFrameSingleton<GarageMenuFrame>::Release(this); }

// The slot is set to null and not removed, because SyncTankButtons calls ForgetItem while it walks
// the list of buttons, and a removal would shift the slots under that loop. This is why loops over
// buttons elsewhere test for null.
void GarageMenuFrame::ForgetItem(MenuItem* item)
{
    for (int i = 0; i < buttons.Length(); ++i)
        if (buttons[i] == item)
            buttons[i] = nullptr;
    BaseMenuFrame::ForgetItem(item);
}

// --- entering and leaving -----------------------------------------------------------------------------------------

void GarageMenuFrame::OnEnter()
{
    GameModeMenu* hangar = gaHangar();
    if (hangar)
        hangar->SetGarageCamera();
    NetworkGameHandler::GetInstance().Reset();
    BaseMenuFrame::OnEnter();
    SetPosition(x, y);
    // OnSellReply comes back through OnEnter after choosing a neighbour of the sold tank. Clearing
    // the flag here keeps a later OnObjects from replacing that choice with the first tank.
    selectFirstPending = false;
    KelvoInventory& inventory = KelvoInventory::Get();
    // With no builds yet, the objects are requested and the list is left for later: OnObjects
    // fills it, or Update does once the server's worker is idle. Otherwise the list is built
    // first, then the selection is matched to it, then the statistics are shown.
    if (inventory.GetStackCount() == 0)
    {
        listRefreshPending = true;
        InventoryRequests::ClearCachedObjects();
        InventoryRequests::RequestObjects();
    }
    else
    {
        RefreshTankList();
        SyncSelection();
        ShowSelectedDescription();
    }
    FollowSelectedButton();
    const double now = double(GetTimeSeconds());
    // Going in and out of the garage must not restart the card check each time, so the updater
    // starts again only after kUpdaterRestart has passed since the last start.
    if (now - s_lastCardUpdateStart > kUpdaterRestart)
    {
        GetCardsUpdater()->Start();
        s_lastCardUpdateStart = now;
    }
    if (hangar)
        hangar->SetGarageCamera();
    // The page count is set before the page. FollowSelectedButton above compared the index with
    // the old count and may have skipped the dot, so the current page is set once more against the
    // new count.
    pageDots->SetPages(gaU(gakDotSpacing), inventory.GetStackCount());
    if (currentIndex >= 0 && currentIndex < inventory.GetStackCount())
        pageDots->SetCurrentPage(currentIndex);
    ShowArrows();
    dailyTasksPanel->Hide();
    focusedItem = backButton;
}

void GarageMenuFrame::OnLeave()
{
    dailyTasksPanel->Hide();
    selectFirstPending = false;
    BaseMenuFrame::OnLeave();
}

// With no tank or a single one there is nothing to step to, so both arrows go.
void GarageMenuFrame::ShowArrows()
{
    if (KelvoInventory::Get().GetStackCount() < 2)
    {
        previousButton->Hide();
        nextButton->Hide();
    }
    else
    {
        previousButton->Show();
        nextButton->Show();
    }
}

// --- the list -----------------------------------------------------------------------------------------------------

TankButton* GarageMenuFrame::GetNewTankEntry() const
{
    // The entry is recognised by its place and its missing build: the last slot, not null, and
    // without a stack. This works because RefreshTankList adds it after sorting; anything appended
    // behind it would break the test.
    return buttons.Length() > 0 && buttons[buttons.Length() - 1] && !buttons[buttons.Length() - 1]->GetStack()
               ? buttons[buttons.Length() - 1]
               : nullptr;
}

// Brings the buttons in line with the builds by mark and sweep: all are marked stale, those that
// still match a build are unmarked, missing ones are created, and what stays marked is deleted.
// With buttons for A, B and the entry without a build, and builds A and C, A is kept, C is
// created, and B and the entry go. It relies on a new TankButton starting with staleMark false.
void SyncTankButtons(BaseMenuFrame& frame, MenuPanel& list, Array<TankButton*>& buttons, int count,
                     StackCfg* (*stackAt)(int), MenuSenderCallback onClick)
{
    for (TankButton* b : buttons)
        if (b)
            b->staleMark = true;
    for (int i = 0; i < count; ++i)
    {
        StackCfg* stack = stackAt(i);
        if (!stack)
            continue;
        TankButton* found = nullptr;
        for (TankButton* b : buttons)
        {
            StackCfg* shown = b ? const_cast<StackCfg*>(b->GetStack()) : nullptr;
            // A button must still carry the mark to be matched, so each is claimed once and two
            // equal builds get two buttons. Equal ids are not enough: when Equals fails for the
            // build shown, a fresh button replaces the old one.
            if (b && b->staleMark && shown && shown->m_dbId == stack->m_dbId &&
                shown->GetUniqueID() == stack->GetUniqueID() && shown->Equals(stack))
            {
                found = b;
                break;
            }
        }
        if (found)
        {
            found->staleMark = false;
            // The tag is the index passed to stackAt and is renewed on each pass. Later sorting
            // moves the buttons but not their tags, so a tag still leads from a button back to its
            // build.
            found->tag = i;
            continue;
        }
        TankButton* b = new TankButton(stack);
        b->tag = i;
        list.AddItem(b);
        buttons.Add(b);
        b->userData = &frame;
        b->onClickSender = onClick;
        b->SetLabel(u"");
    }
    // Walks from the end because a removal moves the last button into the freed slot. With five
    // slots and slot 2 stale, slot 4 moves to 2, and that one has already been checked. The order
    // of the buttons is lost on the way, so a caller that cares has to sort afterwards. Null slots
    // are swept out too.
    for (int i = buttons.Length() - 1; i >= 0; --i)
    {
        TankButton* b = buttons[i];
        if (b && !b->staleMark)
            continue;
        if (b)
        {
            // The global focus, the panel and the frame may each hold this pointer; all three let
            // go of it before the delete.
            if (FocusedMenuItem == b)
                FocusedMenuItem = nullptr;
            list.RemoveChild(b);
            frame.ForgetItem(b);
            delete b;
        }
        buttons[i] = buttons[buttons.Length() - 1];
        buttons.RemoveAt(buttons.Length() - 1);
    }
}

// Rebuilds the strip: match the buttons to the inventory, sort them, put them back in the panel,
// then add a new entry for the test tanks at the end. Buttons whose builds have not changed are
// reused.
void GarageMenuFrame::RefreshTankList()
{
    KelvoInventory& inventory = KelvoInventory::Get();
    tankList->ResetScroll(false);
    SyncTankButtons(*this, *tankList, buttons, inventory.GetStackCount(),
                    [](int i) { return KelvoInventory::Get().GetStack(i); }, &OnTankButton);
    // The buttons have to survive this call, since the same pointers are sorted and added back
    // below. It is the list's child order that is being rebuilt.
    tankList->RemoveAllChildren(false);
    // The old entry without a build matches no stack, so SyncTankButtons has already deleted it
    // and swept out null slots; the sort sees only buttons with builds. The length test also
    // avoids taking the address of buttons[0] in an empty array.
    if (buttons.Length() > 1)
        std::stable_sort(&buttons[0], &buttons[0] + buttons.Length(), &gaComesBefore);
    for (int i = 0; i < buttons.Length(); ++i)
        tankList->AddItem(buttons[i]);

    // Made anew on every refresh, which also brings the test tank count in its caption up to date.
    TankButton* entry = new TankButton(nullptr);
    entry->SetFrame(kNewTankFrame);
    entry->backgroundFrame = kNewTankBackground;
    entry->centredOnBackground = true;
    // If the sheet is not there, bw stays 0 and the maximum below falls back to the entry's own
    // width.
    int bw = 0, bh = 0;
    if (CSprite* sheet = GetSprite(14, false, false))
        sheet->GetFrameSize(kNewTankBackground, &bw, &bh);
    entry->fixedWidth = std::max(entry->width, bw);
    entry->UpdateSize();
    entry->userData = this;
    entry->onClick = &OnNewTankEntry;
    char16_t text[gakCaptionCapacity];
    WStringFormatChecked(text, gakCaptionCapacity, MenuManager::TextOfId(kTextNewTankEntry), "d",
                         inventory.GetTestStackCount());
    entry->SetCaption(text);
    tankList->AddItem(entry);
    buttons.Add(entry);

    tankList->SetPosition(tankList->x, tankList->y);
    ScrollToSelectedButton();
    RestoreFocus();
    // Neighbours are linked in both directions once the order is final: three buttons give the
    // pairs 0-1 and 1-2. If the list holds only the entry, the loop does not run.
    for (int i = 0; i + 1 < buttons.Length(); ++i)
    {
        MenuManager::LinkItems(buttons[i], buttons[i + 1], 2, true);
        MenuManager::LinkItems(buttons[i + 1], buttons[i], 6, false);
    }
}

// Looks for the button by the id kept in the settings. If no button carries that id, the list
// stays where it is.
void GarageMenuFrame::ScrollToSelectedButton()
{
    const int32_t id = GetSettings().options.selectedTankUniqueID;
    for (int i = 0; i < buttons.Length(); ++i)
        if (buttons[i] && buttons[i]->GetStack() && const_cast<StackCfg*>(buttons[i]->GetStack())->GetUniqueID() == id)
        {
            tankList->ScrollItemIntoView(buttons[i], false);
            return;
        }
}

// Brings the hangar, currentIndex and the page dot in line with the id in the settings. If no
// button shows that build, nothing changes.
void GarageMenuFrame::FollowSelectedButton()
{
    const int32_t id = GetSettings().options.selectedTankUniqueID;
    for (int i = 0; i < buttons.Length(); ++i)
    {
        TankButton* b = buttons[i];
        StackCfg* stack = b ? const_cast<StackCfg*>(b->GetStack()) : nullptr;
        if (!stack || stack->GetUniqueID() != id)
            continue;
        GameModeMenu* hangar = gaHangar();
        // The comparison is more than a shortcut: SelectButton treats a press on the tank already
        // selected as a request to edit it, so calling it without this test would open the
        // assembly screen.
        if (hangar && hangar->GetSelectedStackId() != id)
            SelectButton(b);
        currentIndex = b->tag;
        if (currentIndex >= 0 && currentIndex < pageDots->pageCount)
            pageDots->SetCurrentPage(currentIndex);
        return;
    }
}

// Writes back the id of the build the settings actually return, so a stored id that led to another
// build is brought up to date, and then hands it to the hangar. The settings are changed in memory
// only; gaSaveSelection is what saves them.
void GarageMenuFrame::SyncSelection()
{
    KelvoInventory& inventory = KelvoInventory::Get();
    if (inventory.GetStackCount() > 0)
        if (StackCfg* selected = GetSettings().GetSelectedStack())
        {
            const int32_t id = selected->GetUniqueID();
            GetSettings().options.selectedTankUniqueID = id;
            if (GameModeMenu* hangar = gaHangar())
            {
                hangar->SelectStack(id);
                hangar->SyncShownTank();
            }
        }
    FollowSelectedButton();
}

// Reads the build from the settings, not from a parameter, so a caller has to store the new
// selection before calling this.
void GarageMenuFrame::ShowSelectedDescription()
{
    description->ShowStack(GetSettings().GetSelectedStack());
    description->HideComparison(true);
    description->CommitValues();
}

// --- selecting ----------------------------------------------------------------------------------------------------

void GarageMenuFrame::OnTankButton(void* frame, SpriteButton* sender)
{
    static_cast<GarageMenuFrame*>(frame)->SelectButton(static_cast<TankButton*>(sender));
}

// A press has two meanings: on another tank it selects, on the tank already selected it opens the
// editor. Without a hangar, or for a button without a build, it does nothing.
void GarageMenuFrame::SelectButton(TankButton* button)
{
    GameModeMenu* hangar = gaHangar();
    StackCfg* stack = button ? const_cast<StackCfg*>(button->GetStack()) : nullptr;
    if (!hangar || !stack)
        return;
    if (hangar->GetSelectedStackId() == stack->GetUniqueID())
    {
        EditTank();
        return;
    }
    currentIndex = button->tag;
    // The inventory's own object is preferred. If the tag no longer leads to a build, the one held
    // by the button is used instead.
    StackCfg* own = KelvoInventory::Get().GetStack(currentIndex);
    gaSaveSelection(hangar, own ? own : stack);
    ShowSelectedDescription();
    if (currentIndex >= 0 && currentIndex < pageDots->pageCount)
        pageDots->SetCurrentPage(currentIndex);
}

// Selects by inventory index for the arrows. Unlike SelectButton it works without a hangar, and it
// does not open the editor when the tank is already selected.
void GarageMenuFrame::SelectInventoryIndex(int index)
{
    StackCfg* stack = KelvoInventory::Get().GetStack(index);
    if (!stack)
        return;
    currentIndex = index;
    gaSaveSelection(gaHangar(), stack);
    ShowSelectedDescription();
    if (index < pageDots->pageCount)
        pageDots->SetCurrentPage(index);
}

void GarageMenuFrame::NextTank()
{
    const int n = KelvoInventory::Get().GetStackCount();
    // Wraps at the end: with three tanks, index 2 goes to 0. An index of -1 is treated as 0 and so
    // leads to 1. The arrows follow inventory indices, as the tags and dots do, not the sorted
    // order of the strip.
    if (n > 0)
        SelectInventoryIndex((std::max(0, currentIndex) + 1) % n);
    FollowSelectedButton();
    ScrollToSelectedButton();
}

void GarageMenuFrame::PreviousTank()
{
    const int n = KelvoInventory::Get().GetStackCount();
    // Wraps at the start and mends an index that is out of range. With three tanks, 0 or -1 gives
    // 2, 2 gives 1, and a stale 5 gives 2. The test for n > 0 above also keeps the remainder from
    // dividing by zero.
    if (n > 0)
        SelectInventoryIndex(currentIndex <= 0 || currentIndex > n ? n - 1 : (currentIndex - 1) % n);
    FollowSelectedButton();
    ScrollToSelectedButton();
}

// Does not set currentIndex itself; the FollowSelectedButton at the end derives it from the id
// that was just saved.
void GarageMenuFrame::SelectFirstTank()
{
    KelvoInventory& inventory = KelvoInventory::Get();
    if (inventory.GetStackCount() > 0)
    {
        gaSaveSelection(gaHangar(), inventory.GetStack(0));
        ShowSelectedDescription();
        tankList->SetPosition(tankList->x, tankList->y);
        if (tankList->GetChildCount() > 0)
            tankList->ScrollToCenterItem(tankList->GetChild(tankList->GetChildCount() - 1), false);
        SetPosition(x, y);
    }
    FollowSelectedButton();
}

void GarageMenuFrame::OnPrevious(void* frame) { static_cast<GarageMenuFrame*>(frame)->PreviousTank(); }
void GarageMenuFrame::OnNext(void* frame) { static_cast<GarageMenuFrame*>(frame)->NextTank(); }

// --- the actions --------------------------------------------------------------------------------------------------

bool GarageMenuFrame::CheckOnline()
{
    ServerCommand& server = *GetServerCommand();
    bool online = false;
    {
        // The three values are read under one lock so that they belong together. The block ends
        // before the alert, so the data lock is not held while the menu manager works.
        CriticalSectionLock lock(server.GetDataLock());
        online = !server.IsOffline() && server.IsLoggedIn() && server.GetUserId() != 0;
    }
    if (!online)
        MenuManager::GetInstance()->ShowAlertById(kTextOffline);
    return online;
}

namespace garage_detail
{
// The inventory has arrived, or the client does not wait for one.
bool gaInventoryReady()
{
    return !GetProfile()->IsInventoryRequested() || GetServerCommand()->IsOffline();
}
} // namespace garage_detail

void GarageMenuFrame::NewTank()
{
    // The connection is tested first, so a press while offline shows its alert even with an
    // overlay open. When online, an open overlay swallows the press silently. Editing and selling
    // use the same test.
    if (!CheckOnline() || MenuManager::GetInstance()->GetOverlayFrame())
        return;
    TankAssembleMenuFrame* assembly = TankAssembleMenuFrame::GetInstance();
    assembly->SetEditMode(false);
    if (!gaInventoryReady())
    {
        MenuManager::GetInstance()->ShowAlertById(kTextNotReady);
        return;
    }
    assembly->SetEditMode(false);
    MenuManager::GetInstance()->ShowFrame(assembly, true);
}

void GarageMenuFrame::ViewTank()
{
    // Viewing, like comparing, does not ask for a connection; only an open overlay stops it.
    if (MenuManager::GetInstance()->GetOverlayFrame())
        return;
    if (GameModeMenu* hangar = gaHangar())
        hangar->SetMenuTarget(hangar->GetShownTank());
    MenuScreen::GetInstance()->SetTankDisplay(true);
}

void GarageMenuFrame::Compare()
{
    if (MenuManager::GetInstance()->GetOverlayFrame())
        return;
    MenuManager::GetInstance()->ShowFrame(TanksComparisonMenuFrame::GetInstance(), true);
}

void GarageMenuFrame::EditTank()
{
    if (!CheckOnline() || MenuManager::GetInstance()->GetOverlayFrame())
        return;
    if (!gaInventoryReady())
    {
        MenuManager::GetInstance()->ShowAlertById(kTextNotReady);
        return;
    }
    TankAssembleMenuFrame* assembly = TankAssembleMenuFrame::GetInstance();
    assembly->SetEditMode(true);
    MenuManager::GetInstance()->ShowFrame(assembly, true);
    // The build is handed over last, to an assembly frame that is already in edit mode and shown.
    assembly->LoadStack(GetSettings().GetSelectedStack());
}

// Only asks the question. The sale is requested in SellConfirmed when the player agrees; the null
// second callback means that declining runs nothing of the garage's.
void GarageMenuFrame::SellTank()
{
    if (!CheckOnline() || MenuManager::GetInstance()->GetOverlayFrame())
        return;
    StackCfg* selected = GetSettings().GetSelectedStack();
    // The last remaining build cannot be sold, and a missing selection gives the same alert.
    if (KelvoInventory::Get().GetStackCount() <= 1 || !selected)
    {
        MenuManager::GetInstance()->ShowAlertById(kTextLastTank);
        return;
    }
    char16_t text[256];
    WStrCopyN(text, MenuManager::TextOfId(kTextSellQuestion), 256);
    std::u16string question = text;
    char price[32];
    // A price of 1200 appends " 1200$?" to the question. Even the longest int needs 15 characters
    // with its terminator, well within the buffer, and since all of them are ASCII each can be
    // widened to char16_t by itself.
    std::snprintf(price, sizeof(price), " %d$?", selected->GetTotalCardPrice());
    for (const char* p = price; *p; ++p)
        question.push_back(char16_t(*p));
    MenuManager::GetInstance()->ShowAlertTextWithCallbacks(question.c_str(), this, &OnSellConfirmedAction, nullptr);
}

void GarageMenuFrame::SellConfirmed()
{
    StackCfg* selected = GetSettings().GetSelectedStack();
    // Checked again because the inventory or the selection may have changed while the question was
    // open.
    if (KelvoInventory::Get().GetStackCount() <= 1 || !selected)
        return;
    // Remembered until the reply, since OnSellReply removes the build by this id and the selection
    // may be another one by then.
    stackBeingSold = int32_t(selected->m_dbId);
    InventoryRequests::RequestSellObject(stackBeingSold, selected->GetTotalCardPrice());
    // If the new object list comes before the sale's reply, OnObjects moves to the first tank. If
    // the reply comes first, OnEnter clears the flag and the neighbour chosen by OnSellReply
    // stays.
    selectFirstPending = true;
}

// Finishes a sale: drops the cached objects, asks for the profile again, removes the sold build
// locally, selects the neighbour and enters the garage anew so that list, dots and arrows are
// rebuilt.
void GarageMenuFrame::OnSellReply()
{
    if (!CheckOnline() || MenuManager::GetInstance()->GetOverlayFrame())
        return;
    InventoryRequests::ClearCachedObjects();
    GetProfile()->RequestOwnPlayerProfile();
    // Moves to the tank before the sold one. Selling index 2 of four selects index 1 of the
    // remaining three; selling index 0 stays at 0 and so selects the tank that followed.
    if (currentIndex > 0)
        --currentIndex;
    KelvoInventory& inventory = KelvoInventory::Get();
    // The value -1 means that no sale is under way. Then nothing is removed, and only the refresh
    // below takes place.
    if (stackBeingSold >= 0)
    {
        // The hangar's shown build and a held preview may be the one about to go.
        if (GameModeMenu* hangar = gaHangar())
            hangar->RemoveShownTank();
        // The selection is cleared before the removal, so the settings do not point at a build
        // that is about to disappear.
        GetSettings().SelectStack(nullptr);
        inventory.RemoveStacksByDbId(uint32_t(stackBeingSold));
    }
    stackBeingSold = -1;
    if (inventory.GetStackCount() > 0)
    {
        // The clamp covers an index still at -1 and one beyond the shortened list; the surrounding
        // test guarantees at least one build, so the upper bound is not negative.
        StackCfg* stack = inventory.GetStack(std::clamp(currentIndex, 0, inventory.GetStackCount() - 1));
        GetSettings().options.selectedTankUniqueID = stack->GetUniqueID();
        gaSaveSelection(gaHangar(), stack);
        OnEnter();
    }
}

void GarageMenuFrame::NewTankEntry()
{
    if (KelvoInventory::Get().GetTestStackCount() > 0)
        MenuManager::GetInstance()->ShowFrame(GetTestGarageMenuFrame(), true);
    else
        MenuManager::GetInstance()->ShowAlertById(kTextNoTestTank);
}

void GarageMenuFrame::RequestStatus()
{
    if (!gaInventoryReady())
    {
        MenuManager::GetInstance()->ShowAlertById(kTextNotReady);
        return;
    }
    PlayerRequests::GetStatus();
}

void GarageMenuFrame::OnNewTankEntry(void* frame) { static_cast<GarageMenuFrame*>(frame)->NewTankEntry(); }
void GarageMenuFrame::OnNewTankAction(void* frame) { static_cast<GarageMenuFrame*>(frame)->NewTank(); }
void GarageMenuFrame::OnViewAction(void* frame) { static_cast<GarageMenuFrame*>(frame)->ViewTank(); }
void GarageMenuFrame::OnCompareAction(void* frame) { static_cast<GarageMenuFrame*>(frame)->Compare(); }
void GarageMenuFrame::OnEditAction(void* frame) { static_cast<GarageMenuFrame*>(frame)->EditTank(); }
void GarageMenuFrame::OnSellAction(void* frame) { static_cast<GarageMenuFrame*>(frame)->SellTank(); }
void GarageMenuFrame::OnSellConfirmedAction(void* frame) { static_cast<GarageMenuFrame*>(frame)->SellConfirmed(); }

// --- the profile's replies ----------------------------------------------------------------------------------------

void GarageMenuFrame::OnObjects()
{
    // A reply that arrives while another frame is shown is ignored here; OnEnter builds the list
    // from the inventory when the player returns.
    if (MenuManager::GetInstance()->GetCurrentFrame() != this)
        return;
    listRefreshPending = false;
    // The requests form a chain: the objects' arrival asks for the generic info, and OnGenericInfo
    // in turn asks for the progression.
    PlayerRequests::RequestGenericInfo();
    RefreshTankList();
    KelvoInventory& inventory = KelvoInventory::Get();
    // The flag is used up by the first list that holds a build. An empty list leaves it set for
    // the next one.
    if (selectFirstPending && inventory.GetStackCount() > 0)
    {
        gaSaveSelection(gaHangar(), inventory.GetStack(0));
        ShowSelectedDescription();
        selectFirstPending = false;
    }
    ShowSelectedDescription();
    // OnEnter may have set up the dots and arrows for an empty inventory, so both are counted
    // again now that the builds are here.
    pageDots->SetPages(gaU(gakDotSpacing), inventory.GetStackCount());
    ShowArrows();
    RestoreFocus();
}

void GarageMenuFrame::OnGenericInfo()
{
    if (MenuManager::GetInstance()->GetCurrentFrame() != this)
        return;
    PlayerRequests::RequestProgression();
    ServerCommand& server = *GetServerCommand();
    // Held to the end of the function, so that the lost cards and the reset time are read under
    // the same lock. Only a flag is set for the trade box; Update queues the box on its next step,
    // after this lock is released.
    CriticalSectionLock lock(server.GetDataLock());
    if (!server.GetLostCards().IsEmpty())
        tradeBoxPending = true;
    resetTime = server.GetDailyResetTime();
}

// The status value itself is not looked at: the reply clears the online menu's pending mark, if
// that menu exists, and goes on to online play.
void GarageMenuFrame::OnGetStatus(int32_t)
{
    if (MultiPlayerMenuFrameOnline* online = GetMultiPlayerMenuFrameOnline())
        online->pending = 0;
    ShowOnlinePlay(this);
}

// --- the step -----------------------------------------------------------------------------------------------------

void GarageMenuFrame::Update()
{
    ServerCommand& server = *GetServerCommand();
    if (tradeBoxPending)
    {
        // Cleared before the call, so one reply queues the box at most once.
        tradeBoxPending = false;
        TradeBox::QueueIfLostCards();
    }
    BaseMenuFrame::Update();
    // Covers the case in which the worker has finished but OnObjects has not cleared the flag: the
    // list is built from whatever the inventory holds, or the player is told there is no tank. The
    // flag is then cleared, so the alert is not repeated on every step.
    if (listRefreshPending && (!server.HasWorker() || server.IsWorkerIdle()))
    {
        if (KelvoInventory::Get().GetStackCount() == 0)
            MenuManager::GetInstance()->ShowAlertById(kTextNoTank);
        else
            RefreshTankList();
        listRefreshPending = false;
        SyncSelection();
    }
    CheckCardUpdate();
    bool updateNeeded = false;
    {
        // Only the value is copied under the lock; the alert is shown after it is released.
        CriticalSectionLock lock(server.GetDataLock());
        updateNeeded = server.IsUpdateNeeded();
    }
    if (updateNeeded && !s_updateAlertShown)
    {
        s_updateAlertShown = true;
        MenuManager::GetInstance()->ShowAlertById(kTextUpdateNeeded);
    }
    // Uses the description's current x, not its base position, so the arrow keeps its distance
    // while the panel slides.
    previousButton->baseX = description->x + description->width + gaU(gakArrowGap);
}

void GarageMenuFrame::Draw()
{
    MenuFrame::Draw();
    // Reset on every draw, so it is true only when the progress picture was really drawn in this
    // pass.
    drewCardUpdate = false;
    CardsUpdater* updater = GetCardsUpdater();
    CLib2D* lib = CLib2D::GetInstance();
    // One null sheet stands for three cases: no 2D library, no download running, or a sprite that
    // is not available. Each ends the drawing here.
    CSprite* sheet = lib && updater->IsRunning() ? GetSprite(14, false, false) : nullptr;
    if (!sheet)
        return;
    // The download's share, drawn as the indicator's frame grows with it.
    const float fraction = std::clamp(updater->GetProgress(), 0.0f, 1.0f);
    int w = 0, h = 0;
    sheet->GetFrameSize(kCardUpdateFrame, &w, &h);
    const int cx = ScreenWidth - gaU(kCardUpdateInset);
    const int cy = ScreenHeight - tankStrip->height - gaU(kCardUpdateInset);
    Lib2DScope pass(lib);
    // The left edge stays fixed and the width grows with the progress: for a frame 80 pixels wide,
    // a quarter done draws 20. At zero progress one pixel remains, so the stretched width is never
    // 0.
    sheet->DrawFrameStretched(kCardUpdateFrame, cx - w / 2, cy - h / 2, std::max(1, int(float(w) * fraction)), h);
    drewCardUpdate = true;
}

void GarageMenuFrame::CheckCardUpdate()
{
    CardsUpdater* updater = GetCardsUpdater();
    // Update calls this on every step; it goes on only when the updater reports new data and has
    // stopped running.
    if (!updater->IsUpdated() || updater->IsRunning())
        return;
    updater->Stop();
    MenuManager* manager = MenuManager::GetInstance();
    manager->ShowAlertById(kTextNewCardData);
    // The confirmation is attached to the alert that was just shown. The context carries this
    // frame into OnCardUpdateConfirmed, and without an alert there is nothing to attach it to.
    if (MenuAlert* alert = manager->GetAlert())
    {
        alert->SetMessage(MenuManager::TextOfId(kTextNewCardData), true, false);
        alert->context = this;
        alert->onOk = &OnCardUpdateConfirmed;
    }
}

void GarageMenuFrame::OnCardUpdateConfirmed(void* frame)
{
    // The alert that runs this belongs to the manager: the card data's reload releases the garage with the
    // other card frames, so nothing of it is touched afterwards.
    MainMenuFrame::ReloadCardData(frame);
}

// === the tank comparison ===========================================================================
namespace comparison_detail
{
constexpr int kGap = 20;
constexpr int kHeaderTop = 30;
constexpr int kBodyBottom = 30;
// This is the comparison's own strip height; the kStripHeight used by the garage above is a
// separate constant.
constexpr int kStripHeight = 80;
constexpr int kListShorter = 180;
constexpr int kListMargin = 20;
constexpr int kListOverscroll = 50;
constexpr int kListFrame = 111;
constexpr int kBigCardsHeight = 560;
constexpr int kBigCardSize = 120;
constexpr int kBigCardsFrame = 109;
constexpr int kEmptyFrame = 33;
constexpr int kColumnCardFrame = 10;

int cmpU(int n) { return int(float(n) * UIScaleX); }

// The cards a strip shows: drawable, neither shells nor the class.
bool cmpShown(const CardCfg* card)
{
    // The null tests come first, so a card without cardData is dropped before its fields are read.
    return card && card->cardData && card->cardData->prob != 0.0f && card->cardData->type != CARD_PROJECTILE &&
           card->cardData->type != CARD_CLASS;
}

// The panel that receives the tile takes it over and deletes it through RemoveAllChildren(true).
// The tile takes no focus, so moving through the frame skips it.
CardButton* cmpTile(const CardCfg* card, int size)
{
    CardButton* tile = new CardButton(CardButton::kCardSprite, CardButton::kBackFrame, nullptr);
    tile->focusable = 0;
    // Sized by its height, so the face and its part model scale together.
    tile->SetCard(card);
    tile->Reveal();
    tile->SetTileHeight(float(size));
    return tile;
}

void cmpShowCardFrame(TankButton* button, const StackCfg* stack)
{
    if (stack)
        button->SetSprite(TankButton::kCardSprite, kColumnCardFrame);
    else
        button->SetSprite(TankButton::kMenuSprite, kEmptyFrame);
    // The two frames may differ in size, so the button is measured again after each change of
    // sprite.
    button->UpdateSize();
}
} // namespace comparison_detail

// --- a column -------------------------------------------------------------------------------------------------

TankColumnPanel::TankColumnPanel(MenuContainer* header, MenuContainer* body, MenuContainer* strip)
    : MenuPanel(nullptr, MENU_LAYOUT_STACKED)
{
    // The column does not draw its parts as its own children. It puts one item into each of three
    // rows shared by all columns: the card in the header, the statistics in the body and the small
    // cards in the strip.
    SetBackgroundSprite(-1);
    tankButton = new TankButton(nullptr);
    tankButton->markCurrent = false;
    tankButton->dimmed = true;
    tankButton->SetEmptySlotCaption();
    tankButton->userData = this;
    tankButton->onClick = &OnTankButtonClick;
    const Vector2 card = TankButton::GetCardSize();
    // The wider of a tank card and the empty slot button. The same width goes to the card, the
    // statistics and the small strip, so the three line up although they live in different rows.
    const int cardW = std::max(int(card.x), tankButton->width);
    tankButton->fixedWidth = cardW;
    tankButton->UpdateSize();
    header->AddItem(tankButton);
    description = new TankDescriptionPanel(0, cardW, 2);
    description->SetCompactWidth(float(cardW));
    body->AddItem(description);
    smallCards = new MenuPanel(nullptr, MENU_LAYOUT_ROW, cardW, comparison_detail::cmpU(comparison_detail::kStripHeight));
    smallCards->SetBackgroundSprite(-1);
    smallCards->sizeMode = MENU_SIZE_FIXED;
    std::snprintf(smallCards->name, sizeof(smallCards->name), "%s", "smallcardspanel");
    strip->AddItem(smallCards);
}

// Shows a build in all three parts of the column. With null, the column returns to the empty slot,
// and the small cards and their press area are removed.
void TankColumnPanel::SetStack(const StackCfg* stack)
{
    using namespace comparison_detail;
    tankButton->SetStack(stack);
    cmpShowCardFrame(tankButton, stack);
    description->ShowStack(stack);
    if (stack)
    {
        description->HideComparison(true);
        description->CommitValues();
    }
    smallCards->RemoveAllChildren(true);
    if (!stack)
        return;
    // A button without text laid over the whole small strip, so that the strip reacts as one area
    // and not card by card. It is deleted with the tiles on the next SetStack, hence it is made
    // anew each time.
    SpriteButton* holder = new SpriteButton(static_cast<const char16_t*>(u""), nullptr);
    holder->focusable = 0;
    holder->fixedWidth = smallCards->width;
    holder->fixedHeight = smallCards->height;
    holder->UpdateSize();
    holder->anchorMode = MENU_ANCHOR_OFFSET;
    holder->userData = this;
    holder->onPress = &OnStripPress;
    holder->onClick = &OnStripRelease;
    // Cancelling counts as a release; otherwise the big cards would stay open when the press ends
    // some other way than as a click.
    holder->onCancel = &OnStripRelease;
    // A tile is a quarter of the strip's height: 80 pixels give tiles of 20.
    const int size = smallCards->height / 4;
    for (int i = 0; i < stack->GetCardCount(); ++i)
        if (cmpShown(stack->GetCardAt(i)))
            smallCards->AddItem(cmpTile(stack->GetCardAt(i), size));
    smallCards->AddItem(holder);
    // The holder takes every press on the strip before the tiles.
    smallCards->inputOrder.Remove(holder);
    smallCards->inputOrder.Insert(0, holder);
}

void TankColumnPanel::OnTankButtonClick(void* column)
{
    TanksComparisonMenuFrame::GetInstance()->OnColumnButton(static_cast<TankColumnPanel*>(column));
}

void TankColumnPanel::OnStripPress(void* column)
{
    TanksComparisonMenuFrame::GetInstance()->ShowBigCards(static_cast<TankColumnPanel*>(column)->tankButton->GetStack());
}

void TankColumnPanel::OnStripRelease(void*) { TanksComparisonMenuFrame::GetInstance()->HideBigCards(); }

// --- the list of builds -----------------------------------------------------------------------------------------

TankVerticalSelection::TankVerticalSelection()
    : MenuPanel(nullptr, MENU_LAYOUT_COLUMN, std::max(1, int(TankButton::GetCardSize().x)),
                ScreenHeight - comparison_detail::cmpU(comparison_detail::kListShorter))
{
    using namespace comparison_detail;
    SetBackgroundSprite(14);
    SetStretchedFrame(kListFrame);
    colorFill = 1;
    fillColor[0] = 150, fillColor[1] = 0, fillColor[2] = 0, fillColor[3] = 50;
    // OpenAt and Update place the list themselves by changing baseX and baseY while it slides.
    anchorMode = MENU_ANCHOR_FIXED;
    spacingY = cmpU(kGap);
    marginY = cmpU(kListMargin);
    sizeMode = MENU_SIZE_SCROLLABLE;
    overscrollY = cmpU(kListOverscroll);
}

// Uses the same mark and sweep as SyncTankButtons, over two sources: the player's own builds
// first, then the test builds. Showing every button also undoes what HideMatching hid on the last
// visit.
void TankVerticalSelection::Fill()
{
    ResetScroll(false);
    for (int i = 0; i < buttons.Length(); ++i)
    {
        buttons[i]->staleMark = true;
        buttons[i]->Show();
    }
    KelvoInventory& inventory = KelvoInventory::Get();
    for (int pass = 0; pass < 2; ++pass)
    {
        const int count = pass == 0 ? inventory.GetStackCount() : inventory.GetTestStackCount();
        for (int i = 0; i < count; ++i)
        {
            StackCfg* stack = pass == 0 ? inventory.GetStack(i) : inventory.GetTestStack(i);
            // A match does not have to be unclaimed, unlike in SyncTankButtons, so builds that
            // FindButton takes for equal share a single button.
            if (TankButton* found = FindButton(stack))
            {
                found->staleMark = false;
                continue;
            }
            TankButton* b = new TankButton(stack);
            b->markCurrent = false;
            // The index counts within its own pass, so an own build and a test build can carry the
            // same tag.
            b->tag = i;
            b->SetSprite(TankButton::kCardSprite, comparison_detail::kColumnCardFrame);
            b->UpdateSize();
            b->userData = this;
            b->onClickSender = &OnPick;
            AddItem(b);
            buttons.Add(b);
            // The list widens to its widest button and does not shrink again when that button is
            // removed.
            width = std::max(width, b->width);
        }
    }
    for (int i = buttons.Length() - 1; i >= 0; --i)
        if (buttons[i]->staleMark)
        {
            TankButton* b = buttons[i];
            RemoveChild(b);
            if (FocusedMenuItem == b)
                FocusedMenuItem = nullptr;
            delete b;
            buttons.RemoveAt(i);
        }
}

TankButton* TankVerticalSelection::FindButton(const StackCfg* stack)
{
    if (!stack)
        return nullptr;
    StackCfg* s = const_cast<StackCfg*>(stack);
    for (int i = 0; i < buttons.Length(); ++i)
    {
        StackCfg* shown = const_cast<StackCfg*>(buttons[i]->GetStack());
        if (shown && shown->asmSeed == s->asmSeed && shown->GetUniqueID() == s->GetUniqueID() && shown->Equals(s))
            return buttons[i];
    }
    return nullptr;
}

void TankVerticalSelection::ShowAll()
{
    for (int i = 0; i < buttons.Length(); ++i)
        buttons[i]->Show();
}

namespace comparison_detail
{
// Same paint, at least as many cards, and each card of the given build among them.
bool cmpMatches(const StackCfg* shown, const StackCfg* given)
{
    // The comparison runs one way. If the given build has cards A and B, a shown build with A, B
    // and C matches it; the other way round the card count already rules it out.
    if (!shown || !given || shown->GetCardCount() < given->GetCardCount())
        return false;
    const PaintScheme* a = shown->GetPaint();
    const PaintScheme* b = given->GetPaint();
    // A build without paint on either side matches nothing.
    if (!a || !b || !a->Equals(b))
        return false;
    for (int i = 0; i < given->GetCardCount(); ++i)
    {
        const CardCfg* want = given->GetCardAt(i);
        bool found = false;
        for (int j = 0; j < shown->GetCardCount() && !found; ++j)
        {
            const CardCfg* have = shown->GetCardAt(j);
            found = have->cardId == want->cardId && have->level == want->level && have->quality == want->quality &&
                    have->seed == want->seed;
        }
        if (!found)
            return false;
    }
    return true;
}
} // namespace comparison_detail

// Hides every button that matches, not just the first. They stay hidden until ShowAll or Fill
// shows them again.
void TankVerticalSelection::HideMatching(const StackCfg* stack)
{
    if (!stack)
        return;
    for (int i = 0; i < buttons.Length(); ++i)
        if (comparison_detail::cmpMatches(buttons[i]->GetStack(), stack))
            buttons[i]->Hide();
}

TankButton* TankVerticalSelection::GetFirstVisible()
{
    for (int i = 0; i < buttons.Length(); ++i)
        if (buttons[i]->visible)
            return buttons[i];
    return nullptr;
}

// Opens the list like a blind: py is where its top edge will come to rest, and it starts one full
// height above that. With py at 200 and a height of 900 it slides from -700 down to 200. In
// motion, 2 means sliding down, 1 sliding up and 0 at rest.
void TankVerticalSelection::OpenAt(int px, int py)
{
    targetY = py;
    baseX = px;
    baseY = py - height;
    SetPosition(baseX, baseY);
    Show();
    motion = 2;
}

void TankVerticalSelection::Update()
{
    MenuContainer::Update();
    // The step grows with the list's height and the frame time, so the slide takes about the same
    // time at any size or frame rate. At least one pixel per step makes sure it ends even when the
    // product truncates to 0.
    const int step = std::max(1, int(float(height) * FrameTime * kSpeed));
    if (motion == 2)
    {
        // Held at the target so that a long frame cannot carry the list past it.
        baseY = std::min(baseY + step, targetY);
        if (baseY >= targetY)
            motion = 0;
        SetPosition(baseX, baseY);
    }
    else if (motion == 1)
    {
        baseY -= step;
        // The list is hidden only when its lower edge has passed the top of the screen, so the
        // slide upwards is seen to its end.
        if (baseY + height <= 0)
        {
            baseY = -height;
            motion = 0;
            Hide();
        }
        SetPosition(baseX, baseY);
    }
}

bool TankVerticalSelection::OnPointerDown(int px, int py)
{
    // Presses while the list slides are ignored.
    if (motion != 0)
        return true;
    return MenuContainer::OnPointerDown(px, py);
}

// The build goes to the column that opened the list, which OnColumnButton stored in currentColumn
// beforehand. The list closes after any pick, even from a button without a build.
void TankVerticalSelection::OnPick(void* list, SpriteButton* sender)
{
    TankVerticalSelection* self = static_cast<TankVerticalSelection*>(list);
    TankButton* button = static_cast<TankButton*>(sender);
    if (button && button->GetStack())
        TanksComparisonMenuFrame::GetInstance()->SetColumnStack(button->GetStack());
    self->motion = 1;
}

// --- the frame ----------------------------------------------------------------------------------------------------

TanksComparisonMenuFrame::TanksComparisonMenuFrame() : BaseMenuFrame("TanksComparisonMenuFrame", kType, true)
{
    using namespace comparison_detail;
    title->SetTextId(GarageMenuFrame::kTextCompare);
    SetPosition(0, 0);
    const int W = width, H = height, g = cmpU(kGap);
    const Vector2 card = TankButton::GetCardSize();
    const int cardW = std::max(1, int(card.x)), cardH = std::max(1, int(card.y));
    // There is one gap fewer than columns: four cards of 200 with a gap of 20 make 860 pixels.
    // Header and body share this width and the same left edge, so their columns stay in line.
    const int rowW = cardW * kColumns + (kColumns - 1) * g;
    header = new MenuPanel(nullptr, MENU_LAYOUT_ROW, rowW, cardH);
    header->SetBackgroundSprite(-1);
    header->sizeMode = MENU_SIZE_FIXED;
    header->spacingX = g;
    header->anchorMode = MENU_ANCHOR_OFFSET;
    header->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    header->baseX = (W - rowW) / 2;
    header->baseY = topBar->height + cmpU(kHeaderTop);
    AddItem(header);
    const int bodyH = std::max(1, H - topBar->height - bottomBar->height - cardH - cmpU(kBodyBottom));
    body = new MenuPanel(nullptr, MENU_LAYOUT_ROW, rowW, bodyH);
    body->SetBackgroundSprite(-1);
    // Only the body scrolls. The header with the tank cards is a separate panel, so the cards stay
    // in view above long statistics.
    body->sizeMode = MENU_SIZE_SCROLLABLE;
    body->spacingX = g;
    body->anchorMode = MENU_ANCHOR_OFFSET;
    body->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    body->baseX = header->baseX;
    body->baseY = header->baseY + cardH;
    AddItem(body);
    header->SetSlideTargetsEx(float(header->baseX), float(header->baseY), float(W), float(header->baseY));
    body->SetSlideTargetsEx(float(body->baseX), float(body->baseY), float(W), float(body->baseY));
    // The bottom bar takes the header's gap and left edge, which puts each small card strip under
    // its own column.
    bottomBar->spacingX = g;
    bottomBar->marginX = header->baseX;
    // Each column adds its parts to the end of the three rows, so the order of creation is the
    // order from left to right.
    for (int i = 0; i < kColumns; ++i)
        columns.Add(new TankColumnPanel(header, body, bottomBar));
    tankList = new TankVerticalSelection();
    AddItem(tankList);
    // Drawn over the columns and under the bars; the bars take input first.
    for (MenuItem* item : {static_cast<MenuItem*>(tankList), static_cast<MenuItem*>(topBar),
                           static_cast<MenuItem*>(bottomBar), static_cast<MenuItem*>(backButton)})
        if (item)
        {
            // Each item moves to the end of the drawing order and to the front of the input order.
            // The last one handled is thus drawn last and asked first, and the list comes after
            // the bars for input.
            drawOrder.Remove(item);
            drawOrder.Add(item);
            inputOrder.Remove(item);
            inputOrder.Insert(0, item);
        }
    tankList->Hide();
    bigCardsPanel = new MenuPanel(14, kBigCardsFrame, nullptr, MENU_LAYOUT_GRID);
    std::snprintf(bigCardsPanel->name, sizeof(bigCardsPanel->name), "%s", "bigCardsPanel");
    bigCardsPanel->width = W;
    bigCardsPanel->height = cmpU(kBigCardsHeight);
    bigCardsPanel->SetStretchedFrame(kBigCardsFrame);
    bigCardsPanel->spacingX = bigCardsPanel->spacingY = g;
    bigCardsPanel->sizeMode = MENU_SIZE_FIXED;
    bigCardsPanel->anchorMode = MENU_ANCHOR_OFFSET;
    bigCardsPanel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_BOTTOM;
    bigCardsPanel->baseX = W / 2;
    bigCardsPanel->baseY = H;
    AddItem(bigCardsPanel);
    bigCardsPanel->Hide();
    frameType = kType;
    SetPosition(0, 0);
}

TanksComparisonMenuFrame::~TanksComparisonMenuFrame()
{
    // The columns' items belong to the header, body and bottom bar; the columns are only holders.
    for (int i = 0; i < columns.Length(); ++i)
        delete columns[i];
}

TanksComparisonMenuFrame* TanksComparisonMenuFrame::GetInstance()
{
    return MenuFrameSingleton<TanksComparisonMenuFrame>::Get();
}

TanksComparisonMenuFrame* TanksComparisonMenuFrame::GetInstanceIfAny()
{
    return MenuFrameSingleton<TanksComparisonMenuFrame>::GetIfAny();
}

void TanksComparisonMenuFrame::ReleaseInstance() { MenuFrameSingleton<TanksComparisonMenuFrame>::Release(this); }

void TanksComparisonMenuFrame::OnEnter()
{
    BaseMenuFrame::OnEnter();
    tankList->Hide();
    // The frame may have been left while the list was sliding; without this reset the next visit
    // would go on with the old slide.
    tankList->motion = 0;
    tankList->Fill();
    // An id of 0 means that no build was asked for. In that case, or when the id is not found, the
    // first column shows the selected build.
    StackCfg* first = firstStackId ? KelvoInventory::Get().FindStack(firstStackId, true) : nullptr;
    if (first && first->GetUniqueID() != firstStackId)
        first = nullptr; // the lookup answers an unknown id with the first build
    if (!first)
        first = GetSettings().GetSelectedStack();
    columns[0]->SetStack(first);
    // The other columns start empty on each visit, so an earlier comparison is not kept.
    for (int i = 1; i < columns.Length(); ++i)
        columns[i]->SetStack(nullptr);
    // Comes after Fill, which shows every button again; the build already in the first column is
    // then taken out of the choice.
    tankList->HideMatching(first);
}

void TanksComparisonMenuFrame::SetColumnStack(const StackCfg* stack)
{
    // Without a build or a chosen column nothing is replaced, and the focus falls back to the back
    // button.
    if (stack && currentColumn)
    {
        currentColumn->SetStack(stack);
        SetFocus(currentColumn->tankButton, nullptr);
    }
    else
        SetFocus(backButton, nullptr);
    // Everything is shown first and then each column's build is hidden again. That brings back the
    // build just replaced, while those still on display stay out of the list. Empty columns are
    // passed over, as HideMatching ignores null.
    tankList->ShowAll();
    for (int i = 0; i < columns.Length(); ++i)
        tankList->HideMatching(columns[i]->tankButton->GetStack());
}

void TanksComparisonMenuFrame::OnColumnButton(TankColumnPanel* column)
{
    // A second press on the same column closes the open list. A press on another column moves the
    // list there and starts its slide anew.
    if (column == currentColumn && tankList->visible)
    {
        tankList->motion = 1;
        SetFocus(backButton, nullptr);
        return;
    }
    currentColumn = column;
    TankButton* b = column->tankButton;
    // The list comes out from under the lower edge of the column's card and shares its left edge.
    tankList->OpenAt(b->x, b->y + b->height);
    // Builds already in a column are hidden, so the focus goes to the first one that can be
    // picked. If all are hidden, it stays where it was.
    if (TankButton* first = tankList->GetFirstVisible())
        SetFocus(first, nullptr);
}

// Rebuilds the big tiles on each press, so they match the build the column shows now. The new
// tiles are placed by the SetPosition at the end.
void TanksComparisonMenuFrame::ShowBigCards(const StackCfg* stack)
{
    bigCardsPanel->RemoveAllChildren(true);
    if (stack)
        for (int i = 0; i < stack->GetCardCount(); ++i)
            if (comparison_detail::cmpShown(stack->GetCardAt(i)))
                bigCardsPanel->AddItem(comparison_detail::cmpTile(stack->GetCardAt(i),
                                                                  comparison_detail::cmpU(comparison_detail::kBigCardSize)));
    bigCardsPanel->Show();
    SetPosition(x, y);
}

// The panel is only hidden; its tiles stay until the next ShowBigCards replaces them.
void TanksComparisonMenuFrame::HideBigCards() { bigCardsPanel->Hide(); }
