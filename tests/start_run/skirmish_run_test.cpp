// The running game under Xvfb started with KORVANE_START_MAP=sample_skirmish and KORVANE_START_MODE=9: a
// last-man-standing match with the player and nine computer tanks, each alone in its team, starts at once;
// the camera follows the player's built tank; when the nine computer tanks are destroyed one after the other the match ends in the step the last of
// them goes, the player has won and the end frame shows. A frame of play and the end frame are saved under
// build/test_screens.
#include "Game/GameModes/GameModeLMS.h"
#include "Game/Screens/GameScreen.h"
#include "Game/GameObjects/TankObject.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Menus/OverlayFrames.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include "stb_image_write.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr int kSkirmishWidth = 640;
constexpr int kSkirmishHeight = 360;
constexpr int kSkirmishSettleFrames = 20;  // frames of play before the first tank goes
constexpr int kSkirmishFramesPerKill = 3;
constexpr int kSkirmishComputerTanks = 9;
constexpr int kSkirmishFramesShownOver = 10; // frames of the end frame before it is read back
// The run is bounded by what it drives, in passes, not by the clock: on a loaded machine a pass of the
// software renderer takes seconds, so a loose global cap would let a stuck match run for hours. The start
// (menus skipped, the map and ten builds loaded) gets its own budget; the match gets the frames its script
// needs and a margin for the end's own steps.
constexpr int kSkirmishStartPasses = 200; // a start takes about 20
constexpr int kSkirmishMatchFrames = kSkirmishSettleFrames + kSkirmishComputerTanks * kSkirmishFramesPerKill +
                                     kSkirmishFramesShownOver + 120;

struct SkirmishRun
{
    int passes = 0;
    int startPasses = 0; // passes before the match was first seen
    int framesInMatch = 0;
    int kind = -1;
    int tanks = 0;
    std::set<int> teams;
    bool running = false;
    int destroyed = 0;
    int overAfter = -1; // tanks destroyed when the match was first seen over
    int result = 0;
    bool endFrame = false;
    int framesOver = 0;
    std::string stopped; // which budget ended the run, when one did
    bool playerBuilt = false;      // the player's tank has its model
    bool cameraFollowsPlayer = false; // the match camera follows it
    std::string cameraNote;
    bool playCaptured = false;
    std::vector<uint8_t> playRgba;
    bool captured = false;
    std::vector<uint8_t> rgba;
};
SkirmishRun g_skirmish;

void SkirmishProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    ++g_skirmish.passes;
    GameScreen* screen = GameScreen::GetInstance();
    auto* mode = dynamic_cast<GameModeLMS*>(GetCurrentGameMode());
    if (GetCurrentScreen() == screen && screen->IsReady() && mode)
    {
        if (g_skirmish.framesInMatch++ == 0)
        {
            g_skirmish.startPasses = g_skirmish.passes;
            g_skirmish.kind = mode->GetMatchKind();
            for (GameObject* object : mode->GetObjects())
                if (object->AsTank())
                {
                    ++g_skirmish.tanks;
                    g_skirmish.teams.insert(object->GetTeamId());
                }
            g_skirmish.running = mode->GetMatchState() == MATCH_STATE_RUNNING;
        }
        if (g_skirmish.framesInMatch == kSkirmishSettleFrames)
        {
            TankObject* player = mode->GetPlayerObject() ? mode->GetPlayerObject()->AsTank() : nullptr;
            g_skirmish.playerBuilt = player && player->model;
            const GameCamera* camera = mode->GetCamera();
            g_skirmish.cameraFollowsPlayer = player && camera && camera->target == player;
            if (player && camera)
                g_skirmish.cameraNote = "camera mode " + std::to_string(camera->mode) + " at y " +
                                        std::to_string(camera->position.y) + ", player at y " +
                                        std::to_string(player->GetPosition().y) + " state " +
                                        std::to_string(player->GetState()) +
                                        (camera->target == player ? " followed" : " not followed");
        }
        if (mode->GetMatchState() == MATCH_STATE_OVER)
        {
            if (g_skirmish.overAfter < 0)
                g_skirmish.overAfter = g_skirmish.destroyed;
            g_skirmish.result = mode->GetResultCode();
            g_skirmish.endFrame = mode->GetShownFrame() != nullptr && IsOverlayFrameListed(mode->GetShownFrame());
            ++g_skirmish.framesOver;
        }
        else if (g_skirmish.framesInMatch > kSkirmishSettleFrames &&
                 g_skirmish.framesInMatch % kSkirmishFramesPerKill == 0)
        {
            // Without the weapons' damage the computer tanks are taken out directly, one at a time.
            for (GameObject* object : mode->GetObjects())
                if (object->AsTank() && object != mode->GetPlayerObject() && object->IsEnabledAndAlive())
                {
                    object->SetState(GAMEOBJECT_DESTROYED);
                    ++g_skirmish.destroyed;
                    break;
                }
        }
    }
    if (g_skirmish.framesInMatch == 0 && g_skirmish.passes >= kSkirmishStartPasses)
        g_skirmish.stopped = "the match did not start within " + std::to_string(kSkirmishStartPasses) + " passes";
    else if (!g_skirmish.captured && g_skirmish.framesInMatch >= kSkirmishMatchFrames)
        g_skirmish.stopped = "the match did not end within " + std::to_string(kSkirmishMatchFrames) + " frames";
    if (g_skirmish.captured || !g_skirmish.stopped.empty())
        RequestQuit(params);
}

