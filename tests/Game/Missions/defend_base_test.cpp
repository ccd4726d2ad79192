// The base defence played headless on the drill ground ("sample_convoy", navigation over the whole 2000-unit
// ground): the site from a seed or a stored layout, the clearing, the guns and their life, key units, the
// countdown message, the loss of the base and its hold, and whole seeded runs to victory and defeat. Needs
// the build folder's data.
#include "Game/Configs/MapInfoCfg.h"
#include "Game/GameHUD/HudLifeBar.h"
#include "Game/GameMap/Script/defs/DeathTankDef.h"
#include "Game/GameModes/GameModeScripted.h"
#include "Game/GameObjects/GroundCanonObject.h"
#include "Game/Missions/GMS_DefendTheBase.h"
#include "MissionLines.h"
#include "MissionUnits.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/EnvPropsLayer.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/GroundAssets/ProceduralForest/ProceduralForest.h"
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
// Filled by RecordVoice with the category of each random voice line. Load empties it once the
// mission is up, so a test counts what is spoken during its own steps and not what the load said.
std::vector<int> g_voices;
// Must keep the parameter list that SetPlayRandomVoiceLine expects. The speaker and the numbers
// are dropped, because the tests ask which category was played and how often.
void RecordVoice(int category, GameObject*, float, int, float) { g_voices.push_back(category); }

// Takes height into account, unlike Distance2D, so a result of exactly 0 means that two points
// agree in x, y and z.
float Distance3D(const Vector3& a, const Vector3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}
int Count(const std::vector<int>& lines, int id)
{
    int n = 0;
    for (int line : lines)
        n += line == id ? 1 : 0;
    return n;
}

// Fixture for the tests on the stored layout. SetUp picks the map and Load starts the mission on
// it, then installs the recorders. Wait drives the mission's Update alone, without the mode's
// Step, so timers can be tested apart from a running battle.
class DefendRun : public MissionRunFixture<GameModeScripted>
{
protected:
    // Layout() is virtual and SetUp runs after construction, so a derived fixture's override
    // decides here which map is used.
    void SetUp() override { SetUpMission(Layout() ? "sample_drill_defend_layout" : "sample_drill_defend"); }
    void TearDown() override
    {
        // The voice hooks are plain function pointers that outlive a test. They are taken back
        // before the base class tears the mission down, so nothing said from then on reaches the
        // recorders.
        SetPlayTextVoiceLine(nullptr);
        SetPlayRandomVoiceLine(nullptr);
        MissionRunFixture<GameModeScripted>::TearDown();
    }
    virtual bool Layout() const { return true; }
    GMS_DefendTheBase* Load(int drillSet = 1, float difficulty = 1.0f)
    {
        // The same switch that chose the map in SetUp chooses the record here. A null path means
        // no stored layout, and the mission then has to generate its site.
        const bool layout = Layout();
        auto* mission = LoadMission<GMS_DefendTheBase>(MISSION_KIND_DEFEND_THE_BASE,
                                                       layout ? "data/missions/sample_drill_defend_layout.cfg" : nullptr,
                                                       drillSet, 2, nullptr, difficulty);
        // The order matters: the lists are emptied after the load and before the recorders go in,
        // so every test starts from zero counts.
        g_lines.clear();
        g_voices.clear();
        SetPlayTextVoiceLine(&RecordLine);
        SetPlayRandomVoiceLine(&RecordVoice);
        return mission;
    }
    // Runs the mission's own step the given seconds.
    void Wait(GMS_DefendTheBase* mission, float seconds)
    {
        // The time is rounded up to whole frames. At 24 steps a second 9.5 s is 228 updates and
        // 19.9 s is 478, so checks near a limit leave some room on both sides.
        for (float t = 0.0f; t < seconds; t += FrameTime)
            mission->Update();
    }
    // A stored layout whose corners stand `distance` from the centre (45 degrees apart from the axes).
    static void FillLayout(MapInfoCfgParams& params, float distance, int entries)
    {
        params.randSeed = 31;
        params.start = Vector3(-20.0f, 20.0f, -20.0f);
        params.end = Vector3(-10.0f, 20.0f, -10.0f);
        // A corner offset has d along both x and z, so its length is d times the root of 2. For a
        // distance of 80, d is about 56.57 and the corner stands 80 from the centre.
        const float d = distance / std::sqrt(2.0f);
        const Vector3 corners[4] = {{d, 0, d}, {d, 0, -d}, {-d, 0, d}, {-d, 0, -d}};
        // The order is the record's format: entries 0 to 3 are corners, 4 to 7 the strip's points,
        // 8 the front and 9 the outward direction. The strip is read from x and y, so entry 4
        // becomes (304, 40) and entry 7 becomes (307, 70). Fewer entries cut the record off from
        // its end.
        for (int i = 0; i < entries; ++i)
        {
            auto* v = new SerializableVector3();
            if (i < 4)
                v->value = params.start + corners[i];
            else if (i < 8)
                v->value = Vector3(300.0f + i, 10.0f * i, 0.0f);
            else if (i == 8)
                v->value = params.start + Vector3(d, 0, 0);
            else
                v->value = Vector3(1.0f, 0.0f, 0.0f);
            params.vectors.PushItem(v);
        }
    }
};

// Runs the same fixture without a stored record, so the loaded mission has to search for its site.
class GeneratedDefendRun : public DefendRun
{
protected:
    bool Layout() const override { return false; }
};
} // namespace

