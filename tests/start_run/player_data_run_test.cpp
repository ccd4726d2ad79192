// The running game under Xvfb, twice on one user folder, each run a process of its own. The first run's menus make the player's data:
// the settings file, the inventory's disk cache (a class-2 build and at most 200 cards) and the statistics
// file under build/save/<id>/. The second run reads them back: the same cards, the same builds, and the
// build stored as selected is selected again. A third run on the same folder with every file spoilt still
// reaches the menus and keeps each spoilt file aside.
#include "Game/Configs/CardCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/MenuScreen.h"
#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <string>
#include <vector>

namespace
{
constexpr const char* kPlayerDataRunUser = "424251";
constexpr int kMaxPasses = 3000;

struct PlayerDataSeen
{
    int passes = 0;
    int menuPasses = 0;
    bool sawInventory = false;
    std::vector<std::string> cards;
    std::vector<std::string> stacks;
    int32_t selectedId = 0;
    int selectedClass = -1;
    int selectedIndex = -1;
};
PlayerDataSeen g_seen;

std::string PlayerDataCardKey(const CardCfg* c)
{
    return std::to_string(c->cardId) + "/" + std::to_string(c->level) + "/" + std::to_string(c->quality) + "/" +
           std::to_string(c->seed);
}

void PlayerDataProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    ++g_seen.passes;
    if (GetCurrentScreen() == MenuScreen::GetInstance() && KelvoInventory::Exists())
        ++g_seen.menuPasses;
    if (g_seen.menuPasses == 5)
    {
        KelvoInventory& inv = KelvoInventory::Get();
        g_seen.sawInventory = true;
        for (int i = 0; i < inv.GetCardCount(); ++i)
            g_seen.cards.push_back(PlayerDataCardKey(inv.GetCard(i)));
        for (int i = 0; i < inv.GetStackCount(); ++i)
        {
            std::string keys;
            for (const CardCfg* c : inv.GetStack(i)->cards)
                keys += PlayerDataCardKey(c) + " ";
            g_seen.stacks.push_back(keys);
        }
        StackCfg* selected = GetSettings().GetSelectedStack();
        if (selected)
        {
            g_seen.selectedId = GetSettings().options.selectedTankUniqueID;
            g_seen.selectedClass = selected->GetTankClass();
            for (int i = 0; i < inv.GetStackCount(); ++i)
                if (inv.GetStack(i) == selected)
                    g_seen.selectedIndex = i;
        }
    }
    if (g_seen.menuPasses >= 5 || g_seen.passes >= kMaxPasses)
        RequestQuit(params);
}

PlayerDataSeen RunOnce(bool keep, int* exitCode)
{
    g_seen = PlayerDataSeen();
    // Each run is a process of its own for the player data: nothing is kept in memory between them.
    KelvoInventory::Destroy();
    // Through the menus, whatever map an earlier run of this process started straight into.
    GetGameLayer().SetStartMap(nullptr);
    const GameRunResult run = RunGameForTest(kPlayerDataRunUser, 640, 360, &PlayerDataProbe, nullptr, keep);
    *exitCode = run.exitCode;
    KelvoInventory::Destroy();
    return g_seen;
}
} // namespace

std::filesystem::path PlayerDataFolder()
{
    char exe[512] = {};
    if (readlink("/proc/self/exe", exe, sizeof(exe) - 1) <= 0)
        return {};
    return std::filesystem::path(exe).parent_path().parent_path() / "save" / kPlayerDataRunUser;
}

std::string PlayerDataSummary(const PlayerDataSeen& seen)
{
    std::string text = "selected " + std::to_string(seen.selectedId) + " at " + std::to_string(seen.selectedIndex) + "\n";
    for (const std::string& stack : seen.stacks)
        text += "stack " + stack + "\n";
    for (const std::string& card : seen.cards)
        text += "card " + card + "\n";
    return text;
}

// One run of the game, in a process of its own as a player's start is (the menus keep their frames and the
// game layer its state for the life of the process). Started by the test below with KORVANE_PLAYER_DATA_RUN
// naming the summary file it writes beside the player files.
TEST(PlayerDataRun, OneRun)
{
    const char* summaryName = std::getenv("KORVANE_PLAYER_DATA_RUN");
    if (!summaryName)
        GTEST_SKIP() << "started by TheFirstRunWritesThePlayerFilesAndTheSecondSelectsTheSameBuild";
    int exitCode = -1;
    const PlayerDataSeen seen = RunOnce(true, &exitCode);
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(seen.sawInventory) << "passes: " << seen.passes;
    std::ofstream out(PlayerDataFolder() / summaryName, std::ios::binary);
    out << "class " << seen.selectedClass << "\n" << PlayerDataSummary(seen);
}

