/*
 * Runs a full-page card inventory: a tab and a card panel per category, a details bar, and two
 * drop-up menus for sorting and bulk deletion. OnEnter asks for the inventory, and Update holds
 * the page back until the wait ends, then shows a category or leaves with an alert. A bulk action
 * goes from its menu entry through pendingAction and a confirmation to the delete request and the
 * local removal. refreshPending ties deletes and trades to the next OnInventory, which prunes the
 * shown panel. For a resize, CarryOverForResize must run while the old frame exists and
 * RestoreAfterResize afterwards.
 */
#include "Menus/InventoryMenuFrame.h"
#include "Menus/CardDetailsPanel.h"
#include "Menus/CategoryCardPanel.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "Menus/MenuNavigation.h"
#include "Menus/MetaGameTutorial.h"
#include "Menus/TradeMenuFrame.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Sound/GameSounds.h"
#include "SDK/Sound/SoundSource.h"

#include <vector>

namespace
{
// Cuts to whole pixels rather than rounding: at a UIScaleX of 1.25, 50 units give 62.5 and so 62.
// Heights and vertical gaps use the horizontal scale too, so the buttons keep their proportions.
int InventoryUnits(float n) { return static_cast<int>(n * UIScaleX); }

void InventoryPlayCashSpent()
{
    if (SoundSourceBuffered* source = GetGameSource(GAME_SOURCE_CASH_SPENT))
        source->Play();
}
} // namespace

// The row number serves as tab tag, panel index and currentCategory, so moving a row moves its tab
// and panel together.
const InventoryMenuFrame::Category InventoryMenuFrame::kCategories[kCategoryCount] = {
    {CARD_BODY, 94, 1216},   {CARD_TURRET, 95, 1217}, {CARD_TRACKS, 96, 1218}, {CARD_ENGINE, 97, 1220},
    {CARD_GUN, 98, 1219},    {CARD_SECWPN, 99, 1227}, {CARD_ACC, 100, 1384},
};

// The numbers are the tags of the action menu's entries and must stay in step with the switch in
// CollectActionIds, or the player confirms one thing and deletes another. Both treat unknown
// numbers like 0: action 3 asks with text 1702 and collects duplicates, while 9 would ask with
// 1701 and collect cards of quality 0.
int InventoryMenuFrame::ConfirmTextOfAction(int action)
{
    switch (action)
    {
    case 1: return 1703;
    case 2: return 1704;
    case 3: return 1702;
    default: return 1701;
    }
}

InventoryMenuFrame* InventoryMenuFrame::GetInstance() { return MenuFrameSingleton<InventoryMenuFrame>::Get(); }

InventoryMenuFrame* InventoryMenuFrame::GetInstanceIfAny() { return MenuFrameSingleton<InventoryMenuFrame>::GetIfAny(); }

void InventoryMenuFrame::ReleaseInstance() { MenuFrameSingleton<InventoryMenuFrame>::Release(this); }

