// The texts of the settings pages (controls, video, key mapping, credits and their tabs) and the credits' lines in the main
// string table: a "#" line is a heading.
#include "Datagen.h"

#include <string>

namespace
{
// One fixed text: a slot number shared by both language tables, and its wording in each. The
// pointers refer to string literals, so nothing is owned here; the strings are copied when they
// are assigned into the tables.
struct MenuPageText
{
    // Position in both the English and the French table. It is used unchecked, so it must lie
    // below the size of each.
    int index;
    const char16_t* en;
    const char16_t* fr;
};

// Rows may stand in any order because each one carries its own slot. If two rows shared a slot,
// the later one would win. Slots 473 to 677 belong to the credits, which are written afterwards
// and would replace a row placed there.
const MenuPageText kMenuPageTexts[] = {
    {121, u"Sound", u"Son"},
    {130, u"Controls", u"Commandes"},
    {131, u"Credits", u"Cr\u00E9dits"},
    {145, u"Invert pitch", u"Inverser l'axe vertical"},
    {179, u"Language", u"Langue"},
    {453, u"Messages", u"Messages"},
    {801, u"Key mapping", u"Touches"},
    {932, u"Auto-aim", u"Vis\u00E9e automatique"},
    {1064, u"Keyboard and mouse", u"Clavier et souris"},
    {1065, u"Game controller", u"Manette"},
    {1104, u"Input device", u"P\u00E9riph\u00E9rique"},
    {1111, u"Restart the game to apply the graphics settings.", u"Red\u00E9marrez le jeu pour appliquer les r\u00E9glages graphiques."},
    {1114, u"Mouse sensitivity", u"Sensibilit\u00E9 de la souris"},
    {1208, u"Online chat", u"Discussion en ligne"},
    {1292, u"Natural reverse", u"Marche arri\u00E8re naturelle"},
    {1293, u"Tank-relative steering", u"Direction relative au char"},
    // The HUD layout editor: its two buttons and its instruction.
    {307, u"Reset", u"R\u00E9initialiser"},
    {1294, u"Save", u"Enregistrer"},
    {1295, u"Drag the controls to where you want them.", u"Faites glisser les commandes o\u00F9 vous le souhaitez."},
    {1296, u"Customize HUD", u"Personnaliser l'affichage"},
    {1788, u"Video", u"Vid\u00E9o"},
    // The help page: its first screen's title, two options and introduction, then one text per screen.
    {856, u"How to play", u"Comment jouer"},
    {857, u"Show hints during matches", u"Afficher les conseils en match"},
    {858, u"Show the tutorial tips", u"Afficher les astuces du tutoriel"},
    {859, u"Drive with the movement keys, aim with the mouse and fire when the sight closes on a target. Use the cover of the map and stay with your team.",
     u"Conduisez avec les touches de d\u00E9placement, visez \u00E0 la souris et tirez quand le viseur se referme sur une cible. Profitez des abris et restez avec votre \u00E9quipe."},
    {428, u"Driving: the hull turns and moves, the turret follows your aim.", u"Conduite : la caisse tourne et avance, la tourelle suit votre vis\u00E9e."},
    {429, u"Shooting: hit the sides and the rear, where the armour is thinnest.", u"Tir : visez les flancs et l'arri\u00E8re, o\u00F9 le blindage est le plus mince."},
    {430, u"Builds: fit cards to your tank in the garage to change how it fights.", u"Configurations : \u00E9quipez votre char de cartes au garage pour changer sa fa\u00E7on de combattre."},
    {431, u"Matches: capture, defend and fight together to win the round.", u"Matchs : capturez, d\u00E9fendez et combattez ensemble pour gagner la manche."},
    // The single-player side menu's entries that the string table does not have yet.
    {880, u"Skirmish", u"Escarmouche"},
    {132, u"Tutorial", u"Tutoriel"},
    {155, u"OK", u"OK"},
    {185, u"Key mapping", u"Touches"},
    {776, u"Up", u"Haut"},
    {777, u"Down", u"Bas"},
    {778, u"Left", u"Gauche"},
    {779, u"Right", u"Droite"},
    {780, u"Space", u"Espace"},
    {781, u"Enter", u"Entr\u00E9e"},
    {782, u"Delete", u"Suppr"},
    {783, u"-", u"-"},
    {785, u"Button %d", u"Bouton %d"},
    {786, u"Left stick X", u"Stick gauche X"},
    {787, u"Left stick Y", u"Stick gauche Y"},
    {788, u"Left trigger", u"G\u00E2chette gauche"},
    {789, u"Right stick X", u"Stick droit X"},
    {790, u"Right stick Y", u"Stick droit Y"},
    {791, u"Right trigger", u"G\u00E2chette droite"},
    {792, u"Axis 6", u"Axe 6"},
    {793, u"Axis 7", u"Axe 7"},
    {795, u"Axis %d", u"Axe %d"},
    {822, u"Brake", u"Frein"},
    {1066, u"Zoom in", u"Zoom avant"},
    {1067, u"Zoom out", u"Zoom arri\u00E8re"},
    {1068, u"Forward", u"Avancer"},
    {1069, u"Backward", u"Reculer"},
    {1070, u"Turn left", u"Tourner \u00E0 gauche"},
    {1071, u"Turn right", u"Tourner \u00E0 droite"},
    {1074, u"Fire", u"Tirer"},
    {1075, u"Aim view", u"Vue de vis\u00E9e"},
    {1080, u"Chat", u"Discussion"},
    {1081, u"Map", u"Carte"},
    {1082, u"Camera", u"Cam\u00E9ra"},
    {1091, u"Turret left", u"Tourelle \u00E0 gauche"},
    {1092, u"Turret right", u"Tourelle \u00E0 droite"},
    {1093, u"Turret up", u"Tourelle en haut"},
    {1094, u"Turret down", u"Tourelle en bas"},
    {1095, u"Keyboard", u"Clavier"},
    {1098, u"Game controller", u"Manette"},
    {1101, u"Bindings", u"Commandes"},
    {1105, u"Renderer", u"Rendu"},
    {1106, u"Ultra", u"Ultra"},
    {1107, u"High", u"\u00C9lev\u00E9"},
    {1108, u"Medium", u"Moyen"},
    {1109, u"Low", u"Bas"},
    {1110, u"Lowest", u"Minimal"},
    {1125, u"Press a key or a controller button", u"Appuyez sur une touche ou un bouton"},
    {1192, u"Use", u"Utiliser"},
    {1227, u"Secondary weapon", u"Arme secondaire"},
    {1356, u"Soft shadows", u"Ombres douces"},
    {1580, u"Keyboard", u"Clavier"},
    {1593, u"Waiting for input...", u"En attente..."},
    {1603, u"Controller", u"Manette"},
    {1604, u"Reset", u"R\u00E9initialiser"},
    {1675, u"Restore the default bindings?", u"R\u00E9tablir les commandes par d\u00E9faut ?"},
    {1789, u"Video options", u"Options vid\u00E9o"},
    {1790, u"Windowed", u"Fen\u00EAtr\u00E9"},
    {1791, u"Full screen", u"Plein \u00E9cran"},
};

// The credits' sections: a heading and how many lines follow it; the last section takes the rest.
struct CreditsSection
{
    const char16_t* en;
    const char16_t* fr;
    // Counts the slots after the heading, not the heading itself. A slot left out for the version
    // still counts, so the first section's 4 gives three texts.
    int lines;
};
const CreditsSection kCreditsSections[] = {
    {u"#Korvane", u"#Korvane", 4},
    {u"#Game design", u"#Conception", 20},
    {u"#Programming", u"#Programmation", 40},
    {u"#Art", u"#Graphismes", 40},
    {u"#Sound and music", u"#Son et musique", 20},
    {u"#Testing", u"#Tests", 40},
    {u"#Thanks", u"#Remerciements", 40},
};
constexpr int kCreditsFirstText = 473;
// Total slots of the block, headings included: 473 to 677.
constexpr int kCreditsLines = 205;
// Counted from the start of the block, so this is table slot 475.
constexpr int kCreditsVersionLine = 2; // the page shows the version there, not a text
} // namespace

