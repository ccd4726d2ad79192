// The procedural forest's data side without a device: set-up by detail level, variants from the seed and
// weights, the cell hash, group masks (files, images, bad input), patch instances and their thinning, the
// near collection, knock-downs with their patch refill, and the fall's timing.
#include "ForestFixture.h"

#include "SDK/GroundAssets/ProceduralForest/ProcForestRenderer.h"
#include "support/ContinueQuietly.h"

#include "SDK/math/Frustum.h"
#include "SDK/math/Matrix.h"
#include "SDK/utils/Debug.h"
#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

using namespace forest_fixture;

namespace
{
constexpr float kPi = 3.14159265f;

// A camera high above (x, z) looking straight down with a wide view: every nearby tree is inside it.
Frustum DownFrom(float x, float z, float height = 60.0f)
{
    Frustum f;
    f.Update(Matrix::MakePerspective(2.6f, 1.0f, 1.0f, 1000.0f),
             Matrix::MakeLookAt(Vector3(x, height, z), Vector3(x, 0.0f, z), Vector3(0.0f, 0.0f, 1.0f)));
    return f;
}

// A mask of `side`^2 elements with the given group in every cell (0 leaves it empty).
std::vector<uint8_t> MaskBytes(uint32_t side, uint32_t group)
{
    const uint32_t n = side * side, words = (n + 15) / 16;
    std::vector<uint8_t> bytes(8 + size_t(words) * 4);
    std::memcpy(&bytes[0], &n, 4);
    std::memcpy(&bytes[4], &words, 4);
    uint32_t word = 0;
    for (int i = 0; i < 16; ++i)
        word |= group << (2 * i);
    for (uint32_t w = 0; w < words; ++w)
        std::memcpy(&bytes[8 + w * 4], &word, 4);
    return bytes;
}

class ForestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetAssertAnswerOverride(&ContinueQuietly);
        terrain = MakeTerrain();
    }
    void TearDown() override { SetAssertAnswerOverride(nullptr); }
    // Cell spacing 8 on the 1,024-unit terrain: 128 cells per side, 32 per patch.
    std::unique_ptr<ProceduralForest> Make(uint32_t seedLow = 7, uint32_t seedHigh = 9, int level = 0)
    {
        return std::make_unique<ProceduralForest>(1.0f / 8.0f, terrain.get(), seedLow, seedHigh, level);
    }
    std::unique_ptr<GeoTerrain> terrain;
};
} // namespace

TEST(ForestSetUp, DetailLevelsAndMapSizesGiveTheLevelOfDetailValues)
{
    struct Case
    {
        int level;
        int budget;
        float near, blend;
    };
    const Case cases[] = {{-2, 65536, 128, 750}, {-1, 65536, 128, 750}, {0, 16536, 100, 500},
                          {1, 8192, 64, 250},    {2, 4096, 48, 200},    {5, 4096, 48, 200}};
    for (const Case& c : cases)
    {
        const ForestDetail d = ForestDetailForLevel(c.level);
        EXPECT_EQ(d.billboardBudget, c.budget) << c.level;
        EXPECT_FLOAT_EQ(d.nearDistance, c.near) << c.level;
        EXPECT_FLOAT_EQ(d.blendDistance, c.blend) << c.level;
    }
    struct Size
    {
        float extent;
        float slopeTimesP; // 1 / (slope x P)
        float minimum;
    };
    const Size sizes[] = {{3000, 16.0f, 0.25f}, {20000, 4.0f, 0.05f}, {40000, 0.1f, 0.01f}};
    for (const Size& s : sizes)
    {
        const float P = s.extent / 8.0f;
        const ForestFade fade = ForestFadeFor(8, P);
        EXPECT_NEAR(1.0f / (fade.slope * P), s.slopeTimesP, 1e-3f) << s.extent;
        EXPECT_NEAR(fade.minimumFraction, s.minimum, 1e-5f) << s.extent;
    }
}

