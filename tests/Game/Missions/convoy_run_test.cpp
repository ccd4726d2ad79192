// The convoy attack played headless on the convoy drill ground ("sample_convoy", navigation over the whole
// 2000-unit ground): the route from a stored layout or a seed, the player's side, the convoy's losses and
// leader succession, the arrival, the skip key, and whole runs to victory and defeat. Needs the build
// folder's data.
#include "Game/Configs/MapInfoCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/Configs/StackGen.h"
#include "Game/GameHUD/HudLifeBar.h"
#include "Game/GameModes/GameModeScripted.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/Missions/GMS_AttackConvoy.h"
#include "MissionLines.h"
#include "MissionUnits.h"
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameHUD/HudMessageQueue.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/math/Random.h"
#include "SDK/utils/VoiceLines.h"
#include "../GameModes/MissionRunFixture.h"
#include "support/GroundDistance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
float Length(const Vector3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

class ConvoyRun : public MissionRunFixture<GameModeScripted>
{
protected:
    void SetUp() override { SetUpMission(Layout() ? "sample_drill_convoy_layout" : "sample_drill_convoy"); }
    void TearDown() override
    {
        SetPlayTextVoiceLine(nullptr);
        MissionRunFixture<GameModeScripted>::TearDown();
    }
    virtual bool Layout() const { return true; }
    // The convoy mission loaded and set up, with the drill key; null (and a failure) otherwise.
    GMS_AttackConvoy* Load(int drillSet = 1, int drillNumber = 2)
    {
        const bool layout = Layout();
        auto* mission = LoadMission<GMS_AttackConvoy>(
            MISSION_KIND_ATTACK_CONVOY, layout ? "data/missions/sample_drill_convoy_layout.cfg" : nullptr, drillSet,
            drillNumber);
        g_lines.clear();
        SetPlayTextVoiceLine(&RecordLine);
        return mission;
    }
    bool Spoke(int textId) const
    {
        for (int line : g_lines)
            if (line == textId)
                return true;
        return false;
    }
    // Runs the mission's own step the given seconds.
    void Wait(GMS_AttackConvoy* mission, float seconds)
    {
        for (float t = 0.0f; t < seconds; t += FrameTime)
            mission->Update();
    }
};

class GeneratedConvoyRun : public ConvoyRun
{
protected:
    bool Layout() const override { return false; }
};
} // namespace

TEST_F(ConvoyRun, AStoredLayoutGivesTheSameRouteSpheresAndSide)
{
    if (MissionSetUpFailed())
        return;
    GMS_AttackConvoy* mission = Load();
    ASSERT_NE(mission, nullptr);
    ASSERT_NE(mission->mapInfo, nullptr);
    EXPECT_EQ(mission->seed, 2528) << "the stored seed is the mission's";
    // The stored start and leg ends, then the end; the fine points end with it once (the sample layout's
    // already do: the end is not doubled into a last leg of no length).
    ASSERT_EQ(mission->path.Length(), mission->mapInfo->vectors2.Length() + 1);
    const SerializableVector3* lastFine = mission->mapInfo->vectors.At(mission->mapInfo->vectors.Length() - 1);
    ASSERT_NE(lastFine, nullptr);
    const bool fineEndStored = lastFine->value.x == mission->routeEnd.x && lastFine->value.y == mission->routeEnd.z;
    EXPECT_EQ(mission->detail.Length(), mission->mapInfo->vectors.Length() + (fineEndStored ? 0 : 1));
    EXPECT_FALSE(mission->detail[mission->detail.Length() - 2].x == mission->detail.Last().x &&
                 mission->detail[mission->detail.Length() - 2].y == mission->detail.Last().y);
    EXPECT_EQ(mission->routeSpheres.Length(), mission->detail.Length() - 1);
    for (const BoundingSphere& sphere : mission->routeSpheres)
        EXPECT_FLOAT_EQ(sphere.radius, CONVOY_SPHERE_RADIUS);
    for (int i = 0; i < 3; ++i)
    {
        GMS_AttackConvoy again;
        again.SetMapInfo(mission->mapInfo);
        again.GenerateRoute();
        ASSERT_EQ(again.path.Length(), mission->path.Length());
        for (int k = 0; k < again.path.Length(); ++k)
            EXPECT_EQ(Distance2D(again.path[k], mission->path[k]), 0.0f);
        ASSERT_EQ(again.routeSpheres.Length(), mission->routeSpheres.Length());
        for (int k = 0; k < again.routeSpheres.Length(); ++k)
            EXPECT_FLOAT_EQ(again.routeSpheres[k].centre.y, mission->routeSpheres[k].centre.y);
        EXPECT_EQ(again.playerSide, mission->playerSide);
        EXPECT_EQ(Distance2D(again.playerSpawn, mission->playerSpawn), 0.0f);
    }
    // Written back as the mission stores it and read again, the route is as long as it was: the end, already
    // stored as the last point, is not added once more.
    MapInfoCfgParams written;
    mission->StoreLayout(&written);
    GMS_AttackConvoy reread;
    reread.SetMapInfo(&written);
    reread.GenerateRoute();
    ASSERT_EQ(reread.path.Length(), mission->path.Length());
    EXPECT_EQ(reread.detail.Length(), mission->detail.Length());
    EXPECT_EQ(Distance2D(reread.path.Last(), mission->path.Last()), 0.0f);
    // The convoy stands at the start, its leader driving the spheres, the others following in a line.
    ASSERT_EQ(mission->convoy.Length(), CONVOY_TANKS);
    EXPECT_EQ(mission->convoyBars.Length(), CONVOY_TANKS);
    EXPECT_EQ(mission->leader, mission->convoy[0]);
    EXPECT_EQ(mission->leaderController, ControllerOf(mission->convoy[0]));
    EXPECT_EQ(ControllerOf(mission->convoy[2])->GetFollowedObject(), mission->convoy[1]);
    EXPECT_EQ(mission->teamOneUnits.Length(), 3) << "the escorts";
    EXPECT_EQ(mission->allies.Length(), 2);
    EXPECT_EQ(mission->waypointIndex, 1);
    EXPECT_EQ(mission->ambushTypes.Length(), mission->path.Length());
    ASSERT_NE(mode->GetPlayerObject(), nullptr);
    EXPECT_LT(Distance2D(mode->GetPlayerObject()->GetPosition(), mission->playerSpawn), 40.0f);
    EXPECT_TRUE(Spoke(CONVOY_TEXT_INTRO) || mode->GetObjectives().Length() > 0);
    ASSERT_EQ(mode->GetObjectives().Length(), 1);
}

