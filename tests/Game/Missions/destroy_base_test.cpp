// The base destruction played headless on the drill ground ("sample_convoy"): the site from a seed or a
// stored layout, the clearing, the four guns, the message cooldowns, the targets' bookkeeping and a whole
// seeded run to victory. Needs the build folder's data.
#include "Game/Configs/MapInfoCfg.h"
#include "Game/GameHUD/HudLifeBar.h"
#include "Game/GameModes/GameModeScripted.h"
#include "Game/GameObjects/GroundCanonObject.h"
#include "Game/Missions/GMS_DestroyTheBase.h"
#include "MissionUnits.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/EnvPropsLayer.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/math/Random.h"
#include "SDK/utils/VoiceLines.h"
#include "../GameModes/MissionRunFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Text ids in the order they were spoken, repeats included. Load empties the list after the
// mission is up, so the load's own messages aren't counted.
std::vector<int> g_destroyLines;
void RecordDestroyLine(int textId, float) { g_destroyLines.push_back(textId); }

// Distance on the ground, with height left out, so a point moved up or down onto the terrain still
// compares as equal.
float Flat(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
int Said(int id)
{
    int n = 0;
    for (int line : g_destroyLines)
        n += line == id ? 1 : 0;
    return n;
}

// Fixture for the tests on the stored layout; the derived one below switches to a generated site.
// Load starts the mission and then records its texts, and Wait advances the mission alone, without
// the mode, its units or the kill reports.
class DestroyRun : public MissionRunFixture<GameModeScripted>
{
protected:
    void SetUp() override { SetUpMission(Layout() ? "sample_drill_destroy_layout" : "sample_drill_destroy"); }
    void TearDown() override
    {
        // The recorder is taken out before the base class unloads the mission, so it doesn't stay
        // installed for the next test.
        SetPlayTextVoiceLine(nullptr);
        MissionRunFixture<GameModeScripted>::TearDown();
    }
    virtual bool Layout() const { return true; }
    GMS_DestroyTheBase* Load(int drillSet = 1)
    {
        const bool layout = Layout();
        // The difficulty isn't passed, so these missions run at the fixture's default of 1. The
        // expected gun life below depends on it.
        auto* mission = LoadMission<GMS_DestroyTheBase>(
            MISSION_KIND_DESTROY_THE_BASE, layout ? "data/missions/sample_drill_destroy_layout.cfg" : nullptr,
            drillSet, 3);
        g_destroyLines.clear();
        SetPlayTextVoiceLine(&RecordDestroyLine);
        return mission;
    }
    void Wait(GMS_DestroyTheBase* mission, float seconds)
    {
        // Rounded up to whole frames, so a wait is never shorter than asked, apart from rounding
        // in the sum.
        for (float t = 0.0f; t < seconds; t += FrameTime)
            mission->Update();
    }
};

class GeneratedDestroyRun : public DestroyRun
{
protected:
    bool Layout() const override { return false; }
};
} // namespace

