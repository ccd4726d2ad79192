// The grass field without a graphics device: the grid size by detail level, masks from real ".bit" and raw
// files (and the empty field for masks that cannot be read), the seeded tuft layout, the disc of offsets,
// and the worker's refresh, culling and rebuild decisions over a flat terrain.
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/GroundAssets/Grass.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/GroundAssets/MapFactory.h"
#include "SDK/GroundAssets/MapRecords.h"
#include "SDK/math/MathUtils.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Random.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/File.h"
#include "support/LittleEndian.h"
#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A ".bit" mask of side x side cells; grass(column, row) decides each bit.
template <typename F> std::string BitMask(uint32_t side, F grass)
{
    const uint32_t bits = side * side, words = (bits + 31) / 32;
    std::vector<uint32_t> w(words, 0);
    for (uint32_t r = 0; r < side; ++r)
        for (uint32_t c = 0; c < side; ++c)
            if (grass(c, r))
                w[(r * side + c) / 32] |= 1u << ((r * side + c) % 32);
    std::string out = U32(bits) + U32(words);
    for (uint32_t v : w)
        out += U32(v);
    return out;
}

// The camera looking along forward from eye.
struct Viewpoint
{
    Vector3 eye, forward;
    Matrix Matrix4() const { return Matrix::MakeLookAt(eye, eye + forward, Vector3(0, 1, 0)); }
};

void Step(Grass& grass, const Viewpoint& v, GeoTerrain* terrain)
{
    grass.BeginUpdate(v.eye, v.forward, v.Matrix4(), 0.7853982f, 16.0f / 9.0f, terrain);
    grass.FinishUpdate();
}

Vector3 Turned(float degrees)
{
    const float a = degrees * 0.017453292f;
    return Vector3(-std::sin(a), 0.0f, -std::cos(a));
}
}

TEST(Grass, GridSizeByDetailLevelAndWidth)
{
    struct Case
    {
        int level, width, n;
    };
    const Case cases[] = {{3, 1920, 40}, {2, 1280, 40}, {1, 1920, 90}, {1, 1280, 90},
                          {0, 1280, 90}, {-2, 1280, 90}, {0, 1920, 180}, {-1, 1281, 180}};
    for (const Case& c : cases)
        EXPECT_EQ(Grass::GridSizeFor(c.level, c.width), c.n) << c.level << " " << c.width;
}

TEST(Grass, FactoryLeavesTheGrassOutAboveLevelOneAndForBadNames)
{
    ScopedDataFolders folders;
    folders.root.Write("data/terrain/Island/grass_mask.bit", BitMask(8, [](uint32_t, uint32_t) { return true; }));
    GeoTerrain terrain(4, 10.0f, 1.0f, Vector3(-80.0f, 0.0f, -80.0f), nullptr, 0);
    MapFactory factory;
    const int savedTier = g_GraphicsInfo.qualityTier;
    struct Case
    {
        int tier;
        const char* mask;
        bool made;
    };
    const Case cases[] = {
        {1, "/terrain/Island/grass_mask.raw", true}, // the default name: its leading '/' is dropped
        {0, "terrain/Island/grass_mask.raw", true},
        {2, "/terrain/Island/grass_mask.raw", false},
        {1, "", false},
        {1, "terrain/../../etc/grass_mask.raw", false},
    };
    for (const Case& c : cases)
    {
        g_GraphicsInfo.qualityTier = c.tier;
        MapTerrainRecord record;
        std::snprintf(record.grassMaskName, sizeof(record.grassMaskName), "%s", c.mask);
        std::unique_ptr<Grass> grass(factory.CreateGrass(record, &terrain, false));
        EXPECT_EQ(grass != nullptr, c.made) << c.tier << " " << c.mask;
        if (grass)
        {
            EXPECT_FALSE(grass->IsEmpty()) << c.mask;
            EXPECT_EQ(grass->GetMaskSide(), 8);
        }
    }
    g_GraphicsInfo.qualityTier = savedTier;
}

