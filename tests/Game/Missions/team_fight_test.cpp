// The team fight played headless on the drill's map ("sample_drill"): the stored layout and its first three
// wave points, the seeded centre and six wave points, the first wave ten seconds in with six enemies, an ally
// back three seconds after its loss near the centre and defending again, the closing invulnerability, the
// loss, and a whole fight of six waves cleared by the player's tank under a computer controller. Needs the
// build folder's data.
#include "Game/Configs/MapInfoCfg.h"
#include "Game/GameModes/GameModeScripted.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/Missions/GMS_TeamFight.h"
#include "MissionLines.h"
#include "MissionUnits.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/TeamAI.h"
#include "SDK/math/Random.h"
#include "SDK/utils/VoiceLines.h"
#include "../GameModes/MissionRunFixture.h"
#include "support/GroundDistance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
// Builds a layout on the heap for Load, which hands it to the mode. Point i lies 80 units from the
// start at an angle of i radians: point 0 is at (60, 0, 10), point 1 at about (23.2, 0, 77.3).
MapInfoCfgParams* SixPointLayout()
{
    auto* params = new MapInfoCfgParams();
    params->type = MISSION_PARAMS_TDM;
    params->randSeed = 31;
    params->start = Vector3(-20.0f, 0.0f, 10.0f);
    for (int i = 0; i < 6; ++i)
    {
        auto* point = new SerializableVector3();
        point->value = params->start + Vector3(80.0f * std::cos(float(i)), 0.0f, 80.0f * std::sin(float(i)));
        params->vectors.PushItem(point);
    }
    return params;
}

// Keeps the order the tests depend on: the mission is set up, then loaded, and only then are
// spoken lines recorded for Spoke to search.
class TeamFightRun : public MissionRunFixture<GameModeScripted>
{
protected:
    void SetUp() override { SetUpMission("sample_drill"); }
    void TearDown() override
    {
        // Unhooked before the base teardown, so that no line spoken while the mission is taken
        // down reaches the recorder.
        SetPlayTextVoiceLine(nullptr);
        MissionRunFixture<GameModeScripted>::TearDown();
    }
    // The fight on the drill's map: `params` (owned by the mode) as its layout, or the drill's stored file when
    // `stored`, or none (a generated fight).
    GMS_TeamFight* Load(MapInfoCfgParams* params, bool stored)
    {
        auto* mission = LoadMission<GMS_TeamFight>(
            MISSION_KIND_TEAM_FIGHT, stored ? "data/configs/missions/scripted/sample_drill/3_fight/1.cfg" : nullptr,
            1, 5, params);
        // Cleared and hooked after the load, so g_lines holds nothing from an earlier test or from
        // loading, and Spoke answers only for what happens from here on.
        g_lines.clear();
        SetPlayTextVoiceLine(&RecordLine);
        return mission;
    }
    // Tells whether the line was spoken at least once since Load; neither how often nor in which
    // order.
    bool Spoke(int textId) const
    {
        for (int line : g_lines)
            if (line == textId)
                return true;
        return false;
    }
};
} // namespace

