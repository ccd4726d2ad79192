// The brigade pages' data: the tab icon of the details page, drawn at a size of its own, and the texts of the
// brigade list, the creation panel, the member list, its tabs and the member popup.
#include "Datagen.h"

#include <string>

namespace
{
const DatagenSizedFrame kBrigadeFrameSizes[] = {
    // The details page's tab icon.
    {148, 32, 32, 0, 0},
};

using BrigadeText = DatagenPageText;
// Texts the table gives no wording yet (others' entries keep theirs).
const BrigadeText kBrigadeTexts[] = {
    {1118, u"Search", u"Rechercher"},
    {1284, u"Manage", u"G\u00E9rer"},
    {1548, u"Request pending", u"Demande en attente"},
    {1549, u"Commander", u"Commandant"},
    {1550, u"Officer", u"Officier"},
    {1551, u"Find member", u"Chercher un membre"},
    {1552, u"Clear", u"Effacer"},
    {1553, u"Member", u"Membre"},
    {1555, u"Approve", u"Accepter"},
    {1556, u"Reject", u"Refuser"},
    {1557, u"Promote", u"Promouvoir"},
    {1558, u"Demote", u"R\u00E9trograder"},
    {1559, u"Kick", u"Exclure"},
    {1560, u"Remove this member from the brigade?", u"Exclure ce membre de la brigade ?"},
    {1561, u"Leave brigade", u"Quitter la brigade"},
    {1562, u"Leave the brigade?", u"Quitter la brigade ?"},
    {1563, u"Previous page", u"Page pr\u00E9c\u00E9dente"},
    {1564, u"Next page", u"Page suivante"},
    {1566, u"You already belong to a brigade.", u"Vous faites d\u00E9j\u00E0 partie d'une brigade."},
    {1567, u"Create brigade", u"Cr\u00E9er une brigade"},
    {1568, u"A new brigade", u"Une nouvelle brigade"},
    {1569, u"Name", u"Nom"},
    {1573, u"The name needs at least 3 characters.", u"Le nom doit avoir au moins 3 caract\u00E8res."},
    {1574, u"The brigade needs a tag.", u"La brigade a besoin d'un sigle."},
    {1755, u"%d brigades", u"%d brigades"},
    {1784, u"Members", u"Membres"},
    {1785, u"Requests", u"Demandes"},
    {1786, u"Reject every join request?", u"Refuser toutes les demandes ?"},
    {1787, u"Reject all", u"Tout refuser"},
};
} // namespace

const DatagenSizedFrame* DatagenBrigadeFrameSizes(int* count)
{
    *count = int(sizeof(kBrigadeFrameSizes) / sizeof(kBrigadeFrameSizes[0]));
    return kBrigadeFrameSizes;
}

void DatagenBrigadeTexts(std::vector<std::u16string>& en, std::vector<std::u16string>& fr)
{
    DatagenWordPlaceholders(kBrigadeTexts, sizeof(kBrigadeTexts) / sizeof(kBrigadeTexts[0]), en, fr);
}