TEST(ForestSetUp, CardGroupsFollowTheYawInWholeDegrees)
{
    const float perDegree = kPi / 180.0f;
    const struct
    {
        float degrees;
        int group;
    } cases[] = {{0.0f, 0}, {45.5f, 45}, {180.2f, 180}, {359.9f, 359}, {360.0f, 359}, {-1.0f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ForestCardGroup(c.degrees * perDegree), c.group) << c.degrees;
}

TEST_F(ForestTest, TheGridFollowsTheTerrainAndTheDensity)
{
    auto forest = Make();
    EXPECT_EQ(forest->GetPatchesPerSide(), 4);
    EXPECT_EQ(forest->GetCellsPerPatch(), 32);
    EXPECT_EQ(forest->GetCellsPerSide(), 128);
    EXPECT_FLOAT_EQ(forest->GetCellSize(), 8.0f);
    EXPECT_EQ(forest->GetTreeSlots(), 128u * 128u);
    // Near offsets: (2R + 1)^2 with R = ceil(100 / 8), the nearest first.
    const int R = 13;
    EXPECT_EQ(forest->GetNearOffsetCount(), (2 * R + 1) * (2 * R + 1));
    const int8_t* o = forest->GetNearOffsets();
    EXPECT_EQ(o[0], 0);
    EXPECT_EQ(o[1], 0);
    EXPECT_EQ(o[2], -1); // distance 1, row -1 first
    EXPECT_EQ(o[3], 0);

    // No terrain: no grid, no forest, and nothing breaks.
    ProceduralForest none(0.125f, nullptr, 1, 2, 0);
    EXPECT_EQ(none.GetCellsPerSide(), 0);
    EXPECT_FALSE(none.Build());
    EXPECT_FALSE(none.KnockDownTree(0, 0, Vector3(1, 0, 0), 1.0f, 1.0f));
}

TEST_F(ForestTest, SeedZeroDiffersPerForestAndAnyOtherSeedRepeats)
{
    auto a = Make(7, 9), b = Make(7, 9);
    auto z1 = Make(0, 0), z2 = Make(0, 0);
    for (ProceduralForest* f : {a.get(), b.get(), z1.get(), z2.get()})
    {
        ASSERT_TRUE(f->LoadGroupMaskFromMemory(MaskBytes(128, 1).data(), uint32_t(MaskBytes(128, 1).size())));
        AddKinds(*f);
        ASSERT_TRUE(f->Build());
    }
    EXPECT_TRUE(z1->GetSeedLow() != z2->GetSeedLow() || z1->GetSeedHigh() != z2->GetSeedHigh());
    EXPECT_EQ(std::memcmp(a->GetJitter(), b->GetJitter(), 128 * sizeof(float)), 0);
    EXPECT_NE(std::memcmp(z1->GetJitter(), z2->GetJitter(), 128 * sizeof(float)), 0);
    int same = 0;
    for (int r = 0; r < 128; r += 7)
        for (int c = 0; c < 128; c += 5)
        {
            Vector4 ta, tb;
            a->GetTreeAt(r, c, 1, &ta);
            b->GetTreeAt(r, c, 1, &tb);
            same += ta.x == tb.x && ta.y == tb.y && ta.z == tb.z && ta.w == tb.w;
        }
    EXPECT_EQ(same, 19 * 26);
    for (int v = 0; v < 64; ++v)
        EXPECT_EQ(std::memcmp(&a->GetVariantMatrixA(v), &b->GetVariantMatrixA(v), 48), 0) << v;
}

TEST_F(ForestTest, WeightsShareTheSixtyFourVariants)
{
    const struct
    {
        const char* what;
        int weights[8];
        int perKind[8];
    } cases[] = {
        {"equal weights", {1, 1, 1, 1, 1, 1, 1, 1}, {8, 8, 8, 8, 8, 8, 8, 8}},
        {"last kind twice", {1, 1, 1, 1, 1, 1, 1, 2}, {8, 8, 8, 8, 8, 8, 8, 8}},
        {"first kind three times", {3, 1, 1, 1, 1, 1, 1, 1}, {15, 7, 7, 7, 7, 7, 7, 7}},
        {"weights 0 count as 1", {0, -4, 1, 1, 1, 1, 1, 1}, {8, 8, 8, 8, 8, 8, 8, 8}},
    };
    for (const auto& c : cases)
    {
        auto forest = Make();
        KindSpec specs[8];
        for (int i = 0; i < 8; ++i)
            specs[i] = KindSpec{c.weights[i], true, true, true};
        AddKinds(*forest, specs);
        ASSERT_TRUE(forest->Build()) << c.what;
        int counts[8] = {};
        for (int v = 0; v < 64; ++v)
            ++counts[forest->GetVariant(v).kindIndex];
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(counts[k], c.perKind[k]) << c.what << " kind " << k;
    }
}

TEST_F(ForestTest, VariantsCarryTheirHeadingKindHeightAndScale)
{
    auto forest = Make();
    AddKinds(*forest);
    ASSERT_TRUE(forest->Build());
    for (int v = 0; v < 64; ++v)
    {
        const ForestMatrix34& b = forest->GetVariantMatrixB(v);
        const ForestVariant& variant = forest->GetVariant(v);
        const float heading = b.rows[0].w * 8.0f;
        EXPECT_EQ(heading, std::floor(heading)) << v;
        EXPECT_LT(heading, 8.0f);
        EXPECT_FLOAT_EQ(b.rows[1].w, float(variant.kindIndex) / 8.0f) << v;
        // Height = model height (8 + kind) x s with s in [0.75, 1.25]; the sink is 0.0666 of it.
        const float modelHeight = 8.0f + float(variant.kindIndex);
        EXPECT_GE(b.rows[2].w, modelHeight * 0.75f - 1e-3f) << v;
        EXPECT_LE(b.rows[2].w, modelHeight * 1.25f + 1e-3f) << v;
        EXPECT_NEAR(variant.sinkDepth, 0.0666f * b.rows[2].w, 1e-5f) << v;
        // Matrix A keeps the tilt within 10 degrees: its up column leans at most that far.
        const ForestMatrix34& a = forest->GetVariantMatrixA(v);
        const Vector3 up(a.rows[0].y, a.rows[1].y, a.rows[2].y);
        EXPECT_GE(up.y / std::sqrt(up.LengthSquared()), std::cos(0.17453292f * 1.42f) - 1e-4f) << v;
    }
}

TEST_F(ForestTest, KindsWithoutAGroupFlagAreNeverPlaced)
{
    auto forest = Make();
    // Kind 0 has no flag; group 3 has no kind at all and takes every variant.
    const KindSpec specs[8] = {{4, false, false, false}, {1, true, false, false}, {1, true, false, false},
                               {1, false, true, false},  {1, false, true, false}, {1, true, true, false},
                               {1, true, false, false},  {1, false, true, false}};
    AddKinds(*forest, specs);
    ASSERT_TRUE(forest->Build());
    for (int g = 1; g <= 2; ++g)
        for (int i = 0; i < 64; ++i)
            EXPECT_NE(forest->GetVariant(forest->GetGroupTable(g)[i]).kindIndex, 0) << g << " " << i;
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(forest->GetGroupTable(3)[i], i);
}

TEST_F(ForestTest, CellZeroUsesHashSeventyThree)
{
    auto forest = Make();
    AddKinds(*forest);
    ASSERT_TRUE(forest->Build());
    for (int g = 1; g <= 3; ++g)
    {
        Vector4 tree;
        forest->GetTreeAt(0, 0, g, &tree);
        EXPECT_EQ(tree.w, float(forest->GetGroupTable(g)[36]) + 0.25f) << g;
        // Jitter keeps the tree inside its cell, a sixth of a cell from its edges.
        EXPECT_GE(tree.x, -512.0f + 8.0f / 6.0f - 1e-3f);
        EXPECT_LE(tree.x, -512.0f + 8.0f * 5.0f / 6.0f + 1e-3f);
        EXPECT_NEAR(tree.y, -forest->GetVariant(int(tree.w)).sinkDepth, 1e-5f);
    }
}

TEST_F(ForestTest, GroupMaskFilesFollowTheirSizeAndRefuseBadWords)
{
    auto forest = Make();
    // 1,048,576 elements on the 128-cell grid: the grid becomes 1,024 cells per side.
    const std::vector<uint8_t> big = MaskBytes(1024, 2);
    ASSERT_TRUE(forest->LoadGroupMaskFromMemory(big.data(), uint32_t(big.size())));
    EXPECT_EQ(forest->GetCellsPerSide(), 1024);
    EXPECT_EQ(forest->GetGroup(1023, 1023), 2);

    struct Bad
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Bad> bad;
    bad.push_back({"short header", std::vector<uint8_t>(6, 0)});
    std::vector<uint8_t> fewWords = MaskBytes(128, 1);
    fewWords.resize(fewWords.size() - 4);
    bad.push_back({"words past the file", fewWords});
    std::vector<uint8_t> wrongCount = MaskBytes(128, 1);
    const uint32_t words = 5;
    std::memcpy(&wrongCount[4], &words, 4);
    bad.push_back({"word count against elements", wrongCount});
    std::vector<uint8_t> huge(8, 0);
    const uint32_t n = 4097u * 4097u, w = (n + 15) / 16;
    std::memcpy(&huge[0], &n, 4);
    std::memcpy(&huge[4], &w, 4);
    bad.push_back({"over 4,096 squared", huge});
    bad.push_back({"no elements", MaskBytes(0, 0)});
    for (const Bad& b : bad)
    {
        auto f = Make();
        EXPECT_FALSE(f->LoadGroupMaskFromMemory(b.bytes.data(), uint32_t(b.bytes.size()))) << b.what;
        EXPECT_EQ(f->GetCellsPerSide(), 128) << b.what;
        EXPECT_EQ(f->GroupMask.CountNonZero(), 0u) << b.what;
    }
    EXPECT_FALSE(forest->LoadGroupMask("data/no/such/mask.bit"));
}

TEST_F(ForestTest, GroupMaskImagesGiveTreesByBrightnessAndColour)
{
    const struct
    {
        const char* what;
        std::vector<uint8_t> pixels;
        int group; // every tree's, 0: none
        bool some;
    } cases[] = {
        {"grey 16: never", std::vector<uint8_t>(64 * 64, 16), 0, false},
        {"grey 255: nearly every cell", std::vector<uint8_t>(64 * 64, 255), -1, true},
        {"red", [] { std::vector<uint8_t> p(32 * 32 * 3, 0); for (size_t i = 0; i < p.size(); i += 3) p[i] = 250; return p; }(), 1, true},
        {"green", [] { std::vector<uint8_t> p(32 * 32 * 3, 0); for (size_t i = 1; i < p.size(); i += 3) p[i] = 250; return p; }(), 2, true},
        {"blue", [] { std::vector<uint8_t> p(32 * 32 * 3, 0); for (size_t i = 2; i < p.size(); i += 3) p[i] = 250; return p; }(), 3, true},
    };
    for (const auto& c : cases)
    {
        auto forest = Make();
        ASSERT_TRUE(forest->GenerateGroupMaskFromMemory(c.pixels.data(), uint32_t(c.pixels.size()))) << c.what;
        const uint32_t trees = forest->GroupMask.CountNonZero();
        EXPECT_EQ(trees > 0, c.some) << c.what;
        if (c.group > 0)
        {
            for (int r = 0; r < 128; r += 3)
                for (int col = 0; col < 128; col += 3)
                    EXPECT_TRUE(forest->GetGroup(r, col) == 0 || forest->GetGroup(r, col) == c.group) << c.what;
        }
        if (c.group == -1)
        {
            EXPECT_GT(trees, 128u * 128u * 9 / 10) << c.what;
        }
    }
    auto forest = Make();
    EXPECT_FALSE(forest->GenerateGroupMask("data/no/such/image.raw"));
}

TEST_F(ForestTest, FewerThanEightKindsLeaveTheForestEmpty)
{
    auto forest = Make();
    const std::vector<uint8_t> mask = MaskBytes(128, 1);
    ASSERT_TRUE(forest->LoadGroupMaskFromMemory(mask.data(), uint32_t(mask.size())));
    for (int i = 0; i < 7; ++i)
        forest->AddTreeKind(MakeTreeModel(), 1, true, true, true, 0.1f);
    EXPECT_FALSE(forest->Build());
    EXPECT_FALSE(forest->IsBuilt());
    EXPECT_TRUE(forest->GetBillboardInstances().IsEmpty());
    forest->AddTreeKind(MakeTreeModel(), 1, true, true, true, 0.1f);
    EnvModelGeneric* ninth = MakeTreeModel();
    EXPECT_FALSE(forest->AddTreeKind(ninth, 1, true, true, true, 0.1f)); // the caller keeps a refused model
    delete ninth;
    EXPECT_EQ(forest->GetKindCount(), 8);
    EXPECT_TRUE(forest->Build());
}

TEST_F(ForestTest, PatchesHoldTheirTreesShuffledAndThinByDistance)
{
    auto forest = Make();
    // Group 1 in every cell of patch (0, 0) only: 32 x 32 trees.
    std::vector<uint8_t> mask = MaskBytes(128, 0);
    ASSERT_TRUE(forest->LoadGroupMaskFromMemory(mask.data(), uint32_t(mask.size())));
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 32; ++c)
            forest->SetCellGroup(r, c, 1);
    AddKinds(*forest);
    ASSERT_TRUE(forest->Build());
    const ForestPatch& patch = forest->GetPatch(0);
    EXPECT_EQ(patch.count, 1024);
    EXPECT_EQ(patch.byteOffset, ProceduralForest::kCardBytes);
    for (int p = 1; p < 16; ++p)
        EXPECT_EQ(forest->GetPatch(p).count, 0);
    // Shuffled: the first 100 instances are spread over the patch, not its first rows.
    const auto& inst = forest->GetBillboardInstances();
    float maxZ = -1e9f;
    for (int i = 0; i < 100; ++i)
        maxZ = std::max(maxZ, inst[i].z);
    EXPECT_GT(maxZ, -512.0f + 128.0f);

    // Camera in the patch: all drawn; far away: a prefix of at least the minimum fraction.
    const struct
    {
        float x, z;
        int expected;
    } cases[] = {{-384.0f, -384.0f, 1024}, {5000.0f, 5000.0f, int(1024 * forest->GetFade().minimumFraction)}};
    EXPECT_LT(forest->GetFade().minimumFraction, 0.5f);
    for (const auto& c : cases)
    {
        forest->BeginUpdate(0.016f, DownFrom(c.x, c.z, 4000.0f), Vector3(c.x, 4000.0f, c.z));
        forest->FinishUpdate();
        ASSERT_EQ(forest->GetDrawList().Length(), 1) << c.x;
        EXPECT_EQ(forest->GetDrawList()[0].drawCount, c.expected) << c.x;
    }
}

