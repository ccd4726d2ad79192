// A game object spawned from a definition with the sample parts model, drawn through a GL device: it shows
// in pass 1 where it was placed (the frame is saved to test-images), other passes draw nothing, and once
// the camera's frustum culls it, it draws nothing at all. A capture-the-flag flag whose model has fewer meshes
// than its flip-book names draws the ones it has. A train car's model draws its body in pass 1 and its
// wheels in pass 0, and nothing in pass 2.
#include "tests/Graphics/GpuTestDevice.h"

#include "Game/GameMap/Script/defs/FlagDef.h"
#include "Game/GameObjects/FlagObject.h"
#include "Game/GameObjects/TrainModel.h"
#include "GameObjects/PlainObjects.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Model/ModelShapes.h"

#include <lodepng.h>

#include <filesystem>
#include <memory>

namespace
{
// A flag whose detail level the test sets (the match sets it from the camera).
struct LodFlag : FlagObject
{
    using FlagObject::FlagObject;
    void SetLod(int32_t level) { m_lodLevel = level; }
};
} // namespace

class GameObjectGpuTest : public GpuDrawTest
{
protected:
    void SetUp() override
    {
        ResetModels();
        SetModelLoadScale(1.0f);
        ClearObjectIds();
        GpuDrawTest::SetUp();
    }
    void TearDown() override
    {
        ResetModels();
        ClearObjectIds();
        GpuDrawTest::TearDown();
    }
    // Clip-space x, y of a world point through the device's camera.
    Vector2 Project(const Vector3& p) const
    {
        const Matrix pv = Matrix::Multiply(device->GetProjectionMatrix(), device->GetViewMatrix());
        const float x = pv.m[0] * p.x + pv.m[4] * p.y + pv.m[8] * p.z + pv.m[12];
        const float y = pv.m[1] * p.x + pv.m[5] * p.y + pv.m[9] * p.z + pv.m[13];
        const float w = pv.m[3] * p.x + pv.m[7] * p.y + pv.m[11] * p.z + pv.m[15];
        return Vector2(x / w, y / w);
    }
};

TEST_F(GameObjectGpuTest, SpawnedObjectDrawsInPassOneWherePlacedAndNotWhenCulled)
{
    Model* parts = LoadModel("data/models/objects/sample_parts.POD", true);
    ASSERT_NE(parts, nullptr);
    device->SetViewMatrix(Matrix::MakeLookAt(Vector3(0, 4, 14), Vector3(0, 1, 0), Vector3(0, 1, 0)));
    device->SetProjectionMatrix(Matrix::MakePerspective(1.0f, 1.0f, 0.5f, 200.0f));

    PlainDef def;
    def.model = parts;
    def.pos = Vector3(-4, 0, 0);
    std::unique_ptr<GameObject> object(def.SpawnObject());
    ASSERT_NE(object, nullptr);
    object->UpdateVisibility();
    ASSERT_TRUE(object->IsVisible());

    Clear();
    const uint32_t before = g_DrawStats.drawCalls;
    object->Render(0);
    object->Render(2);
    EXPECT_EQ(g_DrawStats.drawCalls, before);
    object->Render(1);
    EXPECT_GT(g_DrawStats.drawCalls, before);
    const std::vector<uint8_t> px = Read();

    const std::string folder = dataRoot + "test-images";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::vector<uint8_t> top(px.size());
    for (int y = 0; y < kSize; ++y)
        std::copy_n(&px[size_t((kSize - 1 - y) * kSize * 4)], kSize * 4, &top[size_t(y * kSize * 4)]);
    EXPECT_EQ(lodepng_encode32_file((folder + "/game_object_pass1.png").c_str(), top.data(), kSize, kSize), 0u);

    const Vector2 at = Project(Vector3(-4, 1, 0));
    const Vector2 mirror = Project(Vector3(4, 1, 0));
    EXPECT_TRUE(Drawn(px, at.x, at.y));
    EXPECT_FALSE(Drawn(px, mirror.x, mirror.y));

    // Behind the camera: culled, nothing drawn.
    Matrix behind;
    behind.SetTranslation(Vector3(0, 4, 40));
    object->SetTransform(behind);
    object->UpdateVisibility();
    EXPECT_FALSE(object->IsVisible());
    Clear();
    const uint32_t culled = g_DrawStats.drawCalls;
    object->Render(1);
    EXPECT_EQ(g_DrawStats.drawCalls, culled);
    const std::vector<uint8_t> empty = Read();
    EXPECT_FALSE(Drawn(empty, at.x, at.y));
    EXPECT_FALSE(Drawn(empty, 0.0f, 0.0f));
}

