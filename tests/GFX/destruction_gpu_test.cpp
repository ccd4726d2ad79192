// Destruction drawn under Xvfb and read back (pictures in build/test-images): the holed wall before and after
// five hits shows the background through the holes, the broken slabs draw from their shared buffers while
// they fall, and a sinking ship wreck draws its pieces.
#include "tests/Graphics/GpuTestDevice.h"

#include "DestructionTestSupport.h"
#include "SDK/effect/particles/Gibs.h"
#include "SDK/math/Frustum.h"
#include "support/FrameScene.h"

#include <filesystem>

namespace
{
// Draws destruction effects into a small off-screen target cleared to green and judges the
// pictures by which pixels are no longer green. A test builds its objects and advances them, then
// calls Camera, Clear, a render function and Read, in that order. DrawnAt projects world points
// with the matrices Camera stored, so a picture has to be checked before the camera moves again.
class DestructionGpuTest : public GpuDeviceTest
{
protected:
    static constexpr int kWidth = 256, kHeight = 192;

    void SetUp() override
    {
        width = kWidth;
        height = kHeight;
        GpuDeviceTest::SetUp();
        // A skip inside the base SetUp returns from that function alone, so it has to be checked
        // here before the device is used.
        if (IsSkipped())
            return;
        InitAtTier(1);
        target.reset(RenderBufferOGL::Create(kWidth, kHeight, ATTACH_RENDERBUFFER, ATTACH_RENDERBUFFER, 0, 0, nullptr, 1,
                                             nullptr));
        ASSERT_NE(target, nullptr);
        // As bytes about 51, 153 and 77, inside the bounds of Background: green over 120, red
        // under 100, blue under 120.
        const float sky[4] = {0.2f, 0.6f, 0.3f, 1.0f}; // what lies behind: green
        target->SetClearColor(sky, 0);
        physics = std::make_unique<PhysicsWorld>();
        SetEffectPhysicsWorld(physics.get());
        SeedGlobalRandom(3);
    }
    void TearDown() override
    {
        // The effects go first, as they use the bodies and the world; the bodies go before the
        // shapes they point to, and the target before the device is torn down. After a skip this
        // runs too, with the pointers still null.
        ClearBooleanDamages();
        ClearObjectGibs();
        DeleteAllEffects();
        bodies.clear();
        physics.reset();
        shapes.clear();
        SetEffectPhysicsWorld(nullptr);
        ResetModels();
        target.reset();
        GpuDeviceTest::TearDown();
    }
    void Camera(const Vector3& eye, const Vector3& at)
    {
        view = Matrix::MakeLookAt(eye, at, Vector3(0, 1, 0));
        projection = Matrix::MakePerspective(0.8f, float(kWidth) / float(kHeight), 0.5f, 500.0f);
        device->SetViewMatrix(view);
        device->SetProjectionMatrix(projection);
        frustum.Update(projection, view);
    }
    void Clear()
    {
        target->SetColorLoadAction(RENDER_LOAD_CLEAR, 0);
        target->SetDepthLoadAction(RENDER_LOAD_CLEAR);
        device->BeginRenderPass(target.get());
        target->SetColorLoadAction(0, 0);
    }
    std::vector<uint8_t> Read(const char* name)
    {
        glFinish();
        // Four bytes per pixel, bottom row first as OpenGL reads them, which is why DrawnAt
        // doesn't flip y.
        std::vector<uint8_t> px(size_t(kWidth) * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        const std::string folder = dataRoot + "test-images";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        EXPECT_TRUE(SaveImagePng(px, kWidth, kHeight, folder + "/" + name + ".png"));
        return px;
    }
    // The green clear colour (within rounding); the untextured pieces draw dark.
    static bool Background(const uint8_t* q) { return q[1] > 120 && q[0] < 100 && q[2] < 120; }
    // Whether the pixel where a world point lands shows something other than the background.
    bool DrawnAt(const std::vector<uint8_t>& px, const Vector3& p) const
    {
        // Maps -1..1 to pixels, so a point in the middle of the view lands at (128, 96). A point
        // outside the picture counts as not drawn.
        const Vector3 c = Matrix::Multiply(projection, view).TransformProjected(p);
        const int x = int((c.x + 1.0f) * 0.5f * kWidth), y = int((c.y + 1.0f) * 0.5f * kHeight);
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight)
            return false;
        const uint8_t* q = &px[(size_t(y) * kWidth + x) * 4];
        return !Background(q);
    }
    int DrawnCount(const std::vector<uint8_t>& px) const
    {
        int n = 0;
        for (size_t i = 0; i < px.size(); i += 4)
            n += !Background(&px[i]);
        return n;
    }