TEST_F(GeneratedConvoyRun, SeededRoutesRepeatAndKeepToTheirLength)
{
    if (MissionSetUpFailed())
        return;
    GMS_AttackConvoy* mission = Load();
    ASSERT_NE(mission, nullptr);
    ASSERT_TRUE(mode->GetNavigation() && mode->GetNavigation()->IsLoaded());
    int cut = 0, whole = 0;
    for (uint32_t draw = 1; draw <= 12; ++draw)
    {
        GMS_AttackConvoy first, second;
        SeedGlobalRandom(draw);
        first.GenerateRoute();
        SeedGlobalRandom(draw);
        second.GenerateRoute();
        ASSERT_EQ(first.path.Length(), second.path.Length());
        for (int k = 0; k < first.path.Length(); ++k)
            EXPECT_EQ(Distance2D(first.path[k], second.path[k]), 0.0f) << draw;
        EXPECT_EQ(first.playerSide, second.playerSide);
        EXPECT_EQ(first.routeSpheres.Length(), second.routeSpheres.Length());
        EXPECT_LE(first.routeWalked, CONVOY_ROUTE_LENGTH);
        ASSERT_GE(first.path.Length(), 2);
        const Vector3& end = first.path[first.path.Length() - 1];
        EXPECT_EQ(Distance2D(end, first.routeEnd), 0.0f);
        if (first.routeCut)
        {
            ++cut;
            EXPECT_LT(first.path.Length(), 7) << "the legs after the cut are not added";
        }
        else
        {
            ++whole;
            ASSERT_EQ(first.path.Length(), 7) << "start, five targets, end";
            // The generated part ends at the fifth target; the end follows it.
            const Vector2& fifth = first.detail[first.detail.Length() - 2];
            EXPECT_EQ(std::hypot(fifth.x - first.path[5].x, fifth.y - first.path[5].z), 0.0f) << draw;
        }
    }
    EXPECT_EQ(cut + whole, 12);
}

