// Paths sampled from their points, the path kinds, and the spawn and way point definitions.
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/DefinitionPrototypes.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameMap/Script/defs/MapPointDef.h"
#include "SDK/GameMap/Script/defs/RacePathMarkingsDef.h"
#include "SDK/GameMap/Script/defs/SpawnPointDef.h"
#include "SDK/GameMap/Script/defs/TrafficPathDef.h"
#include "SDK/GameMap/Script/defs/WayPointDef.h"
#include "SDK/GameMap/Script/utils/ScriptReader.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DataBufferExpandable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A path over owned point definitions.
struct TestPath
{
    // Points float unless told otherwise, so their heights are kept instead of being laid on the
    // ground. Tests whose points come from a table pass an empty list and add the points
    // themselves, because an initializer list cannot be made from a vector.
    TestPath(std::initializer_list<Vector3> at, bool loop, bool floating = true)
    {
        path.loop = loop;
        for (const Vector3& p : at)
        {
            points.push_back(std::make_unique<MapPointDef>());
            points.back()->pos = p;
            points.back()->floating = floating;
            path.AddPoint(points.back().get());
        }
    }
    // The path keeps plain pointers to these points. Holding them through unique_ptr keeps their
    // addresses fixed while the vector grows, and declaring them before the path means the path is
    // destroyed first.
    std::vector<std::unique_ptr<MapPointDef>> points;
    MapPathDef path;
};

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The result is copied into a string before the buffer is freed. Comparing two printed texts is
// how the tests below check that definitions hold the same values.
std::string Print(ScriptDef& def)
{
    std::unique_ptr<char[]> text(new char[32768]);
    ScriptWriter writer(text.get(), 32768);
    EXPECT_TRUE(def.WriteProperties(writer));
    return text.get();
}

// Parses properties alone, without a registry, so names in the text stay unresolved. The link pool
// is emptied afterwards so that links collected here do not carry over into the next read.
bool Parse(ScriptDef& def, const std::string& text)
{
    std::unique_ptr<ScriptReader> reader(new ScriptReader());
    reader->SetText("def", text.c_str());
    const bool ok = def.ParseProperties(*reader);
    LinkPool::Reset();
    return ok;
}

class PathDefsTest : public ::testing::Test
{
protected:
    // The settings are static members shared by all paths, so a test that changes one would affect
    // those after it. The reset is an instance method, hence the temporary.
    void SetUp() override { MapPathDef().ResetClassSettings(); }
    void TearDown() override { LinkPool::Reset(); }
};
} // namespace

TEST_F(PathDefsTest, SampleCountsLengthsAndControlPoints)
{
    // Samples are segments times the default of 12 per segment: 2 * 12 = 24 for three points and 1
    // * 12 = 12 for two. Closing the path does not raise these counts. Two points still give a
    // spline of three control points, but they count as one segment.
    const struct
    {
        const char* name;
        std::vector<Vector3> at;
        bool loop;
        int controlPoints, segments, samples;
    } cases[] = {
        {"open three", {{0, 0, 0}, {30, 0, 0}, {30, 0, 40}}, false, 3, 2, 24},
        {"closed three", {{0, 0, 0}, {30, 0, 0}, {30, 0, 40}}, true, 3, 2, 24},
        {"two points", {{0, 0, 0}, {0, 0, -50}}, false, 3, 1, 12},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestPath t({}, c.loop);
        for (const Vector3& p : c.at)
        {
            t.points.push_back(std::make_unique<MapPointDef>());
            t.points.back()->pos = p;
            t.path.AddPoint(t.points.back().get());
        }
        ASSERT_TRUE(t.path.BuildFromPoints());
        EXPECT_EQ(t.path.GetSpline().GetPointCount(), c.controlPoints);
        EXPECT_EQ(t.path.GetSegments().Length(), c.segments);
        ASSERT_EQ(t.path.GetSampleCount(), c.samples);
        const int last = c.samples - 1;
        // The closing chord counts for open and closed paths alike.
        EXPECT_NEAR(t.path.GetPathLength(),
                    t.path.GetSampleDistance(last) +
                        Vector3::Distance(t.path.GetSamplePosition(last), t.path.GetSamplePosition(0)),
                    1e-3f);
        // An open path ends exactly on its last point; a closed one is not held to that.
        if (!c.loop)
            ExpectNear(t.path.GetSamplePosition(last), c.at.back());
        // Updating a built path does not rebuild it (two points match a spline of three).
        t.path.Update();
        EXPECT_EQ(t.path.GetSampleCount(), c.samples);
    }
}

