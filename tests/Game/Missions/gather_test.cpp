// The resource gathering played headless on the convoy drills' ground: the stored layout with its resources
// made again, the seeded homes and field, the carriers, wingmen and homes, pick-up and delivery distances, one
// resource a tank, a dropped resource open to both teams, the decision (a tie loses), and a whole gathering by
// computer-driven carriers on both sides. Needs the build folder's data.
#include "Game/Configs/MapInfoCfg.h"
#include "Game/GameModes/GameModeScripted.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/Missions/GMS_GatherResources.h"
#include "MissionUnits.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/math/Random.h"
#include "../GameModes/MissionRunFixture.h"
#include "support/GroundDistance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace
{
using Resource = GMS_GatherResources::ResourceObject;

// Two homes 200 apart on the plateau and nine resources close to the middle, so that a whole gathering takes
// seconds.
MapInfoCfgParams* SmallField()
{
    auto* params = new MapInfoCfgParams();
    params->type = MISSION_PARAMS_GATHER;
    params->randSeed = 9;
    params->start = Vector3(-110.0f, 20.0f, -40.0f);
    params->end = Vector3(90.0f, 20.0f, -40.0f);
    for (int i = 0; i < GATHER_RESOURCES; ++i)
    {
        auto* point = new SerializableVector3();
        point->value = Vector3(-10.0f + float(i % 3 - 1) * 25.0f, 20.0f, -40.0f + float(i / 3 - 1) * 25.0f);
        params->vectors.PushItem(point);
    }
    return params;
}

// Where the resources and carriers are, for a run that did not end.
void PrintField(GMS_GatherResources* mission)
{
    for (Resource* resource : mission->resources)
        std::printf("left: %.1f %.1f %.1f carried %d\n", resource->position.x, resource->position.y,
                    resource->position.z, resource->carrier != nullptr);
    for (int r = 1; r < mission->carriers.Length(); ++r)
    {
        GameObject* unit = mission->carriers[r]->unit;
        std::printf("carrier %d team %d at %.1f %.1f %.1f alive %d carrying %d\n", r, unit->GetTeamId(),
                    unit->GetPosition().x, unit->GetPosition().y, unit->GetPosition().z, unit->IsEnabledAndAlive(),
                    mission->carriers[r]->carried != nullptr);
    }
}

class GatherRun : public MissionRunFixture<GameModeScripted>
{
protected:
    void SetUp() override { SetUpMission(Layout() ? "sample_drill_gather_layout" : "sample_drill_gather"); }
    virtual bool Layout() const { return true; }
    GMS_GatherResources* Load(MapInfoCfgParams* params = nullptr)
    {
        const bool layout = Layout();
        return LoadMission<GMS_GatherResources>(MISSION_KIND_GATHER_RESOURCES,
                                                layout ? "data/missions/sample_drill_gather_layout.cfg" : nullptr,
                                                1, 6, params);
    }
    // The mission in its gathering phase, at once.
    void Gathering(GMS_GatherResources* mission)
    {
        mission->phase = GATHER_PHASE_GATHERING;
        mission->phaseTime = 0.0f;
    }
    // The first computer carrier of the team.
    GMS_GatherResources::TCarrierUnitInfo* CarrierOf(GMS_GatherResources* mission, int team)
    {
        for (int r = 1; r < mission->carriers.Length(); ++r)
            if (mission->carriers[r]->unit && mission->carriers[r]->unit->GetTeamId() == team)
                return mission->carriers[r];
        return nullptr;
    }
};

class GeneratedGatherRun : public GatherRun
{
protected:
    bool Layout() const override { return false; }
};
} // namespace