TEST_F(GeneratedConvoyRun, TheFirstLegFollowsAHandCountOfTheDraws)
{
    if (MissionSetUpFailed())
        return;
    GMS_AttackConvoy* mission = Load();
    ASSERT_NE(mission, nullptr);
    const float kPi = 3.14159265359f;
    SeedGlobalRandom(41);
    GMS_AttackConvoy generated;
    generated.GenerateRoute();

    SeedGlobalRandom(41);
    const int seed = int(GlobalRandom().NextU32() % 100u) + 2;
    GlobalRandom().Seed(uint64_t(uint32_t(seed)));
    GeoTerrain* terrain = GetScene()->world.terrain;
    ASSERT_NE(terrain, nullptr);
    const float w = terrain->GetBounds().half.x, d = terrain->GetBounds().half.z;
    const float x = MissionSigned(GlobalRandom().NextU64()) * w;
    const float z = MissionSigned(GlobalRandom().NextU64()) * d;
    Vector3 start;
    GMScript::SnapToNavMesh(5.0f, Vector3(x, 0.0f, z), start);
    const float length = std::hypot(start.x, start.z);
    ASSERT_GT(length, 0.0f);
    const float cone = 2.0f * kPi - 1.5f * kPi * length / std::hypot(w, d);
    const float theta = MissionUniform(-cone / 2.0f, cone / 2.0f, GlobalRandom().NextU64());
    const float hx = -start.x / length, hz = -start.z / length;
    const Vector3 candidate(start.x + (hx * std::cos(theta) - hz * std::sin(theta)) * 1300.0f, 0.0f,
                            start.z + (hx * std::sin(theta) + hz * std::cos(theta)) * 1300.0f);
    Vector3 end;
    GMScript::SnapToNavMesh(5.0f, candidate, end);
    // The start stands on the ground; the leg is a fifth of the whole 3D span.
    const float startY = MissionGroundHeight(start, 2.0f);
    const float ex = end.x - start.x, ez = end.z - start.z, ey = end.y - startY;
    const float legY = std::sqrt(ex * ex + ez * ez + ey * ey);
    const float alpha = MissionUniform(-kPi / 6.0f, kPi / 6.0f, GlobalRandom().NextU64());
    const uint64_t r = GlobalRandom().NextU64();
    const float f = 0.8f + float(double(r) * 5.421010862427522e-20 * double(0.40000004f));
    const float nx = ex / std::hypot(ex, ez), nz = ez / std::hypot(ex, ez);
    const float tx = nx * std::cos(alpha) - nz * std::sin(alpha), tz = nx * std::sin(alpha) + nz * std::cos(alpha);
    Vector3 target;
    GMScript::SnapToNavMesh(5.0f, Vector3(start.x + tx * f * (legY / 5.0f), 0.0f, start.z + tz * f * (legY / 5.0f)),
                            target);
    ASSERT_GE(generated.path.Length(), 2);
    EXPECT_EQ(Distance2D(generated.path[0], start), 0.0f);
    if (generated.path.Length() > 2 || !generated.routeCut)
    {
        EXPECT_LT(Distance2D(generated.path[1], target), 0.01f);
    }
}

TEST_F(ConvoyRun, DrillSixTwoDrawsNoSide)
{
    if (MissionSetUpFailed())
        return;
    GMS_AttackConvoy* mission = Load(6, 2);
    ASSERT_NE(mission, nullptr);
    SeedGlobalRandom(9);
    const uint64_t s0 = GlobalRandom().GetS0();
    mission->ComputePlayerSpawn();
    EXPECT_EQ(GlobalRandom().GetS0(), s0) << "no draw";
    const int side = mission->playerSide;
    for (uint32_t seed = 1; seed < 6; ++seed)
    {
        SeedGlobalRandom(seed);
        mission->ComputePlayerSpawn();
        EXPECT_EQ(mission->playerSide, side);
    }
    mode->SetDrillKey(6, 3);
    SeedGlobalRandom(9);
    mission->ComputePlayerSpawn();
    EXPECT_NE(GlobalRandom().GetS0(), s0) << "one draw for the side";
}

TEST_F(ConvoyRun, LossesHandTheRouteOnAndTheLastOneWins)
{
    if (MissionSetUpFailed())
        return;
    GMS_AttackConvoy* mission = Load();
    ASSERT_NE(mission, nullptr);
    ASSERT_EQ(mission->convoy.Length(), 3);
    GameObject* first = mission->convoy[0];
    GameObject* second = mission->convoy[1];
    GameObject* third = mission->convoy[2];
    mission->phase = CONVOY_PHASE_RUNNING;

    // The second falls: the third follows the leader.
    mission->OnObjectKilled(second);
    ASSERT_EQ(mission->convoy.Length(), 2);
    EXPECT_EQ(mission->convoyBars.Length(), 2);
    EXPECT_EQ(ControllerOf(third)->GetFollowedObject(), first);
    EXPECT_EQ(mission->leader, first);
    EXPECT_TRUE(g_lines.empty());

    // The leader falls: the third leads on the rest of the route.
    mission->OnObjectKilled(first);
    ASSERT_EQ(mission->convoy.Length(), 1);
    EXPECT_EQ(mission->leader, third);
    EXPECT_EQ(mission->leaderController, ControllerOf(third));
    EXPECT_GT(ControllerOf(third)->GetPathPointCount(), 0);
    EXPECT_TRUE(Spoke(CONVOY_TEXT_NEW_LEADER));
    EXPECT_EQ(mission->phase, CONVOY_PHASE_RUNNING);

    // The last falls: the convoy is destroyed, the player cannot be hurt, the mission is won 10 s later.
    mission->OnObjectKilled(third);
    EXPECT_TRUE(mission->convoy.IsEmpty());
    EXPECT_TRUE(Spoke(CONVOY_TEXT_DESTROYED));
    EXPECT_EQ(mission->phase, CONVOY_PHASE_DESTROYED);
    ASSERT_NE(mode->GetPlayerObject(), nullptr);
    EXPECT_TRUE(mode->GetPlayerObject()->IsInvulnerable());
    Wait(mission, 9.5f);
    EXPECT_FALSE(mission->IsFinished());
    Wait(mission, 1.0f);
    EXPECT_TRUE(mission->IsFinished());
    EXPECT_EQ(mission->GetResult(), MISSION_RESULT_WON);
}

