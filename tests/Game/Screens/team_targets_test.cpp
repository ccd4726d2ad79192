// The two team modes that stand a marker on each side's base (team deathmatch and capture the flag), set up
// headless and seeded on the sample skirmish. Every tank of team 1 is taken out of the match, so team 0's
// computer tanks, sent by their team AI to the enemy base, find nothing of team 1 near them but its marker.
// No navigator or weapon may ever take the marker (or any other object that is no combat object) as its
// target, and the tanks must really come within their attack radius of it. In team deathmatch team 0's front,
// unopposed, advances to the enemy end and turns to fall back.
#include "Game/GameModes/GameModeCustom.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/GameObjects/TeamAI_TDM.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/SpawnPointObject.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponAI.h"
#include "SkirmishMatchFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Two simulated minutes. The front moves only at its team AI's updates (every 127 steps, about 5.3 s) and the
// turn at the enemy end comes when the tanks there take their next orders, so when it comes hangs on the
// seed and the computer tanks' skill: at the skill the match writes for them the seeded front turns at 95 s.
constexpr int kTargetWatchSteps = 24 * 120;
// How near (world units) a tank must come to the enemy's marker.
constexpr float kReachRadius = 100.0f;

class TeamTargets : public SkirmishMatchFixture<::testing::TestWithParam<int>>
{
protected:
    void SetUp() override
    {
        SetUpSkirmishData(4242u, 42);
        if (IsSkipped())
            return;
        StartSkirmish(GetParam(), false);
        mode = dynamic_cast<GameModeCustom*>(GetCurrentGameMode());
        ASSERT_NE(mode, nullptr);
    }
    // What is wrong with a unit's target, or empty when it is a combat object of the other side.
    static std::string Fault(GameObject* unit, GameObject* target)
    {
        if (dynamic_cast<SpawnPointObject*>(target))
            return "a spawn marker of team " + std::to_string(target->GetTeamId());
        if (!target->TakesHitDamage())
            return "an object that is no combat object";
        if (target->GetTeamId() == unit->GetTeamId())
            return "its own side";
        return {};
    }
    // Team 1's tanks leave the match (again, should the mode bring one back).
    void TakeOutTeamOne()
    {
        std::vector<GameObject*> out;
        for (GameObject* object : mode->GetObjects())
            if (object->AsTank() && object->GetTeamId() == 1 && object->IsEnabled())
                out.push_back(object);
        for (GameObject* object : out)
            mode->DisableObject(object);
    }

    GameModeCustom* mode = nullptr;
};
} // namespace

TEST_P(TeamTargets, NoComputerTankEverAimsAtAMarker)
{
    std::vector<GameObject*> enemyMarkers;
    for (GameObject* object : mode->GetObjects())
        if (dynamic_cast<SpawnPointObject*>(object) && object->GetTeamId() == 1 && object->IsEnabledAndAlive())
        {
            // The sample map keeps its points below the ground; a real map's marker stands on it, in sight.
            Vector3 p = object->GetPosition();
            p.y = mode->GetTerrainHeight(p);
            object->SetPosition(p);
            enemyMarkers.push_back(object);
        }
    ASSERT_FALSE(enemyMarkers.empty());
    if (auto* player = mode->GetPlayerObject() ? mode->GetPlayerObject()->AsTank() : nullptr)
        player->SetupAI();

    float nearest = 1e30f; // the closest any computer tank of team 0 came to team 1's marker
    auto* front = dynamic_cast<TeamAI_TDM*>(mode->GetTeamList()->GetTeam(0)->GetTeamAI());
    if (front && mode->GetPlayerObject() && mode->GetPlayerObject()->GetTeamId() == 0)
        front->AddControlledUnit(mode->GetPlayerObject()); // it has its controller only now
    float highestFront = 0.0f;
    bool fellBack = false;
    int step = 0;
    for (; step < kTargetWatchSteps && mode->GetMatchState() != MATCH_STATE_OVER; ++step)
    {
        TakeOutTeamOne();
        Step();
        if (front)
        {
            highestFront = std::max(highestFront, front->GetLastFront());
            fellBack = fellBack || front->IsFallingBack();
        }
        for (GameObject* unit : mode->GetObjects())
        {
            GameActor* actor = unit->AsTank() && unit->IsEnabledAndAlive() ? unit->GetActor() : nullptr;
            if (!actor || !actor->HasAI())
                continue;
            for (GameObject* marker : enemyMarkers)
                nearest = std::min(nearest, (marker->GetPosition() - unit->GetPosition()).Length());
            if (auto* controller = dynamic_cast<NavigatorAIController*>(actor->GetController()))
                if (GameObject* target = controller->GetTarget())
                {
                    const std::string fault = Fault(unit, target);
                    ASSERT_TRUE(fault.empty()) << "step " << step << ": a navigator chose " << fault;
                }
            for (Weapon* weapon : unit->GetWeapons())
                if (GameObject* target = weapon && weapon->GetWeaponAI() ? weapon->GetWeaponAI()->GetTarget() : nullptr)
                {
                    const std::string fault = Fault(unit, target);
                    ASSERT_TRUE(fault.empty()) << "step " << step << ": a weapon aims at " << fault;
                }
        }
    }
    RecordProperty("steps", std::to_string(step));
    RecordProperty("highest_front", std::to_string(highestFront));
    EXPECT_LT(nearest, kReachRadius) << "the tanks reach the enemy base";
    if (GetParam() == CUSTOM_KIND_TDM)
    {
        ASSERT_NE(front, nullptr);
        EXPECT_GE(highestFront, float(TeamAI_TDM::kWaypointCount - 1) - TeamAI_TDM::kTurnMargin);
        EXPECT_TRUE(fellBack) << "the front turns back at the enemy end; highest " << highestFront;
    }
}

INSTANTIATE_TEST_SUITE_P(MarkerModes, TeamTargets, ::testing::Values(CUSTOM_KIND_TDM, CUSTOM_KIND_CTF));
