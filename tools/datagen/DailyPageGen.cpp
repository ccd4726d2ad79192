// The daily page's and the trade box's data: the columns' stretched background (menu sheet frame 360) and the
// texts of the inbox, the offers column, the quick trade and the trade box. The exchange icon (frame 286) is
// sized by the garage pages.
#include "Datagen.h"

#include <string>

namespace
{
const DatagenSizedFrame kDailyPageFrameSizes[] = {
    {360, 64, 64, 0, 0}, // a column's background, stretched to the column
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