InventoryMenuFrame::InventoryMenuFrame() : BaseMenuFrame("InventoryMenuFrame", kTypeInventory, true)
{
    coversScene = 1; // a full page over the hangar
    const int backW = backButton ? backButton->width : 0;
    // Whole-number division can leave a few pixels free at the right: a 1280 screen with an 80
    // wide back button gives 1200 / 7 = 171 per tab and 3 pixels over.
    const int tabW = (ScreenWidth - backW) / kCategoryCount;
    int tabX = backW;
    for (int i = 0; i < kCategoryCount; ++i)
    {
        TopBarButton* tab = new TopBarButton(kCategories[i].textId, tabW, kCategories[i].icon);
        tab->normalFrame = kTabNormalFrame;
        tab->pressedFrame = kTabPressedFrame;
        tab->tag = i;
        tab->userData = this;
        tab->onClickSender = &InventoryMenuFrame::OnTabClicked;
        categoryTabs[i] = tab;
        if (topBar)
        {
            tab->anchorMode = MENU_ANCHOR_OFFSET;
            tab->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
            tab->baseX = tabX;
            tab->baseY = 0;
            topBar->AddItem(tab);
            // Advances by the width the tab really has, not by tabW, so the next tab starts where
            // this one ends even if the two differ.
            tabX += tab->width;
        }
    }
    const int top = topBar ? topBar->height : 0;
    for (int i = 0; i < kCategoryCount; ++i)
    {
        CategoryCardPanel* panel = new CategoryCardPanel(kCategories[i].cardType);
        panel->anchorMode = MENU_ANCHOR_OFFSET;
        panel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
        panel->baseX = ScreenWidth / 2;
        panel->baseY = top;
        panel->sortMode = sortMode;
        AddItem(panel);
        panel->Hide();
        // The first pair is the resting place, the second lies beyond the right edge. The panel is
        // placed by its centre: 1000 wide in a 1280 wide frame, the centre goes to 2280 and the
        // left edge to 1780.
        panel->SetSlideTargetsEx(float(panel->baseX), float(panel->baseY), float(panel->width + width),
                                 float(panel->baseY));
        categoryPanels[i] = panel;
    }
    const int bottomH = bottomBar ? bottomBar->height : 0;
    // The 60 units are the button height of 50 set below plus a gap of 10 above the bottom bar.
    const int buttonY = height - bottomH - InventoryUnits(60);
    sortButton = new SpriteButton(14, kSortFrame, 0, static_cast<const char16_t*>(nullptr), nullptr, InventoryUnits(100));
    actionsButton = new SpriteButton(14, kActionsFrame, 0, static_cast<const char16_t*>(nullptr), nullptr, InventoryUnits(100));
    const int buttonX[2] = {InventoryUnits(10), InventoryUnits(70)};
    SpriteButton* openers[2] = {sortButton, actionsButton};
    for (int i = 0; i < 2; ++i)
    {
        SpriteButton* button = openers[i];
        button->fixedHeight = InventoryUnits(50);
        button->UpdateSize();
        button->anchorMode = MENU_ANCHOR_OFFSET;
        button->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
        button->baseX = buttonX[i];
        button->baseY = buttonY;
        button->userData = this;
        button->onClick = i == 0 ? &InventoryMenuFrame::OnSortClicked : &InventoryMenuFrame::OnActionsClicked;
        AddItem(button);
    }
    // Both openers leave to the left over the same distance, so they keep their spacing. With a
    // scale of 1 and a width of 50, this one goes from 10 to -110 and the actions button from 70
    // to -50, 120 each.
    sortButton->SetSlideTargetsEx(float(sortButton->baseX), float(buttonY), -float(sortButton->width + InventoryUnits(60)),
                                  float(buttonY));
    actionsButton->SetSlideTargetsEx(float(actionsButton->baseX), float(buttonY), -float(actionsButton->width),
                                     float(buttonY));
    if (dimOverlay)
    {
        // The overlay goes behind the other children and last in the input order, so it neither
        // covers them nor takes their clicks.
        dimOverlay->Show();
        SendChildToBack(dimOverlay);
        DeprioritizeChildInput(dimOverlay);
    }
    SetPosition(0, 0);

    details = new CardDetailsPanel();
    details->anchorMode = MENU_ANCHOR_OFFSET;
    details->flags = MENU_ALIGN_LEFT | MENU_ALIGN_BOTTOM;
    details->baseX = 0;
    details->baseY = height;
    AddItem(details);
    // The bar hangs by its bottom edge at the frame's height, so adding its own height moves it
    // just below the page.
    details->SetSlideTargetsEx(0.0f, float(height), 0.0f, float(details->height + height));
    if (bottomBar)
        bottomBar->Hide();

    sortMenu = BuildDropUp(kTextFirstSort, &InventoryMenuFrame::OnSortEntry);
    actionsMenu = BuildDropUp(kTextFirstAction, &InventoryMenuFrame::OnActionEntry);
    // PlaceDropUp copies the openers' x and y, so the layout has to be brought up to date before
    // it runs.
    SetPosition(0, 0);
    PlaceDropUp(sortMenu, sortButton);
    PlaceDropUp(actionsMenu, actionsButton);

    GetProfile()->AddInvListener(this);
    PrioritizeChildInput(sortButton);
    PrioritizeChildInput(actionsButton);
    // The seven tabs take the whole bar: the title would stand behind them.
    if (title)
        title->Hide();
    if (menuButton)
        menuButton->Hide();
    frameType = kTypeInventory;
    SetPosition(0, 0);
}

