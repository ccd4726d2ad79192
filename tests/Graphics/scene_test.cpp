// The scene: its step rules on a driven clock (no device), then under Xvfb the frame's passes in order and
// the placeholder hangar rendered forward at tier 1 and deferred at tier -2 (images saved under
// <build>/test-images).
#include "GpuTestDevice.h"

#include "support/FrameScene.h"
#include "support/FrameStep.h"

#include "LitRoomMode.h"
#include "tests/GroundAssets/ForestFixture.h"
#include "tests/GroundAssets/ForestMeshTree.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Graphics/AtmosphereState.h"
#include "SDK/Graphics/DebugGraphicUtils.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/GroundAssets/EnvPropsLayer.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/Graphics/SceneTargets.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/SceneEffects/Sky.h"
#include "SDK/Water/Water.h"
#include "SDK/utils/Clock.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
struct CountingMode : GameMode
{
    void Update() override { ++updates; }
    int updates = 0;
};

// Sets both frame deltas to one step and puts them back when it leaves scope. The initializers
// read the globals before the body overwrites them. ResetClocks comes last, for the tests that
// also drive the clock with SetTestClockNanos.
struct StepBothClocks
{
    explicit StepBothClocks(float dt = kStep) : saved(FrameTime), savedRaw(FrameDeltaRaw) { FrameTime = FrameDeltaRaw = dt; }
    ~StepBothClocks()
    {
        FrameTime = saved;
        FrameDeltaRaw = savedRaw;
        ResetClocks();
    }
    float saved, savedRaw;
};

// The hook passes a step's name and nothing else, so RecordStep finds the test's list through this
// pointer. Null means that nothing is recorded. It points at a vector local to the test body,
// which is why TearDown clears it.
std::vector<std::string>* s_steps = nullptr;
void RecordStep(const char* name)
{
    if (s_steps)
        s_steps->push_back(name);
}
}

TEST(Scene, WithoutTerrainOrWater)
{
    StepBothClocks clock;
    Scene scene;
    EXPECT_EQ(GetScene(), &scene);
    EXPECT_EQ(scene.GetGridValueAt(10.0f, -20.0f), 0.0f);
    scene.Update();
    EXPECT_FALSE(scene.world.cameraUnderWater);
    {
        // The second scene takes over the global pointer and clears it when deleted. It is not
        // handed back to the first scene, though that one is still alive.
        Scene* second = new Scene();
        delete second;
    }
    EXPECT_EQ(GetScene(), nullptr) << "the last scene made owns the pointer";
}

TEST(Scene, InactiveUpdateDoesNothing)
{
    StepBothClocks clock;
    CountingMode* mode = new CountingMode();
    SetCurrentGameMode(mode);
    Scene scene;
    scene.active = false;
    const float fade = scene.fadeTimer;
    scene.Update();
    EXPECT_EQ(mode->updates, 0);
    EXPECT_EQ(scene.fadeTimer, fade);
    scene.active = true;
    scene.Update();
    EXPECT_EQ(mode->updates, 1);
    SetCurrentGameMode(nullptr);
}