TEST_F(ForestTest, AHundredTreesAtDistanceZeroAreAllDrawnNearAndFar)
{
    auto forest = Make(7, 9, 0);
    std::vector<uint8_t> mask = MaskBytes(128, 0);
    ASSERT_TRUE(forest->LoadGroupMaskFromMemory(mask.data(), uint32_t(mask.size())));
    // 10 x 10 trees around the middle of the map (cells 59..68), within g = 100 of the camera.
    for (int r = 59; r < 69; ++r)
        for (int c = 59; c < 69; ++c)
            forest->SetCellGroup(r, c, 1 + (r + c) % 3);
    AddKinds(*forest);
    ASSERT_TRUE(forest->Build());
    forest->BeginUpdate(0.016f, DownFrom(0.0f, 0.0f), Vector3(0.0f, 60.0f, 0.0f));
    forest->FinishUpdate();
    EXPECT_EQ(forest->GetNearTotal(), 100);
    int drawn = 0;
    for (const ForestDrawItem& item : forest->GetDrawList())
        drawn += item.drawCount;
    EXPECT_EQ(drawn, 100);
    // Each active kind's list sits at its own byte offset, one after another.
    uint32_t offset = 0;
    for (int i = 0; i < forest->GetActiveKindCount(); ++i)
    {
        EXPECT_EQ(forest->GetActiveKind(i)->nearByteOffset, offset);
        offset += uint32_t(forest->GetActiveKind(i)->nearList.Length()) * 48;
    }
    EXPECT_EQ(offset, 100u * 48u);

    // A camera looking away sees none of them near.
    Frustum away;
    away.Update(Matrix::MakePerspective(1.0f, 1.0f, 1.0f, 1000.0f),
                Matrix::MakeLookAt(Vector3(0, 5, -120), Vector3(0, 5, -1000), Vector3(0, 1, 0)));
    forest->BeginUpdate(0.016f, away, Vector3(0, 5, -120));
    forest->FinishUpdate();
    EXPECT_EQ(forest->GetNearTotal(), 0);
}