// The listener is removed first, so no inventory notice can reach a frame whose panels are being
// cleared.
InventoryMenuFrame::~InventoryMenuFrame()
{
    GetProfile()->RemoveInvListener(this);
    // The panels' tiles go with the frame; none stays the selection.
    for (CategoryCardPanel* panel : categoryPanels)
        if (panel)
            panel->Clear();
}

// Makes a column of four entries with consecutive text ids. The tag k comes back through onEntry
// as the sort mode or action number, so the order of the texts must match those numbers. The menu
// belongs to no container until PlaceDropUp adds it.
MenuPanel* InventoryMenuFrame::BuildDropUp(int firstText, MenuSenderCallback onEntry)
{
    MenuPanel* menu = new MenuPanel(nullptr, MENU_LAYOUT_COLUMN);
    menu->anchorMode = MENU_ANCHOR_FIXED;
    menu->flags = MENU_ALIGN_LEFT | MENU_ALIGN_BOTTOM;
    menu->SetBackgroundSprite(14);
    menu->SetBackgroundFrame(kMenuBackgroundFrame);
    menu->sizeToContent = 1;
    for (int k = 0; k < 4; ++k)
    {
        SpriteButton* entry = new SpriteButton(firstText + k, nullptr);
        entry->tag = k;
        entry->userData = this;
        entry->onClickSender = onEntry;
        entry->focusable = 1;
        menu->AddItem(entry);
    }
    return menu;
}

void InventoryMenuFrame::PlaceDropUp(MenuPanel* menu, SpriteButton* opener)
{
    if (!menu || !opener)
        return;
    // The menu is aligned by its bottom left corner, so it grows upwards from 10 units above the
    // opener: with the button at y 600 and a scale of 1, its lower edge is at 590. The position is
    // copied once and does not follow the button later.
    menu->baseX = opener->x;
    menu->baseY = opener->y - InventoryUnits(10);
    AddItem(menu);
    menu->Hide();
    PrioritizeChildInput(menu);
}

// Clears whichever of the frame's own pointers names the item before the base class forgets it.
// This is why the other methods test tabs, panels, menus and details for null before using them.
void InventoryMenuFrame::ForgetItem(MenuItem* item)
{
    for (int i = 0; i < kCategoryCount; ++i)
    {
        if (item == categoryTabs[i])
            categoryTabs[i] = nullptr;
        if (item == categoryPanels[i])
            categoryPanels[i] = nullptr;
    }
    if (item == details)
        details = nullptr;
    if (item == sortMenu)
        sortMenu = nullptr;
    if (item == actionsMenu)
        actionsMenu = nullptr;
    if (item == sortButton)
        sortButton = nullptr;
    if (item == actionsButton)
        actionsButton = nullptr;
    BaseMenuFrame::ForgetItem(item);
}

CategoryCardPanel* InventoryMenuFrame::GetPanel(int index) const
{
    return index >= 0 && index < kCategoryCount ? categoryPanels[index] : nullptr;
}

CategoryCardPanel* InventoryMenuFrame::GetCurrentPanel() const { return GetPanel(currentCategory); }

SpriteButton* InventoryMenuFrame::GetPanelToggle(int index) const
{
    return index == 0 ? sortButton : index == 1 ? actionsButton : nullptr;
}

// Hidden labels add nothing, so the sum is the width the cost labels take up at the moment, and 0
// without a details bar.
int InventoryMenuFrame::GetDetailsLabelsWidth() const
{
    if (!details)
        return 0;
    int sum = 0;
    for (const MenuItem* label : {static_cast<MenuItem*>(details->installCostLabel),
                                  static_cast<MenuItem*>(details->removeCostLabel)})
        if (label && label->visible)
            sum += label->width;
    return sum;
}