TEST_F(PathDefsTest, TwoPointPathFloatsOnItsSecondHalf)
{
    TestPath t({{0, 10, 0}, {0, 10, -40}}, false, false);
    ASSERT_TRUE(t.path.BuildFromPoints());
    // The spline of a two-point path has two stretches, and the path's one segment records the
    // length of the first. So half * 0.5 lies in the middle of the first stretch and half * 1.5
    // beyond it, in the second.
    const float half = t.path.GetSegments()[0].length;
    EXPECT_NEAR(half, t.path.GetSpline().GetSegmentLength(0), 1e-4f);
    EXPECT_FALSE(t.path.IsSegmentFloating(half * 0.5f));
    EXPECT_TRUE(t.path.IsSegmentFloating(half * 1.5f));
    // Without a terrain the ground is at 0; the floating half keeps the spline's height.
    EXPECT_FLOAT_EQ(t.path.GetSamplePosition(0).y, 0.0f);
    // Index 11 is the last of the 12 samples. It lies on the floating half, so it keeps the height
    // of 10 given to the points, while sample 0 was laid on the ground.
    EXPECT_FLOAT_EQ(t.path.GetSamplePosition(11).y, 10.0f);
}

TEST_F(PathDefsTest, DistancesWrapOnALoopAndClampOnAnOpenPath)
{
    TestPath closed({{0, 0, 0}, {40, 0, 0}, {40, 0, 30}}, true);
    ASSERT_TRUE(closed.path.BuildFromPoints());
    const float length = closed.path.GetPathLength();
    // One past the full length is the same place as 1, and one before the start is the same as
    // length - 1.
    ExpectNear(closed.path.GetPointAtDistance(length + 1.0f), closed.path.GetPointAtDistance(1.0f));
    ExpectNear(closed.path.GetPointAtDistance(-1.0f), closed.path.GetPointAtDistance(length - 1.0f));

    TestPath open({{0, 0, 0}, {40, 0, 0}, {40, 0, 30}}, false);
    ASSERT_TRUE(open.path.BuildFromPoints());
    // At or before the start, an open path gives its first point and the fixed direction (0, 0,
    // -1), not the direction of its first stretch. Distance 0 itself belongs to this case, so a
    // caller that needs the real heading must ask for a distance above 0.
    for (float d : {0.0f, -5.0f, -1e6f})
    {
        Vector3 point, direction;
        open.path.GetPointAndDirection(d, point, direction);
        ExpectNear(point, Vector3(0, 0, 0));
        ExpectNear(direction, Vector3(0, 0, -1));
    }
    Vector3 point, direction;
    open.path.GetPointAndDirection(5.0f, point, direction);
    EXPECT_GT(direction.x, 0.9f); // the first stretch runs along +x
    // Beyond the end the distance is clamped, which gives the last point.
    ExpectNear(open.path.GetPointAtDistance(1e6f), Vector3(40, 0, 30));
}

