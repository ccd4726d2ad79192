#include "SDK/Menus/menu_controls/CardButton.h"

CardButtonCardHooks& GetCardButtonCardHooks()
{
    static CardButtonCardHooks hooks;
    return hooks;
}

void CardButton::ReleaseCard()
{
    if (card)
    {
        if (CardButtonCardHooks& hooks = GetCardButtonCardHooks(); hooks.release)
            hooks.release(card);
        card = nullptr;
    }
}

void CardButton::SetCard(const CardCfg* newCard)
{
    ReleaseCard();
    const CardButtonCardHooks& hooks = GetCardButtonCardHooks();
    if (newCard && hooks.copy && hooks.release)
        card = hooks.copy(newCard);
    if (!card)
    {
        rarityFrame = -1;
        cardId = -1;
        return;
    }
    rarityFrame = QualityFrame(hooks.quality ? hooks.quality(card) : -1);
    cardId = hooks.cardId ? hooks.cardId(card) : -1;
    if (revealed)
        Reveal();
}

void CardButton::Reveal()
{
    revealed = 1;
    if (sprite && rarityFrame >= 0)
        SetFrame(rarityFrame);
}

void CardButton::Conceal()
{
    revealed = 0;
    if (sprite)
        SetFrame(kBackFrame);
}