TEST_F(GatherRun, AStoredLayoutLaysItsResourcesAgainWithTheTeamsAndHomes)
{
    if (MissionSetUpFailed())
        return;
    GMS_GatherResources* mission = Load();
    ASSERT_NE(mission, nullptr);
    ASSERT_NE(mission->mapInfo, nullptr);
    EXPECT_EQ(Distance2D(mission->homes[0], mission->mapInfo->start), 0.0f);
    EXPECT_EQ(Distance2D(mission->homes[1], mission->mapInfo->end), 0.0f);
    EXPECT_EQ(Distance2D(mission->fieldCentre, (mission->homes[0] + mission->homes[1]) * 0.5f), 0.0f);
    // The stored points have their resources, each marked by its beam.
    ASSERT_EQ(mission->resourcePoints.Length(), GATHER_RESOURCES);
    ASSERT_EQ(mission->resources.Length(), GATHER_RESOURCES);
    const bool beams = PCfgMgr::GetConfig(GATHER_BEAM_EFFECT) != nullptr;
    EXPECT_TRUE(beams) << "the sample data has the beam";
    for (int i = 0; i < GATHER_RESOURCES; ++i)
    {
        EXPECT_EQ(Distance2D(mission->resources[i]->position, mission->resourcePoints[i]), 0.0f);
        EXPECT_EQ(mission->resources[i]->carrier, nullptr);
        EXPECT_NE(mission->resources[i]->model, nullptr) << "the mine model";
        if (beams)
        {
            EXPECT_NE(mission->resources[i]->beam, nullptr) << i;
        }
    }
    // The player's record first, then three carriers of each team, two wingmen.
    ASSERT_EQ(mission->carriers.Length(), 7);
    EXPECT_EQ(mission->carriers[0]->unit, nullptr);
    ASSERT_EQ(mission->carrierUnits.Length(), 6);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(mission->carrierUnits[k]->GetTeamId(), k < 3 ? 0 : 1);
    EXPECT_EQ(mission->wingmen.Length(), 2);
    // Two homes standing on their points, invulnerable, 18 times their life at difficulty 1, named "[+]".
    for (int i = 0; i < 2; ++i)
    {
        GameObject* home = mission->homeBuildings[i];
        ASSERT_NE(home, nullptr) << i;
        EXPECT_LT(Distance2D(home->GetPosition(), mission->homes[i]), 1.0f);
        EXPECT_TRUE(home->IsInvulnerable());
        EXPECT_FALSE(home->TakesHitDamage());
        EXPECT_EQ(std::u16string(home->GetName()), u"[+]");
    }
    // The player starts 40 beside home 0, facing from home 1 toward home 0's side.
    ASSERT_NE(mode->GetPlayerObject(), nullptr);
    EXPECT_LT(Distance2D(mission->playerStart, mission->homes[0]), 50.0f);
    // Written back, the layout is the same.
    MapInfoCfgParams stored;
    mission->StoreLayout(&stored);
    EXPECT_EQ(stored.vectors.Length(), GATHER_RESOURCES);
    EXPECT_EQ(Distance2D(stored.start, mission->homes[0]), 0.0f);
}

TEST_F(GeneratedGatherRun, TheSameSeedGivesTheSameHomesFieldAndResources)
{
    if (MissionSetUpFailed())
        return;
    GMS_GatherResources* mission = Load();
    ASSERT_NE(mission, nullptr);
    EXPECT_EQ(mission->resources.Length(), GATHER_RESOURCES);
    for (uint32_t draw = 1; draw <= 6; ++draw)
    {
        GMS_GatherResources first, second;
        SeedGlobalRandom(draw);
        first.GenerateLayout();
        SeedGlobalRandom(draw);
        second.GenerateLayout();
        EXPECT_EQ(first.seed, second.seed);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(Distance2D(first.homes[i], second.homes[i]), 0.0f) << draw;
        EXPECT_EQ(Distance2D(first.fieldCentre, second.fieldCentre), 0.0f) << draw;
        ASSERT_EQ(first.resourcePoints.Length(), GATHER_RESOURCES);
        for (int i = 0; i < GATHER_RESOURCES; ++i)
        {
            EXPECT_EQ(Distance2D(first.resourcePoints[i], second.resourcePoints[i]), 0.0f) << draw;
            // Within the field: 100 along the axis, 300 across it, from the middle.
            EXPECT_LE(Distance2D(first.resourcePoints[i], first.fieldCentre), std::hypot(100.0f, 300.0f) + 0.01f);
        }
        // The homes some 800 apart, the middle between them.
        EXPECT_NEAR(Distance2D(first.homes[0], first.homes[1]), 800.0f, 60.0f) << draw;
    }
}

