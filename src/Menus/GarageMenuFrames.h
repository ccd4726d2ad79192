#pragma once
// The garage frames: the test garage and the vehicle page, the garage (type 20), the card slots and card
// selection panel of the tank assembly (15), the accessories frame (16) with its first accessory slot and picker,
// and the tank comparison (31); the painting frame (17) has a header of its own. The hangar measures the menu
// target instead of the shown tank while one of the assembly, painting or accessories frames is current. The
// tutorial's steps start when the assembly and accessories frames are entered and stop when they slide out.
#include "Menus/BaseMenuFrame.h"
#include "SDK/GameUpdate/OnlineRecords.h"

class StackCfg;
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "Menus/TankAssembleMenuFrame.h"
#include "Menus/TankPaintingMenuFrame.h"
#include "Menus/AccessoriesMenuFrame.h"

class CardButton;
class CardCfg;
class SpritePageIndicator;
class SpriteButton;
class SpriteLabel;
class TankButton;
class TankDescriptionPanel;
class TopBarButton;

class SlotCfg;

// One card slot: a card button the player taps to choose the slot's card. In the tank assembly the holders
// form a tree (`children`: the slots whose cards depend on this slot's card).
class CardButtonHolder : public MenuContainer
{
public:
    CardButtonHolder(int slotIndex, MenuCallback onTap, void* tapUser);
    CardButton* GetCardButton() const { return cardButton; }
    bool HoldsCard() const;
    void Draw() override;
    bool OnPointerDown(int px, int py) override;
    bool OnPointerUp(int px, int py) override;
    void ForgetItem(MenuItem* item) override;

    int32_t slot = 0;
    CardButton* cardButton = nullptr;
    int32_t slotIconFrame = 0; // the empty slot's icon of the menu sheet; 0 none
    bool selected = false;     // its card list is open
    int32_t slotType = -1;     // ECardType of the slot; -1 for holders that are no slot
    Array<CardButtonHolder*> children; // not owned
    const SlotCfg* slotConfig = nullptr; // null: the slot filters by card type
    MenuCallback tapped = nullptr;
    void* tapUserData = nullptr;
    bool pressedInside = false;
};

// The card selection panel: a row of card tiles (each with its own copy of a card) under OK, Cancel and, on
// request, sell, extra and view buttons. The opener adds it, hands it the cards and hears its choices through
// the notification slots; the panel never changes a build itself. The accessories picker still uses the older
// form (a list of card ids, `entries`).
class SelectionMenuFrame : public MenuPanel
{
public:
    struct Entry
    {
        int32_t cardId;
        bool used;
        bool unavailable;
    };
    using SelectNotification = void (*)(void* owner, CardButton* tile);
    static constexpr int kTitleSize = 128;
    static constexpr int kTextTitleFormat = 1631, kTextSellQuestion = 1509, kTextEmptyHint = 1753;
    static constexpr int kTileGap = 4, kTileTop = 22;

    SelectionMenuFrame(int width, const char16_t* titleArgument, int priceMode);
    // The accessories picker's list of card ids.
    SelectionMenuFrame(int slotIndex, void* owner, MenuCallback onOk, MenuCallback onCancel);
    ~SelectionMenuFrame() override;
    void Update() override;
    void Draw() override;

    void AddButtons(bool addCancel, bool levelCheck, bool okDetached);
    // The tiles for copies of the cards; an empty array changes nothing.
    void SetCards(const Array<CardCfg*>& cards, int selectedIndex, bool checkSlots, bool checkLevel);
    void AddSellButton(bool protectFirst);
    void AddSellButton() { AddSellButton(false); }
    void AddViewButton();
    void AddExtraButton(const char16_t* caption);
    void SetOkPriceCaption(float alpha, const char* caption, uint32_t color);
    void Relayout();
    void RemoveButtons();
    void LinkTileFocus();
    void LinkButtonFocus();
    bool AllCardsLocked() const;
    void UpdateSellPrice(const CardCfg* card);
    void PrepareTileSlide();
    void SelectTile(CardButton* tile);
    void OnCardClicked(CardButton* tile);
    void OnOk();
    void OnCancel();
    void OnExtra();
    // The no-cards text 1753 centred in the list, in place of tiles: nothing can be taken, so OK and Cancel
    // step aside and the empty button (the OK look) is the way out; it tells the owner (empty notification)
    // and closes. A later fill with cards takes the text away and brings OK and Cancel back.
    void ShowNoCards();
    void OnEmpty();
    void OnSell();
    void OnSellConfirmed();
    bool IsClosing() const { return !fadeIn; }
    int GetTileCount() const { return tiles.Length(); }
    CardButton* GetTile(int index) const { return index >= 0 && index < tiles.Length() ? tiles[index] : nullptr; }
    int IndexOfTile(const CardButton* tile) const;
    // The tile's card is locked for the player (above the player's level, unselectable or locked).
    static bool TileLocked(const CardButton* tile);

