#pragma once
// The player's daily page and the trades around it: the treats frame (type 18) with the day's tasks and the
// reset countdown on the left, the server's system messages in the middle (claims by message type) and the
// player's open trade offers on the right, each completed at once by the quick-trade panel; and the trade box,
// the overlay the main menu and the garage queue when the server reports cards that changed hands.
// Main thread only; the client's caches are read under its data lock.
#include "Menus/BaseMenuFrame.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"

#include <cstdint>
#include <string>
#include <vector>

class CardButton;
class CardCfg;
class HMenuItemsSlider;
class ResizableButton;
class SelectionMenuFrame;
class SpriteButton;
class SpriteLabel;
class SpritePageIndicator;
class SystemMessagesMenuFrame;

// "%02d:%02d:%02d" of a number of seconds; a negative remainder shows "00:00:00".
void FormatCountdown(int64_t seconds, char16_t* out, int capacity);

// One message of the inbox: its text and a claim button; a press anywhere on it claims it.
class SysMessagePanel : public MenuPanel
{
public:
    SysMessagePanel(const DbSysMessage& message, SystemMessagesMenuFrame* list);
    ~SysMessagePanel() override = default;
    bool OnPointerDown(int px, int py) override;

    ResizableButton* claimButton = nullptr;
    SpriteLabel* textLabel = nullptr;
    int32_t id = 0;
    std::string text;
    int32_t stringIndex = 0;
    std::string info;
    SysMessageType type = SYS_MESSAGE_CHEST;
    SystemMessagesMenuFrame* owner = nullptr;
    Array<int> ids; // the read request's message ids

    // The claim handlers by message type (user pointer: the message panel).
    static void OnClaimRead(void* panel);
    static void OnClaimDraw(void* panel);
    static void OnClaimCash(void* panel);
};

// The inbox column of the treats frame: a panel (not a frame of the factory) listing the server's system
// messages. Entering the treats frame refreshes it, leaving clears it; a claim's confirmation removes the
// claimed message.
class SystemMessagesMenuFrame : public MenuPanel, public InvListener
{
public:
    static constexpr int kTextTitle = 1612, kTextEmpty = 1613, kTextClaim = 1614, kTextCash = 1720;
    static constexpr int kBackgroundFrame = 360;

    SystemMessagesMenuFrame(int w, int h);
    ~SystemMessagesMenuFrame() override;
    void Update() override;
    void Draw() override;

    void Refresh();
    void ClearMessages();
    void Rebuild();
    // The claim of a message panel: false (nothing done) while another claim waits for its confirmation.
    bool BeginClaim(SysMessagePanel* panel);

    void OnSysMessages() override;
    void OnReadSysMessage(const Array<DbItem*>* cards, const Array<DbObject*>* builds, int32_t type) override;
    void OnGamble(int32_t, int32_t, int32_t, int32_t) override;

    uint8_t busy = 0;
    Array<SysMessagePanel*> panels;
    SysMessagePanel* claimedPanel = nullptr;
    SpriteLabel* emptyLabel = nullptr;
    uint8_t deleteClaimed = 0;
    int32_t cashSounds = 0; // the spend sounds played (tests)

private:
    // Steps shared by a read confirmation and the end of a draw: the claimed panel leaves the list.
    void FinishClaim();
    void ShowEmptyLabelIfEmpty();
    void ReplaceEmptyLabel();
};

// One row of the trade-offers list: the offered card, the wanted part (and statistic), the time left and the
// trade button.
class TradeItem : public MenuPanel, public InvListener
{
public:
    static constexpr int kTextTrade = 1634;
    static constexpr double kOfferSeconds = 10800.0; // an offer runs three hours

    TradeItem(const DbTradeInfo& offer, MenuPanel* list);
    ~TradeItem() override;
    void Update() override;
    static int PartIconFrame(const char* word);
    static int StatisticIconFrame(const char* word);
    // The calendar clock of the rows (seconds); tests drive it.
    static int64_t (*calendarClock)();

    ResizableButton* tradeButton = nullptr;
    CardButton* cardTile = nullptr;
    SpriteButton* lastIcon = nullptr;
    SpriteLabel* countdownLabel = nullptr;
    int64_t created = 0; // calendar seconds
    int32_t tradeId = 0;
    CardCfg* card = nullptr;
    std::vector<std::string> words;
    float time = 0.0f; // seconds the offer had existed when listed
};

class QuickTradePanel;

class TreatMenuFrame : public BaseMenuFrame, public InvListener
{
public:
    static constexpr int kFrameType = 18;
    static constexpr int kTextTasks = 1503, kTextNoTasks = 1504, kTextDone = 1505, kTextNoAnswer = 1513;
    static constexpr int kTextOffers = 1632, kTextNoOffers = 1633;
    static constexpr float kWaitSeconds = 10.0f;

