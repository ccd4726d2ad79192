// The mission base's own rules without a match: difficulty and the player's life, fresh missions by kind,
// dry-ground spawn points over a small terrain, the defender lists, the marking timer, messages without their
// voice line, the draws of the missions, the drill levels and the ambush kinds.
#include "Game/Missions/GMS_AttackConvoy.h"
#include "Game/Missions/GMScript.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/math/Random.h"
#include "SDK/utils/VoiceLines.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// The base with nothing of its own: the kind "none".
class PlainMission : public GMScript
{
public:
    void StoreLayout(MapInfoCfgParams*) override {}
    void OnObjectDisabled(GameObject*) override {}
    void OnObjectEnabled(GameObject*) override {}
    int GetObjectState(GameObject*) override { return 0; }
    void OnGameReady(GameObject*) override {}
    bool CanPlayVoice() override { return voice; }
    // The answer of CanPlayVoice, so that a test can switch speech off in the middle of a run.
    bool voice = true;
};

// The text ids passed to RecordVoice, in order. The list outlives a test, so whoever installs the
// recorder clears it first.
std::vector<int> g_voiceLines;
void RecordVoice(int textId, float) { g_voiceLines.push_back(textId); }
} // namespace

TEST(MissionBase, DifficultyIsClampedAndScalesThePlayersLife)
{
    struct Case
    {
        float asked, stored, baseLife, convoyLife;
    };
    // The asked difficulty is clamped to 0..1 before it is used. The base scale falls from 5 to 1
    // and the convoy's from 15 to 1: at 0.5 that is 5 - 4 * 0.5 = 3 and 15 - 14 * 0.5 = 8.
    const Case cases[] = {{-0.5f, 0.0f, 5.0f, 15.0f}, {3.0f, 1.0f, 1.0f, 1.0f}, {0.5f, 0.5f, 3.0f, 8.0f}};
    for (const Case& c : cases)
    {
        PlainMission base;
        GMS_AttackConvoy convoy;
        base.SetDifficulty(c.asked);
        convoy.SetDifficulty(c.asked);
        EXPECT_FLOAT_EQ(base.difficulty, c.stored) << c.asked;
        EXPECT_FLOAT_EQ(base.GetPlayerLifeScale(), c.baseLife) << c.asked;
        EXPECT_FLOAT_EQ(convoy.GetPlayerLifeScale(), c.convoyLife) << c.asked;
    }
}

TEST(MissionBase, FreshMissionsAreRunningAndReportTheirKind)
{
    PlainMission base;
    EXPECT_FALSE(base.IsFinished());
    EXPECT_EQ(base.GetResult(), MISSION_RESULT_RUNNING);
    // The plain base reports a kind outside the 0 to MISSION_KIND_COUNT - 1 that Create is asked
    // for below, so it cannot be mistaken for a real mission.
    EXPECT_EQ(base.GetMissionKind(), -3);
    for (int kind = 0; kind < MISSION_KIND_COUNT; ++kind)
    {
        // The caller owns what Create returns; the pointer here deletes each mission before the
        // next is made.
        std::unique_ptr<GMScript> mission(GMScript::Create(kind));
        ASSERT_NE(mission, nullptr) << kind;
        EXPECT_FALSE(mission->IsFinished());
        EXPECT_EQ(mission->GetResult(), MISSION_RESULT_RUNNING);
        EXPECT_EQ(mission->GetMissionKind(), kind);
    }
    // A kind out of range gives null on either side, so callers must check the result before using
    // it.
    EXPECT_EQ(GMScript::Create(7), nullptr);
    EXPECT_EQ(GMScript::Create(-1), nullptr);
}

