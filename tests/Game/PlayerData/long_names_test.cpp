// Names from the command line or the environment that do not fit their field are refused with a message,
// never cut: a cut name can name something else (another map, another player; server addresses: see
// store_glue_test).
#include "Game/PlayerData/Options.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameMode/GameSetupSettings.h"
#include "utils/LogCapture.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
std::string Narrow(const char16_t* text)
{
    std::string out;
    for (; *text; ++text)
        out += static_cast<char>(*text);
    return out;
}
} // namespace

TEST(LongNames, APlayerNameLongerThanItsFieldIsRefusedNotCut)
{
    struct Case
    {
        size_t length;
        bool kept;
    };
    for (const Case c : {Case{OPTIONS_TEXT_CAPACITY - 1, true}, Case{OPTIONS_TEXT_CAPACITY, false}, Case{5000, false}})
    {
        const std::string name = "N" + std::string(c.length - 1, 'a');
        char16_t out[OPTIONS_TEXT_CAPACITY];
        LogCapture log;
        Options::MakeDefaultPlayerName(name.c_str(), out);
        EXPECT_EQ(Narrow(out), c.kept ? name : std::string("Player")) << c.length;
        EXPECT_EQ(log.Text().find("is longer than a player name") != std::string::npos, !c.kept) << log.Text();
    }
}

TEST(LongNames, AStartMapLongerThanAMapNameIsRefused)
{
    const size_t field = sizeof(GameMapEntry::fileName);
    for (const size_t length : {field - 1, field, size_t(5000)})
    {
        LogCapture log;
        GetGameLayer().SetStartMap(std::string(length, 'm').c_str());
        const bool refused = log.Text().find("Start map name of " + std::to_string(length) + " characters") !=
                             std::string::npos;
        EXPECT_EQ(refused, length >= field) << length << "\n" << log.Text();
    }
    GetGameLayer().SetStartMap(nullptr);
}