    std::unique_ptr<RenderBufferOGL> target;
    std::unique_ptr<PhysicsWorld> physics;
    std::vector<std::unique_ptr<PhysicsShape>> shapes;
    std::vector<std::unique_ptr<PhysicsBody>> bodies;
    Matrix view, projection;
    Frustum frustum;
};
} // namespace

TEST_F(DestructionGpuTest, TheWallShowsWhatIsBehindThroughItsHoles)
{
    constexpr const char* kWall = "data/models/town/models/walls/gpu_wall.POD";
    Model* prop = CreateModelFromShapes({MakeBoxShape("gpu_wall", 8, 4, 0.6f)});
    prop->SetFileName(kWall);
    Model* destroy = CreateModelFromShapes({MakeTiledBoxShape("wall_dmg_hard", 8, 4, 0.6f, 0.25f)});
    // The name the damage object derives from kWall; it finds the layers in the model cache under
    // it.
    destroy->SetFileName("data/models/town/models_destroy/walls/gpu_wall_destroy.POD");
    EnvModelGeneric model;
    model.fileName = kWall;
    model.model = prop;
    EnvObject wall;
    Matrix placement;
    placement.InitTranslation(0, 2, 0);
    wall.SetPlacement(placement);
    wall.SetModel(&model);
    shapes.emplace_back(PhysicsShape::CreateBox(Vector3(4, 2, 0.3f)));
    bodies.emplace_back(std::make_unique<PhysicsBody>(0.0f, placement, shapes.back().get(), 0x40, 0x7E1F, false));
    wall.SetPhysicsBody(bodies.back().get());
    BooleanDamage damage(&wall);

    Camera(Vector3(0, 2, 12), Vector3(0, 2, 0));
    // Update sets the LOD state and visibility checked below, so it comes before drawing, and
    // again after the hits.
    damage.Update(1.0f, Vector3(0, 2, 12), 1.0f, &frustum);
    ASSERT_EQ(damage.GetLodState(), 1);
    ASSERT_TRUE(damage.IsVisible());
    Clear();
    RenderBooleanDamages();
    const std::vector<uint8_t> before = Read("destruction_wall_before");
    EXPECT_TRUE(DrawnAt(before, Vector3(0, 2, 0.3f)));
    EXPECT_TRUE(DrawnAt(before, Vector3(-2.5f, 2.8f, 0.3f)));

    // Five machine-gun hits into the hard layer (holes of a quarter of the strength), each on both faces.
    const float xs[5] = {-2.8f, -1.4f, 0.0f, 1.4f, 2.8f};
    const float ys[5] = {2.9f, 1.1f, 2.9f, 1.1f, 2.9f};
    for (int i = 0; i < 5; ++i)
    {
        // A hit reaches 3 × 0.25 = 0.75. Neighbouring points are about 2.28 apart, so the holes
        // don't merge and wall stays between them.
        damage.ApplyHit(3.0f, Vector3(xs[i], ys[i], 0.3f));
        damage.ApplyHit(3.0f, Vector3(xs[i], ys[i], -0.3f));
    }
    damage.Update(1.0f, Vector3(0, 2, 12), 1.0f, &frustum);
    Clear();
    RenderBooleanDamages();
    const std::vector<uint8_t> after = Read("destruction_wall_after_five_hits");
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(DrawnAt(after, Vector3(xs[i], ys[i], 0.3f))) << "hole " << i;
    EXPECT_TRUE(DrawnAt(after, Vector3(3.7f, 0.2f, 0.3f))) << "the corner still stands";
    EXPECT_LT(DrawnCount(after), DrawnCount(before));
}