TEST_F(GatherRun, ATankTakesOneResourceAtFifteenUnitsAndDeliversUnderTwenty)
{
    if (MissionSetUpFailed())
        return;
    GMS_GatherResources* mission = Load(SmallField());
    ASSERT_NE(mission, nullptr);
    Gathering(mission);
    GMS_GatherResources::TCarrierUnitInfo* record = CarrierOf(mission, 1);
    ASSERT_NE(record, nullptr);
    GameObject* tank = record->unit;
    tank->SetPosition(Vector3(-10.0f, 40.0f, 150.0f)); // away from the field and both homes
    const Vector3 at = tank->GetPosition();              // on the ground there
    Resource* far = mission->resources[0];
    Resource* edge = mission->resources[1];
    Resource* near = mission->resources[2];
    far->position = at + Vector3(9.0f, 0.0f, 12.01f); // just over 15
    edge->position = at + Vector3(9.0f, 0.0f, 12.0f);  // exactly 15
    near->position = at + Vector3(3.0f, 0.0f, 0.0f);
    mission->UpdateGathering();
    EXPECT_EQ(record->carried, edge) << "the first in reach, at exactly 15 units";
    EXPECT_EQ(edge->carrier, tank);
    EXPECT_EQ(near->carrier, nullptr) << "one resource a tank";
    EXPECT_EQ(far->carrier, nullptr);
    // Carried, it goes where the tank goes.
    EXPECT_EQ(Distance2D(edge->position, tank->GetPosition()), 0.0f);
    // Delivery: 20 units from the team's home is not yet there, just under is.
    // The home at the tank's height, so that the distances are the horizontal ones.
    mission->homes[1].y = tank->GetPosition().y;
    const Vector3 home = mission->homes[1];
    tank->SetPosition(home + Vector3(20.0f, 0.0f, 0.0f));
    mission->UpdateGathering();
    EXPECT_EQ(record->carried, edge);
    EXPECT_EQ(mission->delivered[1], 0);
    tank->SetPosition(home + Vector3(19.9f, 0.0f, 0.0f));
    mission->UpdateGathering();
    EXPECT_EQ(record->carried, nullptr);
    EXPECT_EQ(mission->delivered[1], 1);
    EXPECT_EQ(mission->delivered[0], 0);
    EXPECT_EQ(mission->resources.Length(), GATHER_RESOURCES - 1);
    EXPECT_FALSE(mission->resources.Contains(edge));
}

