// The escort played headless on the convoy drills' ground ("sample_convoy", navigation over the whole 2000-unit
// ground): the route from a stored layout or a seed, the arrival radii, the leader's hand-over and the
// followers' places, the leader waiting for a lagging tank, the timed wave, the protected roster, and whole
// runs to victory (the convoy through, the enemies gone) and defeat (the three tanks destroyed). Needs the build
// folder's data.
#include "Game/Configs/MapInfoCfg.h"
#include "Game/GameHUD/HudLifeBar.h"
#include "Game/GameModes/GameModeScripted.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/Missions/GMS_Escort.h"
#include "MissionLines.h"
#include "MissionUnits.h"
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameHUD/HudMessageQueue.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/Strings/WString.h"
#include "SDK/math/Random.h"
#include "SDK/utils/VoiceLines.h"
#include "../GameModes/MissionRunFixture.h"
#include "support/GroundDistance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
std::string NameOf(GameObject* unit)
{
    std::string out;
    for (const char16_t* c = unit->GetName(); c && *c; ++c)
        out += static_cast<char>(*c);
    return out;
}

// A short stored route over the plateau (some 250 units), so that a whole drive takes seconds.
MapInfoCfgParams* ShortRoute()
{
    auto* params = new MapInfoCfgParams();
    params->type = MISSION_PARAMS_ESCORT;
    params->randSeed = 17;
    const Vector3 legs[] = {{-110.0f, 20.0f, -60.0f}, {-50.0f, 20.0f, -40.0f}, {10.0f, 20.0f, -20.0f},
                            {70.0f, 20.0f, 0.0f}, {130.0f, 20.0f, 20.0f}};
    params->start = legs[0];
    params->end = legs[4];
    for (const Vector3& leg : legs)
    {
        auto* coarse = new SerializableVector3();
        coarse->value = leg;
        params->vectors2.PushItem(coarse);
        auto* fine = new SerializableVector3();
        fine->value = Vector3(leg.x, leg.z, 0.0f);
        params->vectors.PushItem(fine);
    }
    return params;
}

class EscortRun : public MissionRunFixture<GameModeScripted>
{
protected:
    void SetUp() override { SetUpMission(Layout() ? "sample_drill_escort_layout" : "sample_drill_escort"); }
    void TearDown() override
    {
        SetPlayTextVoiceLine(nullptr);
        MissionRunFixture<GameModeScripted>::TearDown();
    }
    virtual bool Layout() const { return true; }
    // The escort loaded and set up; `params` (owned by the mode) replaces the drill's stored layout.
    GMS_Escort* Load(MapInfoCfgParams* params = nullptr)
    {
        const bool layout = Layout();
        auto* mission = LoadMission<GMS_Escort>(
            MISSION_KIND_ESCORT, layout ? "data/missions/sample_drill_escort_layout.cfg" : nullptr, 1, 4, params);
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
    // Whether the HUD's message queue holds the text.
    bool Shown(int textId) const
    {
        GameHUD* hud = mode->GetHud();
        if (!hud || !hud->messageQueue)
            return false;
        const std::u16string text = StrMgr::GetTextByIndex(textId);
        for (int i = 0; i < hud->messageQueue->GetCount(); ++i)
            if (std::u16string(hud->messageQueue->GetSlot(i).text) == text)
                return true;
        return false;
    }
    // Destroys the tank as enemy fire would, and runs the match until the mission has heard of it.
    void Destroy(GMS_Escort* mission, GameObject* tank)
    {
        for (int i = 0; i < 24 * 5 && mission->convoy.Contains(tank); ++i)
        {
            if (tank->GetState() == GAMEOBJECT_ALIVE)
                tank->ApplyDamage(tank->GetMaxLife() * 2.0f + 1.0f);
            Step();
        }
        ASSERT_FALSE(mission->convoy.Contains(tank));
    }
    // Runs the match until the escort is under way.
    void UntilEscorting(GMS_Escort* mission)
    {
        for (int i = 0; i < 24 * 14 && mission->phase != ESCORT_PHASE_ESCORTING; ++i)
            Step();
        ASSERT_EQ(mission->phase, ESCORT_PHASE_ESCORTING);
    }
    // Puts the unit at the point (the mission reads positions only).
    static void Put(GameObject* unit, const Vector3& at) { unit->SetPosition(at); }
};

class GeneratedEscortRun : public EscortRun
{
protected:
    bool Layout() const override { return false; }
};
} // namespace

