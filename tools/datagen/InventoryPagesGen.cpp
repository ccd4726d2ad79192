// The inventory pages' data: the sort and bulk-action buttons and the category tab icons of the menu sheet at
// sizes of their own, the card tiles of the card sheet (sprite 13) at a card's proportions, and the texts of
// the tabs, the sort and action menus, their confirmations, the sale and the cost labels.
#include "Datagen.h"

#include <string>

namespace
{
// The menu sheet (sprite 14). The statistics icons of the chips (266-282) are sized by the garage pages.
const DatagenSizedFrame kInventoryFrameSizes[] = {
    {90, 48, 48, 0, 0}, // the sort button
    {93, 48, 48, 0, 0}, // the bulk-action button
    {94, 40, 40, 0, 0},  {95, 40, 40, 0, 0}, {96, 40, 40, 0, 0}, {97, 40, 40, 0, 0},
    {98, 40, 40, 0, 0},  {99, 40, 40, 0, 0}, {100, 40, 40, 0, 0}, // the category tabs' icons
};

// The card sheet (sprite 13): the back and the five quality faces, each a portrait card.
const DatagenSizedFrame kCardSheetFrameSizes[] = {
    {0, 72, 96, 0, 0}, {1, 72, 96, 0, 0}, {2, 72, 96, 0, 0},
    {3, 72, 96, 0, 0}, {4, 72, 96, 0, 0}, {5, 72, 96, 0, 0},
};

const DatagenPageText kInventoryTexts[] = {
    {1216, u"Body", u"Caisse"},
    {1217, u"Turret", u"Tourelle"},
    {1218, u"Tracks", u"Chenilles"},
    {1219, u"Gun", u"Canon"},
    {1220, u"Engine", u"Moteur"},
    {1357, u"Preferred statistic", u"Statistique pr\u00E9f\u00E9r\u00E9e"},
    {1509, u"Sell this card for", u"Vendre cette carte pour"},
    {1510, u"Trading needs the game server.", u"L'\u00E9change a besoin du serveur de jeu."},
    {1511, u"The inventory could not be downloaded.", u"L'inventaire n'a pas pu \u00EAtre t\u00E9l\u00E9charg\u00E9."},
    {1632, u"Wanted part", u"Pi\u00E8ce voulue"},
    {1688, u"Delete quality 0 cards", u"Supprimer les cartes de qualit\u00E9 0"},
    {1689, u"Delete cards below my level", u"Supprimer les cartes sous mon niveau"},
    {1690, u"Delete this page", u"Supprimer cette page"},
    {1691, u"Delete duplicates", u"Supprimer les doublons"},
    {1692, u"Quality L->H", u"Qualit\u00E9 B->H"},
    {1693, u"Quality H->L", u"Qualit\u00E9 H->B"},
    {1694, u"Level L->H", u"Niveau B->H"},
    {1695, u"Level H->L", u"Niveau H->B"},
    {1698, u"Install: %d$", u"Pose : %d$"},
    {1699, u"Remove: %d$", u"Retrait : %d$"},
    {1701, u"Delete every card of quality 0?", u"Supprimer toutes les cartes de qualit\u00E9 0 ?"},
    {1702, u"Delete every duplicate card?", u"Supprimer toutes les cartes en double ?"},
    {1703, u"Delete every card below your level?", u"Supprimer toutes les cartes sous votre niveau ?"},
    {1704, u"Delete every card of this page?", u"Supprimer toutes les cartes de cette page ?"},
};
} // namespace

const DatagenSizedFrame* DatagenInventoryFrameSizes(int* count)
{
    *count = int(sizeof(kInventoryFrameSizes) / sizeof(kInventoryFrameSizes[0]));
    return kInventoryFrameSizes;
}

const DatagenSizedFrame* DatagenCardSheetFrameSizes(int* count)
{
    *count = int(sizeof(kCardSheetFrameSizes) / sizeof(kCardSheetFrameSizes[0]));
    return kCardSheetFrameSizes;
}

void DatagenInventoryTexts(std::vector<std::u16string>& en, std::vector<std::u16string>& fr)
{
    DatagenWordPlaceholders(kInventoryTexts, sizeof(kInventoryTexts) / sizeof(kInventoryTexts[0]), en, fr);
}
