/*
 * Drives the screen metrics through resizes and reads the results back from globals such as
 * ScreenWidth, Projection2D and OffscreenSceneBuffer. Resize hooks set by the tests play the part
 * of the code that makes, sizes and drops render targets, so the tests can count those calls and
 * check their order. Metrics and hooks outlive a single test, which is why the fixture resets both
 * around each one. The last test needs none of this: it stops a cinematic with and without a
 * listener.
 */
#include "SDK/GameGeneric/CinematicsEngine.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/RenderBuffer.h"

#include <gtest/gtest.h>

namespace
{
class ScreenMetricsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetScreenMetrics();
        ResetScreenResizeHooks();
    }
    void TearDown() override
    {
        ResetScreenMetrics();
        ResetScreenResizeHooks();
    }
};

// Multiplies a column-major matrix by (x, y, 0, 1). With z at 0 the third column, m[8] to m[11],
// adds nothing and is left out. The result is not divided by w.
Vector4 ProjectPoint(const Matrix& m, float x, float y)
{
    return Vector4(m.m[0] * x + m.m[4] * y + m.m[12], m.m[1] * x + m.m[5] * y + m.m[13],
                   m.m[2] * x + m.m[6] * y + m.m[14], m.m[3] * x + m.m[7] * y + m.m[15]);
}
}

TEST_F(ScreenMetricsTest, ScalesFollowTheScreenSize)
{
    struct Case
    {
        int width, height;
        float artScale, spriteScale, uiX, uiY;
        int centreX, centreY;
    };
    // The UI scales are width / 960 and height / 640, so 1920 x 1080 gives 2.0 and 1.6875. Centres
    // are whole pixels: 1365 / 2 is cut to 682 and 1079 / 2 to 539.
    const Case cases[] = {
        {1920, 1080, 4.0f, 1.40625f, 2.0f, 1.6875f, 960, 540},
        {2560, 1600, 4.0f, 2.0f, 2560 / 960.0f, 2.5f, 1280, 800},
        {1536, 2048, 4.0f, 1.5f, 1.6f, 3.2f, 768, 1024}, // tall: 2 * min(2048/1536, 1536/2048)
        {1280, 720, 2.0f, 1.0f, 1280 / 960.0f, 1.125f, 640, 360},
        {1365, 1079, 2.0f, 1.0f, 1365 / 960.0f, 1079 / 640.0f, 682, 539},
        {1024, 600, 1.0f, 0.5f, 1024 / 960.0f, 600 / 640.0f, 512, 300},
    };
    for (const Case& c : cases)
    {
        // Adds the size to failure messages, since the rows share the same expectations.
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        OnScreenResized(c.width, c.height);
        EXPECT_EQ(ScreenWidth, c.width);
        EXPECT_EQ(ScreenHeight, c.height);
        EXPECT_EQ(ScreenCenterX, c.centreX);
        EXPECT_EQ(ScreenCenterY, c.centreY);
        EXPECT_FLOAT_EQ(ArtScale, c.artScale);
        EXPECT_FLOAT_EQ(SpriteScale, c.spriteScale);
        EXPECT_FLOAT_EQ(SpriteScaleY, c.spriteScale);
        EXPECT_FLOAT_EQ(UIScaleX, c.uiX);
        EXPECT_FLOAT_EQ(UIScaleY, c.uiY);
        EXPECT_FLOAT_EQ(RenderAspect, static_cast<float>(c.width) / c.height);
    }
}

// The 2D projection puts pixel (0, 0) at the top-left corner and (width, height) at the bottom-right.
TEST_F(ScreenMetricsTest, ProjectionMapsPixelsToClipSpace)
{
    SetScreenSize(800, 600);
    const Vector4 topLeft = ProjectPoint(Projection2D, 0, 0);
    const Vector4 bottomRight = ProjectPoint(Projection2D, 800, 600);
    EXPECT_FLOAT_EQ(topLeft.x, -1.0f);
    EXPECT_FLOAT_EQ(topLeft.y, 1.0f);
    EXPECT_FLOAT_EQ(bottomRight.x, 1.0f);
    EXPECT_FLOAT_EQ(bottomRight.y, -1.0f);
    // This test sets no redirect target, so the redirect projection still equals a
    // default-constructed matrix.
    EXPECT_EQ(RedirectProjection, Matrix());
}

