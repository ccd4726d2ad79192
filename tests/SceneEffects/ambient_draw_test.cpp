// The ambient and screen effects drawn by a real device under Xvfb: each scene is read back, compared with
// the same frame without the effect, and saved as a PNG in the build folder for a look.
#include "Graphics/GpuTestDevice.h"
#include "support/FrameScene.h"

#include "SDK/GFX/RingMarker.h"
#include "SDK/GFX/TrackTrail.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/SceneEffects/LensFlare.h"
#include "SDK/SceneEffects/ScreenEffects.h"
#include "SDK/SceneEffects/WeatherEffect.h"
#include "SDK/math/Random.h"

#include <functional>

namespace
{
// Draws single effects into a small 128 by 128 target and compares the image read back with one
// drawn without the effect. The screen size is global, so it is saved on the way in and restored
// on the way out.
class AmbientDrawTest : public GpuDeviceTest
{
protected:
    void SetUp() override
    {
        width = height = 128;
        GpuDeviceTest::SetUp();
        // Without a usable device the base class skips the test, and nothing below may touch the
        // device then.
        if (IsSkipped())
            return;
        InitAtTier(0);
        savedScreen[0] = ScreenWidth, savedScreen[1] = ScreenHeight;
        ScreenWidth = width, ScreenHeight = height;
        // A fixed seed and a fixed step make the random effects repeat from run to run.
        SeedGlobalRandom(77);
        FrameTime = 1.0f / 60.0f;
        scene = std::make_unique<Scene>();
        scene->camera = &camera;
        Look(Vector3(0, 2, 0), 0.0f);
    }
    void TearDown() override
    {
        // The scene and the effects go before the base class shuts the device down.
        scene.reset();
        ScreenWidth = savedScreen[0], ScreenHeight = savedScreen[1];
        LensFlare::Release();
        ReleaseScreenEffects();
        GpuDeviceTest::TearDown();
    }
    // The order matters: UpdateMatrices yields the forward and up vectors the view is built from,
    // and the frustum needs that finished view.
    void Look(const Vector3& eye, float pitch)
    {
        camera.position = eye;
        camera.orientation = Quaternion::FromAngleX(pitch);
        camera.UpdateMatrices();
        camera.view = Matrix::MakeLookAt(eye, eye + camera.forward, camera.up);
        scene->frustum.Update(scene->projection, camera.view);
    }
    // One frame over a dark (or light) grey background: `draw` after the camera is set.
    std::vector<uint8_t> Frame(const std::function<void()>& draw, bool light = false)
    {
        const float background[4] = {light ? 0.8f : 0.1f, light ? 0.8f : 0.1f, light ? 0.8f : 0.15f, 1.0f};
        mainBuffer->SetClearColor(background, 0);
        mainBuffer->SetColorLoadAction(RENDER_LOAD_CLEAR, 0);
        mainBuffer->SetDepthLoadAction(RENDER_LOAD_CLEAR);
        device->BeginRenderPass(mainBuffer);
        device->SetViewMatrix(camera.view);
        device->SetProjectionMatrix(scene->projection);
        draw();
        return ReadMainImage(device.get(), width, height);
    }
    // Counts the pixels whose three colour differences add up to more than 12, ignoring the fourth
    // byte. Differences of 5, 4 and 3 make 12 and do not count; 5, 4 and 4 do. Both images must
    // have the same size, as only the length of the first is checked.
    static int Changed(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
    {
        int n = 0;
        for (size_t i = 0; i + 3 < a.size(); i += 4)
            n += (std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2])) > 12 ? 1 : 0;
        return n;
    }
    void Save(const std::vector<uint8_t>& image, const char* name)
    {
        EXPECT_TRUE(SaveImagePng(image, width, height, dataRoot + name));
    }

    Camera camera;
    // A pointer, so that SetUp can create the scene after the device and TearDown can destroy it
    // before.
    std::unique_ptr<Scene> scene;
    int32_t savedScreen[2] = {0, 0};
};

TEST_F(AmbientDrawTest, RainAndSnowFillTheView)
{
    WeatherEffect weather;
    const std::vector<uint8_t> clear = Frame([] {});
    for (int kind : {WEATHER_RAIN, WEATHER_SNOW})
    {
        weather.kind = kind;
        weather.density = 1.0f;
        weather.Update();
        const std::vector<uint8_t> image = Frame([&] { weather.Render(); });
        // The image has 16384 pixels, so 200 is a little over one percent: proof that something
        // was drawn, without fixing the random pattern.
        EXPECT_GT(Changed(clear, image), 200) << kind;
        Save(image, kind == WEATHER_RAIN ? "ambient_rain.png" : "ambient_snow.png");
    }
}

TEST_F(AmbientDrawTest, BoltsAndTheRainbowShowInTheSky)
{
    WeatherEffect weather;
    weather.kind = WEATHER_RAIN;
    weather.density = 0.1f; // the rainbow shows only while the rain is light
    weather.rainbowTimer = 60.0f;
    Look(Vector3(0, 2, 0), 0.1f);
    WeatherEffect::Bolt& bolt = weather.bolts[0];
    // The bolt is filled in by hand instead of waiting for a random strike. No Update runs before
    // the drawing, so the values reach Render as written.
    bolt.transform = Matrix::MakeScale(300.0f, 900.0f, 300.0f);
    bolt.transform.SetTranslation(Vector3(0, 900, -2000));
    bolt.lifetime = 0.4f;
    bolt.remaining = 0.1f;
    bolt.flashCount = 1.0f;
    const std::vector<uint8_t> clear = Frame([] {});
    const std::vector<uint8_t> image = Frame([&] { weather.Render(); });
    // Rain, bolt and rainbow go into one image, so this counts what they change together.
    EXPECT_GT(Changed(clear, image), 100);
    Save(image, "ambient_bolt.png");
}