    SpriteButton* GetOkButton() const { return okButton; }
    SpriteButton* GetCancelButton() const { return cancelButton; }
    SpriteButton* GetSellButton() const { return sellButton; }
    SpriteButton* GetThirdButton() const { return sellButton; }
    SpriteButton* GetRemoveButton() const { return removeButton; }
    SpriteButton* GetEmptyButton() const { return emptyButton; }
    SpriteLabel* GetNoCardsLabel() const { return noCardsLabel; }
    CardButton* GetSelectedTile() const { return selectedTile; }
    void AddRemoveButton(MenuCallback onRemove);
    // True when nothing can be chosen: every tile locked (or none), and no selectable entry of the older form.
    bool HasNoSelectableCard() const;
    // The first selectable entry's card id (older form), -1 when none.
    int FirstSelectableCard() const;
    void ForgetItem(MenuItem* item) override;

    bool showTitle = false;
    bool notifyOnFill = false;
    int32_t listHeight = 0;
    CardButton* targetTile = nullptr;
    CardButton* selectedTile = nullptr;
    ResizableButton* okButton = nullptr;
    ResizableButton* cancelButton = nullptr;
    ResizableButton* extraButton = nullptr;
    ResizableButton* sellButton = nullptr;
    ResizableButton* viewButton = nullptr;
    ResizableButton* emptyButton = nullptr; // the way out of an empty list
    SpriteLabel* noCardsLabel = nullptr;    // text 1753 in the list, while it is empty
    bool protectFirst = false;
    bool okLeftAtCentre = false; // a price caption on OK: its left edge at the panel's centre
    char16_t title[kTitleSize] = {};
    float gatherX = 0.0f, gatherY = 0.0f;
    float fadeTimer = 0.0f;
    bool fadeIn = true;
    int32_t priceMode = 0;
    bool levelCheck = false;
    Array<CardButton*> tiles;
    MenuPanel* list = nullptr;
    int32_t leadingOffset = 0; // the row's offset inside the list (centred when narrower)
    MenuCallback okNotification = nullptr;
    MenuCallback cancelNotification = nullptr;
    MenuCallback extraNotification = nullptr;
    MenuCallback emptyNotification = nullptr;
    SelectNotification selectNotification = nullptr;
    void* owner = nullptr;
    char sellCaption[32] = {};

    // The older form.
    int32_t slot = 0;
    Array<Entry> entries;
    ResizableButton* removeButton = nullptr;

private:
    static void OnTileClicked(void* tile);
    static void OnOkClicked(void* panel);
    static void OnCancelClicked(void* panel);
    static void OnExtraClicked(void* panel);
    static void OnSellClicked(void* panel);
    static void OnSellConfirmedCallback(void* panel);
    static void OnViewClicked(void* panel);
    static void OnEmptyClicked(void* panel);
    void PlaceButtons();
    void PlaceTiles();
};

// Brings a strip of tank buttons in line with a list of builds (count of them, stackAt(index) each): a button
// whose build is still listed stays, tagged with its index; a new build gets a button that calls onClick with
// the frame; the buttons of builds that are gone, and any button without a build (a new-tank entry), leave
// the list and the frame. A build matches a button by server id, unique id and cards, each button once.
void SyncTankButtons(BaseMenuFrame& frame, MenuPanel& list, Array<TankButton*>& buttons, int count,
                     StackCfg* (*stackAt)(int), MenuSenderCallback onClick);