// Puts the focus on the back button after the page's content changes, since the tile or entry that
// held it may have been hidden or rebuilt.
void InventoryMenuFrame::RelinkFocus() { SetFocus(backButton, nullptr); }

void InventoryMenuFrame::OnEnter()
{
    BaseMenuFrame::OnEnter();
    if (Scene* scene = GetScene())
        scene->blendTarget = 1.0f;
    // These are reset before the request goes out: a result of -1 sets inventoryAnswered at once,
    // and a later reset would wipe it.
    waitingForInventory = true;
    inventoryAnswered = false;
    waitSeconds = 0.0f;
    InventoryRequests::ClearCachedInventory();
    ServerCommand* server = GetServerCommand();
    // Offline nothing is asked: the inventory the game keeps is the answer.
    if (InventoryRequests::RequestInventory() == -1)
        inventoryAnswered = true;
    if (details)
        details->SetOfflineMode(server->IsOffline());
    StartMetaGameTutorialStep(4);
}

void InventoryMenuFrame::Update()
{
    BaseMenuFrame::Update();
    if (!waitingForInventory)
        return;
    ServerCommand* server = GetServerCommand();
    waitSeconds += FrameTime;
    // The wait ends with the answer; without one (a failed download reports and sends none) once the client
    // has nothing left to do; at the latest after the limit.
    const bool ended =
        inventoryAnswered || server->IsOffline() || waitSeconds >= kWaitLimitSeconds || server->IsSettled();
    if (!ended)
        return;
    // What counts is whether the inventory holds cards, not how the wait ended: cards present
    // after a timeout are still shown. restoreCategory works for one entry only, so later visits
    // open on category 0 again.
    if (KelvoInventory::Get().GetCardCount() > 0)
    {
        waitingForInventory = false;
        ShowCategory(restoreCategory ? currentCategory : 0);
        restoreCategory = false;
        return;
    }
    // Ends the wait before leaving, so a further Update cannot go back and raise the alert a
    // second time. The error state is read ahead of GoBack and picks between the download failure
    // text and the empty inventory text.
    waitingForInventory = false;
    MenuManager* manager = MenuManager::GetInstance();
    const bool failed = server->HasLastError();
    manager->GoBack();
    manager->ShowAlertById(failed ? kTextDownloadFailed : kTextEmpty);
}

void InventoryMenuFrame::Draw()
{
    // The background is drawn after the frame's own content and so covers the unfilled page during
    // the wait. It is left out while a transition runs.
    MenuFrame::Draw();
    if (waitingForInventory && !MenuManager::GetInstance()->IsTransitionRunning())
        DrawMenuBackground(true, 0.0f, 0.0f, 1.0f);
}

// A click on the tab already shown does nothing, so its panel is not rebuilt. A missing tab or a
// tag out of range counts as category 0.
void InventoryMenuFrame::SelectCategory(TopBarButton* tab)
{
    int index = tab ? tab->tag : 0;
    if (index < 0 || index >= kCategoryCount)
        index = 0;
    if (index != currentCategory)
        ShowCategory(index);
}

// Also works for the category already current, as on the first show after entering: the tab is
// reset and then marked again. The old tab and panel must be handled before currentCategory
// changes, because both are found through it.
void InventoryMenuFrame::ShowCategory(int index)
{
    if (index < 0 || index >= kCategoryCount)
        index = 0;
    if (details)
        details->SetCard(nullptr);
    if (TopBarButton* tab = categoryTabs[currentCategory])
    {
        tab->normalFrame = kTabNormalFrame;
        tab->pressedFrame = kTabPressedFrame;
    }
    if (CategoryCardPanel* old = GetCurrentPanel())
        old->Hide();
    currentCategory = index;
    if (CategoryCardPanel* panel = GetCurrentPanel())
    {
        // Panels get the sort mode only when shown or re-sorted, so it is handed over before
        // Rebuild. Selecting the remembered card comes last, as it needs the rebuilt tiles.
        panel->sortMode = sortMode;
        panel->Rebuild();
        panel->Show();
        panel->SelectRememberedCard();
    }
    RelinkFocus();
    if (TopBarButton* tab = categoryTabs[currentCategory])
    {
        tab->normalFrame = kTabSelectedFrame;
        tab->pressedFrame = kTabPressedFrame;
    }
}

