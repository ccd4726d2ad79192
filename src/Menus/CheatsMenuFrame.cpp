/*
 * Shows, for each card category, one sample card for every definition of that type at the player's
 * level, and lets the user put a picked card into the inventory. Selecting a category makes the
 * frame hide the old panel and fill the new one, which builds its cards, sorts them and lays them
 * out as pages of tiles. A tile click finds the frame through its singleton, and the frame passes
 * the tile's card to the details strip, whose button adds that card on disk or by a server
 * request. Each category panel owns its cards and its sort order. The frame and its panels keep
 * raw pointers to child items and null them in ForgetItem, so methods that may run after a child
 * has gone test the pointer first.
 */
#include "Menus/CheatsMenuFrame.h"

#include "Menus/CustomControls/CardTileView.h"

#include "Game/Configs/CardDataCfg.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/HMenuItemsSlider.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Menus/menu_controls/SpritePageIndicator.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{
// Scales layout units to pixels and drops the fraction: 40 units at a UIScaleX of 1.5 give 60.
// Heights use the horizontal scale too, so proportions stay the same on every screen shape.
int CheatsUnits(float n) { return static_cast<int>(n * UIScaleX); }

// Turns each byte into one UTF-16 unit without decoding UTF-8, so a multi-byte character comes out
// as several units. A null text gives an empty string.
std::u16string Widen(const char* text)
{
    std::u16string out;
    // The cast through unsigned char keeps bytes from 0x80 up in the range 0x80 to 0xFF; a signed
    // char would be sign-extended to 0xFFxx.
    for (const char* p = text ? text : ""; *p; ++p)
        out.push_back(char16_t(static_cast<unsigned char>(*p)));
    return out;
}

// Installs the card views when even one of the three hooks is missing. Both panel classes call it
// before they create their first CardButton.
void EnsureCardHooks()
{
    CardButtonCardHooks& hooks = GetCardButtonCardHooks();
    if (!hooks.copy || !hooks.release || !hooks.faceTexts)
        InstallCardTileViews();
}

// Leaves both sizes at 0 when the sprite can't be had. Callers then skip scaling, and the page
// layout comes out without dividing by the size.
void CardTileSize(int* w, int* h)
{
    *w = *h = 0;
    if (CSprite* sheet = GetSprite(CheatsCategoryCardPanel::kCardSprite, false, false))
        sheet->GetFrameSize(0, w, h);
}

// Three-way comparison by tests rather than by subtraction, which could overflow for values far
// apart.
int Order(int a, int b) { return a < b ? -1 : a > b ? 1 : 0; }

// Indexed by card quality, 0 to 4.
const char* const kQualityNames[CheatsCategoryCardPanel::kQualityCount] = {"common", "uncommon", "rare", "epic",
                                                                          "legendary"};
// The position of a name is the order number that its menu entry passes on, so it must match the
// cases of CheatsCardBefore.
const char* const kSortNames[CheatsMenuFrame::kSortCount] = {"Quality L->H", "Quality H->L", "Level L->H",
                                                             "Level H->L"};
} // namespace

// Fits cells of 1.2 times the tile size into the panel. For a 1000 by 500 panel, 100 by 150 tiles
// and 20 cards: cells are 120 by 180, 8 columns fit, the spacing is (1000 - 960) / 9 = 4, 500 /
// 184 gives 2 rows, so 16 cards go on a page and 2 pages are needed.
CheatsPageLayout ComputeCheatsPageLayout(int panelWidth, int panelHeight, int tileWidth, int tileHeight, int cards)
{
    CheatsPageLayout layout;
    layout.cellWidth = static_cast<int>(float(tileWidth) * 1.2f);
    layout.cellHeight = static_cast<int>(float(tileHeight) * 1.2f);
    // Returns before the divisions by the cell size below, which would fail for a missing sprite.
    if (layout.cellWidth <= 0 || layout.cellHeight <= 0 || panelWidth <= 0 || panelHeight <= 0)
        return layout;
    layout.columns = panelWidth / layout.cellWidth;
    // The leftover width is shared among the gaps between the columns and the two outer margins,
    // hence columns + 1. With fewer than two columns the spacing keeps its initial value.
    if (layout.columns > 1)
        layout.spacing = (panelWidth - layout.columns * layout.cellWidth) / (layout.columns + 1);
    layout.rows = panelHeight / (layout.spacing + layout.cellHeight);
    const int perPage = layout.columns * layout.rows;
    // A panel narrower or lower than a card holds none: no pages rather than a division by zero.
    layout.pages = perPage > 0 && cards > 0 ? (cards + perPage - 1) / perPage : 0;
    return layout;
}

