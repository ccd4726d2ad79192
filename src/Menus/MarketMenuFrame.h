#pragma once
// The market (frame type 19): the chests and single cards the game server offers for the in-game currency,
// in three bands (chests, chests of number 1, card offers with the countdown to the next regeneration), the
// purchase confirmation panel over them, and the wait for the purchase's answer. Entering asks for the
// generic info; its answer fills the bands. A card purchase ends in a two-second message, a chest purchase in
// the cards display frame over the market.
//
// Every tile, the selected offer and the confirmation panel hold their own copy of the offer: the generic-info
// job replaces the client's market cache on the worker thread before the market hears of it, so pointers into
// the cache would be left on freed entries. Main thread only.
#include "Menus/BaseMenuFrame.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"

class CardButton;
class ResizableButton;
class SpriteButton;
class SpriteLabel;
class MarketMenuFrame;

// A new copy of the offer (the chest name duplicated); null for null.
DbMarketEntry* CopyMarketEntry(const DbMarketEntry* entry);
// The player's in-game currency (the saved statistics' "techPoints").
int32_t MarketCurrency();

// The tile of one chest offer: the chest's picture (its background frame of sprite 18, scaled), the card backs
// it holds (stacked for chest number 2, fanned for the others) and the price, green when affordable, red when
// not. A tap anywhere on it reports to the market. Holds its own copy of the offer.
class ChestHolder : public MenuPanel
{
  public:
    static constexpr int kSprite = 18;
    static constexpr int kCardBackFrame = 15; // frames 15..19: backs of qualities 0..4
    static constexpr int kPriceBytes = 24;

    // With an entry the tile copies it and makes its tap button; without one it stays empty (the
    // confirmation panel's preview).
    ChestHolder(float scale, const DbMarketEntry* entry);
    ~ChestHolder() override;

    // Replaces the copy and recomputes the size, the card sizes and the price text.
    void SetEntry(const DbMarketEntry* entry);
    const DbMarketEntry* GetEntry() const { return entry; }

    void Draw() override;
    void Update() override { MenuContainer::Update(); }
    bool OnPointerDown(int px, int py) override;
    // Reports the tap to the handler (what a press on the tile and its tap button do).
    void Tap();

    // The price colour: red when the price is above the currency, else green.
    static void PriceColour(int32_t price, int32_t currency, uint8_t out[4]);

    // Where the card backs of the picture go (for tests and Draw): frame and centre, rotation in degrees.
    struct CardPlace
    {
        int frame;
        float x, y, degrees;
    };
    void ComputeCardPlaces(Array<CardPlace>& out) const;

    float scale = 1.0f;
    DbMarketEntry* entry = nullptr; // owned copy
    SpriteButton* tapButton = nullptr;
    float cardScale = 1.0f;
    float rightMargin = 0.0f;
    float cardWidth = 0.0f, cardHeight = 0.0f;
    int32_t cardCount = 0;
    uint8_t selected = 0;
    void* context = nullptr;
    void (*onTap)(void* context, const DbMarketEntry* entry, ChestHolder* tile) = nullptr;
    char16_t priceText[kPriceBytes] = {};

  private:
    static void OnTapButton(void* tile);
};

// The dialog over the market's bands: what is offered (the card, or the chest with a description of its
// cards), a warning when the player cannot afford it, confirm and cancel. Holds its own copy of the offer.
class PurchaseConfirmationPanel : public MenuPanel
{
  public:
    static constexpr int kTextTitle = 1521, kTextConfirm = 1522, kTextNotEnough = 1523;
    static constexpr int kTextCardTitle = 1524, kTextCardDescription = 1525, kTextCancel = 128;
    static constexpr int kTextChestOne = 1671, kTextChestTwo = 1672, kTextMoreCards = 1673, kTextOneMoreCard = 1674;
    // The names of qualities 0..4.
    static constexpr int kQualityTexts[5] = {1222, 1224, 1225, 1223, 1226};
    static constexpr int kDescriptionUnits = 1024;

    PurchaseConfirmationPanel();
    ~PurchaseConfirmationPanel() override;

    // Fills the panel for the offer (copied); null clears it and hides both previews.
    void SetOffer(const DbMarketEntry* offer);
    const DbMarketEntry* GetOffer() const { return offer; }
    // Each button becomes the other's sideways focus neighbour.
    void LinkButtons();
    void Draw() override;

    // The description of a chest offer (text 1671 or 1672 by chest number, a line per quality count, the rest).
    static std::u16string ChestDescription(const DbMarketEntry& offer);

