#pragma once
// CategoryCardPanel: every card of one card category of the player's inventory as pages of card tiles in a
// horizontal strip, with the page dots under it. The tiles hold copies of the cards, so a page stays as built
// until it is pruned or rebuilt. The panel remembers the last card the player picked in it, so that the same
// card comes back after a rebuild. Main thread only.
#include "Game/Configs/CardCfg.h"
#include "SDK/DataStructures/Array.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"

class CardButton;
class HMenuItemsSlider;
class SpriteButton;
class SpritePageIndicator;

// The four card orders of the inventory pages (the frame's sort menu), as comparison functions over two
// elements of a card-pointer list: negative when the first card goes first, positive when after, 0 for equal
// keys and names. Quality then level upwards; both downwards; level then quality upwards; both downwards. The
// last key is always the definition name upwards, byte by byte as unsigned values (a prefix first). A card
// without a definition goes after every card that has one, in every order.
int CompareCardsByQuality(const CardCfg* const* a, const CardCfg* const* b);
int CompareCardsByQualityDescending(const CardCfg* const* a, const CardCfg* const* b);
int CompareCardsByLevel(const CardCfg* const* a, const CardCfg* const* b);
int CompareCardsByLevelDescending(const CardCfg* const* a, const CardCfg* const* b);
using CardComparator = int (*)(const CardCfg* const*, const CardCfg* const*);
// The comparator an order selects: 0, 1, 2, and any other value the level downwards.
CardComparator CardComparatorForOrder(int sortOrder);

// True when a goes before b in the order.
bool CompareCardsForSort(int sortMode, const CardCfg* a, const CardCfg* b);
// Sorts the list in place in that order.
void SortCardsForPage(Array<CardCfg*>& cards, int sortMode);

// The page grid of a category panel (pixels).
struct CardPageGrid
{
    int cellWidth = 0, cellHeight = 0;
    int columns = 1, rows = 1;
    int gap = 0;
    int perPage = 1;
};
// The grid for tiles of frame size (tileWidth, tileHeight) on a panel of that width and a strip of that height;
// unit is one layout unit in pixels. Fewer than one column or row counts as one, so a small screen still
// pages its cards instead of dividing by zero.
CardPageGrid ComputeCardPageGrid(int panelWidth, int sliderHeight, int tileWidth, int tileHeight, float unit);
// Pages needed for count cards, perPage on a page (0 for no cards).
int CardPageCount(int count, int perPage);

class CategoryCardPanel : public MenuPanel
{
public:
    static constexpr int kCardSprite = 13;
    explicit CategoryCardPanel(int cardType);
    ~CategoryCardPanel() override;
    void Draw() override { MenuPanel::Draw(); }
    void ForgetItem(MenuItem* item) override;

    // Every page out of the strip and deleted; no tiles afterwards.
    void Clear();
    // The category's cards from the inventory, sorted by sortMode, on fresh pages.
    void Rebuild();
    // The tile becomes the selection and its card the remembered one; the inventory frame shows it.
    void OnCardClicked(CardButton* tile);
    // The first tile of the remembered card (else the first tile) is clicked; nothing without tiles.
    void SelectRememberedCard();
    // After the remembered card went: its next tile (else the previous one) becomes the remembered card and
    // is shown, unhighlighted; false when there is no such tile.
    bool SelectNeighbourCard();
    // The first tile of the remembered card becomes the selection (unchanged when none).
    void HighlightRememberedCard();
    // Tiles whose card is no longer in the inventory go (their pages stay).
    void PruneMissingCards();
    // The card copies of the page the strip has selected; empty without one.
    Array<CardCfg*> GetCurrentPageCards() const;
    void OnPageChanged(int page);

    int GetPageCount() const { return pageCount; }
    int GetTileCount() const { return buttons.Length(); }
    CardButton* GetTile(int index) const { return index >= 0 && index < buttons.Length() ? buttons[index] : nullptr; }
    // The page a tile is on; -1 when it is none of this panel's.
    int PageOfTile(const CardButton* tile) const;
    const CardCfg& GetRememberedCard() const { return rememberedCard; }
    void SetRememberedCard(const CardCfg& card) { rememberedCard.Assign(&card); }
    // Card id, level, quality and seed equal (not the item id).
    static bool SameCardKeys(const CardCfg& a, const CardCfg& b);

    HMenuItemsSlider* slider = nullptr;
    MenuPanel** pages = nullptr; // owned array; the panels are the strip's children
    int32_t pageCount = 0;
    int32_t cardType = 0;
    Array<CardButton*> buttons; // in page order; owned by their pages
    CardCfg rememberedCard;
    int32_t sortMode = 1; // the inventory frame's order
    CardPageGrid grid;

private:
    static void OnSliderPage(void* panel, int value);
    static void OnTileClicked(void* panel, SpriteButton* tile);
    void DeleteTile(CardButton* tile);
};