TEST_F(EscortRun, AStoredLayoutSetsTheConvoyOnItsRoute)
{
    if (MissionSetUpFailed())
        return;
    GMS_Escort* mission = Load();
    ASSERT_NE(mission, nullptr);
    ASSERT_NE(mission->mapInfo, nullptr);
    EXPECT_EQ(mission->seed, 212) << "the stored seed is the mission's";
    // The stored lists: the waypoints end with the end already, the fine route is closed by it.
    ASSERT_EQ(mission->waypoints.Length(), mission->mapInfo->vectors2.Length());
    ASSERT_EQ(mission->routePoints.Length(), mission->mapInfo->vectors.Length() + 1);
    EXPECT_EQ(Distance2D(mission->routeEnd, mission->waypoints.Last()), 0.0f);
    // One sphere per route point, the first dropped by the layout and the next by the convoy; the last wider.
    ASSERT_EQ(mission->routeSpheres.Length(), mission->routePoints.Length() - 2);
    for (int i = 0; i + 1 < mission->routeSpheres.Length(); ++i)
        EXPECT_FLOAT_EQ(mission->routeSpheres[i].radius, ESCORT_SPHERE_RADIUS);
    EXPECT_FLOAT_EQ(mission->routeSpheres.Last().radius, ESCORT_LAST_SPHERE_RADIUS);
    // Three named tanks with life bars, the leader driving the spheres, each other following the one ahead.
    ASSERT_EQ(mission->convoy.Length(), ESCORT_TANKS);
    ASSERT_EQ(mission->convoyRoster.Length(), ESCORT_TANKS);
    EXPECT_EQ(mission->convoyLifeBars.Length(), ESCORT_TANKS);
    for (int i = 0; i < ESCORT_TANKS; ++i)
    {
        EXPECT_EQ(NameOf(mission->convoy[i]), "VIP " + std::to_string(i));
        EXPECT_EQ(mission->convoy[i]->GetTeamId(), 0);
        EXPECT_FLOAT_EQ(mission->convoy[i]->GetValueB(), 360000.0f);
        EXPECT_EQ(mission->convoyLifeBars[i]->tracked, mission->convoy[i]);
    }
    EXPECT_EQ(mission->leader, mission->convoy[0]);
    EXPECT_EQ(mission->leaderController, ControllerOf(mission->convoy[0]));
    EXPECT_EQ(ControllerOf(mission->convoy[1])->GetFollowedObject(), mission->convoy[0]);
    EXPECT_EQ(ControllerOf(mission->convoy[2])->GetFollowedObject(), mission->convoy[1]);
    // The leader stands ahead along the route: 60 and 30 units before the last two.
    EXPECT_GT(Distance2D(mission->convoy[0]->GetPosition(), mission->routeStart),
              Distance2D(mission->convoy[2]->GetPosition(), mission->routeStart));
    EXPECT_EQ(mission->teamZeroUnits.Length(), 2) << "the escorts";
    EXPECT_EQ(mission->waypointIndex, 1);
    EXPECT_EQ(mission->ambushTypes.Length(), mission->waypoints.Length());
    ASSERT_NE(mode->GetPlayerObject(), nullptr);
    EXPECT_LT(Distance2D(mode->GetPlayerObject()->GetPosition(), mission->playerStart), 40.0f);
    EXPECT_EQ(mode->GetObjectives().Length(), 1);
    EXPECT_TRUE(Shown(ESCORT_TEXT_INTRO));
}

