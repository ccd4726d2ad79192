#pragma once
// CardButton: the toolkit's button that shows one card. It keeps an owned copy of the card it shows
// (SetCard) and which card id that is; face down it draws the card sheet's back frame, face up the frame of
// the card's quality (1..5, 0 for another quality). The card class is the game's: the engine copies, frees
// and reads it only through the hooks the game installs (GetCardButtonCardHooks); without them a tile takes
// no copy and shows no card. A face-up tile shows the card's part as a small live 3D model inside its frame;
// in flip mode a face-down tile is a 3D card that turns over when tapped. Both come from the game too (the
// hooks' createVisuals). A tile can be sized to a height (SetTileHeight), slide in or out over 0.5 s, carry a
// badge with a dark overlay and its count, and write its card's level, maker, code name and one of three
// prices at the named anchors of its face frame. Every live tile is listed in a registry, so the part models
// of all of them can be released when the menus give up the GPU and built again later.
#include "SDK/Menus/menu_controls/SpriteButton.h"

class CardButton;
class CardCfg;

// The game's 3D side of one tile: the card's part model and, in flip mode, the 3D card.
class CardTileVisuals
{
public:
    virtual ~CardTileVisuals() = default;
    // The tile's card changed (null: none).
    virtual void SetCard(const CardCfg* card) = 0;
    // Each fixed step; hovered: the tile is the highlighted one.
    virtual void Update(CardButton& tile, bool hovered) = 0;
    // The part model inside the rectangle (screen pixels); false when nothing was drawn.
    virtual bool DrawPart(CardButton& tile, int x, int y, int w, int h) = 0;
    // Flip mode: the 3D card over the tile; false when there is none.
    virtual bool DrawFlip(CardButton& tile) = 0;
    // Flip mode: whether the screen point lies on the card.
    virtual bool HitFlip(CardButton& tile, int x, int y) = 0;
    // Flip mode: the card turns over, with the reveal sound of its quality.
    virtual void StartFlip(CardButton& tile) = 0;
    // Flip mode: the card is still turning.
    virtual bool IsFlipping() const = 0;
    // The part model goes (it is made again when the tile is next drawn).
    virtual void ReleaseModel() = 0;
    // The part model is made now.
    virtual void RebuildModel() = 0;
    // Whether the tile holds a part model.
    virtual bool HasModel() const = 0;
    // Before the tile's 2D side is recorded: making the model renders textures, which would lose what the 2D
    // layer recorded of this tile so far.
    virtual void BeforeDraw(CardButton& tile) = 0;
};

// What a tile's face writes, read from the game's card at its level.
struct CardFaceTexts
{
    int type = -1;
    int subtype = 0;
    int level = 0;
    int manufacturerFrame = 0; // frame of the menu sheet shown instead of the maker's name; 0 = none
    char manufacturer[64] = {};
    char codeName[64] = {};
    float installCost = 0.0f;
    float removeCost = 0.0f;
    float cardPrice = 0.0f;
};

// What the engine's tiles need of the game's cards.
struct CardButtonCardHooks
{
    CardCfg* (*copy)(const CardCfg* card) = nullptr; // a new copy the tile owns
    void (*release)(CardCfg* card) = nullptr;
    int (*quality)(const CardCfg* card) = nullptr;
    int (*cardId)(const CardCfg* card) = nullptr;
    // The 3D side of a new tile (owned by the tile), or null.
    CardTileVisuals* (*createVisuals)(CardButton& tile, bool flipMode) = nullptr;
    // The face texts of a card; false when its definition is unknown (the face then stays bare).
    bool (*faceTexts)(const CardCfg* card, CardFaceTexts& out) = nullptr;
};
CardButtonCardHooks& GetCardButtonCardHooks();

// The selected card tile of the menus (null when none); main thread only.
extern CardButton* SelectedCardButton;

// Every live tile, in the order made (main thread only).
namespace CardButtonRegistry
{
void Add(CardButton* tile);
void Remove(CardButton* tile);
int Count();
CardButton* At(int i);
// Each tile's part model goes (the menus give up the GPU); a tile drawn later makes its model again.
void ReleaseAllModels();
void RebuildAllModels();
} // namespace CardButtonRegistry

class CardButton : public SpriteButton
{
public:
    static constexpr int kCardSprite = 13;
    static constexpr int kBackFrame = 0;

    // The menu sheet's badge frame and the texts of its caption (without a count, with one).
    static constexpr int kBadgeSprite = 14;
    static constexpr int kBadgeFrame = 124;
    static constexpr int kTextBadgeNoCount = 1754;
    static constexpr int kTextBadgeCount = 1759;
    static constexpr float kSlideSeconds = 0.5f;
    static constexpr int kSizeFrame = 1; // the face frame a tile's size comes from
    enum PriceMode
    {
        PRICE_NONE = 0,
        PRICE_INSTALL = 1,
        PRICE_REMOVE = 2,
        PRICE_CARD = 3,
    };

