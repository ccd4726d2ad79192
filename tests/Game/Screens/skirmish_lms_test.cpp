// A last-man-standing match on the sample skirmish, headless and seeded, with the player's tank driven by
// the same navigator controller the computer tanks use. The mode debugger's player switch is on, so the
// player's tank takes no damage and its shells do three times theirs; the computer tanks' own AI is switched
// off, so they stand and never fire.
// The player's tank drives to each in turn and kills it with its real gun: shells fly, strike and pierce.
// The match must end in the step the ninth goes, won, with nine kills on the player's score and the end
// frame shown, inside a fixed number of steps.
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/MapInfoCfg.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameModes/GameModeLMS.h"
#include "Game/GameObjects/GameAI/AutoAimer.h"
#include "Game/GameObjects/GameAI/NavigatorAIController.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/GameModeDebugger.h"
#include "SDK/GameMode/GameScore.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Model/StateAnimationCfg.h"
#include "SDK/Menus/OverlayFrames.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/FileSystem.h"
#include "support/GameScriptActionsOnce.h"
#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
int SkirmishLmsIgnoreReport(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }

constexpr float kSkirmishLmsStep = 1.0f / 24.0f;
// Three simulated minutes, well inside the match's own clock: the seeded run takes about a minute and a half
// (the drives between the tanks and a few clips each).
constexpr int kSkirmishLmsSteps = 24 * 180;

class SkirmishLms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = UseBuildDataRoot();
        if (root.empty())
            GTEST_SKIP() << "no build folder";
        SetAssertAnswerOverride(&SkirmishLmsIgnoreReport);
        // The match draws its seed from the clock unless one is preset: a fixed seed gives one run.
        g_PresetMatchSeed = 5959u;
        SeedGlobalRandom(59);
        RegisterGamePrototypes();
        if (GetStateAnimationsMgr().GetCount() == 0)
            LoadStateAnimationConfigs();
        ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().LoadAll();
        MissionList::GetInstance().Clear();
        MissionList::GetInstance().LoadAll();
        UseGameScriptActions();
        MissionList& missions = MissionList::GetInstance();
        MapInfoCfg* map = missions.FindByEdt("sample_skirmish");
        if (!map)
            map = missions.SetupStatic(CUSTOM_KIND_LMS, "sample_skirmish", -1);
        ASSERT_NE(map, nullptr);
        GameScreen* screen = GameScreen::GetInstance();
        screen->mapIndex = map->index;
        screen->StartGame(CUSTOM_KIND_LMS, false, nullptr);
        mode = dynamic_cast<GameModeLMS*>(GetCurrentGameMode());
        ASSERT_NE(mode, nullptr);
        for (int i = 0; i < 40 && screen->LoadStep() < 1.0f; ++i)
        {
        }
        ASSERT_TRUE(screen->IsReady());
    }
    void TearDown() override
    {
        AutoAimer::GetInstance()->Reset();
        GameScreen::GetInstance()->EndMatch();
        ClearOverlayFrames();
        MissionList::GetInstance().Clear();
        CardDataMgr::GetInstance().Clear();
        ComponentMgr::GetInstance().Clear();
        StrMgr::Reset();
        g_PresetMatchSeed = 0;
        SetAssertAnswerOverride(nullptr);
        SetDataRoot("../");
        FileSystem::Reset();
    }
    void Step()
    {
        FrameTime = kSkirmishLmsStep;
        mode->Update();
        if (GameCamera* camera = mode->GetCamera())
            camera->UpdateMatrices();
        mode->StepPhysics(0);
    }
    std::vector<TankObject*> AliveEnemies(TankObject* player) const
    {
        std::vector<TankObject*> out;
        for (GameObject* object : mode->GetObjects())
            if (object && object != player && object->AsTank() && object->IsEnabledAndAlive())
                out.push_back(object->AsTank());
        return out;
    }

    std::string root;
    GameModeLMS* mode = nullptr;
};
} // namespace