TEST_F(DestroyRun, AStoredLayoutSeedsFirstAndDrawsNoSeed)
{
    if (MissionSetUpFailed())
        return;
    GMS_DestroyTheBase* mission = Load();
    ASSERT_NE(mission, nullptr);
    ASSERT_NE(mission->mapInfo, nullptr);
    EXPECT_EQ(mission->seed, mission->mapInfo->randSeed);
    // The map's crate and supply box stood on the site, its wall outside: the load cleared the first two.
    MapDocument* document = mode->GetMapDocument();
    ASSERT_NE(document, nullptr);
    ASSERT_NE(document->props, nullptr);
    // One wall remains because the clearing takes what stands on the site and leaves the rest of
    // the map as it was.
    EXPECT_EQ(WallsAndCrates(*document->props), 1);
    // Without this flag the loop would also pass on a map that has no such box.
    bool boxSeen = false;
    for (ObjectDef* def : mode->GetMapEditor()->GetObjectDefs())
        if (def->name && std::string(def->name) == "supply_box_001")
        {
            boxSeen = true;
            // A cleared definition stays in the registry and is merely kept from spawning, so it
            // can still be found by name.
            EXPECT_FALSE(def->spawnAtStart);
        }
    EXPECT_TRUE(boxSeen);
    // Reading the record seeds the generator with its seed and draws nothing before: the state after it is
    // the seeded state (the player's start draws nothing).
    GMS_DestroyTheBase again;
    again.SetMapInfo(mission->mapInfo);
    // An unrelated state goes in first. If reading the record didn't seed the generator, or drew a
    // number afterwards, the state would differ from the one seeded by hand.
    SeedGlobalRandom(999);
    again.GenerateLayout();
    const uint64_t after = GlobalRandom().GetS0();
    GlobalRandom().Seed(uint64_t(uint32_t(mission->mapInfo->randSeed)));
    EXPECT_EQ(after, GlobalRandom().GetS0());
    EXPECT_EQ(Flat(again.baseCentre, mission->mapInfo->start), 0.0f);
    // The corners are taken over exactly as they are stored, without being brought to a fixed
    // distance from the centre.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Flat(again.baseCorners[k], mission->mapInfo->vectors.At(k)->value), 0.0f);
    EXPECT_EQ(Flat(again.frontPoint, mission->mapInfo->vectors.At(8)->value), 0.0f);
    // The player starts 200 units from the base toward the map's centre.
    EXPECT_NEAR(Flat(again.playerStart, again.baseCentre), 200.0f, 10.0f);
    const Vector3& c = again.baseCentre;
    // The cosine of the angle between the way to the start and the way out from the origin, which
    // is the map's centre. Straight towards the centre gives -1, and -0.95 allows about 18 degrees
    // to either side.
    const float toStart = ((again.playerStart.x - c.x) * c.x + (again.playerStart.z - c.z) * c.z) /
                          (Flat(again.playerStart, c) * std::hypot(c.x, c.z));
    EXPECT_LT(toStart, -0.95f) << "from the base toward the map's centre";
    // What the mission stores reads back the same, with the seed it was read with.
    MapInfoCfgParams stored;
    mission->StoreLayout(&stored);
    ASSERT_EQ(stored.vectors.Length(), DESTROY_LAYOUT_VECTORS);
    EXPECT_EQ(stored.randSeed, mission->seed);
    GMS_DestroyTheBase read;
    read.SetMapInfo(&stored);
    read.GenerateLayout();
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Flat(read.baseCorners[k], mission->baseCorners[k]), 0.0f);
    // A record short of entries is generated instead.
    MapInfoCfgParams shortLayout;
    shortLayout.randSeed = 55;
    // Nine entries are too few for a record, although the corners and the front would be there.
    // The whole record is then passed over, its seed included.
    for (int i = 0; i < 9; ++i)
    {
        auto* v = new SerializableVector3();
        v->value = Vector3(float(i), 0.0f, 0.0f);
        shortLayout.vectors.PushItem(v);
    }
    GMS_DestroyTheBase fromShort, generated;
    fromShort.SetMapInfo(&shortLayout);
    // The same state before both calls, so the mission that refused its record has to arrive at
    // the same seed and centre as the one that had none.
    SeedGlobalRandom(4);
    fromShort.GenerateLayout();
    SeedGlobalRandom(4);
    generated.GenerateLayout();
    EXPECT_NE(fromShort.seed, 55);
    EXPECT_EQ(fromShort.seed, generated.seed);
    EXPECT_EQ(Flat(fromShort.baseCentre, generated.baseCentre), 0.0f);
}