    DbMarketEntry* offer = nullptr; // owned copy
    CardButton* cardPreview = nullptr;
    ChestHolder* chestPreview = nullptr;
    SpriteLabel* descriptionLabel = nullptr;
    SpriteLabel* titleLabel = nullptr;
    SpriteLabel* priceLabel = nullptr;
    SpriteLabel* warningLabel = nullptr;
    ResizableButton* confirmButton = nullptr;
    ResizableButton* cancelButton = nullptr;

  private:
    static void OnConfirm(void* panel);
    static void OnCancel(void* panel);
};

class MarketMenuFrame : public BaseMenuFrame, public InvListener
{
  public:
    static constexpr int kFrameType = kTypeMarket;
    static constexpr int kTextCaption = 1514, kTextBuyChest = 1515, kTextChests = 1516, kTextSpecialChests = 1517;
    static constexpr int kTextCards = 1369, kTextNoCards = 1518, kTextNotEnough = 1519, kTextBought = 1520;
    static constexpr int kTextTimedOut = 1513, kTextCountdown = 1700;
    static constexpr float kWaitSeconds = 125.0f;
    static constexpr float kMessageSeconds = 2.0f;
    static constexpr int kBandSprite = 14, kBandFrame = 336, kMessageFrame = 109;
    static constexpr int kMessageUnits = 1025; // 1024 characters and the terminator

    enum : int32_t
    {
        kFromAnyFrame = -1,
        kFromNewBuild = 0,   // the tank assembly building a new tank
        kFromEditedTank = 1, // the tank assembly editing a tank
        kFromAccessories = 2,
    };

    static MarketMenuFrame* GetInstance();
    static MarketMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    ~MarketMenuFrame() override;

    void Draw() override;
    void Update() override;
    bool OnPointerDown(int px, int py) override;
    void OnEnter() override;
    void OnLeave() override;
    // Back returns to the tank assembly as it was left: a new build gets its cards mounted again, an edited
    // tank is edited again; opened from anywhere else Back only goes back.
    void Back() override;
    bool OnBackKey() override { return false; }

    void OnOfflineModeChanged() override {}
    void OnGenericInfo() override;
    void OnCardsReceived(const Array<DbItem*>* cards, const Array<DbObject*>* builds) override;
    void OnBuyCard() override;

    // The offers of the client's market cache into the bands (what OnGenericInfo does while current).
    void FillOffers();
    // An offer was tapped: it becomes the selected one and the confirmation panel shows it.
    void SelectOffer(const DbMarketEntry* entry);
    // The confirmation panel's confirm: buys the selected offer when the player can afford it.
    void ConfirmPurchase();
    // The buy button under the middle band: the selected chest at once.
    void BuyChestAtOnce();
    // The regeneration countdown's text for that many seconds (text 1700 with hours, minutes, seconds).
    static void FormatCountdown(int seconds, char16_t* out, int capacity);

    Array<ChestHolder*> chestHolders;       // children of the bands
    Array<CardButton*> cardOffers;          // children of the card band
    Array<DbMarketEntry*> cardOfferEntries; // owned copies, one per card offer tile, in the same order
    ResizableButton* captionButton = nullptr;
    ResizableButton* buyChestButton = nullptr;
    MenuPanel* chestBand = nullptr;
    MenuPanel* specialChestBand = nullptr;
    MenuPanel* cardBand = nullptr;
    PurchaseConfirmationPanel* confirmPanel = nullptr;
    DbMarketEntry* selectedOffer = nullptr; // owned copy; null after a fresh offer list
    SpriteLabel* regenLabel = nullptr;
    SpriteLabel* noCardsLabel = nullptr;
    SpriteLabel* bandTitles[3] = {};
    MenuSpacer* specialSpacer = nullptr; // the one-chest spacer of the middle band
    float waitTime = 0.0f;               // seconds
    float regenTime = -1.0f;             // GetTimeSeconds clock; -1 when none
    uint8_t waitingForOffers = 0;
    uint8_t waitingForPurchase = 0;
    float messageTime = 0.0f; // seconds
    char16_t message[kMessageUnits] = {};
    // Set by the frame that shows the market, just before; kFromAnyFrame again after each Back.
    int32_t openedFrom = kFromAnyFrame;
    int32_t genericInfoRequests = 0; // generic-info requests posted (tests)

  private:
    friend class MenuFrameSingleton<MarketMenuFrame>;
    MarketMenuFrame();
    void BuildLayout();
    void ClearOffers();
    void RequestOffers();
    static void OnChestTapped(void* frame, const DbMarketEntry* entry, ChestHolder* tile);
    static void OnCardOfferPressed(void* frame, SpriteButton* button);
    static void OnBuyChestPressed(void* frame);
    static void OnCaptionPressed(void*) {}
};

// The market frame, made on first use.
MarketMenuFrame* GetMarketMenuFrame();