// Compares by a first key and, on a tie, by a second. Cards equal in both give false whichever way
// round they are passed, which std::stable_sort requires of its comparison.
bool CheatsCardBefore(int order, const CardCfg& a, const CardCfg& b)
{
    int first = 0, second = 0;
    switch (order)
    {
    case 0:
        first = Order(a.quality, b.quality);
        second = Order(a.level, b.level);
        break;
    // Downward orders swap the arguments instead of negating the result, so ties stay ties. For
    // two cards of quality 4 with levels 10 and 7, the second key is Order(7, 10) = -1 and the
    // level 10 card goes first.
    case 1:
        first = Order(b.quality, a.quality);
        second = Order(b.level, a.level);
        break;
    case 2:
        first = Order(a.level, b.level);
        second = Order(a.quality, b.quality);
        break;
    // Takes order 3 and any value outside 0 to 2.
    default:
        first = Order(b.level, a.level);
        second = Order(b.quality, a.quality);
        break;
    }
    return first != 0 ? first < 0 : second < 0;
}

// ---- CheatsCategoryCardPanel ----

CheatsCategoryCardPanel::CheatsCategoryCardPanel(int type, int w, int h)
    : MenuPanel(nullptr, MENU_LAYOUT_COLUMN), cardType(type)
{
    std::snprintf(name, sizeof(name), "CheatsCategoryCardPanel%d", type);
    sizeMode = MENU_SIZE_FIXED;
    width = w;
    height = h;
    // The counts' row across the top: five qualities and the total.
    const int countsHeight = CheatsUnits(40);
    // One share for each quality plus one for the total; at least a pixel wide on a tiny panel.
    const int buttonWidth = std::max(1, w / (kQualityCount + 1));
    // Runs one step past the last quality; that extra button becomes the total.
    for (int i = 0; i <= kQualityCount; ++i)
    {
        auto* button = new SpriteButton(u"", nullptr);
        button->anchorMode = MENU_ANCHOR_OFFSET;
        button->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
        button->baseX = i * buttonWidth;
        button->baseY = 0;
        AddItem(button);
        if (i < kQualityCount)
            qualityButtons[i] = button;
        else
            totalButton = button;
    }
    slider = new HMenuItemsSlider(nullptr);
    slider->anchorMode = MENU_ANCHOR_OFFSET;
    slider->baseX = 0;
    slider->baseY = countsHeight;
    slider->width = w;
    // What remains between the counts row and the 20 units kept for the page dots, never negative.
    slider->height = std::max(0, h - countsHeight - CheatsUnits(20));
    AddItem(slider);
    pageIndicator = new SpritePageIndicator(CheatsUnits(30), 4);
    pageIndicator->anchorMode = MENU_ANCHOR_OFFSET;
    pageIndicator->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_TOP;
    pageIndicator->baseX = w / 2;
    pageIndicator->baseY = h - CheatsUnits(20);
    AddItem(pageIndicator);
    // Needed before the first Fill, which creates the tiles.
    EnsureCardHooks();
}

// The CardCfg objects are not menu items, so destroying the child items would not free them; Clear
// does.
CheatsCategoryCardPanel::~CheatsCategoryCardPanel()
{
    Clear();
}

// Drops the pointer to an item that is going away, so that the null checks in Clear and Fill hold.
// A tile is listed once, so the search stops at the first match.
void CheatsCategoryCardPanel::ForgetItem(MenuItem* item)
{
    for (int i = 0; i < tiles.Length(); ++i)
        if (tiles[i] == item)
        {
            tiles.RemoveAt(i);
            break;
        }
    for (int i = 0; i < kQualityCount; ++i)
        if (qualityButtons[i] == item)
            qualityButtons[i] = nullptr;
    if (item == totalButton)
        totalButton = nullptr;
    if (item == slider)
        slider = nullptr;
    if (item == pageIndicator)
        pageIndicator = nullptr;
    MenuPanel::ForgetItem(item);
}

