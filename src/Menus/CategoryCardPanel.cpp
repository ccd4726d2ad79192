/*
 * Shows the player's cards of one type as pages of tiles in a horizontal slider with a page
 * indicator below. Rebuild is the centre: it fetches the cards, sorts them with the comparators,
 * sizes the grid and makes the pages and tiles anew. Clicks and selections go through
 * OnCardClicked, which passes the tile to the inventory frame and keeps a copy of its card in
 * rememberedCard. Since that copy is matched by its keys and not by tile pointer, a selection can
 * be found again after the tiles were replaced. buttons, pages and the slider refer to the same
 * objects and must be changed together.
 */
#include "Menus/CategoryCardPanel.h"
#include "Menus/InventoryMenuFrame.h"
#include "Menus/CustomControls/CardTileView.h"

#include "Game/Configs/CardDataCfg.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/HMenuItemsSlider.h"
#include "SDK/Menus/menu_controls/SpritePageIndicator.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// Scales a layout length to the screen and cuts off the fraction: 230 at a UIScaleX of 0.5 gives
// 115.
int PanelUnits(float n) { return static_cast<int>(n * UIScaleX); }

constexpr int kPanelRocketLauncher = 16;

// Returns an empty text and never null, so CompareCardNames can read the bytes without a test.
const char* PanelCardName(const CardCfg* card)
{
    return card && card->cardData && card->cardData->name ? card->cardData->name : "";
}

// The tiles copy, free and read the game's cards through the engine's hooks; the card frames install them
// too, but the inventory may be the first page that makes a tile.
void PanelEnsureCardHooks()
{
    CardButtonCardHooks& hooks = GetCardButtonCardHooks();
    // One missing hook is enough to install the whole set again.
    if (!hooks.copy || !hooks.release || !hooks.faceTexts)
        InstallCardTileViews();
}

// -1, 0 or 1 for a before, equal to or after b.
int PanelOrder(int a, int b) { return a < b ? -1 : a > b ? 1 : 0; }
} // namespace

namespace
{
// The name step: unsigned bytes from the start; a name that ends first goes first.
int CompareCardNames(const CardCfg* a, const CardCfg* b)
{
    // Read as unsigned, bytes above 127 sort after the ASCII letters whether or not plain char is
    // signed. "Ab" comes before "Abc" because its end byte 0 is smaller than 'c'.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(PanelCardName(a));
    const unsigned char* q = reinterpret_cast<const unsigned char*>(PanelCardName(b));
    for (;; ++p, ++q)
    {
        if (*p != *q)
            return *p < *q ? -1 : 1;
        if (*p == 0)
            return 0;
    }
}

// The shared steps: cards without a definition last, then the two keys (already in their direction), then
// the names upwards.
int CompareCardsByKeys(const CardCfg* a, const CardCfg* b, int first, int second)
{
    // Tested before the keys, so cards without a definition stay last in the descending orders
    // too. When both lack one, the keys still decide and the names compare as equal.
    const bool da = a && a->cardData, db = b && b->cardData;
    if (da != db)
        return da ? -1 : 1;
    if (first != 0)
        return first;
    if (second != 0)
        return second;
    return CompareCardNames(a, b);
}
} // namespace

int CompareCardsByQuality(const CardCfg* const* a, const CardCfg* const* b)
{
    // The fields are read before CompareCardsByKeys can test for null, so all four comparators
    // need non-null cards.
    return CompareCardsByKeys(*a, *b, PanelOrder((*a)->quality, (*b)->quality), PanelOrder((*a)->level, (*b)->level));
}

int CompareCardsByQualityDescending(const CardCfg* const* a, const CardCfg* const* b)
{
    // Swapping the arguments reverses a key: qualities 3 and 1 give PanelOrder(1, 3) = -1, so the
    // 3 goes first. Names are not swapped and still run upwards.
    return CompareCardsByKeys(*a, *b, PanelOrder((*b)->quality, (*a)->quality), PanelOrder((*b)->level, (*a)->level));
}

