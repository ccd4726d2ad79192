#pragma once
// The account and market frames, so far only as their callers need them: the player's profile page
// (refreshed when the profile arrives; told when the tank assembly opened it), the login choice, the
// card-pack and statistics frames, and
// the inventory (type 21) with its two bottom-left panel toggles and its card details panel, which the
// meta-game tutorial's inventory step points at. Their contents come with the account and market menus.
#include "Menus/BaseMenuFrame.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"

#include <string>
#include <vector>

class CardButton;
class RankXpIndicator;
class ResizableButton;
class SpriteEditBox;
class SpriteButton;
class SpriteLabel;

// The player's account page (frame type 12): on the left the level badge with the experience still needed and
// the player name with a button to change it; on the right the player's squad (name, "[tag]", message, member
// count, the squad's pages and, for ranks 1 and up, the edit dialog) or a no-squad text with the squad list's
// button; the sign-out button in the top bar, the statistics button in the bottom bar. Entering asks the
// server for the user and the player profile; the page follows their replies. Back always leads to the main
// menu (the opener makes it the history's root) and, when the tank assembly opened the page, resumes editing
// the selected build there. Main thread only.
class ProfileMenuFrame : public BaseMenuFrame, public InvListener
{
public:
    static constexpr int kFrameType = 12;
    static constexpr int kTextNoSquad = 1594, kTextBrigades = 1595, kTextEditSquad = 1596, kTextDetails = 1597;
    static constexpr int kTextName = 1598, kTextSignOut = 1599, kTextStatistics = 1600;
    static constexpr int kTextDialogTitle = 1601, kTextSquadName = 1554, kTextSquadTag = 1570;
    static constexpr int kTextSquadMessage = 1602, kTextCancel = 128, kTextSave = 1606;
    static constexpr int kTextMembers = 1663, kTextOnlyMember = 1664, kTextXpNeeded = 1756;
    static constexpr int kTextBusy = 1565, kTextNoSquadName = 1607, kTextNoSquadTag = 1608;
    static constexpr int kTextNameTaken = 1571, kTextTagTaken = 1572;
    static constexpr int kTextNeedsServer = 1547;

    static ProfileMenuFrame* GetInstance();
    static ProfileMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    ~ProfileMenuFrame() override;

    void OnEnter() override;
    void OnLeave() override { openedFromAssembly = false; }
    void Update() override;
    void Draw() override;
    void Back() override;
    bool OnBackKey() override
    {
        Back();
        return true;
    }
    void UpdateXpBar() override;
    void OnPlayerProfile() override;
    // The keyboard's text is the new player name (a name that is not valid keeps the old one).
    void OnTextEntered(const char16_t* text) override;
    void OnKeyboardClosed(const char16_t*) override {}

    // Shows the profile again; nothing unless this frame is the current one.
    void Refresh();
    // Marks the page as waiting and asks for the user profile; its end re-enters the page.
    void RequestSquadRefresh();
    // The squad panel or the no-squad panel, the player name and the sign-out button, from the profile.
    void ShowSquadView();

    // Handlers (tests call them as a press would).
    void OnBrigades();
    void OnDetails();
    void OnEditSquad();
    void OnSaveSquad();
    void CloseSquadDialog();
    void OnNameButton();
    void OnSignOut();
    void OnStatistics();
    bool IsSquadDialogShown() const;

    int refreshCount = 0;
    // Opened from the tank assembly; cleared on leaving.
    bool openedFromAssembly = false;
    uint8_t squadRequestPending = 0;

