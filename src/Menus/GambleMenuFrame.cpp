// The card-pack frame: the draw, the table of face-down cards, picking and granting, and the way out.
#include "Game/Configs/CardCfg.h"
#include "Game/GameObjects/ObjectModels/CardAnim/CardAnim.h"
#include "Game/PlayerData/Achievements.h"
#include "Menus/CustomControls/CardTileView.h"
#include "Menus/GarageMenuFrames.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/MenuLoadingScreen.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/AccountMenuFrames.h"
#include "Menus/MenuNavigation.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/Strings/WString.h"
#include "SDK/math/Random.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/Sound/SoundSource.h"
#include "SDK/utils/SoundServices.h"

#include <cstring>
#include <strings.h>

#include <algorithm>

namespace gamble_detail
{
// Capacity in char16_t units of the stack buffers the draw and confirm texts are formatted into;
// the same value goes to the formatter as its limit.
constexpr int kTextUnits = 256;
constexpr int kTableSprite = 15; // frame 0: the table under the cards
constexpr uint8_t kRed[4] = {255, 0, 0, 255};
constexpr uint8_t kWhite[4] = {255, 255, 255, 255};

// Falls back to a fixed word for an id without text, so callers can pass the result to the
// formatter or the font without a null check.
const char16_t* Text(int id)
{
    const char16_t* text = StrMgr::GetTextByIndex(id);
    return text ? text : u"DUMMY";
}

// The offline draw's pack id: 3 or 5 by one bit of a generator seeded from the clock.
int OfflineGambleId()
{
    Random generator;
    generator.SeedFromTime();
    // One bit of the upper half decides: set gives pack 5, clear gives pack 3.
    return ((generator.NextU64() >> 32) & 1u) ? 5 : 3;
}

// OnEnter indexes this with a single random bit, so it has to hold exactly two entries unless that
// mask changes too.
const char* const kTensionSounds[2] = {"data/sounds/cards/tension_gamble1.wav",
                                       "data/sounds/cards/tension_gamble2.wav"};
constexpr const char* kGatherSound = "data/sounds/cards/shuffle_snd1.wav";
constexpr const char* kShuffleSound = "data/sounds/cards/shuffle_snd2.wav";
constexpr uint8_t kPriceBox[4] = {40, 40, 40, 200};

// The 3D card of a dealt card button (null when the tile has none, as without the card script).
CardAnim* FlipAnimOf(CardButton* button)
{
    // The cast also gives null for visuals of another type, so callers test the result before
    // touching the clip or the highlight.
    auto* view = button ? dynamic_cast<CardTileView*>(button->GetVisuals()) : nullptr;
    return view ? view->flipAnim : nullptr;
}

void PlayOnce(const char* file)
{
    // The streamed one-shot frees itself when it ends.
    CreateStreamedSound(file, 1.0f);
}
} // namespace gamble_detail

GambleMenuFrame* GambleMenuFrame::GetInstance() { return MenuFrameSingleton<GambleMenuFrame>::Get(); }
GambleMenuFrame* GambleMenuFrame::GetInstanceIfAny() { return MenuFrameSingleton<GambleMenuFrame>::GetIfAny(); }
void GambleMenuFrame::ReleaseInstance() { MenuFrameSingleton<GambleMenuFrame>::Release(); }

GambleMenuFrame::GambleMenuFrame() : GambleMenuFrame("GambleMenuFrame") {}

// Builds the table panel and the one action button, both kept for the frame's life, and registers
// for inventory notices; the destructor has to undo that registration.
GambleMenuFrame::GambleMenuFrame(const char* name) : BaseMenuFrame(name, kFrameType, true)
{
    HideBackButton();
    title->Hide();
    const int top = topBar ? topBar->height : 0;
    const int bottom = bottomBar ? bottomBar->height : 0;
    // The table takes 90% of the width and 90% of the height left between the bars, centred in
    // that space. On a 1000 x 600 screen with two bars of 50 it is 900 x 450 at (50, 75).
    const int panelW = int(float(ScreenWidth) * 0.9f);
    const int panelH = int(float(ScreenHeight - top - bottom) * 0.9f);
    cardsPanel = new MenuPanel(14, -1, 0, MENU_LAYOUT_STACKED, panelW, panelH);
    cardsPanel->anchorMode = MENU_ANCHOR_OFFSET;
    cardsPanel->SetRect((ScreenWidth - panelW) / 2, top + (ScreenHeight - top - bottom - panelH) / 2, panelW, panelH);
    // Cards fly in from above the table and gather in its middle: the table never scrolls.
    cardsPanel->vScrollEnabled = cardsPanel->hScrollEnabled = 0;
    AttachChild(cardsPanel);

    actionButton = new ResizableButton(kTextAction);
    actionButton->SetStyle(14, 3, 4, 5, 1);
    actionButton->UpdateSize();
    actionButton->anchorMode = MENU_ANCHOR_OFFSET;
    actionButton->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_BOTTOM;
    actionButton->baseX = ScreenWidth / 2;
    // With bottom alignment the half button height cancels out and the button's centre lands in
    // the middle of the bottom bar: screen 600, bar 50 and button 40 give a base of 595, so a
    // centre of 575.
    actionButton->baseY = ScreenHeight + actionButton->height / 2 - bottom / 2;
    // The click handlers are static and get this pointer back as void*, which they cast to
    // GambleMenuFrame; nothing else may be stored here.
    actionButton->userData = this;
    actionButton->onClick = &GambleMenuFrame::OnActionPressed;
    AttachChild(actionButton);
    // Stays hidden until GrantPicks or FinishDraw allows the frame to close.
    actionButton->Hide();
    if (bottomBar)
        bottomBar->Hide();
    GetProfile()->AddInvListener(this);
}

