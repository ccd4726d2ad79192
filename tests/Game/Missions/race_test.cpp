// The race: the gates of RacePathMarkings (one per update, the plane's own points not passed, the last gate
// along the last segment, a course of one point), the course's pruning and subdivision, the start grid's corner
// test, the standings' order and the grass clearing as tables; then the race played headless on "sample_race"
// (the convoy ground's navigation): the stored course read without a search, a generated one, the player's
// beacons, finishing messages and places, the weapons' return, respawns at the gate, and a whole seeded race
// driven by computer controllers. The mission runs need the build folder's data.
#include "Game/Configs/MapInfoCfg.h"
#include "Game/GameModes/GameModeScripted.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/Missions/GMS_Race.h"
#include "MissionLines.h"
#include "Game/Missions/RacePathMarkings.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GroundAssets/EnvPropsLayer.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/math/Random.h"
#include "SDK/utils/VoiceLines.h"
#include "../GameModes/MissionRunFixture.h"
#include "support/GroundDistance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Four points 20 apart along -z, then a turn to +x.
Array<Vector3> StraightCourse()
{
    Array<Vector3> points;
    for (const Vector3& p : {Vector3(0, 0, 0), Vector3(0, 0, -20), Vector3(0, 0, -40), Vector3(20, 0, -40)})
        points.Add(p);
    return points;
}
} // namespace

TEST(RacePathMarkingsTest, GatesArePassedOnePerUpdateAndOnlyBeyondThePlane)
{
    GameObject racer;
    struct Case
    {
        const char* what;
        Vector3 at;                // where the racer stands for every update
        // The racer stands still, so a longer list shows how many updates it takes to catch up.
        // From (3, 0, -45) gates 1 and 2 go one by one; gate 3 faces +x at x = 20, and x = 3 is
        // short of it, so the index stays at 3.
        std::vector<int> gates;    // the gate index after each update
        bool finished;
    } cases[] = {
        {"before gate 1", {0, 0, -10}, {1, 1}, false},
        {"exactly on gate 1's plane", {5, 0, -20}, {1, 1}, false},
        {"just beyond gate 1", {0, 0, -20.01f}, {2, 2}, false},
        {"two gates jumped: one per update", {3, 0, -45}, {2, 3, 3}, false},
        {"beyond the last gate (along the last segment)", {25, 0, -45}, {2, 3, 4, 4}, true},
    };
    for (const Case& c : cases)
    {
        RacePathMarkings markings(StraightCourse(), false);
        EXPECT_EQ(markings.GetGateIndex(), 0) << c.what;
        // The owner is set and placed before Reset, since Reset measures the distance to gate 1
        // from where the owner stands: 20 units from the origin.
        markings.owner = &racer;
        racer.SetPosition(Vector3(0, 0, 0));
        markings.Reset();
        EXPECT_EQ(markings.GetGateIndex(), 1) << c.what;
        EXPECT_FLOAT_EQ(markings.GetRemainingDistance(), 20.0f) << c.what;
        racer.SetPosition(c.at);
        for (size_t k = 0; k < c.gates.size(); ++k)
        {
            markings.Update();
            EXPECT_EQ(markings.GetGateIndex(), c.gates[k]) << c.what << ", update " << k;
        }
        EXPECT_EQ(markings.IsFinished(), c.finished) << c.what;
        if (c.finished)
        {
            // A finished racer's index equals the point count, one past the last point. Code that
            // uses it to look up a course point has to clamp it first, as the respawn test below
            // does.
            EXPECT_EQ(markings.GetGateIndex(), markings.GetPointCount()) << c.what;
            // The last gate faced along the last segment, (1, 0, 0).
            EXPECT_FLOAT_EQ(markings.planeNormal.x, 1.0f) << c.what;
            EXPECT_FLOAT_EQ(markings.planeNormal.z, 0.0f) << c.what;
        }
    }
}

TEST(RacePathMarkingsTest, TheDistancesFollowTheRacerAndWithoutAnOwnerNothingMoves)
{
    GameObject racer;
    RacePathMarkings markings(StraightCourse(), false);
    // Reset works without an owner and selects gate 1, but there is nobody to measure from, so the
    // distance stays 0.
    markings.Reset();
    markings.Update(); // no owner
    EXPECT_EQ(markings.GetGateIndex(), 1);
    EXPECT_EQ(markings.GetRemainingDistance(), 0.0f);
    markings.owner = &racer;
    racer.SetPosition(Vector3(0, 0, -5));
    markings.Update();
    EXPECT_FLOAT_EQ(markings.GetRemainingDistance(), 15.0f);
    racer.SetPosition(Vector3(0, 0, -12));
    markings.Update();
    // Each update first keeps the old distance as the previous one, then measures anew: 20 - 5 =
    // 15, then 20 - 12 = 8. The order of racers finishing in the same step rests on this pair.
    EXPECT_FLOAT_EQ(markings.GetPreviousRemainingDistance(), 15.0f);
    EXPECT_FLOAT_EQ(markings.GetRemainingDistance(), 8.0f);
    // A course of one point has no plane: within 10 units (horizontally) passes it.
    Array<Vector3> one;
    one.Add(Vector3(100, 0, 100));
    RacePathMarkings point(one, false);
    point.owner = &racer;
    // The index is set by hand to the single point, and UpdateGate then works out how that gate is
    // passed. With no segment to take a direction from, it turns the plane off.
    point.gateIndex = 0;
    point.UpdateGate();
    EXPECT_FALSE(point.usePlane);
    // The racer is 50 units higher than the point, which must not count. At exactly 10 units the
    // gate is not passed yet; 9.9 passes it.
    racer.SetPosition(Vector3(100, 50, 110));
    point.Update();
    EXPECT_FALSE(point.IsFinished()) << "exactly 10 away";
    EXPECT_FLOAT_EQ(point.GetRemainingDistance(), 10.0f);
    racer.SetPosition(Vector3(100, 50, 109.9f));
    point.Update();
    EXPECT_TRUE(point.IsFinished());
    EXPECT_EQ(point.GetGateIndex(), 1);
}

