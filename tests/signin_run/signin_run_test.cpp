// The running game signs in by itself with a stored session: our game server (a process on 127.0.0.1) holds an
// account made through its admin path, the player's settings hold that account's keys, and the game started with
// KORVANE_GAME_SERVER comes up in the menus signed in (no login choice) after downloading the player's profile,
// cards and builds. The settings file keeps the refreshed keys, readable by the player alone.
#include "Game/PlayerData/Settings.h"
#include "Game/PlayerData/TestUserInfo.h"
#include "support/GameProcess.h"
#include "support/GameServerProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace
{
std::string Admin(const GameServerProcess& server, const std::string& query) { return server.Admin(query, 5); }

std::string Value(const std::string& answer, const std::string& key) { return AdminValue(answer, key); }

void Store(char16_t* field, const std::string& text)
{
    size_t i = 0;
    for (; i < text.size() && i + 1 < SESSION_KEY_CAPACITY; ++i)
        field[i] = static_cast<unsigned char>(text[i]);
    field[i] = 0;
}

std::string Narrow(const char16_t* field)
{
    std::string out;
    for (; *field; ++field)
        out += static_cast<char>(*field);
    return out;
}
}

TEST(SignInRun, TheGameComesUpSignedInWithTheServersDataFromAStoredSession)
{
    const char* buildDir = std::getenv("KORVANE_BUILD_DIR");
    if (!buildDir || !std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs the build folder and a display";
    const std::string build = buildDir;
    TempDir scratch;

    // The catalogue's build is one of the generated samples.
    std::ifstream sample(build + "/data/configs/samples/sample_light.stack");
    std::string stack;
    std::getline(sample, stack);
    ASSERT_FALSE(stack.empty());
    std::ofstream(scratch.Folder() + "catalogue.txt") << "card 3 1 11 2\nbuild " << stack << "\n";

    GameServerProcess server;
    ASSERT_TRUE(server.Start(build, scratch.Folder() + "game.db", scratch.Folder() + "server.log", 0,
                             {"--test", "--seed", scratch.Folder() + "catalogue.txt"}))
        << server.Log();
    const std::string account = Admin(server, "account=runner@example.org");
    const std::string id = Value(account, "id"), sessk = Value(account, "sessk"), logk = Value(account, "logk");
    ASSERT_EQ(sessk.size(), 32u) << account;

    // The player's settings with the stored sign-in (e-mail login type).
    const std::string userId = "8115";
    const std::filesystem::path folder = std::filesystem::path(build) / "save" / userId;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string settingsPath = (folder / SettingsFileName).string();
    {
        Settings settings;
        settings.loginType = 0;
        Store(settings.GetSession().loginKey, logk);
        Store(settings.GetSession().sessionKey, sessk);
        Store(settings.GetSession().ownerId, id);
        ASSERT_TRUE(settings.SaveToFile(settingsPath.c_str()));
    }

    GameProcess game;
    GameProcess::Options options;
    options.buildDir = build;
    options.userId = userId;
    options.keepUserFolder = true;
    options.logPath = (scratch.Path() / "game.log").string();
    options.settings = {"KORVANE_HEADLESS=1", "LIBGL_ALWAYS_SOFTWARE=1", "KORVANE_GAME_SERVER=" + server.Address()};
    ASSERT_TRUE(game.Start(options));
    ASSERT_TRUE(game.WaitForLog("inventory downloaded", 90.0)) << game.Log() << server.Log();
    ASSERT_TRUE(game.WaitForLog("The menus are up", 90.0)) << game.Log();
    const std::string log = game.Log();
    EXPECT_LT(log.find("profile is down"), log.find("inventory downloaded"));
    EXPECT_TRUE(game.WaitForLog("GOT TANK WITH UUID", 30.0)) << "the hangar takes the server's build";
    EXPECT_NE(game.LogNumberAfter("The menus are up on frame type "), 0) << "no login choice";
    const std::string serverLog = server.Log();
    for (const char* command : {"command 43:", "command 11:", "command 27:", "command 18:", "command 23:"})
        EXPECT_NE(serverLog.find(command), std::string::npos) << command;
    // The refresh and its download chain post no progression; the main menu asks for it once the generic info
    // has come (command 51), so any progression request stands after that.
    const size_t progression = serverLog.find("command 73:");
    if (progression != std::string::npos)
    {
        EXPECT_LT(serverLog.find("command 51:"), progression) << "a refresh posts no progression";
    }
    game.Stop();

    struct stat info = {};
    ASSERT_EQ(stat(settingsPath.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    Settings reread;
    ASSERT_TRUE(reread.LoadFromFile(settingsPath.c_str()));
    EXPECT_EQ(Narrow(reread.GetSession().sessionKey), sessk);
    EXPECT_EQ(Narrow(reread.GetSession().loginKey), logk);
    EXPECT_EQ(Narrow(reread.GetSession().ownerId), id);
    std::filesystem::remove_all(folder);
}