void CheatsCategoryCardPanel::Clear()
{
    // The list only refers to tiles that belong to the pages, so it is emptied before the pages go
    // and holds no dangling pointers.
    tiles.Clear();
    if (slider)
        slider->RemoveAllSliderItems();
    else
        for (MenuPanel* page : pages)
            delete page;
    pages.Clear();
    // The cards come last, so each one is still alive while the tile that was given it is taken
    // down.
    for (CardCfg* card : cards)
        delete card;
    cards.Clear();
}

// Rebuilds the panel from the card definitions: cards first, then counts, sorting and pages. The
// steps depend on that order, since the tiles are dealt out from the sorted list. It may be called
// repeatedly, as it starts with Clear.
void CheatsCategoryCardPanel::Fill()
{
    Clear();
    ++fillCount;
    const int level = GetSettings().statistics.GetPlayerLevel(nullptr);
    CardDataMgr& data = CardDataMgr::GetInstance();
    for (int i = 0; i < data.GetCount(); ++i)
    {
        const CardDataCfg* entry = data.At(i);
        if (!entry || entry->type != cardType)
            continue;
        CardCfg* card = new CardCfg();
        card->SetCardId(entry->id);
        // The highest of the five quality indexes; the level is the player's own at the time of
        // filling.
        card->quality = 4;
        card->level = level;
        cards.Add(card);
    }
    // The counts live on between fills and would otherwise add up.
    for (int& count : qualityCounts)
        count = 0;
    // The range test protects the array index; a card outside it would count in the total only.
    for (const CardCfg* card : cards)
        if (card->quality >= 0 && card->quality < kQualityCount)
            ++qualityCounts[card->quality];
    char text[64];
    for (int q = 0; q < kQualityCount; ++q)
        if (qualityButtons[q])
        {
            std::snprintf(text, sizeof(text), "%d %s", qualityCounts[q], kQualityNames[q]);
            qualityButtons[q]->SetText(Widen(text).c_str());
        }
    if (totalButton)
    {
        std::snprintf(text, sizeof(text), "%d total", cards.Length());
        totalButton->SetText(Widen(text).c_str());
    }
    // A negative order keeps the cards in the sequence of the definitions. The stable sort also
    // keeps that sequence among cards equal in quality and level.
    if (sortOrder >= 0 && cards.Length() > 1)
    {
        const int order = sortOrder;
        std::stable_sort(cards.items, cards.items + cards.Length(),
                         [order](const CardCfg* a, const CardCfg* b) { return CheatsCardBefore(order, *a, *b); });
    }

    int tileW = 0, tileH = 0;
    CardTileSize(&tileW, &tileH);
    // The pages fill the slider, not the whole panel; the panel's height serves only when the
    // slider has gone.
    const int pageHeight = slider ? slider->height : height;
    layout = ComputeCheatsPageLayout(width, pageHeight, tileW, tileH, cards.Length());
    const int perPage = layout.columns * layout.rows;
    int next = 0;
    // A page count above zero implies a positive perPage, so every page takes at least one card
    // and together they take them all.
    for (int k = 0; k < layout.pages; ++k)
    {
        auto* page = new MenuPanel(nullptr, MENU_LAYOUT_GRID, width, pageHeight);
        page->sizeMode = MENU_SIZE_FIXED;
        page->spacingX = page->spacingY = layout.spacing;
        page->vScrollEnabled = page->hScrollEnabled = 0;
        // The index next carries on across pages, so the last one may be partly filled: 20 cards
        // at 16 a page give 16 and 4.
        for (int n = 0; n < perPage && next < cards.Length(); ++n, ++next)
        {
            auto* tile = new CardButton(kCardSprite, 0, nullptr);
            // Makes the tile as tall as its cell, about 1.2 times the frame: a 180 pixel cell over
            // a 150 pixel frame. Without a frame height the scale is left alone, which also avoids
            // dividing by zero.
            if (tileH > 0)
                tile->scale = float(layout.cellHeight) / float(tileH);
            tile->SetCard(cards[next]);
            tile->Reveal();
            // Has to follow the scale, so that the tile's size is up to date before the page
            // receives it.
            tile->UpdateSize();
            tile->userData = this;
            tile->onClickSender = &CheatsCategoryCardPanel::OnTileClicked;
            tiles.Add(tile);
            page->AddItem(tile);
        }
        pages.Add(page);
        if (slider)
            slider->AddSliderItem(page, k);
    }
    if (slider && layout.pages > 0)
        slider->SelectIndex(0);
    // Runs for zero pages as well, so an empty category doesn't keep the dots of an earlier fill.
    if (pageIndicator)
        pageIndicator->SetPages(CheatsUnits(16), layout.pages);
    SetPosition(0, 0);
}

