// The daily page's and the trade box's data: the texts of the inbox, the offers column, the quick trade and the
// trade box. The columns' stretched background (menu sheet frame 360) is one of the sheet's nine-piece frames
// (SpriteGen.cpp); the exchange icon (frame 286) is sized by the garage pages.
#include "Datagen.h"

#include <string>

namespace
{
// The trade box's exchange icon, should the garage pages stop sizing it.
const DatagenSizedFrame kDailyPageFrameSizes[] = {
    {286, 24, 24, 0, 0},
};

// 1720 is a format of one number (the cash amount).
const DatagenPageText kDailyPageTexts[] = {
    {1291, u"Cards traded", u"Cartes \u00E9chang\u00E9es"},
    {1612, u"Messages", u"Messages"},
    {1613, u"No new messages", u"Aucun nouveau message"},
    {1614, u"Claim", u"R\u00E9clamer"},
    {1626, u"OK", u"OK"},
    {1633, u"No open trade offers", u"Aucune offre d'\u00E9change ouverte"},
    {1634, u"Trade", u"\u00C9changer"},
    {1720, u"You received %d$", u"Vous avez re\u00E7u %d$"},
};
} // namespace

const DatagenSizedFrame* DatagenDailyPageFrameSizes(int* count)
{
    *count = int(sizeof(kDailyPageFrameSizes) / sizeof(kDailyPageFrameSizes[0]));
    return kDailyPageFrameSizes;
}

void DatagenDailyPageTexts(std::vector<std::u16string>& en, std::vector<std::u16string>& fr)
{
    DatagenWordPlaceholders(kDailyPageTexts, sizeof(kDailyPageTexts) / sizeof(kDailyPageTexts[0]), en, fr);
}