TEST_F(ForestTest, TheBillboardBudgetStopsTheRingWalk)
{
    auto forest = Make(7, 9, 2); // budget 4,096
    const std::vector<uint8_t> mask = MaskBytes(128, 1);
    ASSERT_TRUE(forest->LoadGroupMaskFromMemory(mask.data(), uint32_t(mask.size())));
    AddKinds(*forest);
    ASSERT_TRUE(forest->Build());
    forest->BeginUpdate(0.016f, DownFrom(-384.0f, -384.0f, 3000.0f), Vector3(-384.0f, 3000.0f, -384.0f));
    forest->FinishUpdate();
    int drawn = 0;
    for (const ForestDrawItem& item : forest->GetDrawList())
        drawn += item.drawCount;
    EXPECT_LE(drawn, 4096);
    ASSERT_FALSE(forest->GetDrawList().IsEmpty());
    EXPECT_EQ(forest->GetDrawList()[0].patch, 0); // the camera's own patch first
    EXPECT_LT(forest->GetDrawList().Length(), 16);
}

TEST_F(ForestTest, AKnockDownFellsOnceAndRefillsItsPatchThatFrame)
{
    auto forest = Make();
    std::vector<uint8_t> mask = MaskBytes(128, 0);
    ASSERT_TRUE(forest->LoadGroupMaskFromMemory(mask.data(), uint32_t(mask.size())));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            forest->SetCellGroup(r, c, 2);
    AddKinds(*forest);
    ASSERT_TRUE(forest->Build());
    Vector4 felled;
    forest->GetTreeAt(2, 3, 2, &felled);

    // Two contacts with the same tree: one fall; a second tree of the same dirty patch adds no list entry.
    EXPECT_TRUE(forest->KnockDownTree(2, 3, Vector3(1, 0, 0), kPi * 0.5f, 1.0f));
    EXPECT_FALSE(forest->KnockDownTree(2, 3, Vector3(1, 0, 0), kPi * 0.5f, 1.0f));
    EXPECT_TRUE(forest->KnockDownTree(1, 1, Vector3(0, 0, 1), kPi * 0.5f, 1.0f));
    EXPECT_EQ(forest->GetTreeFalls().Length(), 2);
    EXPECT_EQ(forest->GetGroup(2, 3), 0);
    EXPECT_EQ(forest->GetDirtyPatches().Length(), 1);
    EXPECT_EQ(forest->GetPatch(0).count, 14);
    // Outside the grid: nothing.
    for (int rc : {-1, 128})
        EXPECT_FALSE(forest->KnockDownTree(rc, 0, Vector3(1, 0, 0), 1.0f, 1.0f));

    forest->BeginUpdate(0.016f, DownFrom(-500.0f, -500.0f), Vector3(-500.0f, 60.0f, -500.0f));
    forest->FinishUpdate();
    EXPECT_TRUE(forest->GetDirtyPatches().IsEmpty());
    const auto& inst = forest->GetBillboardInstances();
    for (int i = 0; i < forest->GetPatch(0).count; ++i)
        EXPECT_FALSE(inst[i].x == felled.x && inst[i].z == felled.z) << i;
    ASSERT_EQ(forest->GetDrawList().Length(), 1);
    EXPECT_EQ(forest->GetDrawList()[0].drawCount, 14);
    EXPECT_EQ(forest->GetNearTotal(), 14);
}