// Unregisters first, so no inventory notice can reach a frame that is being torn down, then frees
// the cards and any picks not granted.
GambleMenuFrame::~GambleMenuFrame()
{
    GetProfile()->RemoveInvListener(this);
    ClearTable();
}

// Places n square cards in a pw x ph panel with gap g: one row up to three cards, two rows from
// four on, the longer row on top. With size 100, gap 10 and an 800 x 400 panel, five cards give x
// 240, 350, 460 at y 100, then x 295, 405 at y 210.
std::vector<GambleMenuFrame::Slot> GambleMenuFrame::ComputeSlots(int n, int pw, int ph, float g, bool fullRows)
{
    std::vector<Slot> out;
    if (n <= 0)
        return out;
    const int size = kCardSize, half = kCardSize / 2;
    const float cx = float(pw) * 0.5f - float(half), cy = float(ph) * 0.5f - float(half);
    // Cards in the top row once there are two rows; odd counts round up, so 5 gives 3 and 7 gives
    // 4.
    const int m = (n + 1) / 2;
    float y0 = cy;
    // Four or five cards start half a card above the middle, without taking off half the gap;
    // larger counts do take it off unless fullRows is set. In the 400-high panel above that is y
    // 100 against 95, and 95 centres the two rows exactly.
    if (n == 4 || n == 5)
        y0 = cy - float(half);
    else if (n > 5)
        y0 = fullRows ? cy - float(half) : cy - float(half) - g / 2.0f;
    float x0;
    // An even row has the panel's middle in a gap, an odd row has it in the centre of a card. In
    // the 800-wide panel two columns start at 400 - 5 - 100 = 295, three at 400 - 50 - 110 = 240.
    if (m % 2 == 0)
        x0 = float(pw) * 0.5f - g / 2.0f - float(size * (m / 2)) - g * float(m / 2 - 1);
    else
        x0 = float(pw) * 0.5f - float(half) - float(m / 2) * (g + float(size));
    if (n == 1)
        x0 = cx;
    else if (n == 2)
        x0 = float(pw) * 0.5f - float(size);
    else if (n == 3)
        x0 = cx - float(size) - g;
    const int columns = n % 2 == 0 ? n / 2 : (n + 1) / 2;
    int shift = 0;
    // An odd count leaves the second row one card short; moving it by half a card plus half a gap
    // (55 in the example) centres it under the first.
    if (n == 5 || (n % 2 == 1 && n >= 7))
        shift = int(g / 2.0f + float(half));
    for (int i = 0; i < n; ++i)
    {
        const int column = n < 4 ? i : i % columns;
        const int row = n < 4 ? 0 : n == 5 ? i / 3 : i / m;
        Slot slot;
        slot.x = int(x0 + float(column) * (float(size) + g)) + row * shift;
        slot.y = int(y0 + float(row) * (float(size) + g));
        slot.row = row;
        out.push_back(slot);
    }
    return out;
}

// Returns the table to its undealt state. cardButtons and extraCard only point at the panel's
// buttons, so they are dropped together with them, and the emptied slotOrder makes SetFocus fall
// back to the base behaviour until the next shuffle.
void GambleMenuFrame::ClearTable()
{
    if (cardsPanel)
        cardsPanel->RemoveAllChildren(true);
    cardButtons.Clear();
    extraCard = nullptr;
    // Picks never granted (the frame left first) go with the table.
    for (DbItem* item : picked)
        delete item;
    picked.Clear();
    slots.clear();
    slotOrder.clear();
    dealt = 0;
}

