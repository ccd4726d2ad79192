// Localization tables: data/localization/strings_ID.str, strings_EN.str (16-bit characters) and
// strings_FR.str (8-bit characters, the second language used to test the switch). Texts the game's code
// gives a meaning to get a real wording; every other entry is a readable placeholder naming its index.
#include "Datagen.h"

#include "SDK/utils/ObfuscationKeys.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Entries of the main table: the code refers to texts by index up to the 1,790s.
constexpr int STRGEN_TEXT_COUNT = 2048;

// One row of fixed wording. The two pointers refer to zero-terminated literals that live as long
// as the program, so rows are cheap constants. They become owned strings only when
// GenerateStringTables assigns them into its lists, and that copy stops at the first zero
// character.
struct StrGenKnownText
{
    // Position in the main table, from 0 to STRGEN_TEXT_COUNT - 1. The row's place in the array
    // has no meaning: the text lands at this index wherever the row stands.
    int index;
    const char16_t* en;
    const char16_t* fr;
};

// Entry 0: the characters the on-screen keyboard accepts (the space is always accepted).
const char16_t kStrGenKeyboardChars[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.,-_@!?'"
                                        u"\u00E0\u00E2\u00E7\u00E8\u00E9\u00EA\u00EB\u00EE\u00EF\u00F4\u00F9\u00FB\u00FC";

// Rows are grouped by the screen that shows them, not sorted, so search for an id before adding
// one: a repeated id makes the whole step fail. Repeated wording is fine; "Back" stands under both
// 122 and 1530. Placeholders such as %d, %w and %.1f come in the same order in both languages, and
// a translation has to keep that, because arguments matched to one wording would not fit the
// other. French wording must also stay within U+00FF, as its file stores one byte per character.
const StrGenKnownText g_strGenKnown[] = {
    {0, kStrGenKeyboardChars, kStrGenKeyboardChars},
    {122, u"Back", u"Retour"},
    {129, u"OK", u"OK"},
    {154, u"Cancel", u"Annuler"},
    {156, u"Settings", u"R\u00E9glages"},
    {157, u"Campaign", u"Campagne"},
    {158, u"Single player", u"Un joueur"},
    {432, u"This mission is locked.", u"Cette mission est verrouill\u00E9e."},
    {884, u"START", u"JOUER"},
    {1448, u"This mission has a checkpoint. Start it again from the beginning?", u"Cette mission a un point de contr\u00F4le. La recommencer depuis le d\u00E9but ?"},
    {1501, u"The player profile is not ready yet.", u"Le profil du joueur n'est pas encore pr\u00EAt."},
    {1576, u"Rewards:", u"R\u00E9compenses :"},
    {1658, u"You are offline: progress stays on this machine.", u"Hors ligne : la progression reste sur cette machine."},
    {1754, u"You have no cards yet.", u"Vous n'avez pas encore de cartes."},
    {159, u"Quit", u"Quitter"},
    {334, u"Do you really want to quit?", u"Voulez-vous vraiment quitter ?"},
    {425, u"The connection was lost.", u"La connexion a \u00E9t\u00E9 perdue."},
    {770, u"Do you want to go back?", u"Voulez-vous revenir en arri\u00E8re ?"},
    // The menus' top bar and side menu.
    {144, u"Help and tips", u"Aide et astuces"},
    {220, u"Market", u"March\u00E9"},
    {712, u"Commander", u"Commandant"},
    {1368, u"Garage", u"Garage"},
    {1545, u"Player", u"Joueur"},
    {1546, u"Build a tank in the garage first.", u"Construisez d'abord un char au garage."},
    {1547, u"This needs a connection to the game server.", u"Il faut une connexion au serveur de jeu."},
    {1611, u"Online play", u"Jeu en ligne"},
    // Signing in: the level reward notice, the player name after logout, the refusals and the forced offline.
    {1286, u"Level reward:", u"R\u00E9compense de niveau :"},
    {1469, u"Player", u"Joueur"},
    {1635, u"This e-mail address and password do not match an account.", u"Cette adresse e-mail et ce mot de passe ne correspondent \u00E0 aucun compte."},
    {1636, u"You cannot join this squad.", u"Vous ne pouvez pas rejoindre cette escouade."},
    {1637, u"This e-mail address already has an account.", u"Cette adresse e-mail a d\u00E9j\u00E0 un compte."},
    {1638, u"The game server switched you to offline play.", u"Le serveur de jeu vous a pass\u00E9 en jeu hors ligne."},
    {1639, u"This card cannot be traded now.", u"Cette carte ne peut pas \u00EAtre \u00E9chang\u00E9e maintenant."},
    {1640, u"The game server did not answer. Try again later.", u"Le serveur de jeu n'a pas r\u00E9pondu. R\u00E9essayez plus tard."},
    {1627, u"Inventory", u"Inventaire"},
    // The main menu, its alerts and the login choice.
    {1370, u"Treats", u"Cadeaux"},
    {1214, u"Log in", u"Se connecter"},
    {1594, u"You are in no squad.", u"Vous n'\u00EAtes dans aucune escouade."},
    {1595, u"Join a squad", u"Rejoindre une escouade"},
    {1663, u"%d members", u"%d membres"},
    {1664, u"Just you so far", u"Vous seul pour l'instant"},
    {1485, u"Checking for updates...", u"Recherche de mises \u00E0 jour..."},
    {1493, u"How do you want to play?", u"Comment voulez-vous jouer ?"},
    {1494, u"E-mail", u"E-mail"},
    {1495, u"Offline", u"Hors ligne"},
    {354, u"A newer version of the game is needed.", u"Une version plus r\u00E9cente du jeu est n\u00E9cessaire."},
    {1499, u"No tank was found for this player.", u"Aucun char trouv\u00E9 pour ce joueur."},
    {1502, u"New card data was downloaded. The menus load again.", u"De nouvelles cartes ont \u00E9t\u00E9 t\u00E9l\u00E9charg\u00E9es. Les menus se rechargent."},
    {1503, u"Daily tasks", u"T\u00E2ches du jour"},
    {1504, u"No daily tasks today.", u"Pas de t\u00E2che aujourd'hui."},
    // A done daily task, and a done drill level: one text for both.
    {1505, u"Done", u"Fait"},
    {1781, u"This account is banned: the game goes offline.", u"Ce compte est banni : le jeu passe hors ligne."},
    // The e-mail login and registration forms.
    {1210, u"E-mail address", u"Adresse e-mail"},
    {1211, u"Password", u"Mot de passe"},
    {1212, u"Repeat the password", u"R\u00E9p\u00E9tez le mot de passe"},
    {1213, u"Register", u"S'inscrire"},
    {1215, u"Player name", u"Nom du joueur"},
    {1246, u"Forgot the password? Send a mail", u"Mot de passe oubli\u00E9 ? Envoyer un e-mail"},
    {1526, u"Create an account", u"Cr\u00E9er un compte"},
    {1527, u"This is not a valid e-mail address.", u"Cette adresse e-mail n'est pas valide."},
    {1528, u"Signing in did not succeed.", u"La connexion n'a pas abouti."},
    {1529, u"A mail is on its way to this address.", u"Un e-mail part vers cette adresse."},
    {1530, u"Back", u"Retour"},
    {1531, u"The password needs at least 6 characters.", u"Le mot de passe doit avoir au moins 6 caract\u00E8res."},
    {1532, u"The two passwords differ.", u"Les deux mots de passe diff\u00E8rent."},
    {1533, u"The account could not be created.", u"Le compte n'a pas pu \u00EAtre cr\u00E9\u00E9."},
    // The profile page, its squad dialog and the statistics page.
    {1378, u"Edit the tank", u"Modifier le char"},
    {1554, u"Name", u"Nom"},
    {1565, u"Please wait: a request is still running.", u"Patientez : une requ\u00EAte est en cours."},
    {1570, u"Tag", u"Sigle"},
    {1571, u"A squad already has this name.", u"Une escouade porte d\u00E9j\u00E0 ce nom."},
    {1572, u"A squad already has this tag.", u"Une escouade porte d\u00E9j\u00E0 ce sigle."},
    {1596, u"Edit the squad", u"Modifier l'escouade"},
    {1597, u"Squad details", u"D\u00E9tails de l'escouade"},
    {1598, u"Change the name", u"Changer de nom"},
    {1599, u"Sign out", u"Se d\u00E9connecter"},
    {1600, u"Statistics", u"Statistiques"},
    {1601, u"Your squad", u"Votre escouade"},
    {1602, u"Message", u"Message"},
    {1606, u"Save", u"Enregistrer"},
    {1607, u"The squad needs a name.", u"L'escouade doit avoir un nom."},
    {1608, u"The squad needs a tag.", u"L'escouade doit avoir un sigle."},
    {1610, u"Offline", u"Hors ligne"},
    {1237, u"All tanks", u"Tous les chars"},
    {1238, u"Light", u"L\u00E9ger"},
    {1239, u"Medium", u"Moyen"},
    {1240, u"Heavy", u"Lourd"},
    {1241, u"Destroyer", u"Chasseur"},
    {1242, u"Artillery", u"Artillerie"},
    {1243, u"Scout", u"\u00C9claireur"},
    {1455, u"Accuracy", u"Pr\u00E9cision"},
    {1457, u"Damage ratio", u"Rapport de d\u00E9g\u00E2ts"},
    {1459, u"Speed", u"Vitesse"},
    {1460, u"Kills / deaths", u"Victimes / morts"},
    {1462, u"Wins", u"Victoires"},
    {1463, u"Games", u"Parties"},
    {1464, u"Class", u"Classe"},
    {1783, u"The game server is in maintenance: the game goes offline.", u"Le serveur de jeu est en maintenance : le jeu passe hors ligne."},
    // The garage and inventory frames' buttons.
    {323, u"Sell", u"Vendre"},
    {324, u"Remove", u"Retirer"},
    {1372, u"Test drive", u"Essai"},
    {1376, u"Paint", u"Peinture"},
    {1377, u"Complete", u"Compl\u00E9ter"},
    {1384, u"Accessories", u"Accessoires"},
    {1616, u"Build", u"Construire"},
    {1628, u"Trade", u"\u00C9changer"},
    // The quick trade: no card can be had for the offered one; the selection's title.
    {1629, u"No card can be had for this one.", u"Aucune carte ne peut \u00EAtre obtenue pour celle-ci."},
    {1630, u"a card in exchange", u"une carte en \u00E9change"},
    {1631, u"Choose: %w", u"Choisir : %w"},
    // Custom matches: mode names, waiting and countdown lines, time warnings, tips and the leaving line.
    {89, u"Campaign", u"Campagne"},
    {91, u"Free for all", u"Chacun pour soi"},
    {93, u"King of the hill", u"Roi de la colline"},
    {95, u"Capture the base", u"Capture de base"},
    {97, u"Capture the flag", u"Capture du drapeau"},
    {99, u"Team deathmatch", u"Match \u00E0 mort par \u00E9quipe"},
    {101, u"Last man standing", u"Dernier survivant"},
    {447, u"joined the match", u"a rejoint la partie"},
    {448, u"left the match", u"a quitt\u00E9 la partie"},
    {945, u"Waiting for %d more players", u"En attente de %d joueurs"},
    {946, u"The match starts in %d", u"La partie commence dans %d"},
    {947, u"Fight!", u"Combattez !"},
    {1132, u"Tip: hold the bases to win the match", u"Astuce : tenez les bases pour gagner"},
    {1133, u"%d seconds left", u"%d secondes restantes"},
    {1153, u"Waiting for one more player", u"En attente d'un joueur"},
    {1365, u"Team last man standing", u"Dernier survivant par \u00E9quipe"},
    // The convoy attack's messages and objective.
    {1300, u"The convoy is destroyed!", u"Le convoi est d\u00E9truit !"},
    {1303, u"The convoy leader is down: the next tank takes the lead.", u"Le chef du convoi est d\u00E9truit : le char suivant prend la t\u00EAte."},
    {1304, u"A convoy is crossing the area. Destroy all three of its tanks before it gets through.", u"Un convoi traverse la zone. D\u00E9truisez ses trois chars avant qu'il passe."},
    {1305, u"The convoy reached its destination.", u"Le convoi a atteint sa destination."},
    {1451, u"Destroy the convoy", u"D\u00E9truisez le convoi"},
    // The escort's messages and objective.
    {1318, u"This is the convoy's route. Keep the three tanks alive until they reach its end.", u"Voici la route du convoi. Gardez les trois chars en vie jusqu'au bout."},
    {1319, u"The convoy is through: well escorted!", u"Le convoi est pass\u00E9 : bien escort\u00E9 !"},
    {1320, u"The convoy's leader is down: the next tank leads on.", u"Le chef du convoi est d\u00E9truit : le char suivant prend la t\u00EAte."},
    {1321, u"The whole convoy is destroyed.", u"Tout le convoi est d\u00E9truit."},
    {1322, u"Three tanks must cross the area. Escort them to the end of their route.", u"Trois chars doivent traverser la zone. Escortez-les jusqu'au bout de leur route."},
    {1450, u"Escort the convoy", u"Escortez le convoi"},
    {1472, u"The convoy has arrived. Clear the area of the remaining enemies.", u"Le convoi est arriv\u00E9. Nettoyez la zone des ennemis restants."},
    // The resource gathering's messages.
    {1323, u"This is your home. Drive over a resource to pick it up and bring it here.", u"Voici votre base. Passez sur une ressource pour la ramasser et rapportez-la ici."},
    {1324, u"Nine resources lie between the two homes. Deliver more of them than the other team.", u"Neuf ressources se trouvent entre les deux bases. Livrez-en plus que l'autre \u00E9quipe."},
    // The race's messages, its start line (also its voice line) and the HUD's texts.
    {1325, u"Go!", u"Partez !"},
    {1326, u"You have dropped out of the first three.", u"Vous n'\u00EAtes plus dans les trois premiers."},
    {1327, u"You are third.", u"Vous \u00EAtes troisi\u00E8me."},
    {1328, u"You are second.", u"Vous \u00EAtes deuxi\u00E8me."},
    {1329, u"You are in the lead!", u"Vous \u00EAtes en t\u00EAte !"},
    {1330, u"A race against seven tanks. Follow the beacons from the start to the finish.", u"Une course contre sept chars. Suivez les balises du d\u00E9part \u00E0 l'arriv\u00E9e."},
    {1331, u"Weapons come back once the leader has covered a quarter of the course.", u"Les armes reviennent quand le premier a couvert un quart du parcours."},
    {1332, u"You won the race!", u"Vous avez gagn\u00E9 la course !"},
    {1333, u"You finished the race.", u"Vous avez termin\u00E9 la course."},
    {1334, u"You finished second.", u"Vous finissez deuxi\u00E8me."},
    {1335, u"You finished third.", u"Vous finissez troisi\u00E8me."},
    {1338, u"Weapons are back: fire at will!", u"Les armes sont de retour : feu \u00E0 volont\u00E9 !"},
    {1339, u"Final place: %d", u"Place finale : %d"},
    {1340, u"GO!", u"PARTEZ !"},
    // The team fight's messages and objective.
    {1336, u"The last wave is beaten: the point is held!", u"La derni\u00E8re vague est repouss\u00E9e : la position est tenue !"},
    {1337, u"Enemies come in waves from every side. Hold the point with your two allies.", u"Des ennemis arrivent par vagues de tous c\u00F4t\u00E9s. Tenez la position avec vos deux alli\u00E9s."},
    {1454, u"Hold the point", u"Tenez la position"},
    // The base defence's messages and objective.
    {1301, u"Your wingman is back in the fight.", u"Votre ailier est de retour au combat."},
    {1310, u"The base has fallen.", u"La base est tomb\u00E9e."},
    {1311, u"The last gun is lost: the base is overrun.", u"La derni\u00E8re pi\u00E8ce est perdue : la base est submerg\u00E9e."},
    {1312, u"Enemy tanks are closing in. Hold the base and keep its four guns standing for five minutes.", u"Des chars ennemis approchent. Tenez la base et gardez ses quatre pi\u00E8ces debout pendant cinq minutes."},
    {1313, u"The first attackers are coming. Keep them off the guns.", u"Les premiers assaillants arrivent. Tenez-les loin des pi\u00E8ces."},
    {1452, u"Defend the base", u"D\u00E9fendez la base"},
    {1471, u"The attack is beaten back: the base is held.", u"L'attaque est repouss\u00E9e : la base est tenue."},
    // The base destruction's messages.
    {1315, u"All four guns are destroyed: the base is finished!", u"Les quatre pi\u00E8ces sont d\u00E9truites : la base est an\u00E9antie !"},
    {1316, u"An enemy base holds four guns. Destroy them all; your wingmen will cover you.", u"Une base ennemie abrite quatre pi\u00E8ces. D\u00E9truisez-les toutes ; vos ailiers vous couvrent."},
    {1317, u"Enemy reinforcements are on their way to the base.", u"Des renforts ennemis font route vers la base."},
    // The match loading screen: mode names and descriptions, the scripted missions' kinds, the campaign title.
    {105, u"Last man standing", u"Dernier survivant"},
    {150, u"Mission", u"Mission"},
    {460, u"Quit", u"Quitter"},
    {1341, u"Escort", u"Escorte"},
    {1344, u"Attack", u"Attaque"},
    {1345, u"Fight", u"Combat"},
    {1347, u"Defend", u"D\u00E9fense"},
    {1348, u"Destroy", u"Destruction"},
    {1473, u"Team last man standing", u"Dernier survivant par \u00E9quipe"},
    {1474, u"Bring the convoy through to the end of its road.", u"Menez le convoi au bout de sa route."},
    {1475, u"Hold the position until the attack is beaten back.", u"Tenez la position jusqu'\u00E0 ce que l'attaque soit repouss\u00E9e."},
    {1476, u"Take the enemy's position.", u"Prenez la position ennemie."},
    {1477, u"Destroy every enemy tank.", u"D\u00E9truisez tous les chars ennemis."},
    {1478, u"Destroy the marked targets.", u"D\u00E9truisez les cibles marqu\u00E9es."},
    {1479, u"Every tank for itself: the most kills wins.", u"Chacun pour soi : le plus de victimes gagne."},
    {1480, u"Two teams: the team with the most kills wins.", u"Deux \u00E9quipes : l'\u00E9quipe au plus de victimes gagne."},
    {1481, u"Hold the hill longer than the other team.", u"Tenez la colline plus longtemps que l'autre \u00E9quipe."},
    {1482, u"Take the bases and hold them to drain the other team's points.", u"Prenez les bases et tenez-les pour vider les points adverses."},
    {1483, u"One life each: the last tank standing wins.", u"Une vie chacun : le dernier char debout gagne."},
    {1484, u"One life each: the team with the last tank standing wins.", u"Une vie chacun : l'\u00E9quipe du dernier char debout gagne."},
    {1391, u"Levels", u"Niveaux"},
    {1392, u"The match starts when the room is full", u"La partie commence quand la salle est pleine"},
    // The single-player page, the quick-match page and the drills page.
    {125, u"Campaign", u"Campagne"},
    {452, u"Quick match", u"Partie rapide"},
    {1609, u"Drills", u"Entra\u00EEnements"},
    {1665, u"Missions %d/%d", u"Missions %d/%d"},
    {1666, u"Drills %d/%d - levels %d/%d", u"Entra\u00EEnements %d/%d - niveaux %d/%d"},
    {444, u"Locked", u"Verrouill\u00E9"},
    {1362, u"Team last man standing", u"Dernier survivant par \u00E9quipe"},
    {1343, u"Defend", u"D\u00E9fense"},
    {1346, u"Destroy", u"Destruction"},
    {1578, u"Level reward:", u"R\u00E9compense du niveau :"},
    {1656, u"Level %d", u"Niveau %d"},
    {466, u"Showcase", u"Vitrine"},
    // Kill feed: the killer's and the victim's names (a death without a killer names the victim only).
    {889, u"%w destroyed %w", u"%w a d\u00E9truit %w"},
    {890, u"%w was destroyed", u"%w a \u00E9t\u00E9 d\u00E9truit"},
    // A base or the hill changing hands: the team, then the base.
    {897, u"%w took %w", u"%w a pris %w"},
    // Critical hits on a tank: the extra-damage line, then the kinds' names; a destroyed part.
    {913, u"Critical hit", u"Coup critique"},
    // The respawn count-down: one floating-point number, the seconds left.
    {914, u"Back in the fight in %.1f s", u"De retour au combat dans %.1f s"},
    {1165, u"On fire", u"En feu"},
    {1166, u"Slowed down", u"Ralenti"},
    {1167, u"Optics damaged", u"Optique endommag\u00E9e"},
    {1168, u"Tracks damaged", u"Chenilles endommag\u00E9es"},
    {1169, u"Engine damaged", u"Moteur endommag\u00E9"},
    {1170, u"Turret damaged", u"Tourelle endommag\u00E9e"},
    {1757, u"Part destroyed", u"Pi\u00E8ce d\u00E9truite"},
    {1758, u"No penetration", u"Pas de p\u00E9n\u00E9tration"},
    {1759, u"x%d", u"x%d"},
    // The end frames' titles, the score table and the result and level-up frames.
    {187, u"Victory", u"Victoire"},
    {188, u"Match over", u"Partie termin\u00E9e"},
    {189, u"Defeat", u"D\u00E9faite"},
    {427, u"Draw", u"\u00C9galit\u00E9"},
    {164, u"Press any key to continue", u"Appuyez sur une touche pour continuer"},
    {434, u"Damage", u"D\u00E9g\u00E2ts"},
    {435, u"Kills", u"Victimes"},
    {436, u"Deaths", u"Morts"},
    {437, u"Kills", u"Victimes"},
    {438, u"Assists", u"Aides"},
    {439, u"Captures", u"Captures"},
    {440, u"Returns", u"Retours"},
    {441, u"Total", u"Total"},
    {442, u"Domination", u"Domination"},
    {906, u"Player", u"Joueur"},
    {907, u"Objective", u"Objectif"},
    {908, u"Tank", u"Char"},
    {909, u"Captures: %d", u"Captures : %d"},
    {910, u"Flags: %d", u"Drapeaux : %d"},
    {911, u"Hill: %d%%", u"Colline : %d%%"},
    {912, u"Kills: %d", u"Victimes : %d"},
    {1244, u"Points", u"Points"},
    {1354, u"Money earned", u"Argent gagn\u00E9"},
    {1358, u"Win bonus", u"Prime de victoire"},
    {1366, u"Bonus experience", u"Exp\u00E9rience en prime"},
    {1367, u"Bonus money", u"Argent en prime"},
    {1489, u"LEVEL UP!", u"NIVEAU SUP\u00C9RIEUR !"},
    {1490, u"Your rewards", u"Vos r\u00E9compenses"},
    {1756, u" XP needed for the next level", u" XP pour le niveau suivant"},
    // The multiplayer entry, the LAN lobby and the online room lobby.
    {163, u"Host", u"H\u00E9berger"},
    {181, u"Waiting for the players...", u"En attente des joueurs..."},
    {235, u"Join", u"Rejoindre"},
    {236, u"Search", u"Rechercher"},
    {237, u"Players", u"Joueurs"},
    {238, u"LAN", u"R\u00E9seau local"},
    {294, u"Connecting to the server", u"Connexion au serveur"},
    {295, u"Joining the room", u"Entr\u00E9e dans la salle"},
    {296, u"Joining the match", u"Connexion \u00E0 la partie"},
    {297, u"The connection to the server was lost.", u"La connexion au serveur a \u00E9t\u00E9 perdue."},
    {298, u"Could not connect to the server.", u"Impossible de se connecter au serveur."},
    {299, u"Could not join the room.", u"Impossible de rejoindre la salle."},
    {300, u"Waiting for the match to start", u"En attente du d\u00E9but de la partie"},
    {301, u"Could not join the host.", u"Impossible de rejoindre l'h\u00F4te."},
    {302, u"The room is full.", u"La salle est pleine."},
    {303, u"The room refused the join.", u"La salle a refus\u00E9 l'entr\u00E9e."},
    {304, u"Looking for a room", u"Recherche d'une salle"},
    {461, u"Searching for hosts", u"Recherche d'h\u00F4tes"},
    {463, u"Game mode", u"Mode de jeu"},
    {464, u"No host found.", u"Aucun h\u00F4te trouv\u00E9."},
    {725, u"No network connection.", u"Pas de connexion r\u00E9seau."},
    {732, u"Light", u"L\u00E9ger"},
    {733, u"Medium", u"Moyen"},
    {734, u"Heavy", u"Lourd"},
    {735, u"Destroyer", u"Chasseur"},
    {935, u"Duration", u"Dur\u00E9e"},
    {1676, u"Nobody else came: try again later.", u"Personne d'autre n'est venu : r\u00E9essayez plus tard."},
    {1682, u"Players online", u"Joueurs en ligne"},
    {1683, u"Rooms", u"Salles"},
    {1684, u"Players in matches", u"Joueurs en partie"},
    {1685, u"Level range: %d-%d", u"Niveaux : %d-%d"},
    {1686, u"%d players", u"%d joueurs"},
    {1687, u"Waiting time", u"Attente"},
    {1780, u"The server is busy: try again later.", u"Le serveur est occup\u00E9 : r\u00E9essayez plus tard."},
    {1782, u"Free for all", u"Chacun pour soi"},
};

// Crew names by country: each text of a country's range is a first name and a last name; the lists' lengths
// are coprime and no range is longer than their product, so every name of a range is different.
struct StrGenCrewNames
{
    // The range holds last - first + 1 texts: 948 to 974 is 27 names. It may not exceed 30, the
    // product of the 5 given and 6 family names, or names begin to repeat. Changing the length of
    // either array also means changing the matching % 5 or % 6 in GenerateStringTables.
    int first, last; // text indices, both included
    const char* givenNames[5];
    const char* familyNames[6];
};
// Names have to be plain ASCII because they pass through StrGenAscii. The ranges hold 27, 18, 21,
// 18 and 22 texts, all within the limit of 30, and they do not overlap. The small gaps between
// them, such as 975 and 976, get no crew name.
const StrGenCrewNames g_strGenCrew[] = {
    {948, 974, {"John", "Frank", "Walter", "Eddie", "Roy"}, {"Miller", "Baker", "Cooper", "Hayes", "Porter", "Reed"}},
    {977, 994, {"Hans", "Karl", "Otto", "Fritz", "Ernst"}, {"Weber", "Krause", "Vogel", "Brandt", "Kessler", "Lang"}},
    {997, 1017, {"Hiroshi", "Kenji", "Takeo", "Isamu", "Jiro"}, {"Sato", "Kato", "Mori", "Ueda", "Kudo", "Abe"}},
    {1020, 1037, {"Ivan", "Pavel", "Yuri", "Oleg", "Boris"}, {"Petrov", "Orlov", "Belov", "Zaitsev", "Popov", "Lebedev"}},
    {1040, 1061, {"Arthur", "Harry", "Cecil", "Percy", "Alfie"}, {"Smith", "Clarke", "Dawson", "Fletcher", "Gray", "Hobbs"}},
};

// Disguises one stored byte: subtract first, then XOR. A reader has to undo this in reverse, XOR
// first and then add, with both steps kept to 8 bits. With made-up keys of 3 to subtract and 5 to
// XOR, plain 0 wraps to 253 and is stored as 248; going back, 248 XOR 5 is 253, and adding 3 wraps
// to 0 again.
uint8_t StrGenScramble(uint8_t plain)
{
    // The operands are widened to int for the subtraction, so a small plain value can go below
    // zero. The inner cast brings it back to 0 to 255 before the XOR, which makes every plain byte
    // map to exactly one stored byte.
    return static_cast<uint8_t>(static_cast<uint8_t>(plain - ObfuscationKeys::kStrScrambleAdd) ^
                                ObfuscationKeys::kStrScrambleXor);
}

// Appends the low 16 bits of v, least significant byte first, whatever the byte order of the
// machine running the tool. Higher bits are dropped without notice, so the caller has to make sure
// the value fits.
void StrGenPut16(std::string& out, uint32_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

// Writes the low half and then the high half, which gives four bytes in little-endian order:
// 0x00012345 becomes 45 23 01 00.
void StrGenPut32(std::string& out, uint32_t v)
{
    StrGenPut16(out, v & 0xFFFF);
    StrGenPut16(out, v >> 16);
}

// One ".str" image of the given strings, stored width bytes per character (1 keeps the low byte).
std::string StrGenEncode(const std::vector<std::u16string>& strings, int width)
{
    // The image is built as a byte string: four letters without a terminator, a 16-bit width mark,
    // a 16-bit count, the offsets, then the characters. Only the characters are scrambled; the
    // header and offsets stay plain, so a reader can locate a text before decoding anything.
    std::string out = "STRB";
    // The width is stored as a digit character in 16 bits, so width 1 gives the bytes 31 00 and
    // width 2 gives 32 00. This suits single-digit widths only; 10 would give the character after
    // '9'.
    StrGenPut16(out, static_cast<uint32_t>('0' + width));
    // The count has just 16 bits, so a list may hold at most 65535 strings; a longer one would
    // have its count wrapped while all its offsets were still written. The main table's 2048 is
    // stored as 00 08.
    StrGenPut16(out, static_cast<uint32_t>(strings.size()));
    // Counts characters from the start of the text block, not bytes and not from the start of the
    // file. The same strings therefore give the same offsets at either width, and a reader
    // multiplies by the width.
    uint32_t offset = 0;
    for (const std::u16string& s : strings)
    {
        // Written before the addition below, so each entry holds where its string starts. For the
        // strings "OK" and "" the values are 0 and 3.
        StrGenPut32(out, offset);
        // The extra 1 is the terminating zero, which the character loop further down writes too.
        // The two have to agree, or every string after the first would be read from the wrong
        // place. An empty string still takes one character.
        offset += static_cast<uint32_t>(s.size() + 1);
    }
    // One closing offset follows the last string, so n strings have n + 1 offsets and the length
    // of any string is the next offset minus its own minus 1. For "OK" and "" the closing value is
    // 4, giving lengths 2 and 0. The characters begin at byte 8 + 4 * (n + 1), which is 8204 for
    // 2048 strings.
    StrGenPut32(out, offset);
    // The second pass must visit the strings in the same order as the first, since the offsets
    // already written depend on it.
    for (const std::u16string& s : strings)
    {
        // Running up to and including s.size() adds one more round for the terminator, so even an
        // empty string writes one character.
        for (size_t i = 0; i <= s.size(); ++i)
        {
            // The terminator is an ordinary zero unit that goes through the scrambling like the
            // rest. In the file it is therefore not a plain zero byte as a rule, and the end of a
            // text can be recognised only after decoding.
            const char16_t unit = i < s.size() ? s[i] : 0;
            // Bytes go out low one first, each scrambled separately. U+00E9 at width 2 is the
            // scrambled E9 followed by the scrambled 00; at width 1 only the E9 is stored.
            for (int b = 0; b < width; ++b)
            {
                // A 16-bit unit has two bytes to give, so any further byte of a wider format is
                // filled with zero. At width 1 the high byte is simply never reached: U+0153 would
                // come out as 53, the letter S, without an error.
                const uint8_t plain = b < 2 ? static_cast<uint8_t>(unit >> (8 * b)) : 0;
                out += static_cast<char>(StrGenScramble(plain));
            }
        }
    }
    return out;
}

// Widens each char to one 16-bit unit without decoding anything, so it is right for ASCII only.
// Where char is signed, a byte such as E9 would turn into FFE9, and a UTF-8 sequence would become
// several wrong characters. Accented wording is therefore written as char16_t literals and never
// passes through here.
std::u16string StrGenAscii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Texts the game server names by identifier (its daily tasks and messages, tools/gameserver): the entry's
// identifier replaces its "STR_" name. One message takes its parameter with one "%s".
struct StrGenServerText
{
    // Shares one index space with g_strGenKnown, so an index used there cannot be used here.
    int index;
    // Plain ASCII, because it is converted by StrGenAscii and ends up in the identifier file at
    // one byte per character.
    const char* id;
    const char16_t* en;
    const char16_t* fr;
};
// Entry 1990, for example, appears in the identifier file as srv_task_win instead of STR_1990. The
// duplicate check compares indices and not identifiers, so each identifier has to be kept distinct
// by hand, and renaming one also means renaming it wherever it is looked up.
const StrGenServerText g_strGenServerTexts[] = {
    {1990, "srv_task_win", u"Win 3 matches", u"Gagnez 3 matchs"},
    {1991, "srv_task_kills", u"Destroy 10 tanks", u"D\u00E9truisez 10 chars"},
    {1992, "srv_task_play", u"Play 5 matches", u"Jouez 5 matchs"},
    {1993, "srv_msg_chest", u"A chest of cards for you", u"Un coffre de cartes pour vous"},
    {1994, "srv_msg_tank", u"A tank for you", u"Un char pour vous"},
    {1995, "srv_msg_draw", u"A free draw", u"Un tirage gratuit"},
    {1996, "srv_msg_card", u"A card for you", u"Une carte pour vous"},
    {1997, "srv_msg_welcome", u"Welcome to Korvane", u"Bienvenue dans Korvane"},
    {1998, "srv_msg_cash", u"Currency for you", u"De la monnaie pour vous"},
    {1999, "srv_msg_named", u"A gift from %s", u"Un cadeau de %s"},
};

// Fills three parallel lists in layers, each replacing what lies beneath: placeholders, crew
// names, the known and server texts, then whatever the other text functions put in. Encoding comes
// last. A bad index returns false before anything is written, so the files of an earlier run stay
// as they were.
bool GenerateStringTables(const DatagenContext& ctx)
{
    std::vector<std::u16string> ids, en, fr;
    // Every round appends exactly one string to each list, so a string's position equals its id
    // and later code can index the lists directly. All three files end up with the same count,
    // which lets one index select the identifier and both wordings.
    for (int i = 0; i < STRGEN_TEXT_COUNT; ++i)
    {
        char buf[32];
        // The number is padded to four digits, so id 7 becomes STR_0007 and the last one STR_2047.
        // The longest of these strings is far shorter than the 32-byte buffer, which is reused for
        // the three lists.
        snprintf(buf, sizeof(buf), "STR_%04d", i);
        ids.push_back(StrGenAscii(buf));
        snprintf(buf, sizeof(buf), "Text %d", i);
        en.push_back(StrGenAscii(buf));
        snprintf(buf, sizeof(buf), "Texte %d", i);
        fr.push_back(StrGenAscii(buf));
    }
    // Crew ranges are not recorded in the defined list below. A known or server text with an index
    // inside a range would replace the crew name without a message, since those tables are applied
    // later.
    for (const StrGenCrewNames& crew : g_strGenCrew)
        for (int i = crew.first; i <= crew.last; ++i)
        {
            // Counting from the start of the range makes every country begin with its first given
            // and first family name, wherever its range lies.
            const int n = i - crew.first;
            // Both lists advance together and wrap at different lengths, so pairs do not repeat
            // until 30. In the first range n = 0 is John Miller, n = 5 is John Reed, n = 6 is
            // Frank Miller and the last, n = 26, is Frank Cooper; n = 30 would be John Miller
            // again.
            const std::u16string name = StrGenAscii(std::string(crew.givenNames[n % 5]) + " " + crew.familyNames[n % 6]);
            // Names are not translated, so both languages get the same string.
            en[i] = name;
            fr[i] = name;
        }
    // Each id is defined once: a second definition would silently replace the first one's text for every
    // page that uses the id.
    std::vector<bool> defined(STRGEN_TEXT_COUNT, false);
    // Holds the list by reference, so marks made for one table are still there when the next is
    // checked. It reports the problem itself, and callers need only pass the failure on.
    const auto defineOnce = [&defined](int index) {
        // This test has to come before the look-up, because vector's operator[] does not check its
        // bounds. Index 2047 is the last one accepted; 2048 and negative values are refused.
        if (index < 0 || index >= STRGEN_TEXT_COUNT)
        {
            fprintf(stderr, "datagen: string id %d is outside the table\n", index);
            return false;
        }
        if (defined[size_t(index)])
        {
            fprintf(stderr, "datagen: string id %d is defined twice\n", index);
            return false;
        }
        // Marked only once both tests have passed, so the first use of an index succeeds and the
        // second is the one reported.
        defined[size_t(index)] = true;
        return true;
    };
    // Both tables are checked in full before any of their texts is stored. The loops further down
    // rely on this when they use the indices without a test of their own. The check stops at the
    // first bad row, so several mistakes show up one run at a time.
    for (const StrGenKnownText& known : g_strGenKnown)
        if (!defineOnce(known.index))
            return false;
    // Uses the same marks as the loop above, so an index that stands once in each table is caught
    // as well.
    for (const StrGenServerText& text : g_strGenServerTexts)
        if (!defineOnce(text.index))
            return false;
    // Assigning copies the literal into the list and drops the placeholder. The identifier is left
    // alone, so entry 122 reads "Back" but is still called STR_0122.
    for (const StrGenKnownText& known : g_strGenKnown)
    {
        en[known.index] = known.en;
        fr[known.index] = known.fr;
    }
    // The one place where an identifier changes after the first loop. All three lists are set at
    // the same index, which keeps the identifier and its two wordings together.
    for (const StrGenServerText& text : g_strGenServerTexts)
    {
        ids[text.index] = StrGenAscii(text.id);
        en[text.index] = text.en;
        fr[text.index] = text.fr;
    }
    // These calls come after the tables, so a text they set would win over one from above, and
    // before the encoding, so it still reaches the files. They are given neither the identifiers
    // nor the marks of defineOnce, so the once-only check does not cover their entries. If two of
    // them set the same index, the later call would decide.
    DatagenTutorialTexts(en, fr);
    DatagenMatchFrameTexts(en, fr);
    DatagenPlatoonTexts(en, fr);
    DatagenBrigadeTexts(en, fr);
    DatagenInventoryTexts(en, fr);
    DatagenCardPackTexts(en, fr);
    DatagenDailyPageTexts(en, fr);
    DatagenGarageTexts(en, fr);
    DatagenBadgeTexts(en, fr);
    DatagenMenuPageTexts(en, fr);
    // The folder name is joined on directly, so ctx.dataDir has to end with a separator already.
    const std::string folder = ctx.dataDir + "localization/";
    // One byte per character is enough, as the generated names and the server identifiers are
    // ASCII.
    const std::string idFile = StrGenEncode(ids, 1);
    // Two bytes keep each 16-bit unit whole, so English wording may use characters beyond U+00FF,
    // which the French file cannot hold.
    const std::string enFile = StrGenEncode(en, 2);
    const std::string frFile = StrGenEncode(fr, 1); // French fits in 8-bit characters
    // Data and size are passed together because the images contain zero bytes, starting in the
    // header, and would be cut short if treated as C strings. The && stops at the first failed
    // write: the files after it are not attempted, while those already written stay, so a failure
    // here can leave the three files out of step until the step runs again.
    return DatagenWriteFile(folder + "strings_ID.str", idFile.data(), idFile.size()) &&
           DatagenWriteFile(folder + "strings_EN.str", enFile.data(), enFile.size()) &&
           DatagenWriteFile(folder + "strings_FR.str", frFile.data(), frFile.size());
}
}

// The generator sits in the unnamed namespace and cannot be called by name from another source
// file; this line is the only place that refers to it.
DATAGEN_STEP(string_tables, 20, GenerateStringTables);

// Gives code outside this file access to the encoder, which is hidden in the unnamed namespace.
// Tables built elsewhere thus share one layout and scrambling with the main ones, and the same
// limits apply: at most 65535 strings, and at width 1 no character above U+00FF.
std::string DatagenEncodeStrTable(const std::vector<std::u16string>& strings, int width)
{
    return StrGenEncode(strings, width);
}