TEST_F(ScreenMetricsTest, RedirectTargetSizeSwapsAndRestores)
{
    RenderBuffer target(256, 128, RENDER_MASK_COLOR, 0);
    // The global points at a local buffer, so it has to be cleared before the test returns;
    // TearDown runs only after the buffer is destroyed.
    RedirectRenderBuffer = &target;
    int hudWidth = 0, hudHeight = 0;
    // The hook is a lambda without captures, which can still name static variables. The locals are
    // therefore reached through static pointers, set again on each run.
    static int* s_w;
    static int* s_h;
    s_w = &hudWidth;
    s_h = &hudHeight;
    GetScreenResizeHooks().setHudScreenSize = [](int w, int h) { *s_w = w, *s_h = h; };

    SetScreenSize(1365, 768);
    // The aspect comes from the redirect target, 256 / 128 = 2, although the screen itself is 1365
    // x 768.
    EXPECT_FLOAT_EQ(RenderAspect, 2.0f);
    EXPECT_EQ(GetPresentRenderBuffer(), &target);
    EXPECT_EQ(GetActiveRenderBuffer(), &target);

    UseRedirectTargetSize(true);
    EXPECT_EQ(ScreenWidth, 256);
    EXPECT_EQ(ScreenCenterY, 64);
    EXPECT_EQ(Projection2D, RedirectProjection);
    EXPECT_EQ(hudWidth, 256);
    EXPECT_FLOAT_EQ(ProjectPoint(Projection2D, 256, 128).x, 1.0f);

    // Going back must restore the size, centre and projection of the screen, and the HUD hook must
    // be told the size again: 768 replaces the target's 128.
    UseRedirectTargetSize(false);
    EXPECT_EQ(ScreenWidth, 1365);
    EXPECT_EQ(ScreenCenterX, 682);
    EXPECT_EQ(Projection2D, ScreenProjection);
    EXPECT_EQ(hudHeight, 768);
    RedirectRenderBuffer = nullptr;
}

// With off-screen scene rendering on, a resize to the same size keeps the scene target and another size
// remakes it (and the secondary target).
TEST_F(ScreenMetricsTest, OffscreenTargetsFollowResize)
{
    static int s_made;
    // A static keeps its value when the test is repeated in one process, so the count is cleared
    // here.
    s_made = 0;
    ScreenResizeHooks& hooks = GetScreenResizeHooks();
    hooks.createSceneTarget = [](int w, int h) -> RenderBuffer* {
        ++s_made;
        return new RenderBuffer(w, h, RENDER_MASK_COLOR | RENDER_MASK_DEPTH, 0);
    };
    hooks.createSecondaryTarget = []() -> RenderBuffer* { return new RenderBuffer(16, 16, RENDER_MASK_COLOR, 0); };
    OffscreenSceneRendering = true;

    OnScreenResized(640, 480);
    ASSERT_NE(OffscreenSceneBuffer, nullptr);
    RenderBuffer* first = OffscreenSceneBuffer;
    EXPECT_EQ(GetActiveRenderBuffer(), first);
    EXPECT_EQ(GetSecondaryRenderBuffer(), SecondarySceneBuffer);
    OnScreenResized(640, 480);
    // The count is the firm evidence that nothing was remade, because a new buffer could be
    // allocated at the old address.
    EXPECT_EQ(s_made, 1);
    EXPECT_EQ(OffscreenSceneBuffer, first);
    OnScreenResized(800, 480);
    EXPECT_EQ(s_made, 2);
    EXPECT_EQ(OffscreenSceneBuffer->GetWidth(), 800);

    // Switched off: the main render buffer is what frames go to.
    ResetScreenMetrics();
    EXPECT_EQ(GetActiveRenderBuffer(), GetMainRenderBuffer());
}