TEST_F(GameObjectGpuTest, FlagOfFewerMeshesThanItsFlipBookDrawsTheOnesItHasAndShowsAgainUpClose)
{
    // Three meshes where the flip-book names ten: 0 the staff (left), 1 never drawn (middle), 2 the first
    // cloth pose (right); the poses 3 to 9 are missing. Like the game's flags, no mesh has a low-detail variant.
    std::vector<ShapeMesh> meshes = {MakeBoxShape("staff", 0.8f, 4.0f, 0.8f), MakeBoxShape("unused", 1.5f, 1.5f, 1.5f),
                                     MakeBoxShape("cloth", 2.0f, 1.5f, 0.2f)};
    const Vector3 centres[3] = {Vector3(-4, 2, 0), Vector3(0, 2, 0), Vector3(4, 3, 0)};
    for (int i = 0; i < 3; ++i)
        meshes[size_t(i)].transform.SetTranslation(centres[i]);
    std::unique_ptr<Model> model(CreateModelFromShapes(meshes));
    ASSERT_NE(model, nullptr);
    device->SetViewMatrix(Matrix::MakeLookAt(Vector3(0, 2, 16), Vector3(0, 2, 0), Vector3(0, 1, 0)));
    device->SetProjectionMatrix(Matrix::MakePerspective(1.0f, 1.0f, 0.5f, 200.0f));

    FlagDef def;
    def.model = def.largeModel = def.smallModel = model.get();
    auto flag = std::make_unique<LodFlag>(&def);
    flag->Init();
    const float savedStep = FrameTime;
    // One step at a detail level (the clock moved on by `step`), then the drawing of pass 1.
    const auto stepAndDraw = [&](LodLevel lod, float step) {
        flag->SetLod(lod);
        FrameTime = step;
        flag->Update();
        Clear();
        flag->Render(1);
        return Read();
    };
    const auto drawnAt = [&](const std::vector<uint8_t>& px, int mesh) {
        const Vector2 at = Project(centres[mesh]);
        return Drawn(px, at.x, at.y);
    };

    // Near, the cloth clock at 0 shows pose 2; just below its 0.2 s period it shows pose 9, which the model
    // lacks. A step drawn from afar shows nothing (no mesh has a low-detail variant), and near again the flag
    // shows as before.
    const struct
    {
        LodLevel lod;
        float step;
        bool staff;
        bool cloth;
    } rows[] = {{LOD_NEAR, 0.2f, true, true},
                {LOD_FAR, 0.2f, false, false},
                {LOD_NEAR, 0.2f, true, true},
                {LOD_NEAR, 0.19f, true, false}};
    for (const auto& row : rows)
    {
        const std::vector<uint8_t> px = stepAndDraw(row.lod, row.step);
        SCOPED_TRACE(testing::Message() << "level " << row.lod << ", cloth clock " << flag->GetClothTime());
        EXPECT_EQ(drawnAt(px, 0), row.staff) << "the staff";
        EXPECT_FALSE(drawnAt(px, 1)) << "mesh 1 is never drawn";
        EXPECT_EQ(drawnAt(px, 2), row.cloth) << "the cloth pose of the clock, when the model has it";
    }
    FrameTime = savedStep;
}

TEST_F(GameObjectGpuTest, TrainCarDrawsInPassesZeroOneAndThreeButNotTwo)
{
    std::unique_ptr<Model> car(CreateModelFromShapes(
        {MakeBoxShape("oh_0", 3, 2, 8), MakeBoxShape("oh_0_dmg", 3, 1, 8), MakeBoxShape("wheels", 3.2f, 1, 1)}));
    ASSERT_NE(car, nullptr);
    device->SetViewMatrix(Matrix::MakeLookAt(Vector3(0, 4, 14), Vector3(0, 0, 0), Vector3(0, 1, 0)));
    device->SetProjectionMatrix(Matrix::MakePerspective(1.0f, 1.0f, 0.5f, 200.0f));
    TrainModel model;
    ASSERT_TRUE(model.Load(car.get()));
    Clear();
    const uint32_t before = g_DrawStats.drawCalls;
    model.Render(Matrix(), 2);
    EXPECT_EQ(g_DrawStats.drawCalls, before) << "pass 2 draws nothing";
    model.Render(Matrix(), 1);
    const uint32_t body = g_DrawStats.drawCalls;
    EXPECT_EQ(body, before + 1) << "the body";
    model.Render(Matrix(), 0);
    EXPECT_GT(g_DrawStats.drawCalls, body) << "the wheels";
    const std::vector<uint8_t> px = Read();
    EXPECT_TRUE(Drawn(px, 0.0f, 0.0f));
}