TEST_F(DefendRun, AStoredLayoutIsReadWithItsCornersFiftyFromTheCentre)
{
    if (MissionSetUpFailed())
        return;
    GMS_DefendTheBase* mission = Load();
    ASSERT_NE(mission, nullptr);
    ASSERT_NE(mission->mapInfo, nullptr);
    EXPECT_EQ(mission->seed, mission->mapInfo->randSeed) << "the stored seed is the mission's";
    for (const Vector3& corner : mission->corners)
        EXPECT_NEAR(Distance3D(corner, mission->baseCentre), DEFENCE_STORED_CORNER, 0.01f);
    // The map's wall and crate stood inside the clearing: the load took them away.
    MapDocument* document = mode->GetMapDocument();
    ASSERT_NE(document, nullptr);
    ASSERT_NE(document->props, nullptr);
    EXPECT_EQ(WallsAndCrates(*document->props), 0);
    // Corners 80 from the centre load at 50, along their own directions; too short a record is generated.
    struct Case
    {
        float distance;
        int entries;
        bool stored;
    };
    // Ten entries make a full record. The first two cases show corners being pulled in from 80 and
    // pushed out from 30, and the third lacks nothing but the outward direction, so the limit is
    // tested one entry below a full record.
    const Case cases[] = {{80.0f, 10, true}, {30.0f, 10, true}, {80.0f, 9, false}, {80.0f, 2, false}};
    for (const Case& c : cases)
    {
        MapInfoCfgParams layout;
        FillLayout(layout, c.distance, c.entries);
        // These missions are not started by the mode. They choose their site on the scene that the
        // loaded mission has already set up, which is why Load comes first.
        GMS_DefendTheBase read, generated;
        read.SetMapInfo(&layout);
        // Both missions start from the same generator state. If the record is refused, the first
        // must draw exactly what the one without a record draws, and that makes the two sites
        // comparable.
        SeedGlobalRandom(5);
        read.ChooseBaseSite();
        SeedGlobalRandom(5);
        generated.ChooseBaseSite();
        if (c.stored)
        {
            EXPECT_EQ(read.seed, 31);
            EXPECT_EQ(Distance3D(read.baseCentre, layout.start), 0.0f);
            EXPECT_EQ(Distance3D(read.playerSpawn, layout.end), 0.0f);
            for (int k = 0; k < 4; ++k)
            {
                EXPECT_NEAR(Distance3D(read.corners[k], read.baseCentre), 50.0f, 0.01f) << c.distance << " " << k;
                // The dot product divided by both lengths is the cosine of the angle between the
                // old and new offset, so 1 means the same direction. For 80 the offsets have
                // lengths 80 and 50, and a dot product of 4000 over 80 x 50 gives 1.
                const Vector3 was = layout.vectors.At(k)->value - layout.start;
                const Vector3 now = read.corners[k] - read.baseCentre;
                EXPECT_NEAR((was.x * now.x + was.z * now.z) / (c.distance * 50.0f), 1.0f, 1e-4f) << "same direction";
            }
            EXPECT_EQ(read.strip[0].x, 304.0f);
            EXPECT_EQ(read.strip[3].y, 70.0f);
            EXPECT_EQ(read.outward.x, 1.0f);
        }
        else
        {
            // Generated seeds run from 2 to 101, so 31 could come up by chance. The check relies
            // on the fixed global seed 5 above; changing that seed may need a different stored
            // one.
            EXPECT_NE(read.seed, 31) << c.entries << " entries: generated";
            EXPECT_EQ(read.seed, generated.seed);
            EXPECT_EQ(Distance3D(read.baseCentre, generated.baseCentre), 0.0f);
        }
    }
    // What the mission stores reads back the same.
    MapInfoCfgParams stored;
    mission->StoreLayout(&stored);
    ASSERT_EQ(stored.vectors.Length(), DEFENCE_LAYOUT_VECTORS);
    GMS_DefendTheBase again;
    again.SetMapInfo(&stored);
    again.ChooseBaseSite();
    EXPECT_EQ(again.seed, mission->seed);
    for (int k = 0; k < 4; ++k)
    {
        // Reading brings the corners to their distance from the centre again, which may change the
        // last digits, so they get a small tolerance. The strip, front and outward direction must
        // come back unchanged.
        EXPECT_LT(Distance3D(again.corners[k], mission->corners[k]), 0.001f);
        EXPECT_EQ(again.strip[k].x, mission->strip[k].x);
        EXPECT_EQ(again.strip[k].y, mission->strip[k].y);
    }
    EXPECT_EQ(Distance3D(again.front, mission->front), 0.0f);
    EXPECT_EQ(Distance3D(again.outward, mission->outward), 0.0f);
}

