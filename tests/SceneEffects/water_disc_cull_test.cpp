// Which parts of the sea's disc the forward sea draws over a terrain: the strip's ranges keep its own
// triangles, and a triangle is left out only where drawn ground stands clear above the waves.
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Water/Water.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
constexpr int kSegments = 32, kRings = 32;
constexpr float kCell = 8.0f; // 256 cells: 2048 units, patches of 256

struct CullCase
{
    const char* name;
    float eyeHeight;  // above the plateau at 20
    float seaTop;     // the waves' amplitude
    int wetPatch;     // a patch whose ground dips to -30 (-1: none)
    int hiddenPatch;  // a patch the terrain does not draw this frame (-1: none)
    bool wholeStrip;  // every index drawn as one range
};

class WaterDiscCullTest : public ::testing::TestWithParam<CullCase>
{
protected:
    void SetUp() override
    {
        terrain = std::make_unique<GeoTerrain>(8, kCell, 1.0f, Vector3(-1024.0f, 0.0f, -1024.0f), nullptr, 0);
        const int n = terrain->GetSamplesPerSide();
        for (int x = 0; x < n; ++x)
            for (int z = 0; z < n; ++z)
                terrain->SetGridHeight(x, z, 20.0f);
        disc = BuildWaterDiscMesh(kSegments, kRings, 4000.0f);
    }
    void Finish(const CullCase& c)
    {
        const int p = terrain->GetPatchesPerSide();
        if (c.wetPatch >= 0)
            terrain->SetGridHeight((c.wetPatch % p) * 32 + 16, (c.wetPatch / p) * 32 + 16, -30.0f);
        terrain->ComputePatchBounds();
        for (int i = 0; i < terrain->GetPatchCount(); ++i)
            terrain->GetPatch(i)->currentLod = i == c.hiddenPatch ? -1 : 0;
    }
    // Whether strip triangle t (indices t..t+2) lies inside one of the ranges.
    bool Drawn(const std::vector<uint32_t>& ranges, uint32_t t) const
    {
        for (size_t i = 0; i + 1 < ranges.size(); i += 2)
            if (t >= ranges[i] && t + 3 <= ranges[i] + ranges[i + 1])
                return true;
        return false;
    }
    std::unique_ptr<GeoTerrain> terrain;
    WaterMeshData disc;
};