TEST(ForestFall, TheTreeLiesAtOneSecondSinksAndIsGoneAtFour)
{
    FallingTree fall;
    fall.axis = Vector3(0, 0, 1);
    fall.angle = kPi * 0.5f;
    fall.fallTime = 1.0f;
    fall.endTime = 4.0f;
    fall.sinkDepth = 0.8f;
    fall.height = 12.0f;
    fall.instance = Vector4(10, 2, 20, 0.25f);
    ForestMatrix34 a;
    a.rows[0] = Vector4(1, 0, 0, 0);
    a.rows[1] = Vector4(0, 1, 0, 0);
    a.rows[2] = Vector4(0, 0, 1, 0);
    const struct
    {
        float step;
        bool gone;
        float turned;
        float sink;
    } steps[] = {{0.5f, false, kPi * 0.25f, 0.4f}, {0.5f, false, kPi * 0.5f, 0.8f},
                 {1.5f, false, kPi * 0.5f, 0.8f - 12.0f * 0.25f},
                 {1.25f, false, kPi * 0.5f, 0.8f - 12.0f * (2.75f / 3.0f) * (2.75f / 3.0f)}, {0.25f, true, 0, 0}};
    float t = 0.0f;
    for (const auto& s : steps)
    {
        t += s.step;
        EXPECT_EQ(fall.Update(s.step, a, 100.0f, nullptr), s.gone) << t;
        if (s.gone)
            continue;
        EXPECT_NEAR(fall.turned, s.turned, 1e-4f) << t;
        EXPECT_NEAR(fall.sinkOffset, s.sink, 1e-3f) << t;
    }
    // Lying: after the fall the trunk's up axis points along the turn (about z, up turns to -x).
    FallingTree lying = fall;
    lying.elapsed = 0.0f;
    lying.Update(1.0f, a, 100.0f, nullptr);
    EXPECT_NEAR(lying.mesh.rows[0].y, -1.0f, 1e-4f);
    EXPECT_NEAR(lying.mesh.rows[1].y, 0.0f, 1e-4f);
    EXPECT_NEAR(lying.mesh.rows[0].w, 10.0f, 1e-4f);
}