// Works through the frame rather than the panel, because the details strip belongs to the frame.
// Without a frame the click does nothing. The cast holds because Fill sets this handler on
// CardButtons only.
void CheatsCategoryCardPanel::OnTileClicked(void* /*panel*/, SpriteButton* tile)
{
    if (CheatsMenuFrame* frame = CheatsMenuFrame::GetInstanceIfAny())
        frame->ShowCard(static_cast<CardButton*>(tile));
}

// ---- CheatsCardDetailsPanel ----

CheatsCardDetailsPanel::CheatsCardDetailsPanel(int w, int h) : MenuPanel(nullptr, MENU_LAYOUT_ROW)
{
    std::snprintf(name, sizeof(name), "%s", "CheatsCardDetailsPanel");
    sizeMode = MENU_SIZE_FIXED;
    width = w;
    height = h;
    EnsureCardHooks();
    cardTile = new CardButton(CheatsCategoryCardPanel::kCardSprite, 0, nullptr);
    int tileW = 0, tileH = 0;
    CardTileSize(&tileW, &tileH);
    // Scales the tile to nine tenths of the strip's height: a strip of 300 and a frame of 150 give
    // 1.8.
    if (tileH > 0)
        cardTile->scale = float(h) * 0.9f / float(tileH);
    // The tile's width must be current here, since the text column below is placed to the right of
    // it.
    cardTile->UpdateSize();
    cardTile->anchorMode = MENU_ANCHOR_OFFSET;
    cardTile->flags = MENU_ALIGN_LEFT | MENU_ALIGN_VCENTER;
    cardTile->baseX = CheatsUnits(10);
    cardTile->baseY = h / 2;
    AddItem(cardTile);
    const int textX = cardTile->baseX + cardTile->width + CheatsUnits(20);
    titleLabel = new SpriteLabel(u"TITLE!");
    titleLabel->anchorMode = MENU_ANCHOR_OFFSET;
    titleLabel->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    titleLabel->baseX = textX;
    titleLabel->baseY = CheatsUnits(10);
    AddItem(titleLabel);
    infoLabel = new SpriteLabel(u"CARD INFO!");
    infoLabel->anchorMode = MENU_ANCHOR_OFFSET;
    infoLabel->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    infoLabel->baseX = textX;
    infoLabel->baseY = CheatsUnits(50);
    AddItem(infoLabel);
    addButton = new SpriteButton(u"ADD", nullptr);
    addButton->anchorMode = MENU_ANCHOR_OFFSET;
    addButton->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_VCENTER;
    addButton->baseX = w - CheatsUnits(20);
    addButton->baseY = h / 2;
    addButton->userData = this;
    addButton->onClick = &CheatsCardDetailsPanel::OnAddClicked;
    AddItem(addButton);
}

void CheatsCardDetailsPanel::ForgetItem(MenuItem* item)
{
    if (item == cardTile)
        cardTile = nullptr;
    if (item == titleLabel)
        titleLabel = nullptr;
    if (item == infoLabel)
        infoLabel = nullptr;
    if (item == addButton)
        addButton = nullptr;
    MenuPanel::ForgetItem(item);
}

// Shows a card, or the placeholder texts when the card is null or has no definition. Texts fall
// back step by step: the title from the full name to the name, the description from the info to
// the name and then to the placeholder.
void CheatsCardDetailsPanel::SetCard(const CardCfg* card, int wrapWidth)
{
    if (cardTile)
    {
        cardTile->SetCard(card);
        if (card)
            cardTile->Reveal();
    }
    const CardDataCfg* data = card ? card->cardData : nullptr;
    // The widened string is a temporary that lives until the end of this statement, so its pointer
    // may be used in the call but not kept.
    if (titleLabel)
        titleLabel->SetText(data ? Widen(data->fullname ? data->fullname : data->name).c_str() : u"TITLE!");
    if (infoLabel)
    {
        const char* text = data ? (data->info ? data->info : data->name) : nullptr;
        // The caller's width can be zero or negative on a narrow screen, so it is raised to at
        // least 1.
        if (text)
            infoLabel->SetWrappedText(Widen(text).c_str(), std::max(1, wrapWidth));
        else
            infoLabel->SetText(u"CARD INFO!");
    }
    SetPosition(0, 0);
}

