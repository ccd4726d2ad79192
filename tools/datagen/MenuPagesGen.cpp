// The texts of the settings pages (controls, credits and their tabs) and the credits' lines in the main
// string table: a "#" line is a heading.
#include "Datagen.h"

#include <string>

namespace
{
struct MenuPageText
{
    int index;
    const char16_t* en;
    const char16_t* fr;
};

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
    {1296, u"Customize HUD", u"Personnaliser l'affichage"},
    {1788, u"Video", u"Vid\u00E9o"},
};

// The credits' sections: a heading and how many lines follow it; the last section takes the rest.
struct CreditsSection
{
    const char16_t* en;
    const char16_t* fr;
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
constexpr int kCreditsLines = 205;
constexpr int kCreditsVersionLine = 2; // the page shows the version there, not a text
} // namespace

void DatagenMenuPageTexts(std::vector<std::u16string>& en, std::vector<std::u16string>& fr)
{
    for (const MenuPageText& text : kMenuPageTexts)
    {
        en[size_t(text.index)] = text.en;
        fr[size_t(text.index)] = text.fr;
    }
    int line = 0;
    for (const CreditsSection& section : kCreditsSections)
    {
        if (line >= kCreditsLines)
            break;
        en[size_t(kCreditsFirstText + line)] = section.en;
        fr[size_t(kCreditsFirstText + line)] = section.fr;
        ++line;
        for (int k = 0; k < section.lines && line < kCreditsLines; ++k, ++line)
        {
            if (line == kCreditsVersionLine)
                continue;
            const std::string name = "Credit line " + std::to_string(line);
            const std::string nom = "Ligne de cr\xE9" "dits " + std::to_string(line);
            en[size_t(kCreditsFirstText + line)] = std::u16string(name.begin(), name.end());
            std::u16string frLine;
            for (unsigned char c : nom)
                frLine += char16_t(c);
            fr[size_t(kCreditsFirstText + line)] = frLine;
        }
    }
    for (; line < kCreditsLines; ++line)
        en[size_t(kCreditsFirstText + line)] = fr[size_t(kCreditsFirstText + line)] = u"";
}