TEST_F(ForestTest, FallingTreesAgeOnTheWorkerAndLeaveTheList)
{
    auto forest = Make();
    std::vector<uint8_t> mask = MaskBytes(128, 3);
    ASSERT_TRUE(forest->LoadGroupMaskFromMemory(mask.data(), uint32_t(mask.size())));
    AddKinds(*forest);
    ASSERT_TRUE(forest->Build());
    ASSERT_TRUE(forest->KnockDownTree(64, 64, Vector3(1, 0, 0), kPi * 0.5f, 1.0f));
    const Frustum view = DownFrom(0.0f, 0.0f);
    int frames = 0;
    while (!forest->GetTreeFalls().IsEmpty() && frames < 1000)
    {
        forest->BeginUpdate(0.05f, view, Vector3(0, 60, 0));
        forest->FinishUpdate();
        ++frames;
    }
    // 4 s at 0.05 s a frame.
    EXPECT_NEAR(frames, 80, 1);
}

TEST_F(ForestTest, GroupMasksRoundTripThroughTheUserFolder)
{
    auto forest = Make();
    std::vector<uint8_t> mask = MaskBytes(128, 0);
    ASSERT_TRUE(forest->LoadGroupMaskFromMemory(mask.data(), uint32_t(mask.size())));
    forest->SetCellGroup(5, 6, 3);
    forest->SetCellGroup(127, 0, 1);
    ScopedDataFolders folders;
    ASSERT_TRUE(forest->SaveGroupMask("forest_test_mask.bit"));
    auto back = Make();
    ASSERT_TRUE(back->LoadGroupMask("forest_test_mask.bit"));
    EXPECT_EQ(back->GetGroup(5, 6), 3);
    EXPECT_EQ(back->GetGroup(127, 0), 1);
    EXPECT_EQ(back->GroupMask.CountNonZero(), 2u);
}