TEST_F(EscortRun, TheStoredLayoutWrittenBackReadsAsTheSameRoute)
{
    if (MissionSetUpFailed())
        return;
    GMS_Escort* mission = Load();
    ASSERT_NE(mission, nullptr);
    MapInfoCfgParams stored;
    mission->StoreLayout(&stored);
    EXPECT_EQ(stored.randSeed, mission->seed);
    ASSERT_EQ(stored.vectors.Length(), mission->routePoints.Length());
    ASSERT_EQ(stored.vectors2.Length(), mission->waypoints.Length());
    GMS_Escort again;
    again.SetMapInfo(&stored);
    again.GenerateLayout();
    // Read back, the route is as long as it was: the end is not added once more.
    ASSERT_EQ(again.waypoints.Length(), mission->waypoints.Length());
    ASSERT_EQ(again.routePoints.Length(), mission->routePoints.Length());
    EXPECT_EQ(Distance2D(again.routeStart, mission->routeStart), 0.0f);
    EXPECT_EQ(Distance2D(again.routeEnd, mission->routeEnd), 0.0f);
    for (int i = 0; i < mission->waypoints.Length(); ++i)
        EXPECT_EQ(Distance2D(again.waypoints[i], mission->waypoints[i]), 0.0f) << i;
    EXPECT_EQ(Distance2D(again.playerStart, mission->playerStart), 0.0f);
}

TEST_F(GeneratedEscortRun, TheSameSeedGivesTheSameRouteAndPlayerStart)
{
    if (MissionSetUpFailed())
        return;
    GMS_Escort* mission = Load();
    ASSERT_NE(mission, nullptr);
    ASSERT_TRUE(mode->GetNavigation() && mode->GetNavigation()->IsLoaded());
    ASSERT_GE(mission->waypoints.Length(), 3) << "a generated route: start, legs, end";
    for (int routeSeed = 2; routeSeed < 14; ++routeSeed)
    {
        GMS_Escort first, second;
        first.GenerateRoute(routeSeed);
        first.PlacePlayerStart();
        second.GenerateRoute(routeSeed);
        second.PlacePlayerStart();
        EXPECT_EQ(Distance2D(first.routeStart, second.routeStart), 0.0f) << routeSeed;
        EXPECT_EQ(Distance2D(first.routeEnd, second.routeEnd), 0.0f) << routeSeed;
        ASSERT_EQ(first.waypoints.Length(), second.waypoints.Length()) << routeSeed;
        for (int k = 0; k < first.waypoints.Length(); ++k)
            EXPECT_EQ(Distance2D(first.waypoints[k], second.waypoints[k]), 0.0f) << routeSeed;
        ASSERT_EQ(first.routePoints.Length(), second.routePoints.Length()) << routeSeed;
        for (int k = 0; k < first.routePoints.Length(); ++k)
            EXPECT_EQ(first.routePoints[k].x, second.routePoints[k].x) << routeSeed;
        EXPECT_EQ(Distance2D(first.playerStart, second.playerStart), 0.0f) << routeSeed;
        // At most five legs after the start, the navigation walk within its 1000 units.
        EXPECT_LE(first.waypoints.Length(), 6);
        EXPECT_LE(first.routeWalked, ESCORT_ROUTE_LENGTH);
        if (first.routeCut)
        {
            // The cut point ends the route and stands as the last route point.
            const Vector2& last = first.routePoints.Last();
            EXPECT_EQ(std::hypot(last.x - first.routeEnd.x, last.y - first.routeEnd.z), 0.0f) << routeSeed;
        }
    }
}

TEST_F(GeneratedEscortRun, AStoredLayoutShortOfPointsIsGeneratedInstead)
{
    if (MissionSetUpFailed())
        return;
    auto* params = new MapInfoCfgParams();
    params->type = MISSION_PARAMS_ESCORT;
    params->randSeed = 33;
    auto* only = new SerializableVector3();
    only->value = Vector3(10.0f, 20.0f, 10.0f);
    params->vectors2.PushItem(only);
    auto* fine = new SerializableVector3();
    fine->value = Vector3(10.0f, 10.0f, 0.0f);
    params->vectors.PushItem(fine);
    GMS_Escort* mission = Load(params);
    ASSERT_NE(mission, nullptr);
    EXPECT_NE(mission->seed, 33) << "the short record was not read";
    EXPECT_GE(mission->waypoints.Length(), 3);
    EXPECT_EQ(mission->convoy.Length(), ESCORT_TANKS);
}