// Rewinds the show, gather and shuffle sequence and the tap counter, but leaves picks, extra draws
// and canClose alone. introPhase is already 1 here; UpdateShuffle still does nothing until
// DealCards sets dealt.
void GambleMenuFrame::ResetState()
{
    dealt = 0;
    introTime = kIntroSeconds;
    introPhase = 1;
    gatherStarted = allGathered = shuffleStarted = shuffleDone = 0;
    shufflePause = kShufflePauseSeconds;
    fastMode = 0;
    timeSincePress = 0.0f;
    quickTaps = 0;
}

// Starts a draw if the server worker is free. When it is busy nothing changes, and Update tries
// again each frame while requestPending is set.
void GambleMenuFrame::RequestDraw()
{
    ServerCommand& server = *GetServerCommand();
    if (!server.IsWorkerIdle())
        return;
    // Cleared before the offline draw is taken: an empty draw can run through FinishDraw and Close
    // into ResetGamble, which sets the flag again, and clearing it afterwards would lose that.
    requestPending = 0;
    const bool offline = server.IsOffline();
    // The requested pack id counts only online; offline the pack is drawn at random.
    InventoryRequests::RequestGamble(offline ? gamble_detail::OfflineGambleId() : requestedGambleId);
    // Offline the client draws at once: the cards are in its cache now.
    if (offline)
        TakeDrawFromClient();
}

// Resets what ResetState leaves alone (pick counts, extra draw, wait timer) before asking for a
// draw, because offline RequestDraw deals the cards before it returns.
void GambleMenuFrame::OnEnter()
{
    BaseMenuFrame::OnEnter();
    picksAllowed = 0;
    revealed = 0;
    fastMode = 0;
    timeSincePress = 0.0f;
    quickTaps = 0;
    // -1 means no extra draw is on offer; from 0 on, extraDraw is the index of the next price.
    extraDraw = -1;
    extraCard = nullptr;
    waitTime = 0.0f;
    waitArmed = 1;
    chestRevealed = 0;
    if (topBar)
        topBar->Hide();
    title->Hide();
    SetFocus(backButton, nullptr);
    // The table's tension under the cards, in place of the menu music.
    GetSoundServices().PlayAmbient(gamble_detail::kTensionSounds[GlobalRandom().NextU64() & 1u]);
    GetSoundServices().SetMusicVolume(0.0f);
    UpdateXpBar();
    // Offline the draw is dealt at once, with the bars shown again.
    RequestDraw();
}

// Leaves the frame ready for its next entry. With requestPending set again, a draw that OnEnter
// cannot start because the worker is busy is picked up later by Update.
void GambleMenuFrame::OnLeave()
{
    ClearTable();
    ResetState();
    actionButton->Hide();
    requestPending = 1;
    overlay = 0;
    requestedGambleId = -1;
    finished = 0;
    extraDraw = -1;
    // The opening's music was lowered: the player's own music volume comes back.
    GetSoundServices().SetMusicVolume(VolumeInRange(GetSettings().options.mfxVolume));
}

// The four values are not used; the cards, the pick count and the draw's id are read from the
// server client.
void GambleMenuFrame::OnGamble(int32_t, int32_t, int32_t, int32_t)
{
    // An offline draw was dealt when it was made; its notice arrives a frame later and deals nothing again.
    if (dealt)
        return;
    TakeDrawFromClient();
}

// Turns the client's cached draw into a table. An empty draw goes to FinishDraw with no table;
// otherwise the old table is cleared before DealCards, since both ClearTable and ResetState would
// wipe the dealt flag it sets.
void GambleMenuFrame::TakeDrawFromClient()
{
    ServerCommand& server = *GetServerCommand();
    Array<DbItem*>& cards = server.GetGambleItems();
    if (cards.IsEmpty())
    {
        FinishDraw();
        return;
    }
    title->Show();
    if (topBar)
        topBar->Show();
    ClearTable();
    ResetState();
    DealCards(cards);
    // DealCards has just set chestMode, so this test cannot move above it. The clamp needs at
    // least one card, which the empty check guarantees: a select of 5 with 3 cards becomes 3, and
    // 0 becomes 1.
    if (!chestMode)
    {
        // A draw cannot allow more picks than it holds cards (the grant would never come and the frame could
        // never close), nor none at all.
        picksAllowed = std::clamp(server.GetGambleSelect(), 1, cardButtons.Length());
    }
    gambleDbId = server.GetGambleId();
}