TEST(Scene, FadeStepIsBoundedAndTheOverStateFreezesTime)
{
    StepBothClocks clock;
    CountingMode* mode = new CountingMode();
    SetCurrentGameMode(mode);
    mode->SetMatchState(MATCH_STATE_OVER);
    Scene scene;
    // A marker value: the clock is driven to 3 s, so an update that copied the time while the
    // match is over would overwrite the 7.
    scene.sceneTime = 7.0f;
    SetTestClockNanos(3'000'000'000);
    struct Case
    {
        float raw, expectedStep;
    } cases[] = {{0.2f, 1.0f / 30.0f}, {0.001f, 1.0f / 60.0f}, {0.025f, 0.025f}};
    for (const Case& c : cases)
    {
        scene.RestartFade(1.5f);
        FrameDeltaRaw = c.raw;
        scene.Update();
        EXPECT_NEAR(scene.fadeTimer, 1.5f - c.expectedStep, 1e-6f) << c.raw;
    }
    EXPECT_EQ(scene.sceneTime, 7.0f);
    mode->SetMatchState(MATCH_STATE_RUNNING);
    scene.Update();
    EXPECT_NEAR(scene.sceneTime, GetTimeSeconds(), 1e-6f);
    SetCurrentGameMode(nullptr);
}

// The first freeze puts the world aside and leaves the scene with one that has no water;
// unfreezing brings the saved one back. A second freeze in between must not save again, or it
// would store the frozen world over the real one.
TEST(Scene, FreezingKeepsTheFirstSavedWorld)
{
    Scene scene;
    Water water;
    Water other;
    scene.world.water = &water;
    scene.SetFrozenView(false); // unfreezing without a freeze changes nothing
    EXPECT_EQ(scene.world.water, &water);
    scene.SetFrozenView(true);
    EXPECT_EQ(scene.world.water, nullptr);
    EXPECT_TRUE(g_ViewFrozen);
    // Set while frozen, so that a second save would show up: unfreezing would then return other
    // instead of water. As it is, the change made under the freeze is thrown away.
    scene.world.water = &other;
    scene.SetFrozenView(true);
    scene.SetFrozenView(false);
    EXPECT_EQ(scene.world.water, &water);
    EXPECT_FALSE(g_ViewFrozen);
}

// w = 1 switches the stored depth of field off, w = 0 returns it unchanged, and in between the
// second component scales with 1 - w: the stored 80 gives 40 at w = 0.5.
TEST(Scene, EnvironmentBlendAndDepthOfField)
{
    const Vector3 stored(5.0f, 80.0f, 0.5f);
    float w = 1.0f;
    EXPECT_EQ(Scene::PostDepthOfField(stored, w), Vector3(-1.0f, 0.0f, 1.0f));
    // Starts slowly (0.1 per second at w = 1) and speeds up as w falls.
    float previousDrop = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        const float next = Scene::StepEnvironmentBlend(w, 0.0f, kStep);
        const float drop = w - next;
        if (i == 0)
        {
            EXPECT_NEAR(drop, 0.1f * kStep, 1e-6f);
        }
        EXPECT_GT(drop, previousDrop);
        previousDrop = drop;
        w = next;
    }
    int steps = 0;
    while (w > 0.0f && steps < 1000)
    {
        w = Scene::StepEnvironmentBlend(w, 0.0f, kStep);
        ++steps;
    }
    EXPECT_EQ(w, 0.0f);
    EXPECT_LT(steps, 200);
    EXPECT_EQ(Scene::PostDepthOfField(stored, w), stored);
    const Vector3 half = Scene::PostDepthOfField(stored, 0.5f);
    EXPECT_FLOAT_EQ(half.y, 40.0f);
    for (int i = 0; i < 200; ++i)
        w = Scene::StepEnvironmentBlend(w, 1.0f, kStep);
    EXPECT_EQ(w, 1.0f) << "a menu asking for 1 drives it back";
}