TEST_F(GeneratedDefendRun, SeededSitesRepeatAndLieFlat)
{
    if (MissionSetUpFailed())
        return;
    GMS_DefendTheBase* mission = Load();
    ASSERT_NE(mission, nullptr);
    ASSERT_TRUE(mode->GetNavigation() && mode->GetNavigation()->IsLoaded());
    GeoTerrain* terrain = GetScene()->world.terrain;
    ASSERT_NE(terrain, nullptr);
    // Ground below 0 counts as 0. With a centre at height 10 and a corner at -60 the difference is
    // 10 and not 70, so such a corner passes the bound.
    auto height = [terrain](float x, float z) { return std::max(0.0f, terrain->GetHeight(x, z)); };
    int found = 0;
    for (uint32_t draw = 1; draw <= 8; ++draw)
    {
        // Two missions from the same global seed must agree in everything they choose. Any draw or
        // state that doesn't come from the generator would show up as a difference here.
        GMS_DefendTheBase first, second;
        SeedGlobalRandom(draw);
        first.ChooseBaseSite();
        first.ComputeStrip();
        SeedGlobalRandom(draw);
        second.ChooseBaseSite();
        second.ComputeStrip();
        EXPECT_EQ(first.seed, second.seed);
        // The seed is a draw modulo 100 plus 2, which gives 2 to 101.
        EXPECT_GE(first.seed, 2);
        EXPECT_LE(first.seed, 101);
        EXPECT_EQ(first.siteCandidate, second.siteCandidate);
        EXPECT_EQ(Distance3D(first.baseCentre, second.baseCentre), 0.0f) << draw;
        EXPECT_EQ(Distance3D(first.playerSpawn, second.playerSpawn), 0.0f) << draw;
        EXPECT_EQ(Distance3D(first.front, second.front), 0.0f);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(Distance3D(first.corners[k], second.corners[k]), 0.0f);
        // A negative candidate means that the search found no flat place. Such a result must
        // repeat as well, so the comparisons above come first and just the checks of the square
        // are passed over.
        if (first.siteCandidate < 0)
            continue;
        ++found;
        // The square: 80 units a side, its corners and three midpoints within 50 of the centre's height.
        const Vector3& c = first.baseCentre;
        // Corners 1 and 2 are the neighbours of corner 0 and corner 3 lies opposite it, at 80
        // times the root of 2, about 113.1. The gun places and the front rely on this numbering.
        EXPECT_NEAR(Distance2D(first.corners[0], first.corners[1]), 80.0f, 0.01f);
        EXPECT_NEAR(Distance2D(first.corners[0], first.corners[2]), 80.0f, 0.01f);
        EXPECT_NEAR(Distance2D(first.corners[0], first.corners[3]), 80.0f * std::sqrt(2.0f), 0.01f);
        const float h0 = height(c.x, c.z);
        for (const Vector3& corner : first.corners)
        {
            EXPECT_LE(std::fabs(height(corner.x, corner.z) - h0), DEFENCE_SITE_SLOPE);
            const Vector3 middle = (c + corner) * 0.5f;
            EXPECT_LE(std::fabs(height(middle.x, middle.z) - h0), DEFENCE_SITE_SLOPE + 0.01f);
        }
        // The front is between corners 0 and 1; outward faces away from the map's centre.
        EXPECT_LT(Distance2D(first.front, (first.corners[0] + first.corners[1]) * 0.5f), 0.001f);
        // The ground's centre is the origin, so the base's own position is also the direction away
        // from it. A positive dot product means that outward points to the same side.
        EXPECT_GT(first.outward.x * c.x + first.outward.z * c.z, 0.0f);
        EXPECT_NEAR(std::hypot(first.outward.x, first.outward.z), 1.0f, 1e-4f);
        // The player starts near the base (10 along x and z, scattered by up to 6, snapped by up to 5).
        EXPECT_LT(Distance2D(first.playerSpawn, c), 40.0f);
    }
    // Without this the loop could pass having skipped the geometry for all eight draws.
    EXPECT_GT(found, 0) << "the drill ground has flat places";
}

TEST_F(GeneratedDefendRun, TheSiteCountsItsDrawsAsTheSearchDescribes)
{
    if (MissionSetUpFailed())
        return;
    GMS_DefendTheBase* mission = Load();
    ASSERT_NE(mission, nullptr);
    // The search runs first because the count by hand needs to know which candidate it took. The
    // generator is then set back to 77 and its draws are repeated one by one.
    SeedGlobalRandom(77);
    GMS_DefendTheBase generated;
    generated.ChooseBaseSite();

    // By hand: the seed, then 100 candidates of two draws each, then the player's three.
    SeedGlobalRandom(77);
    const int seed = int(GlobalRandom().NextU32() % 100u) + 2;
    // The generator is seeded anew with the small seed, so the rest of the site depends on that
    // number alone. This is what lets a mission be repeated from its seed.
    GlobalRandom().Seed(uint64_t(uint32_t(seed)));
    GeoTerrain* terrain = GetScene()->world.terrain;
    const float w = terrain->GetBounds().half.x, d = terrain->GetBounds().half.z;
    Vector3 first;
    // The loop doesn't stop at the chosen candidate. The search also draws for the full number of
    // candidates, so the draws that follow stay in the same place whichever candidate wins.
    for (int i = 0; i < DEFENCE_SITE_CANDIDATES; ++i)
    {
        const float x = MissionSigned(GlobalRandom().NextU64()) * w;
        const float z = MissionSigned(GlobalRandom().NextU64()) * d;
        Vector3 snapped;
        // The candidate is compared after snapping to the navigation mesh, since the base's centre
        // is the snapped point and not the drawn one.
        GMScript::SnapToNavMesh(5.0f, Vector3(x, 0.0f, z), snapped);
        if (i == generated.siteCandidate)
            first = snapped;
    }
    EXPECT_EQ(generated.seed, seed);
    ASSERT_GE(generated.siteCandidate, 0);
    EXPECT_EQ(Distance2D(generated.baseCentre, first), 0.0f);
    // The player's three draws follow the candidates' two hundred, and nothing else is drawn.
    GlobalRandom().NextU64();
    GlobalRandom().NextU64();
    GlobalRandom().NextU64();
    // The generator's state serves as a fingerprint of the number of draws: one draw more or less
    // in ChooseBaseSite would leave another state.
    const uint64_t expected = GlobalRandom().GetS0();
    SeedGlobalRandom(77);
    GMS_DefendTheBase again;
    again.ChooseBaseSite();
    EXPECT_EQ(GlobalRandom().GetS0(), expected);
}