TEST(RaceCourseTest, SharpTurnsAndShortSegmentsArePrunedAndLongOnesHalved)
{
    // The first segment runs along +y, so sin and cos of the turn place the third point 50 units
    // on. 1.3962634 is a turn of 80 degrees, leaving 100 at the point; 1.7453293 is a turn of 100,
    // leaving 80. A point goes when its angle is below 90 degrees.
    struct Case
    {
        const char* what;
        std::vector<Vector2> in;
        std::vector<Vector2> pruned;
    } cases[] = {
        {"straight on", {{0, 0}, {0, 50}, {0, 100}}, {{0, 0}, {0, 50}, {0, 100}}},
        {"a turn of 80 degrees (100 at the point) kept",
         {{0, 0}, {0, 50}, {50 * std::sin(1.3962634f), 50 + 50 * std::cos(1.3962634f)}},
         {{0, 0}, {0, 50}, {50 * std::sin(1.3962634f), 50 + 50 * std::cos(1.3962634f)}}},
        {"a right angle at the point kept", {{0, 0}, {0, 50}, {50, 50}}, {{0, 0}, {0, 50}, {50, 50}}},
        {"an angle of 80 degrees at the point removed",
         {{0, 0}, {0, 50}, {50 * std::sin(1.7453293f), 50 + 50 * std::cos(1.7453293f)}},
         {{0, 0}, {50 * std::sin(1.7453293f), 50 + 50 * std::cos(1.7453293f)}}},
        {"a short first segment removes the point after it", {{0, 0}, {0, 19}, {0, 60}}, {{0, 0}, {0, 60}}},
        {"a point standing twice", {{0, 0}, {0, 40}, {0, 40}, {0, 80}}, {{0, 0}, {0, 40}, {0, 80}}},
        {"two points are never pruned", {{0, 0}, {0, 1}}, {{0, 0}, {0, 1}}},
    };
    for (const Case& c : cases)
    {
        Array<Vector2> points;
        for (const Vector2& p : c.in)
            points.Add(p);
        // Pruning works on the array in place. The ends survive in every row, and a course of two
        // points is left alone however short, since it needs both to have a direction.
        GMS_Race::PruneCourse(points);
        ASSERT_EQ(points.Length(), int(c.pruned.size())) << c.what;
        for (int i = 0; i < points.Length(); ++i)
        {
            EXPECT_NEAR(points[i].x, c.pruned[i].x, 1e-4f) << c.what << " " << i;
            EXPECT_NEAR(points[i].y, c.pruned[i].y, 1e-4f) << c.what << " " << i;
        }
    }
    Array<Vector2> points;
    points.Add(Vector2(0, 0));
    points.Add(Vector2(0, 250));
    points.Add(Vector2(60, 250));
    // A segment is halved until no piece is above the limit of 60: 250, 125 and 62.5 are too long,
    // 31.25 is not. That makes eight pieces plus the untouched one of exactly 60, nine segments
    // between ten points.
    GMS_Race::SubdivideCourse(points);
    // 250 in four halves of 62.5 -> eight of 31.25; the 60 stays whole.
    ASSERT_EQ(points.Length(), 10);
    for (int i = 0; i + 1 < points.Length(); ++i)
        EXPECT_LE(std::hypot(points[i + 1].x - points[i].x, points[i + 1].y - points[i].y), RACE_MAX_SEGMENT) << i;
    EXPECT_FLOAT_EQ(points[1].y, 31.25f);
}

TEST(RaceCourseTest, TheStartGridMovesTheStartOrShiftsSideways)
{
    // Corners: 0 front left, 1 front right, 2 rear left, 3 rear right; off the mesh above 1 unit.
    struct Case
    {
        // A corner is off above 1 unit, so exactly 1.0 still counts as on. Both front, both rear
        // or two diagonal corners off cannot be cured by a sideways shift, so the start moves.
        // Trouble on one side alone is cured by the larger distance of that side plus 3: 6 + 3 = 9
        // to the left's cure, -(5 + 3) = -8 to the right's.
        const char* what;
        float off[4];
        bool move;
        float shift;
    } cases[] = {
        {"all on the mesh", {0, 0.5f, 1.0f, 0}, false, 0.0f},
        {"both front", {5, 5, 0, 0}, true, 0.0f},
        {"both rear", {0, 0, 2, 3}, true, 0.0f},
        {"diagonal 0 and 3", {4, 0, 0, 4}, true, 0.0f},
        {"diagonal 1 and 2", {0, 4, 4, 0}, true, 0.0f},
        {"left side: towards +side", {2, 0, 6, 0}, false, 9.0f},
        {"front left only", {4, 0, 0, 0}, false, 7.0f},
        {"right side: towards -side", {0, 2, 0, 5}, false, -8.0f},
        {"rear right only", {0, 0, 0, 1.5f}, false, -4.5f},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GMS_Race::GridMustMoveStart(c.off), c.move) << c.what;
        // The shift has a meaning only when the start stays, so the rows that move it do not check
        // one.
        if (!c.move)
        {
            EXPECT_FLOAT_EQ(GMS_Race::GridSideShift(c.off), c.shift) << c.what;
        }
    }
}

