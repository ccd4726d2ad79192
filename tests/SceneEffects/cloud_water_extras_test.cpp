// The cloud layer's and the sea's extras without a graphics device: the switch, the atlas size check, the
// private generator, the wrapping around the camera, the puff lighting; the props in the reflection, the
// bubble field's height, the under-water tint and the occlusion answer.
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/RenderBufferOGL.h"
#include "SDK/SceneEffects/CloudLayer.h"
#include "SDK/Water/WaterTechniques.h"
#include "SDK/math/Frustum.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Random.h"
#include "SDK/utils/CVar.h"
#include "SDK/utils/CVarTrie.h"
#include "support/QuietNaN.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// The quality tier, the cloud layer and the console variable are global, so the fixture puts each
// of them back after a test. Without that, one test's clouds or switch would leak into the next.
class CloudLayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedTier = g_GraphicsInfo.qualityTier;
        // CloudLayerRuns accepts 0, so InitCloudLayer makes its clouds here. A test that wants the
        // layer refused raises the tier itself.
        g_GraphicsInfo.qualityTier = 0;
    }
    void TearDown() override
    {
        ReleaseCloudLayer();
        g_GraphicsInfo.qualityTier = savedTier;
        // TearDown also runs after a failed ASSERT, so the lookup may have found nothing and is
        // checked again.
        if (CVar* v = CVarTrie::FindVar("sky_clouds"))
            v->SetFromString("0");
    }
    int32_t savedTier = 0;
};

TEST_F(CloudLayerTest, OffByDefaultAndSwitchedByTheConsoleVariable)
{
    EXPECT_FALSE(SkyCloudsEnabled());
    CVar* v = CVarTrie::FindVar("sky_clouds");
    ASSERT_NE(v, nullptr);
    v->SetFromString("1");
    EXPECT_TRUE(SkyCloudsEnabled());
    // Just the value 1 switches the clouds on. 2 reads as off, so this is not a test for non-zero.
    v->SetFromString("2");
    EXPECT_FALSE(SkyCloudsEnabled());
    v->SetFromString("0");
    EXPECT_FALSE(SkyCloudsEnabled());
}

TEST_F(CloudLayerTest, DetailAndAtlasSize)
{
    const struct
    {
        int detail;
        bool runs;
    } details[] = {{-2, true}, {0, true}, {1, false}, {2, false}};
    for (const auto& c : details)
        EXPECT_EQ(CloudLayerRuns(c.detail), c.runs) << c.detail;
    const struct
    {
        long long bytes;
        // The size has to match exactly: one byte short of 1024 x 1024 fails, and so does four
        // times as much.
        bool ok;
    } sizes[] = {{1024LL * 1024, true}, {1024LL * 1024 - 1, false}, {1024LL * 1024 * 4, false}, {0, false}, {-1, false}};
    for (const auto& c : sizes)
        EXPECT_EQ(CloudAtlasSizeMatches(c.bytes), c.ok) << c.bytes;

    // Above detail 0 nothing is made.
    g_GraphicsInfo.qualityTier = 1;
    InitCloudLayer(36);
    EXPECT_EQ(GetCloudLayerState().cloudCount, 0);
}

