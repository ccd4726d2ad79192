// The running game under Xvfb, twice on one user folder. The first run's menus make the player's data:
// the settings file, the inventory's disk cache (a class-2 build and at most 200 cards) and the statistics
// file under build/save/<id>/. The second run reads them back: the same cards, the same builds, and the
// build stored as selected is selected again.
#include "Game/Configs/CardCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/MenuScreen.h"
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

// The second run, in a process of its own as a player's next start is (the menus keep their frames for the
// life of the process). Run by the test below with KORVANE_PLAYER_DATA_SECOND set: it compares what it
// reads with the summary the first run left beside the files.
TEST(PlayerDataRun, SecondRun)
{
    if (!std::getenv("KORVANE_PLAYER_DATA_SECOND"))
        GTEST_SKIP() << "started by TheFirstRunWritesThePlayerFilesAndTheSecondSelectsTheSameBuild";
    std::ifstream in(PlayerDataFolder() / "first_run.txt", std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(expected.empty());
    int exitCode = -1;
    const PlayerDataSeen second = RunOnce(true, &exitCode);
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(second.sawInventory);
    EXPECT_EQ(PlayerDataSummary(second), expected);
}

TEST(PlayerDataRun, TheFirstRunWritesThePlayerFilesAndTheSecondSelectsTheSameBuild)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    if (std::getenv("KORVANE_PLAYER_DATA_SECOND"))
        GTEST_SKIP() << "the second run only";
    const std::filesystem::path folder = PlayerDataFolder();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    int exitCode = -1;
    const PlayerDataSeen first = RunOnce(true, &exitCode);
    EXPECT_EQ(exitCode, 0);
    ASSERT_TRUE(first.sawInventory) << "passes: " << first.passes;
    for (const char* name : {"zq_settings.bin", INVENTORY_CACHE_NAME, "stats.bin"})
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
    ASSERT_GE(first.stacks.size(), 1u);
    EXPECT_EQ(first.selectedIndex, 0);
    EXPECT_EQ(first.selectedClass, INVENTORY_FRESH_STACK_CLASS);
    EXPECT_GT(first.cards.size(), 0u);
    EXPECT_LE(first.cards.size(), size_t(INVENTORY_DEFAULT_CARD_LIMIT));
    EXPECT_NE(first.selectedId, -1);
    {
        std::ofstream out(folder / "first_run.txt", std::ios::binary);
        out << PlayerDataSummary(first);
    }
    char exe[512] = {};
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof(exe) - 1), 0);
    const std::string command = std::string("KORVANE_PLAYER_DATA_SECOND=1 '") + exe +
                                "' --gtest_filter=PlayerDataRun.SecondRun > '" + (folder / "second_run.log").string() +
                                "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream log(folder / "second_run.log", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(status, 0) << text.substr(text.size() > 4000 ? text.size() - 4000 : 0);
    EXPECT_NE(text.find("[  PASSED  ] 1 test"), std::string::npos);
    std::filesystem::remove_all(folder, ec);
}
