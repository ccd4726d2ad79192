// The conversions between the game server's item records and the game's cards.
#include "Game/Configs/CardCfg.h"
#include "SDK/GameUpdate/OnlineRecords.h"

CardCfg* DbItem::ToCardCfg(const DbItem& item)
{
    CardCfg* card = new CardCfg();
    card->itemId = item.itemId;
    card->cardId = item.cardId;
    // Has to follow the cardId it resolves. The result may stay null for an unknown id, so
    // KelvoInventory::OnInventory tests cardData before keeping the card.
    card->ResolveCardData();
    card->level = item.level;
    card->quality = item.quality;
    card->seed = item.seed;
    return card;
}

DbItem* DbItem::FromCardCfg(const CardCfg& card)
{
    DbItem* item = new DbItem();
    item->cardId = card.cardId;
    item->itemId = card.itemId;
    item->level = card.level;
    item->seed = card.seed;
    item->quality = card.quality;
    // A card stands for a single item, so the count is fixed.
    item->count = 1;
    return item;
}