TEST(RaceCourseTest, StandingsGoByPlaceThenGateThenDistance)
{
    Array<Vector3> course = StraightCourse();
    GameObject a, b;
    // Builds a record by hand with its own markings, writing the gate and distance directly
    // instead of driving the unit there.
    auto record = [&](GameObject* unit, int place, int gate, float remaining) {
        auto* r = new GMS_Race::TRacerUnitInfo();
        r->m_unit = unit;
        r->m_place = place;
        r->m_markings = new RacePathMarkings(course, false);
        r->m_markings->gateIndex = gate;
        r->m_markings->remaining = remaining;
        return std::unique_ptr<GMS_Race::TRacerUnitInfo>(r);
    };
    // A lower place wins before anything else, then the higher gate, then the shorter remaining
    // distance. In the first row the places tie and gate 2 beats gate 1 although 5 units remain
    // against 1; in the fifth, place 1 wins even at gate 0 against gate 3.
    struct Case
    {
        int placeA, gateA;
        float distA;
        int placeB, gateB;
        float distB;
        bool aFirst;
    } cases[] = {{10, 2, 5, 10, 1, 1, true},  {10, 1, 5, 10, 2, 50, false}, {10, 2, 3, 10, 2, 4, true},
                 {10, 2, 4, 10, 2, 3, false}, {1, 0, 0, 10, 3, 0, true},   {2, 4, 0, 0, 4, 0, false}};
    for (const Case& c : cases)
    {
        auto ra = record(&a, c.placeA, c.gateA, c.distA);
        auto rb = record(&b, c.placeB, c.gateB, c.distB);
        EXPECT_EQ(GMS_Race::StandsBefore(ra.get(), rb.get()), c.aFirst);
        // Asked the other way round the answer must flip, as a sort needs. No row ties on all
        // three values, so exactly one of the two stands before the other.
        EXPECT_EQ(GMS_Race::StandsBefore(rb.get(), ra.get()), !c.aFirst);
    }
}

TEST(RaceCourseTest, GrassIsClearedAlongTheCourseWiderAtItsEnds)
{
    // 64 x 64 cells over -64..64: two units a cell.
    BitArray1 mask(64 * 64);
    for (uint32_t i = 0; i < 64 * 64; ++i)
        mask.Set(i);
    Array<Vector2> points;
    points.Add(Vector2(-40, 0));
    points.Add(Vector2(-20, 0));
    points.Add(Vector2(0, 0));
    points.Add(Vector2(20, 0));
    // The mask starts full, so whatever reads as unset afterwards was cleared by this call. The
    // result is the number of cells cleared.
    const int cleared = GMS_Race::ClearGrassAlong(points, mask, 64, 64.0f);
    EXPECT_GT(cleared, 0);
    // Looks up the cell of a point, rows along z and columns along x. (-30, 7) gives row 71 / 2 =
    // 35 and column 34 / 2 = 17, three rows from the course in row 32: inside the wide band of an
    // end segment, outside the narrow one.
    auto cell = [&](float x, float z) {
        return mask.IsSet(uint32_t(int((z + 64) / 2) * 64 + int((x + 64) / 2)));
    };
    EXPECT_FALSE(cell(-30, 7)) << "first segment: four cells (8 units) either side";
    EXPECT_TRUE(cell(-10, 7)) << "middle segment: two cells only";
    EXPECT_FALSE(cell(-10, 3));
    EXPECT_TRUE(cell(-30, 12));
    EXPECT_TRUE(cell(60, 60)) << "far from the course";
    // Outside the mask: nothing, and no crash.
    Array<Vector2> outside;
    outside.Add(Vector2(500, 500));
    outside.Add(Vector2(600, 500));
    EXPECT_EQ(GMS_Race::ClearGrassAlong(outside, mask, 64, 64.0f), 0);
}