TEST_F(TeamFightRun, TheDrillsStoredLayoutHoldsItsCentreWithTwoAllies)
{
    if (MissionSetUpFailed())
        return;
    GMS_TeamFight* mission = Load(nullptr, true);
    ASSERT_NE(mission, nullptr);
    ASSERT_NE(mission->mapInfo, nullptr);
    // Exactly zero, with no tolerance: the centre has to be the stored start itself, not a point
    // moved near it.
    EXPECT_EQ(Distance2D(mission->m_centre, mission->mapInfo->start), 0.0f);
    ASSERT_EQ(mission->m_wavePoints.Length(), 3);
    EXPECT_EQ(mission->m_ambushTypes.Length(), 3);
    ASSERT_NE(mode->GetPlayerObject(), nullptr);
    EXPECT_LT(Distance2D(mode->GetPlayerObject()->GetPosition(), mission->m_centre), 30.0f);
    ASSERT_EQ(mission->m_allies.Length(), 2);
    for (GameObject* ally : mission->m_allies)
    {
        EXPECT_EQ(ally->GetTeamId(), 0);
        NavigatorAIController* controller = ControllerOf(ally);
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->GetActionKind(), AI_DEFEND);
        // The allies are ordered to defend the player's tank, not the centre, so their post moves
        // with the player.
        EXPECT_EQ(controller->GetDefendedObject(), mode->GetPlayerObject());
    }
    EXPECT_EQ(mode->GetObjectives().Length(), 1);
    // Both teams have the team-deathmatch AI.
    for (int team = 0; team < 2; ++team)
        EXPECT_NE(mode->GetTeamList()->GetTeam(team)->GetTeamAI(), nullptr) << team;
    // The start faces wave point 1.
    const Vector3 angles = mission->GetPlayerStartRotation();
    // The yaw is zero when looking along negative z, hence both signs are turned. With n = (0, 0,
    // -50) the angle is atan2(0, 50) = 0; with n = (50, 0, 0) it is a quarter turn, about -1.571.
    const Vector3 n = mission->m_wavePoints[1] - mission->m_centre;
    EXPECT_NEAR(angles.y, std::atan2(-n.x, -n.z), 1e-4f);
}

TEST_F(TeamFightRun, SixStoredWavePointsMakeAThreeWaveFightStoredBackAsIs)
{
    if (MissionSetUpFailed())
        return;
    GMS_TeamFight* mission = Load(SixPointLayout(), false);
    ASSERT_NE(mission, nullptr);
    // Six points go in and the first three are kept, in their stored order, as the loop below
    // checks one by one.
    ASSERT_EQ(mission->m_wavePoints.Length(), 3);
    // The record carries 31, so a seed of 7 shows that the layout's own randSeed is not taken over
    // by the mission.
    EXPECT_EQ(mission->seed, 7) << "a stored fight keeps the mission's first seed";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Distance2D(mission->m_wavePoints[i], mission->mapInfo->vectors.At(i)->value), 0.0f);
    MapInfoCfgParams stored;
    mission->StoreLayout(&stored);
    EXPECT_EQ(Distance2D(stored.start, mission->m_centre), 0.0f);
    EXPECT_EQ(Distance2D(stored.end, Vector3()), 0.0f);
    // The mission's seed is written, 7 here, and not the 31 the layout came with. Likewise only
    // the three points in use go back, so storing a six-point record shortens it.
    EXPECT_EQ(stored.randSeed, mission->seed);
    EXPECT_EQ(stored.vectors.Length(), 3);
    // A record with one point is none the fight can play: it generates its own.
    auto* shortRecord = new MapInfoCfgParams();
    auto* one = new SerializableVector3();
    shortRecord->vectors.PushItem(one);
    // A bare mission that no mode runs: SetMapInfo and GenerateLayout are called by hand, and the
    // record stays the test's own, to be deleted once the layout is made.
    GMS_TeamFight generated;
    generated.SetMapInfo(shortRecord);
    generated.GenerateLayout();
    EXPECT_EQ(generated.m_wavePoints.Length(), FIGHT_WAVE_POINTS);
    delete shortRecord;
}

