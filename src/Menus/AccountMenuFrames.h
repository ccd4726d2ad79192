#pragma once
// The account and market frames, so far only as their callers need them: the player's profile page
// (refreshed when the profile arrives; told when the tank assembly opened it), the login choice, the market,
// treat, card-pack, trade and statistics frames and the trade box (a back button each), and
// the inventory (type 21) with its two bottom-left panel toggles and its card details panel, which the
// meta-game tutorial's inventory step points at. Their contents come with the account and market menus.
#include "Menus/BaseMenuFrame.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"

#include <vector>

class CardButton;
class ResizableButton;
class SpriteButton;
class SpriteLabel;

class ProfileMenuFrame : public BaseMenuFrame
{
public:
    static ProfileMenuFrame* GetInstance();
    void ReleaseInstance() override;
    // Shows the profile again; nothing unless this frame is the current one.
    void Refresh();
    int refreshCount = 0;
    // Opened from the tank assembly; cleared on leaving.
    bool openedFromAssembly = false;
    void OnLeave() override { openedFromAssembly = false; }

private:
    friend class MenuFrameSingleton<ProfileMenuFrame>;
    ProfileMenuFrame();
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

class MarketMenuFrame : public BaseMenuFrame
{
public:
    static MarketMenuFrame* GetInstance();
    void ReleaseInstance() override;

private:
    friend class MenuFrameSingleton<MarketMenuFrame>;
    MarketMenuFrame();
};

class TreatMenuFrame : public BaseMenuFrame
{
public:
    static TreatMenuFrame* GetInstance();
    void ReleaseInstance() override;

private:
    friend class MenuFrameSingleton<TreatMenuFrame>;
    TreatMenuFrame();
};

// GambleMenuFrame (type 39): opens a card pack. The game server draws the pack's cards (offline the client
// draws them itself); the frame deals them face down onto a table of one or two rows and the player turns
// over as many as the pack allows; the turned cards are granted (one "add_cards" request) and the action
// button closes the frame. A "CHEST" pack, and every pack of the cards display, turns all its cards over by
// itself. Shown as the current frame (after a match) Close leads back to the previous frame or the main
// menu; shown as an overlay it closes the overlay and calls its close callback once. Without a draw within
// 20 s online the frame leaves. Main thread only.
//
// Not built yet: the 3D cards and their flips, the intro, gathering and shuffle of the dealt cards, quick
// taps, extra draws bought after the picks and their price tags.
class GambleMenuFrame : public BaseMenuFrame, public InvListener
{
public:
    static constexpr int kFrameType = 39;
    static constexpr int kCardSize = 200;          // pixels of a card on the table
    static constexpr float kCardGap = 30.0f;       // units between two cards
    static constexpr float kWaitSeconds = 20.0f;   // for the draw, online
    static constexpr int kTextAction = 129, kTextFinished = 1236;
    static constexpr int kTextPickCount = 1668, kTextPickOne = 1669, kTextAllPicked = 1670;

    struct Slot
    {
        int x, y, row;
    };
    // The places of n cards on a panel of width x height pixels with the gap g (pixels): up to three in one
    // row, four or more in two, the second shifted by half a step when it holds one card fewer.
    static std::vector<Slot> ComputeSlots(int n, int panelWidth, int panelHeight, float gap);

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
    // The back key does nothing here.
    bool OnBackKey() override { return true; }

    // Deals the cards (copies; the list stays the caller's) face down at their places.
    void DealCards(const Array<DbItem*>& cards);
    // A card is turned over and picked; the last pick allowed grants them.
    virtual void RevealCard(CardButton* button);
    void GrantPicks();
    // A draw that brought nothing, or a chest turned over: the action button shows; outside chest mode the
    // frame closes at once.
    void FinishDraw();
    // The action button: nothing until closing is allowed.
    virtual void Close();
    // Leaves the frame: back to the previous frame, or to the main menu.
    void ResetGamble();
    // The draw arrived: the client's gamble cache holds its cards, pick count and id.
    void OnGamble(int32_t, int32_t, int32_t, int32_t) override;
    void OnAddCards(int32_t code) override;

    MenuPanel* cardsPanel = nullptr;
    ResizableButton* actionButton = nullptr;
    Array<CardButton*> cardButtons; // in the order of the draw (children of the cards panel)
    Array<DbItem*> picked;          // owned until a grant hands them over
    std::vector<Slot> slots;
    uint8_t dealt = 0;
    uint8_t canClose = 1;
    uint8_t chestMode = 0;
    uint8_t chestRevealed = 0;
    uint8_t finished = 0;
    uint8_t requestPending = 1;
    uint8_t overlay = 0;
    int32_t picksAllowed = 0;
    int32_t revealed = 0;
    int32_t gambleDbId = 0;
    int32_t requestedGambleId = -1;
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
    static void OnCardPressed(void* frame, SpriteButton* button);
    static void OnActionPressed(void* frame);
};

class TradeMenuFrame : public BaseMenuFrame
{
public:
    static constexpr int kFrameType = 32;
    static TradeMenuFrame* GetInstance();
    static TradeMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;

private:
    friend class MenuFrameSingleton<TradeMenuFrame>;
    TradeMenuFrame();
};

class StatisticsMenuFrame : public BaseMenuFrame
{
public:
    static constexpr int kFrameType = 13;
    static StatisticsMenuFrame* GetInstance();
    void ReleaseInstance() override;

private:
    friend class MenuFrameSingleton<StatisticsMenuFrame>;
    StatisticsMenuFrame();
};

// The box that tells of waiting trade offers, queued as an overlay frame by the main menu; so far a close
// button.
class TradeBox : public MenuFrame
{
public:
    static TradeBox* GetInstance();
    static TradeBox* GetInstanceIfAny();
    void ReleaseInstance() override;

private:
    friend class MenuFrameSingleton<TradeBox>;
    TradeBox();
};

// The inventory's panel of the selected card: its install and remove prices and two action buttons (sell, and
// trade with the text 1628).
class CardDetailsPanel : public MenuPanel
{
public:
    static constexpr int kTextTrade = 1628;
    CardDetailsPanel();
    // 0 or 1; null otherwise.
    ResizableButton* GetActionButton(int index) const;
    void ForgetItem(MenuItem* item) override;

    SpriteLabel* installCostLabel = nullptr;
    SpriteLabel* removeCostLabel = nullptr;
    ResizableButton* sellButton = nullptr;
    ResizableButton* tradeButton = nullptr;
};

class InventoryMenuFrame : public BaseMenuFrame
{
public:
    static InventoryMenuFrame* GetInstance();
    static InventoryMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    void OnEnter() override;
    void SlideOutChildren() override;
    void ForgetItem(MenuItem* item) override;

    // 0 the sort toggle, 1 the actions toggle; null otherwise.
    ResizableButton* GetPanelToggle(int index) const;
    // The summed width of the details panel's two price labels; 0 without the panel.
    int GetDetailsLabelsWidth() const;
    CardDetailsPanel* GetDetailsPanel() const { return detailsPanel; }
    // The details panel shows a selected card (prices shown) or nothing (prices empty).
    void ShowCardDetails(bool cardSelected);

private:
    friend class MenuFrameSingleton<InventoryMenuFrame>;
    InventoryMenuFrame();
    ResizableButton* sortButton = nullptr;
    ResizableButton* actionsButton = nullptr;
    CardDetailsPanel* detailsPanel = nullptr;
};
