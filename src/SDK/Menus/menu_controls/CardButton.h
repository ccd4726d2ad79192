#pragma once
// CardButton: the toolkit's button that shows one card. It keeps an owned copy of the card it shows
// (SetCard) and which card id that is; face down it draws the card sheet's back frame, face up the frame of
// the card's quality (1..5, 0 for another quality). The card class is the game's: the engine copies, frees
// and reads it only through the hooks the game installs (GetCardButtonCardHooks); without them a tile takes
// no copy and shows no card. A face-up tile shows the card's part as a small live 3D model inside its frame;
// in flip mode a face-down tile is a 3D card that turns over when tapped. Both come from the game too (the
// hooks' createVisuals). Still to come with the card tiles: the face texts and the shared card-button
// registry.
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
};
CardButtonCardHooks& GetCardButtonCardHooks();

// The selected card tile of the menus (null when none); main thread only.
extern CardButton* SelectedCardButton;

class CardButton : public SpriteButton
{
public:
    static constexpr int kCardSprite = 13;
    static constexpr int kBackFrame = 0;

    CardButton(int spriteId, int frame, MenuContainer* parent)
        : SpriteButton(spriteId, frame, 0, static_cast<const char16_t*>(nullptr), parent, 0)
    {
        focusable = 1;
    }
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

private:
    void ReleaseCard();
    void EnsureVisuals();
    CardCfg* card = nullptr; // owned copy
    CardTileVisuals* visuals = nullptr; // owned
};