    MenuPanel* leftPanel = nullptr;
    MenuPanel* noSquadPanel = nullptr;
    SpriteLabel* noSquadText = nullptr;
    ResizableButton* brigadesButton = nullptr;
    MenuPanel* squadPanel = nullptr;
    SpriteLabel* squadName = nullptr;
    SpriteLabel* squadTag = nullptr;
    SpriteLabel* memberCount = nullptr;
    SpriteLabel* squadMessage = nullptr;
    ResizableButton* detailsButton = nullptr;
    ResizableButton* editSquadButton = nullptr;
    ResizableButton* nameButton = nullptr;
    RankXpIndicator* levelBadge = nullptr;
    SpriteLabel* playerName = nullptr;
    MenuPanel* squadDialog = nullptr;
    SpriteEditBox* squadNameBox = nullptr;
    SpriteEditBox* squadTagBox = nullptr;
    SpriteEditBox* squadMessageBox = nullptr;
    SpriteLabel* dialogMessage = nullptr;
    ResizableButton* signOutButton = nullptr;
    ResizableButton* statisticsButton = nullptr;
    SpriteLabel* experienceLabel = nullptr;
    ResizableButton* cancelButton = nullptr;
    ResizableButton* saveButton = nullptr;

private:
    friend class MenuFrameSingleton<ProfileMenuFrame>;
    ProfileMenuFrame();
    void ForgetItem(MenuItem* item) override;
    void BuildSquadDialog();
    bool IsSignedIn();
};

// The login choice, the first frame of a run with no sign-in stored (frame type 0, no top bar): the store
// identity (tag 5), the e-mail forms (tag 0), offline play (tag -1) and quit (the quit overlay). The choice is
// saved as "loginType". The back key does nothing here. In test-client mode the frame goes on to the e-mail
// form by itself, which then plays offline.
class LoginSelection : public MenuFrame
{
public:
    static constexpr int kTextTitle = 1493;
    static constexpr int kTextEmail = 1494;
    static constexpr int kTextOffline = 1495;
    static constexpr int kTextQuit = 159;
    static constexpr int kTagEmail = 0;
    static constexpr int kTagStore = 5;
    static constexpr int kTagOffline = -1;
    // The running game's login type after a store choice (the saved one stays kTagStore).
    static constexpr int kLoginTypeStoreRunning = 1;
    static constexpr int kQuitFrame = 88;
    static constexpr int kStoreFrame = 476;
    static constexpr int kEmailFrame = 387;

    static LoginSelection* GetInstance();
    static LoginSelection* GetInstanceIfAny();
    void ReleaseInstance() override;
    void OnEnter() override;
    void OnTransitionInEnd() override;
    bool OnBackKey() override { return true; }
    void ForgetItem(MenuItem* item) override;
    // The choice of the pressed button's tag: 0 the e-mail form (history), 5 the store sign-in or offline
    // without a store user, -1 offline (both the main menu without history); others nothing more.
    static void OnChoice(void* frame, SpriteButton* button);

    MenuPanel* background = nullptr;
    SpriteButton* storeButton = nullptr;
    SpriteButton* emailButton = nullptr;
    ResizableButton* offlineButton = nullptr;
    SpriteButton* quitButton = nullptr;

private:
    friend class MenuFrameSingleton<LoginSelection>;
    LoginSelection();
};

// GambleMenuFrame (type 39): opens a card pack. The game server draws the pack's cards (offline the client
// draws them itself); the frame deals them face up onto a table of one or two rows, lets them lie for a short
// intro, turns them face down, gathers them into a deck and shuffles them into random places; the player
// then turns over as many as the pack allows and the turned cards are granted (one "add_cards" request).
// When the pack holds more cards than may be taken, each further card can then be bought, one at a time, at
// a price that rises with every extra draw. Quick taps on the table make every animation finish at once. A
// "CHEST" pack, and every pack of the cards display, turns all its cards over by itself. Shown as the
// current frame (after a match) Close leads back to the previous frame or the main menu; shown as an
// overlay it closes the overlay and calls its close callback once. Without a draw within 20 s online the
// frame leaves. Main thread only.
class GambleMenuFrame : public BaseMenuFrame, public InvListener
{
public:
    static constexpr int kFrameType = 39;
    static constexpr int kCardSize = 200;          // pixels of a card on the table
    static constexpr float kCardGap = 30.0f;       // units between two cards
    static constexpr float kWaitSeconds = 20.0f;   // for the draw, online
    static constexpr float kIntroSeconds = 3.0f;   // the dealt cards lie face up
    static constexpr float kDealSeconds = 0.5f;
    static constexpr float kGatherSeconds = 0.3f;
    static constexpr float kShufflePauseSeconds = 0.2f;
    static constexpr float kShuffleSeconds = 0.2f;
    static constexpr float kQuickTapSeconds = 0.5f;
    static constexpr int kQuickTapsForFastMode = 3; // taps counted after the first
    static constexpr int kExtraDrawCount = 5;
    static constexpr int kTextAction = 129, kTextFinished = 1236, kTextNoMoney = 1579;
    static constexpr int kTextExtraDraw = 1667;
    static constexpr int kTextPickCount = 1668, kTextPickOne = 1669, kTextAllPicked = 1670;
    // The animation targets of a card: its place, the deck in the middle, its place after the shuffle.
    enum CardTarget
    {
        TARGET_PLACE = 0,
        TARGET_DECK = 1,
        TARGET_SHUFFLED = 2,
    };

