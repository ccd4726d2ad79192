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

struct StrGenKnownText
{
    int index;
    const char16_t* en;
    const char16_t* fr;
};

// Entry 0: the characters the on-screen keyboard accepts (the space is always accepted).
const char16_t kStrGenKeyboardChars[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.,-_@!?'"
                                        u"\u00E0\u00E2\u00E7\u00E8\u00E9\u00EA\u00EB\u00EE\u00EF\u00F4\u00F9\u00FB\u00FC";

const StrGenKnownText g_strGenKnown[] = {
    {0, kStrGenKeyboardChars, kStrGenKeyboardChars},
    {122, u"Back", u"Retour"},
    {129, u"OK", u"OK"},
    {154, u"Cancel", u"Annuler"},
    {156, u"Settings", u"R\u00E9glages"},
    {158, u"Single player", u"Un joueur"},
    {159, u"Quit", u"Quitter"},
    {334, u"Do you really want to quit?", u"Voulez-vous vraiment quitter ?"},
    {425, u"The connection was lost.", u"La connexion a \u00E9t\u00E9 perdue."},
    {770, u"Do you want to go back?", u"Voulez-vous revenir en arri\u00E8re ?"},
    // The kill feed: killer and victim, or the victim alone (wide names).
    {889, u"%w destroyed %w", u"%w a d\u00E9truit %w"},
    {890, u"%w was destroyed", u"%w a \u00E9t\u00E9 d\u00E9truit"},
    // The name of a critical hit without a name of its own.
    {913, u"Extra damage", u"D\u00E9g\u00E2ts suppl\u00E9mentaires"},
    {1759, u"x%d", u"x%d"},
};

// Crew names by country: each text of a country's range is a first name and a last name; the lists' lengths
// are coprime and no range is longer than their product, so every name of a range is different.
struct StrGenCrewNames
{
    int first, last; // text indices, both included
    const char* givenNames[5];
    const char* familyNames[6];
};
const StrGenCrewNames g_strGenCrew[] = {
    {948, 974, {"John", "Frank", "Walter", "Eddie", "Roy"}, {"Miller", "Baker", "Cooper", "Hayes", "Porter", "Reed"}},
    {977, 994, {"Hans", "Karl", "Otto", "Fritz", "Ernst"}, {"Weber", "Krause", "Vogel", "Brandt", "Kessler", "Lang"}},
    {997, 1017, {"Hiroshi", "Kenji", "Takeo", "Isamu", "Jiro"}, {"Sato", "Kato", "Mori", "Ueda", "Kudo", "Abe"}},
    {1020, 1037, {"Ivan", "Pavel", "Yuri", "Oleg", "Boris"}, {"Petrov", "Orlov", "Belov", "Zaitsev", "Popov", "Lebedev"}},
    {1040, 1061, {"Arthur", "Harry", "Cecil", "Percy", "Alfie"}, {"Smith", "Clarke", "Dawson", "Fletcher", "Gray", "Hobbs"}},
};

uint8_t StrGenScramble(uint8_t plain)
{
    return static_cast<uint8_t>(static_cast<uint8_t>(plain - ObfuscationKeys::kStrScrambleAdd) ^
                                ObfuscationKeys::kStrScrambleXor);
}

void StrGenPut16(std::string& out, uint32_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void StrGenPut32(std::string& out, uint32_t v)
{
    StrGenPut16(out, v & 0xFFFF);
    StrGenPut16(out, v >> 16);
}

// One ".str" image of the given strings, stored width bytes per character (1 keeps the low byte).
std::string StrGenEncode(const std::vector<std::u16string>& strings, int width)
{
    std::string out = "STRB";
    StrGenPut16(out, static_cast<uint32_t>('0' + width));
    StrGenPut16(out, static_cast<uint32_t>(strings.size()));
    uint32_t offset = 0;
    for (const std::u16string& s : strings)
    {
        StrGenPut32(out, offset);
        offset += static_cast<uint32_t>(s.size() + 1);
    }
    StrGenPut32(out, offset);
    for (const std::u16string& s : strings)
    {
        for (size_t i = 0; i <= s.size(); ++i)
        {
            const char16_t unit = i < s.size() ? s[i] : 0;
            for (int b = 0; b < width; ++b)
            {
                const uint8_t plain = b < 2 ? static_cast<uint8_t>(unit >> (8 * b)) : 0;
                out += static_cast<char>(StrGenScramble(plain));
            }
        }
    }
    return out;
}

std::u16string StrGenAscii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

bool GenerateStringTables(const DatagenContext& ctx)
{
    std::vector<std::u16string> ids, en, fr;
    for (int i = 0; i < STRGEN_TEXT_COUNT; ++i)
    {
        char buf[32];
        snprintf(buf, sizeof(buf), "STR_%04d", i);
        ids.push_back(StrGenAscii(buf));
        snprintf(buf, sizeof(buf), "Text %d", i);
        en.push_back(StrGenAscii(buf));
        snprintf(buf, sizeof(buf), "Texte %d", i);
        fr.push_back(StrGenAscii(buf));
    }
    for (const StrGenCrewNames& crew : g_strGenCrew)
        for (int i = crew.first; i <= crew.last; ++i)
        {
            const int n = i - crew.first;
            const std::u16string name = StrGenAscii(std::string(crew.givenNames[n % 5]) + " " + crew.familyNames[n % 6]);
            en[i] = name;
            fr[i] = name;
        }
    for (const StrGenKnownText& known : g_strGenKnown)
    {
        en[known.index] = known.en;
        fr[known.index] = known.fr;
    }
    const std::string folder = ctx.dataDir + "localization/";
    const std::string idFile = StrGenEncode(ids, 1);
    const std::string enFile = StrGenEncode(en, 2);
    const std::string frFile = StrGenEncode(fr, 1); // French fits in 8-bit characters
    return DatagenWriteFile(folder + "strings_ID.str", idFile.data(), idFile.size()) &&
           DatagenWriteFile(folder + "strings_EN.str", enFile.data(), enFile.size()) &&
           DatagenWriteFile(folder + "strings_FR.str", frFile.data(), frFile.size());
}
}

DATAGEN_STEP(string_tables, 20, GenerateStringTables);

std::string DatagenEncodeStrTable(const std::vector<std::u16string>& strings, int width)
{
    return StrGenEncode(strings, width);
}