namespace
{
// A short stored course over the plateau (some 250 units), so that a whole race takes seconds.
MapInfoCfgParams* ShortCourse(int points = 5)
{
    // Allocated here and handed to the mode through Load, which takes it over; the tests do not
    // delete it.
    auto* params = new MapInfoCfgParams();
    params->type = MISSION_PARAMS_RACE;
    params->randSeed = 23;
    const Vector3 legs[] = {{-110.0f, 20.0f, -60.0f}, {-50.0f, 20.0f, -40.0f}, {10.0f, 20.0f, -20.0f},
                            {70.0f, 20.0f, 0.0f}, {130.0f, 20.0f, 20.0f}};
    params->start = legs[0];
    params->end = legs[4];
    // With fewer points than legs the start and end stay those of the full course; only the stored
    // points run short, which is what the one-point test needs.
    for (int i = 0; i < points; ++i)
    {
        // Course points are stored flat: x first, z in the second component and 0 in the third,
        // unlike start and end, which are ordinary positions.
        auto* v = new SerializableVector3();
        v->value = Vector3(legs[i].x, legs[i].z, 0.0f);
        params->vectors.PushItem(v);
    }
    return params;
}

class RaceRun : public MissionRunFixture<GameModeScripted>
{
protected:
    // The map follows the virtual Layout. SetUp runs after construction, so a derived fixture's
    // answer is already in force here.
    void SetUp() override { SetUpMission(Layout() ? "sample_drill_race_layout" : "sample_drill_race"); }
    virtual bool Layout() const { return true; }
    void TearDown() override
    {
        // The recorder is taken out before the mode is torn down, so that no later line reaches
        // it.
        SetPlayTextVoiceLine(nullptr);
        MissionRunFixture<GameModeScripted>::TearDown();
    }
    // The race loaded and set up: the drill's stored course, `params` (owned by the mode) instead, or a
    // generated course.
    GMS_Race* Load(MapInfoCfgParams* params = nullptr, bool stored = true)
    {
        // Clearing and hooking come before the load because the intro line is already spoken while
        // the mission is set up; hooked afterwards, the recorder would miss it.
        g_lines.clear();
        SetPlayTextVoiceLine(&RecordLine);
        return LoadMission<GMS_Race>(MISSION_KIND_RACE, stored ? "data/missions/sample_drill_race_layout.cfg" : nullptr,
                                     1, 6, params);
    }
    bool Spoke(int textId) const
    {
        for (int line : g_lines)
            if (line == textId)
                return true;
        return false;
    }
    // Skips the intro and the preview and runs the countdown out.
    void UntilRacing(GMS_Race* mission)
    {
        // At most 30 seconds at 24 steps a second, so a race that never starts fails the check
        // below instead of hanging.
        for (int i = 0; i < 24 * 30 && mission->m_phase != RACE_RUNNING; ++i)
        {
            // Only the intro and preview are skipped. The countdown is left to run, as its end is
            // what starts the race.
            if (mission->m_phase == RACE_INTRO || mission->m_phase == RACE_PREVIEW)
                mission->OnSkip();
            Step();
        }
        // ASSERT may stand here because the helper returns nothing. A failure leaves this helper
        // and is recorded against the running test.
        ASSERT_EQ(mission->m_phase, RACE_RUNNING);
    }
    // Puts the racer beyond its last gate, its previous distance to that gate being `distance`.
    void PastTheLine(GMS_Race* mission, GMS_Race::TRacerUnitInfo* racer, float distance)
    {
        RacePathMarkings* m = racer->m_markings;
        // The last gate is chosen by hand, then UpdateGate sets its plane to match the new index.
        m->gateIndex = m->GetPointCount() - 1;
        m->UpdateGate();
        // The next Update turns this value into the previous distance, by which racers crossing in
        // the same step are ranked.
        m->remaining = distance;
        const int n = mission->m_path.Length();
        const Vector3 d = mission->m_path[n - 1] - mission->m_path[n - 2];
        // One horizontal unit past the last point along the last segment: beyond the plane, since
        // standing on it does not pass the gate.
        racer->m_unit->SetPosition(mission->m_path[n - 1] + d * (1.0f / std::hypot(d.x, d.z)));
    }
    int WeaponsInMode(GameObject* unit) const
    {
        // Counts the unit's weapons that the mode also lists. The tests take 0 as disarmed and
        // anything above as armed.
        int n = 0;
        for (Weapon* w : unit->GetWeapons())
            if (mode->GetWeapons().Contains(w))
                ++n;
        return n;
    }
};

class GeneratedRaceRun : public RaceRun
{
protected:
    bool Layout() const override { return false; }
};
} // namespace

TEST_F(RaceRun, TheStoredCourseGivesTheSameRaceWithoutASearch)
{
    if (MissionSetUpFailed())
        return;
    // What one load produced, kept as plain numbers because the mission itself is gone after
    // Unload. The two entries are compared at the end.
    struct Seen
    {
        std::vector<float> path, grid;
        Vector3 start, end, spawn;
        int cars = 0, seed = 0;
    } seen[2];
    for (Seen& s : seen)
    {
        GMS_Race* mission = Load();
        ASSERT_NE(mission, nullptr);
        // The stored points were used; a search of the navigation would set this flag.
        EXPECT_FALSE(mission->m_pathSearched);
        EXPECT_EQ(mission->seed, 37);
        for (const Vector3& p : mission->m_path)
            s.path.insert(s.path.end(), {p.x, p.y, p.z});
        for (const Vector3& p : mission->m_startGrid)
            s.grid.insert(s.grid.end(), {p.x, p.y, p.z});
        s.start = mission->m_startPos;
        s.end = mission->m_endPos;
        s.spawn = mission->m_playerSpawnPos;
        s.cars = mission->m_carsPlaced;
        s.seed = mission->seed;
        // The course: every segment at most 60, the checkpoints one per point after the first, plus the finish.
        ASSERT_GE(mission->m_path.Length(), 2);
        // The small allowance takes up the rounding of the halved points.
        for (int i = 0; i + 1 < mission->m_path.Length(); ++i)
            EXPECT_LE(Distance2D(mission->m_path[i], mission->m_path[i + 1]), RACE_MAX_SEGMENT + 1e-3f) << i;
        EXPECT_EQ(mission->m_checkpoints.Length(), mission->m_path.Length());
        EXPECT_FLOAT_EQ(mission->m_checkpoints.Last().radius, RACE_FINISH_RADIUS);
        // The last checkpoint lies past the finish point. A gate is passed only beyond its plane,
        // so a driver aiming at the point itself could stop short of finishing.
        const Vector3 beyond = mission->m_checkpoints.Last().centre - mission->m_path.Last();
        EXPECT_NEAR(std::sqrt(beyond.x * beyond.x + beyond.y * beyond.y + beyond.z * beyond.z), RACE_FINISH_BEYOND, 0.01f);
        EXPECT_EQ(mission->m_startGrid.Length(), 8);
        EXPECT_GT(mission->m_carsPlaced, 20) << "cars on both sides of the course";
        MapDocument* document = mode->GetMapDocument();
        ASSERT_TRUE(document && document->props);
        // The cars are the only props of this map, so the two counts must agree; a leftover from
        // an earlier load would show here in the second round.
        EXPECT_EQ(document->props->instances.Length(), mission->m_carsPlaced);
        for (EnvObjectDef* car : document->props->instances)
            EXPECT_EQ(car->destroyKind, 0);
        // Eight racers: the player first, on team 0; seven computer racers each on a team of its own.
        ASSERT_EQ(mission->m_racers.Length(), 8);
        EXPECT_EQ(mission->m_racers[0], mission->m_playerRacer);
        for (int i = 1; i < 8; ++i)
        {
            EXPECT_EQ(mission->m_racers[i]->m_unit->GetTeamId(), i);
            EXPECT_NE(mission->m_racers[i]->m_controller, nullptr);
            // All racers start with gate 1 ahead, gate 0 being the start itself.
            EXPECT_EQ(mission->m_racers[i]->m_markings->GetGateIndex(), 1);
            EXPECT_EQ(WeaponsInMode(mission->m_racers[i]->m_unit), 0) << "disarmed at the start";
        }
        EXPECT_EQ(WeaponsInMode(mode->GetPlayerObject()), 0);
        EXPECT_TRUE(Spoke(RACE_TEXT_INTRO));
        g_lines.clear();
        Unload();
    }
    // Compared exactly, without a tolerance: the same seed and the same points must go through the
    // same calculations.
    EXPECT_EQ(seen[0].path, seen[1].path);
    EXPECT_EQ(seen[0].grid, seen[1].grid);
    EXPECT_EQ(Distance2D(seen[0].start, seen[1].start), 0.0f);
    EXPECT_EQ(Distance2D(seen[0].end, seen[1].end), 0.0f);
    EXPECT_EQ(Distance2D(seen[0].spawn, seen[1].spawn), 0.0f);
    EXPECT_EQ(seen[0].cars, seen[1].cars);
}