int CompareCardsByLevel(const CardCfg* const* a, const CardCfg* const* b)
{
    return CompareCardsByKeys(*a, *b, PanelOrder((*a)->level, (*b)->level), PanelOrder((*a)->quality, (*b)->quality));
}

int CompareCardsByLevelDescending(const CardCfg* const* a, const CardCfg* const* b)
{
    return CompareCardsByKeys(*a, *b, PanelOrder((*b)->level, (*a)->level), PanelOrder((*b)->quality, (*a)->quality));
}

// Any value other than 0, 1 or 2 gives the descending level order, so the result is never null.
CardComparator CardComparatorForOrder(int sortOrder)
{
    switch (sortOrder)
    {
    case 0: return &CompareCardsByQuality;
    case 1: return &CompareCardsByQualityDescending;
    case 2: return &CompareCardsByLevel;
    default: return &CompareCardsByLevelDescending;
    }
}

bool CompareCardsForSort(int sortMode, const CardCfg* a, const CardCfg* b)
{
    // Strictly less: equal cards must give false, because std::sort requires a strict weak
    // ordering.
    return CardComparatorForOrder(sortMode)(&a, &b) < 0;
}

// Sorts the pointers in place. std::sort is not stable, so cards equal in keys and name may end up
// in either order.
void SortCardsForPage(Array<CardCfg*>& cards, int sortMode)
{
    if (cards.Length() > 1)
        std::sort(cards.items, cards.items + cards.Length(),
                  [sortMode](const CardCfg* a, const CardCfg* b) { return CompareCardsForSort(sortMode, a, b); });
}

// Example with unit 1, a panel 1000 wide, a slider 600 high and a tile of 100 x 150: the cell is
// 120 x 180, the column step 144, which gives 6 columns; the gap is (1000 - 720) / 7 = 40; the
// rows are 550 / 220 = 2, so a page holds 12. A tile size of 0 gives one column and one row.
CardPageGrid ComputeCardPageGrid(int panelWidth, int sliderHeight, int tileWidth, int tileHeight, float unit)
{
    CardPageGrid grid;
    grid.cellWidth = static_cast<int>(float(tileWidth) * 1.2f);
    grid.cellHeight = static_cast<int>(float(tileHeight) * 1.2f);
    // Counting columns with a step a fifth wider than the cell leaves space over, so the gap
    // cannot turn negative with two or more columns.
    const float columnStep = float(grid.cellWidth) * 1.2f;
    grid.columns = columnStep > 0.0f ? static_cast<int>(float(panelWidth) / columnStep) : 1;
    grid.columns = std::max(1, grid.columns);
    grid.gap = grid.columns >= 2 ? (panelWidth - grid.columns * grid.cellWidth) / (grid.columns + 1) : 0;
    const int rowStep = grid.cellHeight + grid.gap;
    const int room = sliderHeight - static_cast<int>(50.0f * unit);
    grid.rows = rowStep > 0 ? room / rowStep : 1;
    // A slider lower than one row would give 0 or less; at least one row keeps perPage above 0.
    grid.rows = std::max(1, grid.rows);
    grid.perPage = grid.rows * grid.columns;
    return grid;
}

// Rounds up: 24 cards at 12 per page give 35 / 12 = 2 pages, 25 give 36 / 12 = 3.
int CardPageCount(int count, int perPage)
{
    if (count <= 0)
        return 0;
    perPage = std::max(1, perPage);
    return (count + perPage - 1) / perPage;
}