TEST_F(DefendRun, FourGunsStandInTheSquareWithTheirLife)
{
    if (MissionSetUpFailed())
        return;
    struct Case
    {
        int set;
        float difficulty;
        float factor; // of the definition's maximum life
    };
    // The factors fit 420 x set x (2 - difficulty), with set 0 counted as 1. Set 3 at 0.5 gives
    // 420 x 3 x 1.5 = 1890, and set 2 at 0 gives 420 x 2 x 2 = 1680.
    const Case cases[] = {{3, 0.5f, 1890.0f}, {1, 1.0f, 420.0f}, {2, 0.0f, 1680.0f}, {0, 1.0f, 420.0f}};
    for (const Case& c : cases)
    {
        // From the second case on a mission is still loaded, and it has to go before the next one
        // is started.
        if (mode)
            Unload();
        GMS_DefendTheBase* mission = Load(c.set, c.difficulty);
        ASSERT_NE(mission, nullptr);
        ASSERT_EQ(mission->guns.Length(), DEFENCE_GUNS) << c.set;
        ASSERT_EQ(mission->gunBars.Length(), DEFENCE_GUNS);
        EXPECT_EQ(mission->lastGun, mission->guns[3]);
        for (int n = 0; n < DEFENCE_GUNS; ++n)
        {
            GameObject* gun = mission->guns[n];
            ASSERT_NE(gun->GetDefinition(), nullptr);
            EXPECT_NEAR(gun->GetMaxLife(), gun->GetDefinition()->maxLife * c.factor, 0.01f) << c.set << " " << n;
            EXPECT_EQ(gun->GetLife(), gun->GetMaxLife());
            EXPECT_FALSE(gun->IsInvulnerable());
            EXPECT_EQ(gun->GetTeamId(), 0);
            // CharToWideDup hands over an array that the caller must release with delete[]. The
            // comparison makes its own copies first.
            char16_t* name = CharToWideDup(("HVT " + std::to_string(n)).c_str());
            EXPECT_EQ(std::u16string(gun->GetName()), std::u16string(name));
            delete[] name;
            // The guns and their life bars are parallel lists: bar n belongs to gun n, so whatever
            // removes a gun must remove the bar at the same index.
            EXPECT_EQ(mission->gunBars[n]->tracked, gun);
            // Inside the square, at 0.2 and 0.6 of its sides.
            const int i = n / 2, j = n % 2;
            const Vector3 expected = mission->corners[0] + (mission->corners[1] - mission->corners[0]) * (0.2f + 0.4f * i) +
                                     (mission->corners[2] - mission->corners[0]) * (0.2f + 0.4f * j);
            EXPECT_LT(Distance2D(gun->GetPosition(), expected), 0.01f);
        }
        // Four guns are defended, but one protected unit is reported, and with the guns untouched
        // that is the first in the list.
        EXPECT_EQ(mission->GetProtectedCount(), 1);
        EXPECT_EQ(mission->GetProtectedUnit(0), mission->guns[0]);
        EXPECT_FLOAT_EQ(mission->GetProtectedLifeFraction(0), 1.0f);
        // The two allies defend the base; the objective is set.
        EXPECT_EQ(mission->teamZeroUnits.Length(), 2);
        EXPECT_EQ(mode->GetObjectives().Length(), 1);
        EXPECT_EQ(mission->ambushTypes.Length(), 6);
    }
}

TEST_F(DefendRun, KeyGunsFollowTheDifficulty)
{
    if (MissionSetUpFailed())
        return;
    GMS_DefendTheBase* mission = Load();
    ASSERT_NE(mission, nullptr);
    ASSERT_FALSE(mission->guns.IsEmpty());
    GameObject* gun = mission->guns[0];
    // The player and a null object must be answered with false, whatever the difficulty.
    EXPECT_FALSE(mission->IsKeyUnit(mode->GetPlayerObject()));
    EXPECT_FALSE(mission->IsKeyUnit(nullptr));
    struct Case
    {
        float difficulty;
        int every;
    };
    // The divisors fit 6 x (1 - difficulty), kept at 1 or more: 0 gives 6, 0.5 gives 3, and 0.9
    // gives 0.6, which ends as 1. At 1 every question about a gun is answered with yes.
    const Case cases[] = {{1.0f, 1}, {0.0f, 6}, {0.5f, 3}, {0.9f, 1}};
    for (const Case& c : cases)
    {
        mission->SetDifficulty(c.difficulty);
        // IsKeyUnit rolls anew whenever it is asked, so the same gun may be key once and not the
        // next time. The expected count repeats those rolls from the same seed, one 32-bit draw a
        // question, key when the remainder is 0.
        SeedGlobalRandom(123);
        int expected = 0;
        for (int i = 0; i < 600; ++i)
            expected += GlobalRandom().NextU32() % uint32_t(c.every) == 0 ? 1 : 0;
        SeedGlobalRandom(123);
        int key = 0;
        for (int i = 0; i < 600; ++i)
            key += mission->IsKeyUnit(gun) ? 1 : 0;
        EXPECT_EQ(key, expected) << c.difficulty;
        if (c.every == 1)
        {
            EXPECT_EQ(key, 600);
        }
        if (c.every == 6)
        {
            // One in six of 600 questions is 100 on average; the wide range catches a wrong
            // divisor without depending on the exact seed.
            EXPECT_GT(key, 60);
            EXPECT_LT(key, 140);
        }
    }
}