// The size of the result is |y| plus 0.001 and its sign comes from the under-water flag, not from
// y: -2 with the flag clear gives 2.001, and 0 gives 0.001 or -0.001. A camera exactly at height 0
// thus still has a side.
TEST(Scene, CameraHeightForTheFrameUniforms)
{
    struct Case
    {
        float y;
        bool under;
        float expected;
    } cases[] = {{0.0f, false, 0.001f}, {0.0f, true, -0.001f}, {-3.0f, true, -3.001f}, {12.0f, false, 12.001f},
                 {-2.0f, false, 2.001f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Scene::FrameCameraPosition(Vector3(1.0f, c.y, 2.0f), c.under).y, c.expected) << c.y;
}

TEST(Scene, WaveHeights)
{
    EXPECT_EQ(GetWaveHeight(3.0f, 4.0f), 0.0f) << "no water";
    Water water;
    water.waveAmplitude = 2.0f;
    // The values fit two waves of half the amplitude each, one along x and one along z, with a
    // period of 100. At (-25, 0) the x wave is a quarter period off and adds 0, leaving 1 of 2; at
    // (25, 25) both add 0; at x = 100 the height is back at 2.
    struct Case
    {
        float x, z, time, expected;
    } cases[] = {{0, 0, 0, 2.0f}, {25, 25, 0, 0.0f}, {0, 0, 1, 1.0f}, {-25, 0, 0, 1.0f}, {100, 0, 0, 2.0f}};
    for (const Case& c : cases)
    {
        water.waveTime = c.time;
        EXPECT_NEAR(GetWaveHeight(c.x, c.z), c.expected, 1e-5f) << c.x << " " << c.z << " " << c.time;
        EXPECT_NEAR(water.GetHeight(c.x, c.z), c.expected, 1e-5f);
    }
    water.waveFunction = [](float, float) { return 7.0f; };
    EXPECT_EQ(water.GetHeight(0, 0), 7.0f);
}

// projection[0] is the horizontal scale, which is inversely proportional to the aspect: going from
// 800 / 400 = 2 to 400 / 400 = 1 doubles it. No update runs in between, so the size change itself
// has to reach the scene.
TEST(Scene, ResizeRebuildsTheProjection)
{
    StepBothClocks clock;
    SetScreenSize(800, 400);
    Scene scene;
    const float wide = scene.projection[0];
    SetScreenSize(400, 400);
    EXPECT_NEAR(scene.projection[0], wide * 2.0f, 1e-4f) << "aspect 2 -> 1";
}

// One call sets the limited target and already moves fov off its default; the 400 further calls
// let the ease run out. They ask for far more than the limit, so an overshoot or a missing limit
// would show in the later check of fov.
TEST(Scene, ZoomEasesTheFieldOfViewWithinItsLimits)
{
    StepBothClocks clock;
    Scene scene;
    scene.SetZoomFieldOfView(1.0f);
    EXPECT_FLOAT_EQ(scene.fovTarget, SCENE_MAX_FOV);
    EXPECT_GT(scene.fov, SCENE_DEFAULT_FOV);
    for (int i = 0; i < 400; ++i)
        scene.SetZoomFieldOfView(5.0f);
    EXPECT_LE(scene.fov, SCENE_MAX_FOV + 1e-6f);
    EXPECT_FLOAT_EQ(scene.detailScale, 1.0f);
}

// Runs each test on a forward and a deferred tier. SetUp may return early, so TearDown has to cope
// with a scene that was never made. Project, Sum and At share one pixel layout: four bytes a
// pixel, x from the left, rows from the bottom.
class SceneFrameTest : public TierFrameTest
{
protected:
    void SetUp() override
    {
        TierFrameTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be checked
        // before anything here uses the device.
        if (IsSkipped())
            return;
        atmosphere.current[ENV_SUN_ELEVATION] = 0.3f;
        atmosphere.MakeCurrent();
        SetScreenSize(width, height);
        ASSERT_TRUE(SetupSceneResources());
        if (GetParam() <= -1)
        {
            // The hooks must be in before the resize is announced, since that is what makes the
            // G-buffer the deferred passes draw into. A forward tier makes none.
            InstallSceneTargetHooks();
            OnScreenResized(width, height);
        }
        scene = std::make_unique<Scene>();
        SetCurrentGameMode(new LitRoomMode());
        FrameTime = FrameDeltaRaw = kStep;
    }
    void TearDown() override
    {
        // Recording stops first, because the list it writes to went with the test body. The mode
        // and the scene then go before the targets and resources they draw with, and the base
        // comes last.
        Scene::s_stepHook = nullptr;
        s_steps = nullptr;
        SetCurrentGameMode(nullptr);
        scene.reset();
        ReleaseScreenTargets();
        ReleaseSceneResources();
        TierFrameTest::TearDown();
    }
    std::vector<uint8_t> Frame()
    {
        scene->Update();
        scene->Render();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return ReadMainImage(device.get(), width, height);
    }
    void Save(const std::vector<uint8_t>& rgba, const std::string& name)
    {
        const std::string folder = dataRoot + "test-images";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        EXPECT_TRUE(SaveImagePng(rgba, width, height, folder + "/" + name + ".png")) << folder;
    }
    // Pixel where a world point lands (x from the left, y from the bottom).
    bool Project(const Vector3& p, int& x, int& y) const
    {
        // The view transform comes first, then the projection. A point at or behind the camera
        // plane has w <= 0 and would divide to a mirrored position, so it is refused. The rest
        // maps -1..1 onto the image, with 0 falling on width / 2. The matrices are those of the
        // last update, so call this after the frame whose image is probed.
        const Vector4 c = Matrix::Multiply(scene->projection, scene->camera->view).TransformVector4(Vector4(p, 1.0f));
        if (c.w <= 0.0f)
            return false;
        x = int((c.x / c.w * 0.5f + 0.5f) * width);
        y = int((c.y / c.w * 0.5f + 0.5f) * height);
        return x >= 0 && x < width && y >= 0 && y < height;
    }
    int Sum(const std::vector<uint8_t>& img, int x, int y) const
    {
        const uint8_t* p = &img[(size_t(y) * width + x) * 4];
        return p[0] + p[1] + p[2];
    }
    const uint8_t* At(const std::vector<uint8_t>& img, int x, int y) const { return &img[(size_t(y) * width + x) * 4]; }

    AtmosphereState atmosphere;
    std::unique_ptr<Scene> scene;
};

TEST_P(SceneFrameTest, StepsAndPassesInOrder)
{
    std::vector<std::string> steps;
    s_steps = &steps;
    Scene::s_stepHook = &RecordStep;
    scene->fadeTimer = 0.0f;
    Frame();
    const bool deferred = GetParam() <= -1;
    ASSERT_EQ(Scene::IsDeferredFrame(), deferred);
    // The full list for one frame, built from shared runs and the extras of each tier in drawing
    // order. It is compared as a whole, so a step that is added, dropped or moved in the scene has
    // to be changed here too, in the right branch.
    std::vector<std::string> expected = {"GameMode::Update", "Camera::UpdateMatrices", "GameMode::RefreshView",
                                         "Frustum::Update", "GameMode::UpdateHud", "Listener", "UpdateObjectGibs",
                                         "NatureEffect::Update", "WeatherEffect::Update", "LensFlare::Update",
                                         "UpdateSky", "UpdateSceneClouds", "UpdateSpeedEffect", "UpdateScreenEffects"};
    if (deferred)
        expected.push_back("ScreenOverlayEffect::UpdateSunScreenPosition");
    for (const char* s : {"LightManager::CollectVisibleLights", "BooleanDamage::UpdateAll", "UpdateTrackTrails",
                          "UpdateEffects", "Atmosphere", "UpdateSceneUniforms", "RenderSkyPanorama",
                          "SetFrameUniforms"})
        expected.push_back(s);
    if (deferred)
        expected.push_back("RenderShadowMaps");
    expected.push_back("GeometryTarget");
    // The forward frame draws the opaque objects before the ground, which then skips what they cover.
    if (!deferred)
        expected.push_back("GameMode::RenderOpaqueObjectsFirst");
    expected.push_back("GameMode::RenderTunnelStencil");
    expected.push_back("GeoTerrain::Render");
    // The forward sky fills what the terrain (and forest and grass) left open, before the game objects.
    if (!deferred)
        expected.push_back("Sky::Render");
    for (const char* s : {"GameMode::RenderObjects 1", "GameMode::RenderObjects 3", "GameMode::RenderObjects 2",
                          "RenderBooleanDamages", "RenderObjectGibs", "RenderEffects 1"})
        expected.push_back(s);
    if (deferred)
        for (const char* s : {"LightManager::RenderLightBuffer", "DepthEffects", "LightingPassOpaque",
                              "LightingPassVegetation", "Sky::Render"})
            expected.push_back(s);
    for (const char* s : {"LensFlare::RenderOcclusionQuery", "RenderTrackTrails", "GameMode::RenderObjects 0",
                          "NatureEffect::Render", "WeatherEffect::Render", "RenderSpeedEffect", "BulletsDrawer::Render",
                          "DebugGraphicUtils::RenderShapes"})
        expected.push_back(s);
    if (deferred)
        for (const char* s : {"ScreenOverlayEffect::RenderBloom", "PostPass"})
            expected.push_back(s);
    for (const char* s : {"RenderScreenDrops", "LensFlare::Render", "RenderScreenSplashes"})
        expected.push_back(s);
    EXPECT_EQ(steps, expected) << "a zero fade timer draws no fade";

    steps.clear();
    scene->RestartFade(0.0f);
    // RestartFade(0) leaves the timer at 0, which already draws no fade. Setting it to 1 makes the
    // zero duration the sole reason. Render is called without Update here, so the timer is not
    // stepped.
    scene->fadeTimer = 1.0f;
    scene->Render();
    EXPECT_EQ(std::count(steps.begin(), steps.end(), std::string("Fade")), 0) << "a zero duration draws no fade";
    scene->RestartFade(1.5f);
    steps.clear();
    scene->Render();
    EXPECT_EQ(steps[steps.size() - 2], "Fade") << "the fade, then the screen splashes last";
}

// The deferred frame lights leaves by the vegetation composite: the forest's crowns and the props'
// alpha-tested slots are drawn under the stencil mark, after every other opaque draw of the geometry pass, so
// that they mark only the pixels they end up covering. One row with the forest alone, one with the props alone
// (the sample house, its vine alpha-tested).
TEST_P(SceneFrameTest, TheDeferredFrameDrawsTheLeavesLastUnderTheVegetationMark)
{
    const bool deferred = GetParam() <= -1;
    std::vector<std::string> steps;
    s_steps = &steps;
    Scene::s_stepHook = &RecordStep;
    scene->fadeTimer = 0.0f;
    // Position of a step in the recorded frame; a missing one gives steps.size(). A missing leaf
    // draw therefore fails the upper bound on the deferred tier, while on the forward tier
    // equality with the size means that the step was not recorded.
    const auto at = [&](const char* name) { return std::find(steps.begin(), steps.end(), name) - steps.begin(); };
    const auto check = [&](const char* leaves) {
        SCOPED_TRACE(leaves);
        Frame();
        steps.clear();
        Save(Frame(), std::string("leaves_tier") + std::to_string(GetParam()) + "_" + leaves);
        const std::ptrdiff_t drawn = at(leaves);
        if (deferred)
        {
            EXPECT_GT(device->markedDraws, 0u) << "the leaves set the vegetation mark";
            EXPECT_GT(drawn, at("RenderEffects 1")) << "after the other opaque draws";
            EXPECT_LT(drawn, at("LightManager::RenderLightBuffer")) << "within the geometry pass";
        }
        else
            EXPECT_EQ(drawn, std::ptrdiff_t(steps.size())) << "the forward frame draws them with the rest";
    };
    {
        forest_fixture::MeshTreeBlock block(GetParam());
        ASSERT_TRUE(block.forest);
        // A plain pointer into the local block, so it is cleared again before the block goes out
        // of scope.
        scene->world.forest = block.forest.get();
        check("ProceduralForest::Draw 2");
        scene->world.forest = nullptr;
    }
    EnvPropsLayer layer;
    auto* kind = new EnvLODModelProperties();
    kind->fileName = "data/models/town/models/props/house_01.POD";
    layer.kinds.Add(kind);
    auto* def = new EnvObjectDef();
    def->kind = kind;
    def->transform = Matrix::Identity;
    def->destroyKind = EnvObjectDestroyDisable;
    layer.instances.Add(def);
    auto* props = new EnvObjects();
    ASSERT_EQ(props->BuildFromProps(&layer), 1);
    props->Build();
    GameMode* mode = GetCurrentGameMode();
    mode->SetEnvModel(props);
    check("EnvObjects::RenderSecondary");
    mode->SetEnvModel(nullptr);
}

TEST_P(SceneFrameTest, HangarIsLit)
{
    scene->fadeTimer = 0.0f;
    std::vector<uint8_t> img;
    for (int i = 0; i < 3; ++i)
        img = Frame();
    Save(img, "hangar_tier" + std::to_string(GetParam()));
    LitRoomMode* menu = static_cast<LitRoomMode*>(GetCurrentGameMode());
    ASSERT_NE(scene->camera, nullptr);

    // Two faces of the crate at (-6, 1.5, -2): the top, lit by the sun, is brighter than the shaded side.
    int tx, ty, sx, sy;
    // Both points are centres of faces: 1.5 above the crate's centre and 1.5 in front of it, so a
    // small shift in the projection does not leave the face.
    ASSERT_TRUE(Project(Vector3(-6.0f, 3.0f, -2.0f), tx, ty));
    ASSERT_TRUE(Project(Vector3(-6.0f, 1.5f, -0.5f), sx, sy));
    EXPECT_NE(Sum(img, tx, ty), Sum(img, sx, sy)) << "lit and shaded faces differ";
    // Something is drawn: the floor below the centre is not the clear colour.
    int fx, fy;
    ASSERT_TRUE(Project(Vector3(3.0f, 0.0f, 8.0f), fx, fy));
    EXPECT_GT(Sum(img, fx, fy), 30);

    const bool deferred = GetParam() <= -1;
    EXPECT_EQ(device->lightManager.GetVisibleCount(), deferred ? LitRoomMode::kLightCount : 0);
    int lx, ly;
    // A point 0.8 below the first light; if it falls outside the image the check is passed over.
    // Red has to lead green by more than 20, as 200 to 170 does, or be clipped at 255 with neither
    // of the others above it.
    if (deferred && Project(menu->lightPositions[0] - Vector3(0.0f, 0.8f, 0.0f), lx, ly))
    {
        // The red light's pool on the floor: red dominates under it, or saturates where the sunlit floor is
        // already bright.
        const uint8_t* p = At(img, lx, ly);
        EXPECT_TRUE(int(p[0]) > int(p[1]) + 20 || (p[0] == 255 && p[0] >= p[1] && p[0] >= p[2])) << lx << " " << ly;
    }
}

// Debug geometry over the hangar: a line, instanced boxes, a sphere and a stealth cone, each where it was put
// and in its colour; the frame without them is untouched there.
TEST_P(SceneFrameTest, DebugShapesOverTheHangar)
{
    scene->fadeTimer = 0.0f;
    DebugGraphicUtils::ResetInstance();
    DebugGraphicUtils* debug = DebugGraphicUtils::Instance();
    const Color red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255), yellow(255, 255, 0, 255);
    const Vector3 boxA(-3.0f, 4.0f, 2.0f), boxB(3.0f, 4.0f, 2.0f), sphere(0.0f, 6.5f, 0.0f), apex(6.0f, 7.0f, 2.0f);
    auto addAll = [&] {
        debug->AddLineFromPoints(Vector3(-8.0f, 2.0f, 4.0f), Vector3(8.0f, 2.0f, 4.0f), 0, &red, 1);
        debug->AddBox(boxA, Vector3(0.6f, 0.6f, 0.6f), 0, &green);
        debug->AddBox(boxB, Vector3(0.6f, 0.6f, 0.6f), 0, &green);
        debug->AddSphere(0.8f, sphere, &blue, 0, false);
        debug->AddCone(apex, Vector3(0.0f, -1.0f, 0.0f), 2.0f, &yellow, 1.2f);
    };
    Frame();
    addAll(); // every switch off: nothing recorded
    EXPECT_TRUE(debug->GetRecords().IsEmpty());
    const std::vector<uint8_t> before = Frame();
    debug->switches[0] = debug->switches[3] = 1;
    // Update and Render are called apart rather than through Frame, so that the shapes are added
    // between them. The records are empty after Render: a shape lasts one frame unless it is added
    // again.
    scene->Update();
    addAll();
    scene->Render();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const std::vector<uint8_t> img = ReadMainImage(device.get(), width, height);
    Save(img, "debug_shapes_tier" + std::to_string(GetParam()));
    EXPECT_TRUE(debug->GetRecords().IsEmpty());

    struct Probe
    {
        const char* what;
        Vector3 at;
        int channel; // the colour's dominant channel
    };
    const Probe probes[] = {{"box A", boxA, 1}, {"box B", boxB, 1}, {"sphere", sphere, 2}};
    for (const Probe& probe : probes)
    {
        int x, y;
        ASSERT_TRUE(Project(probe.at, x, y)) << probe.what;
        const uint8_t* p = At(img, x, y);
        EXPECT_NE(Sum(img, x, y), Sum(before, x, y)) << probe.what;
        for (int c = 0; c < 3; ++c)
        {
            if (c == probe.channel)
                continue;
            EXPECT_GT(int(p[probe.channel]), int(p[c]) + 40) << probe.what << " " << x << "," << y;
        }
    }
    // The line and the cone's rim: some pixel along each shows its colour.
    auto anyNear = [&](const Vector3& from, const Vector3& to, int r, int g) {
        // Takes 41 samples from end to end, 0.3 apart on the 12-unit red line. The rows above and
        // below count too, as a thin line may be rasterised a pixel away from the projected point;
        // samples outside the image are skipped.
        for (int k = 0; k <= 40; ++k)
        {
            int x, y;
            if (!Project(from + (to - from) * (k / 40.0f), x, y))
                continue;
            for (int dy = -1; dy <= 1; ++dy)
            {
                if (y + dy < 0 || y + dy >= height)
                    continue;
                const uint8_t* p = At(img, x, y + dy);
                // r and g say whether that channel has to be strong (above 150) or weak (below
                // 100). Blue has to be weak either way, so 1, 0 asks for red and 1, 1 for yellow.
                if ((r ? p[0] > 150 : p[0] < 100) && (g ? p[1] > 150 : p[1] < 100) && p[2] < 100)
                    return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(anyNear(Vector3(-6.0f, 2.0f, 4.0f), Vector3(6.0f, 2.0f, 4.0f), 1, 0)) << "red line";
    // The cone opens by 1.2 in full, so its edge leans 0.6 from the axis: 2 down from the apex it
    // is 2 * tan(0.6) = 1.37 to the side, ending at (7.37, 5, 2).
    EXPECT_TRUE(anyNear(apex, apex + Vector3(0.0f, -2.0f, 0.0f) + Vector3(2.0f * std::tan(0.6f), 0.0f, 0.0f), 1, 1))
        << "yellow cone edge";
    DebugGraphicUtils::ResetInstance();
}

// A minus sign is not allowed in a test name, so -2 becomes Minus2. The instantiation also covers
// tests of this fixture that are defined after it.
INSTANTIATE_TEST_SUITE_P(Tiers, SceneFrameTest, ::testing::Values(1, -2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param < 0 ? "Minus" + std::to_string(-info.param)
                                                   : std::to_string(info.param);
                         });

// Tag 0 marks a texture that ReleaseUntaggedTextures keeps, -1 one that it releases. The three
// defaults are reached by index and have no name, so a file of the same name can be loaded beside
// them without being mistaken for one.
TEST_P(SceneFrameTest, TheSetUpsTexturesArePersistentAndItsThreeDefaultsCarryNoName)
{
    EXPECT_EQ(GetTextureTag(), -1) << "back to untagged after the set-up";
    Texture2D* defaults[3];
    for (int i = 0; i < 3; ++i)
    {
        defaults[i] = GetSceneDefaultTexture(i);
        ASSERT_NE(defaults[i], nullptr) << i;
        EXPECT_EQ(defaults[i]->tag, 0) << i;
        EXPECT_EQ(defaults[i]->GetFileName(), nullptr) << i;
        EXPECT_EQ(defaults[i]->nameHash, 0) << i;
    }
    EXPECT_EQ(GetSceneWhiteTexture(), defaults[0]);
    for (const char* name : {"data/white", "data/black", "data/transparent"})
        EXPECT_EQ(FindTexture(name), nullptr) << name << ": no lookup by name returns a default";
    // A second set-up (after a device restart) refills the same objects; everything it makes is tagged 0.
    ReleaseSceneResources();
    // Taken after the release, so that the textures the second set-up adds are the ones from this
    // index on.
    const int before = Texture2D::ManagedCount();
    ASSERT_TRUE(SetupSceneResources());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(GetSceneDefaultTexture(i), defaults[i]) << i;
    for (int i = before; i < Texture2D::ManagedCount(); ++i)
    {
        const Texture2D* made = Texture2D::ManagedAt(i);
        EXPECT_EQ(made->tag, 0) << (made->GetFileName() ? made->GetFileName() : "(no name)");
    }
    Texture2D* nmap = FindTexture("data/nmap");
    ASSERT_NE(nmap, nullptr);
    EXPECT_EQ(nmap->tag, 0);
    // A load after the set-up: untagged, and "data/white.tga" is a texture of its own.
    Texture2D* later = LoadTexture("data/white.tga", FilterState::Linear, WrapState::Clamp, false);
    ASSERT_NE(later, nullptr);
    EXPECT_NE(later, defaults[0]);
    EXPECT_EQ(later->tag, -1);
    // Releases the GL texture but not the object, whose handle then reads 0; hence the delete at
    // the end.
    ReleaseUntaggedTextures();
    EXPECT_EQ(later->GetHandle(), 0u) << "released";
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(defaults[i]->GetHandle(), 0u) << i << ": kept";
    EXPECT_NE(nmap->GetHandle(), 0u);
    delete later;
}
