#pragma once
// CardButton: the toolkit's button that shows one card. It keeps an owned copy of the card it shows
// (SetCard) and which card id that is; face down it draws the card sheet's back frame, face up the frame of
// the card's quality (1..5, 0 for another quality). The card class is the game's: the engine copies, frees
// and reads it only through the hooks the game installs (GetCardButtonCardHooks); without them a tile takes
// no copy and shows no card. Still to come with the card tiles: the part's 3D model, the flip animation,
// the face texts and the shared card-button registry.
#include "SDK/Menus/menu_controls/SpriteButton.h"

class CardCfg;

// What the engine's tiles need of the game's cards.
struct CardButtonCardHooks
{
    CardCfg* (*copy)(const CardCfg* card) = nullptr; // a new copy the tile owns
    void (*release)(CardCfg* card) = nullptr;
    int (*quality)(const CardCfg* card) = nullptr;
    int (*cardId)(const CardCfg* card) = nullptr;
};
CardButtonCardHooks& GetCardButtonCardHooks();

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
    ~CardButton() override { ReleaseCard(); }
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

    int32_t cardId = -1;
    int32_t rarityFrame = -1; // the face frame of the card shown; -1 without a card
    uint8_t revealed = 0;

private:
    void ReleaseCard();
    CardCfg* card = nullptr; // owned copy
};