TEST_F(EscortRun, ArrivalTakesNinetyUnitsAndTheLastWaypointAHundredAndTwenty)
{
    if (MissionSetUpFailed())
        return;
    GMS_Escort* mission = Load();
    ASSERT_NE(mission, nullptr);
    UntilEscorting(mission);
    const int n = mission->waypoints.Length();
    ASSERT_GE(n, 4);
    struct Case
    {
        int index;
        float distance;
        bool passes;
    } cases[] = {{1, 89.0f, true}, {1, 91.0f, false}, {n - 2, 89.5f, true}, {n - 2, 90.5f, false},
                 {n - 1, 119.0f, true}, {n - 1, 121.0f, false}};
    for (const Case& c : cases)
    {
        mission->waypointIndex = c.index;
        mission->waveTimer = 0.0f;
        const Vector3 w = mission->waypoints[c.index];
        Put(mission->leader, w + Vector3(c.distance, 0.0f, 0.0f));
        mission->UpdateEscort();
        EXPECT_EQ(mission->waypointIndex, c.passes ? c.index + 1 : c.index) << c.index << " at " << c.distance;
    }
}

TEST_F(EscortRun, TheTimedPathAtWaypointOneSendsAWaveAndSkipsToTwo)
{
    if (MissionSetUpFailed())
        return;
    GMS_Escort* mission = Load();
    ASSERT_NE(mission, nullptr);
    UntilEscorting(mission);
    ASSERT_TRUE(mission->spawnedUnits.IsEmpty());
    mission->waypointIndex = 1;
    // Far from every waypoint: only the timer moves the index.
    Put(mission->leader, mission->routeStart + Vector3(0.0f, 500.0f, 0.0f));
    mission->waveTimer = 19.0f;
    mission->UpdateEscort();
    EXPECT_EQ(mission->waypointIndex, 1) << "not yet 20 s";
    mission->waveTimer = 20.0f;
    mission->UpdateEscort();
    EXPECT_EQ(mission->waypointIndex, 2);
    EXPECT_EQ(mission->wavesSent, 1);
    EXPECT_EQ(mission->spawnedUnits.Length(), 6) << "six enemies a wave";
    EXPECT_FLOAT_EQ(mission->waveTimer, 0.0f);
    // Later on the quiet road a single enemy comes from the side instead, once the wave is down to one.
    while (mission->spawnedUnits.Length() > 1)
        mission->OnObjectKilled(mission->spawnedUnits.Last());
    mission->waveTimer = 20.5f;
    mission->UpdateEscort();
    EXPECT_EQ(mission->waypointIndex, 2);
    EXPECT_EQ(mission->reinforcementsSent, 1);
    EXPECT_EQ(mission->spawnedUnits.Length(), 2);
}

TEST_F(EscortRun, TheLeaderWaitsWhileATankLagsSixtyUnitsPerPlace)
{
    if (MissionSetUpFailed())
        return;
    GMS_Escort* mission = Load();
    ASSERT_NE(mission, nullptr);
    ASSERT_EQ(mission->convoy.Length(), 3);
    const Vector3 at = mission->leader->GetPosition();
    struct Case
    {
        float behind; // the last tank's distance from the leader
        bool drives;
    };
    // Three tanks: 120 units; the middle one beside the leader.
    for (const Case& c : {Case{119.0f, true}, Case{121.0f, false}, Case{100.0f, true}})
    {
        Put(mission->convoy[1], at + Vector3(0.0f, 0.0f, 10.0f));
        Put(mission->convoy[2], at + Vector3(c.behind, 0.0f, 0.0f));
        mission->KeepConvoyTogether();
        EXPECT_EQ(mission->leaderController->IsPassive(), c.drives) << c.behind;
    }
    // Two tanks: 60 units.
    mission->OnObjectKilled(mission->convoy[1]);
    ASSERT_EQ(mission->convoy.Length(), 2);
    for (const Case& c : {Case{59.0f, true}, Case{61.0f, false}})
    {
        Put(mission->convoy[1], at + Vector3(0.0f, 0.0f, c.behind));
        mission->KeepConvoyTogether();
        EXPECT_EQ(mission->leaderController->IsPassive(), c.drives) << c.behind;
    }
}