// The tile is the only place where the shown card is kept; once the tile is gone there is no card.
const CardCfg* CheatsCardDetailsPanel::GetCard() const { return cardTile ? cardTile->GetCard() : nullptr; }

// Returns false only when no card is shown. True online means that the request was handed over,
// not that the server has answered.
bool CheatsCardDetailsPanel::AddShownCard()
{
    const CardCfg* card = GetCard();
    if (!card)
        return false;
    ServerCommand* client = GetServerCommand();
    if (!client || client->IsOffline())
    {
        // The inventory gets an object of its own, because the shown card stays with the tile. The
        // new object is not freed here.
        auto* copy = new CardCfg();
        copy->Assign(card);
        KelvoInventory& inventory = KelvoInventory::Get();
        inventory.AddCard(copy);
        inventory.SaveToDisk();
        return true;
    }
    DbItem item;
    item.cardId = card->cardId;
    item.itemId = 0;
    item.quality = card->quality;
    item.level = card->level;
    item.seed = card->seed;
    // Each click asks for a single card with the keys of the shown one.
    item.count = 1;
    Array<DbItem*> list;
    list.Add(&item);
    // The request copies the item's values when it is posted.
    InventoryRequests::RequestSendCards(&list);
    return true;
}

void CheatsCardDetailsPanel::OnAddClicked(void* panel) { static_cast<CheatsCardDetailsPanel*>(panel)->AddShownCard(); }

// ---- CheatsMenuFrame ----

const CheatsMenuFrame::CategoryButton CheatsMenuFrame::kCategoryButtons[kCategoryCount] = {
    {94, 0}, {95, 1}, {96, 2}, {97, 3}, {98, 4}, {98, 5}, {96, 6}, {94, 9},
};

CheatsMenuFrame* CheatsMenuFrame::GetInstance() { return MenuFrameSingleton<CheatsMenuFrame>::Get(); }

CheatsMenuFrame* CheatsMenuFrame::GetInstanceIfAny() { return MenuFrameSingleton<CheatsMenuFrame>::GetIfAny(); }

void CheatsMenuFrame::ReleaseInstance() { MenuFrameSingleton<CheatsMenuFrame>::Release(this); }