TEST_F(CloudLayerTest, GenerationUsesItsOwnGeneratorAndStaysNearTheBase)
{
    InitCloudLayer(36);
    ASSERT_EQ(GetCloudLayerState().cloudCount, 36);
    // Seeding with 77, generating and then drawing gives the same number as seeding with 77 and
    // drawing at once. That holds only if GenerateClouds took nothing from the shared sequence.
    SeedGlobalRandom(77);
    GenerateClouds(1234, 300.0f);
    const uint64_t after = GlobalRandom().NextU64();
    SeedGlobalRandom(77);
    EXPECT_EQ(GlobalRandom().NextU64(), after) << "the shared sequence keeps its place";

    // A reference to the live state: the checks after each later GenerateClouds call read the new
    // values through it.
    const CloudLayerState& s = GetCloudLayerState();
    EXPECT_EQ(s.baseHeight, 300.0f);
    std::vector<float> first;
    for (int i = 0; i < CloudLayerState::kClouds; ++i)
    {
        const CloudRecord& cloud = s.records[i];
        ASSERT_GT(cloud.puffCount, 0) << i;
        EXPECT_LE(cloud.puffCount, 16 * 12) << i;
        EXPECT_EQ(cloud.puffCount, int(cloud.puffs.size()));
        for (const CloudPuff& p : cloud.puffs)
        {
            // Puff positions are relative to their cloud's centre, so the sum is the world height.
            // With the base at 300 the lowest allowed is 300 - 45 - 9 = 246.
            EXPECT_GE(cloud.centre.y + p.position.y, 300.0f - 45.0f - 9.0f);
            EXPECT_LE(std::fabs(p.position.x), cloud.half.x);
            EXPECT_LE(std::fabs(p.position.y), cloud.half.y);
            EXPECT_GE(p.cell, 0);
            EXPECT_LT(p.cell, 16);
            EXPECT_GE(p.baseColor[0], 232);
            EXPECT_GE(p.baseColor[3], 128);
            // Kept in visiting order, cloud by cloud, so that a single running index can compare
            // the second generation with the first.
            first.push_back(p.position.x);
        }
    }
    // The same seed builds the same clouds.
    GenerateClouds(1234, 300.0f);
    size_t k = 0;
    for (const CloudRecord& cloud : s.records)
        for (const CloudPuff& p : cloud.puffs)
            ASSERT_EQ(p.position.x, first[k++]);
    // The loop would also pass if the second run made fewer puffs; the final count rules that out.
    EXPECT_EQ(k, first.size());
    // Without a terrain a negative base height reads 0.
    GenerateClouds(9, -1.0f);
    EXPECT_EQ(s.baseHeight, 0.0f);
}

TEST_F(CloudLayerTest, CloudsWrapAroundTheCameraAndSortFarthestFirst)
{
    InitCloudLayer(36);
    GenerateClouds(5, 200.0f);
    // The second camera lies more than two wrap periods of 4500 from the origin, the third exactly
    // half a period out on both axes, where a cloud may land on either edge.
    const Vector3 cameras[] = {{0.0f, 100.0f, 0.0f}, {10000.0f, 50.0f, -7000.0f}, {-2250.0f, 0.0f, 2250.0f}};
    for (const Vector3& camera : cameras)
    {
        Frustum frustum;
        frustum.Update(Matrix::MakePerspective(1.2f, 1.5f, 1.5f, 4500.0f),
                       Matrix::MakeLookAt(camera, camera + Vector3(0.0f, 0.5f, -1.0f), Vector3::Up));
        for (float time : {0.0f, 100.0f, 1234.5f})
        {
            UpdateClouds(camera, Vector3(1.0f, 0.0f, 0.0f), Vector3::Up, frustum, time);
            const CloudLayerState& s = GetCloudLayerState();
            int visible = 0;
            for (const CloudRecord& cloud : s.records)
            {
                // A wrapped cloud stays within half the 4500 period of the camera. The extra 0.5
                // allows for float rounding at coordinates around 10000.
                EXPECT_LE(std::fabs(cloud.wrapped.x - camera.x), 2250.0f + 0.5f);
                EXPECT_LE(std::fabs(cloud.wrapped.z - camera.z), 2250.0f + 0.5f);
                if (!cloud.visible)
                    continue;
                visible += cloud.puffCount;
                for (size_t i = 1; i < cloud.order.size(); ++i)
                    EXPECT_GE(cloud.order[i - 1]->sortKey, cloud.order[i]->sortKey - 1.0f);
            }
            EXPECT_EQ(s.visiblePuffs, visible);
            EXPECT_GT(visible, 0) << "some clouds ahead and above";
            int batched = 0;
            // The batch list ends at the first zero or at kMaxBatches. The sizes must add up to
            // the visible puffs, or some would go undrawn.
            for (int b = 0; b < CloudLayerState::kMaxBatches && s.batches[b] > 0; ++b)
                batched += s.batches[b];
            EXPECT_EQ(batched, visible);
        }
    }
    // The result lies within half a period of 0: 4600 - 4500 = 100, and -2300 + 4500 = 2200.
    EXPECT_NEAR(CloudWrap(4600.0f, 4500.0f), 100.0f, 1e-3f);
    EXPECT_NEAR(CloudWrap(-2300.0f, 4500.0f), 2200.0f, 1e-3f);
}