// A 160 x 160 terrain centred on the origin at height 0.5, raised to 3.0 from x = 20 on when asked.
class DryGround : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A scene is made only when there is none yet; the member then owns it and TearDown
        // removes it again. With a scene already there, the fixture just borrows it.
        if (!GetScene())
            scene = std::make_unique<Scene>();
        terrain = std::make_unique<GeoTerrain>(4, 10.0f, 1.0f, Vector3(-80.0f, 0.0f, -80.0f), nullptr, 0);
        Fill(false);
        GetScene()->world.terrain = terrain.get();
    }
    void TearDown() override
    {
        // The world lets go of the terrain before the terrain is deleted, so that the scene holds
        // no dangling pointer, whether it is the fixture's own or a borrowed one.
        GetScene()->world.terrain = nullptr;
        terrain.reset();
        scene.reset();
    }
    void Fill(bool raisedEast)
    {
        // Heights are stored column by column, the column running along x. Column 10 stands at -80
        // + 100 = 20 and is the first raised one; between columns 9 and 10 the ground slopes from
        // 0.5 to 3.0.
        const int n1 = terrain->GetSamplesPerSide();
        for (int column = 0; column < n1; ++column)
            for (int row = 0; row < n1; ++row)
                terrain->GetHeights()[column * n1 + row] = raisedEast && -80.0f + 10.0f * column >= 20.0f ? 3.0f : 0.5f;
    }
    std::unique_ptr<Scene> scene;
    std::unique_ptr<GeoTerrain> terrain;
};

TEST_F(DryGround, ALowPointMovesToItsFirstDryNeighbourOrKeepsItsPlace)
{
    // The height passed in, 7, has no say: the ground at the origin is 0.5, which counts as low,
    // so the point moves to x = 30, where the ground is the full 3.0.
    PlainMission mission;
    Fill(true);
    ASSERT_FLOAT_EQ(terrain->GetHeight(0.0f, 0.0f), 0.5f);
    ASSERT_FLOAT_EQ(terrain->GetHeight(30.0f, 0.0f), 3.0f);
    Vector3 point(0.0f, 7.0f, 0.0f);
    mission.FindFreeSpawnPoint(point);
    EXPECT_NEAR(point.x, 30.0f, 1e-4f);
    EXPECT_NEAR(point.z, 0.0f, 1e-4f);
    EXPECT_NEAR(point.y, 4.0f, 1e-4f) << "the ground there plus 1";

    // With the whole terrain low there is no dry neighbour to move to. The point keeps x and z,
    // yet its height is still set to the ground plus 1: 0.5 + 1 = 1.5.
    Fill(false);
    Vector3 low(0.0f, 7.0f, 0.0f);
    mission.FindFreeSpawnPoint(low);
    EXPECT_FLOAT_EQ(low.x, 0.0f);
    EXPECT_FLOAT_EQ(low.z, 0.0f);
    EXPECT_NEAR(low.y, 1.5f, 1e-4f);

    // Dry ground already: the point stays.
    Fill(true);
    Vector3 dry(30.0f, 0.0f, 10.0f);
    mission.FindFreeSpawnPoint(dry);
    EXPECT_FLOAT_EQ(dry.x, 30.0f);
    EXPECT_FLOAT_EQ(dry.z, 10.0f);
}

TEST(MissionBase, DefendersAreListedOnceByTeam)
{
    PlainMission mission;
    GameObject zero, one, other;
    zero.StoreTeamId(0);
    one.StoreTeamId(1);
    other.StoreTeamId(5);
    // Every unit is handed in twice, and the second round must add nothing. The unit of team 5
    // belongs to neither list, so both lengths stay at 1.
    for (int i = 0; i < 2; ++i)
    {
        mission.SetupDefenderAI(&zero, nullptr);
        mission.SetupDefenderAI(&one, &zero);
        mission.SetupDefenderAI(&other, &zero);
    }
    EXPECT_EQ(mission.teamZeroUnits.Length(), 1);
    EXPECT_EQ(mission.teamOneUnits.Length(), 1);
    EXPECT_TRUE(mission.teamZeroUnits.Contains(&zero));
    EXPECT_TRUE(mission.teamOneUnits.Contains(&one));
}

TEST(MissionBase, TheMarkedGroupIsPublishedWhileItsTimerRuns)
{
    PlainMission mission;
    GameObject a, b;
    mission.markedUnits.Add(&a);
    mission.markedUnits.Add(&b);
    // Each step takes 1/24, about 0.0417. The timer stands at 0.05 before the first update, about
    // 0.0083 before the second and below zero before the third, so two updates publish the pair
    // and the later ones leave the list empty.
    mission.markTimer = 0.05f;
    // FrameTime is global: it is put back after the loop, or the tests that follow would run with
    // this step.
    const float kept = FrameTime;
    FrameTime = 1.0f / 24.0f;
    int published = 0;
    for (int step = 0; step < 5; ++step)
    {
        Array<GameObject*> list;
        mission.UpdateMarkedObjects(list);
        if (list.Length() == 2)
            ++published;
        else
            EXPECT_TRUE(list.IsEmpty());
    }
    FrameTime = kept;
    EXPECT_EQ(published, 2);
}