TEST_F(ConvoyRun, TheThirdFallingLeavesTheFirstTwo)
{
    if (MissionSetUpFailed())
        return;
    GMS_AttackConvoy* mission = Load();
    ASSERT_NE(mission, nullptr);
    GameObject* first = mission->convoy[0];
    GameObject* second = mission->convoy[1];
    mission->OnObjectKilled(mission->convoy[2]);
    ASSERT_EQ(mission->convoy.Length(), 2);
    EXPECT_EQ(mission->convoy[0], first);
    EXPECT_EQ(mission->convoy[1], second);
    EXPECT_EQ(ControllerOf(second)->GetFollowedObject(), first);
    EXPECT_EQ(mission->leader, first);
}

TEST_F(ConvoyRun, ArrivalFailsTheMissionNineSecondsLater)
{
    if (MissionSetUpFailed())
        return;
    GMS_AttackConvoy* mission = Load();
    ASSERT_NE(mission, nullptr);
    mission->phase = CONVOY_PHASE_RUNNING;
    mission->waypointIndex = mission->path.Length() - 1;
    mission->leader->SetPosition(mission->path[mission->path.Length() - 1]);
    mission->Update();
    EXPECT_EQ(mission->phase, CONVOY_PHASE_ARRIVED);
    EXPECT_TRUE(Spoke(CONVOY_TEXT_ARRIVED));
    Wait(mission, 8.5f);
    EXPECT_FALSE(mission->IsFinished());
    Wait(mission, 1.0f);
    EXPECT_TRUE(mission->IsFinished());
    EXPECT_EQ(mission->GetResult(), MISSION_RESULT_FAILED);
}

TEST_F(ConvoyRun, SkipEndsTheIntroAndLaterRestoresTheView)
{
    if (MissionSetUpFailed())
        return;
    GMS_AttackConvoy* mission = Load();
    ASSERT_NE(mission, nullptr);
    ASSERT_EQ(mission->phase, CONVOY_PHASE_INTRO);
    mission->OnSkip();
    mission->Update();
    EXPECT_EQ(mission->phase, CONVOY_PHASE_ROUTE_VIEW);
    mission->OnSkip();
    mission->Update();
    EXPECT_EQ(mission->phase, CONVOY_PHASE_RUNNING);
    GameCamera* camera = mode->GetCamera();
    ASSERT_NE(camera, nullptr);
    camera->SwitchToPlayerView(false, false);
    ASSERT_TRUE(camera->IsPlayMode());
    mission->OnSkip();
    EXPECT_FALSE(camera->IsPlayMode());
    EXPECT_EQ(mission->phase, CONVOY_PHASE_RUNNING);
}

TEST_F(ConvoyRun, DestroyingTheConvoyWinsTheDrill)
{
    if (MissionSetUpFailed())
        return;
    GMS_AttackConvoy* mission = Load();
    ASSERT_NE(mission, nullptr);
    // Past the intro and the route view.
    for (int i = 0; i < 24 * 12 && mission->phase != CONVOY_PHASE_RUNNING; ++i)
        Step();
    ASSERT_EQ(mission->phase, CONVOY_PHASE_RUNNING);
    // The attack: each convoy tank in turn takes more than its life.
    for (int round = 0; round < 200 && !mission->convoy.IsEmpty(); ++round)
    {
        GameObject* target = mission->convoy[mission->convoy.Length() - 1];
        if (target->GetState() == GAMEOBJECT_ALIVE)
            target->ApplyDamage(target->GetMaxLife() * 2.0f + 1.0f);
        Step();
    }
    ASSERT_TRUE(mission->convoy.IsEmpty());
    EXPECT_TRUE(Spoke(CONVOY_TEXT_DESTROYED));
    for (int i = 0; i < 24 * 12 && mode->GetMatchState() != MATCH_STATE_OVER; ++i)
        Step();
    EXPECT_EQ(mode->GetMatchState(), MATCH_STATE_OVER);
    EXPECT_EQ(mission->GetResult(), MISSION_RESULT_WON);
    EXPECT_GE(mode->GetStoredDrillStatus(), 1);
}