TEST_F(AmbientDrawTest, TheFlareShowsInTheOpenAndHidesBehindABox)
{
    LensFlare::Init();
    Look(Vector3(0, 2, 0), 1.2f); // the light (straight up) in view
    // Half a second of updates, longer than the quarter second the fade takes.
    for (int i = 0; i < 30; ++i)
        LensFlare::Update();
    ASSERT_GT(LensFlare::GetIntensity(), 0.5f);
    const std::vector<uint8_t> clear = Frame([] {});
    const std::vector<uint8_t> image = Frame([] { LensFlare::Render(); });
    EXPECT_GT(Changed(clear, image), 100);
    Save(image, "ambient_flare.png");
    // A box over the sun: the occlusion probe finds nothing and the flare fades out.
    if (!LensFlare::GetState().query)
        GTEST_SKIP() << "no occlusion queries";
    for (int frame = 0; frame < 30; ++frame)
    {
        // Only the render pass is wanted here; the returned image is not used.
        Frame([&] {
            // Depth 0 everywhere: a box in front of the probe's pixel.
            glDepthMask(GL_TRUE);
            // Zero is the nearest depth, so nothing the probe draws can lie in front of it. The
            // clear only writes depth because the mask was switched on first.
            glClearDepth(0.0);
            glClear(GL_DEPTH_BUFFER_BIT);
            // Clear depth is global state, so it goes back to the far value for the next frames.
            glClearDepth(1.0);
            LensFlare::RenderOcclusionQuery();
        });
        // Probing and updating alternate because a query result can arrive later than the frame
        // that asked for it. Thirty rounds leave time for that and for the fade.
        LensFlare::Update();
    }
    EXPECT_EQ(LensFlare::GetIntensity(), 0.0f);
}

TEST_F(AmbientDrawTest, DropsDirtAndASplashMarkTheLens)
{
    InitScreenEffects();
    const std::vector<uint8_t> clear = Frame([] {});
    AddScreenDrops(kScreenDropKind, 200);
    // Drops start after a delay and are not counted as live until then. Fifty updates, about 0.83
    // seconds, let some of them appear.
    for (int i = 0; i < 50; ++i)
        UpdateScreenEffects();
    ASSERT_GT(GetScreenEffects().liveDrops, 0);
    const std::vector<uint8_t> drops = Frame([] { RenderScreenDrops(); });
    EXPECT_GT(Changed(clear, drops), 50);
    Save(drops, "ambient_drops.png");
    AddScreenSplash(Vector2(0.0f, 0.0f), 1.0f);
    // A splash is drawn straight after being added, with no update in between.
    const std::vector<uint8_t> splash = Frame([] { RenderScreenSplashes(); });
    EXPECT_GT(Changed(clear, splash), 50);
    Save(splash, "ambient_splash.png");
}

// A game object with nothing but a position, enabled from the start, for the trail to follow.
class MovingOwner : public GameObject
{
public:
    MovingOwner() { SetEnabled(true); }
    void MoveTo(const Vector3& p)
    {
        Matrix m;
        m.SetTranslation(p);
        SetTransform(m);
    }
};

TEST_F(AmbientDrawTest, TrailsFollowAMovingObjectAndRingsLieOnTheGround)
{
    Look(Vector3(0, 12, 10), -0.9f);
    MovingOwner owner;
    TrackTrail trail(&owner, Vector3::Zero, 0);
    trail.SetWidth(1.5f);
    for (int i = 0; i < 20; ++i)
    {
        // The path runs from x = -10 to x = 14.7 while z climbs from 0 to 1.6 and drops back every
        // five steps. Trails are updated after each move so that they see every position.
        owner.MoveTo(Vector3(-10.0f + float(i) * 1.3f, 0.0f, float(i % 5) * 0.4f));
        UpdateTrackTrails();
    }
    ASSERT_NE(TrackTrail::s_cursor, nullptr);
    // The marks darken the ground a little: a light ground shows them.
    const std::vector<uint8_t> clear = Frame([] {}, true);
    const std::vector<uint8_t> trails = Frame([] { RenderTrackTrails(); }, true);
    EXPECT_GT(Changed(clear, trails), 30);
    Save(trails, "ambient_trails.png");
    RingMarker ring;
    ring.fixedHeight = true;
    ring.centre = Vector3(0, 1, 0);
    ring.radius = 6.0f;
    ring.colour = Color(255, 160, 40, 255);
    const std::vector<uint8_t> rings = Frame([&] { ring.Draw(); }, true);
    // Without the model there is no ring to compare, so the test stops as skipped; the trail
    // checks have already run.
    if (!ring.model)
        GTEST_SKIP() << "no box model in the data";
    EXPECT_GT(Changed(clear, rings), 30);
    Save(rings, "ambient_ring.png");
}
} // namespace