    struct Slot
    {
        int x, y, row;
    };
    // The places of n cards on a panel of width x height pixels with the gap g (pixels): up to three in one
    // row, four or more in two, the second shifted by half a step when it holds one card fewer. The cards
    // display's grid (fullRows) starts six or more cards half a gap lower, at the centre less half a card.
    static std::vector<Slot> ComputeSlots(int n, int panelWidth, int panelHeight, float gap, bool fullRows = false);

    static GambleMenuFrame* GetInstance();
    static GambleMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    ~GambleMenuFrame() override;
    // The top bar's profile entry does nothing while the card packs are shown.
    void OpenProfile() override {}

    void OnEnter() override;
    void OnLeave() override;
    void Update() override;
    void Draw() override;
    // The back key and the back button do nothing here.
    bool OnBackKey() override { return true; }
    void Back() override {}
    // A press that hits no shown card counts toward the quick taps.
    bool OnPointerDown(int px, int py) override;
    // Null after the shuffle: the cards are linked in place order and the first place is focused.
    void SetFocus(MenuItem* item, MenuItem* root) override;

    // Deals the cards (copies; the list stays the caller's) face up at their places.
    void DealCards(const Array<DbItem*>& cards);
    // A card is turned over and picked; the last pick allowed grants them.
    virtual void RevealCard(CardButton* button);
    void GrantPicks();
    // After the picks: a card not yet turned over offered as an extra draw at its price (confirmation).
    void OfferExtraDraw(CardButton* button);
    // The offered extra draw confirmed: paid, granted and turned over.
    void BuyExtraDraw();
    // A draw that brought nothing, or a chest turned over: the action button shows; outside chest mode the
    // frame closes at once.
    void FinishDraw();
    // The action button: nothing until closing is allowed.
    virtual void Close();
    // Leaves the frame: back to the previous frame, or to the main menu.
    void ResetGamble();
    // The table's animation state back to the start (dealt, intro, gather and shuffle, fast mode, taps).
    void ResetState();
    // The draw arrived: the client's gamble cache holds its cards, pick count and id.
    void OnGamble(int32_t, int32_t, int32_t, int32_t) override;
    void OnAddCards(int32_t code) override;
    // The price of the extra draw on offer, or -1 when none is.
    int ExtraDrawPrice() const;

