// The platoon lobby's data: the menu sheet's frames it draws at a size of their own (the bottom bar's
// buttons, the player row, its marks, the member popup's icons, the challenge buttons' pieces) and the texts
// of its buttons, notices, chat lines, invitations and challenges.
#include "Datagen.h"

#include <string>

namespace
{
const DatagenSizedFrame kPlatoonFrameSizes[] = {
    // The bottom bar's buttons (create and platoon, search, cancel and leave, not ready, ready).
    {207, 160, 48, 0, 0}, {208, 160, 48, 0, 0}, {209, 160, 48, 0, 0}, {210, 160, 48, 0, 0}, {211, 160, 48, 0, 0},
    {212, 160, 48, 0, 0},
    // The player row's marks: leader, ready, in a room, the pending invitation's spinner (origin in its middle).
    {214, 16, 16, 0, 0}, {215, 20, 20, 0, 0}, {216, 20, 20, 0, 0}, {217, 16, 16, 8, 8},
    // The member popup's icons: invite, room, remove, whisper, platoon chat.
    {218, 48, 48, 0, 0}, {219, 48, 48, 0, 0}, {220, 48, 48, 0, 0}, {221, 48, 48, 0, 0}, {222, 48, 48, 0, 0},
    // The player row's background and the challenge button.
    {253, 250, 50, 0, 0}, {470, 160, 48, 0, 0},
    // The bar pieces (left, middle, right) of the frame's own button and of the challenge list's rows, plain
    // and selected.
    {373, 16, 48, 0, 0}, {374, 16, 48, 0, 0}, {375, 16, 48, 0, 0}, {446, 16, 48, 0, 0}, {447, 16, 48, 0, 0},
    {448, 16, 48, 0, 0}, {454, 16, 48, 0, 0}, {455, 16, 48, 0, 0}, {456, 16, 48, 0, 0}, {462, 16, 48, 0, 0},
    {463, 16, 48, 0, 0}, {464, 16, 48, 0, 0},
};

using PlatoonText = DatagenPageText;
// Texts the table gives no wording yet (others' entries keep theirs).
const PlatoonText kPlatoonTexts[] = {
    {126, u"Challenge", u"D\u00E9fier"},
    {128, u"Cancel", u"Annuler"},
    {369, u"any mode", u"tout mode"},
    {1137, u"Create platoon", u"Cr\u00E9er un peloton"},
    {1138, u"Platoons", u"Pelotons"},
    {1139, u"Please wait", u"Veuillez patienter"},
    {1140, u"Leave platoon", u"Quitter le peloton"},
    {1141, u"Type a message", u"\u00C9crivez un message"},
    {1142, u"%w invites you into the platoon.", u"%w vous invite dans le peloton."},
    {1143, u"Join", u"Rejoindre"},
    {1144, u"Decline", u"Refuser"},
    {1146, u"The room is full.", u"La salle est pleine."},
    {1147, u"You may not join this room.", u"Vous ne pouvez pas rejoindre cette salle."},
    {1148, u"The match in this room has started.", u"La partie de cette salle a commenc\u00E9."},
    {1149, u"This room no longer exists.", u"Cette salle n'existe plus."},
    {1150, u"Your level does not fit this room.", u"Votre niveau ne convient pas \u00E0 cette salle."},
    {1151, u"The room server refused the request.", u"Le serveur a refus\u00E9 la demande."},
    {1152, u"The request failed (%d).", u"La demande a \u00E9chou\u00E9 (%d)."},
    {1154, u"%w left the platoon.", u"%w a quitt\u00E9 le peloton."},
    {1155, u"%w joined the platoon of %w.", u"%w a rejoint le peloton de %w."},
    {1157, u"%w entered the lobby.", u"%w est arriv\u00E9."},
    {1158, u"%w is in a room.", u"%w est dans une salle."},
    {1159, u"%w left the lobby.", u"%w est parti."},
    {1160, u"Not ready", u"Pas pr\u00EAt"},
    {1161, u"Ready", u"Pr\u00EAt"},
    {1162, u"Chat", u"Discussion"},
    {1575, u"Start", u"Lancer"},
    {1657, u"Looking up the room", u"Recherche de la salle"},
    {1678, u"Search", u"Rechercher"},
    {1762, u"Cancel challenge", u"Annuler le d\u00E9fi"},
    {1763, u"Challenge", u"D\u00E9fier"},
    {1765, u"Challenge other platoons", u"D\u00E9fier d'autres pelotons"},
    {1766, u"Ranked", u"Class\u00E9"},
    {1767, u"Same class", u"M\u00EAme classe"},
    {1768, u"No computer tanks", u"Sans chars de l'ordinateur"},
    {1769, u"Your platoon is challenged", u"Votre peloton est d\u00E9fi\u00E9"},
    {1770, u"Mode:", u"Mode :"},
    {1771, u"Challenge sent to %w", u"D\u00E9fi envoy\u00E9 \u00E0 %w"},
    {1772, u"Waiting for the answer", u"En attente de la r\u00E9ponse"},
    {1773, u"Press Start", u"Appuyez sur Lancer"},
    {1774, u"%w accepted", u"%w a accept\u00E9"},
    {1775, u"%w declined the challenge", u"%w a refus\u00E9 le d\u00E9fi"},
    {1776, u"Challenge %w", u"D\u00E9fier %w"},
    {1777, u"%d players", u"%d joueurs"},
    {1778, u"Pick a platoon to challenge.", u"Choisissez un peloton \u00E0 d\u00E9fier."},
};
} // namespace

const DatagenSizedFrame* DatagenPlatoonFrameSizes(int* count)
{
    *count = int(sizeof(kPlatoonFrameSizes) / sizeof(kPlatoonFrameSizes[0]));
    return kPlatoonFrameSizes;
}

void DatagenPlatoonTexts(std::vector<std::u16string>& en, std::vector<std::u16string>& fr)
{
    DatagenWordPlaceholders(kPlatoonTexts, sizeof(kPlatoonTexts) / sizeof(kPlatoonTexts[0]), en, fr);
}
