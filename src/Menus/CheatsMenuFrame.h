#pragma once
// CheatsMenuFrame: the developer card browser. Every card of the card data by category (eight category
// buttons across the top, a highlight on the selected one), the details of a picked card, and an add button
// that gives the player that card: offline a copy joins the inventory and its disk cache, online one item goes
// to the game server. Only the developer build (CMake option KORVANE_DEVELOPER) compiles it; no frame type
// leads to it: the console's "cheats" opens it. Main thread only.
#include "Game/Configs/CardCfg.h"
#include "Menus/BaseMenuFrame.h"
#include "SDK/DataStructures/Array.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"

class CardButton;
class HMenuItemsSlider;
class SpriteButton;
class SpriteLabel;

// The page layout of a browser panel: cells of the card tile's size times 1.2; as many columns as fit the
// width, the spare width shared out as spacing (none with one column), as many rows as fit the height. A panel
// narrower or lower than one cell has no columns or rows and so no pages.
struct CheatsPageLayout
{
    int cellWidth = 0, cellHeight = 0;
    int columns = 0, rows = 0;
    int spacing = 0;
    int pages = 0;
};
CheatsPageLayout ComputeCheatsPageLayout(int panelWidth, int panelHeight, int tileWidth, int tileHeight, int cards);

// The browser's four orders (the sort buttons): 0 quality then level ascending, 1 both descending, 2 level then
// quality ascending, 3 both descending. True when a goes before b; equal keys keep the card data's order.
bool CheatsCardBefore(int order, const CardCfg& a, const CardCfg& b);

// The cards of one category as pages of card tiles, with the count per quality and in total.
class CheatsCategoryCardPanel : public MenuPanel
{
public:
    static constexpr int kCardSprite = 13;
    static constexpr int kQualityCount = 5;

    CheatsCategoryCardPanel(int cardType, int width, int height);
    ~CheatsCategoryCardPanel() override;
    void ForgetItem(MenuItem* item) override;

    // Old pages and cards out; then a card (quality 4, the player's level) per card data entry of the category,
    // counted per quality, sorted by the panel's order (-1: the data's order) and laid out in pages.
    void Fill();
    void Clear();

    int GetCardCount() const { return cards.Length(); }
    const CardCfg* GetCard(int index) const { return index >= 0 && index < cards.Length() ? cards[index] : nullptr; }
    int GetTileCount() const { return tiles.Length(); }
    CardButton* GetTile(int index) const { return index >= 0 && index < tiles.Length() ? tiles[index] : nullptr; }

    int32_t cardType = 0;
    int32_t sortOrder = -1;
    int32_t fillCount = 0; // how many times the panel was filled (tests)
    int32_t qualityCounts[kQualityCount] = {};
    SpriteButton* qualityButtons[kQualityCount] = {};
    SpriteButton* totalButton = nullptr;
    HMenuItemsSlider* slider = nullptr;
    CheatsPageLayout layout;
    Array<CardCfg*> cards;     // owned
    Array<CardButton*> tiles;  // owned by their pages
    Array<MenuPanel*> pages;   // owned by the slider

private:
    static void OnTileClicked(void* panel, SpriteButton* tile);
};

// One card's tile, title and text, and the add button.
class CheatsCardDetailsPanel : public MenuPanel
{
public:
    CheatsCardDetailsPanel(int width, int height);
    void ForgetItem(MenuItem* item) override;

    // The tile shows a copy of the card and the text label the card data's text wrapped to wrapWidth; null
    // clears it.
    void SetCard(const CardCfg* card, int wrapWidth);
    const CardCfg* GetCard() const;
    // Gives the player the shown card: offline a copy joins the inventory, which is saved to its cache;
    // online one item is posted in an add request. False with no card shown (nothing happens).
    bool AddShownCard();

    CardButton* cardTile = nullptr;
    SpriteLabel* titleLabel = nullptr;
    SpriteLabel* infoLabel = nullptr;
    SpriteButton* addButton = nullptr;

private:
    static void OnAddClicked(void* panel);
};

class CheatsMenuFrame : public BaseMenuFrame
{
public:
    static constexpr int kCategoryCount = 8;
    static constexpr int kSortFrame = 90;
    static constexpr int kSortCount = 4;
    struct CategoryButton
    {
        int frame, cardType;
    };
    static const CategoryButton kCategoryButtons[kCategoryCount];

    static CheatsMenuFrame* GetInstance();
    static CheatsMenuFrame* GetInstanceIfAny();
    void ReleaseInstance() override;
    ~CheatsMenuFrame() override;

    // The base's entry, then category 0.
    void OnEnter() override;
    bool OnPointerUp(int px, int py) override;
    void OnPointerCancel() override;
    void ForgetItem(MenuItem* item) override;

    // Shows the category panel of that index (any index outside 0..7 counts as 0); the current one changes
    // nothing.
    void SelectCategory(int index);
    // The details panel shows the tile's card.
    void ShowCard(CardButton* tile);
    // Stores the order with the shown panel and fills it again; the sort panel closes.
    void ChooseSort(int order);
    void OpenSortPanel();

    CheatsCategoryCardPanel* GetPanel(int index) const
    {
        return index >= 0 && index < kCategoryCount ? panels[index] : nullptr;
    }

    MenuPanel* categoryBar = nullptr;
    SpriteButton* categoryButtons[kCategoryCount] = {};
    SpriteButton* highlight = nullptr;
    CheatsCategoryCardPanel* panels[kCategoryCount] = {};
    int32_t selectedCategory = -1;
    CheatsCardDetailsPanel* details = nullptr;
    SpriteButton* sortButton = nullptr;
    MenuPanel* sortPanel = nullptr;

private:
    friend class MenuFrameSingleton<CheatsMenuFrame>;
    CheatsMenuFrame();
    static void OnCategoryClicked(void* frame, SpriteButton* button);
    static void OnSortClicked(void* frame);
    static void OnSortEntry(void* frame, SpriteButton* entry);
};