CategoryCardPanel::CategoryCardPanel(int type) : MenuPanel(nullptr, MENU_LAYOUT_COLUMN), cardType(type)
{
    std::snprintf(name, sizeof(name), "CategoryCardPanel%d", type);
    sizeMode = MENU_SIZE_FIXED;
    width = ScreenWidth;
    height = ScreenHeight - PanelUnits(230);
    slider = new HMenuItemsSlider(nullptr);
    slider->anchorMode = MENU_ANCHOR_OFFSET;
    slider->baseX = 0;
    slider->baseY = 0;
    slider->width = width;
    slider->height = height - PanelUnits(20);
    slider->padY = PanelUnits(40);
    // The slider callbacks are static and get this pointer back as their first argument.
    slider->userData = this;
    slider->onSettleValue = &CategoryCardPanel::OnSliderPage;
    slider->onCentreValue = &CategoryCardPanel::OnSliderPage;
    AddItem(slider);
    pageIndicator = new SpritePageIndicator(PanelUnits(30), 4);
    pageIndicator->anchorMode = MENU_ANCHOR_OFFSET;
    pageIndicator->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
    pageIndicator->baseX = width / 2;
    // Starts at the slider's lower edge, as the slider is 20 units shorter than the panel.
    pageIndicator->baseY = height - PanelUnits(20);
    AddItem(pageIndicator);
    // Stands for no card: as long as no tile carries this id, SelectRememberedCard falls back to
    // the first tile.
    rememberedCard.cardId = -1;
    PanelEnsureCardHooks();
}

CategoryCardPanel::~CategoryCardPanel()
{
    // Runs before the base class destructor, while the slider can still be used to remove the
    // pages.
    Clear();
}

// Clears the panel's own pointers to an item that is going away, then lets the base do the same.
// The other methods test slider and pageIndicator for null because of this.
void CategoryCardPanel::ForgetItem(MenuItem* item)
{
    for (int i = 0; i < buttons.Length(); ++i)
        if (buttons[i] == item)
        {
            buttons.RemoveAt(i);
            break;
        }
    if (item == slider)
        slider = nullptr;
    if (item == pageIndicator)
        pageIndicator = nullptr;
    MenuPanel::ForgetItem(item);
}

void CategoryCardPanel::Clear()
{
    // The tile pointers are dropped before their pages go, so buttons holds no dangling entry
    // during the removal.
    buttons.Clear();
    // With a slider the pages are removed through it; without one they are deleted here. The
    // pointer array itself belongs to the panel in both cases.
    if (slider)
        slider->RemoveAllSliderItems();
    else
        for (int i = 0; i < pageCount && pages; ++i)
            delete pages[i];
    delete[] pages;
    pages = nullptr;
    pageCount = 0;
    buttons.Clear();
}

// Leaves itemId out, so two copies of a card with the same id, level, quality and seed count as
// the same for selection.
bool CategoryCardPanel::SameCardKeys(const CardCfg& a, const CardCfg& b)
{
    return a.cardId == b.cardId && a.level == b.level && a.quality == b.quality && a.seed == b.seed;
}