std::string PlayerDataRunChild(const char* summaryName, std::string* log)
{
    const std::filesystem::path folder = PlayerDataFolder();
    char exe[512] = {};
    if (readlink("/proc/self/exe", exe, sizeof(exe) - 1) <= 0)
        return {};
    const std::filesystem::path logPath = folder.parent_path() / (std::string(kPlayerDataRunUser) + "_" + summaryName + ".log");
    const std::string command = std::string("KORVANE_PLAYER_DATA_RUN=") + summaryName + " '" + exe +
                                "' --gtest_filter=PlayerDataRun.OneRun > '" + logPath.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream logIn(logPath, std::ios::binary);
    *log = std::string((std::istreambuf_iterator<char>(logIn)), std::istreambuf_iterator<char>());
    std::error_code ec;
    std::filesystem::remove(logPath, ec);
    if (status != 0 || log->find("[  PASSED  ] 1 test") == std::string::npos)
        return {};
    std::ifstream in(folder / summaryName, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(PlayerDataRun, TheFirstRunWritesThePlayerFilesAndTheSecondSelectsTheSameBuild)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    if (std::getenv("KORVANE_PLAYER_DATA_RUN"))
        GTEST_SKIP() << "a child run";
    const std::filesystem::path folder = PlayerDataFolder();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::string log;
    const std::string first = PlayerDataRunChild("first_run.txt", &log);
    ASSERT_FALSE(first.empty()) << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
    for (const char* name : {"zq_settings.bin", INVENTORY_CACHE_NAME, "stats.bin"})
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
    // A fresh player: the first build the data's default list names (the sample medium build, a tank of
    // class 3), selected, and a starting set of at most 200 cards.
    EXPECT_EQ(first.rfind("class 3\n", 0), 0u) << first.substr(0, 200);
    EXPECT_NE(first.find("\nselected "), std::string::npos);
    EXPECT_EQ(first.find("\nselected -1 "), std::string::npos);
    EXPECT_NE(first.find(" at 0\n"), std::string::npos);
    size_t cards = 0;
    for (size_t at = first.find("\ncard "); at != std::string::npos; at = first.find("\ncard ", at + 1))
        ++cards;
    EXPECT_GT(cards, 0u);
    EXPECT_LE(cards, size_t(INVENTORY_DEFAULT_CARD_LIMIT));

    const std::string second = PlayerDataRunChild("second_run.txt", &log);
    ASSERT_FALSE(second.empty()) << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
    EXPECT_EQ(second, first);

    // Every player file spoilt (garbage, a cut record, a folder and a link in their places): the game still
    // reaches its menus with a build, each file is kept aside and the downloaded data stays.
    const std::filesystem::path elsewhere = folder.parent_path() / (std::string(kPlayerDataRunUser) + "_target");
    std::ofstream(elsewhere, std::ios::binary) << "not the player's";
    auto spoil = [&folder](const char* name, const std::string& bytes) {
        std::filesystem::remove_all(folder / name);
        std::ofstream(folder / name, std::ios::binary) << bytes;
    };
    spoil("zq_settings.bin", std::string("\x01\xfe garbage", 10));
    spoil(INVENTORY_CACHE_NAME, "InventoryDiskSave\n{\n\tm_cards\n\t{\n\t\tlength 3\n");
    std::filesystem::remove_all(folder / "stats.bin");
    std::filesystem::create_directories(folder / "stats.bin" / "inside");
    std::filesystem::remove_all(folder / "cvar.ini");
    std::filesystem::create_symlink(elsewhere, folder / "cvar.ini");
    std::filesystem::create_directories(folder / "data");
    std::ofstream(folder / "data" / "keep.txt") << "downloaded";
    const std::string third = PlayerDataRunChild("third_run.txt", &log);
    ASSERT_FALSE(third.empty()) << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
    EXPECT_NE(third.find("\nstack "), std::string::npos) << "a build to play";
    for (const char* name : {"zq_settings.bin", INVENTORY_CACHE_NAME, "stats.bin", "cvar.ini"})
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(folder / (std::string(name) + ".bad"))))
            << name;
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "cvar.ini.bad"));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "stats.bin.bad" / "inside"));
    std::ifstream target(elsewhere, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(target)), std::istreambuf_iterator<char>()), "not the player's");
    EXPECT_TRUE(std::filesystem::exists(folder / "data" / "keep.txt"));
    std::filesystem::remove(elsewhere, ec);
    std::filesystem::remove_all(folder, ec);
}