// The test garage: the inventory's test builds as cards in a strip, the chosen one in the hangar with its
// statistics and its cards as big tiles in a column; try it (the test drive drives the test build at the
// current index), compare it, remove it (kept in the inventory cache), or open the vehicle page. It sends
// nothing to the game server.
class TestGarageMenuFrame : public BaseMenuFrame
{
public:
    static constexpr int kTextTitle = 1381, kTextDetails = 1498, kTextTry = 1372, kTextCompare = 1373,
                         kTextRemove = 1383, kTextRemoveQuestion = 1750;
    static constexpr int kStripFrame = 34, kTryFrame = 252, kCompareFrame = 84, kRemoveFrame = 251;
    static constexpr int kCompareIcon = 310;
    static constexpr int kAchievementTried = 22;

    TestGarageMenuFrame();
    void ReleaseInstance() override;
    void OnEnter() override;
    void OnLeave() override;
    void ForgetItem(MenuItem* item) override;

    void RefreshTankList();
    void FollowSelectedButton();
    void OnTestTankButton(TankButton* button);
    void ShowTestTank();
    void OnTry();
    void OnCompare();
    void OnRemoveTank();
    void OnRemoveConfirmed();
    void OnDetails();
    // The cards of a build that get a tile: card data with a non-zero "prob", neither projectile nor class.
    static bool CardGetsTile(const CardCfg* card);
    int GetCardTileCount() const;

    MenuPanel* tankStrip = nullptr;
    MenuPanel* tankList = nullptr;
    Array<TankButton*> buttons;
    ResizableButton* detailsButton = nullptr;
    SpriteButton* removeButton = nullptr;
    SpriteButton* tryButton = nullptr;
    TankDescriptionPanel* description = nullptr;
    MenuPanel* cardsPanel = nullptr;
    SpritePageIndicator* pageDots = nullptr;
    int selectedIndex = 0; // the current index: the chosen test build of the inventory

private:
    static void OnTestTankButtonCallback(void* frame, SpriteButton* sender);
    static void OnTryCallback(void* frame);
    static void OnCompareCallback(void* frame);
    static void OnRemoveCallback(void* frame);
    static void OnRemoveConfirmedCallback(void* frame);
    static void OnDetailsCallback(void* frame);
    void ClearCardTiles();
};

// The vehicle page: one of the player's tanks in the hangar with its statistics and six actions (try, modify,
// accessories, compare, sell, paint), arrows through the inventory's builds and the online-play button. The
// three actions that need the game server are dimmed while offline.
class VehicleMenuFrame : public BaseMenuFrame, public InvListener
{
public:
    static constexpr int kTextTitle = 1534, kTextOnlinePlay = 1611, kTextNotReady = 1501, kTextLastTank = 1507,
                         kTextSellQuestion = 1508;
    static constexpr int kTryFrame = 252, kModifyFrame = 248, kAccessoriesFrame = 250, kCompareFrame = 84,
                         kSellFrame = 251, kPaintFrame = 249, kPreviousFrame = 31, kNextFrame = 32,
                         kClassIconBase = 235;
    static constexpr float kDimmedAlpha = 0.5f;

    static VehicleMenuFrame* GetInstance();
    static VehicleMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    ~VehicleMenuFrame() override;

    void Update() override;
    void OnEnter() override;
    void OnLeave() override;
    void ForgetItem(MenuItem* item) override;

    void OnObjects() override;
    void OnOfflineModeChanged() override;
    void OnGenericInfo() override {}
    void OnSell() override { OnSellReply(); }
    void OnGetStatus(int32_t) override;
    void OnSetStatus() override {}

    void ShowSelectedTank();
    void ShowArrows();
    void DimServerActions();
    void OnPreviousTank();
    void OnNextTank();
    void OnTry();
    void OnModify();
    void OnAccessories();
    void OnCompare();
    void OnPaint();
    void OnSellTank();
    void OnSellConfirmed();
    void OnSellReply();
    // The action buttons in row order: try, modify, accessories, compare, sell, paint.
    SpriteButton* GetAction(int index) const { return index >= 0 && index < 6 ? actions[index] : nullptr; }