// Full light halves each byte: 240 becomes 120, and 255 becomes 127.5, rounded to 128. The colour
// is also scaled by the puff's alpha, so 240 at alpha 128 gives 240 x 0.5 x 128 / 255, about 60.
TEST(CloudLighting, LitColourFromTheSunAndThePuffsAlpha)
{
    const struct
    {
        uint8_t base[4];
        float d;
        Vector3 sun;
        uint8_t lit[4];
    } cases[] = {
        {{240, 240, 240, 255}, 1.0f, {1, 1, 1}, {120, 120, 120, 128}},
        {{240, 240, 240, 255}, 0.0f, {1, 1, 1}, {120, 120, 120, 128}},  // 1.4 x 0.75 still tops out at 1
        {{240, 240, 240, 255}, -1.0f, {1, 1, 1}, {120, 120, 120, 128}}, // behind the sun: as d = 0
        {{240, 240, 240, 255}, 1.0f, {0.5f, 0, 1}, {60, 0, 120, 128}},
        {{240, 240, 240, 128}, 1.0f, {1, 1, 1}, {60, 60, 60, 64}},
        {{240, 240, 240, 255}, kNaN, {1, 1, 1}, {120, 120, 120, 128}},
    };
    for (const auto& c : cases)
    {
        uint8_t out[4];
        CloudLitColor(c.base, c.d, c.sun, out);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out[i], c.lit[i]) << "d " << c.d << " channel " << i;
    }
}

TEST(WaterExtras, PropsInTheReflectionOnlyLowAndRich)
{
    // All three conditions must hold: detail 0 or lower, height under 50 and the water active. 50
    // itself is already too high, and a height that is not a number counts as too high.
    const struct
    {
        int detail;
        float height;
        bool active, reflected;
    } cases[] = {{0, 10.0f, true, true},   {-2, 49.9f, true, true}, {0, 50.0f, true, false},
                 {1, 10.0f, true, false},  {0, 10.0f, false, false}, {0, kNaN, true, false}};
    for (const auto& c : cases)
        EXPECT_EQ(WaterReflectsProps(c.detail, c.height, c.active), c.reflected) << c.detail << " " << c.height;
}

// The centre takes the lower of the camera's height and minus the box size: with a box of 3,
// cameras at 10 and -1 both give -3, while one at -10 gives -10. Sideways it follows the camera.
TEST(WaterExtras, BubbleFieldNeverRisesAboveTheBox)
{
    const struct
    {
        float cameraY, box, centreY;
    } cases[] = {{10.0f, 3.0f, -3.0f}, {-1.0f, 3.0f, -3.0f}, {-3.0f, 3.0f, -3.0f}, {-10.0f, 3.0f, -10.0f}};
    for (const auto& c : cases)
    {
        const Vector3 centre = WaterBubbleFieldCentre(Vector3(5.0f, c.cameraY, -7.0f), c.box);
        EXPECT_EQ(centre.y, c.centreY) << c.cameraY;
        EXPECT_EQ(centre.x, 5.0f);
        EXPECT_EQ(centre.z, -7.0f);
    }
}

TEST(WaterExtras, UnderWaterTintFollowsTheSun)
{
    const Vector4 full = WaterUnderTint(Vector3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(full.x, 0.0f);
    EXPECT_NEAR(full.y, 191.0f / 255.0f, 1e-6f);
    EXPECT_NEAR(full.z, 1.0f, 1e-6f);
    // Each channel of the sun is limited to 0..1 before it is scaled, so a green of 2 gives the
    // same 191 / 255 as a green of 1.
    const Vector4 odd = WaterUnderTint(Vector3(0.5f, 2.0f, kNaN));
    EXPECT_NEAR(odd.y, 191.0f / 255.0f, 1e-6f) << "clamped to 1";
    EXPECT_EQ(odd.z, 0.0f) << "not a number reads 0";
}

TEST(WaterExtras, OccludedOnlyWhenAQueryFoundNothing)
{
    WaterTechnique water;
    EXPECT_FALSE(water.IsOccluded()) << "no query";
    // The pointer is kept so that each case can write a result straight into the query, with no
    // device to answer it.
    OcclusionQuery* query = new OcclusionQuery();
    water.occlusionQuery = query;
    const struct
    {
        int32_t result;
        // Only 0 hides the water. Negative results are not an answer of "nothing seen", so the
        // water stays visible.
        bool occluded;
    } cases[] = {{-1, false}, {-2, false}, {1, false}, {0, true}};
    for (const auto& c : cases)
    {
        query->result = c.result;
        EXPECT_EQ(water.IsOccluded(), c.occluded) << c.result;
    }
}
} // namespace