// A null tile empties the details but leaves SelectedCardButton as it was.
void InventoryMenuFrame::ShowCardDetails(CardButton* tile)
{
    if (tile)
        SelectedCardButton = tile;
    if (details)
        details->SetCard(tile ? static_cast<const CardCfg*>(tile->GetCard()) : nullptr);
    RelinkFocus();
}

void InventoryMenuFrame::HideMenu(MenuPanel* menu)
{
    if (menu && menu->visible)
        menu->Hide();
}

// Opens or closes the sort menu. Opening hides the actions menu first, and OnActionsButton does
// the reverse, so the two are not open together.
void InventoryMenuFrame::OnSortButton()
{
    if (sortMenu && sortMenu->visible)
        sortMenu->Hide();
    else
    {
        HideMenu(actionsMenu);
        if (sortMenu)
            sortMenu->Show();
    }
    RelinkFocus();
}

void InventoryMenuFrame::OnActionsButton()
{
    if (actionsMenu && actionsMenu->visible)
        actionsMenu->Hide();
    else
    {
        HideMenu(sortMenu);
        if (actionsMenu)
            actionsMenu->Show();
    }
    RelinkFocus();
}

// Only the panel on show is rebuilt now; the others take the new mode from the frame when
// ShowCategory reaches them.
void InventoryMenuFrame::OnSortChosen(int mode)
{
    HideMenu(sortMenu);
    sortMode = mode;
    // The details keep their card; no tile is highlighted until the player picks one.
    if (CategoryCardPanel* panel = GetCurrentPanel())
    {
        panel->sortMode = sortMode;
        panel->Rebuild();
    }
    SetFocus(sortButton, nullptr);
}

void InventoryMenuFrame::OnActionChosen(int action)
{
    HideMenu(actionsMenu);
    // The alert's callbacks receive only the frame, so the choice waits here until
    // OnActionConfirmed reads it.
    pendingAction = action;
    MenuManager::GetInstance()->ShowAlertTextWithCallbacks(MenuManager::TextOfId(ConfirmTextOfAction(action)), this,
                                                           &InventoryMenuFrame::OnActionOk,
                                                           &InventoryMenuFrame::OnActionCancel);
}

// Returns the item ids the action covers, and an empty list if nothing fits. It changes nothing
// itself, so it has to run before the cards are taken out of the inventory.
Array<int> InventoryMenuFrame::CollectActionIds(int action) const
{
    Array<int> ids;
    const KelvoInventory& inventory = KelvoInventory::Get();
    auto take = [&ids](const CardCfg* card) {
        // Cards the server has not numbered cannot be named in a delete.
        if (card && card->itemId > 0)
            ids.Add(card->itemId);
    };
    switch (action)
    {
    case 1:
    {
        const DbPlayerProfile* record = GetProfile()->GetPlayerProfile();
        // Without a profile record there is no player level to compare with, so no card is chosen.
        if (!record)
            break;
        // Strictly below the player's level: at level 10, cards of levels 1 to 9 are taken and
        // those of level 10 stay.
        for (int i = 0; i < inventory.GetCardCount(); ++i)
            if (inventory.GetCard(i)->level < record->level)
                take(inventory.GetCard(i));
        break;
    }
    // Covers only the page the current panel is showing, not the whole category.
    case 2:
        if (const CategoryCardPanel* panel = GetCurrentPanel())
            for (const CardCfg* card : panel->GetCurrentPageCards())
                take(card);
        break;
    case 3:
    {
        Array<CardCfg*> duplicates;
        inventory.CollectDuplicateCards(&duplicates);
        for (const CardCfg* card : duplicates)
            take(card);
        break;
    }
    default:
        for (int i = 0; i < inventory.GetCardCount(); ++i)
            if (inventory.GetCard(i)->quality == 0)
                take(inventory.GetCard(i));
        break;
    }
    return ids;
}