// Creates one locked card above the screen and starts its flight to its place. It reads
// slots[index], so the slots must be computed before the first call.
CardButton* GambleMenuFrame::MakeDealtCard(int index, int count)
{
    (void)count;
    auto* button = new CardButton(CardButton::kCardSprite, CardButton::kBackFrame, nullptr);
    button->EnableFlip();
    button->fixedWidth = button->fixedHeight = kCardSize;
    button->width = button->height = kCardSize;
    button->anchorMode = MENU_ANCHOR_OFFSET;
    button->focusable = 1;
    // Dealt from above the table's middle to its place; the deck gathers at the centre place.
    button->baseX = ScreenWidth / 2;
    button->baseY = -kCardSize;
    const Slot& place = slots[size_t(index)];
    button->SetAnimTarget(TARGET_PLACE, float(place.x), float(place.y));
    // Only stored here; UpdateShuffle animates to it when the deck gathers. It is the same spot
    // for each card.
    button->SetAnimTarget(TARGET_DECK, float(cardsPanel->width) * 0.5f - float(kCardSize / 2),
                          float(cardsPanel->height) * 0.5f - float(kCardSize / 2));
    button->AnimateToTarget(TARGET_PLACE, kDealSeconds);
    button->userData = this;
    button->onClickSender = &GambleMenuFrame::OnCardPressed;
    // Dealt face up and locked: the cards are shown before they are turned down and shuffled.
    button->Disable();
    if (CardAnim* anim = gamble_detail::FlipAnimOf(button))
    {
        anim->PlayClip(CardAnim::IDLE_UP, 1.0f);
        // The first card stays highlighted through the shuffle; UpdateShuffle takes the highlight
        // off once the cards have landed.
        anim->highlight = index == 0;
    }
    cardsPanel->AttachChild(button);
    cardButtons.Add(button);
    return button;
}

// Marks the table dealt, decides whether this is a chest, then computes the slots and makes one
// button per drawn record. dealt also keeps the later OnGamble notice from dealing twice.
void GambleMenuFrame::DealCards(const Array<DbItem*>& cards)
{
    dealt = 1;
    const char* type = GetServerCommand()->m_gambleType;
    // The type may be null, which counts as an ordinary draw; the comparison ignores case.
    chestMode = type && strcasecmp(type, "CHEST") == 0;
    chestRevealed = 0;
    slots = ComputeSlots(cards.Length(), cardsPanel->width, cardsPanel->height, kCardGap * SpriteScale);
    for (int i = 0; i < cards.Length(); ++i)
    {
        CardButton* button = MakeDealtCard(i, cards.Length());
        if (const DbItem* item = cards[i])
        {
            // The converted card belongs to this loop and is freed right after SetCard, so the
            // button must not depend on this pointer later.
            CardCfg* card = DbItem::ToCardCfg(*item);
            button->SetCard(card);
            delete card;
        }
        // Face up: the turned-over flag set without a flip.
        button->revealed = 1;
        button->Reveal();
    }
    // Close does nothing while this is 0, so a player cannot leave between the deal and the grant
    // by that way.
    canClose = 0;
    actionButton->Hide();
    if (chestMode)
    {
        // In a chest each card is a pick, so turning the last one triggers the grant. They are
        // concealed first because RevealCard is about to turn them over.
        picksAllowed = cardButtons.Length();
        for (CardButton* button : cardButtons)
            button->Conceal();
    }
    SetPosition(0, 0);
}

void GambleMenuFrame::OnCardPressed(void* frame, SpriteButton* button)
{
    auto* self = static_cast<GambleMenuFrame*>(frame);
    auto* card = static_cast<CardButton*>(button);
    // Cards are disabled from the deal until the shuffle gives them their places, so presses
    // during the show and the gathering end here.
    if (!self || !card || !card->enabled)
        return;
    // After the grant a card not yet turned over is an extra draw on offer.
    if (self->extraDraw >= 0)
    {
        if (!card->revealed)
            self->OfferExtraDraw(card);
        return;
    }
    if (card->revealed)
        return;
    self->RevealCard(card);
}

// Takes one card as a pick, for a press or for the chest's loop. The count goes up first because
// GrantPicks compares it with the number of cards to see whether any are left to sell.
void GambleMenuFrame::RevealCard(CardButton* button)
{
    ++revealed;
    button->Disable();
    KelvoInventory::Get();
    if (const CardCfg* card = button->GetCard())
        picked.Add(DbItem::FromCardCfg(*card));
    // The turn is the 3D card's reveal clip.
    button->Reveal();
    // The list grows by one per card, so equality is met once: with 2 picks allowed the second
    // card grants both, and GrantPicks then empties the list.
    if (picked.Length() == picksAllowed)
        GrantPicks();
}