TEST_F(PathDefsTest, PointPositionsAndUnbuiltPaths)
{
    TestPath t({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, false);
    ExpectNear(t.path.GetPointPosition(1), Vector3(4, 5, 6));
    // With three points the valid indices are 0 to 2. Both 3 and -1 fall back to the first point
    // instead of reading outside the list.
    ExpectNear(t.path.GetPointPosition(3), Vector3(1, 2, 3));
    ExpectNear(t.path.GetPointPosition(-1), Vector3(1, 2, 3));

    TestPath one({{5, 5, 5}}, false);
    // One point makes no segment, so building fails and the length stays 0.
    EXPECT_FALSE(one.path.BuildFromPoints());
    EXPECT_FLOAT_EQ(one.path.GetPathLength(), 0.0f);
    // Started at 9 to show that an unbuilt path still writes its outputs: the caller gets a
    // default point and the fixed direction, not its own old values.
    Vector3 point(9, 9, 9), direction;
    one.path.GetPointAndDirection(3.0f, point, direction);
    ExpectNear(point, Vector3());
    ExpectNear(direction, Vector3(0, 0, -1));
}

// Paths whose points coincide: no endless loop, and points rather than 0/0.
TEST_F(PathDefsTest, PathsOfNoLengthGiveSamples)
{
    const struct
    {
        const char* name;
        bool loop;
        std::vector<Vector3> at;
    } cases[] = {
        {"closed, all equal", true, {{3, 0, 3}, {3, 0, 3}, {3, 0, 3}}},
        {"open, all equal", false, {{3, 0, 3}, {3, 0, 3}, {3, 0, 3}}},
        {"closed, two equal", true, {{3, 0, 3}, {3, 0, 3}}},
        {"open, repeated middle", false, {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {20, 0, 0}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestPath t({}, c.loop);
        for (const Vector3& p : c.at)
        {
            t.points.push_back(std::make_unique<MapPointDef>());
            t.points.back()->pos = p;
            t.path.AddPoint(t.points.back().get());
        }
        ASSERT_TRUE(t.path.BuildFromPoints());
        // The distances cover before, at and far past the end. NaN is a case of its own: it
        // compares false with every bound, so range checks alone do not catch it.
        for (float d : {-7.0f, 0.0f, 2.5f, 10.0f, 1e9f, NAN})
        {
            Vector3 point, direction;
            t.path.GetPointAndDirection(d, point, direction);
            EXPECT_TRUE(Finite(point)) << d;
            EXPECT_TRUE(Finite(direction)) << d;
            EXPECT_TRUE(Finite(t.path.GetPointAtDistance(d))) << d;
            // The answer does not matter for a path of no length; the call just has to return.
            t.path.IsSegmentFloating(d);
        }
        Vector3 position, angles;
        EXPECT_TRUE(SamplePathPose(&t.path, 1.0f, 4.0f, true, position, angles));
        EXPECT_TRUE(Finite(position));
    }
}

TEST_F(PathDefsTest, SegmentsPerPointSettingAndTerrainLaying)
{
    // With 4 samples per segment, the two segments of this loop give 2 * 4 = 8 samples.
    MapPathDef::s_segmentsPerPoint = 4;
    TestPath t({{0, 8, 0}, {20, 8, 0}, {40, 8, 0}}, true, false);
    ASSERT_TRUE(t.path.BuildFromPoints());
    EXPECT_EQ(t.path.GetSampleCount(), 8);
    // Segments on the ground lie at 0 without a terrain; the closing segment of a loop keeps its height.
    EXPECT_FLOAT_EQ(t.path.GetSamplePosition(1).y, 0.0f);
    // Half a unit before the end of the spline lies on the stretch back to the first point. It
    // counts as floating although none of the points is.
    EXPECT_TRUE(t.path.IsSegmentFloating(t.path.GetSpline().GetLength() - 0.5f));
    // The reset is called on one path but restores the shared values, including the 4 set at the
    // top of this test.
    t.path.ResetClassSettings();
    EXPECT_EQ(MapPathDef::s_segmentsPerPoint, 12);
    EXPECT_FLOAT_EQ(MapPathDef::s_normalWidth, 4.0f);
    EXPECT_FLOAT_EQ(MapPathDef::s_selectedWidth, 6.0f);
}

TEST_F(PathDefsTest, ReverseOrderActionRebuilds)
{
    TestPath t({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}, false);
    ASSERT_TRUE(t.path.BuildFromPoints());
    // The property list is built first so that FindProperty has the "points" entry to return.
    t.path.RebuildProperties();
    ScriptValue* points = t.path.FindProperty("points");
    ASSERT_NE(points, nullptr);
    ASSERT_NE(points->actions, nullptr);
    EXPECT_STREQ(points->actions[1], "Reverse order");
    // The number is an index into the actions array, so 1 runs the action whose label was just
    // checked. Its order in that array is part of what callers rely on.
    t.path.OnPropertyEdited(points, 1);
    ExpectNear(t.path.GetPointPosition(0), Vector3(20, 0, 0));
    // The first sample has moved to x = 20 as well, though the test never calls BuildFromPoints
    // again: the action rebuilds the samples along with the order.
    ExpectNear(t.path.GetSamplePosition(0), Vector3(20, 0, 0));
}

TEST_F(PathDefsTest, PathKeysKindsAndClones)
{
    // Two of the classes share the keyword "mapPath", so the keyword alone does not identify a
    // class; creation here goes by class name.
    const struct
    {
        const char* className;
        const char* keyword;
        bool makesObjectClass; // a race path names its object class
    } kinds[] = {
        {"MapPathDef", "mapPath", false},
        {"RacePathMarkingsDef", "mapPath", true},
        {"TrafficPathDef", "trafficPath", false},
    };
    for (const auto& k : kinds)
    {
        SCOPED_TRACE(k.className);
        std::unique_ptr<ScriptDef> def(CreateDefinitionByClassName(k.className));
        ASSERT_NE(def, nullptr);
        EXPECT_STREQ(def->GetKeyword(), k.keyword);
        const std::string text = Print(*def);
        EXPECT_NE(text.find("loop = "), std::string::npos);
        EXPECT_NE(text.find("points = "), std::string::npos);
        // Paths leave these inherited properties out of their text. "mass" is checked below as one
        // that is still written.
        for (const char* hidden : {"model = ", "team = ", "SpawnGameModeMask = ", "ground = "})
            EXPECT_EQ(text.find(hidden), std::string::npos) << hidden;
        EXPECT_NE(text.find("mass = "), std::string::npos);
    }

    TrafficPathDef traffic;
    EXPECT_EQ(traffic.type, TrafficPathDef::TRAFFIC_ROAD);
    EXPECT_FLOAT_EQ(traffic.maxSpeed, 125.0f);
    EXPECT_FLOAT_EQ(traffic.avgDistance, 400.0f);
    // Every value differs from its default, so the checks on the clone cannot pass on values it
    // merely started with.
    ASSERT_TRUE(Parse(traffic, "type = Water; subtype = 3; max_speed = 40; avg_distance = 900; loop = true;"));
    EXPECT_EQ(traffic.type, TrafficPathDef::TRAFFIC_WATER);
    std::unique_ptr<ScriptDef> copy(traffic.Clone());
    TrafficPathDef* t = RCast<TrafficPathDef>(copy.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->subtype, 3);
    EXPECT_FLOAT_EQ(t->maxSpeed, 40.0f);
    EXPECT_FLOAT_EQ(t->avgDistance, 900.0f);
    EXPECT_FALSE(t->loop); // a traffic clone keeps its own loop flag

    // A plain path does copy the loop flag, unlike the traffic path above, so code that clones
    // paths must not expect the same from both kinds.
    MapPathDef plain;
    plain.loop = true;
    std::unique_ptr<ScriptDef> plainCopy(plain.Clone());
    EXPECT_TRUE(RCast<MapPathDef>(plainCopy.get())->loop);
    EXPECT_EQ(RCast<MapPathDef>(plainCopy.get())->GetPointCount(), 0);
}

TEST_F(PathDefsTest, PointLinksSurviveTheMapSection)
{
    MapEditor registry;
    const char* names[] = {"p_a", "p_b", "p_c"};
    MapPathDef* path = new MapPathDef();
    path->SetName("path_001");
    path->loop = true;
    for (int i = 0; i < 3; ++i)
    {
        MapPointDef* point = new MapPointDef();
        point->SetName(names[i]);
        // The squared z gives z = 0, 1 and 4 at x = 0, 10 and 20, so the points do not lie on one
        // line.
        point->SetPosition(Vector3(float(10 * i), 0.0f, float(i * i)));
        registry.AddDef(point);
        path->AddPoint(point);
    }
    registry.AddDef(path);
    DataBufferExpandable out(4096);
    ASSERT_TRUE(registry.Save(out));

    MapEditor read;
    // The read is limited to the bytes actually written, not to the size of the growing buffer.
    DataBuffer in(out.GetData(), out.GetPos());
    ASSERT_TRUE(read.Load(in));
    MapPathDef* back = RCast<MapPathDef>(read.FindDef("path_001"));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->loop);
    ASSERT_EQ(back->GetPointCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(back->GetPointDef(i), read.FindDef(names[i]));
    // Loading restores points but the samples come from Update, which builds a path that has none:
    // 2 segments * 12 = 24.
    back->Update();
    EXPECT_EQ(back->GetSampleCount(), 24);
    // A later text read reuses the link pool; the path keeps its points.
    MapPathDef other;
    // Naming two of the same points in another order would disturb the loaded path if it still
    // read its links from the shared pool.
    ASSERT_TRUE(Parse(other, "points = p_c, p_b;"));
    EXPECT_EQ(back->GetPointDef(0), read.FindDef("p_a"));
    EXPECT_EQ(Print(*back), Print(*path));
}

TEST_F(PathDefsTest, SpawnPointsKeepTeamAndMask)
{
    SpawnPointDef spawn;
    EXPECT_TRUE(spawn.ground);
    EXPECT_EQ(spawn.team, 126);
    EXPECT_EQ(spawn.spawnType, SpawnPointDef::SPAWN_BASE);
    EXPECT_EQ(spawn.customSpawnIndex, 0);
    EXPECT_FLOAT_EQ(spawn.GetScale(), 5.0f);
    EXPECT_STREQ(spawn.GetKeyword(), "spawnPoint");

    // The team name is stored as an index from 0, so TEAM3 becomes 2, and the mask 0x6 reads back
    // as 6. Parsing, printing and parsing again must end in the same text, which also covers
    // properties not checked one by one.
    ASSERT_TRUE(Parse(spawn, "team = TEAM3; SpawnGameModeMask = 0x6; GameModeSpawnType = Flag_spawn; "
                             "CustomSpawnIndex = 7; floating = false;"));
    const std::string text = Print(spawn);
    SpawnPointDef back;
    ASSERT_TRUE(Parse(back, text));
    EXPECT_EQ(back.team, 2);
    EXPECT_EQ(back.spawnMask, 6u);
    EXPECT_EQ(back.spawnType, SpawnPointDef::SPAWN_FLAG);
    EXPECT_EQ(back.customSpawnIndex, 7);
    EXPECT_EQ(Print(back), text);

    std::unique_ptr<ScriptDef> copy(spawn.Clone());
    SpawnPointDef* c = RCast<SpawnPointDef>(copy.get());
    ASSERT_NE(c, nullptr);
    // The clone takes over the parsed values, including a floating flag turned off.
    EXPECT_FALSE(c->floating);
    EXPECT_EQ(c->customSpawnIndex, 7);
}

TEST_F(PathDefsTest, WayPointsTagTheirDefinitionAndCloneWithoutTheirEffect)
{
    WayPointDef way;
    EXPECT_TRUE(way.ground);
    EXPECT_EQ(way.team, 126);
    EXPECT_EQ(way.GetTag(), WayPointDef::kWayPointTag);
    // The effect name is null until a text gives one, so users of this field must allow for null.
    EXPECT_EQ(way.particleSystemFile, nullptr);
    ASSERT_TRUE(Parse(way, "ParticleSystemFile = \"smoke\"; Instant = true; spawnAtStart = false; floating = false;"));
    ASSERT_NE(way.particleSystemFile, nullptr);
    EXPECT_STREQ(way.particleSystemFile, "smoke");
    const std::string text = Print(way);
    // Both keys are written for a way point, while "team" is among those that paths leave out.
    EXPECT_NE(text.find("spawnAtStart = "), std::string::npos);
    EXPECT_NE(text.find("team = "), std::string::npos);
    WayPointDef back;
    ASSERT_TRUE(Parse(back, text));
    EXPECT_EQ(Print(back), text);

    std::unique_ptr<ScriptDef> copy(way.Clone());
    WayPointDef* c = RCast<WayPointDef>(copy.get());
    ASSERT_NE(c, nullptr);
    // The clone keeps simple values such as the floating flag but starts without an effect name,
    // so the two definitions never share that string.
    EXPECT_EQ(c->particleSystemFile, nullptr);
    EXPECT_FALSE(c->floating);
    // Clear takes the definition back to having no effect and drops the instant flag that the text
    // had set.
    way.Clear();
    EXPECT_EQ(way.particleSystemFile, nullptr);
    EXPECT_FALSE(way.instant);
}