TEST_F(EscortRun, LossesHandTheRouteOnAndTheLastOneLosesTheDrill)
{
    if (MissionSetUpFailed())
        return;
    GMS_Escort* mission = Load();
    ASSERT_NE(mission, nullptr);
    UntilEscorting(mission);
    GameObject* first = mission->convoy[0];
    GameObject* second = mission->convoy[1];
    GameObject* third = mission->convoy[2];
    // The middle tank falls: the last follows the leader.
    Destroy(mission, second);
    ASSERT_EQ(mission->convoy.Length(), 2);
    EXPECT_EQ(mission->convoyLifeBars.Length(), 2);
    EXPECT_EQ(ControllerOf(third)->GetFollowedObject(), first);
    // The leader falls: the last tank drives on from the leader's place on the route.
    Array<BoundingSphere> remaining;
    mission->leaderController->GetRemainingPath(remaining);
    ASSERT_FALSE(remaining.IsEmpty());
    Destroy(mission, first);
    ASSERT_EQ(mission->convoy.Length(), 1);
    EXPECT_EQ(mission->leader, third);
    EXPECT_EQ(mission->leaderController, ControllerOf(third));
    EXPECT_TRUE(Spoke(ESCORT_TEXT_NEW_LEADER));
    Array<BoundingSphere> handedOn;
    mission->leaderController->GetRemainingPath(handedOn);
    // The old leader's remaining spheres, less any it or the new leader passed in the steps of the kill.
    ASSERT_FALSE(handedOn.IsEmpty());
    ASSERT_LE(handedOn.Length(), remaining.Length());
    EXPECT_GE(handedOn.Length(), remaining.Length() - 2);
    const int skipped = remaining.Length() - handedOn.Length();
    for (int k = 0; k < handedOn.Length(); ++k)
        EXPECT_EQ(Distance2D(handedOn[k].centre, remaining[k + skipped].centre), 0.0f) << k;
    // The roster keeps the fallen until they leave the game.
    EXPECT_EQ(mission->GetProtectedCount(), 3);
    // The last falls: the drill is lost ten seconds later.
    Destroy(mission, third);
    EXPECT_EQ(mission->phase, ESCORT_PHASE_FAILED);
    EXPECT_TRUE(Spoke(ESCORT_TEXT_LOST));
    for (int i = 0; i < 24 * 12 && mode->GetMatchState() != MATCH_STATE_OVER; ++i)
        Step();
    EXPECT_EQ(mode->GetMatchState(), MATCH_STATE_OVER);
    EXPECT_EQ(mission->GetResult(), MISSION_RESULT_FAILED);
    EXPECT_EQ(mode->GetStoredDrillStatus(), 0);
}

TEST_F(EscortRun, TheProtectedUnitsAreTheRosterUntilRemoved)
{
    if (MissionSetUpFailed())
        return;
    GMS_Escort* mission = Load();
    ASSERT_NE(mission, nullptr);
    ASSERT_EQ(mission->GetProtectedCount(), 3);
    for (int i : {-1, 3, 100})
    {
        EXPECT_EQ(mission->GetProtectedUnit(i), nullptr) << i;
        EXPECT_EQ(mission->GetProtectedLifeFraction(i), 0.0f) << i;
    }
    GameObject* middle = mission->convoyRoster[1];
    middle->SetLife(middle->GetMaxLife() * 0.5f);
    EXPECT_FLOAT_EQ(mission->GetProtectedLifeFraction(1), 0.5f);
    mission->OnObjectRemoved(middle);
    EXPECT_EQ(mission->GetProtectedUnit(1), nullptr);
    EXPECT_EQ(mission->GetProtectedLifeFraction(1), 0.0f);
    EXPECT_EQ(mission->GetProtectedUnit(0), mission->convoy[0]);
    EXPECT_EQ(mission->GetProtectedCount(), 3);
}