// Sends the picks under this draw's id with 0 as the last argument (extra draws send 1 and up),
// then either opens the extra draws or locks the table, and lets the frame close.
void GambleMenuFrame::GrantPicks()
{
    // The request takes the picked records and empties the list.
    InventoryRequests::RequestAddCards(&picked, gambleDbId, 0);
    ++grants;
    const int32_t* prices = GetServerCommand()->GetGamblePrices();
    // Extra draws open only outside chests, with a first price of at least -1000 and a card still
    // face down. The cards left stay enabled in that case, which is also what gives them price
    // tags.
    if (prices[0] >= -1000 && !chestMode && cardButtons.Length() > revealed)
        extraDraw = 0;
    else
        for (CardButton* button : cardButtons)
            button->Disable();
    // Frees whatever records are still in the list, so it can be cleared without leaking them.
    for (DbItem* item : picked)
        delete item;
    picked.Clear();
    canClose = 1;
    actionButton->Show();
    // Comes after Show, because SetFocus links the cards to the action button only while that is
    // visible. It ends with the focus on the first place, so the next line moves it to the button.
    SetFocus(nullptr, nullptr);
    focusedItem = actionButton;
}

// The price of the next extra draw, or -1 when none is on offer or all are used. After one
// purchase extraDraw is 1, so the second price is read.
int GambleMenuFrame::ExtraDrawPrice() const
{
    if (extraDraw < 0 || extraDraw >= kExtraDrawCount)
        return -1;
    return GetServerCommand()->GetGamblePrices()[extraDraw];
}

void GambleMenuFrame::OfferExtraDraw(CardButton* button)
{
    using namespace gamble_detail;
    if (extraDraw >= kExtraDrawCount)
        return;
    // Remembered for the confirm callbacks, which receive only the frame; cancelling clears it.
    extraCard = button;
    button->Enable();
    const int price = ExtraDrawPrice();
    const DbPlayerProfile* profile = GetProfile()->GetPlayerProfile();
    MenuManager* manager = MenuManager::GetInstance();
    // Only decides which dialog to show. No money moves until BuyExtraDraw, which checks the
    // balance again.
    if (profile && profile->currencyA >= price)
    {
        char16_t text[kTextUnits];
        WStringFormatChecked(text, kTextUnits, Text(kTextExtraDraw), "d", price);
        manager->ShowConfirmText(text, this, &GambleMenuFrame::OnExtraDrawConfirmed,
                                 &GambleMenuFrame::OnExtraDrawCancelled);
    }
    else
        manager->ShowAlertById(kTextNoMoney);
}

void GambleMenuFrame::OnExtraDrawConfirmed(void* frame)
{
    if (auto* self = static_cast<GambleMenuFrame*>(frame))
        self->BuyExtraDraw();
}

void GambleMenuFrame::OnExtraDrawCancelled(void* frame)
{
    if (auto* self = static_cast<GambleMenuFrame*>(frame))
        self->extraCard = nullptr;
}

// Runs when the player confirms. It takes the price from the local profile at once, sends a list
// holding only the extra card, and then turns that card over.
void GambleMenuFrame::BuyExtraDraw()
{
    if (!extraCard || extraDraw >= kExtraDrawCount || extraDraw < 0)
        return;
    const int price = ExtraDrawPrice();
    DbPlayerProfile* profile = GetProfile()->GetPlayerProfileForUpdate();
    if (!profile || profile->currencyA < price)
    {
        MenuManager::GetInstance()->ShowAlertById(kTextNoMoney);
        return;
    }
    profile->currencyA -= price;
    int32_t& techPoints = GetSettings().statistics.techPoints;
    // Lowered only when it covers the whole price, so this subtraction cannot take it below zero.
    if (techPoints >= price)
        techPoints -= price;
    RefreshCurrencyLabels();
    for (DbItem* item : picked)
        delete item;
    picked.Clear();
    KelvoInventory::Get();
    if (const CardCfg* card = extraCard->GetCard())
        picked.Add(DbItem::FromCardCfg(*card));
    // Must run before the increment below: the first extra draw sends 1, the second 2, while the
    // normal grant sent 0.
    InventoryRequests::RequestAddCards(&picked, gambleDbId, extraDraw + 1);
    ++extraDraw;
    for (DbItem* item : picked)
        delete item;
    picked.Clear();
    extraCard->Reveal();
    extraCard->Disable();
    // With no card remembered, another confirmation returns at the top and charges nothing.
    extraCard = nullptr;
    UnlockAchievement(24);
    // extraDraw has already been raised, so this holds from the third purchase on.
    if (extraDraw > 2)
        UnlockAchievement(25);
}

// Ends a draw that came back empty, or a chest about to be opened. The first closes the frame at
// once unless chestMode is set; a chest stays on screen with its action button.
void GambleMenuFrame::FinishDraw()
{
    finished = 1;
    // Has to be set before the Close below, which returns at once without it.
    canClose = 1;
    actionButton->Show();
    GetServerCommand()->m_drawsAvailable = false;
    if (GarageMenuFrame* garage = GarageMenuFrame::GetInstanceIfAny())
        garage->SetBadgeVisible(false);
    if (!chestMode)
    {
        Close();
        return;
    }
    SetFocus(nullptr, nullptr);
    focusedItem = actionButton;
}