void SkirmishReadFrame(std::vector<uint8_t>& out)
{
    out.resize(size_t(kSkirmishWidth) * kSkirmishHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSkirmishWidth, kSkirmishHeight, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
}

void SkirmishCapture()
{
    if (!g_skirmish.playCaptured && g_skirmish.framesInMatch >= kSkirmishSettleFrames)
    {
        g_skirmish.playCaptured = true;
        SkirmishReadFrame(g_skirmish.playRgba);
    }
    if (g_skirmish.framesOver < kSkirmishFramesShownOver || g_skirmish.captured)
        return;
    g_skirmish.captured = true;
    SkirmishReadFrame(g_skirmish.rgba);
}

void SkirmishSave(const std::filesystem::path& file, const std::vector<uint8_t>& rgba)
{
    stbi_flip_vertically_on_write(1);
    EXPECT_NE(stbi_write_png(file.c_str(), kSkirmishWidth, kSkirmishHeight, 4, rgba.data(), kSkirmishWidth * 4), 0);
    stbi_flip_vertically_on_write(0);
}
} // namespace

TEST(SkirmishRun, LastManStandingOnTheSampleSkirmishRunsToItsEnd)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    setenv("KORVANE_START_MAP", "sample_skirmish", 1);
    setenv("KORVANE_START_MODE", "9", 1);
    const GameRunResult run =
        RunGameForTest("424259", kSkirmishWidth, kSkirmishHeight, &SkirmishProbe, &SkirmishCapture);
    unsetenv("KORVANE_START_MAP");
    unsetenv("KORVANE_START_MODE");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(g_skirmish.stopped, "") << "after " << g_skirmish.passes << " passes, " << run.seconds << " s";
    RecordProperty("start_passes", g_skirmish.startPasses);
    RecordProperty("passes", g_skirmish.passes);
    EXPECT_EQ(g_skirmish.kind, CUSTOM_KIND_LMS) << "passes: " << g_skirmish.passes;
    EXPECT_EQ(g_skirmish.tanks, 10);
    EXPECT_EQ(g_skirmish.teams.size(), 10u) << "every tank alone in its team";
    EXPECT_TRUE(g_skirmish.running) << "an offline match starts at once";
    EXPECT_TRUE(g_skirmish.playerBuilt) << "without the player's inventory the player still gets a build";
    EXPECT_TRUE(g_skirmish.cameraFollowsPlayer) << g_skirmish.cameraNote;
    EXPECT_EQ(g_skirmish.overAfter, kSkirmishComputerTanks) << "the match ends when the ninth tank goes, not before";
    EXPECT_EQ(g_skirmish.result, KELVO_RESULT_WON);
    EXPECT_TRUE(g_skirmish.endFrame);
    ASSERT_TRUE(g_skirmish.playCaptured);
    ASSERT_TRUE(g_skirmish.captured);
    std::filesystem::create_directories(run.buildDir / "test_screens");
    SkirmishSave(run.buildDir / "test_screens" / "skirmish_play.png", g_skirmish.playRgba);
    SkirmishSave(run.buildDir / "test_screens" / "skirmish_end.png", g_skirmish.rgba);
}