    CardButton(int spriteId, int frame, MenuContainer* parent);
    ~CardButton() override;
    CardButton(const CardButton&) = delete;
    CardButton& operator=(const CardButton&) = delete;

    bool ShowsCard() const { return cardId >= 0; }
    void ShowCard(int id) { cardId = id; }
    void ClearCard() { cardId = -1; }

    // The old copy goes; with a card a copy of it is kept (its id shown, the quality's face frame chosen),
    // without one the face frame becomes -1 and no card is shown.
    void SetCard(const CardCfg* newCard);
    const CardCfg* GetCard() const { return card; }
    // Face frame of a quality: 0..4 give 1..5, any other 0.
    static int QualityFrame(int quality) { return quality >= 0 && quality <= 4 ? quality + 1 : 0; }
    // Face up: the quality's frame of the card sheet (the back when the tile has no face); face down: the back.
    void Reveal();
    void Conceal();

    // Flip mode: face down, the tile is a 3D card that turns over when it is revealed.
    void EnableFlip();
    // Flip mode: a tap on the card (screen pixels) reveals it, once; false otherwise.
    bool OnTapFlip(int px, int py);
    void Update() override;
    void Draw() override;
    // With a tile height: the scale that makes frame 1 of the card sheet that high, and that frame's size at
    // it; without one the shown frame's own size.
    void UpdateSize() override;
    void SetTileHeight(float h);
    // From (dx, dy) off its place to its place over 0.5 s; StartSlideOut goes back the same way.
    void StartSlideIn(float dx, float dy);
    void StartSlideOut();
    // The badge caption the tile draws now (text 1754, or 1759 with the count), or null when none shows: the
    // caption and its overlay need a revealed tile and no badgeTextOff, text 1754 a card too.
    const char16_t* BadgeText(char16_t* buffer, int capacity) const;
    // The price the face writes at "POS_CAT" in the tile's price mode ("$%.0f"), or "" in mode 0 or without
    // the card's texts.
    static void PriceText(int mode, float override, const CardFaceTexts& texts, char16_t* out, int capacity);
    // Part models of the registry's tiles.
    void ReleasePartModel();
    void RebuildPartModel();
    bool HasPartModel() const { return visuals && visuals->HasModel(); }
    // In flip mode a press counts only on the card itself.
    bool OnPointerDown(int px, int py) override;
    CardTileVisuals* GetVisuals() const { return visuals; }
    // The rectangle of the part model inside the tile (the frame's inner area).
    void GetPartRect(int& px, int& py, int& pw, int& ph) const;

    uint8_t flipMode = 0;
    uint8_t hovered = 0; // the highlighted card of its frame

    // ---- Selection (the inventory pages): the one selected tile of the menus, drawn under the selection
    // frame of the menu sheet when the tile is selectable. A tile that goes clears the selection it holds, so
    // SelectedCardButton never names a deleted tile.
    static constexpr int kSelectionSprite = 14;
    static constexpr int kSelectionFrame = 109;
    uint8_t highlightMode = 0; // selectable: drawn with the selection frame while selected
    void DrawSelection();

    // ---- Slot state (the tank assembly's slots and the selection panel's tiles)
    uint8_t unselectable = 0; // press, release and activation are ignored
    uint8_t locked = 0;       // drawn darkened, with the required level unless hideLockText is set
    uint8_t hideLockText = 0;
    uint8_t chosen = 0;       // the mounted card's mark: the quality frame is drawn around it
    int32_t requiredLevel = 0;
    void Activate() override;

    int32_t cardId = -1;
    int32_t rarityFrame = -1; // the face frame of the card shown; -1 without a card
    uint8_t revealed = 0;

    // ---- Size, slide, badge and face
    float tileHeight = 0.0f; // wanted height in pixels; <= 0 keeps the frame's own size
    float slideTime = 0.0f;
    float slideX = 0.0f, slideY = 0.0f;
    uint8_t slideIn = 1;
    uint8_t sliding = 0; // a slide was started: the tile is drawn off its place by (scrollX, scrollY)
    uint8_t badge = 0;
    uint8_t badgeTextOff = 0;
    int32_t badgeCount = -1;
    uint8_t showFace = 1;
    uint8_t faceOnly = 0; // the badge frame is not drawn
    int32_t priceMode = PRICE_NONE;
    int32_t priceOverride = 0; // the price of mode 3 when non-zero
    // What the last Draw wrote on the face ("" for none): the price and the level.
    char16_t drawnPrice[24] = {};
    char16_t drawnLevel[16] = {};

private:
    void DrawBadge();
    void DrawCardFace();
    void ReleaseCard();
    void EnsureVisuals();
    CardCfg* card = nullptr; // owned copy
    CardTileVisuals* visuals = nullptr; // owned
};