// Clears the table and the cached draw, then leaves in one of two ways: as a normal frame through
// ResetGamble, or as an overlay by closing it and calling the owner's callback.
void GambleMenuFrame::Close()
{
    if (!canClose)
        return;
    ClearTable();
    ResetState();
    InventoryRequests::ClearCachedGamble();
    PlayMenuClickSound();
    if (!overlay)
    {
        ResetGamble();
        return;
    }
    if (MenuManager* manager = MenuManager::GetInstanceIfAny())
        manager->CloseOverlayFrame();
    // Copied and cleared before the call, so the callback runs once and may set a new one without
    // it being wiped afterwards.
    void (*callback)(void*) = onClose;
    void* context = closeContext;
    onClose = nullptr;
    closeContext = nullptr;
    if (callback)
        callback(context);
}

// Drops the draw and navigates away. Close uses it for a normal frame, OnAddCards for code 10, and
// Update when the wait for an online draw runs out.
void GambleMenuFrame::ResetGamble()
{
    extraDraw = -1;
    extraCard = nullptr;
    ClearTable();
    InventoryRequests::ClearCachedGamble();
    ResetState();
    finished = 0;
    MenuManager* manager = MenuManager::GetInstance();
    // Away from the menu screen the menus load first (a plain switch would show them unloaded).
    if (GetCurrentScreen() != MenuScreen::GetInstance())
        ReturnToMenus();
    else if (!manager->history.IsEmpty())
        manager->GoBack();
    else
    {
        // With no history to go back to, the stack is emptied and the main menu becomes the frame.
        manager->ClearStack(true);
        manager->SetFrame(CreateMenuFrame(MenuFrame::FRAME_TYPE_MAIN_MENU));
    }
    actionButton->Hide();
    requestPending = 1;
    GetProfile()->RequestInventory();
}

// Each answer refreshes the currency labels; only code 10 also abandons the draw.
void GambleMenuFrame::OnAddCards(int32_t code)
{
    RefreshCurrencyLabels();
    if (code == 10)
        ResetGamble();
}

void GambleMenuFrame::OnActionPressed(void* frame)
{
    if (auto* self = static_cast<GambleMenuFrame*>(frame))
        self->Close();
}

// Counts quick taps beside the cards to speed up the intro, then passes the press on in either
// case. Cards with flip visuals are tested by HitFlip, others by their rectangle.
bool GambleMenuFrame::OnPointerDown(int px, int py)
{
    // A press on a shown card is its own (the card's hit test turns it over); any other counts as a tap.
    bool onCard = false;
    for (CardButton* card : cardButtons)
        if (card->visible && (card->GetVisuals() && card->flipMode ? card->GetVisuals()->HitFlip(*card, px, py)
                                                                    : card->Contains(px, py, 0, 0)))
        {
            onCard = true;
            break;
        }
    if (!onCard)
    {
        // A tap after a pause restarts the count at 0, so a threshold of 3 would be met by the
        // third quick tap after it. Presses on cards leave the count as it is.
        quickTaps = timeSincePress < kQuickTapSeconds ? quickTaps + 1 : 0;
        timeSincePress = 0.0f;
        if (quickTaps >= kQuickTapsForFastMode)
            fastMode = 1;
    }
    return BaseMenuFrame::OnPointerDown(px, py);
}

// A call without an item, once the shuffle has filled slotOrder, rebuilds the key links between
// the cards and focuses the first place. Other calls go to the base frame.
void GambleMenuFrame::SetFocus(MenuItem* item, MenuItem* root)
{
    const int n = cardButtons.Length();
    if (item || n == 0 || int(slotOrder.size()) < n)
    {
        BaseMenuFrame::SetFocus(item, root);
        return;
    }
    // Maps a place on the table to its card, because after the shuffle card order and place order
    // differ. With slotOrder {2, 0, 1} the first place holds cardButtons[2].
    auto at = [this](int place) -> CardButton* { return cardButtons[slotOrder[size_t(place)]]; };
    for (CardButton* card : cardButtons)
        card->ClearFocusLinks();
    // Left and right run through the places in order and across the row break: with five cards,
    // right from the third place leads to the fourth.
    for (int k = 0; k + 1 < n; ++k)
    {
        at(k)->focusLinks[MENU_DIR_RIGHT] = at(k + 1);
        at(k + 1)->focusLinks[MENU_DIR_LEFT] = at(k);
    }
    auto linkDown = [](MenuItem* upper, MenuItem* lower) {
        upper->focusLinks[MENU_DIR_DOWN] = lower;
        lower->focusLinks[MENU_DIR_UP] = upper;
    };
    if (n == 4)
        linkDown(at(0), at(2));
    else if (n == 5)
    {
        linkDown(at(0), at(3));
        // Places 0 and 1 both lead down to place 3, but an item has one upward link and the later
        // call wins, so up from place 3 goes to place 1.
        linkDown(at(1), at(3));
    }
    if (actionButton->visible)
    {
        actionButton->ClearFocusLinks();
        if (n == 5)
        {
            linkDown(at(3), actionButton);
            linkDown(at(4), actionButton);
        }
        else
            for (int k = 0; k < std::min(n, 3); ++k)
                linkDown(at(k), actionButton);
    }
    focusedItem = at(0);
}

