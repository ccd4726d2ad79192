// The market: its bands of offers, the chest tiles, the purchase confirmation panel and the purchases.
#include "Menus/MarketMenuFrame.h"

#include "Game/Configs/CardCfg.h"
#include "Game/PlayerData/AnalyticsParams.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/AccountMenuFrames.h"
#include "Menus/CardsDisplayMenuFrame.h"
#include "Menus/MenuNavigation.h"
#include "Menus/TankAssembleMenuFrame.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameUpdate/PlayerRequests.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Sound/GameSounds.h"
#include "SDK/Sound/SoundSource.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/Clock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace market_detail
{
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
constexpr uint8_t kUnaffordable[4] = {204, 68, 68, 255};
constexpr uint8_t kAffordable[4] = {68, 204, 68, 255};
constexpr uint8_t kWarning[4] = {255, 0, 0, 255};
constexpr uint8_t kWhite[4] = {255, 255, 255, 255};

const char16_t* Text(int id)
{
    return MenuManager::TextOfId(id);
}

std::u16string Number(int value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// "$%d" of a price, empty for 0.
void PriceText(int32_t price, char16_t* out, int capacity)
{
    if (capacity <= 0)
        return;
    // Terminated first, so a price of 0 leaves an empty string, which ChestHolder::Draw takes as
    // no price to draw.
    out[0] = 0;
    if (price != 0)
        WStringFormatV(out, capacity, "$%d", price);
}

// The band height of the market's layout (the card previews share it).
int BandHeight()
{
    // Must give the same height as the band in BuildLayout, since the confirmation panel sizes its
    // card preview from it. At scale 1 on a screen 720 high: (720 - 80) / 3 = 213, the odd pixel
    // dropped.
    const int top = int(SpriteScale * 80.0f);
    return (ScreenHeight - top) / 3;
}

bool SameCard(const DbMarketEntry& a, const DbMarketEntry& b)
{
    return a.id == b.id && a.level == b.level && a.quality == b.quality;
}
} // namespace market_detail

// Makes a deep copy that the caller owns; null gives null, so callers can pass an empty selection
// through. The fields are copied one by one, so a field added to DbMarketEntry has to be added
// here too.
DbMarketEntry* CopyMarketEntry(const DbMarketEntry* entry)
{
    if (!entry)
        return nullptr;
    auto* copy = new DbMarketEntry();
    copy->isCard = entry->isCard;
    copy->id = entry->id;
    copy->quality = entry->quality;
    copy->seed = entry->seed;
    copy->level = entry->level;
    if (entry->chestName)
    {
        // The name gets a buffer of its own, so the copy outlives the source entry; n + 1 takes
        // the terminator along.
        const size_t n = strlen(entry->chestName);
        copy->chestName = new char[n + 1];
        memcpy(copy->chestName, entry->chestName, n + 1);
    }
    copy->chestNumber = entry->chestNumber;
    copy->price = entry->price;
    copy->bgFrame = entry->bgFrame;
    copy->cardCount = entry->cardCount;
    for (int q = 0; q < 5; ++q)
        copy->qualityCounts[q] = entry->qualityCounts[q];
    return copy;
}

int32_t MarketCurrency()
{
    return GetSettings().statistics.techPoints;
}

// --- ChestHolder ---------------------------------------------------------------------------------------------

ChestHolder::ChestHolder(float tileScale, const DbMarketEntry* offer)
    : MenuPanel(14, -1, nullptr, MENU_LAYOUT_ROW), scale(tileScale)
{
    sizeMode = MENU_SIZE_FIXED;
    vScrollEnabled = hScrollEnabled = 0;
    width = height = 0;
    SetEntry(offer);
    // A tile made without an offer, like the panel's preview, gets no tap button and so can't take
    // the focus through one. The button copies width and height, so SetEntry must have run before.
    if (entry)
    {
        // Invisible, the size of the tile: it takes the taps and the controller focus.
        tapButton = new SpriteButton(u"", nullptr);
        tapButton->anchorMode = MENU_ANCHOR_OFFSET;
        tapButton->baseX = tapButton->baseY = 0;
        tapButton->fixedWidth = tapButton->width = width;
        tapButton->fixedHeight = tapButton->height = height;
        tapButton->focusable = 1;
        tapButton->interactive = 1;
        tapButton->userData = this;
        tapButton->onClick = &ChestHolder::OnTapButton;
        AddItem(tapButton);
    }
}

ChestHolder::~ChestHolder()
{
    delete entry;
}

// Replaces the tile's offer and works out its measures again. The old entry is deleted before the
// copy is taken, so offer must not be the tile's own entry.
void ChestHolder::SetEntry(const DbMarketEntry* offer)
{
    delete entry;
    entry = CopyMarketEntry(offer);
    cardScale = scale;
    rightMargin = 10.0f * SpriteScale * scale;
    cardCount = entry ? entry->cardCount : 0;
    market_detail::PriceText(entry ? entry->price : 0, priceText, kPriceBytes);
    cardWidth = cardHeight = 0.0f;
    CSprite* sheet = GetSprite(kSprite, false, false);
    if (sheet)
    {
        int w = 0, h = 0;
        sheet->GetFrameSize(kCardBackFrame, &w, &h);
        cardWidth = float(w) * scale;
        cardHeight = float(h) * scale;
    }
    // Without a picture frame the tile keeps the size it had. With one, a frame of 200 by 140 at a
    // scale of 0.5 gives a tile of 100 by 70.
    if (entry && entry->bgFrame >= 1 && sheet)
    {
        // The chest's picture, scaled, gives the tile its size.
        SetBackgroundSprite(kSprite);
        SetScaledFrame(entry->bgFrame);
        int w = 0, h = 0;
        sheet->GetFrameSize(entry->bgFrame, &w, &h);
        width = int(float(w) * scale);
        height = int(float(h) * scale);
        fixedSize = 1;
    }
    if (tapButton)
    {
        tapButton->fixedWidth = tapButton->width = width;
        tapButton->fixedHeight = tapButton->height = height;
    }
}

void ChestHolder::OnTapButton(void* tile)
{
    static_cast<ChestHolder*>(tile)->Tap();
}

// Needs both the callback and its context; a tile that was given neither, such as the preview in
// the confirmation panel, takes the tap without effect. The entry handed on stays the tile's, so
// the receiver copies what it wants to keep.
void ChestHolder::Tap()
{
    if (onTap && context)
        onTap(context, entry, this);
}

bool ChestHolder::OnPointerDown(int px, int py)
{
    if (!Contains(px, py, 0, 0))
        return false;
    Tap();
    return true;
}

// A price equal to the balance is affordable, the same rule as in SetOffer and ConfirmPurchase:
// 100 against 100 gives the affordable colour, 101 the other.
void ChestHolder::PriceColour(int32_t price, int32_t currency, uint8_t out[4])
{
    memcpy(out, price > currency ? market_detail::kUnaffordable : market_detail::kAffordable, 4);
}

// Works out the centre, frame and turn of each card from the tile's position and the counts. Draw
// calls it anew each time, so nothing has to be updated when the tile moves. Cards are added in
// drawing order, so later ones lie on top.
void ChestHolder::ComputeCardPlaces(Array<CardPlace>& out) const
{
    out.Clear();
    if (!entry)
        return;
    const float s = SpriteScale;
    const int* q = entry->qualityCounts;
    const int n = entry->cardCount;
    int known = 0;
    for (int i = 0; i < 5; ++i)
        known += std::max(0, q[i]);
    // Cards whose quality is not given are shown as backs. With cardCount 10 and counts 0, 3, 1,
    // 0, 0, known is 4 and rest 6; counts adding up to more than cardCount give a rest of 0.
    const int rest = std::max(0, n - known);
    const float tx = float(x), ty = float(y), tw = float(width), th = float(height);
    // The first frame (of 15..19) whose count is left, that count taken; -1 when none is left.
    const auto take = [](int counts[5])
    {
        for (int f = 0; f < 5; ++f)
            if (counts[f] > 0)
            {
                --counts[f];
                return f;
            }
        return -1;
    };
    if (entry->chestNumber == 2)
    {
        // Stacked: the unknown cards as a pile of backs on the right, the known ones in a row on the left.
        int backs = rest;
        // At least three cards are kept for the row. With 10 cards of which 1 is known, rest is 9
        // and n - rest is 1, so backs becomes 7 and the other two unknown cards go to the row
        // through counts[0]. With fewer than three cards the clamp below makes the pile empty.
        if (n - rest < 3)
            backs = n - 3;
        backs = std::max(0, backs);
        float x0 = tx + tw - rightMargin - cardWidth;
        float y0 = ty + s * 10.0f + (backs > 1 ? cardHeight * 5.0f * 0.05f : 0.0f);
        // The whole pile spreads over a quarter of a card's width, however many backs it has: 6
        // backs give a step of 0.05. One back needs no step, and the test also avoids a division
        // by zero.
        const float step = backs > 1 ? 0.25f / float(backs - 1) : 0.0f;
        for (int i = 0; i < backs; ++i)
        {
            out.Add({kCardBackFrame, x0 + cardWidth / 2.0f, y0 + cardHeight / 2.0f, 0.0f});
            x0 -= step * cardWidth;
            y0 -= step * cardWidth;
        }
        int counts[5] = {std::max(0, rest - backs), std::max(0, q[1]), std::max(0, q[2]), std::max(0, q[3]),
                         std::max(0, q[4])};
        float px = tx + s * 100.0f, py = ty + s * 10.0f;
        for (int i = 0; i < n - backs; ++i)
        {
            const int f = take(counts);
            if (f < 0)
                break;
            out.Add({kCardBackFrame + f, px + cardWidth / 2.0f, py + cardHeight / 2.0f, -16.0f});
            px -= 0.75f * cardWidth;
            py -= s * 10.0f;
        }
        return;
    }
    // Fanned: every card along an arc rising to the left of the tile.
    int counts[5] = {std::max(0, q[0]) + rest, std::max(0, q[1]), std::max(0, q[2]), std::max(0, q[3]),
                     std::max(0, q[4])};
    const float x0 = tx + tw - s * 20.0f * scale - cardWidth;
    const float y0 = ty + th + s * 30.0f * scale;
    // The first card stands at the right, unturned and highest, 1.3 tile heights above y0; later
    // ones move left, sink and tilt further. For i = 5 of 10, t is 0.5, p about 0.44, the lift
    // about 1.17 tile heights and the turn -20 degrees. As i stays below n, t never reaches 1 and
    // the division never meets n = 0.
    for (int i = 0; i < n; ++i)
    {
        const int f = take(counts);
        if (f < 0)
            break;
        const float t = float(i) / float(n);
        const float p = std::pow(t, 1.2f);
        const float cx = x0 - (tw - s * 40.0f) * p + cardWidth / 2.0f;
        const float cy = y0 - std::sqrt(std::max(0.0f, 1.0f - p * p)) * th * 1.3f + cardHeight / 2.0f;
        out.Add({kCardBackFrame + f, cx, cy, -40.0f * t});
    }
}

void ChestHolder::Draw()
{
    MenuPanel::Draw();
    CLib2D* lib = CLib2D::GetInstance();
    // Controller focus sits on the invisible button, so the tile itself draws the pulsing red
    // highlight; the clamp keeps the float within what uint8_t can hold.
    if (tapButton && FocusedMenuItem == tapButton && lib)
        lib->FillRectAlone(float(x), float(y), float(width), float(height), 255, 0, 0,
                           uint8_t(std::clamp(float(FocusPulse[0]) * alpha, 0.0f, 255.0f)));
    if (entry)
        if (CSprite* sheet = GetSprite(kSprite, false, false))
        {
            Array<CardPlace> places;
            ComputeCardPlaces(places);
            // The sheet is shared by everything that draws from it, so its scale is put back to 1
            // after the cards.
            sheet->scaleX = sheet->scaleY = cardScale;
            for (const CardPlace& place : places)
            {
                // Frames turn about their top-left corner: place that corner so the centre lands where asked.
                const float a = place.degrees * market_detail::kDegToRad;
                // At 90 degrees, for example, the corner is hh right of the centre and hw above
                // it.
                const float hw = cardWidth / 2.0f, hh = cardHeight / 2.0f;
                const float ox = place.x - (hw * std::cos(a) - hh * std::sin(a));
                const float oy = place.y - (hw * std::sin(a) + hh * std::cos(a));
                sheet->DrawFrame(ox, oy, place.frame, a, 0, true, false, false);
            }
            sheet->scaleX = sheet->scaleY = 1.0f;
        }
    if (priceText[0])
        if (CFont* font = GetFont(0))
        {
            if (lib)
                lib->Flush(4);
            uint8_t colour[4];
            PriceColour(entry ? entry->price : 0, MarketCurrency(), colour);
            font->SetColor(colour);
            font->DrawString(priceText, float(x) + float(width) - SpriteScale * 10.0f * scale,
                             float(y) + float(height) - SpriteScale * 5.0f * scale, TEXT_RIGHT | TEXT_BOTTOM);
            if (lib)
                lib->Flush(4);
            // The colour would otherwise stay on the shared font for whatever is drawn next with
            // it.
            font->SetColor(market_detail::kWhite);
        }
}

// --- PurchaseConfirmationPanel --------------------------------------------------------------------------------

PurchaseConfirmationPanel::PurchaseConfirmationPanel()
    : MenuPanel(14, -1, 0, MENU_LAYOUT_COLUMN, int(SpriteScale * 700.0f), int(SpriteScale * 400.0f))
{
    const float s = SpriteScale;
    SetStretchedFrame(109);
    sizeMode = MENU_SIZE_FIXED;
    vScrollEnabled = hScrollEnabled = 0;
    const auto place = [this](MenuItem* item, int bx, int by, uint32_t align)
    {
        item->anchorMode = MENU_ANCHOR_OFFSET;
        item->baseX = bx;
        item->baseY = by;
        item->flags = align;
        AddItem(item);
    };
    titleLabel = new SpriteLabel(0, kTextTitle, nullptr, 0);
    place(titleLabel, width / 2, int(s * 20.0f), MENU_ALIGN_HCENTER | MENU_ALIGN_TOP);

    confirmButton = new ResizableButton(kTextConfirm);
    cancelButton = new ResizableButton(kTextCancel);
    for (ResizableButton* button : {confirmButton, cancelButton})
    {
        button->SetStyle(14, 3, 4, 5, 1);
        button->UpdateSize();
        button->userData = this;
        button->focusable = 1;
    }
    // The same size: the wider of the two.
    const int wide = std::max(confirmButton->width, cancelButton->width);
    for (ResizableButton* button : {confirmButton, cancelButton})
    {
        button->minWidth = wide;
        button->UpdateSize();
    }
    confirmButton->onClick = &PurchaseConfirmationPanel::OnConfirm;
    cancelButton->onClick = &PurchaseConfirmationPanel::OnCancel;
    const int buttonY = int(float(height) - s * 30.0f);
    place(cancelButton, width / 4, buttonY, MENU_ALIGN_HCENTER | MENU_ALIGN_BOTTOM);
    place(confirmButton, int(float(width) * 3.0f / 4.0f), buttonY, MENU_ALIGN_HCENTER | MENU_ALIGN_BOTTOM);

    cardPreview = new CardButton(CardButton::kCardSprite, CardButton::kBackFrame, nullptr);
    cardPreview->SetCard(nullptr);
    // Sized before underCard is worked out below, because the price and the warning are placed
    // from the preview's bottom edge.
    cardPreview->SetTileHeight(float(market_detail::BandHeight()) * 0.65f);
    cardPreview->interactive = 0;
    cardPreview->focusable = 0;
    place(cardPreview, int(s * 100.0f), int(s * 100.0f), MENU_ALIGN_LEFT | MENU_ALIGN_TOP);

    chestPreview = new ChestHolder(1.0f, nullptr);
    place(chestPreview, int(s * 100.0f), int(s * 100.0f), MENU_ALIGN_LEFT | MENU_ALIGN_TOP);

    descriptionLabel = new SpriteLabel(0, u"dummy", nullptr, 0);
    place(descriptionLabel, width / 2, int(s * 100.0f), MENU_ALIGN_LEFT | MENU_ALIGN_TOP);

    const int underCard = int(float(cardPreview->baseY + cardPreview->height) + s * 10.0f);
    priceLabel = new SpriteLabel(0, u"$000000", nullptr, 0);
    place(priceLabel, cardPreview->baseX + cardPreview->width / 2, underCard, MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER);
    priceLabel->Hide();

    warningLabel = new SpriteLabel(0, kTextNotEnough, nullptr, 0);
    warningLabel->SetColor(market_detail::kWarning);
    place(warningLabel, descriptionLabel->baseX, underCard, MENU_ALIGN_LEFT | MENU_ALIGN_VCENTER);
    warningLabel->Hide();
    cardPreview->Hide();
    chestPreview->Hide();
}

PurchaseConfirmationPanel::~PurchaseConfirmationPanel()
{
    delete offer;
}

// Builds the intro for chest numbers 1 and 2, a line for each quality with a count, and a last
// line for cards whose quality is not given. For cardCount 5 and counts 0, 3, 1, 0, 0 the sum is
// 4, so the text for one more card closes the list; a cardCount of 10 would give a 6 and the text
// for several.
std::u16string PurchaseConfirmationPanel::ChestDescription(const DbMarketEntry& chest)
{
    std::u16string text;
    if (chest.chestNumber == 1)
        text = std::u16string(market_detail::Text(kTextChestOne)) + u"\n\n";
    else if (chest.chestNumber == 2)
        text = std::u16string(market_detail::Text(kTextChestTwo)) + u"\n\n";
    // Summed in 64 bits so that large counts can't overflow; the rest is capped below because
    // Number takes an int.
    int64_t sum = 0;
    for (int q = 0; q < 5; ++q)
    {
        const int count = chest.qualityCounts[q];
        if (count == 0)
            continue;
        text += u"\n" + market_detail::Number(count) + u" " + market_detail::Text(kQualityTexts[q]) + u"\n";
        sum += count;
    }
    if (sum < chest.cardCount)
    {
        const int64_t rest = chest.cardCount - sum;
        if (rest >= 2)
            text += u"\n" + market_detail::Number(int(std::min<int64_t>(rest, INT32_MAX))) + u" " +
                    market_detail::Text(kTextMoreCards) + u"\n";
        else if (rest == 1)
            text += std::u16string(u"\n") + market_detail::Text(kTextOneMoreCard);
    }
    return text;
}

// Fills the panel for an offer, or empties it for null; it neither shows nor hides the panel
// itself, which is left to the caller. The copy is taken before the old offer is deleted, so
// passing the panel's own offer works.
void PurchaseConfirmationPanel::SetOffer(const DbMarketEntry* shown)
{
    const float s = SpriteScale;
    DbMarketEntry* copy = CopyMarketEntry(shown);
    delete offer;
    offer = copy;
    cardPreview->Hide();
    chestPreview->Hide();
    if (!offer)
        return;
    if (offer->isCard)
    {
        CardCfg card;
        card.SetCardId(offer->id);
        card.quality = offer->quality;
        card.level = offer->level;
        card.seed = 0;
        if (card.cardData)
        {
            cardPreview->SetCard(&card);
            cardPreview->Reveal();
            cardPreview->priceMode = CardButton::PRICE_CARD;
            cardPreview->priceOverride = offer->price;
            cardPreview->Show();
        }
        titleLabel->SetTextId(kTextCardTitle);
        titleLabel->UpdateSize();
        descriptionLabel->SetWrappedTextById(kTextCardDescription, int(float(width / 2) - s * 100.0f));
    }
    else
    {
        chestPreview->SetEntry(offer);
        chestPreview->Show();
        // A chest after a card offer must not keep the card's title.
        titleLabel->SetTextId(kTextTitle);
        titleLabel->UpdateSize();
        // A chest's text may use the full right half of the panel, where the label starts; a
        // card's is wrapped 100 scaled pixels narrower, so at 250 instead of 350 at scale 1.
        descriptionLabel->SetWrappedText(ChestDescription(*offer).c_str(), width / 2);
    }
    char16_t price[ChestHolder::kPriceBytes];
    WStringFormatV(price, ChestHolder::kPriceBytes, "$%d", offer->price);
    priceLabel->SetText(price);
    if (offer->price > MarketCurrency())
    {
        warningLabel->Show();
        confirmButton->Disable();
        confirmButton->alpha = 0.5f;
        // The warning sits under the description, so this must come after the text has been
        // wrapped and its height is known.
        warningLabel->baseY = int(float(descriptionLabel->baseY + descriptionLabel->height) + s * 20.0f);
    }
    else
    {
        confirmButton->Enable();
        confirmButton->alpha = 1.0f;
        warningLabel->Hide();
    }
}

// Left and right both lead to the other button, so the focus goes back and forth between the two.
// Clearing first drops links to items behind the panel.
void PurchaseConfirmationPanel::LinkButtons()
{
    confirmButton->ClearFocusLinks();
    cancelButton->ClearFocusLinks();
    for (int direction : {MENU_DIR_LEFT, MENU_DIR_RIGHT})
    {
        confirmButton->focusLinks[direction] = cancelButton;
        cancelButton->focusLinks[direction] = confirmButton;
    }
}

void PurchaseConfirmationPanel::Draw()
{
    if (CLib2D* lib = CLib2D::GetInstance())
        lib->FillRectAlone(0.0f, 0.0f, float(ScreenWidth), float(ScreenHeight), 25, 25, 25, 205);
    MenuPanel::Draw();
}

void PurchaseConfirmationPanel::OnConfirm(void*)
{
    // The purchase uses the frame's selectedOffer, not the panel's copy, so the two have to be set
    // together, as SelectOffer does.
    GetMarketMenuFrame()->ConfirmPurchase();
    if (SoundSourceBuffered* cash = GetGameSource(GAME_SOURCE_CASH_RECEIVED))
        cash->Play();
}

void PurchaseConfirmationPanel::OnCancel(void* context)
{
    auto* panel = static_cast<PurchaseConfirmationPanel*>(context);
    panel->SetOffer(nullptr);
    panel->Hide();
    // The market's selected offer stays as it was.
    MarketMenuFrame* market = GetMarketMenuFrame();
    market->SetFocus(market->backButton, nullptr);
}

// --- MarketMenuFrame -----------------------------------------------------------------------------------------

MarketMenuFrame* GetMarketMenuFrame()
{
    return MarketMenuFrame::GetInstance();
}
MarketMenuFrame* MarketMenuFrame::GetInstance()
{
    return MenuFrameSingleton<MarketMenuFrame>::Get();
}
MarketMenuFrame* MarketMenuFrame::GetInstanceIfAny()
{
    return MenuFrameSingleton<MarketMenuFrame>::GetIfAny();
}
void MarketMenuFrame::ReleaseInstance()
{
    MenuFrameSingleton<MarketMenuFrame>::Release(this);
}

MarketMenuFrame::MarketMenuFrame() : BaseMenuFrame("MarketMenuFrame", kTypeMarket, true)
{
    coversScene = 1; // a full page over the hangar
    if (dimOverlay)
        dimOverlay->Show();
    ShowBackButton();
    if (title)
        title->Hide();
    if (bottomBar)
        bottomBar->Hide();
    BuildLayout();
    BuildTopBar();
    if (levelButton)
        levelButton->Hide();
    // Registered last, when the bands and buttons the answers work on exist; the destructor takes
    // the listener off first for the same reason.
    GetProfile()->AddInvListener(this);
}

MarketMenuFrame::~MarketMenuFrame()
{
    GetProfile()->RemoveInvListener(this);
    for (DbMarketEntry* entry : cardOfferEntries)
        delete entry;
    cardOfferEntries.Clear();
    delete selectedOffer;
    selectedOffer = nullptr;
    // The tiles themselves are children of the bands and go with them.
    chestHolders.Clear();
    cardOffers.Clear();
}

void MarketMenuFrame::BuildLayout()
{
    const float s = SpriteScale;
    const int W = ScreenWidth, H = ScreenHeight;
    const int top = int(s * 80.0f);
    const int band = (H - top) / 3;
    // Index order runs from top to bottom and is shared with the titles array below. At scale 1 on
    // a screen 720 high the bands start at 80, 293 and 506.
    MenuPanel** bands[3] = {&chestBand, &specialChestBand, &cardBand};
    for (int i = 0; i < 3; ++i)
    {
        auto* panel = new MenuPanel(kBandSprite, kBandFrame, 0, MENU_LAYOUT_ROW, W, band);
        panel->SetStretchedFrame(kBandFrame);
        panel->anchorMode = MENU_ANCHOR_OFFSET;
        panel->baseX = 0;
        panel->baseY = top + i * band;
        panel->vScrollEnabled = 0;
        // Room for the band's title, which stands 20 scaled pixels below the band's top;
        // FillOffers also subtracts padY when it fits the chest tiles.
        panel->padY = i < 2 ? int(s * 70.0f) : int(s * 60.0f);
        if (i == 2)
        {
            panel->marginX = panel->marginY = int(s * 4.0f);
            panel->spacingX = int(s * 4.0f);
        }
        AddItem(panel);
        panel->SetSlideTargetsEx(0.0f, float(panel->baseY), float(W), float(panel->baseY));
        *bands[i] = panel;
    }

    regenLabel = new SpriteLabel(0, u"00:00:00", nullptr, 0);
    regenLabel->anchorMode = MENU_ANCHOR_OFFSET;
    regenLabel->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_TOP;
    regenLabel->baseX = int(float(cardBand->width) - s * 6.0f);
    regenLabel->baseY = int(float(cardBand->baseY) + s * 25.0f);
    AddItem(regenLabel);
    regenLabel->Hide();
    regenLabel->SetSlideTargetsEx(float(regenLabel->baseX), float(regenLabel->baseY), float(W) + s * 300.0f,
                                  float(regenLabel->baseY));

    const int titles[3] = {kTextChests, kTextSpecialChests, kTextCards};
    for (int i = 0; i < 3; ++i)
    {
        MenuPanel* panel = *bands[i];
        auto* label = new SpriteLabel(1, titles[i], nullptr, 0);
        label->anchorMode = MENU_ANCHOR_FIXED;
        label->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
        label->baseX = panel->width / 2;
        label->baseY = int(float(panel->baseY) + s * 20.0f);
        AddItem(label);
        label->SetSlideTargetsEx(float(label->baseX), float(label->baseY), float(width + label->width / 2),
                                 float(label->baseY));
        bandTitles[i] = label;
    }

    noCardsLabel = new SpriteLabel(1, kTextNoCards, nullptr, 0);
    noCardsLabel->anchorMode = MENU_ANCHOR_OFFSET;
    noCardsLabel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    noCardsLabel->baseX = cardBand->width / 2;
    noCardsLabel->baseY = cardBand->height / 2;
    cardBand->AddItem(noCardsLabel);

    const auto makeButton = [this](int textId, MenuCallback onClick)
    {
        auto* button = new ResizableButton(textId);
        button->textAlign = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
        button->SetStyle(14, 3, 4, 5, 1);
        button->UpdateSize();
        snprintf(button->name, sizeof(button->name), "%s", "SelectionOkButton");
        button->userData = this;
        button->onClick = onClick;
        button->anchorMode = MENU_ANCHOR_OFFSET;
        return button;
    };
    captionButton = makeButton(kTextCaption, &MarketMenuFrame::OnCaptionPressed);
    captionButton->baseX = cardBand->width / 2 - captionButton->width / 2;
    captionButton->baseY = topBar ? topBar->height : 0;
    AddItem(captionButton);
    captionButton->Hide();
    buyChestButton = makeButton(kTextBuyChest, &MarketMenuFrame::OnBuyChestPressed);
    buyChestButton->baseX = specialChestBand->width / 2 - buyChestButton->width / 2;
    buyChestButton->baseY = H - buyChestButton->height;
    AddItem(buyChestButton);
    buyChestButton->Hide();

    confirmPanel = new PurchaseConfirmationPanel();
    confirmPanel->anchorMode = MENU_ANCHOR_OFFSET;
    confirmPanel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    confirmPanel->baseX = W / 2;
    confirmPanel->baseY = H / 2;
    AddItem(confirmPanel);
    BringChildToFront(confirmPanel);
    PrioritizeChildInput(confirmPanel);
    confirmPanel->Hide();
}

void MarketMenuFrame::RequestOffers()
{
    PlayerRequests::GetInstance();
    PlayerRequests::RequestGenericInfo();
    ++genericInfoRequests;
}

// Also called by Update when the countdown runs out, so it must work on a page already open. The
// old tiles stay until the answer comes, since FillOffers clears them, and the waiting flag is set
// before the request goes out so that the answer can clear it.
void MarketMenuFrame::OnEnter()
{
    BaseMenuFrame::OnEnter();
    ShowBackButton();
    waitingForOffers = 1;
    waitTime = 0.0f;
    confirmPanel->Hide();
    RequestOffers();
    UpdateXpBar();
    SetFocus(backButton, nullptr);
}

// Puts the page back to its empty state: tiles, panel and waiting flags go, so no timeout is left
// over for the next visit. selectedOffer stays until the next FillOffers or SelectOffer, or the
// destructor, frees it. The inventory is asked for again because a purchase may have changed it.
void MarketMenuFrame::OnLeave()
{
    HideBackButton();
    ClearOffers();
    confirmPanel->SetOffer(nullptr);
    confirmPanel->Hide();
    captionButton->Hide();
    buyChestButton->Hide();
    captionButton->SetTextId(kTextCaption);
    buyChestButton->SetTextId(kTextBuyChest);
    waitTime = 0.0f;
    waitingForOffers = waitingForPurchase = 0;
    GetProfile()->RequestInventory();
}

// Each tile is taken off its band, then forgotten by the frame, then deleted, so neither keeps a
// pointer to a freed item. Chest tiles can sit in either chest band, hence the way through the
// parent.
void MarketMenuFrame::ClearOffers()
{
    for (ChestHolder* tile : chestHolders)
    {
        if (tile->parent)
            static_cast<MenuContainer*>(tile->parent)->RemoveChild(tile);
        ForgetItem(tile);
        delete tile;
    }
    chestHolders.Clear();
    for (int i = cardOffers.Length() - 1; i >= 0; --i)
    {
        CardButton* tile = cardOffers[i];
        cardBand->RemoveChild(tile);
        ForgetItem(tile);
        delete tile;
    }
    cardOffers.Clear();
    for (DbMarketEntry* entry : cardOfferEntries)
        delete entry;
    cardOfferEntries.Clear();
    // Has to go too: FillOffers counts the band's children to space the tiles, and a leftover
    // spacer would count as one.
    if (specialSpacer)
    {
        specialChestBand->RemoveChild(specialSpacer);
        delete specialSpacer;
        specialSpacer = nullptr;
    }
}

void MarketMenuFrame::OnGenericInfo()
{
    MenuManager* manager = MenuManager::GetInstanceIfAny();
    // An answer can arrive while another frame is shown; it is ignored then, and OnEnter asks
    // again on the next visit.
    if (!manager || manager->GetCurrentFrame() != this)
        return;
    FillOffers();
}

// Rebuilds the bands from the client's current offers. Card entries pass from the offers array to
// cardOfferEntries, whose indices match cardOffers; chest tiles make copies of their own, so what
// is left in the array is freed at the end.
void MarketMenuFrame::FillOffers()
{
    const float s = SpriteScale;
    delete selectedOffer;
    selectedOffer = nullptr;
    confirmPanel->SetOffer(nullptr);
    confirmPanel->Hide();
    waitingForOffers = 0;
    // Copies of the offers, taken under the data lock: the cache is the worker's to replace.
    Array<DbMarketEntry*> offers;
    ServerCommand* client = GetServerCommand();
    {
        // Held only while copying; regenTime is read under the same lock so that it belongs to the
        // offers copied. The tiles are built after the lock is released.
        CriticalSectionLock lock(client->GetDataLock());
        regenTime = client->GetMarketRegenTime();
        for (DbMarketEntry* entry : client->GetMarketEntries())
            if (entry)
                offers.Add(CopyMarketEntry(entry));
    }
    ClearOffers();

    const int tileHeight = int(float(cardBand->height) * 0.65f);
    // A reference, so that setting entry to null further down empties the array's slot. A card
    // skipped for lack of card data keeps its slot and is freed with the chests' entries.
    for (DbMarketEntry*& entry : offers)
    {
        if (!entry->isCard)
            continue;
        CardCfg card;
        card.SetCardId(entry->id);
        card.quality = entry->quality;
        card.level = entry->level;
        card.seed = 0;
        if (!card.cardData)
            continue; // a card without card data is not offered
        auto* tile = new CardButton(CardButton::kCardSprite, CardButton::kBackFrame, nullptr);
        tile->SetCard(&card);
        tile->Reveal();
        tile->SetTileHeight(float(tileHeight));
        tile->priceMode = CardButton::PRICE_CARD;
        tile->priceOverride = entry->price;
        tile->focusable = 1;
        tile->userData = this;
        tile->onClickSender = &MarketMenuFrame::OnCardOfferPressed;
        cardBand->AddItem(tile);
        cardOffers.Add(tile);
        cardOfferEntries.Add(entry);
        entry = nullptr; // the tile's now
    }

    if (!cardOffers.IsEmpty())
    {
        noCardsLabel->Hide();
        regenLabel->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_TOP;
        regenLabel->baseX = int(float(cardBand->width) - s * 30.0f);
        regenLabel->baseY = int(float(cardBand->baseY) + s * 25.0f);
    }
    else
    {
        noCardsLabel->Show();
        regenLabel->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
        regenLabel->baseX = cardBand->width / 2;
        regenLabel->baseY = int(float(cardBand->baseY + cardBand->height / 2) + s * 65.0f);
    }
    regenLabel->UpdateSize();

    for (DbMarketEntry* entry : offers)
    {
        if (!entry || entry->isCard)
            continue;
        float tileScale = 1.0f;
        const float room = float(chestBand->height - chestBand->padY);
        // Shrinks the tiles on low screens. At scale 1 and a height of 600 the band is 173 high
        // and room is 103, less than 132, so the scale is 103 / 140, about 0.74; at 720 room is
        // 143 and the scale stays 1. Both chest bands have the same height and padding, so one
        // test serves both.
        if (s * 132.0f > room)
            tileScale = room / (s * 140.0f);
        auto* tile = new ChestHolder(tileScale, entry);
        tile->context = this;
        tile->onTap = &MarketMenuFrame::OnChestTapped;
        chestHolders.Add(tile);
        (entry->chestNumber == 1 ? specialChestBand : chestBand)->AddItem(tile);
    }
    for (DbMarketEntry* entry : offers)
        delete entry;

    // The middle band: two or more tiles spread evenly, one (or none) after a fixed gap.
    {
        const int n = specialChestBand->GetChildCount();
        const int w = n > 0 ? specialChestBand->GetChild(0)->width : 0;
        // The same gap goes before, between and after the tiles: three tiles 200 wide in a band of
        // 1280 leave 680, shared by 4 gaps of 170. The width of the first tile stands for all, and
        // tiles that don't fit get the fixed spacing.
        if (n > 1 && n * w < specialChestBand->width)
            specialChestBand->spacingX = specialChestBand->padX = (specialChestBand->width - n * w) / (n + 1);
        else
        {
            specialChestBand->spacingX = int(s * 50.0f);
            specialSpacer = new MenuSpacer(int(s * 50.0f), int(s), nullptr);
            specialChestBand->AddItem(specialSpacer);
        }
    }
    {
        const int n = chestBand->GetChildCount();
        const int w = n > 0 ? chestBand->GetChild(0)->width : 0;
        if (n >= 2)
            chestBand->spacingX = chestBand->padX = (chestBand->width - n * w) / (n + 1);
    }
    captionButton->Show();
    buyChestButton->Show();
    SetPosition(0, 0);
    SetFocus(backButton, nullptr);
}

// Opens the confirmation panel for an offer; null only clears the selection. The copy comes first
// because entry may belong to a tile or be the selection itself. SetOffer runs before Show, so the
// panel doesn't appear with the last offer's texts.
void MarketMenuFrame::SelectOffer(const DbMarketEntry* entry)
{
    DbMarketEntry* copy = CopyMarketEntry(entry);
    delete selectedOffer;
    selectedOffer = copy;
    confirmPanel->SetOffer(selectedOffer);
    if (!selectedOffer)
        return;
    confirmPanel->Show();
    PrioritizeChildInput(confirmPanel);
    SetPosition(0, 0);
    SetFocus(confirmPanel->confirmButton, nullptr);
    confirmPanel->LinkButtons();
}

// Marks the tapped tile as the only selected one. The mark outlives the panel, so after a cancel
// the buy button still finds the tile in BuyChestAtOnce.
void MarketMenuFrame::OnChestTapped(void* frame, const DbMarketEntry* entry, ChestHolder* tile)
{
    auto* market = static_cast<MarketMenuFrame*>(frame);
    market->SelectOffer(entry);
    for (ChestHolder* other : GetMarketMenuFrame()->chestHolders)
        other->selected = 0;
    tile->selected = 1;
}

void MarketMenuFrame::OnCardOfferPressed(void* frame, SpriteButton* button)
{
    auto* market = static_cast<MarketMenuFrame*>(frame);
    // The two arrays match index by index, so the tile's index gives its offer.
    for (int i = 0; i < market->cardOffers.Length(); ++i)
        if (market->cardOffers[i] == button && i < market->cardOfferEntries.Length())
        {
            market->SelectOffer(market->cardOfferEntries[i]);
            return;
        }
}

// Sends the purchase of the selected offer and closes the panel; OnBuyCard or OnCardsReceived ends
// the wait, or Update on an error or timeout. With nothing selected it just closes the panel.
void MarketMenuFrame::ConfirmPurchase()
{
    if (selectedOffer)
    {
        const DbMarketEntry& offer = *selectedOffer;
        if (offer.price > MarketCurrency())
            return; // the panel stays open
        if (offer.isCard)
        {
            CardCfg card;
            card.SetCardId(offer.id);
            card.level = offer.level;
            card.quality = offer.quality;
            // The purchase carries the offer's own seed, while the tile and the preview were built
            // with seed 0.
            card.seed = offer.seed;
            PlayerRequests::BuyCard(DbItem::FromCardCfg(card), offer.price);
            waitingForPurchase = 1;
            // The first tile of that card, level and quality goes.
            for (int i = 0; i < cardOffers.Length(); ++i)
                if (i < cardOfferEntries.Length() && market_detail::SameCard(*cardOfferEntries[i], offer))
                {
                    // Tile and entry leave their arrays at the same index, so the pairing holds
                    // for the rest. The reference offer stays valid, as it points to the frame's
                    // own copy and not to the entry deleted here.
                    CardButton* tile = cardOffers[i];
                    cardBand->RemoveChild(tile);
                    ForgetItem(tile);
                    delete tile;
                    cardOffers.RemoveAt(i);
                    delete cardOfferEntries[i];
                    cardOfferEntries.RemoveAt(i);
                    break;
                }
            // When the remaining cards fit into the band, an old scroll offset could leave them
            // out of view.
            if (cardBand->contentW < cardBand->width)
                cardBand->ResetScroll(false);
            if (cardOffers.IsEmpty())
            {
                waitingForOffers = 1;
                waitTime = 0.0f;
                confirmPanel->Hide();
                RequestOffers();
            }
        }
        else
        {
            GetAnalyticsParams().SetType(offer.chestName ? offer.chestName : "");
            PlayerRequests::BuyChest(offer.chestName, offer.price);
            waitingForPurchase = 1;
        }
    }
    confirmPanel->Hide();
    SetFocus(backButton, nullptr);
}

void MarketMenuFrame::OnBuyChestPressed(void* frame)
{
    static_cast<MarketMenuFrame*>(frame)->BuyChestAtOnce();
}

// Buys the selected chest without the confirmation panel. OnChestTapped keeps at most one tile
// selected, so the loop ends at the first.
void MarketMenuFrame::BuyChestAtOnce()
{
    for (ChestHolder* tile : chestHolders)
    {
        if (!tile->selected || !tile->entry)
            continue;
        // Subtracted in 64 bits so the difference can't overflow; a balance equal to the price
        // gives 0 and is enough.
        if (int64_t(MarketCurrency()) - tile->entry->price < 0)
            MenuManager::GetInstance()->ShowAlertById(kTextNotEnough);
        else
            PlayerRequests::BuyChest(tile->entry->chestName, tile->entry->price);
        return;
    }
}

void MarketMenuFrame::OnCardsReceived(const Array<DbItem*>* cards, const Array<DbObject*>* builds)
{
    MenuManager* manager = MenuManager::GetInstanceIfAny();
    if (!manager || manager->GetCurrentFrame() != this)
        return;
    confirmPanel->Hide();
    waitingForOffers = waitingForPurchase = 0;
    if (GetCurrentScreen() == MenuScreen::GetInstance())
    {
        CardsDisplayMenuFrame::QueueReceived(cards, builds);
        RefreshCurrencyLabels();
    }
    SetFocus(backButton, nullptr);
}

void MarketMenuFrame::OnBuyCard()
{
    confirmPanel->Hide();
    waitingForOffers = waitingForPurchase = 0;
    const char16_t* text = market_detail::Text(kTextBought);
    int n = 0;
    while (text[n] && n < kMessageUnits - 1)
    {
        message[n] = text[n];
        ++n;
    }
    message[n] = 0;
    messageTime = kMessageSeconds;
    RefreshCurrencyLabels();
    SetFocus(backButton, nullptr);
}

// The seconds must not be negative; Update calls it only for values above 0. 3725 gives 1, 2 and 5
// for hours, minutes and seconds, put into the text of kTextCountdown.
void MarketMenuFrame::FormatCountdown(int seconds, char16_t* out, int capacity)
{
    WStringFormatChecked(out, capacity, market_detail::Text(kTextCountdown), "ddd", seconds / 3600, seconds % 3600 / 60,
                         seconds % 60);
}

void MarketMenuFrame::Update()
{
    BaseMenuFrame::Update();
    const bool waiting = waitingForOffers || waitingForPurchase;
    if (waiting)
        waitTime += FrameTime;
    // A request that failed ends the wait; its message is the client's to show.
    ServerCommand* client = GetServerCommand();
    if (waiting && (!client->HasWorker() || client->IsSettled()))
    {
        CommandStatus newest;
        client->GetLastError(&newest);
        if (newest.hasError)
        {
            waitingForOffers = waitingForPurchase = 0;
            // Reset too, so that the timeout below doesn't add its own alert to the error.
            waitTime = 0.0f;
        }
    }
    if (waitTime > kWaitSeconds)
    {
        MenuManager* manager = MenuManager::GetInstance();
        manager->ShowAlertById(kTextTimedOut);
        // Read before the flags are cleared: a page still waiting for offers is left, while a
        // purchase that timed out keeps the page open.
        const bool leave = waitingForOffers != 0;
        waitingForOffers = 0;
        waitingForPurchase = 0;
        waitTime = 0.0f;
        if (leave)
        {
            manager->GoBack();
            return;
        }
    }
    if (messageTime > 0.0f)
    {
        messageTime -= FrameTime;
        if (messageTime <= 0.0f)
        {
            messageTime = 0.0f;
            message[0] = 0;
        }
    }
    if (regenTime <= 0.0f)
    {
        regenLabel->Hide();
        return;
    }
    // regenTime is a moment on the GetTimeSeconds clock; the cut to int makes anything under one
    // full second count as run out. At 5000 with the clock at 1274.5, left is 3725.
    const int left = int(regenTime - GetTimeSeconds());
    if (left <= 0)
    {
        // Cleared before OnEnter so that the next steps don't ask again while the answer is on its
        // way.
        regenTime = -1.0f;
        regenLabel->Hide();
        OnEnter(); // asks for the new offers
        return;
    }
    char16_t text[64];
    FormatCountdown(left, text, 64);
    regenLabel->SetText(text);
    regenLabel->Show();
}

void MarketMenuFrame::Draw()
{
    BaseMenuFrame::Draw();
    if (messageTime > 0.0f && message[0])
    {
        const float s = SpriteScale;
        CFont* font = GetFont(1);
        CSprite* sheet = GetSprite(14, false, false);
        if (font)
        {
            int tw = 0, th = 0;
            font->MeasureString(message, &tw, &th, false);
            // Full strength until the last second, then fading: at 0.5 seconds the backing frame's
            // alpha is 127.
            const float a = std::min(1.0f, messageTime);
            const float cx = float(ScreenWidth / 2);
            const float cy = float(ScreenHeight) - float(cardBand->height / 2) + s * 20.0f;
            const float pad = s * 60.0f;
            CLib2D* lib = CLib2D::GetInstance();
            if (sheet)
            {
                const uint8_t tint[4] = {255, 255, 255, uint8_t(a * 255.0f)};
                sheet->SetColor(tint);
                sheet->DrawFrameStretched(kMessageFrame, int(cx - float(tw) / 2.0f - pad),
                                          int(cy - float(th) / 2.0f - pad), int(float(tw) + 2.0f * pad),
                                          int(float(th) + 2.0f * pad));
                sheet->SetColor(market_detail::kWhite);
            }
            if (lib)
                lib->Flush(4);
            font->DrawString(message, cx, cy, TEXT_CENTER_X | TEXT_CENTER_Y);
        }
    }
    if (waitingForOffers || waitingForPurchase)
        DrawMenuBackground(true, 0.0f, 0.0f, 1.0f);
}

bool MarketMenuFrame::OnPointerDown(int px, int py)
{
    // Touches are refused while an answer is awaited, so no second purchase can be started by
    // touch; the timeout in Update bounds the wait.
    if (waitingForOffers || waitingForPurchase)
        return false;
    return BaseMenuFrame::OnPointerDown(px, py);
}

// Runs the tank assembly's step before GoBack leaves the market, then resets openedFrom so that
// the next visit doesn't repeat it.
void MarketMenuFrame::Back()
{
    if (openedFrom == kFromNewBuild)
        TankAssembleMenuFrame::GetInstance()->StepBuildOnEntry();
    else if (openedFrom == kFromEditedTank)
        TankAssembleMenuFrame::ResumeEditingSelectedStack();
    openedFrom = kFromAnyFrame;
    MenuManager::GetInstance()->GoBack();
}