TEST_F(DefendRun, TheCountdownMessageShowsOnceBelow290)
{
    if (MissionSetUpFailed())
        return;
    GMS_DefendTheBase* mission = Load();
    ASSERT_NE(mission, nullptr);
    // Setting the phase by hand skips the introduction, so the countdown starts from the value
    // given below.
    mission->phase = DEFENCE_PHASE_DEFENCE;
    mission->waveTime = 1000.0f; // no waves or raids in the way
    mission->raidTime = -1000.0f;
    // Two and a half frames above the mark: the first two updates leave 1.5 and 0.5 frames, and
    // the third crosses to half a frame below. The half frame keeps rounding from deciding which
    // step crosses.
    mission->countdown = 290.0f + FrameTime * 2.5f;
    mission->Update();
    mission->Update();
    EXPECT_EQ(Count(g_lines, DEFENCE_TEXT_COUNTDOWN), 0) << mission->countdown;
    mission->Update();
    EXPECT_LT(mission->countdown, 290.0f);
    EXPECT_EQ(Count(g_lines, DEFENCE_TEXT_COUNTDOWN), 1);
    Wait(mission, 3.0f);
    EXPECT_EQ(Count(g_lines, DEFENCE_TEXT_COUNTDOWN), 1);
    // From exactly 290 it shows in the first step.
    g_lines.clear();
    // The crossing includes its upper end: a countdown that stood at exactly 290 before the step
    // and is below it afterwards counts as passing the mark.
    mission->countdown = 290.0f;
    mission->Update();
    EXPECT_EQ(Count(g_lines, DEFENCE_TEXT_COUNTDOWN), 1);
}

TEST_F(DefendRun, TheLastGunFoundByTheStepLosesTheBaseWithText)
{
    if (MissionSetUpFailed())
        return;
    GMS_DefendTheBase* mission = Load();
    ASSERT_NE(mission, nullptr);
    mission->phase = DEFENCE_PHASE_DEFENCE;
    mission->waveTime = 1000.0f;
    mission->raidTime = -1000.0f;
    ASSERT_EQ(mission->guns.Length(), 4);
    // Three guns fall and leave: the base still stands.
    for (int k = 0; k < 3; ++k)
    {
        // The list closes up when a gun leaves, so the next one to fall is again at index 0.
        GameObject* gun = mission->guns[0];
        gun->SetLife(0.0f);
        mission->OnObjectKilled(gun);
        // This question also changes the mission. The first time it is asked about a fallen gun it
        // answers no, and the gun leaves the guns and the life bars.
        EXPECT_FALSE(mission->ShouldRemove(gun));
        mission->Update();
    }
    ASSERT_EQ(mission->guns.Length(), 1);
    EXPECT_EQ(mission->gunBars.Length(), 1);
    EXPECT_EQ(mission->phase, DEFENCE_PHASE_DEFENCE);
    EXPECT_FALSE(mission->IsFinished());
    // The mission's own step finds the last one at 0.
    GameObject* last = mission->guns[0];
    last->SetLife(0.0f);
    // No kill has been reported for this gun. The update itself has to notice that the last gun
    // has no life left, and this path speaks the text and the voice line.
    mission->Update();
    EXPECT_EQ(mission->phase, DEFENCE_PHASE_LOST);
    // The loss has two texts and one of them is chosen, so the test checks their sum and not a
    // particular one.
    EXPECT_EQ(Count(g_lines, DEFENCE_TEXT_LOST_A) + Count(g_lines, DEFENCE_TEXT_LOST_B), 1);
    EXPECT_EQ(Count(g_voices, DEFENCE_VOICE_LOST), 1);
    // The mode's kill report afterwards changes nothing.
    mission->OnObjectKilled(last);
    EXPECT_EQ(Count(g_lines, DEFENCE_TEXT_LOST_A) + Count(g_lines, DEFENCE_TEXT_LOST_B), 1);
    // The loss is held for ten seconds before the mission reports its end. At 9.5 s it must still
    // run, and at 10.5 s it must have finished.
    Wait(mission, 9.5f);
    EXPECT_FALSE(mission->IsFinished());
    Wait(mission, 1.0f);
    EXPECT_TRUE(mission->IsFinished());
    EXPECT_EQ(mission->GetResult(), MISSION_RESULT_FAILED);
}

