// A game object spawned from a definition with the sample parts model, drawn through a GL device: it shows
// in pass 1 where it was placed (the frame is saved to test-images), other passes draw nothing, and once
// the camera's frustum culls it, it draws nothing at all.
#include "tests/Graphics/GpuTestDevice.h"

#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"

#include <lodepng.h>

#include <filesystem>

namespace
{
struct PlainDef : ObjectDef
{
    GameObject* NewGameObject() override { return new GameObject(this); }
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