TEST_F(GeneratedConvoyRun, ThePlayersTankUnderAComputerControllerDestroysTheConvoy)
{
    if (MissionSetUpFailed())
        return;
    SeedGlobalRandom(5);
    GMS_AttackConvoy* mission = Load();
    ASSERT_NE(mission, nullptr);
    ASSERT_EQ(mission->convoy.Length(), CONVOY_TANKS);
    GameObject* player = mode->GetPlayerObject();
    ASSERT_NE(player, nullptr);
    // The player's tank is driven and aimed by a computer controller; its shots alone are to count, so the
    // allies stand by, and it cannot be destroyed (the escorts and ambushes fire back).
    player->SetupAI();
    NavigatorAIController* driver = ControllerOf(player);
    ASSERT_NE(driver, nullptr);
    ASSERT_TRUE(player->GetActor()->GetAI() && player->GetActor()->GetAI()->IsEnabled());
    // It waits beside the route's second waypoint, facing back along the route, for the convoy to come.
    ASSERT_GE(mission->path.Length(), 3);
    const Vector3 along = mission->path[2] - mission->path[1];
    const float length = std::hypot(along.x, along.z);
    ASSERT_GT(length, 0.0f);
    Vector3 wait = mission->path[1] + Vector3(-along.z, 0.0f, along.x) * (30.0f / length);
    wait.y = MissionGroundHeight(wait, 10.0f) + 1.0f;
    mode->PlaceObject(player, wait, Vector3(-along.x, 0.0f, -along.z));
    // Its spawn shield's timer would end the invulnerability when it runs out.
    player->ClearInvulnerableTimer();
    player->SetInvulnerable(true);
    // It keeps to its one target, circling it (so that no wreck or escort keeps blocking its line of fire),
    // without backing off when shot at, and without halting to fire from afar: halted 450 to 500 away, it hit
    // with one shell in five and the convoy tank's life came back faster than it fell.
    driver->SetBackwardManeuvers(false, false);
    driver->SetMovementHaltWhenShooting(false, 60.0f, true, 0.52359878f);
    // The allies stand by the whole run: the mission switches their AI on when the match is ready, and a
    // computer tank looks for enemies from its first step in the match.
    auto standAlliesBy = [&] {
        for (GameObject* ally : mission->allies)
            if (GameActor* actor = ally->GetActor(); actor && actor->GetAI() && actor->GetAI()->IsEnabled())
                actor->GetAI()->SetEnabled(false);
    };
    standAlliesBy();
    // Each convoy tank in turn, the nearest first, from the start (the convoy drives off during the intro).
    std::vector<GameObject*> convoy(mission->convoy.begin(), mission->convoy.end());
    // Who each convoy tank fell to (the tank itself when nobody was credited).
    std::vector<GameObject*> killers(convoy.size(), nullptr);
    GameObject* target = nullptr;
    int steps = 0;
    for (; steps < 24 * 900 && mode->GetMatchState() != MATCH_STATE_OVER; ++steps)
    {
        const bool onTarget = target && mission->convoy.Contains(target) &&
                              driver->GetActionKind() == AI_ATTACKTARGETONLY && driver->GetTarget() == target;
        if (!mission->convoy.IsEmpty() && !onTarget)
        {
            target = mission->convoy[0];
            for (GameObject* tank : mission->convoy)
                if (Distance2D(tank->GetPosition(), player->GetPosition()) <
                    Distance2D(target->GetPosition(), player->GetPosition()))
                    target = tank;
            driver->AttackTargetOnly(target, -1.0f);
        }
        standAlliesBy();
        Step();
        for (size_t k = 0; k < convoy.size(); ++k)
            if (!killers[k] && convoy[k]->GetState() != GAMEOBJECT_ALIVE)
                killers[k] = convoy[k]->GetAttacker() ? convoy[k]->GetAttacker() : convoy[k];
    }
    EXPECT_TRUE(mission->convoy.IsEmpty()) << mission->convoy.Length() << " convoy tanks left after " << steps
                                           << " steps, waypoint " << mission->waypointIndex;
    for (size_t k = 0; k < convoy.size(); ++k)
        EXPECT_EQ(killers[k], player) << "convoy tank " << k << " fell to the player's shots";
    EXPECT_TRUE(Spoke(CONVOY_TEXT_DESTROYED));
    EXPECT_FALSE(Spoke(CONVOY_TEXT_ARRIVED));
    EXPECT_EQ(mode->GetMatchState(), MATCH_STATE_OVER);
    EXPECT_EQ(mission->GetResult(), MISSION_RESULT_WON);
    EXPECT_GE(mode->GetStoredDrillStatus(), 1);
}

