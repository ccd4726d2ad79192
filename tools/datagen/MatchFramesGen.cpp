// The in-match frames' data: the menu sheet's frames they draw at a size of their own (the bottom row's
// icons, the alert icons, the result banners, the mission end picture, the page dots, the tank list's
// background) and the texts of their buttons, titles, pages and messages.
#include "Datagen.h"

#include <string>

namespace
{
const DatagenSizedFrame kMatchFrameSizes[] = {
    // The bottom row: change tank, self-destruct, controls, restart from the checkpoint, quit, results, restart.
    {306, 56, 44, 0, 0}, {204, 56, 44, 0, 0}, {205, 56, 44, 0, 0}, {202, 56, 44, 0, 0}, {203, 56, 44, 0, 0},
    {206, 56, 44, 0, 0}, {213, 56, 44, 0, 0},
    // The alert's OK and cancel icons.
    {166, 40, 40, 0, 0}, {153, 40, 40, 0, 0}, {154, 40, 40, 0, 0},
    // The result banners (tie, other) under the title.
    {182, 240, 40, 0, 0}, {183, 240, 40, 0, 0},
    // The mission end picture: won and failed centres (their origin in the middle of the top edge), the
    // halves stretched across the screen, and the brackets that close the text in (origin at the inner bottom).
    {427, 200, 100, 100, 0}, {428, 200, 100, 100, 0}, {429, 64, 100, 0, 0}, {430, 64, 100, 0, 0},
    {431, 64, 100, 0, 0}, {432, 64, 100, 0, 0}, {433, 16, 40, 16, 40}, {434, 16, 40, 0, 40},
    // The page dots of the mission pause, and the tank list's background (also the details page's card tiles).
    {189, 12, 12, 0, 0}, {190, 12, 12, 0, 0}, {34, 24, 90, 0, 0},
};

using MatchFrameText = DatagenPageText;
// Texts the table gives no wording yet (others' entries keep theirs).
const MatchFrameText kMatchFrameTexts[] = {
    {118, u"Leave the mission?", u"Quitter la mission ?"},
    {119, u"Restart from the checkpoint?", u"Reprendre au point de contr\u00F4le ?"},
    {120, u"Restart the mission?", u"Recommencer la mission ?"},
    {128, u"Cancel", u"Annuler"},
    {135, u"Checkpoint", u"Point de contr\u00F4le"},
    {233, u"MISSION FAILED", u"MISSION \u00C9CHOU\u00C9E"},
    {234, u"MISSION ACCOMPLISHED", u"MISSION ACCOMPLIE"},
    {241, u"Leave the match? It counts as lost.", u"Quitter la partie ? Elle compte comme perdue."},
    {242, u"Resume", u"Reprendre"},
    {243, u"Restart", u"Recommencer"},
    {248, u"The connection to the host was lost.", u"La connexion \u00E0 l'h\u00F4te est perdue."},
    {469, u"Log", u"Journal"},
    {888, u"PAUSED", u"PAUSE"},
    {898, u"Follow the target", u"Suivez la cible"},
    {899, u"Destroy the targets", u"D\u00E9truisez les cibles"},
    {900, u"Protect the target", u"Prot\u00E9gez la cible"},
    {901, u"Spy on the target", u"Espionnez la cible"},
    {902, u"Reach the destination", u"Atteignez la destination"},
    {903, u"done", u"fait"},
    {904, u"failed", u"\u00E9chou\u00E9"},
    {934, u"Objectives", u"Objectifs"},
    {1134, u"Self-destruct", u"Autodestruction"},
    {1287, u"Back", u"Retour"},
    {1486, u"Change tank", u"Changer de char"},
    {1487, u"Apply", u"Appliquer"},
    {1488, u"Your new tank comes with your next respawn.", u"Votre nouveau char arrive \u00E0 la prochaine r\u00E9apparition."},
    {1491, u"No objectives", u"Aucun objectif"},
    {1492, u"Save build", u"Garder ce char"},
};
} // namespace

const DatagenSizedFrame* DatagenMatchFrameSizes(int* count)
{
    *count = int(sizeof(kMatchFrameSizes) / sizeof(kMatchFrameSizes[0]));
    return kMatchFrameSizes;
}

void DatagenMatchFrameTexts(std::vector<std::u16string>& en, std::vector<std::u16string>& fr)
{
    DatagenWordPlaceholders(kMatchFrameTexts, sizeof(kMatchFrameTexts) / sizeof(kMatchFrameTexts[0]), en, fr);
}