TEST_F(DefendRun, TheLastGunReportedByTheModeLosesTheBaseSilently)
{
    if (MissionSetUpFailed())
        return;
    GMS_DefendTheBase* mission = Load();
    ASSERT_NE(mission, nullptr);
    mission->phase = DEFENCE_PHASE_DEFENCE;
    // Shortens the list through the side effect of ShouldRemove, without any kill being reported.
    // The loop ends because the gun at the front leaves the list each time.
    while (mission->guns.Length() > 1)
        mission->ShouldRemove(mission->guns[0]);
    GameObject* last = mission->guns[0];
    const Vector3 stood = last->GetPosition();
    last->SetLife(0.0f);
    // Here the kill report comes before any update has seen the gun at 0. The base is lost just
    // the same, but without a text.
    mission->OnObjectKilled(last);
    EXPECT_EQ(mission->phase, DEFENCE_PHASE_LOST);
    EXPECT_EQ(Count(g_lines, DEFENCE_TEXT_LOST_A) + Count(g_lines, DEFENCE_TEXT_LOST_B), 0);
    EXPECT_EQ(mission->fallenGun, last);
    // The mode removes the gun a step later: the sinking goes on on the kept transform.
    EXPECT_FALSE(mission->ShouldRemove(last));
    EXPECT_TRUE(mission->ShouldRemove(last));
    mission->OnObjectRemoved(last);
    // The pointer has to be cleared on removal, as the object may no longer exist afterwards. From
    // here on the mission works with the transform it kept.
    EXPECT_EQ(mission->fallenGun, nullptr);
    mission->Update();
    mission->Update();
    // Two updates after the removal the kept transform lies 2 units below where the gun stood, so
    // the sinking doesn't need the object.
    EXPECT_NEAR(mission->fallenTransform.GetTranslation().y, stood.y - 2.0f, 0.01f);
    Wait(mission, 9.5f);
    EXPECT_FALSE(mission->IsFinished());
    Wait(mission, 1.0f);
    EXPECT_TRUE(mission->IsFinished());
    EXPECT_EQ(mission->GetResult(), MISSION_RESULT_FAILED);
}

TEST_F(DefendRun, AfterTheFifthWaveTheBaseIsHeldOnlyLate)
{
    if (MissionSetUpFailed())
        return;
    GMS_DefendTheBase* mission = Load();
    ASSERT_NE(mission, nullptr);
    mission->phase = DEFENCE_PHASE_DEFENCE;
    // Five waves sent and no spawned unit left is the state of a beaten attack. What remains to be
    // tested is how late the countdown must be.
    mission->waveCount = 5;
    mission->spawnedUnits.Clear();
    struct Case
    {
        float countdown;
        bool held;
    };
    // The order matters, since the base is held for good once the last case is reached. The limit
    // lies between 31 and 29 seconds; with more time left the defence goes on although no attacker
    // remains.
    const Case cases[] = {{120.0f, false}, {31.0f, false}, {29.0f, true}};
    for (const Case& c : cases)
    {
        mission->countdown = c.countdown;
        mission->Update();
        EXPECT_EQ(mission->phase == DEFENCE_PHASE_HELD, c.held) << c.countdown;
    }
    EXPECT_EQ(Count(g_lines, DEFENCE_TEXT_BEATEN), 1);
    EXPECT_EQ(Count(g_voices, DEFENCE_VOICE_HELD), 1);
    // While the victory is held the player can't be hurt, so a late hit doesn't spoil a mission
    // that is already won.
    EXPECT_TRUE(mode->GetPlayerObject()->IsInvulnerable());
    Wait(mission, 9.5f);
    EXPECT_FALSE(mission->IsFinished());
    Wait(mission, 1.0f);
    EXPECT_TRUE(mission->IsFinished());
    EXPECT_EQ(mission->GetResult(), MISSION_RESULT_WON);
}

TEST_F(DefendRun, WavesComeFromAfarAndTheClockRunningOutHoldsTheBase)
{
    if (MissionSetUpFailed())
        return;
    GMS_DefendTheBase* mission = Load();
    ASSERT_NE(mission, nullptr);
    // A wave: five tanks about 350 units out, marked for ten seconds.
    SeedGlobalRandom(8);
    const Vector3 point = mission->ChooseWaveSpawnPoint();
    // The point is meant to be 350 from the centre; the tolerance of 60 leaves room for it to be
    // moved to usable ground.
    EXPECT_NEAR(Distance2D(point, mission->baseCentre), 350.0f, 60.0f);
    const int before = mission->spawnedUnits.Length();
    mission->SpawnWave();
    EXPECT_EQ(mission->spawnedUnits.Length(), before + 5);
    EXPECT_EQ(mission->markedUnits.Length(), 5);
    EXPECT_FLOAT_EQ(mission->markTimer, 10.0f);
    EXPECT_EQ(mission->raidTime, 0.0f);
    // Without raiders around, the first wave comes at 20 s of defence.
    mission->spawnedUnits.Clear();
    mission->phase = DEFENCE_PHASE_DEFENCE;
    mission->raidTime = 0.0f;
    mission->waveCount = 0;
    // A wave time of 1000 doesn't hold this wave back. With no raiders left, it comes when the
    // raid time reaches 20 s, which is why other tests also set the raid time to -1000 to keep
    // waves away.
    mission->waveTime = 1000.0f;
    Wait(mission, 19.9f);
    EXPECT_EQ(mission->waveCount, 0);
    // The wait ended at about 19.92 s, and three more frames carry the clock to about 20.04 s,
    // just past the limit.
    mission->Update();
    mission->Update();
    mission->Update();
    EXPECT_EQ(mission->waveCount, 1);
    EXPECT_GT(mission->waveTime, 59.8f) << "the next wave a minute later";
    // This counter includes the wave spawned directly above, while waveCount was set back to 0 and
    // has seen one.
    EXPECT_EQ(mission->wavesSpawned, 2);
    // The clock at 0 holds the base even with attackers left.
    mission->countdown = FrameTime * 0.5f;
    mission->Update();
    EXPECT_EQ(mission->phase, DEFENCE_PHASE_HELD);
    EXPECT_EQ(Count(g_lines, DEFENCE_TEXT_BEATEN), 0) << "not beaten early: the time ran out";
}