    int32_t currentIndex = 0;
    SpriteButton* accessoriesButton = nullptr;
    SpriteButton* sellButton = nullptr;
    SpriteButton* paintButton = nullptr;
    SpriteButton* modifyButton = nullptr;
    SpriteButton* tryButton = nullptr;
    SpriteButton* compareButton = nullptr;
    SpriteButton* classIcon = nullptr;
    MenuPanel* buttonRow = nullptr;
    SpriteLabel* titleLabel = nullptr;
    SpriteButton* previousButton = nullptr;
    SpriteButton* nextButton = nullptr;
    ResizableButton* playOnlineButton = nullptr;
    TankDescriptionPanel* description = nullptr;
    int32_t stackBeingSold = -1;
    SpriteButton* actions[6] = {};

private:
    friend class MenuFrameSingleton<VehicleMenuFrame>;
    VehicleMenuFrame();
    void SelectIndex(int index);
};

// The garage (type 20): the player's tanks as cards in a strip along the bottom, ordered by server id (larger
// first) with the new-tank entry last; the selected tank in the hangar with its statistics on the left; two
// arrows and page dots that walk the inventory's order; the top bar's new, view, compare, edit and sell
// actions. The selection is the settings' "selectedTankUniqueID", saved after every change.
class GarageMenuFrame : public BaseMenuFrame, public InvListener
{
public:
    static constexpr int kStripHeight = 111;
    static constexpr int kDescriptionWidth = 200;
    static constexpr int kPreviousFrame = 325, kNextFrame = 326;
    static constexpr int kNewTankFrame = 378, kNewTankBackground = 33;
    static constexpr int kTextNewTank = 1371, kTextView = 1372, kTextCompare = 1373, kTextEdit = 1378,
                         kTextSell = 1375, kTextDetails = 1498;
    static constexpr int kIconNewTank = 146, kIconView = 252, kIconCompare = 310, kIconEdit = 377, kIconSell = 251;
    static constexpr int kTextNotReady = 1501, kTextNoTank = 1499, kTextLastTank = 1507, kTextSellQuestion = 1508,
                         kTextNoTestTank = 1506, kTextUpdateNeeded = 354, kTextNewCardData = 1502,
                         kTextNewTankEntry = 1751;
    static constexpr double kUpdaterRestart = 15.0; // seconds between two starts of the card updater
    static constexpr int kActionCount = 5;
    static constexpr int kCardUpdateFrame = 121, kCardUpdateInset = 120;

    static GarageMenuFrame* GetInstance();
    static GarageMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    ~GarageMenuFrame() override;

    void Update() override;
    // The frame, then the card updater's progress while it runs.
    void Draw() override;
    void OnEnter() override;
    void OnLeave() override;
    void ForgetItem(MenuItem* item) override;

    // The listener slots.
    void OnObjects() override;
    void OnGenericInfo() override;
    void OnSell() override { OnSellReply(); }
    void OnGetStatus(int32_t) override;

    void RefreshTankList();
    void SyncSelection();
    void FollowSelectedButton();
    void ScrollToSelectedButton();
    void ShowSelectedDescription();
    void SelectFirstTank();
    // A tank card's click: the tank shown already opens the assembly, another one is selected.
    void SelectButton(TankButton* button);
    void NextTank();
    void PreviousTank();
    void NewTank();
    void ViewTank();
    void Compare();
    void EditTank();
    void SellTank();
    void SellConfirmed();
    void OnSellReply();
    void NewTankEntry();
    void RequestStatus();
    void CheckCardUpdate();
    // The online actions' test: not offline, logged in, a server user id; alert 1547 otherwise.
    static bool CheckOnline();
    TankButton* GetNewTankEntry() const;