TEST_F(SkirmishLms, ThePlayersComputerDrivenTankShootsTheNineComputerTanksAndWins)
{
    auto* player = mode->GetPlayerObject() ? mode->GetPlayerObject()->AsTank() : nullptr;
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(mode->GetMatchState(), MATCH_STATE_RUNNING);
    ASSERT_EQ(AliveEnemies(player).size(), 9u);

    // Two seconds for the tanks to settle on their tracks.
    for (int i = 0; i < 48; ++i)
        Step();
    ASSERT_NE(player->physicsTank, nullptr) << "the map and the builds are loaded";
    auto* debugger = new GameModeDebugger();
    debugger->playerInvulnerable = true;
    mode->SetDebugger(debugger);
    // The computer tanks stand still and hold their fire.
    for (TankObject* enemy : AliveEnemies(player))
    {
        GameActor* actor = enemy->GetActor();
        ASSERT_NE(actor, nullptr);
        ASSERT_NE(actor->GetAI(), nullptr) << "every computer tank has its AI";
        actor->GetAI()->SetEnabled(false);
    }
    // The player's tank gets the computer tanks' navigator and controller on its own actor.
    player->SetupAI();
    auto* controller = dynamic_cast<NavigatorAIController*>(player->GetActor()->GetController());
    ASSERT_NE(controller, nullptr);
    GameScore* score = mode->GetPlayerActor() ? mode->GetPlayerActor()->GetScore() : nullptr;
    ASSERT_NE(score, nullptr);

    int steps = 0;
    int overAtKills = -1;
    int lastKills = 0;
    int ninthKillStep = -1;
    int overStep = -1;
    for (; steps < kSkirmishLmsSteps && mode->GetMatchState() != MATCH_STATE_OVER; ++steps)
    {
        // The nearest standing enemy is the next target, picked again whenever the last one went.
        if (!controller->GetTarget() || !controller->GetTarget()->IsEnabledAndAlive())
        {
            TankObject* nearest = nullptr;
            float best = 0.0f;
            for (TankObject* enemy : AliveEnemies(player))
            {
                const float d = (enemy->GetPosition() - player->GetPosition()).LengthSquared();
                if (!nearest || d < best)
                    nearest = enemy, best = d;
            }
            if (nearest)
                controller->AttackTargetAggr(nearest, 125.0f, 150.0f, true, 0.0f);
        }
        Step();
        const int kills = score->GetCountFor(0);
        EXPECT_LE(kills - lastKills, 1) << "one kill at a time, step " << steps;
        lastKills = kills;
        if (kills == 9 && ninthKillStep < 0)
            ninthKillStep = steps;
        if (mode->GetMatchState() == MATCH_STATE_OVER && overAtKills < 0)
        {
            overAtKills = kills;
            overStep = steps;
        }
    }
    RecordProperty("simulated_seconds", std::to_string(steps * kSkirmishLmsStep));
    ASSERT_EQ(mode->GetMatchState(), MATCH_STATE_OVER)
        << "after " << steps << " steps, " << score->GetCountFor(0) << " kills, " << AliveEnemies(player).size()
        << " left";
    EXPECT_EQ(overAtKills, 9) << "the match ends when the ninth tank goes, not before";
    EXPECT_EQ(overStep, ninthKillStep) << "and in that very step";
    EXPECT_TRUE(AliveEnemies(player).empty());
    EXPECT_TRUE(player->IsEnabledAndAlive());
    EXPECT_EQ(mode->GetAliveTankCount(), 1);
    for (int i = 0; i < 24; ++i)
        Step();
    EXPECT_EQ(mode->GetResultCode(), KELVO_RESULT_WON);
    EXPECT_EQ(score->GetCountFor(0), 9);
    ASSERT_NE(mode->GetShownFrame(), nullptr);
    EXPECT_TRUE(IsOverlayFrameListed(mode->GetShownFrame()));
}