// Advances the sequence one frame: cards shown, turned down, gathered, a pause, then shuffled out.
// The completion checks stand above the steps that start animations, so a step is tested from the
// next frame on and an earlier finished move is not taken for its end.
void GambleMenuFrame::UpdateShuffle()
{
    using namespace gamble_detail;
    const int n = cardButtons.Length();
    if (dealt && introPhase)
    {
        introTime -= FrameTime;
        if (introTime < 0.0f || fastMode)
        {
            introPhase = 0;
            // Turned face down where they lie.
            for (CardButton* card : cardButtons)
            {
                card->Conceal();
                if (CardAnim* anim = FlipAnimOf(card))
                    anim->ShowFlipDownEnd();
            }
        }
    }
    // Fast mode shrinks the gather and shuffle times to a ten-thousandth, so the same steps still
    // run in the same order.
    const float f = fastMode ? 0.0001f : 1.0f;
    if (!dealt || introPhase)
        return;
    auto allDone = [this]() {
        for (CardButton* card : cardButtons)
            if (!card->IsAnimDone())
                return false;
        return true;
    };
    if (gatherStarted && !shuffleStarted && !allGathered)
        allGathered = allDone();
    if (gatherStarted && shuffleStarted && allGathered && !shuffleDone)
    {
        shuffleDone = allDone();
        if (shuffleDone)
            for (CardButton* card : cardButtons)
                if (CardAnim* anim = FlipAnimOf(card))
                    anim->highlight = false;
    }
    // The pause is held at its full length until all cards have gathered and only then counts
    // down.
    if (allGathered)
        shufflePause -= FrameTime;
    else
        shufflePause = kShufflePauseSeconds;
    if (!gatherStarted)
    {
        PlayOnce(kGatherSound);
        for (CardButton* card : cardButtons)
        {
            card->AnimateToTarget(TARGET_DECK, kGatherSeconds * f);
            card->Disable();
        }
        gatherStarted = 1;
    }
    if (allGathered && !shuffleStarted && shufflePause <= 0.0f)
    {
        PlayOnce(kShuffleSound);
        shuffleStarted = 1;
        Random generator;
        generator.SeedFromTime();
        // Draws again until a free place comes up, so each place gets exactly one card. n is at
        // least 1 here, because an empty draw is never dealt; the modulo relies on that.
        std::vector<bool> taken(size_t(n), false);
        slotOrder.assign(size_t(n), 0);
        for (int i = 0; i < n; ++i)
        {
            int r = int((generator.NextU64() >> 32) % uint64_t(n));
            while (taken[size_t(r)])
                r = int((generator.NextU64() >> 32) % uint64_t(n));
            taken[size_t(r)] = true;
            CardButton* card = cardButtons[i];
            card->SetAnimTarget(TARGET_SHUFFLED, float(slots[size_t(r)].x), float(slots[size_t(r)].y));
            card->AnimateToTarget(TARGET_SHUFFLED, kShuffleSeconds * f);
            // Enabled as the shuffle starts, so a card can be picked while it is still moving to
            // its place.
            card->Enable();
            // The second row lies over the first where they meet.
            if (slots[size_t(r)].row == 1)
                card->BringToFront();
            // The inverse of the draw, from place to card: if card 0 draws place 2, slotOrder[2]
            // is 0.
            slotOrder[size_t(r)] = i;
        }
        // slotOrder is complete only now, so this call builds the links in the new order.
        SetFocus(nullptr, nullptr);
    }
}

// Retries a pending draw, then runs either the chest's single reveal or the shuffle sequence, and
// gives up an online draw that does not arrive in time.
void GambleMenuFrame::Update()
{
    BaseMenuFrame::Update();
    timeSincePress += FrameTime;
    if (requestPending && GetServerCommand()->IsWorkerIdle())
        RequestDraw();
    if (chestMode && dealt)
    {
        // A chest turns every card over in the first frame after the deal, once; the last turn grants them.
        if (!chestRevealed && picked.IsEmpty())
        {
            // Set before the loop, since the grant empties picked again and only this flag keeps
            // the chest from opening a second time.
            chestRevealed = 1;
            FinishDraw();
            for (int i = 0; i < cardButtons.Length(); ++i)
                RevealCard(cardButtons[i]);
        }
        return;
    }
    UpdateShuffle();
    cardsPanel->dirty = 1;
    // Runs only while an online draw is awaited. After kWaitSeconds the frame leaves through
    // ResetGamble; waitArmed stays 0 until the next OnEnter, so this happens once per entry.
    if (!dealt && !GetServerCommand()->IsOffline() && !finished && waitArmed)
    {
        waitTime += FrameTime;
        if (waitTime > kWaitSeconds)
        {
            waitArmed = 0;
            ResetGamble();
        }
    }
    UpdateXpBar();
}