TEST_F(GatherRun, AResourceDroppedByAKilledCarrierIsOpenToEitherTeam)
{
    if (MissionSetUpFailed())
        return;
    GMS_GatherResources* mission = Load(SmallField());
    ASSERT_NE(mission, nullptr);
    Gathering(mission);
    GMS_GatherResources::TCarrierUnitInfo* enemy = CarrierOf(mission, 1);
    GMS_GatherResources::TCarrierUnitInfo* friendly = CarrierOf(mission, 0);
    ASSERT_TRUE(enemy && friendly);
    friendly->unit->SetPosition(Vector3(290.0f, 40.0f, 150.0f));
    enemy->unit->SetPosition(Vector3(-10.0f, 40.0f, 150.0f));
    const Vector3 at = enemy->unit->GetPosition();
    Resource* resource = mission->resources[4];
    resource->position = at;
    mission->UpdateGathering();
    ASSERT_EQ(enemy->carried, resource);
    // It is lost on its way: the resource lies where the tank fell.
    enemy->unit->SetPosition(at + Vector3(30.0f, 0.0f, 0.0f));
    mission->UpdateGathering();
    mission->OnObjectKilled(enemy->unit);
    EXPECT_EQ(enemy->carried, nullptr);
    EXPECT_EQ(resource->carrier, nullptr);
    EXPECT_EQ(Distance2D(resource->position, enemy->unit->GetPosition()), 0.0f);
    // A tank of the other team takes it up.
    enemy->unit->SetPosition(at + Vector3(-300.0f, 0.0f, 0.0f));
    friendly->unit->SetPosition(resource->position + Vector3(5.0f, 0.0f, 0.0f));
    mission->UpdateGathering();
    EXPECT_EQ(friendly->carried, resource);
    EXPECT_EQ(resource->carrier, friendly->unit);

    // Really destroyed: the wreck lets go of what it carried and does not take it up again where it lies.
    Resource* second = mission->resources[5];
    enemy->unit->SetPosition(Vector3(-10.0f, 40.0f, 150.0f));
    second->position = enemy->unit->GetPosition();
    mission->UpdateGathering();
    ASSERT_EQ(enemy->carried, second);
    enemy->unit->ClearInvulnerableTimer();
    enemy->unit->SetInvulnerable(false);
    for (int i = 0; i < 24 * 2 && enemy->unit->IsEnabledAndAlive(); ++i)
    {
        enemy->unit->ApplyDamage(enemy->unit->GetMaxLife() * 2.0f + 1.0f);
        Step();
    }
    ASSERT_FALSE(enemy->unit->IsEnabledAndAlive());
    for (int i = 0; i < 24; ++i)
        mission->UpdateGathering();
    EXPECT_EQ(enemy->carried, nullptr);
    EXPECT_EQ(second->carrier, nullptr);
}

TEST_F(GatherRun, TheLastDeliveryDecidesAndATieLoses)
{
    if (MissionSetUpFailed())
        return;
    struct Case
    {
        int ours, theirs; // delivered before the last
        int team;         // the team delivering the last
        int phase;
    } cases[] = {{4, 4, 0, GATHER_PHASE_WON},  {4, 4, 1, GATHER_PHASE_LOST}, {4, 5, 0, GATHER_PHASE_LOST},
                 {5, 3, 1, GATHER_PHASE_WON},  {0, 8, 0, GATHER_PHASE_LOST}, {8, 0, 1, GATHER_PHASE_WON}};
    for (const Case& c : cases)
    {
        GMS_GatherResources* mission = Load(SmallField());
        ASSERT_NE(mission, nullptr);
        Gathering(mission);
        while (mission->resources.Length() > 1)
        {
            delete mission->resources.Last();
            mission->resources.RemoveAt(mission->resources.Length() - 1);
        }
        mission->delivered[0] = c.ours;
        mission->delivered[1] = c.theirs;
        GMS_GatherResources::TCarrierUnitInfo* record = CarrierOf(mission, c.team);
        ASSERT_NE(record, nullptr);
        record->unit->SetPosition(mission->resources[0]->position);
        mission->UpdateGathering();
        ASSERT_NE(record->carried, nullptr);
        record->unit->SetPosition(mission->homes[c.team]);
        mission->UpdateGathering();
        EXPECT_TRUE(mission->resources.IsEmpty());
        EXPECT_EQ(mission->phase, c.phase) << c.ours << ":" << c.theirs << " and team " << c.team;
        for (int i = 0; i < 24 * 11 && mode->GetMatchState() != MATCH_STATE_OVER; ++i)
            Step();
        EXPECT_EQ(mission->GetResult(), c.phase == GATHER_PHASE_WON ? MISSION_RESULT_WON : MISSION_RESULT_FAILED);
        Unload();
    }
}