TEST_F(GeneratedDestroyRun, SeededSitesRepeatAndPassTheirHeights)
{
    if (MissionSetUpFailed())
        return;
    GMS_DestroyTheBase* mission = Load();
    ASSERT_NE(mission, nullptr);
    GeoTerrain* terrain = GetScene()->world.terrain;
    ASSERT_NE(terrain, nullptr);
    // Heights below 0 count as 0, so low ground is measured from 0 and not from its real depth.
    auto height = [terrain](float x, float z) { return std::max(0.0f, terrain->GetHeight(x, z)); };
    int found = 0;
    for (uint32_t draw = 1; draw <= 8; ++draw)
    {
        GMS_DestroyTheBase first, second;
        SeedGlobalRandom(draw);
        first.GenerateLayout();
        SeedGlobalRandom(draw);
        second.GenerateLayout();
        EXPECT_EQ(first.seed, second.seed);
        EXPECT_EQ(first.siteCandidate, second.siteCandidate);
        EXPECT_EQ(Flat(first.baseCentre, second.baseCentre), 0.0f);
        EXPECT_EQ(Flat(first.playerStart, second.playerStart), 0.0f);
        EXPECT_EQ(Flat(first.frontPoint, second.frontPoint), 0.0f);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(Flat(first.baseCorners[k], second.baseCorners[k]), 0.0f);
        // No site was found for this draw. That outcome has been compared above, and there is no
        // rectangle to measure.
        if (first.siteCandidate < 0)
            continue;
        ++found;
        const Vector3& c = first.baseCentre;
        // Corner 1 lies across the width and corner 2 along the length. The guns are placed from
        // corner 0 along these two sides.
        EXPECT_NEAR(Flat(first.baseCorners[0], first.baseCorners[1]), 50.0f, 0.01f) << "the width";
        EXPECT_NEAR(Flat(first.baseCorners[0], first.baseCorners[2]), 100.0f, 0.01f) << "the length";
        const float h0 = height(c.x, c.z);
        for (const Vector3& corner : first.baseCorners)
        {
            EXPECT_LE(std::fabs(height(corner.x, corner.z) - h0), DESTROY_SITE_SLOPE);
            const Vector3 middle = (c + corner) * 0.5f;
            EXPECT_LE(std::fabs(height(middle.x, middle.z) - h0), DESTROY_SITE_SLOPE);
        }
    }
    // At least one draw must have found a site, or the checks of size and height would have been
    // skipped throughout.
    EXPECT_GT(found, 0);
}

TEST_F(GeneratedDestroyRun, AHeightDifferenceOfExactlyFiftyPasses)
{
    if (MissionSetUpFailed())
        return;
    GMS_DestroyTheBase* mission = Load();
    ASSERT_NE(mission, nullptr);
    // The search's own bound, from both sides: a site is found with a slope of 50 wherever one is with a
    // slope just above the largest difference the found site has.
    GeoTerrain* terrain = GetScene()->world.terrain;
    auto height = [terrain](float x, float z) { return std::max(0.0f, terrain->GetHeight(x, z)); };
    SeedGlobalRandom(12);
    GMS_DestroyTheBase probe;
    probe.GenerateLayout();
    ASSERT_GE(probe.siteCandidate, 0);
    // Collects the largest of eight differences, four corners and four midpoints against the
    // centre. The sum has to match the search's own arithmetic, because the result is used below
    // as an exact bound.
    float largest = 0.0f;
    const Vector3& c = probe.baseCentre;
    for (const Vector3& corner : probe.baseCorners)
    {
        const Vector3 middle = (c + corner) * 0.5f;
        largest = std::max({largest, std::fabs(height(corner.x, corner.z) - height(c.x, c.z)),
                            std::fabs(height(middle.x, middle.z) - height(c.x, c.z))});
    }
    // With the bound at exactly the largest difference the same site passes; just below it, not.
    struct Case
    {
        float slope;
        bool same;
    };
    // The same number as a bound must let the site through and a thousandth less must not, which
    // shows that the comparison includes the bound itself.
    const Case cases[] = {{largest, true}, {largest - 0.001f, false}};
    for (const Case& k : cases)
    {
        // The search draws its candidates from the generator, so it has to start from the
        // mission's own seed to meet the same candidates again.
        GlobalRandom().Seed(uint64_t(uint32_t(probe.seed)));
        Vector3 centre, corners[4];
        int candidate = -1, angle = -1;
        MissionFindFlatSite(DESTROY_SITE_LENGTH, DESTROY_SITE_WIDTH, k.slope, 0xF, false, centre, corners, candidate,
                            angle);
        // With the tighter bound the search may still succeed elsewhere. Candidate and angle are
        // therefore both compared, and not whether a site was found.
        EXPECT_EQ(candidate == probe.siteCandidate && angle == probe.siteAngle, k.same) << k.slope;
    }
}