TEST_F(ConvoyRun, UnopposedTheConvoyArrives)
{
    // The leader stops at the route's last sphere and its followers close up behind it without shoving it on
    // past the end (a follower told to close in nearer than the hulls allow once pushed it some 200 units).
    if (MissionSetUpFailed())
        return;
    // A short stored route over the plateau, so that the drive takes seconds, not minutes.
    auto* params = new MapInfoCfgParams();
    params->type = MISSION_PARAMS_ATTACK_CONV;
    params->randSeed = 17;
    params->start = Vector3(-110.0f, 20.0f, -60.0f);
    params->end = Vector3(70.0f, 20.0f, 0.0f);
    const Vector3 legs[] = {params->start, Vector3(-50.0f, 20.0f, -40.0f), Vector3(10.0f, 20.0f, -20.0f)};
    for (const Vector3& leg : legs)
    {
        auto* coarse = new SerializableVector3();
        coarse->value = leg;
        params->vectors2.PushItem(coarse);
        auto* fine = new SerializableVector3();
        fine->value = Vector3(leg.x, leg.z, 0.0f);
        params->vectors.PushItem(fine);
    }
    const bool loaded = LoadMode(new GameModeScripted(), [params](GameModeScripted& m) {
        m.SetMissionType(MISSION_KIND_ATTACK_CONVOY);
        m.SetDifficulty(1.0f);
        m.SetParams(params, true);
        m.SetDrillKey(1, 3);
    });
    ASSERT_TRUE(loaded);
    auto* mission = dynamic_cast<GMS_AttackConvoy*>(mode->GetMission());
    ASSERT_NE(mission, nullptr);
    g_lines.clear();
    SetPlayTextVoiceLine(&RecordLine);
    // Nobody fights: the player's side keeps out of it.
    mode->GetPlayerObject()->SetInvulnerable(true);
    // The allies stand by the whole run: the mission switches their AI on when the match is ready, and a
    // computer tank looks for enemies from its first step in the match.
    auto standAlliesBy = [&] {
        for (GameObject* ally : mission->allies)
            if (GameActor* actor = ally->GetActor(); actor && actor->GetAI() && actor->GetAI()->IsEnabled())
                actor->GetAI()->SetEnabled(false);
    };
    standAlliesBy();
    ASSERT_NE(mission->leader, nullptr);
    GameObject* leader = mission->leader;
    const Vector3 setOff = leader->GetPosition();
    int steps = 0;
    const int limit = 24 * 120; // 120 simulated seconds
    for (; steps < limit && mode->GetMatchState() != MATCH_STATE_OVER; ++steps)
        Step();
    EXPECT_TRUE(Spoke(CONVOY_TEXT_ARRIVED)) << "waypoint " << mission->waypointIndex << " of " << mission->path.Length()
                                            << " after " << steps << " steps";
    EXPECT_EQ(mode->GetMatchState(), MATCH_STATE_OVER);
    EXPECT_EQ(mission->GetResult(), MISSION_RESULT_FAILED);
    // It drove there: the leader stands within reach of the end, far from where it set off.
    EXPECT_GT(Distance2D(leader->GetPosition(), setOff), 100.0f) << steps << " steps";
    EXPECT_LT(Distance2D(leader->GetPosition(), mission->routeEnd), 70.0f);
}

TEST_F(ConvoyRun, TheDrillShowsNoMatchStartBanner)
{
    if (MissionSetUpFailed())
        return;
    GMS_AttackConvoy* mission = Load();
    ASSERT_NE(mission, nullptr);
    ASSERT_EQ(mode->GetMatchState(), MATCH_STATE_RUNNING);
    GameHUD* hud = mode->GetHud();
    ASSERT_TRUE(hud && hud->messageQueue);
    // The custom matches' banner: "Fight!" over the mode's name (the last man standing's for this kind).
    const std::u16string banner = std::u16string(StrMgr::GetTextByIndex(947)) + u"\n" +
                                  StrMgr::GetTextByIndex(mode->GetModeNameStringId(mode->GetMatchKind()));
    for (int step = 0; step < 24; ++step)
    {
        for (int i = 0; i < hud->messageQueue->GetCount(); ++i)
            EXPECT_NE(std::u16string(hud->messageQueue->GetSlot(i).text), banner) << "slot " << i;
        Step();
    }
}