TEST_F(TeamFightRun, TheSameSeedGivesTheSameCentreAndSixWavePoints)
{
    if (MissionSetUpFailed())
        return;
    GMS_TeamFight* mission = Load(nullptr, false);
    ASSERT_NE(mission, nullptr);
    EXPECT_EQ(mission->m_wavePoints.Length(), FIGHT_WAVE_POINTS);
    for (uint32_t draw = 1; draw <= 8; ++draw)
    {
        GMS_TeamFight first, second;
        // Generating draws from the global random numbers, so the same seed has to be set again
        // before each call. Without the second seeding, the second fight would go on from where
        // the first one stopped and differ from it.
        SeedGlobalRandom(draw);
        first.GenerateLayout();
        SeedGlobalRandom(draw);
        second.GenerateLayout();
        EXPECT_EQ(first.seed, second.seed);
        // Generated seeds run from 2 to 101, both ends included.
        EXPECT_GE(first.seed, 2);
        EXPECT_LE(first.seed, 101);
        EXPECT_EQ(Distance2D(first.m_centre, second.m_centre), 0.0f) << draw;
        ASSERT_EQ(first.m_wavePoints.Length(), FIGHT_WAVE_POINTS);
        for (int i = 0; i < FIGHT_WAVE_POINTS; ++i)
        {
            EXPECT_EQ(Distance2D(first.m_wavePoints[i], second.m_wavePoints[i]), 0.0f) << draw;
            // On the circle, or pulled in onto the mesh.
            EXPECT_LE(Distance2D(first.m_wavePoints[i], first.m_centre), FIGHT_WAVE_RADIUS + 6.0f);
        }
    }
}

TEST_F(TeamFightRun, TheFirstWaveOfSixComesTenSecondsIn)
{
    if (MissionSetUpFailed())
        return;
    GMS_TeamFight* mission = Load(nullptr, true);
    ASSERT_NE(mission, nullptr);
    int steps = 0;
    // Steps run at 24 a second, so the cap is 288 steps or 12 s. The count goes up after each
    // Step, so on leaving the loop it includes the step that brought the wave.
    for (; steps < 24 * 12 && mission->spawnedUnits.IsEmpty(); ++steps)
        Step();
    // The step whose accumulated timer first passes 10 s (the 240th, in single precision).
    const float seconds = float(steps) * FrameTime;
    // The tolerance is a little over one step (1/24 s, about 0.042), so a wave one step early or
    // late passes and one two steps off does not.
    EXPECT_NEAR(seconds, FIGHT_WAVE_GAP, 0.05f);
    EXPECT_EQ(mission->m_wavesSpawned, 1);
    EXPECT_EQ(mission->spawnedUnits.Length(), FIGHT_WAVE_SIZE);
    for (GameObject* enemy : mission->spawnedUnits)
    {
        EXPECT_EQ(enemy->GetTeamId(), 1);
        // Beyond the centre from the wave point (on the drill map, at the edge of its navigation).
        EXPECT_GT(Distance2D(enemy->GetPosition(), mission->m_centre), 40.0f)
            << enemy->GetPosition().x << " " << enemy->GetPosition().z;
    }
    // No second wave while one of them stands.
    while (mission->spawnedUnits.Length() > 1)
        mission->OnObjectKilled(mission->spawnedUnits.Last());
    // Updates the mission alone, not the whole game, so no ally can shoot the last enemy
    // meanwhile. 288 updates are as many as 12 s of play, longer than the gap between waves.
    for (int i = 0; i < 24 * 12; ++i)
        mission->Update();
    EXPECT_EQ(mission->m_wavesSpawned, 1);
}