TEST_F(DefendRun, TheClearingTakesPropsAndWrecksInsideTheGrownSquare)
{
    if (MissionSetUpFailed())
        return;
    GMS_DefendTheBase* mission = Load();
    ASSERT_NE(mission, nullptr);
    const Vector3 c = mission->baseCentre;
    // Along a corner's direction: the square grown by 30 % keeps 1.25 of it inside, 1.35 outside.
    struct Case
    {
        float along; // of the centre -> corner 0 offset
        bool inside;
    };
    // The border lies at 1.3 times the corner's offset. The values 1.25 and 1.35 sit close on
    // either side of it, so a change of the growth by a twentieth would be noticed.
    const Case cases[] = {{0.0f, true}, {0.9f, true}, {1.25f, true}, {1.35f, false}, {3.0f, false}};
    EnvPropsLayer props;
    MapEditor registry;
    for (const Case& k : cases)
    {
        // A prop and a wreck are put on the same spot, so both lists must give the same result as
        // InsideClearing.
        const Vector3 at = c + (mission->corners[0] - c) * k.along;
        EXPECT_EQ(mission->InsideClearing(at.x, at.z), k.inside) << k.along;
        auto* prop = new EnvObjectDef();
        prop->position = at;
        props.instances.Add(prop);
        auto* wreck = new DeathTankDef();
        wreck->SetPosition(at);
        wreck->spawnAtStart = true;
        registry.AddDef(wreck);
    }
    int removed = 0, cleared = 0;
    mission->ClearSite(&props, &registry, &removed, &cleared);
    EXPECT_EQ(removed, 3);
    EXPECT_EQ(cleared, 3);
    ASSERT_EQ(props.instances.Length(), 2);
    for (int i = 0; i < props.instances.Length(); ++i)
    {
        EXPECT_FALSE(mission->InsideClearing(props.instances[i]->position.x, props.instances[i]->position.z));
        // A prop carries its own index in the list. Removing props moves the others up, and their
        // indices have to be renumbered to match.
        EXPECT_EQ(props.instances[i]->listIndex, i);
    }
    // Wrecks are treated differently from props: their definitions remain in the registry and lose
    // the mark to spawn at the start. Two of the five still have it.
    int standing = 0;
    for (ObjectDef* def : registry.GetObjectDefs())
        standing += def->spawnAtStart ? 1 : 0;
    EXPECT_EQ(standing, 2);
    // Nothing to clear is no fault.
    mission->ClearSite(nullptr, nullptr);
}

TEST_F(DefendRun, SkipEndsTheWaitsAndLaterRestoresTheView)
{
    if (MissionSetUpFailed())
        return;
    GMS_DefendTheBase* mission = Load();
    ASSERT_NE(mission, nullptr);
    ASSERT_EQ(mission->phase, DEFENCE_PHASE_INTRO);
    // A skip in the introduction takes effect by the next update, which goes straight to the
    // defence.
    mission->OnSkip();
    mission->Update();
    EXPECT_EQ(mission->phase, DEFENCE_PHASE_DEFENCE);
    GameCamera* camera = mode->GetCamera();
    ASSERT_NE(camera, nullptr);
    camera->SwitchToPlayerView(false, false);
    ASSERT_TRUE(camera->IsPlayMode());
    // In the defence there is no wait to cut short, so the skip changes the camera and must leave
    // the phase alone.
    mission->OnSkip();
    EXPECT_FALSE(camera->IsPlayMode());
    EXPECT_EQ(mission->phase, DEFENCE_PHASE_DEFENCE);
    // During the hold after a victory a skip ends the ten seconds at once, and one update is
    // enough to finish.
    mission->HoldBase();
    mission->OnSkip();
    mission->Update();
    EXPECT_TRUE(mission->IsFinished());
}

TEST_F(DefendRun, AnAllyBackIsAnnouncedAtMostEveryFifteenSeconds)
{
    if (MissionSetUpFailed())
        return;
    GMS_DefendTheBase* mission = Load();
    ASSERT_NE(mission, nullptr);
    ASSERT_EQ(mission->teamZeroUnits.Length(), 2);
    GameObject* ally = mission->teamZeroUnits[0];
    EXPECT_TRUE(mission->ShouldRespawn(ally));
    EXPECT_TRUE(mission->ShouldRespawn(mode->GetPlayerObject()));
    EXPECT_FALSE(mission->ShouldRemove(mode->GetPlayerObject()));
    // With the cooldown at 0 the first return is announced. The second ally comes back in the same
    // moment and must stay silent.
    mission->voiceCooldown = 0.0f;
    mission->OnObjectEnabled(ally);
    mission->OnObjectEnabled(mission->teamZeroUnits[1]);
    EXPECT_EQ(Count(g_lines, DEFENCE_TEXT_ALLY_BACK), 1);
    Wait(mission, 14.0f);
    // This return falls a second short of the limit. It must not start the cooldown again either,
    // or the announcement 1.5 s later would fail.
    mission->OnObjectEnabled(ally);
    EXPECT_EQ(Count(g_lines, DEFENCE_TEXT_ALLY_BACK), 1);
    Wait(mission, 1.5f);
    mission->OnObjectEnabled(ally);
    EXPECT_EQ(Count(g_lines, DEFENCE_TEXT_ALLY_BACK), 2);
}