TEST_F(RaceRun, TheCourseWrittenBackReadsTheSameAndShortRecordsAreGenerated)
{
    if (MissionSetUpFailed())
        return;
    GMS_Race* mission = Load();
    ASSERT_NE(mission, nullptr);
    MapInfoCfgParams written;
    // What is written is the flat course after pruning and halving, not the points first read, so
    // its length is that of m_path2D.
    mission->StoreLayout(&written);
    EXPECT_EQ(written.randSeed, mission->seed);
    ASSERT_EQ(written.vectors.Length(), mission->m_path2D.Length());
    for (int i = 0; i < written.vectors.Length(); ++i)
    {
        EXPECT_EQ(written.vectors.At(i)->value.x, mission->m_path2D[i].x);
        EXPECT_EQ(written.vectors.At(i)->value.y, mission->m_path2D[i].y) << "z is stored second";
        EXPECT_EQ(written.vectors.At(i)->value.z, 0.0f);
    }
    // Read again, the stored course is already pruned and fine: the same points.
    const Array<Vector2> before = mission->m_path2D;
    // The record written above is lent to the mission to be read back. It is a local of this test,
    // so the mission must not keep it.
    mission->SetMapInfo(&written);
    // Generating rewrites m_path2D, which is why the copy was taken first. Pruning and halving
    // must find nothing left to do, or a layout would change every time it is stored and loaded.
    mission->GenerateCourse();
    ASSERT_EQ(mission->m_path2D.Length(), before.Length());
    for (int i = 0; i < before.Length(); ++i)
        EXPECT_EQ(mission->m_path2D[i].x, before[i].x) << i;
    // The mode's own parameters go back in before the unload, so the mission does not end up
    // pointing at the local record.
    mission->SetMapInfo(mode->GetParams());
    Unload();
}

TEST_F(GeneratedRaceRun, AStoredCourseOfOnePointIsGenerated)
{
    if (MissionSetUpFailed())
        return;
    // A stored course of one point has no direction: the race generates one.
    GMS_Race* mission = Load(ShortCourse(1));
    ASSERT_NE(mission, nullptr);
    // The record was there but could not be used, so the search ran as if there had been none.
    EXPECT_TRUE(mission->m_pathSearched);
    EXPECT_GE(mission->m_path.Length(), 2);
    EXPECT_EQ(mission->m_startGrid.Length(), 8);
}

TEST_F(GeneratedRaceRun, AGeneratedCourseHasItsSeedInRangeAndKeepsItsBudget)
{
    if (MissionSetUpFailed())
        return;
    for (uint64_t clock : {1u, 77u})
    {
        // Seeded before the load, because the mission's own seed is drawn while it is set up.
        SeedGlobalRandom(clock);
        // Neither a record nor a stored file, which leaves the search as the source of the course.
        GMS_Race* mission = Load(nullptr, false);
        ASSERT_NE(mission, nullptr);
        EXPECT_TRUE(mission->m_pathSearched);
        EXPECT_GE(mission->seed, 2);
        EXPECT_LE(mission->seed, 101);
        EXPECT_LE(mission->m_navigationLength, RACE_COURSE_BUDGET);
        ASSERT_GE(mission->m_path.Length(), 2);
        for (int i = 0; i + 1 < mission->m_path.Length(); ++i)
            EXPECT_LE(Distance2D(mission->m_path[i], mission->m_path[i + 1]), RACE_MAX_SEGMENT + 1e-3f) << i;
        // The player faces along the course's first segment.
        const Vector3 r = mission->GetPlayerStartRotation();
        const Vector3 d = mission->m_path[1] - mission->m_path[0];
        // The turn about y that brings the forward axis (0, 0, -1) onto the first segment. A
        // course along -z gives atan2(0, 1) = 0, one along +x gives atan2(-1, 0), a quarter turn
        // negative. Dividing both parts by the length leaves the angle as it is.
        EXPECT_NEAR(r.y, std::atan2(-d.x / std::hypot(d.x, d.z), -d.z / std::hypot(d.x, d.z)), 1e-4f);
        Unload();
    }
}