TEST_F(TeamFightRun, ADestroyedAllyReturnsNearTheCentreAndDefendsAgain)
{
    if (MissionSetUpFailed())
        return;
    GMS_TeamFight* mission = Load(nullptr, true);
    ASSERT_NE(mission, nullptr);
    ASSERT_EQ(mission->m_allies.Length(), 2);
    // The pointer is kept through the loss, because the same object is expected to come back and
    // to stay in m_allies.
    GameObject* ally = mission->m_allies[0];
    GameObject* player = mode->GetPlayerObject();
    // Past its spawn shield.
    ally->ClearInvulnerableTimer();
    ally->SetInvulnerable(false);
    int steps = 0;
    // The damage, over twice the full life, is repeated before each step until the state is seen
    // to change, for at most 48 steps.
    for (; steps < 24 * 2 && ally->GetState() == GAMEOBJECT_ALIVE; ++steps)
    {
        ally->ApplyDamage(ally->GetMaxLife() * 2.0f + 1.0f);
        Step();
    }
    ASSERT_NE(ally->GetState(), GAMEOBJECT_ALIVE);
    // The return is timed from the step at which the loss was seen. With a 3 s respawn, the bounds
    // below let through 68 to 83 steps.
    const int lost = steps;
    for (; steps < lost + 24 * 5 && ally->GetState() != GAMEOBJECT_ALIVE; ++steps)
        Step();
    ASSERT_EQ(ally->GetState(), GAMEOBJECT_ALIVE);
    const float back = float(steps - lost) * FrameTime;
    EXPECT_GT(back, FIGHT_ALLY_RESPAWN - 0.2f);
    EXPECT_LT(back, FIGHT_ALLY_RESPAWN + 0.5f);
    // Near centre + (10, 0, 10): within the 6-unit spread and the mesh's pull.
    EXPECT_LT(Distance2D(ally->GetPosition(), mission->m_centre + Vector3(10.0f, 0.0f, 10.0f)), 20.0f);
    EXPECT_TRUE(mission->m_allies.Contains(ally));
    NavigatorAIController* controller = ControllerOf(ally);
    ASSERT_NE(controller, nullptr);
    // Defending is checked anew since the order must be in force after the return, not just at the
    // start.
    EXPECT_EQ(controller->GetActionKind(), AI_DEFEND);
    EXPECT_EQ(controller->GetDefendedObject(), player);
}

TEST_F(TeamFightRun, AfterTheLastWaveThePlayerIsInvulnerableForTheClosingTenSeconds)
{
    if (MissionSetUpFailed())
        return;
    GMS_TeamFight* mission = Load(nullptr, true);
    ASSERT_NE(mission, nullptr);
    GameObject* player = mode->GetPlayerObject();
    ASSERT_NE(player, nullptr);
    // The spawn protection is removed first, so that the invulnerability seen after the step can
    // only come from the win.
    player->ClearInvulnerableTimer();
    player->SetInvulnerable(false);
    // Stands in for playing the waves: with every wave counted as spawned and no enemy standing,
    // the next step finds the fight won.
    mission->m_wavesSpawned = mission->m_wavePoints.Length();
    Step();
    EXPECT_EQ(mission->m_state, FIGHT_STATE_WON);
    EXPECT_TRUE(player->IsInvulnerable());
    EXPECT_TRUE(Spoke(FIGHT_TEXT_WON));
    int steps = 0;
    // Counting starts after the winning step, so steps measures the closing alone. Invulnerability
    // is checked before each step, up to the one that ends the match.
    for (; steps < 24 * 12 && mode->GetMatchState() != MATCH_STATE_OVER; ++steps)
    {
        EXPECT_TRUE(player->IsInvulnerable()) << steps;
        Step();
    }
    EXPECT_NEAR(float(steps) * FrameTime, FIGHT_CLOSING, 0.1f);
    EXPECT_EQ(mission->GetResult(), MISSION_RESULT_WON);
    EXPECT_GE(mode->GetStoredDrillStatus(), 1);
}

TEST_F(TeamFightRun, ThePlayersTankDestroyedLosesTheFight)
{
    if (MissionSetUpFailed())
        return;
    GMS_TeamFight* mission = Load(nullptr, true);
    ASSERT_NE(mission, nullptr);
    GameObject* player = mode->GetPlayerObject();
    player->ClearInvulnerableTimer();
    player->SetInvulnerable(false);
    // Damage is dealt only while the tank is alive; the loop then goes on stepping until the
    // mission itself notices the loss.
    for (int i = 0; i < 24 * 2 && mission->m_state == FIGHT_STATE_FIGHTING; ++i)
    {
        if (player->GetState() == GAMEOBJECT_ALIVE)
            player->ApplyDamage(player->GetMaxLife() * 2.0f + 1.0f);
        Step();
    }
    EXPECT_EQ(mission->m_state, FIGHT_STATE_LOST);
    EXPECT_TRUE(Spoke(FIGHT_TEXT_LOST));
    // The loss has a closing of its own before the match is over. Its length is not checked, only
    // that it ends within 12 s.
    for (int i = 0; i < 24 * 12 && mode->GetMatchState() != MATCH_STATE_OVER; ++i)
        Step();
    EXPECT_EQ(mode->GetMatchState(), MATCH_STATE_OVER);
    EXPECT_EQ(mission->GetResult(), MISSION_RESULT_FAILED);
}