TEST_F(DefendRun, HeldForFiveMinutesTheDrillIsWon)
{
    if (MissionSetUpFailed())
        return;
    GMS_DefendTheBase* mission = Load();
    ASSERT_NE(mission, nullptr);
    // The guns and the player survive whatever comes.
    for (GameObject* gun : mission->guns)
        gun->SetInvulnerable(true);
    mode->GetPlayerObject()->SetInvulnerable(true);
    int steps = 0;
    // 330 seconds: the five minutes of defence, plus 30 for the introduction and the hold at the
    // end. Reaching the limit makes the next check fail and prints the countdown.
    const int limit = 24 * 330;
    for (; steps < limit && mode->GetMatchState() != MATCH_STATE_OVER; ++steps)
        Step();
    EXPECT_EQ(mode->GetMatchState(), MATCH_STATE_OVER) << "countdown " << mission->countdown;
    EXPECT_EQ(mission->GetResult(), MISSION_RESULT_WON);
    EXPECT_EQ(mission->guns.Length(), 4);
    EXPECT_GE(mission->wavesSpawned, 1);
    EXPECT_GE(mode->GetStoredDrillStatus(), 1);
    std::printf("held: %d steps, %d waves, %d raids (%d dropped), phase %d\n", steps, mission->wavesSpawned,
                mission->raidsSpawned, mission->raidsDropped, mission->phase);
}

TEST_F(DefendRun, OverrunTheDrillIsLostTenSecondsLater)
{
    if (MissionSetUpFailed())
        return;
    GMS_DefendTheBase* mission = Load();
    ASSERT_NE(mission, nullptr);
    // The introduction gets at most eight seconds, so a mission stuck in it fails the test and
    // doesn't hang it.
    for (int i = 0; i < 24 * 8 && mission->phase != DEFENCE_PHASE_DEFENCE; ++i)
        Step();
    ASSERT_EQ(mission->phase, DEFENCE_PHASE_DEFENCE);
    // The guns are artillery pieces, which burn for 12 s before they count as killed and leave the base.
    int steps = 0;
    const int limit = 24 * (10 + static_cast<int>(kArtileryDeathTime) + 1);
    for (; steps < limit && !mission->guns.IsEmpty(); ++steps)
    {
        // A gun takes damage while it is alive and is left alone once it burns. Twice its life
        // plus 1 is enough to bring it down even if half of the damage were absorbed.
        for (GameObject* gun : mission->guns)
            if (gun->GetState() == GAMEOBJECT_ALIVE)
                gun->ApplyDamage(gun->GetMaxLife() * 2.0f + 1.0f);
        Step();
    }
    EXPECT_TRUE(mission->guns.IsEmpty());
    ASSERT_EQ(mission->phase, DEFENCE_PHASE_LOST);
    int lost = 0;
    // The counting starts in the step that lost the base, so the number of steps is the length of
    // the hold. The limit of 12 s lies above the expected 10.
    for (; lost < 24 * 12 && mode->GetMatchState() != MATCH_STATE_OVER; ++lost)
        Step();
    EXPECT_EQ(mode->GetMatchState(), MATCH_STATE_OVER);
    EXPECT_EQ(mission->GetResult(), MISSION_RESULT_FAILED);
    EXPECT_NEAR(lost / 24.0f, 10.0f, 0.5f);
    EXPECT_EQ(mode->GetStoredDrillStatus(), 0);
}

TEST_F(DefendRun, TreesGoFromTheSquareAndTheStrip)
{
    if (MissionSetUpFailed())
        return;
    GMS_DefendTheBase* mission = Load();
    ASSERT_NE(mission, nullptr);
    // A forest of 10-unit cells over the whole ground, every cell planted.
    ProceduralForest forest;
    // 200 cells of 10 units cover the 2000 units of the ground on each axis, so the base and strip
    // lie on planted cells wherever the site is.
    ASSERT_TRUE(forest.SetGrid(200, 10.0f, 20.0f));
    for (int row = 0; row < 200; ++row)
        for (int column = 0; column < 200; ++column)
            forest.SetCellGroup(row, column, 1);
    Scene* current = GetScene();
    ASSERT_NE(current, nullptr);
    ProceduralForest* kept = current->world.forest;
    // The scene borrows a forest that lives on this function's stack. The old pointer goes back
    // right after the call, before any check can leave the test and let the scene be torn down
    // with it.
    current->world.forest = &forest;
    const int visited = mission->ClearTrees();
    current->world.forest = kept;
    EXPECT_GT(visited, 0);
    auto group = [&forest](float x, float z) {
        const Vector3& o = forest.GetOrigin();
        // Rows follow z and columns follow x. Rounding goes down after the origin is subtracted:
        // with an origin of -1000, x = 25 gives 102.5 and so column 102.
        return forest.GetCellGroup(int(std::floor((z - o.z) / 10.0f)), int(std::floor((x - o.x) / 10.0f)));
    };
    // The base's centre and a point inside the strip are clear; a point well away from both is not.
    const Vector3& c = mission->baseCentre;
    EXPECT_EQ(group(c.x, c.z), 0);
    // Points 0 and 3 of the strip lie opposite each other, so their mean is its middle. The second
    // coordinate of these points is the ground's z.
    const Vector2 middle((mission->strip[0].x + mission->strip[3].x) * 0.5f, (mission->strip[0].y + mission->strip[3].y) * 0.5f);
    EXPECT_EQ(group(middle.x, middle.y), 0);
    // Goes 300 units against the outward direction, away from the side where the strip lies.
    const Vector3 away = c - mission->outward * 300.0f;
    EXPECT_EQ(group(away.x, away.z), 1);
    // Without a forest nothing is visited.
    EXPECT_EQ(mission->ClearTrees(), 0);
}
