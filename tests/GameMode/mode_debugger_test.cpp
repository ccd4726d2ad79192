/*
 * Checks the mode debugger in two ways: directly, by feeding it time steps while it records camera
 * points, and through the current game mode, where a console command and a control action change
 * its settings. The second test relies on global state (user folder, console variables, current
 * mode), so it sets this up first and puts it back at the end.
 */
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/Screens/DebugCommand.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/defs/MapPointDef.h"
#include "SDK/GameMode/GameModeDebugger.h"
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Input/GameAction.h"
#include "SDK/utils/CVarTrie.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/GLConsole.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <memory>

TEST(GameModeDebugger, RecordsCinePointsEverySecond)
{
    GameModeDebugger debugger;
    debugger.Update(5.0f);
    EXPECT_EQ(debugger.timer, 1.0f) << "not recording: the timer stays";
    debugger.directionRecording = true;
    debugger.StartRecording();
    // Steps of 0.25 s add up exactly: 1.0 s is not more than the interval, 1.25 s is.
    const int expectedCounts[] = {0, 0, 0, 0, 1, 1, 1, 1, 1, 2};
    // The first point comes at step 5 (1.25 s). The extra 0.25 s is not carried over, so the
    // second comes at step 10 (2.5 s) and not at step 9.
    for (int count : expectedCounts)
    {
        debugger.Update(0.25f);
        EXPECT_EQ(debugger.GetCinePoints().Length(), count);
    }
    ASSERT_EQ(debugger.GetCinePoints().Length(), 2);
    EXPECT_STREQ(debugger.GetCinePoints()[0]->GetName(), "cinePoint_001");
    EXPECT_STREQ(debugger.GetCinePoints()[1]->GetName(), "cinePoint_002");
    EXPECT_STREQ(debugger.GetDirectionPoints()[1]->GetName(), "cinePoint_dir_002");
    // The flag is set by hand so that both paths of StopRecording run on the same two points: the
    // first call must keep them, the second must clear them.
    debugger.recording = false;
    debugger.StopRecording();
    EXPECT_EQ(debugger.GetCinePoints().Length(), 2) << "stopping while not recording keeps the points";
    debugger.recording = true;
    debugger.StopRecording();
    EXPECT_EQ(debugger.GetCinePoints().Length(), 0);
}

TEST(GameModeDebugger, DtCommandSetsTheTimeScaleAndPrints)
{
    TempDir user;
    const std::string oldUser = GetUserFolder();
    SetUserFolder(user.Folder().c_str());
    CVarTrie::Reset();
    auto console = std::make_unique<GLConsole>(nullptr, nullptr, nullptr, 0.8f);
    GameModeKelvo* mode = new GameModeKelvo();
    mode->SetDebugger(new GameModeDebugger());
    SetCurrentGameMode(mode);
    struct Case
    {
        const char* arg;
        float scale;
        // Null marks an argument that must be refused. Such a row expects the scale left by the
        // row before it, here 0.5, so the order of the rows matters.
        const char* line;
    } cases[] = {{"0.5", 0.5f, "DT mult: 0.500000"}, {"-1", 0.5f, nullptr}, {"fast", 0.5f, nullptr}, {"2", 2.0f, "DT mult: 2.000000"}};
    for (const Case& c : cases)
    {
        // Without this, back() could return the line printed by an earlier case.
        console->ClearLines();
        std::vector<std::string> args{c.arg};
        const char* answer = TimeScaleCommand(&args);
        EXPECT_EQ(mode->GetDebugger()->timeScale, c.scale) << c.arg;
        if (c.line)
        {
            EXPECT_STREQ(answer, "") << c.arg;
            ASSERT_FALSE(console->GetLines().empty()) << c.arg;
            EXPECT_EQ(console->GetLines().back().text, c.line);
        }
        else
            EXPECT_STRNE(answer, "") << c.arg;
    }
    // Action 33 with extra 36 steps the forced detail through 0, 1, 2 and round again.
    const int8_t expected[] = {0, 1, 2, 0};
    for (int8_t level : expected)
    {
        GameActionFloat press(33, GameActionState::End, 0.0f, 36);
        mode->OnControl(press);
        EXPECT_EQ(mode->GetDebugger()->forcedDetail, level);
    }
    // The mode goes first, then the console, then the variables; the old user folder is restored
    // before the temporary one is destroyed at the end of the scope.
    SetCurrentGameMode(nullptr);
    console.reset();
    CVarTrie::Reset();
    SetUserFolder(oldUser.c_str());
}