    MenuPanel* cardsPanel = nullptr;
    ResizableButton* actionButton = nullptr;
    Array<CardButton*> cardButtons; // in the order of the draw (children of the cards panel)
    Array<DbItem*> picked;          // owned until a grant hands them over
    std::vector<Slot> slots;
    std::vector<int> slotOrder; // after the shuffle: for each place in order, the card lying there
    uint8_t dealt = 0;
    uint8_t introPhase = 1;
    float introTime = kIntroSeconds;
    uint8_t gatherStarted = 0, allGathered = 0, shuffleStarted = 0, shuffleDone = 0;
    float shufflePause = kShufflePauseSeconds;
    uint8_t canClose = 1;
    uint8_t chestMode = 0;
    uint8_t chestRevealed = 0;
    uint8_t finished = 0;
    uint8_t requestPending = 1;
    uint8_t overlay = 0;
    uint8_t fastMode = 0;
    float timeSincePress = 0.0f;
    int32_t quickTaps = 0;
    int32_t picksAllowed = 0;
    int32_t revealed = 0;
    int32_t gambleDbId = 0;
    int32_t requestedGambleId = -1;
    int32_t extraDraw = -1; // the next extra draw on offer (0..4), or -1
    CardButton* extraCard = nullptr;
    float waitTime = 0.0f;
    uint8_t waitArmed = 0;
    int32_t grants = 0; // picks handed to an "add_cards" request (tests)
    void* closeContext = nullptr;
    void (*onClose)(void* context) = nullptr;

protected:
    friend class MenuFrameSingleton<GambleMenuFrame>;
    GambleMenuFrame();
    GambleMenuFrame(const char* name);
    void RequestDraw();
    // Takes the cards of the client's gamble cache and deals them.
    void TakeDrawFromClient();
    void ClearTable();
    // One card button at its place, dealt from the top of the table; the caller adds the card.
    CardButton* MakeDealtCard(int index, int count);
    // The intro's end, the gathering and the shuffle, by frame time.
    void UpdateShuffle();
    void DrawPriceTags();
    static void OnCardPressed(void* frame, SpriteButton* button);
    static void OnActionPressed(void* frame);
    static void OnExtraDrawConfirmed(void* frame);
    static void OnExtraDrawCancelled(void* frame);
};

// The player's combat statistics (frame type 13): a row per tank class and one for all builds, summed from the
// saved per-build records; two top-bar tabs switch between the offline figures (four columns) and the online
// ones (six), the column widths easing over 0.5 s. Never sends a request; viewing marks the records read by
// the kills column for the next upload. Main thread only.
class StatisticsMenuFrame : public BaseMenuFrame
{
public:
    static constexpr int kFrameType = 13;
    static constexpr int kColumnCount = 6;
    static constexpr int kRowCount = 8;          // all builds, then the seven classes
    static constexpr float kModeSeconds = 0.5f;  // the width animation after a tab switch
    static constexpr int kTextOffline = 1610, kTextOnline = 1611, kTextRowsTitle = 1464, kTextFirstClass = 1237;
    static constexpr int kFirstClassIcon = 236;

    static StatisticsMenuFrame* GetInstance();
    static StatisticsMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;

    void OnEnter() override;
    void OnLeave() override {}
    void Update() override;
    void Draw() override;

    // Fills the six columns (each must be empty) from the saved statistics and the inventory's builds.
    void RefreshColumns();
    // The tab handler: flips the view, rebuilds the columns and starts the width animation.
    void OnModeButton();
    void LayoutColumns();
    // The text of a cell (column 1..6, row 0..7) in the view asked for.
    static std::u16string CellText(int column, int row, bool online);

    ResizableButton* offlineTab = nullptr;
    ResizableButton* onlineTab = nullptr;
    MenuPanel* content = nullptr;
    MenuPanel* rowHeaderColumn = nullptr;
    MenuPanel* columns[kColumnCount] = {};
    SpriteLabel* columnHeaders[kColumnCount] = {};
    bool online = true;
    float modeTime = 1.0f; // seconds since the last switch

private:
    friend class MenuFrameSingleton<StatisticsMenuFrame>;
    StatisticsMenuFrame();
    void ClearColumns();
    void ForgetItem(MenuItem* item) override;
};

// The inventory pages and the trade offer frame live in their own files.
#include "Menus/CardDetailsPanel.h"
#include "Menus/InventoryMenuFrame.h"
#include "Menus/TradeMenuFrame.h"
#include "Menus/MarketMenuFrame.h"
#include "Menus/DailyPageFrames.h"