TEST(Grass, MaskSidesFromBitAndRawFiles)
{
    struct Case
    {
        const char* what;
        const char* file;
        std::string bytes;
        int side; // 0: the field is empty
    };
    const Case cases[] = {
        {"1,048,576 bits", "data/m.bit", BitMask(1024, [](uint32_t c, uint32_t) { return c & 1; }), 1024},
        {"raw of 4,096 bytes", "data/m.raw", std::string(4096, '\x40'), 64},
        {"raw of 4,100 bytes", "data/m.raw", std::string(4100, '\x40'), 64},
        {"bits not square", "data/m.bit", U32(8) + U32(1) + U32(0xFF), 2},
        {"too few words", "data/m.bit", U32(64) + U32(1) + U32(0xFFFFFFFFu), 0},
        {"words past the file", "data/m.bit", U32(64) + U32(2) + U32(0xFFFFFFFFu), 0},
        {"header only", "data/m.bit", U32(0) + U32(0), 0},
        {"short header", "data/m.bit", std::string("\x01\x02", 2), 0},
        {"empty raw", "data/m.raw", std::string(), 0},
        {"no file", "", std::string(), 0},
    };
    for (const Case& c : cases)
    {
        ScopedDataFolders folders;
        if (c.file[0])
            folders.root.Write(c.file, c.bytes);
        Grass grass("data/m.raw", nullptr, 500.0f, 40);
        EXPECT_EQ(grass.GetMaskSide(), c.side) << c.what;
        EXPECT_EQ(grass.IsEmpty(), c.side == 0) << c.what;
        if (c.side == 0)
        {
            // Nothing indexed, nothing built.
            EXPECT_FALSE(grass.HasGrassAt(Vector3(0, 0, 0))) << c.what;
            GeoTerrain terrain(4, 10.0f, 1.0f, Vector3(), nullptr, 0);
            Step(grass, {Vector3(0, 2, 0), Vector3(0, 0, -1)}, &terrain);
            EXPECT_EQ(grass.GetInstanceCount(), 0u) << c.what;
        }
    }
    // A field without an extent reads no mask.
    ScopedDataFolders folders;
    folders.root.Write("data/m.raw", std::string(4096, '\x40'));
    for (float extent : {0.0f, -10.0f, NAN})
    {
        Grass grass("data/m.raw", nullptr, extent, 40);
        EXPECT_TRUE(grass.IsEmpty()) << extent;
        EXPECT_FALSE(grass.HasGrassAt(Vector3(1, 0, 1)));
    }
}