TEST_F(RaceRun, TheStartGridMovesTheStartForwardButNeverBelowTwoPoints)
{
    if (MissionSetUpFailed())
        return;
    GMS_Race* mission = Load();
    ASSERT_NE(mission, nullptr);
    // Swaps in a course with one checkpoint a point and the start on the first. The two lists must
    // match in length, since moving the start drops the front entry of both.
    auto set = [&](std::initializer_list<Vector3> points) {
        mission->m_path.Clear();
        mission->m_checkpoints.Clear();
        for (const Vector3& p : points)
        {
            mission->m_path.Add(p);
            mission->m_checkpoints.Add(BoundingSphere(p, RACE_CHECKPOINT_RADIUS));
        }
        mission->m_startPos = mission->m_path[0];
    };
    // The first point lies far off the mesh: the start moves on to the next, on the plateau.
    set({{-3000, 0, -60}, {-110, 0, -60}, {-50, 0, -40}});
    // Three points become two: the first is dropped, its checkpoint with it, and the start stands
    // on the old second point.
    mission->PlaceStartGrid();
    ASSERT_EQ(mission->m_path.Length(), 2);
    EXPECT_EQ(mission->m_checkpoints.Length(), 2);
    EXPECT_EQ(Distance2D(mission->m_startPos, Vector3(-110, 0, -60)), 0.0f);
    ASSERT_EQ(mission->m_startGrid.Length(), 8);
    // Slots: rows from the front, two columns; the last slot (the player's) is the rear right one.
    EXPECT_LT(Distance2D(mission->m_startGrid[0], mission->m_startPos), 40.0f);
    // The player's slot is the one close to the start, within 12 units, while the front row may
    // stand up to 40 ahead of it.
    EXPECT_LT(Distance2D(mission->m_startGrid[7], mission->m_startPos), 12.0f);
    // A course of two points wholly off the mesh keeps both: moving on would leave it without a direction.
    set({{5000, 0, 5000}, {5000, 0, 4900}});
    mission->PlaceStartGrid();
    ASSERT_EQ(mission->m_path.Length(), 2);
    EXPECT_EQ(Distance2D(mission->m_startPos, Vector3(5000, 0, 5000)), 0.0f);
    // The grid is still laid out in full, so every racer has a slot even where no corner is on the
    // mesh.
    EXPECT_EQ(mission->m_startGrid.Length(), 8);
}

TEST_F(RaceRun, ThePlayersBeaconsStandOnTheNextTwoPoints)
{
    if (MissionSetUpFailed())
        return;
    GMS_Race* mission = Load();
    ASSERT_NE(mission, nullptr);
    // The player's gate index is 1 after the set-up, so the two beacons belong to points 1 and 2.
    RacePathMarkings* player = mission->m_playerRacer->m_markings;
    ASSERT_TRUE(player->showBeacons);
    ASSERT_NE(player->gateBeacon, nullptr) << "the beacon configuration is in the data";
    ASSERT_NE(player->nextBeacon, nullptr);
    EXPECT_LT(Distance2D(player->gateBeacon->position, mission->m_path[1]), 0.01f);
    EXPECT_LT(Distance2D(player->nextBeacon->position, mission->m_path[2]), 0.01f);
    // Computer racers show none.
    EXPECT_EQ(mission->m_racers[1]->m_markings->gateBeacon, nullptr);
    // A gate passed moves both on.
    player->gateIndex = 2;
    // Changing the index by hand is not enough: UpdateGate is the step that brings the plane and
    // the beacons into line with it. The pointer is read anew afterwards, as the beacon need not
    // be the same object.
    player->UpdateGate();
    ASSERT_NE(player->gateBeacon, nullptr);
    EXPECT_LT(Distance2D(player->gateBeacon->position, mission->m_path[2]), 0.01f);
}

TEST_F(RaceRun, FinishingPlacesMessagesAndTheFinalPlace)
{
    if (MissionSetUpFailed())
        return;
    GMS_Race* mission = Load();
    ASSERT_NE(mission, nullptr);
    UntilRacing(mission);
    EXPECT_TRUE(Spoke(RACE_VOICE_START));
    // Two computer racers cross in one step: the one nearer the gate a step earlier is first.
    GMS_Race::TRacerUnitInfo* far = mission->m_racers[1];
    GMS_Race::TRacerUnitInfo* near = mission->m_racers[2];
    PastTheLine(mission, far, 6.0f);
    PastTheLine(mission, near, 2.0f);
    // Both cross within this one update. The one with 2 units left comes before the one with 6,
    // although it stands later in m_racers, so the order of the list does not decide.
    mission->UpdateRacing();
    ASSERT_EQ(mission->m_finishers.Length(), 2);
    EXPECT_EQ(mission->m_finishers[0], near);
    EXPECT_EQ(near->m_place, 0);
    EXPECT_EQ(far->m_place, 1);
    // A finisher leaves the racers but stays in the standings, which go on listing all eight.
    EXPECT_FALSE(mission->m_racers.Contains(near));
    EXPECT_TRUE(mission->m_standings.Contains(near));
    EXPECT_TRUE(near->m_unit->IsInvulnerable());
    // A third; then the player crosses fourth: 1333 and the final place 4.
    PastTheLine(mission, mission->m_racers[3], 1.0f);
    // The index above was taken from the shortened list, so this is a racer that has not finished
    // yet.
    mission->UpdateRacing();
    ASSERT_EQ(mission->m_finishers.Length(), 3);
    PastTheLine(mission, mission->m_playerRacer, 1.0f);
    mission->UpdateRacing();
    EXPECT_EQ(mission->m_phase, RACE_FINISHED);
    // Places count from 0, so 3 is the fourth place, and the player gets the message for the lower
    // places instead of the win.
    EXPECT_EQ(mission->m_playerRacer->m_place, 3);
    EXPECT_EQ(mission->m_playerPlace, 3);
    EXPECT_TRUE(Spoke(RACE_TEXT_FINISHED_LOWER));
    EXPECT_FALSE(Spoke(RACE_TEXT_WON));
    // Success ten seconds after the player finished; the computer racers drove on until then.
    int steps = 0;
    for (; steps < 24 * 12 && mode->GetMatchState() != MATCH_STATE_OVER; ++steps)
        Step();
    // The loop allows 12 seconds for an ending due after 10, leaving room to tell a late ending
    // from a missing one.
    EXPECT_EQ(mode->GetMatchState(), MATCH_STATE_OVER);
    EXPECT_NEAR(float(steps) * FrameTime, 10.0f, 0.2f);
    // Finishing is what counts for the mission: even in fourth place the result is a success.
    EXPECT_EQ(mission->GetResult(), MISSION_RESULT_WON);
}