// Overwrites the listed slots in place and never resizes, so both vectors must already reach past
// the highest index used, 1791 at present.
void DatagenMenuPageTexts(std::vector<std::u16string>& en, std::vector<std::u16string>& fr)
{
    for (const MenuPageText& text : kMenuPageTexts)
    {
        en[size_t(text.index)] = text.en;
        fr[size_t(text.index)] = text.fr;
    }
    // Runs on across all sections, headings included, so it is always the next free slot of the
    // block.
    int line = 0;
    for (const CreditsSection& section : kCreditsSections)
    {
        // Without this check, a section starting after the block is full would write its heading
        // into slot 678 or beyond.
        if (line >= kCreditsLines)
            break;
        en[size_t(kCreditsFirstText + line)] = section.en;
        fr[size_t(kCreditsFirstText + line)] = section.fr;
        ++line;
        // Stops at the section's count or at the end of the block, whichever comes first.
        for (int k = 0; k < section.lines && line < kCreditsLines; ++k, ++line)
        {
            // The slot keeps whatever the tables held before, while the loop header still advances
            // both counters, so the numbering of later lines does not shift.
            if (line == kCreditsVersionLine)
                continue;
            const std::string name = "Credit line " + std::to_string(line);
            // The literal is split because a hex escape takes every hex digit after it, and the
            // "d" of "dits" would be read as part of the number.
            const std::string nom = "Ligne de cr\xE9" "dits " + std::to_string(line);
            en[size_t(kCreditsFirstText + line)] = std::u16string(name.begin(), name.end());
            std::u16string frLine;
            // Each byte is widened to one UTF-16 unit, which works because E9 is also the code
            // point of the accented e. Going through unsigned char matters: where char is signed,
            // that byte would turn into FFE9.
            for (unsigned char c : nom)
                frLine += char16_t(c);
            fr[size_t(kCreditsFirstText + line)] = frLine;
        }
    }
    // Blanks what the sections did not reach if their counts add up to less than the block, so no
    // earlier text remains there.
    for (; line < kCreditsLines; ++line)
        en[size_t(kCreditsFirstText + line)] = fr[size_t(kCreditsFirstText + line)] = u"";
}