TEST_F(DestroyRun, FourGunsGuardsAndWingmen)
{
    if (MissionSetUpFailed())
        return;
    GMS_DestroyTheBase* mission = Load(2);
    ASSERT_NE(mission, nullptr);
    ASSERT_EQ(mission->targets.Length(), DESTROY_TARGETS);
    ASSERT_EQ(mission->targetLifeBars.Length(), DESTROY_TARGETS);
    for (int k = 0; k < DESTROY_TARGETS; ++k)
    {
        GameObject* gun = mission->targets[k];
        EXPECT_EQ(gun->GetTeamId(), 1);
        // Here a gun is a key unit at this difficulty, and the question is asked once for each of
        // the four.
        EXPECT_TRUE(mission->IsKeyUnit(gun));
        // Drill set 2, difficulty 1: 20 x 12 x 2.
        EXPECT_NEAR(gun->GetMaxLife(), gun->GetDefinition()->maxLife * 480.0f, 0.01f);
        // The guns stand at 0.2 and 0.5 of the sides. Gun 0 is near corner 0, and gun 3, at 0.5
        // and 0.5, stands in the middle of the site.
        const int i = k / 2, j = k % 2;
        const Vector3 a = mission->baseCorners[1] - mission->baseCorners[0];
        const Vector3 b = mission->baseCorners[2] - mission->baseCorners[0];
        const Vector3 expected = mission->baseCorners[0] + a * (0.2f + 0.3f * i) + b * (0.2f + 0.3f * j);
        EXPECT_LT(Flat(gun->GetPosition(), expected), 0.01f) << k;
    }
    EXPECT_EQ(mission->wingmen.Length(), 2);
    for (GameObject* wingman : mission->wingmen)
    {
        EXPECT_EQ(wingman->GetTeamId(), 0);
        EXPECT_TRUE(mission->ShouldRespawn(wingman));
        // Wingmen wait 10 s before they come back, while the player, checked below, waits 3.
        EXPECT_FLOAT_EQ(mission->GetRespawnDelay(wingman), 10.0f);
        EXPECT_LT(Flat(wingman->GetPosition(), mission->playerStart), 80.0f);
    }
    EXPECT_EQ(mission->ambushTypes.Length(), 6);
    EXPECT_FLOAT_EQ(mission->GetPlayerLifeScale(), 1.0f);
    EXPECT_FALSE(mission->ShouldRemove(mode->GetPlayerObject()));
    EXPECT_FLOAT_EQ(mission->GetRespawnDelay(mode->GetPlayerObject()), 3.0f);
}

TEST_F(DestroyRun, TargetsFallInAnyOrderAndOnlyTheLastWins)
{
    if (MissionSetUpFailed())
        return;
    // Three orders, so that guns leave from the front, the middle and the end of the list.
    const int orders[][4] = {{0, 1, 2, 3}, {3, 1, 0, 2}, {2, 3, 1, 0}};
    for (const auto& order : orders)
    {
        if (mode)
            Unload();
        GMS_DestroyTheBase* mission = Load();
        ASSERT_NE(mission, nullptr);
        mission->phase = DESTROY_PHASE_FIGHTING;
        GameObject* guns[4];
        // The pointers are copied first, because the mission's list shrinks and shifts with each
        // kill and its indices would no longer name the same guns.
        for (int k = 0; k < 4; ++k)
            guns[k] = mission->targets[k];
        for (int n = 0; n < 4; ++n)
        {
            GameObject* gun = guns[order[n]];
            mission->OnObjectKilled(gun);
            // The mode reports the wreck again until it is gone: counted once.
            mission->OnObjectKilled(gun);
            // After kill n, counted from 0, 3 - n guns are left, and the bars must shrink in step
            // with them. The fourth kill empties both lists and brings the victory.
            EXPECT_EQ(mission->targets.Length(), 3 - n);
            EXPECT_EQ(mission->targetLifeBars.Length(), 3 - n);
            EXPECT_EQ(mission->phase == DESTROY_PHASE_VICTORY, n == 3) << n;
        }
        // The win follows ten seconds later.
        EXPECT_EQ(Said(DESTROY_TEXT_DESTROYED), 1);
        EXPECT_TRUE(mode->GetPlayerObject()->IsInvulnerable());
        // Once the victory is reached, voices are held back for the rest of the mission.
        EXPECT_FALSE(mission->CanPlayVoice());
        Wait(mission, 9.5f);
        EXPECT_FALSE(mission->IsFinished());
        Wait(mission, 1.0f);
        EXPECT_TRUE(mission->IsFinished());
        EXPECT_EQ(mission->GetResult(), MISSION_RESULT_WON);
    }
}