TEST_P(WaterDiscCullTest, OnlyTrianglesUnderClearDrawnGroundAreLeftOut)
{
    const CullCase& c = GetParam();
    Finish(c);
    WaterDiscCull view;
    view.eye = Vector3(30.0f, 20.0f + c.eyeHeight, -40.0f);
    view.offset = Vector3(view.eye.x, 0.0f, view.eye.z);
    view.seaTop = c.seaTop;
    std::vector<uint32_t> ranges;
    ChooseWaterDiscRanges(disc, kSegments, kRings, terrain.get(), view, ranges);
    ASSERT_FALSE(ranges.empty());
    const uint32_t total = uint32_t(disc.indices.size());
    if (c.wholeStrip)
    {
        EXPECT_EQ(ranges, (std::vector<uint32_t>{0u, total}));
        return;
    }
    // Even starts: a sub-strip's triangles keep the whole strip's vertex order.
    for (size_t i = 0; i + 1 < ranges.size(); i += 2)
    {
        EXPECT_EQ(ranges[i] % 2, 0u);
        EXPECT_LE(ranges[i] + ranges[i + 1], total);
        if (i >= 2)
        {
            EXPECT_GT(ranges[i], ranges[i - 2] + ranges[i - 1]) << "ordered, apart";
        }
    }
    const int p = terrain->GetPatchesPerSide();
    const float size = terrain->GetPatchSize();
    int left = 0, overWet = 0, outside = 0;
    for (uint32_t t = 0; t + 2 < total; ++t)
    {
        const uint16_t v[3] = {disc.indices[t], disc.indices[t + 1], disc.indices[t + 2]};
        if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2])
            continue; // joins draw nothing
        float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
        for (uint16_t i : v)
        {
            const float x = disc.positions[3 * i] + view.offset.x, z = disc.positions[3 * i + 2] + view.offset.z;
            x0 = std::min(x0, x), x1 = std::max(x1, x), z0 = std::min(z0, z), z1 = std::max(z1, z);
        }
        const bool inside = x0 >= -1024.0f && z0 >= -1024.0f && x1 <= 1024.0f && z1 <= 1024.0f;
        bool wet = false;
        if (inside)
            for (int pz = int((z0 + 1024.0f) / size); pz <= std::min(p - 1, int((z1 + 1024.0f) / size)); ++pz)
                for (int px = int((x0 + 1024.0f) / size); px <= std::min(p - 1, int((x1 + 1024.0f) / size)); ++px)
                    wet = wet || pz * p + px == c.wetPatch || pz * p + px == c.hiddenPatch;
        const bool drawn = Drawn(ranges, t);
        if (!inside)
        {
            ++outside;
            EXPECT_TRUE(drawn) << "triangle " << t << " reaches past the ground";
        }
        if (wet)
        {
            ++overWet;
            EXPECT_TRUE(drawn) << "triangle " << t << " over low or undrawn ground";
        }
        if (!drawn)
            ++left;
        if (t < uint32_t(2 * kSegments))
        {
            EXPECT_TRUE(drawn) << "the centre fan";
        }
    }
    EXPECT_GT(outside, 0);
    EXPECT_GT(left, 100) << "the disc over the plateau is left out";
    if (c.wetPatch >= 0 || c.hiddenPatch >= 0)
    {
        EXPECT_GT(overWet, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaterDiscCullTest,
    ::testing::Values(CullCase{"DryPlateau", 5.0f, 1.0f, -1, -1, false},
                      CullCase{"WetPatchAhead", 5.0f, 1.0f, 37, -1, false},
                      // An undrawn patch: the disc over it and beyond it is kept.
                      CullCase{"UndrawnPatch", 5.0f, 1.0f, -1, 42, false},
                      // The camera's own patch undrawn (the terrain's choice lagging the view): every ray
                      // passes over it, so nothing is left out.
                      CullCase{"UndrawnUnderTheCamera", 5.0f, 1.0f, -1, 28, true},
                      // Within the near plane's reach of the ground, clipped ground could let the sea show.
                      CullCase{"CameraTooLow", 1.0f, 1.0f, -1, -1, true},
                      // Waves as high as the plateau: nothing stands clear above them.
                      CullCase{"WavesOverTheGround", 5.0f, 19.5f, -1, -1, true}),
    [](const ::testing::TestParamInfo<CullCase>& info) { return std::string(info.param.name); });

TEST(WaterDiscCull, WithoutGroundOrForAnotherLayoutTheWholeStripIsDrawn)
{
    const WaterMeshData disc = BuildWaterDiscMesh(kSegments, kRings, 4000.0f);
    WaterDiscCull view;
    view.eye = Vector3(0.0f, 30.0f, 0.0f);
    GeoTerrain terrain(8, kCell, 1.0f, Vector3(-1024.0f, 10.0f, -1024.0f), nullptr, 0);
    terrain.ComputePatchBounds();
    for (int i = 0; i < terrain.GetPatchCount(); ++i)
        terrain.GetPatch(i)->currentLod = 0;
    const std::vector<uint32_t> whole{0u, uint32_t(disc.indices.size())};
    std::vector<uint32_t> ranges;
    ChooseWaterDiscRanges(disc, kSegments, kRings, &terrain, view, ranges);
    EXPECT_NE(ranges, whole) << "flat ground at 10 under a camera at 30 hides the near sea";
    ChooseWaterDiscRanges(disc, kSegments, kRings, nullptr, view, ranges);
    EXPECT_EQ(ranges, whole) << "no ground";
    ChooseWaterDiscRanges(disc, kSegments + 1, kRings, &terrain, view, ranges);
    EXPECT_EQ(ranges, whole) << "another layout";
}
} // namespace
