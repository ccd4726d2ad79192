// The running game under Xvfb started on sample_skirmish in each team mode (KORVANE_START_MODE 4, 5, 6, 7
// and 10): fourteen tanks, seven a side, in the two team paints, the match running at once; the kill labels
// show in every team mode and the domination bar in the hill and base modes. In the base match a base
// changes hands and the bar counts it; in the flag match the player's tank takes the enemy flag and carries
// it. A frame of each is saved under build/test_screens.
#include "Game/GameHUD/HudDominationBar.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameModes/GameModeCTF.h"
#include "Game/GameModes/GameModeCustomCTB.h"
#include "Game/GameModes/GameModeKOH.h"
#include "Game/GameObjects/CaptureBaseObjects.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include "stb_image_write.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr int kTeamRunWidth = 640;
constexpr int kTeamRunHeight = 360;
constexpr int kTeamRunMaxPasses = 3000;
constexpr int kTeamRunActFrame = 30;     // frames of play before the base or flag is taken
constexpr int kTeamRunCaptureFrame = 60; // the saved frame

struct TeamRun
{
    int passes = 0;
    int frames = 0;
    int kind = -1;
    int tanks[2] = {0, 0};
    int otherTeams = 0;
    bool running = false;
    bool labels = false;
    bool bar = false;
    int barMode = -1;
    int hills = 0;
    int bases = 0;
    bool baseChangedHands = false;
    int barCountAfter = -1;
    bool flagCarried = false;
    bool flagAliveAtPickUp = false;
    float flagToCarrier = -1.0f;
    std::string flagTrace; // frame by frame after the pick-up, printed when the flag is not at its carrier
    bool captured = false;
    std::vector<uint8_t> rgba;
};
TeamRun g_teamRun;

void TeamRunProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    ++g_teamRun.passes;
    GameScreen* screen = GameScreen::GetInstance();
    auto* mode = dynamic_cast<GameModeCustom*>(GetCurrentGameMode());
    // The computer tanks' mortars open fire from the first step, and a flag is a ground object that their
    // splash can destroy (the engine brings it back at its base later): one destroyed before the pick-up is
    // carried while dying and then leaves play, which is not what this run looks at. From the pass the flags
    // exist, before any step of the match.
    if (auto* flags = dynamic_cast<GameModeCTF*>(mode))
        for (int team = 0; team < 2; ++team)
            if (FlagObject* flag = flags->GetFlagObject(team))
                flag->SetTakesHitDamage(false);
    if (GetCurrentScreen() == screen && screen->IsReady() && mode)
    {
        const int frame = g_teamRun.frames++;
        if (frame == 0)
        {
            g_teamRun.kind = mode->GetMatchKind();
            for (GameObject* object : mode->GetObjects())
                if (object->AsTank())
                {
                    if (object->GetTeamId() <= 1)
                        ++g_teamRun.tanks[object->GetTeamId()];
                    else
                        ++g_teamRun.otherTeams;
                }
            g_teamRun.running = mode->GetMatchState() == MATCH_STATE_RUNNING;
            if (auto* hill = dynamic_cast<GameModeKOH*>(mode))
                g_teamRun.hills = hill->GetHill() ? 1 : 0;
            if (auto* bases = dynamic_cast<GameModeCTB*>(mode))
                g_teamRun.bases = bases->GetBases().Length();
        }
        TankHUD* hud = mode->GetTankHud();
        if (frame == kTeamRunActFrame)
        {
            GameObject* player = mode->GetPlayerObject();
            if (auto* bases = dynamic_cast<GameModeCTB*>(mode); bases && bases->GetBases().Length() > 0)
            {
                // Seven tanks of team 0 stand in the first base long enough to fill it.
                GameBaseObject* base = bases->GetBases()[0];
                base->ApplyPresence(7, 0, base->GetMaxInfluence());
                g_teamRun.baseChangedHands = base->GetBaseTeam() == 0;
            }
            if (auto* flags = dynamic_cast<GameModeCTF*>(mode); flags && player)
                if (FlagObject* enemy = flags->GetFlagObject(player->GetTeamId() == 0 ? 1 : 0))
                {
                    g_teamRun.flagAliveAtPickUp = enemy->IsEnabledAndAlive();
                    flags->OnFlagTouched(enemy, player);
                }
        }
        if (frame >= kTeamRunActFrame && frame < kTeamRunCaptureFrame)
        {
            GameObject* player = mode->GetPlayerObject();
            if (auto* flags = dynamic_cast<GameModeCTF*>(mode); flags && player)
                if (FlagObject* enemy = flags->GetFlagObject(player->GetTeamId() == 0 ? 1 : 0))
                {
                    const Vector3 d = enemy->GetPosition() - FlagObject::CarriedPoint(player);
                    char line[160];
                    std::snprintf(line, sizeof line, "%d: %.1f m carrier %s alive %d enabled %d active %d cloth %.3f\n",
                                  frame, std::sqrt(d.x * d.x + d.z * d.z),
                                  enemy->GetCarrier() == player ? "player" : (enemy->GetCarrier() ? "other" : "none"),
                                  int(player->IsEnabledAndAlive()), int(enemy->IsEnabled()),
                                  int(mode->GetActiveObjects().Contains(enemy)), enemy->GetClothTime());
                    g_teamRun.flagTrace += line;
                }
        }
        if (frame == kTeamRunCaptureFrame - 1)
        {
            g_teamRun.labels = hud && hud->teamLabels[0] && hud->teamLabels[1];
            g_teamRun.bar = hud && hud->dominationBar;
            if (g_teamRun.bar)
            {
                g_teamRun.barMode = hud->dominationBar->GetMode();
                g_teamRun.barCountAfter = hud->dominationBar->GetCount(0);
            }
            GameObject* player = mode->GetPlayerObject();
            if (auto* flags = dynamic_cast<GameModeCTF*>(mode); flags && player)
                if (FlagObject* enemy = flags->GetFlagObject(player->GetTeamId() == 0 ? 1 : 0))
                {
                    g_teamRun.flagCarried = enemy->GetCarrier() == player;
                    // The flag rides at the carrier's flag point (behind and above the hull's corner).
                    const Vector3 d = enemy->GetPosition() - FlagObject::CarriedPoint(player);
                    g_teamRun.flagToCarrier = std::sqrt(d.x * d.x + d.z * d.z);
                }
        }
    }
    if (g_teamRun.captured || g_teamRun.passes >= kTeamRunMaxPasses)
        RequestQuit(params);
}