    static void OnTankButton(void* frame, SpriteButton* sender);
    static void OnNewTankEntry(void* frame);
    static void OnPrevious(void* frame);
    static void OnNext(void* frame);
    static void OnNewTankAction(void* frame);
    static void OnViewAction(void* frame);
    static void OnCompareAction(void* frame);
    static void OnEditAction(void* frame);
    static void OnSellAction(void* frame);
    static void OnSellConfirmedAction(void* frame);
    static void OnCardUpdateConfirmed(void* frame);

    static double s_lastCardUpdateStart;
    static bool s_updateAlertShown;

    MenuPanel* tankStrip = nullptr;
    MenuPanel* tankList = nullptr;
    Array<TankButton*> buttons; // list order, the new-tank entry last
    ResizableButton* detailsButton = nullptr;
    TankDescriptionPanel* description = nullptr;
    TopBarButton* actions[kActionCount] = {};
    bool listRefreshPending = false;
    int32_t currentIndex = 0;
    bool selectFirstPending = false;
    bool tradeBoxPending = false;
    MenuPanel* dailyTasksPanel = nullptr;
    float resetTime = 0.0f;
    SpriteButton* previousButton = nullptr;
    SpriteButton* nextButton = nullptr;
    int32_t stackBeingSold = -1;
    SpritePageIndicator* pageDots = nullptr;
    bool drewCardUpdate = false; // the last draw showed the updater's progress

private:
    friend class MenuFrameSingleton<GarageMenuFrame>;
    GarageMenuFrame();
    void SelectInventoryIndex(int index);
    void ShowArrows();
};

// One column of the comparison: its tank card (in the header row), its compact statistics (in the body) and its
// strip of small card tiles (in the bottom bar). The three live in the frame's containers; the column only
// points at them.
class TankColumnPanel : public MenuPanel
{
public:
    TankColumnPanel(MenuContainer* header, MenuContainer* body, MenuContainer* strip);
    // Shows the build (null empties the column) in all three places.
    void SetStack(const StackCfg* stack);
    static void OnTankButtonClick(void* column);
    static void OnStripPress(void* column);
    static void OnStripRelease(void* column);

    TankButton* tankButton = nullptr;
    TankDescriptionPanel* description = nullptr;
    MenuPanel* smallCards = nullptr;
};

// The drop-down list of every owned and test build under a column of the comparison.
class TankVerticalSelection : public MenuPanel
{
public:
    static constexpr float kSpeed = 2.3f; // list heights a second
    TankVerticalSelection();
    void Update() override;
    bool OnPointerDown(int px, int py) override;
    void Fill();
    void OpenAt(int px, int py);
    void ShowAll();
    // Hides the buttons whose build has the same paint and holds every card of the given build.
    void HideMatching(const StackCfg* stack);
    TankButton* FindButton(const StackCfg* stack);
    TankButton* GetFirstVisible();
    static void OnPick(void* list, SpriteButton* sender);

    int32_t motion = 0; // 0 still, 1 closing, 2 opening
    int32_t targetY = 0;
    Array<TankButton*> buttons;
};

// The tank comparison (type 31): four columns of builds side by side, the first filled on entry with the stored
// or selected build; a column's card opens the list of builds under it; holding a card strip shows its cards big.
class TanksComparisonMenuFrame : public BaseMenuFrame
{
public:
    static constexpr int kType = 31;
    static constexpr int kColumns = 4;
    static TanksComparisonMenuFrame* GetInstance();
    static TanksComparisonMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    ~TanksComparisonMenuFrame() override;
    void OnEnter() override;
    void SetColumnStack(const StackCfg* stack);
    void OnColumnButton(TankColumnPanel* column);
    void ShowBigCards(const StackCfg* stack);
    void HideBigCards();

    MenuPanel* bigCardsPanel = nullptr;
    TankColumnPanel* currentColumn = nullptr;
    Array<TankColumnPanel*> columns;
    TankVerticalSelection* tankList = nullptr;
    int32_t firstStackId = 0;
    MenuPanel* header = nullptr;
    MenuPanel* body = nullptr;

private:
    friend class MenuFrameSingleton<TanksComparisonMenuFrame>;
    TanksComparisonMenuFrame();
};

// Made on first use; a released frame is made again by the next call.
TestGarageMenuFrame* GetTestGarageMenuFrame();