// Offline, a confirmed action deletes nothing and just returns the focus to the actions button.
void InventoryMenuFrame::OnActionConfirmed()
{
    if (!GetServerCommand()->IsOffline())
    {
        Array<int> ids = CollectActionIds(pendingAction);
        if (!ids.IsEmpty())
            InventoryPlayCashSpent();
        // The details let go of their card before the inventory drops cards below, as the one on
        // display may be among them.
        if (details)
            details->SetCard(nullptr);
        std::vector<int32_t> list(ids.items, ids.items + ids.Length());
        InventoryRequests::RequestDeleteItems(list.data(), static_cast<int>(list.size()));
        // The cards go from the local inventory without waiting for the server's reply, so the
        // rebuilt panel no longer lists them. refreshPending then has the next OnInventory prune
        // the panel again and fetch the profile.
        KelvoInventory::Get().DeleteCardsByItemId(ids);
        if (CategoryCardPanel* panel = GetCurrentPanel())
        {
            panel->sortMode = sortMode;
            panel->Rebuild();
        }
        refreshPending = true;
    }
    SetFocus(actionsButton, nullptr);
}

bool InventoryMenuFrame::OnPointerUp(int px, int py)
{
    // A release on the sort button, with a margin of 10 around it, is left to OnSortButton. If the
    // menu were hidden here, that toggle would find it closed and open it again.
    if (sortMenu && sortMenu->visible && (!sortButton || !sortButton->Contains(px, py, 10, 10)))
    {
        sortMenu->Hide();
        SetFocus(backButton, nullptr);
    }
    if (actionsMenu && actionsMenu->visible && !actionsMenu->Contains(px, py, 0, 0))
    {
        actionsMenu->Hide();
        SetFocus(backButton, nullptr);
    }
    return MenuContainer::OnPointerUp(px, py);
}

void InventoryMenuFrame::OnPointerCancel()
{
    for (MenuPanel* menu : {sortMenu, actionsMenu})
        if (menu && menu->visible)
        {
            menu->Hide();
            SetFocus(backButton, nullptr);
        }
    SetFocus(backButton, nullptr);
    MenuContainer::OnPointerCancel();
}

// Empties the panels but keeps them; on the next visit ShowCategory rebuilds the one it shows.
void InventoryMenuFrame::OnLeave()
{
    for (CategoryCardPanel* panel : categoryPanels)
        if (panel)
            panel->Clear();
}

void InventoryMenuFrame::OnTransitionInEnd()
{
    BaseMenuFrame::OnTransitionInEnd();
    SetFocus(backButton, nullptr);
}

// Ends the tutorial step that OnEnter started as soon as the page begins to slide out.
void InventoryMenuFrame::SlideOutChildren()
{
    BaseMenuFrame::SlideOutChildren();
    AbortMetaGameTutorialStep();
}

// Setting inventoryAnswered lets Update end its wait on the next frame. The refresh part runs once
// per mark, and offline the mark stays set. Missing cards are pruned before the highlight is
// placed, so it is set among the tiles that remain.
void InventoryMenuFrame::OnInventory()
{
    inventoryAnswered = true;
    if (details)
        details->EnableActions();
    if (refreshPending && !GetServerCommand()->IsOffline())
    {
        if (CategoryCardPanel* panel = GetCurrentPanel())
        {
            panel->PruneMissingCards();
            panel->HighlightRememberedCard();
        }
        refreshPending = false;
        GetProfile()->RequestPlayerProfile();
    }
    SetPosition(0, 0);
    RelinkFocus();
}

// Asks for the new inventory only while this page is the current one. The mark is set before the
// request, so its answer takes the refresh branch of OnInventory.
void InventoryMenuFrame::OnDeleteItems()
{
    if (MenuManager::GetInstance()->GetCurrentFrame() == this)
    {
        refreshPending = true;
        InventoryRequests::RequestInventory();
    }
    RelinkFocus();
}

// Sends nothing itself; the mark waits for the next inventory answer.
void InventoryMenuFrame::OnAddTrade() { refreshPending = true; }