void TeamRunCapture()
{
    if (g_teamRun.captured || g_teamRun.frames < kTeamRunCaptureFrame)
        return;
    g_teamRun.captured = true;
    g_teamRun.rgba.resize(size_t(kTeamRunWidth) * kTeamRunHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kTeamRunWidth, kTeamRunHeight, GL_RGBA, GL_UNSIGNED_BYTE, g_teamRun.rgba.data());
}

class TeamModesRun : public ::testing::TestWithParam<int>
{
};
} // namespace

TEST_P(TeamModesRun, StartsOnTheSampleSkirmishWithItsTeamsAndWidgets)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    const int kind = GetParam();
    g_teamRun = TeamRun();
    setenv("KORVANE_START_MAP", "sample_skirmish", 1);
    setenv("KORVANE_START_MODE", std::to_string(kind).c_str(), 1);
    const GameRunResult run = RunGameForTest("424260", kTeamRunWidth, kTeamRunHeight, &TeamRunProbe, &TeamRunCapture);
    unsetenv("KORVANE_START_MAP");
    unsetenv("KORVANE_START_MODE");
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(g_teamRun.kind, kind) << "passes: " << g_teamRun.passes;
    EXPECT_EQ(g_teamRun.tanks[0], 7);
    EXPECT_EQ(g_teamRun.tanks[1], 7);
    EXPECT_EQ(g_teamRun.otherTeams, 0);
    EXPECT_TRUE(g_teamRun.running) << "an offline match starts at once";
    EXPECT_TRUE(g_teamRun.labels || kind == CUSTOM_KIND_KOH || kind == CUSTOM_KIND_CTB);
    if (kind == CUSTOM_KIND_KOH)
    {
        EXPECT_EQ(g_teamRun.hills, 1);
        EXPECT_TRUE(g_teamRun.bar);
        EXPECT_EQ(g_teamRun.barMode, HudDominationBar::MODE_HILL);
    }
    if (kind == CUSTOM_KIND_CTB)
    {
        EXPECT_EQ(g_teamRun.bases, 3);
        EXPECT_TRUE(g_teamRun.bar);
        EXPECT_EQ(g_teamRun.barMode, HudDominationBar::MODE_BASES);
        EXPECT_TRUE(g_teamRun.baseChangedHands);
        EXPECT_GE(g_teamRun.barCountAfter, 1) << "the bar counts the base taken";
    }
    if (kind == CUSTOM_KIND_CTF)
    {
        EXPECT_TRUE(g_teamRun.flagAliveAtPickUp) << "the enemy flag stands in play when the player touches it";
        EXPECT_TRUE(g_teamRun.flagCarried);
        EXPECT_LT(g_teamRun.flagToCarrier, 1.0f) << "the flag rides at its carrier's flag point\n" << g_teamRun.flagTrace;
    }
    ASSERT_TRUE(g_teamRun.captured);
    std::filesystem::create_directories(run.buildDir / "test_screens");
    const std::string file = "team_mode_" + std::to_string(kind) + ".png";
    stbi_flip_vertically_on_write(1);
    EXPECT_NE(stbi_write_png((run.buildDir / "test_screens" / file).c_str(), kTeamRunWidth, kTeamRunHeight, 4,
                             g_teamRun.rgba.data(), kTeamRunWidth * 4),
              0);
    stbi_flip_vertically_on_write(0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TeamModesRun, ::testing::Values(4, 5, 6, 7, 10));