TEST_F(TeamFightRun, ThePlayerUnderAComputerControllerClearsSixWaves)
{
    if (MissionSetUpFailed())
        return;
    // Seeded before Load, because the layout is generated there and its draws should come from a
    // known sequence.
    SeedGlobalRandom(2);
    GMS_TeamFight* mission = Load(nullptr, false);
    ASSERT_NE(mission, nullptr);
    ASSERT_EQ(mission->m_wavePoints.Length(), FIGHT_WAVE_POINTS);
    GameObject* player = mode->GetPlayerObject();
    ASSERT_NE(player, nullptr);
    // The player's tank hunts the waves under a computer controller, the nearest enemy first, and cannot be
    // destroyed; the allies fight beside it as ever.
    player->SetupAI();
    NavigatorAIController* driver = ControllerOf(player);
    ASSERT_NE(driver, nullptr);
    player->ClearInvulnerableTimer();
    player->SetInvulnerable(true);
    int steps = 0, waves = 0;
    // The cap is 28,800 steps, 20 minutes of simulated time, so a fight that stalls fails the
    // checks below instead of running forever.
    for (; steps < 24 * 1200 && mode->GetMatchState() != MATCH_STATE_OVER; ++steps)
    {
        // It goes for the nearest enemy of the wave still standing.
        const bool onTarget = driver->GetActionKind() == AI_ATTACKTARGETONLY && driver->GetTarget() &&
                              mission->spawnedUnits.Contains(driver->GetTarget());
        if (!onTarget && !mission->spawnedUnits.IsEmpty())
        {
            // Starts from the first enemy and moves on only for a strictly shorter distance, so of
            // two equally near the earlier in the list is kept.
            GameObject* nearest = mission->spawnedUnits[0];
            for (GameObject* enemy : mission->spawnedUnits)
                if (Distance2D(enemy->GetPosition(), player->GetPosition()) <
                    Distance2D(nearest->GetPosition(), player->GetPosition()))
                    nearest = enemy;
            driver->AttackTargetOnly(nearest, -1.0f);
        }
        Step();
        waves = mission->m_wavesSpawned;
    }
    // Reached with the match still running only when the cap ran out; the positions then show
    // where the remaining enemies and the player got stuck apart.
    if (mode->GetMatchState() != MATCH_STATE_OVER)
        for (GameObject* enemy : mission->spawnedUnits)
            std::printf("enemy left at %.1f %.1f %.1f, player at %.1f %.1f %.1f\n", enemy->GetPosition().x,
                        enemy->GetPosition().y, enemy->GetPosition().z, player->GetPosition().x,
                        player->GetPosition().y, player->GetPosition().z);
    EXPECT_EQ(mode->GetMatchState(), MATCH_STATE_OVER)
        << waves << " waves, " << mission->spawnedUnits.Length() << " enemies left after " << steps << " steps";
    EXPECT_EQ(waves, FIGHT_WAVE_POINTS);
    EXPECT_EQ(mission->GetResult(), MISSION_RESULT_WON);
    EXPECT_GE(mode->GetStoredDrillStatus(), 1);
    // Kept in the test report as whole seconds, rounded down: 1000 steps would give 41.
    RecordProperty("simulated_seconds", int(float(steps) * FrameTime));
}
