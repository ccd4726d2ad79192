// The screen overlay effect: reduced target sizes, the sun's god-ray colour, and the target management
// of its two chains on a started device at the top tier.
#include "GpuTestDevice.h"

#include "SDK/Graphics/AtmosphereState.h"
#include "SDK/Graphics/SceneTargets.h"
#include "SDK/Graphics/ScreenOverlayEffect.h"
#include "SDK/Graphics/Texture/Texture2D.h"

// The size is halved or quartered, then rounded to the nearest multiple of 32: 1080 halves to 540
// = 16.9 blocks, so 17 * 32 = 544, and quarters to 270 = 8.4 blocks, so 256. Half a block goes up,
// as 64 / 4 = 16 gives 32, and 0 stays 0.
TEST(ScreenOverlaySizes, HalfAndQuarterRoundToBlocksOf32)
{
    struct Case
    {
        int full, half, quarter;
    } cases[] = {{1920, 960, 480}, {1080, 544, 256}, {1366, 672, 352}, {768, 384, 192}, {64, 32, 32}, {0, 0, 0}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(ScreenOverlayEffect::ReducedSize(c.full, 1), c.half) << c.full;
        EXPECT_EQ(ScreenOverlayEffect::ReducedSize(c.full, 2), c.quarter) << c.full;
    }
}

class ScreenOverlayTest : public DeferredDeviceTest
{
protected:
    void SetUp() override
    {
        DeferredDeviceTest::SetUp();
        if (IsSkipped())
            return;
        overlay = std::make_unique<ScreenOverlayEffect>();
    }
    void TearDown() override
    {
        // The effect goes before the device whose GL objects it holds.
        overlay.reset();
        DeferredDeviceTest::TearDown();
    }
    // Puts the sun ahead of a camera looking down -z, with y as its height; the vector is not
    // normalised here.
    void SetSunY(float y)
    {
        LightRecord* r = new LightRecord{};
        r->vectors[0][0] = 0.0f;
        r->vectors[0][1] = y;
        r->vectors[0][2] = -1.0f;
        device->ReplaceEnvironment(r);
    }

    std::unique_ptr<ScreenOverlayEffect> overlay;
};

TEST_F(ScreenOverlayTest, SunColourByHeight)
{
    EXPECT_NE(overlay->hazeTexture, nullptr);
    EXPECT_NE(overlay->sniperScopeTexture, nullptr);
    atmosphere->sunColor = Vector3(1.0f, 0.5f, 0.25f);
    Frustum frustum;
    frustum.Update(Matrix::MakePerspective(1.0f, 1.0f, 1.5f, 4500.0f), Matrix::Identity);
    // k is the strength expected at height y: nothing at -0.1 and below, the highest of these
    // values, 0.6, at the horizon, and 0.3 at 0.15 and 0.9 alike.
    struct Case
    {
        float y;
        float k;
    } cases[] = {{-0.2f, 0.0f}, {-0.1f, 0.0f}, {-0.05f, 0.5f}, {0.0f, 0.6f}, {0.1f, 0.45f}, {0.15f, 0.3f}, {0.9f, 0.3f}};
    for (const Case& c : cases)
    {
        SetSunY(c.y);
        overlay->UpdateSunScreenPosition(frustum);
        // Slightly under k, which matters because the bytes are truncated: k = 0.6 gives 0.59994,
        // so red is 152 and not 153, and the whole colour is (152, 76, 38).
        const float scale = c.k / 1.0001f;
        const Color expected(uint8_t(255.0f * 1.0f * scale), uint8_t(255.0f * 0.5f * scale), uint8_t(255.0f * 0.25f * scale), 255);
        EXPECT_EQ(overlay->sunColorBytes, expected) << c.y;
        EXPECT_EQ(overlay->facing, 1.0f) << "the sun lies ahead of a camera looking down -z";
    }
    // Straight ahead at the horizon: the screen centre.
    SetSunY(0.0f);
    overlay->UpdateSunScreenPosition(frustum);
    EXPECT_NEAR(overlay->sunScreenX, 0.0f, 1e-5f);
    EXPECT_NEAR(overlay->sunScreenY, 0.0f, 1e-5f);
}

TEST_F(ScreenOverlayTest, TargetsFollowTheOptions)
{
    // With both options off the half target has one texture, and halfSecondView is then the same
    // pointer as halfTarget, not a buffer of its own.
    g_GraphicsInfo.dofEnabled = g_GraphicsInfo.ssrEnabled = false;
    overlay->SetRect(0, 0, 256, 128);
    ASSERT_NE(overlay->halfTarget, nullptr);
    EXPECT_EQ(overlay->halfTarget->GetWidth(), 128);
    EXPECT_EQ(overlay->halfTarget->GetHeight(), 64);
    EXPECT_EQ(overlay->halfSecondView, overlay->halfTarget);
    ASSERT_NE(overlay->quarterTargets[0], nullptr);
    EXPECT_EQ(overlay->quarterTargets[0]->GetWidth(), 64);
    EXPECT_EQ(overlay->quarterTargets[2], nullptr); // no bloom targets until the first bloom
    EXPECT_EQ(overlay->reflectionTexture, overlay->whiteTexture);

    std::unique_ptr<RenderBuffer> g(CreateSceneGBuffer(256, 128));
    ASSERT_NE(g, nullptr);
    // Borrows the depth of g. It is declared after g, so it is destroyed before it.
    std::unique_ptr<RenderBuffer> hdr(RenderBufferOGL::CreateSharingDepth(g_GraphicsInfo.renderTargetFormat, g.get()));
    ASSERT_NE(hdr, nullptr);
    overlay->RenderBloom(hdr->color0);
    ASSERT_NE(overlay->quarterTargets[2], nullptr);
    EXPECT_EQ(overlay->bloomResult, overlay->quarterTargets[2]->color0); // five steps end in target 2

    // Sun-shadow flag clear: no god-ray steps, the source stays the half target.
    atmosphere->sunShadows = 0;
    overlay->RenderDepthEffects(g.get());
    EXPECT_EQ(overlay->godRaySource, overlay->halfTarget->color0);
    EXPECT_EQ(overlay->litTexture, overlay->halfTarget->color0);
    EXPECT_EQ(overlay->bloomSource, nullptr);
    EXPECT_EQ(overlay->sceneDepth, g->depthTexture);
    // With the flag set the god-ray steps run and leave their result in quarter target 1.
    atmosphere->sunShadows = 1;
    overlay->RenderDepthEffects(g.get());
    EXPECT_EQ(overlay->godRaySource, overlay->quarterTargets[1]->color0);

    // Switching reflections on re-creates the half target with a second texture and its own view.
    g_GraphicsInfo.ssrEnabled = true;
    // RenderDepthEffects brings the targets in line with the options itself, so no SetRect is
    // needed after a switch. The half target is re-created, so a pointer to the earlier one must
    // not be kept; the checks read it from overlay again each time.
    overlay->RenderDepthEffects(g.get());
    ASSERT_NE(overlay->halfTarget, nullptr);
    EXPECT_NE(overlay->halfTarget->color1, nullptr);
    EXPECT_NE(overlay->halfSecondView, overlay->halfTarget);
    g_GraphicsInfo.ssrEnabled = false;
    overlay->RenderDepthEffects(g.get());
    EXPECT_EQ(overlay->halfTarget->color1, nullptr);
    EXPECT_EQ(overlay->halfSecondView, overlay->halfTarget);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