void CategoryCardPanel::Rebuild()
{
    Clear();
    KelvoInventory& inventory = KelvoInventory::Get();
    Array<CardCfg*> cards = inventory.GetCardsOfType(cardType);
    // Rocket launchers are fitted where turrets go: they are listed with the turrets, never with the guns.
    if (cardType == CARD_TURRET)
    {
        Array<CardCfg*> guns = inventory.GetCardsOfType(CARD_GUN);
        for (CardCfg* card : guns)
            if (card->GetWeaponType() == kPanelRocketLauncher)
                cards.Add(card);
    }
    else if (cardType == CARD_GUN)
    {
        // The last card fills the hole and i stays put, so the moved card is examined as well.
        // This mixes up the order, which is why sorting comes after it.
        for (int i = 0; i < cards.Length();)
        {
            if (cards[i]->GetWeaponType() == kPanelRocketLauncher)
            {
                cards[i] = cards.Last();
                cards.Pop();
            }
            else
                ++i;
        }
    }
    SortCardsForPage(cards, sortMode);

    int tileW = 0, tileH = 0;
    // Without the sheet both sizes stay 0 and the grid falls back to one tile per page.
    if (CSprite* sheet = GetSprite(kCardSprite, false, false))
        sheet->GetFrameSize(0, &tileW, &tileH);
    const int sliderHeight = slider ? slider->height : height;
    grid = ComputeCardPageGrid(width, sliderHeight, tileW, tileH, UIScaleX);
    pageCount = CardPageCount(cards.Length(), grid.perPage);
    pages = pageCount > 0 ? new MenuPanel*[pageCount] : nullptr;
    buttons.Clear();
    // Runs on across the pages: 25 cards at 12 per page are dealt as 12, 12 and 1.
    int next = 0;
    for (int k = 0; k < pageCount; ++k)
    {
        MenuPanel* page = new MenuPanel(nullptr, MENU_LAYOUT_GRID, width, sliderHeight);
        page->sizeMode = MENU_SIZE_FIXED;
        page->spacingX = page->spacingY = grid.gap;
        page->vScrollEnabled = page->hScrollEnabled = 0;
        for (int n = 0; n < grid.perPage && next < cards.Length(); ++n, ++next)
        {
            CardButton* tile = new CardButton(kCardSprite, 0, nullptr);
            // The tile's own frame is the card sheet's; its height becomes one cell's.
            if (tileH > 0)
                tile->scale = float(grid.cellHeight) / float(tileH);
            tile->SetCard(cards[next]);
            tile->Reveal();
            tile->UpdateSize();
            tile->highlightMode = 1;
            tile->userData = this;
            tile->onClickSender = &CategoryCardPanel::OnTileClicked;
            buttons.Add(tile);
            page->AddItem(tile);
        }
        pages[k] = page;
        // The page index is stored as the item's value; GetCurrentPageCards reads it back to find
        // the page.
        if (slider)
            slider->AddSliderItem(page, k);
    }
    if (slider && pageCount > 0)
        slider->SelectIndex(0);
    if (pageIndicator)
        pageIndicator->SetPages(PanelUnits(16), pageCount);
    SetPosition(0, 0);
    // Comes last because the tiles have been replaced and the frame has to link its focus to the
    // new ones.
    if (InventoryMenuFrame* frame = InventoryMenuFrame::GetInstanceIfAny())
        frame->RelinkFocus();
}

void CategoryCardPanel::OnTileClicked(void* panel, SpriteButton* tile)
{
    // The unchecked cast to CardButton holds because Rebuild sets this handler on card tiles only.
    static_cast<CategoryCardPanel*>(panel)->OnCardClicked(static_cast<CardButton*>(tile));
}

void CategoryCardPanel::OnCardClicked(CardButton* tile)
{
    if (!tile)
        return;
    SelectedCardButton = tile;
    if (tile->parent)
        tile->parent->BringChildToFront(tile);
    if (InventoryMenuFrame* frame = InventoryMenuFrame::GetInstanceIfAny())
        frame->ShowCardDetails(tile);
    // A tile without a card leaves the earlier remembered card in place.
    if (tile->GetCard())
        rememberedCard.Assign(tile->GetCard());
}

// Takes the first tile with the same keys, otherwise the first tile of all. It does not turn the
// slider to that tile's page.
void CategoryCardPanel::SelectRememberedCard()
{
    if (buttons.Length() == 0)
        return;
    for (CardButton* tile : buttons)
        if (tile->GetCard() && SameCardKeys(*tile->GetCard(), rememberedCard))
        {
            OnCardClicked(tile);
            return;
        }
    OnCardClicked(buttons[0]);
}