TEST_F(RaceRun, FinishingFirstShowsTheWinAndNoPlace)
{
    if (MissionSetUpFailed())
        return;
    GMS_Race* mission = Load();
    ASSERT_NE(mission, nullptr);
    UntilRacing(mission);
    // The player jumps from gate 1 straight over the finish, so taking the lead and winning fall
    // into one update and both lines are spoken.
    PastTheLine(mission, mission->m_playerRacer, 1.0f);
    mission->UpdateRacing();
    EXPECT_EQ(mission->m_phase, RACE_FINISHED);
    EXPECT_EQ(mission->m_playerPlace, 0);
    EXPECT_TRUE(Spoke(RACE_TEXT_WON));
    EXPECT_TRUE(Spoke(RACE_TEXT_FIRST)) << "the player took the lead";
    EXPECT_FALSE(Spoke(RACE_TEXT_FINISHED_LOWER));
    EXPECT_TRUE(mission->m_playerRacer->m_unit->IsInvulnerable());
    // ReleaseUnits deletes the records still racing; the finished ones go with the mission when the mode ends.
    mission->ReleaseUnits();
    EXPECT_TRUE(mission->m_racers.IsEmpty());
    // One record remains, held by the standings and the finishers alike. The released racers must
    // have left the standings too, and whoever deletes the last record has to do it through one of
    // the two lists.
    ASSERT_EQ(mission->m_standings.Length(), 1);
    EXPECT_EQ(mission->m_standings[0], mission->m_finishers[0]);
}

TEST_F(RaceRun, WeaponsComeBackOnceWhenTheLeaderIsAQuarterThrough)
{
    if (MissionSetUpFailed())
        return;
    GMS_Race* mission = Load();
    ASSERT_NE(mission, nullptr);
    UntilRacing(mission);
    // One racer has finished already: it keeps no weapons.
    GMS_Race::TRacerUnitInfo* done = mission->m_racers[5];
    // This racer is past every gate, yet it does not count as the leader for the weapons: only
    // those still racing do.
    PastTheLine(mission, done, 1.0f);
    mission->UpdateRacing();
    ASSERT_TRUE(mission->m_finishers.Contains(done));
    EXPECT_EQ(mission->m_weaponsHandedBack, 0) << "the leader still racing stands at gate 1";
    const int quarter = mission->m_playerRacer->m_markings->GetPointCount() / 4;
    // The racers start at gate 1, so with a quarter of 1 the weapons would be due at once and the
    // steps below would show nothing. The division rounds down: 9 points give gate 2.
    ASSERT_GT(quarter, 1);
    GMS_Race::TRacerUnitInfo* leader = mission->m_racers[1];
    // One gate short of the quarter must not yet bring the weapons back.
    leader->m_markings->gateIndex = quarter - 1;
    leader->m_markings->UpdateGate();
    mission->UpdateRacing();
    EXPECT_EQ(mission->m_weaponsHandedBack, 0);
    leader->m_markings->gateIndex = quarter;
    leader->m_markings->UpdateGate();
    // The leader is put on the point before its gate, so that the update finds it short of the
    // plane and the index stays exactly at the quarter.
    leader->m_unit->SetPosition(mission->m_path[quarter - 1]);
    mission->UpdateRacing();
    EXPECT_EQ(mission->m_weaponsHandedBack, 1);
    EXPECT_TRUE(Spoke(RACE_TEXT_WEAPONS));
    EXPECT_GT(WeaponsInMode(mode->GetPlayerObject()), 0);
    EXPECT_GT(WeaponsInMode(leader->m_unit), 0);
    EXPECT_EQ(WeaponsInMode(done->m_unit), 0);
    // The condition still holds in all these updates, so the count shows that the handing back
    // happens once and is not repeated.
    for (int i = 0; i < 24; ++i)
        mission->UpdateRacing();
    EXPECT_EQ(mission->m_weaponsHandedBack, 1);
}