CheatsMenuFrame::CheatsMenuFrame() : BaseMenuFrame("CheatsMenuFrame", -1, true)
{
    coversScene = 1;
    // A frame without a top bar starts its content at the upper edge.
    const int top = topBar ? topBar->height : 0;
    categoryBar = new MenuPanel(nullptr, MENU_LAYOUT_ROW);
    categoryBar->anchorMode = MENU_ANCHOR_OFFSET;
    categoryBar->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
    categoryBar->baseX = 0;
    categoryBar->baseY = top;
    categoryBar->sizeToContent = 1;
    for (int i = 0; i < kCategoryCount; ++i)
    {
        auto* button = new SpriteButton(14, kCategoryButtons[i].frame, 0, static_cast<const char16_t*>(nullptr),
                                        nullptr, 0);
        // The tag is the position in kCategoryButtons, not the card type: position 7 stands for
        // card type 9.
        button->tag = i;
        button->userData = this;
        button->onClickSender = &CheatsMenuFrame::OnCategoryClicked;
        categoryButtons[i] = button;
        categoryBar->AddItem(button);
        // A gap after the fourth button splits the bar. The spacer is not entered in
        // categoryButtons, so positions and tags still agree.
        if (i == 3)
        {
            auto* spacer = new MenuPanel(nullptr, MENU_LAYOUT_ROW, CheatsUnits(200), CheatsUnits(50));
            spacer->sizeMode = MENU_SIZE_FIXED;
            categoryBar->AddItem(spacer);
        }
    }
    AddItem(categoryBar);
    // A second sprite laid over the selected button. Its frame stays that of the first category;
    // SelectCategory only moves it, and it is hidden until then.
    highlight = new SpriteButton(14, kCategoryButtons[0].frame, 0, static_cast<const char16_t*>(nullptr), nullptr, 0);
    highlight->anchorMode = MENU_ANCHOR_FIXED;
    highlight->flags = MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER;
    AddItem(highlight);
    highlight->Hide();
    // The highlight covers the selected button, so it must not take input ahead of the items under
    // it.
    DeprioritizeChildInput(highlight);

    // Lays out the bar, whose y and height are read on the next line to place everything below it.
    SetPosition(0, 0);
    const int barBottom = categoryBar->y + categoryBar->height;
    const int detailsHeight = CheatsUnits(160);
    // The card panels get what the category bar and the details strip leave, or 0 when nothing is
    // left.
    const int panelHeight = std::max(0, height - barBottom - detailsHeight);
    for (int i = 0; i < kCategoryCount; ++i)
    {
        // Panels start hidden and empty; each is filled when its category is selected, so opening
        // the frame doesn't build the tiles of all categories.
        auto* panel = new CheatsCategoryCardPanel(kCategoryButtons[i].cardType, width, panelHeight);
        panel->anchorMode = MENU_ANCHOR_OFFSET;
        panel->flags = MENU_ALIGN_LEFT | MENU_ALIGN_TOP;
        panel->baseX = 0;
        panel->baseY = barBottom;
        AddItem(panel);
        panel->Hide();
        panels[i] = panel;
    }
    details = new CheatsCardDetailsPanel(width, detailsHeight);
    details->anchorMode = MENU_ANCHOR_OFFSET;
    details->flags = MENU_ALIGN_LEFT | MENU_ALIGN_BOTTOM;
    details->baseX = 0;
    // With bottom alignment this is the strip's lower edge, so it occupies exactly the
    // detailsHeight taken off the panels above.
    details->baseY = height;
    AddItem(details);
    if (bottomBar)
        bottomBar->Hide();

    sortButton = new SpriteButton(14, kSortFrame, 0, static_cast<const char16_t*>(nullptr), nullptr, CheatsUnits(100));
    sortButton->anchorMode = MENU_ANCHOR_OFFSET;
    sortButton->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_TOP;
    sortButton->baseX = width - CheatsUnits(10);
    sortButton->baseY = top;
    sortButton->userData = this;
    sortButton->onClick = &CheatsMenuFrame::OnSortClicked;
    AddItem(sortButton);
    sortPanel = new MenuPanel(nullptr, MENU_LAYOUT_COLUMN);
    sortPanel->anchorMode = MENU_ANCHOR_OFFSET;
    sortPanel->flags = MENU_ALIGN_RIGHT | MENU_ALIGN_TOP;
    sortPanel->baseX = width - CheatsUnits(10);
    sortPanel->baseY = top + CheatsUnits(60);
    sortPanel->SetBackgroundSprite(14);
    sortPanel->SetBackgroundFrame(109);
    sortPanel->sizeToContent = 1;
    for (int k = 0; k < kSortCount; ++k)
    {
        auto* entry = new SpriteButton(Widen(kSortNames[k]).c_str(), nullptr);
        // The tag is the sort order that ChooseSort receives.
        entry->tag = k;
        entry->userData = this;
        entry->onClickSender = &CheatsMenuFrame::OnSortEntry;
        sortPanel->AddItem(entry);
    }
    AddItem(sortPanel);
    sortPanel->Hide();
    // The open sort panel lies over the card tiles, so it must get input before them.
    PrioritizeChildInput(sortPanel);
    PrioritizeChildInput(sortButton);
    // A second layout pass, for the items added since the first one.
    SetPosition(0, 0);
}

CheatsMenuFrame::~CheatsMenuFrame()
{
    // Empties the panels while they are still whole, before the base class destructor runs.
    // Entries of panels already gone were nulled by ForgetItem.
    for (CheatsCategoryCardPanel* panel : panels)
        if (panel)
            panel->Clear();
}