// The forest's view of one sun-shadow map: its radius by detail level, the trees it collects inside the view
// and near the camera, the patches it hides, when it collects again, and the falling trees' shadow states.
TEST_F(ForestTest, AShadowViewCollectsTheNearTreesInsideIt)
{
    struct Case
    {
        int level;
        float maxDistance, radius, innerSquared;
    } cases[] = {
        {2, 100.0f, 48.0f, 44.0f * 44.0f},  // g 48 stays under the pass's 100
        {0, 100.0f, 100.0f, 96.0f * 96.0f}, // g 100
        {-1, 100.0f, 100.0f, 96.0f * 96.0f}, // g 128: the pass's 100
        {0, 3.0f, 3.0f, 0.0f},              // v under half a cell of 8: no inner radius
    };
    for (const Case& c : cases)
    {
        auto forest = Make(7, 9, c.level);
        std::vector<uint8_t> mask = MaskBytes(128, 0);
        ASSERT_TRUE(forest->LoadGroupMaskFromMemory(mask.data(), uint32_t(mask.size())));
        // 10 x 10 trees around the middle of the map, one more ring of trees far out.
        for (int r = 59; r < 69; ++r)
            for (int cc = 59; cc < 69; ++cc)
                forest->SetCellGroup(r, cc, 1 + (r + cc) % 3);
        forest->SetCellGroup(64, 100, 1);
        AddKinds(*forest);
        ASSERT_TRUE(forest->Build());
        forest->BeginUpdate(0.016f, DownFrom(0.0f, 0.0f), Vector3(0.0f, 2.0f, 0.0f));
        forest->FinishUpdate();

        ProcForestRenderer view(c.maxDistance);
        view.forest = forest.get();
        view.Update(DownFrom(0.0f, 0.0f, 200.0f));
        EXPECT_FLOAT_EQ(view.GetRadius(), c.radius) << c.level;
        EXPECT_FLOAT_EQ(view.GetInnerRadiusSquared(), c.innerSquared) << c.level;
        // Every tree within the inner radius casts through its mesh (the cards are dropped there), none beyond
        // the radius does; the far one (at x = 288) never. The camera stands at a cell's corner.
        int inner = 0, within = 0;
        for (int r = 59; r < 69; ++r)
            for (int cc = 59; cc < 69; ++cc)
            {
                Vector3 p;
                forest->GetTreeInCell(r, cc, &p);
                const float d2 = (p - Vector3(0.0f, 2.0f, 0.0f)).LengthSquared();
                inner += d2 < c.innerSquared ? 1 : 0;
                within += d2 < c.radius * c.radius ? 1 : 0;
            }
        EXPECT_GE(view.GetTotal(), inner) << c.level;
        EXPECT_LE(view.GetTotal(), within) << c.level;
        if (c.radius > 10.0f)
        {
            EXPECT_GT(view.GetTotal(), 0) << c.level;
        }
        int perKind = 0;
        for (int k = 0; k < 8; ++k)
            perKind += view.GetCount(k);
        EXPECT_EQ(perKind, view.GetTotal());
    }
}

TEST_F(ForestTest, AShadowViewCollectsAgainOnlyWhenSomethingMoved)
{
    auto forest = Make(7, 9, 0);
    std::vector<uint8_t> mask = MaskBytes(128, 0);
    ASSERT_TRUE(forest->LoadGroupMaskFromMemory(mask.data(), uint32_t(mask.size())));
    for (int r = 59; r < 69; ++r)
        for (int c = 59; c < 69; ++c)
            forest->SetCellGroup(r, c, 2);
    AddKinds(*forest);
    ASSERT_TRUE(forest->Build());
    forest->BeginUpdate(0.016f, DownFrom(0.0f, 0.0f), Vector3(0.0f, 2.0f, 0.0f));
    forest->FinishUpdate();
    ASSERT_FALSE(forest->GetDrawList().IsEmpty());

    ProcForestRenderer view(100.0f);
    view.forest = forest.get();
    const Frustum sun = DownFrom(0.0f, 0.0f, 200.0f);
    view.Update(sun);
    EXPECT_EQ(view.GetCollections(), 1);
    EXPECT_EQ(view.GetTotal(), 100);
    for (const ForestDrawItem& item : forest->GetDrawList())
        EXPECT_EQ(item.shadowHidden, 0);
    // The same cell, view and forest: the lists stand.
    view.Update(sun);
    EXPECT_EQ(view.GetCollections(), 1);
    // A view far away: collected again, nothing inside, every patch hidden.
    const Frustum away = DownFrom(-480.0f, 480.0f, 20.0f);
    view.Update(away);
    EXPECT_EQ(view.GetCollections(), 2);
    EXPECT_EQ(view.GetTotal(), 0);
    for (const ForestDrawItem& item : forest->GetDrawList())
        EXPECT_EQ(item.shadowHidden, 4);

    // A falling tree inside the view casts (state 1); seen from the far view it does not (4), and while it
    // falls every update collects again.
    view.Update(sun);
    ASSERT_TRUE(forest->KnockDownTree(64, 64, Vector3(1, 0, 0), kPi * 0.5f, 1.0f));
    forest->BeginUpdate(0.016f, DownFrom(0.0f, 0.0f), Vector3(0.0f, 2.0f, 0.0f));
    forest->FinishUpdate();
    const int before = view.GetCollections();
    view.Update(sun);
    EXPECT_EQ(view.GetCollections(), before + 1);
    EXPECT_EQ(view.GetTotal(), 99);
    ASSERT_EQ(forest->GetTreeFalls().Length(), 1);
    EXPECT_EQ(forest->GetTreeFalls()[0].shadowState, 1);
    view.Update(away);
    EXPECT_EQ(forest->GetTreeFalls()[0].shadowState, 4);

    // Another forest in the same view: collected for it.
    auto other = Make(7, 9, 0);
    AddKinds(*other);
    ASSERT_TRUE(other->Build());
    other->BeginUpdate(0.016f, DownFrom(0.0f, 0.0f), Vector3(0.0f, 2.0f, 0.0f));
    other->FinishUpdate();
    view.forest = other.get();
    const int count = view.GetCollections();
    view.Update(away);
    EXPECT_EQ(view.GetCollections(), count + 1);
}