namespace
{
// The scene target and the targets that share its depth (the HDR target, the light pass's cached target): their
// destructors read the scene target's textures, so the scene target must still be there when they run.
bool g_sceneTargetGone = false;
// The two AfterScene counters must stay 0: they count releases that happened once the scene target
// was already being destroyed.
int g_secondaryAfterScene = 0;
int g_secondaryReleased = 0;
int g_passTargetDrops = 0;
int g_passTargetDropsAfterScene = 0;
struct SceneTargetProbe : RenderBuffer
{
    using RenderBuffer::RenderBuffer;
    // Runs before the base destructor, so the flag is up from the very start of the scene target's
    // destruction.
    ~SceneTargetProbe() override { g_sceneTargetGone = true; }
};
struct SecondaryTargetProbe : RenderBuffer
{
    using RenderBuffer::RenderBuffer;
    ~SecondaryTargetProbe() override
    {
        ++g_secondaryReleased;
        // Adds the flag as 0 or 1, so a release in the right order adds nothing.
        g_secondaryAfterScene += g_sceneTargetGone;
    }
};
} // namespace

TEST_F(ScreenMetricsTest, TargetsSharingTheSceneTargetAreReleasedBeforeIt)
{
    ScreenResizeHooks& hooks = GetScreenResizeHooks();
    hooks.createSceneTarget = [](int w, int h) -> RenderBuffer* {
        // Lowered for each new scene target, so that the second round of releases is judged on its
        // own.
        g_sceneTargetGone = false;
        return new SceneTargetProbe(w, h, RENDER_MASK_COLOR | RENDER_MASK_DEPTH, 0);
    };
    hooks.createSecondaryTarget = []() -> RenderBuffer* {
        auto* secondary = new SecondaryTargetProbe(16, 16, RENDER_MASK_COLOR, 0);
        // Reads the global, so the scene target must already be stored there when this hook runs.
        secondary->sharedFrom = OffscreenSceneBuffer;
        return secondary;
    };
    // The light pass's cached target is made from the scene target too.
    hooks.dropCachedPassTarget = []() {
        ++g_passTargetDrops;
        g_passTargetDropsAfterScene += g_sceneTargetGone;
    };
    g_secondaryAfterScene = g_secondaryReleased = g_passTargetDrops = g_passTargetDropsAfterScene = 0;
    OffscreenSceneRendering = true;
    OnScreenResized(640, 480);
    ASSERT_NE(SecondarySceneBuffer, nullptr);
    // A new size remakes both; switching off releases both.
    OnScreenResized(800, 480);
    ASSERT_NE(SecondarySceneBuffer, nullptr);
    // Called in the body because the release in TearDown would come too late for the checks below.
    // Two secondary targets were made, at 640 x 480 and at 800 x 480, so two releases are
    // expected.
    ResetScreenMetrics();
    EXPECT_EQ(g_secondaryReleased, 2);
    EXPECT_EQ(g_secondaryAfterScene, 0);
    EXPECT_EQ(g_passTargetDrops, 2);
    EXPECT_EQ(g_passTargetDropsAfterScene, 0);
}

TEST(CinematicsEngine, StopClearsRunningAndTellsListener)
{
    struct Counting : CinematicListener
    {
        int ends = 0;
        void OnCinematicEnd() override { ++ends; }
    } listener;
    CinematicsEngine engine;
    engine.running = 1;
    // With a null listener, Stop must still clear the running flag and must not make the call.
    engine.Stop(); // no listener yet
    EXPECT_EQ(engine.running, 0);
    engine.listener = &listener;
    engine.running = 1;
    engine.Stop();
    EXPECT_EQ(engine.running, 0);
    // Only the second Stop had a listener, so one call is expected from two stops.
    EXPECT_EQ(listener.ends, 1);
}