TEST_F(RaceRun, ADestroyedRacerComesBackBesideItsGateFacingAlong)
{
    if (MissionSetUpFailed())
        return;
    GMS_Race* mission = Load();
    ASSERT_NE(mission, nullptr);
    UntilRacing(mission);
    GMS_Race::TRacerUnitInfo* racer = mission->m_racers[3];
    GameObject* tank = racer->m_unit;
    const int gate = racer->m_markings->GetGateIndex();
    // The timer is cleared first, since a tank still under its protection would not take the
    // damage.
    tank->ClearInvulnerableTimer();
    tank->ApplyDamage(tank->GetMaxLife() * 10.0f + 1.0f);
    int steps = 0;
    // The tank must be seen out of the alive state before being alive counts as a return. Without
    // the flag the loop could end on a step before the tank was wrecked.
    bool wrecked = false;
    for (; steps < 24 * 2; ++steps)
    {
        Step();
        wrecked = wrecked || tank->GetState() != GAMEOBJECT_ALIVE;
        if (wrecked && tank->GetState() == GAMEOBJECT_ALIVE)
            break;
    }
    ASSERT_TRUE(wrecked);
    EXPECT_EQ(tank->GetState(), GAMEOBJECT_ALIVE);
    // The steps run from the damage to the return, so the wrecking itself lies inside the
    // tolerance of 0.1 seconds.
    EXPECT_NEAR(float(steps) * FrameTime, RACE_RESPAWN_DELAY, 0.1f);
    // The gate may have moved on since the hit, so the later one is taken, held to the last point
    // because the index of a finished racer lies past it.
    const int a = std::min(std::max(racer->m_markings->GetGateIndex(), gate), mission->m_path.Length() - 1);
    EXPECT_LT(Distance2D(tank->GetPosition(), mission->m_path[a]), 6.0f);
    // Along the course: the tank's forward axis (0, 0, -1) turned to the gate's direction.
    Vector3 at;
    Quaternion rotation;
    // The transform is asked for directly as well, because by now physics may have moved the tank
    // from where it was put.
    mission->GetStartTransform(tank, at, rotation);
    const int g = std::min(racer->m_markings->GetGateIndex(), mission->m_path.Length() - 1);
    // The direction runs from the gate to the next point. At the last gate there is no next one,
    // so the segment leading into it is used.
    const Vector3 d = mission->m_path[g + 1 < mission->m_path.Length() ? g + 1 : g] - mission->m_path[g + 1 < mission->m_path.Length() ? g : g - 1];
    // The racer returns 2 units before its gate, not on it, so that it still has to drive through
    // the plane.
    const Vector3 expected = mission->m_path[g] - d * (2.0f / std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
    EXPECT_LT(Distance2D(at, expected), 0.01f);
    Quaternion facing;
    facing.SetEuler(std::atan2(-d.x, -d.z), 0.0f, 0.0f);
    // A quaternion and its negative are the same rotation, so the size of the dot product is
    // compared with 1 and its sign is ignored.
    EXPECT_NEAR(std::fabs(rotation.x * facing.x + rotation.y * facing.y + rotation.z * facing.z + rotation.w * facing.w),
                1.0f, 1e-4f);
}

TEST_F(RaceRun, ASeededRaceUnderComputerControllersEndsInSuccess)
{
    if (MissionSetUpFailed())
        return;
    SeedGlobalRandom(5);
    GMS_Race* mission = Load(ShortCourse());
    ASSERT_NE(mission, nullptr);
    GameObject* player = mode->GetPlayerObject();
    ASSERT_NE(player, nullptr);
    UntilRacing(mission);
    // The player's tank drives the checkpoints under a computer controller, as the others do.
    player->SetupAI();
    GameActor* actor = player->GetActor();
    auto* driver = actor ? dynamic_cast<NavigatorAIController*>(actor->GetController()) : nullptr;
    ASSERT_NE(driver, nullptr);
    // The player's tank gets the same checkpoints as the others, including the last one beyond the
    // finish, which takes it through the final plane.
    driver->MovePaths(mission->m_checkpoints, false, -1.0f);
    std::vector<std::vector<int>> gates(mission->m_standings.Length());
    // A copy of the records in their starting order. The standings are sorted again as the race
    // goes on and m_racers loses its finishers, so neither could serve as a fixed index into the
    // gate histories.
    std::vector<GMS_Race::TRacerUnitInfo*> records(mission->m_standings.begin(), mission->m_standings.end());
    bool monotonic = true;
    int steps = 0;
    // The race has 240 simulated seconds; the message below then tells how far the player got.
    for (; steps < 24 * 240 && mode->GetMatchState() != MATCH_STATE_OVER; ++steps)
    {
        Step();
        for (size_t i = 0; i < records.size(); ++i)
        {
            const int g = records[i]->m_markings->GetGateIndex();
            if (!gates[i].empty() && g < gates[i].back())
                monotonic = false;
            // A gate is noted only when it changes, so each history should read 1, 2, 3 and so on.
            // A step that passed two gates would leave a gap, which the check after the race
            // finds.
            if (gates[i].empty() || g != gates[i].back())
                gates[i].push_back(g);
        }
    }
    EXPECT_EQ(mode->GetMatchState(), MATCH_STATE_OVER)
        << "player at gate " << mission->m_playerRacer->m_markings->GetGateIndex() << " of "
        << mission->m_path.Length() << " after " << steps << " steps";
    EXPECT_EQ(mission->GetResult(), MISSION_RESULT_WON);
    EXPECT_GE(mission->m_playerPlace, 0);
    // Eight racers share the places 0 to 7. The place itself is left open, as the test asks for a
    // finished race and not for a win.
    EXPECT_LE(mission->m_playerPlace, 7);
    EXPECT_TRUE(monotonic);
    for (size_t i = 0; i < gates.size(); ++i)
        for (size_t k = 1; k < gates[i].size(); ++k)
            EXPECT_EQ(gates[i][k], gates[i][k - 1] + 1) << "racer " << i << ": one gate at a time";
    EXPECT_GE(mission->m_finishers.Length(), 1);
    EXPECT_GE(mode->GetStoredDrillStatus(), 1);
    // These values go into the test report and decide nothing; the place is written counting from
    // 1.
    RecordProperty("simulated_seconds", int(float(steps) * FrameTime));
    RecordProperty("player_place", mission->m_playerPlace + 1);
    RecordProperty("finishers", mission->m_finishers.Length());
}