TEST(Grass, PointsOutsideTheMaskTakeTheNearestEdgeCell)
{
    ScopedDataFolders folders;
    // 4 x 4 over -2..2: grass only in column 3 of row 0 (x in 1..2, z in -2..-1), and the byte threshold 32.
    std::string raw(16, '\x1F');
    raw[3] = ' ';
    folders.root.Write("data/edge.raw", raw);
    Grass grass("data/edge.raw", nullptr, 2.0f, 40);
    ASSERT_EQ(grass.GetMaskSide(), 4);
    struct Case
    {
        Vector3 p;
        bool grass;
    };
    const Case cases[] = {
        // Cells are found by truncation toward zero: row 0 is z <= -2.
        {Vector3(1.5f, 0, -2.0f), true},       {Vector3(2.5f, 0, -2.5f), true},
        {Vector3(100.0f, 0, -100.0f), true},   {Vector3(1.0e30f, 0, -1.0e30f), true},
        {Vector3(-100.0f, 0, -100.0f), false}, {Vector3(100.0f, 0, 100.0f), false},
        {Vector3(0.5f, 0, -2.0f), false},      {Vector3(1.5f, 0, -1.5f), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grass.HasGrassAt(c.p), c.grass) << c.p.x << " " << c.p.z;
}

TEST(Grass, SeededTuftsFollowTheDrawOrder)
{
    ScopedDataFolders folders;
    SeedGlobalRandom(1234);
    Random replay = GlobalRandom();
    Grass grass("data/none.raw", nullptr, 500.0f, 40);
    const float cell = 300.0f / 40.0f;
    auto uniform = [&replay]() { return float(replay.NextU64()) / 1.8446744e19f; };
    // The first two rows, replayed draw by draw.
    for (int index = 0; index < 80; ++index)
    {
        const int r = index / 40, c = index % 40;
        const float lx = uniform() * cell - cell / 2 + (-150.0f + float(c) * cell);
        const float lz = uniform() * cell - cell / 2 + (-150.0f + float(r) * cell);
        const float base = uniform() * 0.75f + 0.25f;
        float a = base, b = base;
        int kind = 0;
        if ((replay.NextU64() >> 32) % 40 == 16)
        {
            kind = 1;
            b = base * (uniform() * 0.8f + 1.2f);
        }
        else if ((replay.NextU64() >> 32) % 100 == 66)
        {
            kind = 2;
            b = base * (uniform() * 0.4f + 1.2f);
        }
        else if ((replay.NextU64() >> 32) % 100 == 16)
        {
            kind = 3;
            a = base * 0.5f;
            b = base * 1.25f;
        }
        else if ((replay.NextU64() >> 32) % 200 == 16)
        {
            kind = 4;
            a = base * 0.5f;
            b = base * 1.25f;
        }
        const GrassTuft& t = grass.GetTufts()[index];
        ASSERT_EQ(t.localX, lx) << index;
        ASSERT_EQ(t.localZ, lz) << index;
        EXPECT_FLOAT_EQ(t.u, 0.5f - lx / 300.0f);
        EXPECT_EQ(t.kind, kind * 10) << index;
        EXPECT_EQ(t.scaleA, FloatToHalf(a)) << index;
        EXPECT_EQ(t.scaleB, FloatToHalf(b)) << index;
        EXPECT_EQ(t.radius, b);
        EXPECT_EQ(t.worldX, 1.0e37f);
        EXPECT_EQ(t.visible, 0);
    }
    // Every tuft lies in its own cell of the patch.
    for (int index = 0; index < 1600; ++index)
    {
        const GrassTuft& t = grass.GetTufts()[index];
        const float cx = -150.0f + float(index % 40) * cell, cz = -150.0f + float(index / 40) * cell;
        ASSERT_GE(t.localX, cx - cell / 2);
        ASSERT_LT(t.localX, cx + cell / 2);
        ASSERT_GE(t.localZ, cz - cell / 2);
        ASSERT_LT(t.localZ, cz + cell / 2);
    }
    // The card header: card 1's second vertex is (-cos 120, 1, -sin 120, 0).
    const uint16_t* header = reinterpret_cast<const uint16_t*>(grass.GetStaging());
    EXPECT_EQ(header[16 + 4 + 0], FloatToHalf(-std::cos(2.0943952f)));
    EXPECT_EQ(header[16 + 4 + 1], FloatToHalf(1.0f));
    EXPECT_EQ(header[16 + 4 + 2], FloatToHalf(-std::sin(2.0943952f)));
    EXPECT_EQ(header[16 + 12 + 3], FloatToHalf(1.0f));
}

TEST(Grass, DiscOfFortyHasRadiusTwentyAndNoCellTwice)
{
    ScopedDataFolders folders;
    Grass grass("data/none.raw", nullptr, 500.0f, 40);
    const std::vector<uint8_t>& disc = grass.GetDiscOffsets();
    ASSERT_EQ(disc.size() % 2, 0u);
    std::set<std::pair<int, int>> seen;
    int farthest = 0;
    float lastDistance = -1.0f;
    for (size_t k = 0; k < disc.size(); k += 2)
    {
        ASSERT_LT(disc[k], 40);
        ASSERT_LT(disc[k + 1], 40);
        EXPECT_TRUE(seen.insert({disc[k], disc[k + 1]}).second) << int(disc[k]) << "," << int(disc[k + 1]);
        const int dx = disc[k] > 20 ? disc[k] - 40 : disc[k];
        const int dz = disc[k + 1] > 20 ? disc[k + 1] - 40 : disc[k + 1];
        const float d = float(dx * dx + dz * dz);
        EXPECT_LE(d, 400.0f);
        EXPECT_GE(d, lastDistance) << "centre outwards";
        lastDistance = d;
        farthest = std::max(farthest, std::max(std::abs(dx), std::abs(dz)));
    }
    EXPECT_EQ(disc[0], 0);
    EXPECT_EQ(disc[1], 0);
    EXPECT_EQ(farthest, 19);
    // Every offset of the 39 x 39 square strictly within 20 cells of the centre.
    int expected = 0;
    for (int i = -19; i <= 19; ++i)
        for (int j = -19; j <= 19; ++j)
            expected += i * i + j * j <= 400;
    EXPECT_EQ(int(disc.size() / 2), expected);
}

namespace
{
// The mask of Field has grass in columns 0..31 of 64 over -1000..1000: x at or below -31.25 (truncation).
bool FieldGrassAt(float x) { return int(x * (64.0f / 2000.0f)) + 32 < 32; }

// A field of N 40 over a flat terrain at height 5, with grass in the west half of its mask.
struct Field
{
    Field()
    {
        folders.root.Write("data/half.bit", BitMask(64, [](uint32_t c, uint32_t) { return c < 32; }));
        grass = std::make_unique<Grass>("data/half.raw", nullptr, 1000.0f, 40);
    }
    ScopedDataFolders folders;
    GeoTerrain terrain{4, 10.0f, 1.0f, Vector3(-80.0f, 5.0f, -80.0f), nullptr, 0};
    std::unique_ptr<Grass> grass;
};
}

TEST(Grass, FieldIsCompleteAfterATenthOfNFramesAndSkipsBareCells)
{
    Field f;
    const Viewpoint view{Vector3(0.0f, 7.0f, 0.0f), Vector3(0.0f, 0.0f, -1.0f)};
    for (int frame = 0; frame < 3; ++frame)
        Step(*f.grass, view, &f.terrain);
    int placed = 0;
    for (int i = 0; i < 1600; ++i)
        placed += f.grass->GetTufts()[i].worldX != 1.0e37f;
    EXPECT_EQ(placed, 3 * 400);
    Step(*f.grass, view, &f.terrain);
    for (int i = 0; i < 1600; ++i)
    {
        const GrassTuft& t = f.grass->GetTufts()[i];
        ASSERT_NE(t.worldX, 1.0e37f) << i;
        // Each tuft sits on the copy of its place nearest to the reference point.
        const Vector3& p = f.grass->GetReferencePoint();
        ASSERT_LE(std::fabs(t.worldX - p.x), 150.0f + 4.0f) << i;
        ASSERT_LE(std::fabs(t.worldZ - p.z), 150.0f + 4.0f) << i;
        // Bare cells keep their old height and normal; grassy ones stand on the terrain.
        const bool grassy = FieldGrassAt(t.worldX);
        ASSERT_EQ(t.visible, grassy ? 1 : 0) << t.worldX;
        ASSERT_EQ(t.worldY, grassy ? 5.0f : 0.0f) << i;
        if (grassy)
        {
            // Straight up, as the terrain's normalised normal truncates: 253 or 254.
            ASSERT_GE(t.normal[1], 253);
            ASSERT_NEAR(t.normal[0], 127, 1);
        }
    }
    // Only grassy tufts reach the list, all within the disc and in front of the (moved) camera.
    // The grassy wedge in view (x at or below -31.25, within 40 degrees of straight ahead, within the disc of
    // 150 around the reference point) holds about 70 tufts of one per 56 square units.
    const uint32_t count = f.grass->GetInstanceCount();
    EXPECT_GT(count, 40u);
    const auto* list = reinterpret_cast<const GrassInstance*>(f.grass->GetStaging() + kGrassCardHeaderBytes);
    for (uint32_t i = 0; i < count; ++i)
    {
        ASSERT_TRUE(FieldGrassAt(list[i].x)) << list[i].x;
        ASSERT_LT(list[i].z, f.grass->GetReferencePoint().z + 4.0f);
        ASSERT_EQ(list[i].y, 5.0f);
    }
}

TEST(Grass, SmallTurnsKeepTheListAndHighCamerasShowNothing)
{
    Field f;
    Viewpoint view{Vector3(-30.0f, 7.0f, 0.0f), Turned(0.0f)};
    for (int frame = 0; frame < 4; ++frame)
        Step(*f.grass, view, &f.terrain);
    const uint32_t rebuilds = f.grass->GetRebuildCount();
    const uint32_t count = f.grass->GetInstanceCount();
    ASSERT_GT(count, 0u);
    // Standing, a turn under 6 degrees keeps the list; beyond it the list is rebuilt.
    view.forward = Turned(4.0f);
    Step(*f.grass, view, &f.terrain);
    EXPECT_EQ(f.grass->GetRebuildCount(), rebuilds);
    EXPECT_EQ(f.grass->GetInstanceCount(), count);
    EXPECT_FALSE(f.grass->IsUploadPending());
    view.forward = Turned(11.0f);
    Step(*f.grass, view, &f.terrain);
    EXPECT_EQ(f.grass->GetRebuildCount(), rebuilds + 1);

    // 100 units or more above the ground: the next rebuild is empty.
    view.eye.y = 5.0f + 100.0f;
    view.forward = Turned(40.0f);
    Step(*f.grass, view, &f.terrain);
    EXPECT_EQ(f.grass->GetRebuildCount(), rebuilds + 2);
    EXPECT_EQ(f.grass->GetInstanceCount(), 0u);
    view.eye.y = 5.0f + 30.0f;
    view.forward = Turned(80.0f);
    Step(*f.grass, view, &f.terrain);
    EXPECT_GT(f.grass->GetInstanceCount(), 0u);
}

// The scene's step reads the mask (the nature effects ask HasGrassAt) and the terrain on the main thread while
// the worker refreshes and culls: both only read what the worker reads, so the answers are the mask's and the
// list is the one a quiet step makes. The ThreadSanitizer build checks the hand-over in both directions.
TEST(Grass, TheMainThreadReadsTheMaskAndTerrainWhileTheWorkerRuns)
{
    Field f;
    const Viewpoint view{Vector3(-30.0f, 7.0f, 0.0f), Turned(0.0f)};
    int answers = 0, wrong = 0;
    for (int frame = 0; frame < 8; ++frame)
    {
        f.grass->BeginUpdate(view.eye, view.forward, view.Matrix4(), 0.7853982f, 16.0f / 9.0f, &f.terrain);
        for (float x = -900.0f; x <= 900.0f; x += 37.0f)
        {
            wrong += f.grass->HasGrassAt(Vector3(x, 0.0f, 12.0f)) != FieldGrassAt(x);
            wrong += f.terrain.GetHeight(x * 0.05f, 3.0f) != 5.0f;
            ++answers;
        }
        f.grass->FinishUpdate();
    }
    EXPECT_EQ(wrong, 0) << "of " << answers;
    // Every tuft is placed by now, and the list holds only the grassy ones in front of the camera.
    for (int i = 0; i < 1600; ++i)
        ASSERT_NE(f.grass->GetTufts()[i].worldX, 1.0e37f) << i;
    const uint32_t count = f.grass->GetInstanceCount();
    ASSERT_GT(count, 0u);
    const auto* list = reinterpret_cast<const GrassInstance*>(f.grass->GetStaging() + kGrassCardHeaderBytes);
    for (uint32_t i = 0; i < count; ++i)
        ASSERT_TRUE(FieldGrassAt(list[i].x)) << list[i].x;
}

TEST(Grass, NoTerrainBuildsNothing)
{
    Field f;
    Step(*f.grass, {Vector3(-30.0f, 7.0f, 0.0f), Turned(0.0f)}, nullptr);
    EXPECT_EQ(f.grass->GetInstanceCount(), 0u);
    EXPECT_EQ(f.grass->GetRebuildCount(), 0u);
}

// The generated maps: the sample match reads its ".bit" mask, the AI course its raw mask alone; both fields
// have grass on the meadow and none on the asphalt road across the map. Needs the build folder's data.
TEST(Grass, SampleMapsGrowGrassOnTheMeadowOnly)
{
    const std::string root = UseBuildDataRoot();
    if (root.empty())
        GTEST_SKIP() << "no build folder (KORVANE_BUILD_DIR)";
    GeoTerrain terrain(8, 2000.0f / 256.0f, 1.0f, Vector3(-1000.0f, -100.0f, -1000.0f), nullptr, 0);
    MapFactory factory;
    const int savedTier = g_GraphicsInfo.qualityTier;
    g_GraphicsInfo.qualityTier = 1;
    for (const char* map : {"sample_match", "sample_ai_course"})
    {
        File* file = FileSystem::Open((std::string("data/maps/edt/") + map + ".edt").c_str());
        ASSERT_NE(file, nullptr) << map;
        std::vector<uint8_t> bytes(size_t(file->GetSize()));
        ASSERT_EQ(file->Read(bytes.data(), int(bytes.size())), int(bytes.size()));
        file->Close();
        delete file;
        MapDocument document;
        DataBuffer in(bytes.data(), int(bytes.size()));
        // The definitions after the terrain need the game's prototypes, not registered here: the terrain
        // record, read first, is what counts.
        document.Read(in);
        ASSERT_NE(document.terrain, nullptr) << map;
        std::unique_ptr<Grass> grass(factory.CreateGrass(*document.terrain, &terrain, false));
        ASSERT_NE(grass, nullptr) << map;
        EXPECT_FALSE(grass->IsEmpty()) << map;
        EXPECT_EQ(grass->GetMaskSide(), 256) << map;
        EXPECT_TRUE(grass->HasGrassAt(Vector3(-300.0f, 0.0f, -300.0f))) << map;
        EXPECT_FALSE(grass->HasGrassAt(Vector3(-300.0f, 0.0f, 480.0f))) << map << ": the asphalt road";
        EXPECT_FALSE(grass->HasGrassAt(Vector3(0.0f, 0.0f, -300.0f))) << map << ": the gravel path";
    }
    g_GraphicsInfo.qualityTier = savedTier;
    SetDataRoot("../");
    FileSystem::Reset();
}
