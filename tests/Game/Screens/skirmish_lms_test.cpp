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
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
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
#include "SkirmishMatchFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr float kSkirmishLmsStep = 1.0f / 24.0f; // the fixture's step
// Six simulated minutes, inside the match's own clock of seven: a sample tank takes two clips of the player's
// trebled shells and the clip reloads in 10 s, so the seeded run takes some three to four minutes (the drives
// between the tanks and two clips each).
constexpr int kSkirmishLmsSteps = 24 * 360;

class SkirmishLms : public SkirmishMatchFixture<>
{
protected:
    void SetUp() override
    {
        SetUpSkirmishData(5959u, 59);
        if (IsSkipped())
            return;
        StartSkirmish(CUSTOM_KIND_LMS, true);
        mode = dynamic_cast<GameModeLMS*>(GetCurrentGameMode());
        ASSERT_NE(mode, nullptr);
    }
    std::vector<TankObject*> AliveEnemies(TankObject* player) const
    {
        std::vector<TankObject*> out;
        for (GameObject* object : mode->GetObjects())
            if (object && object != player && object->AsTank() && object->IsEnabledAndAlive())
                out.push_back(object->AsTank());
        return out;
    }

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
    // The computer tanks' controller backs off 20 m each time its own shot lands; the run is about the kills and
    // the match's end, not that manoeuvre, so the player's driver closes in and stays.
    controller->SetBackwardManeuvers(false, false);
    GameScore* score = mode->GetPlayerActor() ? mode->GetPlayerActor()->GetScore() : nullptr;
    ASSERT_NE(score, nullptr);

    int steps = 0;
    int overAtKills = -1;
    int lastKills = 0;
    int ninthKillStep = -1;
    int overStep = -1;
    for (; steps < kSkirmishLmsSteps && mode->GetMatchState() != MATCH_STATE_OVER; ++steps)
    {
        // The nearest standing enemy is the next target, picked again whenever the last one went. The attack
        // ends with its target, and the controller's default action then picks targets of its own (a guard
        // fires from where it stands): the attack is given again whenever it is not the running action.
        if (controller->GetActionKind() != AI_ATTACKTARGET_AGGR || !controller->GetTarget() ||
            !controller->GetTarget()->IsEnabledAndAlive())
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
                controller->AttackTargetAggr(nearest, 125.0f, 150.0f, true, -1.0f);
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