TEST_F(DestroyRun, MessagesKeepTheirCooldowns)
{
    if (MissionSetUpFailed())
        return;
    GMS_DestroyTheBase* mission = Load();
    ASSERT_NE(mission, nullptr);
    mission->phase = DESTROY_PHASE_FIGHTING;
    // Keeps the waves away during this test, so their messages and units don't mix with the ones
    // counted here.
    mission->nextWaveTime = 1000.0f;
    mission->waveTimer = -1000.0f;
    // 1317 once, as the reinforcement time passes 290.
    mission->reinforcementTime = 290.0f + FrameTime * 1.5f;
    Wait(mission, 2.0f);
    EXPECT_EQ(Said(DESTROY_TEXT_REINFORCEMENTS), 1);
    // 1301 at most once per 45 s however often the wingmen come back.
    ASSERT_EQ(mission->wingmen.Length(), 2);
    mission->messageCooldown = 0.0f;
    int shown = 0;
    // A wingman returns every second for 100 seconds. The text may come at the start and after
    // about 45 and 90 s, and a fourth would need 135 s. Requests turned down in between must not
    // lengthen the cooldown.
    for (int second = 0; second < 100; ++second)
    {
        mission->OnObjectEnabled(mission->wingmen[second % 2]);
        Wait(mission, 1.0f);
        shown = Said(DESTROY_TEXT_WINGMAN_BACK);
    }
    EXPECT_EQ(shown, 3) << "at 0, about 45 and about 90 s";
}

TEST_F(DestroyRun, TheClearingTakesWhatStandsInTheGrownSite)
{
    if (MissionSetUpFailed())
        return;
    GMS_DestroyTheBase* mission = Load();
    ASSERT_NE(mission, nullptr);
    const Vector3 c = mission->baseCentre;
    // The centre and 1.2 times the corner's offset lie inside the grown site, and 1.4 times lies
    // outside. That gives two removals out of three.
    const float alongs[] = {0.0f, 1.2f, 1.4f};
    EnvPropsLayer props;
    MapEditor registry;
    for (float along : alongs)
    {
        const Vector3 at = c + (mission->baseCorners[3] - c) * along;
        auto* prop = new EnvObjectDef();
        prop->position = at;
        props.instances.Add(prop);
        auto* def = new ObjectDef();
        def->SetPosition(at);
        // All bits set, so the definition belongs to whichever mode is running and may be cleared.
        def->spawnMask = 0xFFFFFFFFu;
        registry.AddDef(def);
    }
    // A definition for other modes only stays.
    auto* other = new ObjectDef();
    other->SetPosition(c);
    // No bit set, so it shares none with the running mode. It stands in the very centre and must
    // still keep its mark to spawn.
    other->spawnMask = 0u;
    registry.AddDef(other);
    int removed = 0, cleared = 0;
    mission->ClearSite(&props, &registry, &removed, &cleared);
    EXPECT_EQ(removed, 2);
    // Definitions are matched against the mode's mask. If that mask is 0, nothing can match and
    // none is cleared.
    EXPECT_EQ(cleared, mode->GetModeMask() != 0 ? 2 : 0);
    EXPECT_TRUE(other->spawnAtStart);
    // The runway: 300 out along the side direction, 200 back and 400 ahead.
    const Vector3 a = mission->frontPoint - c;
    const float al = std::hypot(a.x, a.z);
    ASSERT_GT(al, 0.0f);
    // The side direction points away from the map's centre, which is the origin, so its dot
    // product with the base's position is positive.
    const float side = mission->sideDirection.x * c.x + mission->sideDirection.z * c.z;
    EXPECT_GT(side, 0.0f);
    // From corner 0 the point goes 300 along the side direction and then 200 against the unit
    // vector from the centre to the front. The second coordinate carries the ground's z.
    const Vector2 expected0(mission->baseCorners[0].x + mission->sideDirection.x * 300.0f - a.x / al * 200.0f,
                            mission->baseCorners[0].z + mission->sideDirection.z * 300.0f - a.z / al * 200.0f);
    EXPECT_NEAR(mission->runwayPoints[0].x, expected0.x, 0.01f);
    EXPECT_NEAR(mission->runwayPoints[0].y, expected0.y, 0.01f);
}

