// The card-pack frame's, the market's and the cards display's texts.
#include "Datagen.h"

#include <string>
#include <vector>

namespace
{
// Puts fixed English and French wordings into two text tables, each at its own index. The rows are
// constant data; the one function walks them and overwrites slots in vectors the caller has
// already sized, so nothing is appended. Rows may stand in any order, since each carries its
// index.
struct CardPackText
{
    // Position in both tables, so one number finds the same text in either language. No two rows
    // share an index; if two did, the later row would win.
    int index;
    const char16_t* en;
    const char16_t* fr;
};
// 1667 and 1668 are formats of one number (the price, the number of picks); 1700 of three (hours, minutes,
// seconds). 1222-1226 name the card qualities (0: 1222, 1: 1224, 2: 1225, 3: 1223, 4: 1226).
const CardPackText kCardPackTexts[] = {
    {1222, u"common", u"commune"},
    {1223, u"rare", u"rare"},
    {1224, u"uncommon", u"peu commune"},
    {1225, u"epic", u"\u00e9pique"},
    {1226, u"legendary", u"l\u00e9gendaire"},
    {1369, u"Cards", u"Cartes"},
    {1513, u"The server did not answer in time", u"Le serveur n'a pas r\u00e9pondu \u00e0 temps"},
    {1514, u"Market", u"March\u00e9"},
    {1515, u"Buy chest", u"Acheter le coffre"},
    {1516, u"Chests", u"Coffres"},
    {1517, u"Special chests", u"Coffres sp\u00e9ciaux"},
    {1518, u"No cards on offer", u"Aucune carte en vente"},
    {1519, u"Not enough money for this chest", u"Pas assez d'argent pour ce coffre"},
    {1520, u"Card bought!", u"Carte achet\u00e9e !"},
    {1521, u"Buy this chest?", u"Acheter ce coffre ?"},
    {1522, u"Buy", u"Acheter"},
    {1523, u"Not enough money", u"Pas assez d'argent"},
    {1524, u"Buy this card?", u"Acheter cette carte ?"},
    {1525, u"The card goes into your inventory at once.", u"La carte rejoint votre inventaire tout de suite."},
    {1671, u"A special chest holding:", u"Un coffre sp\u00e9cial contenant :"},
    {1672, u"A big chest with a tank build, holding:", u"Un grand coffre avec un char, contenant :"},
    {1673, u"cards of any quality", u"cartes de toute qualit\u00e9"},
    {1674, u"and one card of any quality", u"et une carte de toute qualit\u00e9"},
    {1700, u"New offers in %02d:%02d:%02d", u"Nouvelles offres dans %02d:%02d:%02d"},
    {1236, u"No cards this time", u"Pas de cartes cette fois"},
    {1579, u"Not enough money", u"Pas assez d'argent"},
    {1667, u"Draw one more card for %d$?", u"Tirer une carte de plus pour %d$ ?"},
    {1668, u"Choose %d cards", u"Choisissez %d cartes"},
    {1669, u"Choose a card", u"Choisissez une carte"},
    {1670, u"Your new cards", u"Vos nouvelles cartes"},
};
} // namespace

// Unlike DatagenWordPlaceholders, this replaces whatever a slot already holds, so where another
// page words the same index, the later call decides the text.
void DatagenCardPackTexts(std::vector<std::u16string>& en, std::vector<std::u16string>& fr)
{
    // A row is written to both tables or to neither, which keeps the languages in step. With 1700
    // entries in each, the last valid index is 1699, so row 1700 would be skipped without an
    // error.
    for (const CardPackText& text : kCardPackTexts)
        if (text.index >= 0 && size_t(text.index) < en.size() && size_t(text.index) < fr.size())
        {
            en[size_t(text.index)] = text.en;
            fr[size_t(text.index)] = text.fr;
        }
}