namespace
{
// What has to outlast the frames during a resize. The cards are held as copies, not pointers,
// because the panel and the trade frame they come from may be gone when the note is read.
struct InventoryResizeNote
{
    bool noted = false;
    int category = 0;
    CardCfg remembered;
    bool hasOffered = false;
    CardCfg offered;
};
// A function-local static, built on first use and kept until the program ends, so it does not
// depend on any frame's lifetime.
InventoryResizeNote& ResizeNote()
{
    static InventoryResizeNote note;
    return note;
}
} // namespace

// Both flags are cleared first, so nothing from an earlier resize survives. GetInstanceIfAny keeps
// this from creating a frame that was not there.
void InventoryMenuFrame::CarryOverForResize()
{
    InventoryResizeNote& note = ResizeNote();
    note.noted = false;
    note.hasOffered = false;
    if (InventoryMenuFrame* frame = GetInstanceIfAny())
    {
        note.noted = true;
        note.category = frame->currentCategory;
        if (const CategoryCardPanel* panel = frame->GetCurrentPanel())
            note.remembered.Assign(&panel->GetRememberedCard());
    }
    if (TradeMenuFrame* trade = TradeMenuFrame::GetInstanceIfAny())
        if (const CardCfg* card = trade->GetOfferedCard())
        {
            note.hasOffered = true;
            note.offered.Assign(card);
        }
}

// Acts only on a note taken with an inventory frame present, and only if the saved page was this
// one or the trade page. A successful restore uses the note up.
void InventoryMenuFrame::RestoreAfterResize(int savedFrameType)
{
    InventoryResizeNote& note = ResizeNote();
    if (!note.noted || (savedFrameType != kTypeInventory && savedFrameType != TradeMenuFrame::kFrameType))
        return;
    InventoryMenuFrame* frame = GetInstance();
    // Only prepares the frame; the category is shown when Update's wait ends. After a resize on
    // category 3, Update calls ShowCategory(3) instead of ShowCategory(0). The remembered card is
    // set on the panel now, so ShowCategory can select it after the rebuild.
    frame->restoreCategory = true;
    frame->currentCategory = note.category >= 0 && note.category < kCategoryCount ? note.category : 0;
    if (CategoryCardPanel* panel = frame->GetCurrentPanel())
        panel->SetRememberedCard(note.remembered);
    // The trade frame comes back with the card the details bar had handed it.
    if (savedFrameType == TradeMenuFrame::kFrameType && note.hasOffered)
        TradeMenuFrame::GetInstance()->SetOfferedCard(&note.offered);
    note.noted = false;
}

// The void pointer is the userData the constructor set to the frame. The cast to TopBarButton
// holds because this callback is attached to the category tabs alone.
void InventoryMenuFrame::OnTabClicked(void* frame, SpriteButton* tab)
{
    static_cast<InventoryMenuFrame*>(frame)->SelectCategory(static_cast<TopBarButton*>(tab));
}

void InventoryMenuFrame::OnSortClicked(void* frame) { static_cast<InventoryMenuFrame*>(frame)->OnSortButton(); }

void InventoryMenuFrame::OnActionsClicked(void* frame) { static_cast<InventoryMenuFrame*>(frame)->OnActionsButton(); }

void InventoryMenuFrame::OnSortEntry(void* frame, SpriteButton* entry)
{
    static_cast<InventoryMenuFrame*>(frame)->OnSortChosen(entry ? entry->tag : 0);
}

void InventoryMenuFrame::OnActionEntry(void* frame, SpriteButton* entry)
{
    static_cast<InventoryMenuFrame*>(frame)->OnActionChosen(entry ? entry->tag : 0);
}

void InventoryMenuFrame::OnActionOk(void* frame) { static_cast<InventoryMenuFrame*>(frame)->OnActionConfirmed(); }

// pendingAction keeps its value, which does no harm: the next choice overwrites it before another
// confirmation can read it.
void InventoryMenuFrame::OnActionCancel(void* frame)
{
    InventoryMenuFrame* self = static_cast<InventoryMenuFrame*>(frame);
    self->SetFocus(self->actionsButton, nullptr);
}
