// The card-pack frame's and the cards display's texts.
#include "Datagen.h"

#include <string>
#include <vector>

namespace
{
struct CardPackText
{
    int index;
    const char16_t* en;
    const char16_t* fr;
};
// 1667 and 1668 are formats of one number (the price, the number of picks).
const CardPackText kCardPackTexts[] = {
    {1236, u"No cards this time", u"Pas de cartes cette fois"},
    {1579, u"Not enough money", u"Pas assez d'argent"},
    {1667, u"Draw one more card for %d$?", u"Tirer une carte de plus pour %d$ ?"},
    {1668, u"Choose %d cards", u"Choisissez %d cartes"},
    {1669, u"Choose a card", u"Choisissez une carte"},
    {1670, u"Your new cards", u"Vos nouvelles cartes"},
};
} // namespace

void DatagenCardPackTexts(std::vector<std::u16string>& en, std::vector<std::u16string>& fr)
{
    for (const CardPackText& text : kCardPackTexts)
        if (text.index >= 0 && size_t(text.index) < en.size() && size_t(text.index) < fr.size())
        {
            en[size_t(text.index)] = text.en;
            fr[size_t(text.index)] = text.fr;
        }
}