    static TreatMenuFrame* GetInstance();
    static TreatMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    ~TreatMenuFrame() override;

    void Update() override;
    void OnEnter() override;
    void OnLeave() override;
    // Puts the card-pack frame in treat mode over this frame.
    void OpenTreats() override;

    void OnGenericInfo() override;
    void OnTradeList(int32_t completed) override;
    void OnTradeOffers(const Array<DbTradeInfo*>* offers) override;

    void Reset();
    void BuildLayout();
    void RebuildTasks();
    void BuildRewardsStrip();
    // Removes and deletes the open quick-trade panel (with its selection and values), if any.
    void DeleteQuickTrade();

    static void OnTradeItemButton(void* frame, SpriteButton* button);
    static void OnQuickTradeDone(void* frame);
    static void OnQuickTradeClosed(void* frame);

    QuickTradePanel* quickTrade = nullptr;
    MenuPanel* rightColumn = nullptr;
    uint8_t waiting = 1;
    MenuPanel* tasksList = nullptr;
    SpriteLabel* countdownLabel = nullptr;
    float resetTime = 0.0f;
    SystemMessagesMenuFrame* messages = nullptr;
    MenuPanel* leftColumn = nullptr;
    MenuPanel* offersList = nullptr;
    uint8_t closePending = 0;
    TradeItem* tradedItem = nullptr;
    float waitingTime = 0.0f;
    // The treat rewards strip: built, never attached (owned here).
    MenuPanel* rewardsStrip = nullptr;

private:
    friend class MenuFrameSingleton<TreatMenuFrame>;
    TreatMenuFrame();
    void ForgetItem(MenuItem* item) override;
};

// Completes one trade offer at once: asks which cards can be had for the offered card, lists them in a card
// selection with the focused card's values beside it, and sends the trade on OK.
class QuickTradePanel : public MenuPanel, public InvListener
{
public:
    static constexpr int kTextNoCandidates = 1629, kTextTitle = 1630, kTextNoCards = 1753;
    using Callback = void (*)(void* owner);

    explicit QuickTradePanel(const CardCfg& offer);
    ~QuickTradePanel() override;
    void Draw() override;
    void Update() override;

    void OnTradeItem(int32_t count) override;
    void OnTradeList(int32_t completed) override;
    void OnTradeChosen();
    void OnCardFocused(CardButton* tile);
    void Close();

    CardCfg* offerCard = nullptr;
    uint8_t waiting = 1;
    SelectionMenuFrame* selection = nullptr;
    CardButton* cardTile = nullptr;
    MenuPanel* statsPanel = nullptr;
    void* owner = nullptr;
    Callback onDone = nullptr;
    Callback onClosed = nullptr;

private:
    // The candidates of the client's trade cache (new cards the caller deletes).
    static void TakeCandidates(Array<CardCfg*>& out);
    void FillSelection(const Array<CardCfg*>& cards);
    static void OnSelectionOk(void* panel);
    static void OnSelectionCancel(void* panel);
    static void OnSelectionEmpty(void* panel);
    static void OnSelectionFocus(void* panel, CardButton* tile);
};

// One page of the trade box: the lost card on the left, the won card on the right.
class TradePage : public MenuPanel
{
public:
    TradePage();
    ~TradePage() override = default;

    CardButton* leftTile = nullptr;
    CardButton* rightTile = nullptr;
};

// The overlay that shows the cards that changed hands in trades, one page per lost and won pair, dismissed by
// OK, which also empties both lists.
class TradeBox : public MenuFrame
{
public:
    static constexpr int kTextTitle = 1291, kTextOk = 1626;
    static constexpr int kExchangeFrame = 286, kBackgroundFrame = 109;

    static TradeBox* GetInstance();
    static TradeBox* GetInstanceIfAny();
    void ReleaseInstance() override;
    ~TradeBox() override;
    // Queues the box over the current frame when the client's lost list holds a card.
    static void QueueIfLostCards();

    void Update() override;
    void OnEnter() override;
    void OnLeave() override;
    void Refresh();
    void OnOk();
    void OnPageChanged(int index);
    int GetPageCount() const { return pages.Length(); }

    SpritePageIndicator* indicator = nullptr;
    MenuPanel* background = nullptr;
    ResizableButton* okButton = nullptr;
    SpriteLabel* titleLabel = nullptr;
    Array<TradePage*> pages;
    HMenuItemsSlider* strip = nullptr;
    SpriteButton* exchangeIcon = nullptr;

private:
    friend class MenuFrameSingleton<TradeBox>;
    TradeBox();
    void ClearPages();
};