TEST_F(GatherRun, ComputerCarriersOfBothTeamsGatherEveryResource)
{
    if (MissionSetUpFailed())
        return;
    SeedGlobalRandom(3);
    GMS_GatherResources* mission = Load(SmallField());
    ASSERT_NE(mission, nullptr);
    mode->GetPlayerObject()->ClearInvulnerableTimer();
    mode->GetPlayerObject()->SetInvulnerable(true);
    // Past the intro and the field view.
    for (int i = 0; i < 24 * 22 && mission->phase != GATHER_PHASE_GATHERING; ++i)
        Step();
    ASSERT_EQ(mission->phase, GATHER_PHASE_GATHERING);
    // The carriers' fights are not what this run checks: a carrier whose tracks a shot knocks off stands where it
    // is for good, and one that did so holding a resource left the field unfinished. Kept whole, as the player's
    // tank is, they only gather.
    for (int r = 1; r < mission->carriers.Length(); ++r)
    {
        mission->carriers[r]->unit->ClearInvulnerableTimer();
        mission->carriers[r]->unit->SetInvulnerable(true);
    }
    // Each computer carrier drives to the nearest free resource, or home with what it carries: its controller
    // drives a point 25 beyond the target (a move ends within 20 of its point; a pick-up needs 15).
    std::map<GMS_GatherResources::TCarrierUnitInfo*, Vector3> lastTargets;
    int steps = 0;
    auto order = [&](GMS_GatherResources::TCarrierUnitInfo* record) {
        GameObject* unit = record->unit;
        NavigatorAIController* controller = ControllerOf(unit);
        if (!controller || !unit->IsEnabledAndAlive())
            return;
        Vector3 target;
        if (record->carried)
            target = mission->homes[unit->GetTeamId()];
        else
        {
            float best = 1e30f;
            for (Resource* resource : mission->resources)
                if (!resource->carrier && Distance2D(resource->position, unit->GetPosition()) < best)
                {
                    best = Distance2D(resource->position, unit->GetPosition());
                    target = resource->position;
                }
            if (best == 1e30f)
                return;
        }
        // A new order only for a new target (a repeated order plans the path anew every time), or every 10 s.
        Vector3& last = lastTargets[record];
        if (Distance2D(last, target) < 1.0f && steps % (24 * 10) != 0)
            return;
        last = target;
        const Vector3 away = target - unit->GetPosition();
        const float length = std::hypot(away.x, away.z);
        if (length > 0.0f)
            target = target + Vector3(away.x, 0.0f, away.z) * (25.0f / length);
        controller->MoveTo(target, -1.0f);
    };
    for (; steps < 24 * 400 && mode->GetMatchState() != MATCH_STATE_OVER; ++steps)
    {
        if (steps % 24 == 0 && mission->phase == GATHER_PHASE_GATHERING)
            for (int r = 1; r < mission->carriers.Length(); ++r)
                order(mission->carriers[r]);
        Step();
    }
    EXPECT_EQ(mode->GetMatchState(), MATCH_STATE_OVER)
        << mission->resources.Length() << " resources left, " << mission->delivered[0] << ":"
        << mission->delivered[1] << " after " << steps << " steps";
    if (mode->GetMatchState() != MATCH_STATE_OVER)
        PrintField(mission);
    EXPECT_TRUE(mission->resources.IsEmpty());
    EXPECT_EQ(mission->delivered[0] + mission->delivered[1], GATHER_RESOURCES);
    const bool won = mission->delivered[0] > mission->delivered[1];
    EXPECT_EQ(mission->GetResult(), won ? MISSION_RESULT_WON : MISSION_RESULT_FAILED);
    RecordProperty("delivered", std::to_string(mission->delivered[0]) + ":" + std::to_string(mission->delivered[1]));
}

TEST_F(GeneratedGatherRun, ARecordWithoutResourcePointsIsGeneratedInstead)
{
    if (MissionSetUpFailed())
        return;
    auto* params = new MapInfoCfgParams();
    params->type = MISSION_PARAMS_GATHER;
    params->randSeed = 44;
    params->start = Vector3(-50.0f, 20.0f, 0.0f);
    params->end = Vector3(50.0f, 20.0f, 0.0f);
    GMS_GatherResources* mission = Load(params);
    ASSERT_NE(mission, nullptr);
    EXPECT_EQ(mission->resources.Length(), GATHER_RESOURCES) << "something to gather";
    EXPECT_GT(Distance2D(mission->homes[0], mission->homes[1]), 200.0f) << "the generated homes, not the record's";
}