TEST_F(ConvoyRun, ANewHudGetsNewConvoyLifeBarsWithTheirValues)
{
    if (MissionSetUpFailed())
        return;
    GMS_AttackConvoy* mission = Load();
    ASSERT_NE(mission, nullptr);
    ASSERT_EQ(mission->convoyBars.Length(), CONVOY_TANKS);
    std::vector<HudLifeBar*> old;
    for (int i = 0; i < mission->convoyBars.Length(); ++i)
    {
        mission->convoyBars[i]->SetValue(0.25f * float(i + 1));
        old.push_back(mission->convoyBars[i]);
    }
    mode->CreateHud();
    ASSERT_EQ(mission->convoyBars.Length(), CONVOY_TANKS);
    for (int i = 0; i < mission->convoyBars.Length(); ++i)
    {
        EXPECT_NE(mission->convoyBars[i], old[size_t(i)]) << "made anew";
        EXPECT_EQ(mission->convoyBars[i]->tracked, mission->convoy[i]);
        EXPECT_FLOAT_EQ(mission->convoyBars[i]->value, 0.25f * float(i + 1)) << "the shown value carried over";
    }
}

TEST_F(ConvoyRun, GroupsFanOutFortyUnitsFromTheirPoint)
{
    if (MissionSetUpFailed())
        return;
    GMS_AttackConvoy* mission = Load();
    ASSERT_NE(mission, nullptr);
    struct Case
    {
        int size;
        std::vector<float> degrees; // off the group's direction, in order
    };
    const Case cases[] = {{1, {0.0f}}, {3, {-90.0f, -45.0f, 0.0f}}};
    // The plateau, facing +x: -90 degrees turns toward -z.
    const Vector3 centre(-20.0f, 20.0f, 30.0f);
    for (const Case& c : cases)
    {
        mission->groupSize = c.size;
        const int before = mission->spawnedUnits.Length();
        mission->SpawnTankGroup(centre, Vector3(1.0f, 0.0f, 0.0f), nullptr, false, "");
        ASSERT_EQ(mission->spawnedUnits.Length(), before + c.size);
        ASSERT_EQ(mission->markedUnits.Length(), c.size) << "the new group only";
        for (int k = 0; k < c.size; ++k)
        {
            const float a = c.degrees[k] * 3.14159265f / 180.0f;
            const Vector3 expected(centre.x + 40.0f * std::cos(a), 0.0f, centre.z + 40.0f * std::sin(a));
            EXPECT_LT(Distance2D(mission->markedUnits[k]->GetPosition(), expected), 3.0f) << c.size << " " << k;
        }
        // Both groups have a tank straight ahead, 40 out: the first one leaves before the next group comes, as
        // a tank is never placed on a spawn place another one stands on.
        for (GameObject* tank : mission->markedUnits)
            mode->DisableObject(tank);
    }
}

TEST_F(ConvoyRun, AGivenBuildLeavesThePoolAlone)
{
    if (MissionSetUpFailed())
        return;
    GMS_AttackConvoy* mission = Load();
    ASSERT_NE(mission, nullptr);
    // Sixteen pooled at set-up; the escorts and the allies took five.
    const int pooled = mode->GetTankPool().Length();
    ASSERT_EQ(pooled, SCRIPTED_TANK_POOL_SIZE - 5);
    StackCfg* build = CreateGeneratedStack(7, 3, 3, 1, 1, 2);
    ASSERT_NE(build, nullptr);
    GameObject* tank = mission->SpawnMissionTank(Vector3(0.0f, 0.0f, 50.0f), Vector3(0.0f, 0.0f, -1.0f), 2, build, 1,
                                                 "given");
    delete build;
    ASSERT_NE(tank, nullptr);
    EXPECT_EQ(mode->GetTankPool().Length(), pooled);
    EXPECT_FALSE(mode->GetTankPool().Contains(tank));
    // A build without a card makes no tank (the callers skip it), and leaves the pool alone too.
    StackCfg empty;
    EXPECT_EQ(mission->SpawnMissionTank(Vector3(0.0f, 0.0f, 55.0f), Vector3(0.0f, 0.0f, -1.0f), 2, &empty, 1, ""),
              nullptr);
    EXPECT_EQ(mode->GetTankPool().Length(), pooled);
    // Without one the last pooled tank comes back.
    GameObject* last = mode->GetTankPool()[pooled - 1];
    EXPECT_EQ(mission->SpawnMissionTank(Vector3(0.0f, 0.0f, 60.0f), Vector3(0.0f, 0.0f, -1.0f), 0, nullptr, 1, ""), last);
    EXPECT_EQ(mode->GetTankPool().Length(), pooled - 1);
}