// Draws the next extra draw's price over the middle of each card still enabled and visible, which
// leaves out the ones already picked or bought.
void GambleMenuFrame::DrawPriceTags()
{
    using namespace gamble_detail;
    const int price = ExtraDrawPrice();
    if (price < 0 && extraDraw < 0)
        return;
    LoadFont(1);
    CFont* font = GetFont(1);
    if (!font)
        return;
    const DbPlayerProfile* profile = GetProfile()->GetPlayerProfile();
    // A missing profile counts as too little money, so the price is drawn in red.
    const bool short_ = !profile || profile->currencyA < price;
    char16_t text[kTextUnits];
    WStringFormatV(text, kTextUnits, "$%d", price);
    const float pad = 10.0f * SpriteScale;
    for (CardButton* card : cardButtons)
    {
        if (!card->enabled || !card->visible)
            continue;
        const float cx = float(card->x) + float(card->width) / 2.0f;
        const float cy = float(card->y) + float(card->height) / 2.0f;
        int tw = 0, th = 0;
        font->MeasureString(text, &tw, &th, true);
        // Padding goes on both sides: a 60 x 20 text with a pad of 10 gets an 80 x 40 box, centred
        // on the card like the text.
        const float w = float(tw) + 2.0f * pad;
        const float h = float(th) + 2.0f * pad;
        if (CLib2D* lib = CLib2D::GetInstance())
            lib->FillRectAlone(cx - w / 2.0f, cy - h / 2.0f, w, h, kPriceBox[0], kPriceBox[1], kPriceBox[2],
                               kPriceBox[3]);
        // Saved and restored around the text, so the red or white does not carry over to later
        // drawing with this font.
        font->PushAttributes();
        font->SetColor(short_ ? kRed : kWhite);
        font->DrawString(text, cx, cy, TEXT_CENTER_X | TEXT_CENTER_Y);
        font->PopAttributes();
    }
}

// Paints the table picture first, then the child controls, and the price tags and pick text last
// so they lie on top.
void GambleMenuFrame::Draw()
{
    using namespace gamble_detail;
    if (CSprite* table = GetSprite(kTableSprite, false, false))
        table->DrawFrameStretched(0, x, y, width, height);
    MenuFrame::Draw();
    if (!dealt && !GetServerCommand()->IsOffline() && !finished)
        DrawMenuBackground(false, 0.0f, -50.0f * SpriteScale, 1.0f);
    LoadFont(0);
    CFont* font = GetFont(0);
    if (!font)
        return;
    // The finished notice replaces price tags and pick text; in an overlay the notice itself is
    // left out.
    if (finished)
    {
        if (!overlay)
        {
            font->PushAttributes();
            font->SetColor(kRed);
            font->DrawStyledString(Text(kTextFinished), float(ScreenWidth) / 2.0f, float(ScreenHeight) / 2.0f,
                             TEXT_CENTER_X | TEXT_CENTER_Y);
            font->PopAttributes();
        }
        canClose = 1;
        return;
    }
    if (extraDraw >= 0 && extraDraw < kExtraDrawCount)
        DrawPriceTags();
    if (picksAllowed == 0 || picksAllowed == picked.Length() || chestMode)
        return;
    char16_t text[kTextUnits];
    // With 3 picks allowed the text gives the total 3 until two cards are turned, then asks for
    // one, then says all are picked. That last text remains after the grant, because picked is
    // empty again while revealed keeps its count.
    if (picksAllowed == 1)
        WStringFormatV(text, kTextUnits, "%w", Text(kTextPickOne));
    else if (revealed >= picksAllowed)
        WStringFormatV(text, kTextUnits, "%w", Text(kTextAllPicked));
    else if (picksAllowed - revealed == 1)
        WStringFormatV(text, kTextUnits, "%w", Text(kTextPickOne));
    else
        WStringFormatChecked(text, kTextUnits, Text(kTextPickCount), "d", picksAllowed);
    font->PushAttributes();
    font->SetColor(kWhite);
    const int top = topBar ? topBar->height : 0;
    font->DrawString(text, 20.0f * SpriteScale, float(top) + float(font->GetSpaceHeight()), TEXT_BOTTOM);
    font->PopAttributes();
}
