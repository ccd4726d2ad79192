/*
 * Tests the command line parser: its built-in table, the store's added parameters, the parse
 * results and the help text. Parse reports problems through the log, so each case opens a
 * LogCapture before parsing and compares the whole text afterwards. Lookups such as IsSet and
 * GetConnectAddress then show what the parse left behind, even when it failed.
 */
#include "SDK/utils/CmdLine.h"
#include "SDK/utils/StoreGlue.h"
#include "platforms/linux/LinuxPlatform.h"
#include "support/TempDir.h"
#include "utils/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The program's table: "help" plus the store's launch parameters.
void AddLaunchParams(CmdLine& cmd) { AddStoreLaunchParams(cmd); }
}

TEST(CmdLine, ParsesParametersAndValues)
{
    // The rows pin these rules: only spaces separate words, so a tab stays inside its word; names
    // match by exact case; a repeated parameter keeps the last value and only warns. Parsing stops
    // at the first error but keeps what was set before it, so "help bogus +connect y" leaves help
    // set and +connect unset.
    struct Case
    {
        const char* line;
        bool ok;
        bool help;
        bool connect;
        // Null means GetConnectAddress must return null, as it does for a +connect without its
        // value, although that parameter still counts as set.
        const char* address;
        const char* log;
    } cases[] = {
        {"help", true, true, false, nullptr, ""},
        {"+connect 10.0.0.5:27015", true, false, true, "10.0.0.5:27015", ""},
        {"+connect", false, false, true, nullptr, "ERROR: expecting param for +connect\n"},
        {"+connect a +connect b", true, false, true, "b", "WARNING: param +connect already set\n"},
        {"1280 720", false, false, false, nullptr, "ERROR: unknown param 1280\n"},
        {"   help    +connect   x  ", true, true, true, "x", ""},
        {"help\t+connect", false, false, false, nullptr, "ERROR: unknown param help\t+connect\n"},
        {"Help", false, false, false, nullptr, "ERROR: unknown param Help\n"},
        {"help bogus +connect y", false, true, false, nullptr, "ERROR: unknown param bogus\n"},
        {"", true, false, false, nullptr, ""},
    };
    for (const Case& c : cases)
    {
        // Created per case, so the log starts empty and holds this line's messages alone.
        LogCapture log;
        CmdLine cmd;
        AddLaunchParams(cmd);
        EXPECT_EQ(cmd.Parse(c.line), c.ok) << c.line;
        EXPECT_EQ(cmd.IsSet("help"), c.help) << c.line;
        EXPECT_EQ(cmd.IsSet("+connect"), c.connect) << c.line;
        if (c.address)
            EXPECT_STREQ(cmd.GetConnectAddress(), c.address) << c.line;
        else
            EXPECT_EQ(cmd.GetConnectAddress(), nullptr) << c.line;
        EXPECT_FALSE(cmd.IsSet("+password")) << c.line;
        EXPECT_EQ(log.Text(), c.log) << c.line;
    }
}

TEST(CmdLine, LookupsWithoutEntries)
{
    CmdLine cmd;
    // A new table already holds the help entry.
    EXPECT_EQ(cmd.Count(), 1);
    EXPECT_EQ(cmd.Find("+connect"), nullptr);
    EXPECT_FALSE(cmd.IsSet("+connect"));
    EXPECT_EQ(cmd.GetConnectAddress(), nullptr);
    ASSERT_NE(cmd.Find("help"), nullptr);
    EXPECT_STREQ(cmd.Find("help")->help, "Show this help screen");
    EXPECT_EQ(cmd.Find("help")->flags, 0);
}

TEST(CmdLine, HelpPrintsPaddedTableAndExampleLine)
{
    {
        LogCapture log;
        CmdLine cmd;
        AddLaunchParams(cmd);
        cmd.PrintHelp("korvane");
        // Descriptions start one column after the longest name: "+connect_lobby" has 14
        // characters, so "help" gets 11 spaces. No parameter is in an example group, so just blank
        // lines follow.
        EXPECT_EQ(log.Text(), "help           Show this help screen\n"
                              "+connect       <address>:<port>  join the game server at that address\n"
                              "+connect_lobby <lobby id>  join that lobby\n"
                              "+password      <password>  the password of the server given with +connect\n"
                              "\n\n\n");
    }
    {
        LogCapture log;
        CmdLine cmd;
        cmd.Add("+map", "Map to load", CmdLine::TAKES_VALUE | CmdLine::EXAMPLE_GROUP_0, "desert");
        cmd.Add("-windowed", "Start in a window", CmdLine::EXAMPLE_GROUP_0 | CmdLine::EXAMPLE_GROUP_2);
        // This 34-character name would ask for 31 spaces after "+map", which brings the cap into
        // play.
        cmd.Add("-a_very_long_parameter_name_indeed", "x", 0);
        cmd.PrintHelp("korvane");
        std::string text = log.Text();
        // The filler is capped at 20 spaces; only the last example group with members is shown.
        EXPECT_NE(text.find("\n+map" + std::string(20, ' ') + "Map to load\n"), std::string::npos);
        EXPECT_NE(text.find("\n\nExample: korvane -windowed\n\n"), std::string::npos);
        // The example value of +map belongs to group 0, and the example shown is built from group
        // 2.
        EXPECT_EQ(text.find("desert"), std::string::npos);
    }
}
