// The resize step's scene targets on the deferred tiers: the G-buffer and the HDR target over its depth,
// re-created on a size change together with the light buffer that shares the old depth.
#include "GpuTestDevice.h"

#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Graphics/SceneTargets.h"
#include "SDK/Graphics/ScreenOverlayEffect.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Graphics/Texture/TextureFormat.h"

class SceneTargetsTest : public GpuDeviceTest
{
protected:
    void TearDown() override
    {
        ResetScreenMetrics();
        ResetScreenResizeHooks();
        GpuDeviceTest::TearDown();
    }
};

TEST_F(SceneTargetsTest, ResizeMakesAndReplacesTheDeferredTargets)
{
    InitAtTier(-2);
    ASSERT_TRUE(OffscreenSceneRendering);
    InstallSceneTargetHooks();
    ScreenOverlayEffect overlay;
    OnScreenResized(128, 96);
    RenderBuffer* g = OffscreenSceneBuffer;
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetWidth(), 128);
    ASSERT_NE(g->color1, nullptr);
    EXPECT_EQ(g->color0->format, static_cast<TextureFormat>(kFormatSRGBA8_2));
    EXPECT_EQ(g->color1->format, static_cast<TextureFormat>(35));
    ASSERT_NE(g->depthTexture, nullptr);
    EXPECT_TRUE(g->HasStencil());
    ASSERT_NE(SecondarySceneBuffer, nullptr);
    EXPECT_EQ(SecondarySceneBuffer->depthTexture, g->depthTexture);
    EXPECT_EQ(overlay.rectWidth, 128);
    EXPECT_EQ(overlay.halfTarget->GetWidth(), 64);

    // A light in view makes the light buffer over the G-buffer's depth.
    Light light;
    light.Init(0);
    light.SetRadiusAndPosition(5.0f, Vector3(0, 0, -20));
    device->lightManager.AddLight(&light);
    const Matrix projection = Matrix::MakePerspective(1.0f, 128.0f / 96.0f, 1.5f, 4500.0f);
    ASSERT_EQ(device->lightManager.CollectVisibleLights(LightView::FromMatrices(Matrix::Identity, projection, 1.0f, 1.3f)), 1);
    EXPECT_TRUE(device->lightManager.RenderLightBuffer());
    ASSERT_NE(device->lightManager.GetLightBuffer(), nullptr);
    EXPECT_EQ(device->lightManager.GetLightBuffer()->depthTexture, g->depthTexture);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    OnScreenResized(128, 96); // same size: kept
    EXPECT_EQ(OffscreenSceneBuffer, g);
    EXPECT_NE(device->lightManager.GetLightBuffer(), nullptr);
    OnScreenResized(160, 96); // new size: new targets, the light buffer dropped
    ASSERT_NE(OffscreenSceneBuffer, nullptr);
    EXPECT_EQ(OffscreenSceneBuffer->GetWidth(), 160);
    EXPECT_EQ(device->lightManager.GetLightBuffer(), nullptr);
    EXPECT_EQ(device->lightManager.GetLightBufferTexture(), nullptr);
    EXPECT_EQ(overlay.rectWidth, 160);

    // A light switched off between the collection and the frame: the ones still listed are drawn without it
    // (a skipped pass would leave the lights of an earlier frame in the buffer); with none left, nothing.
    Light second;
    second.Init(0);
    second.SetRadiusAndPosition(5.0f, Vector3(4, 0, -20));
    device->lightManager.AddLight(&second);
    ASSERT_EQ(device->lightManager.CollectVisibleLights(LightView::FromMatrices(Matrix::Identity, projection, 1.0f, 1.3f)), 2);
    device->lightManager.RemoveLight(&second);
    EXPECT_TRUE(device->lightManager.RenderLightBuffer());
    device->lightManager.RemoveLight(&light);
    EXPECT_FALSE(device->lightManager.RenderLightBuffer());
}

TEST_F(SceneTargetsTest, ForwardTiersMakeNoSceneTargets)
{
    InitAtTier(1);
    EXPECT_FALSE(OffscreenSceneRendering);
    InstallSceneTargetHooks();
    OnScreenResized(128, 96);
    EXPECT_EQ(OffscreenSceneBuffer, nullptr);
    EXPECT_EQ(GetActiveRenderBuffer(), GetMainRenderBuffer());
}