TEST_F(EscortRun, TheConvoyThroughAndTheEnemiesGoneWinsTheDrill)
{
    if (MissionSetUpFailed())
        return;
    GMS_Escort* mission = Load(ShortRoute());
    ASSERT_NE(mission, nullptr);
    ASSERT_EQ(mission->seed, 17);
    // The player's side keeps out of it; every enemy that comes is destroyed at once (as the player's fire
    // would), so that only the convoy's drive decides. A new enemy comes with its spawn protection, which
    // would keep it alive (and firing at the convoy) for its first seconds: it is taken off first.
    mode->GetPlayerObject()->ClearInvulnerableTimer();
    mode->GetPlayerObject()->SetInvulnerable(true);
    for (GameObject* unit : mission->teamZeroUnits)
        if (GameActor* actor = unit->GetActor(); actor && actor->GetAI())
            actor->GetAI()->SetEnabled(false);
    GameObject* leader = mission->leader;
    ASSERT_NE(leader, nullptr);
    const Vector3 setOff = leader->GetPosition();
    int steps = 0, destroyed = 0;
    for (; steps < 24 * 150 && mode->GetMatchState() != MATCH_STATE_OVER; ++steps)
    {
        for (GameObject* enemy : mission->spawnedUnits)
            if (enemy->GetState() == GAMEOBJECT_ALIVE)
            {
                enemy->ClearInvulnerableTimer();
                enemy->SetInvulnerable(false);
                enemy->ApplyDamage(enemy->GetMaxLife() * 2.0f + 1.0f);
                ++destroyed;
            }
        Step();
    }
    EXPECT_EQ(mode->GetMatchState(), MATCH_STATE_OVER)
        << "waypoint " << mission->waypointIndex << " of " << mission->waypoints.Length() << ", phase "
        << mission->phase << " after " << steps << " steps";
    EXPECT_EQ(mission->GetResult(), MISSION_RESULT_WON);
    EXPECT_EQ(mission->convoy.Length(), ESCORT_TANKS) << "nobody was lost";
    for (GameObject* tank : mission->convoy)
        EXPECT_EQ(tank->GetLife(), tank->GetMaxLife()) << "no enemy lived long enough to fire at the convoy";
    EXPECT_TRUE(Spoke(ESCORT_TEXT_ARRIVED));
    EXPECT_GT(destroyed, 0) << "the passed waypoints sent waves";
    // It drove there: from 60 units along the route to within the last waypoint's reach of the end.
    EXPECT_GT(Distance2D(setOff, mission->routeEnd), ESCORT_LAST_WAYPOINT_REACH + 50.0f);
    EXPECT_GT(Distance2D(leader->GetPosition(), setOff), 50.0f);
    EXPECT_LT(Distance2D(leader->GetPosition(), mission->routeEnd), ESCORT_LAST_WAYPOINT_REACH + 30.0f);
    EXPECT_GE(mode->GetStoredDrillStatus(), 1);
}

TEST_F(EscortRun, RespawnsComeFiftyUnitsBesideTheCurrentLeg)
{
    if (MissionSetUpFailed())
        return;
    GMS_Escort* mission = Load();
    ASSERT_NE(mission, nullptr);
    const int n = mission->waypoints.Length();
    ASSERT_GE(n, 4);
    struct Case
    {
        int index;
        Vector3 middle;
    } cases[] = {{1, (mission->routeStart + mission->routeEnd) * 0.5f},
                 {2, (mission->waypoints[1] + mission->waypoints[2]) * 0.5f},
                 {n, (mission->waypoints[n - 2] + mission->waypoints[n - 1]) * 0.5f}};
    for (const Case& c : cases)
    {
        mission->waypointIndex = c.index;
        for (int k = 0; k < 6; ++k)
        {
            Vector3 at;
            Quaternion rotation;
            mission->GetStartTransform(mode->GetPlayerObject(), at, rotation);
            // 50 units out, moved up to 10 in x and z by the box and 5 by the mesh's inset.
            const float d = Distance2D(at, c.middle);
            EXPECT_GT(d, 50.0f - 20.0f) << c.index;
            EXPECT_LT(d, 50.0f + 20.0f) << c.index;
        }
    }
}