TEST_F(DestroyRun, DestroyingTheFourGunsWinsTheDrill)
{
    if (MissionSetUpFailed())
        return;
    GMS_DestroyTheBase* mission = Load();
    ASSERT_NE(mission, nullptr);
    // The player has to outlive the whole run, because this test is about the guns and the
    // victory.
    mode->GetPlayerObject()->SetInvulnerable(true);
    for (int i = 0; i < 24 * 8 && mission->phase != DESTROY_PHASE_FIGHTING; ++i)
        Step();
    ASSERT_EQ(mission->phase, DESTROY_PHASE_FIGHTING);
    // A while of fighting: the first wave comes.
    for (int i = 0; i < 24 * 25; ++i)
        Step();
    EXPECT_GE(mission->wavesSent, 1);
    // The guns are artillery pieces, which burn for 12 s before they count as killed and leave the list.
    const int rounds = 24 * (10 + static_cast<int>(kArtileryDeathTime) + 1);
    for (int round = 0; round < rounds && !mission->targets.IsEmpty(); ++round)
    {
        // Only guns still alive are hit, so those already burning can run out their time. The list
        // itself shrinks later, in Step.
        for (GameObject* gun : mission->targets)
            if (gun->GetState() == GAMEOBJECT_ALIVE)
                gun->ApplyDamage(gun->GetMaxLife() * 2.0f + 1.0f);
        Step();
    }
    ASSERT_TRUE(mission->targets.IsEmpty());
    EXPECT_EQ(mission->phase, DESTROY_PHASE_VICTORY);
    // Counted from the step in which the last gun left the list, so the steps measure the delay
    // between victory and the end of the match.
    int steps = 0;
    for (; steps < 24 * 12 && mode->GetMatchState() != MATCH_STATE_OVER; ++steps)
        Step();
    EXPECT_EQ(mode->GetMatchState(), MATCH_STATE_OVER);
    EXPECT_EQ(mission->GetResult(), MISSION_RESULT_WON);
    EXPECT_NEAR(steps / 24.0f, 10.0f, 0.5f);
    EXPECT_GE(mode->GetStoredDrillStatus(), 1);
}

TEST_F(DestroyRun, AGunRemovedUnkilledLeavesTheListWithoutCounting)
{
    if (MissionSetUpFailed())
        return;
    GMS_DestroyTheBase* mission = Load();
    ASSERT_NE(mission, nullptr);
    mission->phase = DESTROY_PHASE_FIGHTING;
    GameObject* first = mission->targets[0];
    GameObject* second = mission->targets[1];
    // The removal comes without a kill before it. The gun and its bar leave at the same index, so
    // the remaining bars still track their own guns.
    mission->OnObjectRemoved(first);
    ASSERT_EQ(mission->targets.Length(), 3);
    EXPECT_EQ(mission->targets[0], second) << "the order kept";
    EXPECT_EQ(mission->targetLifeBars.Length(), 3);
    EXPECT_EQ(mission->targetLifeBars[0]->tracked, second);
    // Its kill reported afterwards counts nothing either.
    mission->OnObjectKilled(first);
    EXPECT_EQ(mission->targets.Length(), 3);
    EXPECT_EQ(mission->phase, DESTROY_PHASE_FIGHTING);
}
