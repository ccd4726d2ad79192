#pragma once
// CardButton: the toolkit's button that shows one card. So far the least the garage frames need: which card
// it shows (by card id, -1 for none) on a plain sprite button; the card's picture, its model preview and the
// shared card-button list come with the card tiles.
#include "SDK/Menus/menu_controls/SpriteButton.h"

class CardButton : public SpriteButton
{
public:
    CardButton(int spriteId, int frame, MenuContainer* parent) : SpriteButton(spriteId, frame, 0, static_cast<const char16_t*>(nullptr), parent, 0)
    {
        focusable = 1;
    }
    bool ShowsCard() const { return cardId >= 0; }
    void ShowCard(int id) { cardId = id; }
    void ClearCard() { cardId = -1; }

    int32_t cardId = -1;
};