// The atlas bake's edge fill: each pass paints the empty texels next to the painted ones (left, right, below,
// above, in that order of preference), with the neighbour's colour and no alpha, one ring per pass.
TEST(ForestAtlas, DilationGrowsThePaintedTexelsOneRingPerPass)
{
    struct Case
    {
        int passes, coloured;
    } cases[] = {{0, 1}, {1, 5}, {2, 13}, {3, 21}, {10, 25}};
    for (const Case& c : cases)
    {
        std::vector<uint8_t> image(5 * 5 * 4, 0);
        const size_t centre = (2 * 5 + 2) * 4;
        image[centre] = 200, image[centre + 1] = 100, image[centre + 2] = 50, image[centre + 3] = 255;
        ProceduralForest::DilateAtlas(image.data(), 5, c.passes);
        int coloured = 0, opaque = 0;
        for (size_t i = 0; i < image.size(); i += 4)
        {
            if (image[i] == 200 && image[i + 1] == 100 && image[i + 2] == 50)
                ++coloured;
            else
                EXPECT_EQ(image[i] + image[i + 1] + image[i + 2], 0) << c.passes;
            opaque += image[i + 3] != 0;
        }
        EXPECT_EQ(coloured, c.coloured) << c.passes;
        EXPECT_EQ(opaque, 1) << "filled texels stay transparent";
    }
    // Nothing to grow from, no image or no size: nothing happens.
    std::vector<uint8_t> empty(4 * 4 * 4, 0);
    ProceduralForest::DilateAtlas(empty.data(), 4, 3);
    for (uint8_t b : empty)
        EXPECT_EQ(b, 0);
    ProceduralForest::DilateAtlas(nullptr, 4, 3);
    ProceduralForest::DilateAtlas(empty.data(), 0, 3);
}

// Cells cleared without a fall (a mission clearing ground) are collected again at once: no shadow stays behind.
TEST_F(ForestTest, AShadowViewDropsClearedCellsAtOnce)
{
    auto forest = Make(7, 9, 0);
    std::vector<uint8_t> mask = MaskBytes(128, 0);
    ASSERT_TRUE(forest->LoadGroupMaskFromMemory(mask.data(), uint32_t(mask.size())));
    for (int r = 62; r < 67; ++r)
        for (int c = 62; c < 67; ++c)
            forest->SetCellGroup(r, c, 1);
    AddKinds(*forest);
    ASSERT_TRUE(forest->Build());
    forest->BeginUpdate(0.016f, DownFrom(0.0f, 0.0f), Vector3(0.0f, 2.0f, 0.0f));
    forest->FinishUpdate();
    ProcForestRenderer view(100.0f);
    view.forest = forest.get();
    const Frustum sun = DownFrom(0.0f, 0.0f, 200.0f);
    view.Update(sun);
    EXPECT_EQ(view.GetTotal(), 25);
    ASSERT_TRUE(forest->SetGroup(64, 64, 0));
    forest->BeginUpdate(0.016f, DownFrom(0.0f, 0.0f), Vector3(0.0f, 2.0f, 0.0f));
    forest->FinishUpdate();
    view.Update(sun);
    EXPECT_EQ(view.GetTotal(), 24);
    EXPECT_EQ(view.GetCollections(), 2);
    view.Update(sun);
    EXPECT_EQ(view.GetCollections(), 2);
}