TEST_F(DestructionGpuTest, BrokenSlabsDrawWhileTheyFall)
{
    Model* column = CreateModelFromShapes({MakeTiledBoxShape("column_oh", 1.5f, 6.0f, 1.5f, 0.25f)});
    // Base at the origin: the slabs are cut upwards from there.
    for (uint32_t i = 0; i < column->meshes[0].vertexCount; ++i)
        static_cast<float*>(column->meshes[0].vertices)[i * 8 + 1] += 3.0f;
    // The bounds are stored apart from the vertices and must move with them: y from -3..3 becomes
    // 0..6.
    column->meshes[0].boundsMin.y += 3.0f;
    column->meshes[0].boundsMax.y += 3.0f;
    column->meshes[0].boundsCentre.y += 3.0f;
    // Updated, drawn and cleared through the object gibs list, so the test doesn't delete it.
    auto* visual = new GameObjectDeathVisualBF(column->meshes[0]);
    EXPECT_TRUE(visual->HasBuffers());
    visual->Launch(Matrix());
    FrameTime = 1.0f / 30.0f;
    // 12 steps of 1/30 s are 0.4 s of falling. Physics steps first, so the update sees the new
    // positions.
    for (int i = 0; i < 12; ++i)
    {
        physics->Step(false);
        UpdateObjectGibs();
    }
    Camera(Vector3(0, 3, 22), Vector3(0, 1, 0));
    Clear();
    RenderObjectGibs();
    const std::vector<uint8_t> px = Read("destruction_falling_slabs");
    EXPECT_GT(DrawnCount(px), 200);
    // The kicks scatter the slabs (some may leave the picture); those in view cover their centres.
    int shown = 0;
    for (int k = 0; k < kBrokenPartCount; ++k)
        shown += DrawnAt(px, visual->GetPart(k).transform.GetTranslation());
    EXPECT_GE(shown, 2);
}

TEST_F(DestructionGpuTest, ASinkingShipWreckDrawsItsPieces)
{
    std::vector<ShapeMesh> meshes = {MakeBoxShape("hull", 8, 4, 40), MakeBoxShape("expl_bridge", 5, 4, 6),
                                     MakeBoxShape("expl_mast", 0.6f, 8, 0.6f)};
    // Stacks the boxes: the hull's top is at 2, the bridge spans 2 to 6 and the mast 4 to 12.
    meshes[1].transform.InitTranslation(0, 4, 4);
    meshes[2].transform.InitTranslation(0, 8, 4);
    Model* ship = CreateModelFromShapes(meshes);
    // CreateGibs is given gpu_ship_ful.POD and has to find this model, so the name must stay the
    // matching _gibs.glm.
    ship->SetFileName("data/models/gpu_ship_gibs.glm");
    std::unique_ptr<Gibs> wreck(CreateGibs(GIBS_KIND_SHIP, "gpu_ship_ful.POD", true));
    ASSERT_NE(wreck, nullptr);
    wreck->Launch(Matrix(), Vector3(0, 0, -5), Vector3(1, 1, 1), 0);
    auto* sinking = static_cast<ShipGibs*>(wreck.get());
    const float timer = sinking->GetMainTimer();
    // Runs about 0.6 s past the main timer, which was read just after launch; by then the wreck
    // must be below its starting height of 0.
    for (float t = 0.0f; t < timer + 0.6f; t += 0.1f)
        wreck->Update(0.1f);
    EXPECT_LT(wreck->GetWorldTransform().m[13], 0.0f) << "sinking";
    Camera(Vector3(60, 15, 40), Vector3(0, -2, 0));
    Clear();
    wreck->Render();
    const std::vector<uint8_t> px = Read("destruction_sinking_ship");
    EXPECT_GT(DrawnCount(px), 500);
    // The hull box is centred on the model origin, so the wreck's translation lies inside it.
    EXPECT_TRUE(DrawnAt(px, wreck->GetWorldTransform().GetTranslation()));
}