// Tanks asked for at one point, pooled or with their own build, never stand in each other: each takes a spawn
// place at least 10 from every object in play (an escort drawn on the convoy's last tank stayed wedged in it).
TEST_F(ConvoyRun, TanksAskedForAtOnePointTakeFreeSpawnPlaces)
{
    if (MissionSetUpFailed())
        return;
    GMS_AttackConvoy* mission = Load();
    ASSERT_NE(mission, nullptr);
    StackCfg* build = CreateGeneratedStack(7, 3, 3, 1, 1, 2);
    ASSERT_NE(build, nullptr);
    const Vector3 point(-20.0f, 20.0f, 30.0f);
    std::vector<GameObject*> made;
    for (StackCfg* stack : {build, static_cast<StackCfg*>(nullptr), build, static_cast<StackCfg*>(nullptr)})
    {
        GameObject* tank = mission->SpawnMissionTank(point, Vector3(1.0f, 0.0f, 0.0f), 2, stack, 1, "");
        ASSERT_NE(tank, nullptr);
        for (GameObject* earlier : made)
            EXPECT_GE(Distance2D(tank->GetPosition(), earlier->GetPosition()), 10.0f) << made.size();
        made.push_back(tank);
    }
    delete build;
    EXPECT_LT(Distance2D(made[0]->GetPosition(), point), 5.0f) << "the first takes the place asked for";
}

TEST_F(ConvoyRun, SnappingAndResamplingFollowTheMesh)
{
    if (MissionSetUpFailed())
        return;
    GMS_AttackConvoy* mission = Load();
    ASSERT_NE(mission, nullptr);
    Vector3 onMesh;
    GMScript::SnapToNavMesh(5.0f, Vector3(12.0f, 20.0f, -7.0f), onMesh);
    Vector3 again;
    GMScript::SnapToNavMesh(5.0f, onMesh, again);
    EXPECT_EQ(Length(again - onMesh), 0.0f);
    // A point far off the mesh lands inside its edge, 5 units along the line from it.
    Vector3 outside;
    GMScript::SnapToNavMesh(5.0f, Vector3(5000.0f, 0.0f, 0.0f), outside);
    EXPECT_LT(outside.x, 960.0f);

    Array<Vector3> waypoints;
    waypoints.Add(Vector3(-40.0f, 20.0f, 0.0f));
    waypoints.Add(Vector3(40.0f, 20.0f, 0.0f));
    Array<Vector3> out;
    GMScript::ResamplePath(1000.0f, waypoints, out);
    ASSERT_EQ(out.Length(), 3);
    EXPECT_LT(Distance2D(out[0], waypoints[1]), 1.0f);
    EXPECT_LT(Distance2D(out[1], waypoints[1]), 1.0f);
    EXPECT_LT(Distance2D(out[2], waypoints[0]), 1.0f);
    out.Clear();
    GMScript::ResamplePath(20.0f, waypoints, out);
    ASSERT_EQ(out.Length(), 3);
    EXPECT_NEAR(Distance2D(out[1], waypoints[0]), 20.0f, 1.0f);
    EXPECT_NEAR(Distance2D(out[0], waypoints[0]), 40.0f, 1.0f);

    HudLifeBar* none = GMScript::CreateUnitLifeBar(nullptr);
    EXPECT_EQ(none->tracked, nullptr);
    EXPECT_FLOAT_EQ(none->maximum, 0.0f);
    EXPECT_STREQ(none->GetName(), "LIFE_BAR");
    delete none;
    HudLifeBar* bar = GMScript::CreateUnitLifeBar(mission->convoy[0]);
    EXPECT_EQ(bar->tracked, mission->convoy[0]);
    EXPECT_FLOAT_EQ(bar->maximum, mission->convoy[0]->GetMaxLife());
    delete bar;
}

TEST_F(GeneratedConvoyRun, AStoredLayoutShortOfPointsIsGeneratedInstead)
{
    if (MissionSetUpFailed())
        return;
    GMS_AttackConvoy* mission = Load();
    ASSERT_NE(mission, nullptr);
    MapInfoCfgParams shortLayout;
    shortLayout.randSeed = 99;
    auto* one = new SerializableVector3();
    one->value = Vector3(10.0f, 0.0f, 10.0f);
    shortLayout.vectors.PushItem(one);
    auto* other = new SerializableVector3();
    other->value = Vector3(20.0f, 0.0f, 20.0f);
    shortLayout.vectors2.PushItem(other);
    GMS_AttackConvoy stored, generated;
    stored.SetMapInfo(&shortLayout);
    SeedGlobalRandom(3);
    stored.GenerateRoute();
    SeedGlobalRandom(3);
    generated.GenerateRoute();
    EXPECT_EQ(stored.seed, 7) << "the stored seed is not taken";
    ASSERT_EQ(stored.path.Length(), generated.path.Length());
    ASSERT_GE(stored.path.Length(), 2);
    for (int k = 0; k < stored.path.Length(); ++k)
        EXPECT_EQ(Distance2D(stored.path[k], generated.path[k]), 0.0f);
    EXPECT_EQ(stored.routeSpheres.Length(), generated.routeSpheres.Length());
}