TEST(MissionBase, AMessageSpeaksOnlyWhileVoicesMayPlay)
{
    // The hook takes a plain function pointer, which is why the recorder writes to a global list.
    // It is removed before the check, so that later messages do not reach it.
    SetPlayTextVoiceLine(&RecordVoice);
    g_voiceLines.clear();
    PlainMission mission;
    mission.ShowMessage(1304, 6.0f);
    mission.voice = false;
    mission.ShowMessage(1305, 6.0f);
    SetPlayTextVoiceLine(nullptr);
    EXPECT_EQ(g_voiceLines, std::vector<int>{1304});
}

TEST(MissionDraws, SignedAndUniformDrawsFollowTheirFormulas)
{
    // The value comes from the upper 24 bits divided by 8388607, less 1. All bits set give
    // 16777215 / 8388607 - 1, a hair above 1, so users of the draw must not count on 1 as its
    // upper bound.
    EXPECT_FLOAT_EQ(MissionSigned(0), -1.0f);
    EXPECT_FLOAT_EQ(MissionSigned(uint64_t(0x80000000u) << 32), float(0x800000) / 8388607.0f - 1.0f);
    EXPECT_GT(MissionSigned(~uint64_t(0)), 1.0f) << "just above 1";
    EXPECT_FLOAT_EQ(MissionUniform(-30.0f, 30.0f, 0), -30.0f);
    EXPECT_NEAR(MissionUniform(-30.0f, 30.0f, uint64_t(1) << 63), 0.0f, 1e-4f);
    // One draw of the global generator each.
    SeedGlobalRandom(77);
    // The two raw draws in sequence. The signed value must use up exactly the first, or the
    // uniform one after it would not match the second.
    const uint64_t first = GlobalRandom().NextU64();
    const uint64_t second = GlobalRandom().NextU64();
    SeedGlobalRandom(77);
    EXPECT_FLOAT_EQ(DrawMissionSigned(), MissionSigned(first));
    EXPECT_FLOAT_EQ(DrawMissionUniform(2.0f, 4.0f), MissionUniform(2.0f, 4.0f, second));
}

TEST(MissionDraws, DrillSetsGiveTheirLevels)
{
    struct Case
    {
        int set, low, high;
    };
    // The rows fit set - 1 to set + 2, both ends held within 1..100: set 1 gives 0, raised to 1,
    // and 3; set 100 gives 99 and 102, lowered to 100; set 150 ends at 100 twice.
    const Case cases[] = {{1, 1, 3}, {100, 99, 100}, {150, 100, 100}, {0, 1, 2}};
    for (const Case& c : cases)
    {
        int low = 0, high = 0;
        GMScript::DrillLevelRange(c.set, low, high);
        EXPECT_EQ(low, c.low) << c.set;
        EXPECT_EQ(high, c.high) << c.set;
    }
}

TEST(MissionDraws, AmbushKindsAreAShuffleOfTheCycleWithOneDrawEach)
{
    SeedGlobalRandom(5);
    Array<GMScript::TAmbushType> kinds;
    // The order depends on the seed but the mix does not, so the test counts the kinds instead of
    // comparing positions.
    GMScript::FillAmbushTypes(kinds, 7);
    ASSERT_EQ(kinds.Length(), 7);
    int counts[5] = {};
    for (int kind : kinds)
    {
        ASSERT_GE(kind, 0);
        ASSERT_LT(kind, 5);
        ++counts[kind];
    }
    // 1, 2, 3, 4, 0, 1, 2: kinds 1 and 2 twice.
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[1], 2);
    EXPECT_EQ(counts[2], 2);
    // Seven draws were taken: the next draw is the eighth of the sequence.
    SeedGlobalRandom(5);
    for (int i = 0; i < 7; ++i)
        GlobalRandom().NextU64();
    // One draw more or less in the filling would shift everything drawn after it from the same
    // seed, and a seeded mission would come out different.
    const uint64_t eighth = GlobalRandom().NextU64();
    SeedGlobalRandom(5);
    GMScript::FillAmbushTypes(kinds, 7);
    EXPECT_EQ(GlobalRandom().NextU64(), eighth);
}