void CheatsMenuFrame::ForgetItem(MenuItem* item)
{
    for (int i = 0; i < kCategoryCount; ++i)
        if (item == panels[i])
            panels[i] = nullptr;
    if (item == categoryBar)
    {
        // The category buttons are children of the bar and go with it, so their pointers are
        // dropped together.
        categoryBar = nullptr;
        for (SpriteButton*& button : categoryButtons)
            button = nullptr;
    }
    if (item == highlight)
        highlight = nullptr;
    if (item == details)
        details = nullptr;
    if (item == sortButton)
        sortButton = nullptr;
    if (item == sortPanel)
        sortPanel = nullptr;
    BaseMenuFrame::ForgetItem(item);
}

void CheatsMenuFrame::OnEnter()
{
    BaseMenuFrame::OnEnter();
    // Returns to the first category on entry. If that one is still selected, SelectCategory leaves
    // early and its pages stay as they were.
    SelectCategory(0);
}

// Switches categories; an index out of range means the first one. Choosing the current category
// again changes nothing, so its page position is kept.
void CheatsMenuFrame::SelectCategory(int index)
{
    if (index < 0 || index >= kCategoryCount)
        index = 0;
    if (index == selectedCategory)
        return;
    if (CheatsCategoryCardPanel* old = GetPanel(selectedCategory))
        old->Hide();
    selectedCategory = index;
    if (CheatsCategoryCardPanel* panel = GetPanel(index))
    {
        // Filled on every switch, so the cards follow the player's present level.
        panel->Fill();
        panel->Show();
    }
    if (highlight && categoryButtons[index])
    {
        SpriteButton* button = categoryButtons[index];
        // The highlight is anchored by its centre, so it is given the centre of the button: x 100
        // and width 60 give 130.
        highlight->baseX = button->x + button->width / 2;
        highlight->baseY = button->y + button->height / 2;
        highlight->SetPosition(0, 0);
        highlight->Show();
    }
}

void CheatsMenuFrame::ShowCard(CardButton* tile)
{
    if (!details || !tile)
        return;
    const int tileWidth = details->cardTile ? details->cardTile->width : 0;
    // Leaves two tile widths off the screen for the wrapped text: 1280 pixels with a 200 pixel
    // tile give 880.
    details->SetCard(tile->GetCard(), ScreenWidth - 2 * tileWidth);
}

// Closes the menu and refills the shown panel in the chosen order, which also brings it back to
// its first page. The order is stored in the panel, so other categories keep theirs.
void CheatsMenuFrame::ChooseSort(int order)
{
    if (sortPanel)
        sortPanel->Hide();
    if (CheatsCategoryCardPanel* panel = GetPanel(selectedCategory))
    {
        panel->sortOrder = std::clamp(order, 0, kSortCount - 1);
        panel->Fill();
    }
}

void CheatsMenuFrame::OpenSortPanel()
{
    if (sortPanel)
        sortPanel->Show();
}

// The sort button is left out because its own click toggles the panel: if the release closed it
// here, OnSortClicked would find it hidden and open it again. The base class gets the release in
// every case.
bool CheatsMenuFrame::OnPointerUp(int px, int py)
{
    // A release elsewhere closes the sort panel; one on its entries or its button is handled by them.
    if (sortPanel && sortPanel->visible && !sortPanel->Contains(px, py, 0, 0) &&
        !(sortButton && sortButton->Contains(px, py, 0, 0)))
        sortPanel->Hide();
    return BaseMenuFrame::OnPointerUp(px, py);
}

void CheatsMenuFrame::OnPointerCancel()
{
    // A cancelled touch closes the sort panel wherever the pointer was.
    if (sortPanel)
        sortPanel->Hide();
    BaseMenuFrame::OnPointerCancel();
}

void CheatsMenuFrame::OnCategoryClicked(void* frame, SpriteButton* button)
{
    if (frame && button)
        static_cast<CheatsMenuFrame*>(frame)->SelectCategory(button->tag);
}

// Relies on the constructor having stored the frame as the button's userData; it is used without a
// null check.
void CheatsMenuFrame::OnSortClicked(void* frame)
{
    auto* self = static_cast<CheatsMenuFrame*>(frame);
    if (self->sortPanel && self->sortPanel->visible)
        self->sortPanel->Hide();
    else
        self->OpenSortPanel();
}

// The entry's tag carries the order; ChooseSort limits it to the known ones.
void CheatsMenuFrame::OnSortEntry(void* frame, SpriteButton* entry)
{
    if (frame && entry)
        static_cast<CheatsMenuFrame*>(frame)->ChooseSort(entry->tag);
}