// Moves the selection off the remembered card, to the next tile or, from the last one, to the
// previous: of five tiles, index 2 goes to 3 and index 4 to 3. Returns false and changes nothing
// when the remembered card has no tile, is the only one, or the neighbour holds no card.
bool CategoryCardPanel::SelectNeighbourCard()
{
    int found = -1;
    for (int i = 0; i < buttons.Length() && found < 0; ++i)
        if (buttons[i]->GetCard() && SameCardKeys(*buttons[i]->GetCard(), rememberedCard))
            found = i;
    if (found < 0)
        return false;
    CardButton* neighbour = nullptr;
    if (found + 1 < buttons.Length())
        neighbour = buttons[found + 1];
    else if (found >= 1)
        neighbour = buttons[found - 1];
    if (!neighbour || !neighbour->GetCard())
        return false;
    rememberedCard.Assign(neighbour->GetCard());
    if (InventoryMenuFrame* frame = InventoryMenuFrame::GetInstanceIfAny())
        frame->ShowCardDetails(neighbour);
    // Nothing is highlighted until the refreshed inventory confirms which tiles remain.
    if (SelectedCardButton == neighbour)
        SelectedCardButton = nullptr;
    const int page = PageOfTile(neighbour);
    if (slider && page >= 0 && slider->selected != pages[page])
    {
        slider->SelectItem(pages[page]);
        slider->Settle();
    }
    return true;
}

// Sets only the highlight; details and slider stay as they are. Without a match SelectedCardButton
// keeps its value.
void CategoryCardPanel::HighlightRememberedCard()
{
    for (CardButton* tile : buttons)
        if (tile->GetCard() && SameCardKeys(*tile->GetCard(), rememberedCard))
        {
            SelectedCardButton = tile;
            return;
        }
}

// Gives -1 for a null tile and for one that lies on none of the current pages.
int CategoryCardPanel::PageOfTile(const CardButton* tile) const
{
    for (int k = 0; k < pageCount && pages; ++k)
        if (tile && tile->parent == pages[k])
            return k;
    return -1;
}

// The tile is taken out of buttons and off its page before it is deleted, so neither keeps a
// pointer to it.
void CategoryCardPanel::DeleteTile(CardButton* tile)
{
    buttons.Remove(tile);
    if (tile->parent)
        tile->parent->RemoveChild(tile);
    delete tile;
}

// Removes single tiles without a Rebuild, so the page count and the grid stay as they were, even
// if a page becomes empty.
void CategoryCardPanel::PruneMissingCards()
{
    const KelvoInventory& inventory = KelvoInventory::Get();
    Array<CardButton*> gone;
    for (CardButton* tile : buttons)
    {
        const CardCfg* card = tile->GetCard();
        bool present = false;
        for (int i = 0; card && i < inventory.GetCardCount() && !present; ++i)
        {
            const CardCfg* owned = inventory.GetCard(i);
            // itemId is compared here as well: of two otherwise identical cards, only the tile of
            // the one that is gone disappears.
            present = SameCardKeys(*owned, *card) && owned->itemId == card->itemId;
        }
        if (!present)
            gone.Add(tile);
    }
    // Deleted in a second pass because DeleteTile changes buttons, which the loop above walks
    // through.
    for (CardButton* tile : gone)
        DeleteTile(tile);
}

// The pointers lead to the cards held by the tiles, so they are good only until those tiles are
// deleted, by Clear or DeleteTile for instance. The result is empty when no page is selected.
Array<CardCfg*> CategoryCardPanel::GetCurrentPageCards() const
{
    Array<CardCfg*> out;
    if (!slider || !slider->selected)
        return out;
    const int page = slider->ValueOf(slider->selected);
    if (page < 0 || page >= pageCount)
        return out;
    for (CardButton* tile : buttons)
        if (tile->parent == pages[page] && tile->GetCard())
            out.Add(const_cast<CardCfg*>(tile->GetCard()));
    return out;
}

void CategoryCardPanel::OnSliderPage(void* panel, int value) { static_cast<CategoryCardPanel*>(panel)->OnPageChanged(value); }

// Values outside the indicator's range are ignored, as are calls after the indicator has been
// forgotten.
void CategoryCardPanel::OnPageChanged(int page)
{
    if (pageIndicator && page >= 0 && page < pageIndicator->pageCount)
        pageIndicator->SetCurrentPage(page);
}
