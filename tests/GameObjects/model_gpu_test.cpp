// Game-object models with a GL device: the sample animal drawn skinned in its posed shape (pixels read back
// from an off-screen target), and normal maps found next to the parts' diffuse textures.
#include "tests/Graphics/GpuTestDevice.h"

#include "GameObjects/GameObjectModelFixture.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/RenderBufferOGL.h"
#include "SDK/Graphics/Texture/StreamedTexture.h"
#include "SDK/Graphics/Texture/Texture2D.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <vector>

namespace
{
std::string GomGpuRead(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string GomGpuLower(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
} // namespace

class GameObjectModelGpuTest : public GpuDrawTest
{
  protected:
    void SetUp() override
    {
        ResetModels();
        SetModelLoadScale(1.0f);
        GpuDrawTest::SetUp();
        build = dataRoot;
    }
    void TearDown() override
    {
        ResetModels();
        GpuDrawTest::TearDown();
    }
    // A fresh device at another tier, drawing into a new target with the same states.
    void RestartAtTier(int32_t tier)
    {
        target.reset();
        device.reset();
        device = std::make_unique<GraphicsOGL>();
        InitAtTier(tier);
        target.reset(RenderBufferOGL::Create(kSize, kSize, ATTACH_RENDERBUFFER, 0, 0, 0, nullptr, 1, nullptr));
        ASSERT_NE(target, nullptr);
        target->SetClearColor(kClear, 0);
        device->rasterizerState = RasterNoCull;
        device->depthState = DepthOff;
        device->blendState = BlendOpaque;
    }
    // Sample files copied loose into a data root of their own (renamed where asked).
    void CopySample(const TempDir& into, const std::string& rel, const std::string& as = "")
    {
        into.Write(as.empty() ? rel : as, GomGpuRead(build + rel));
    }
    void UseRoot(const TempDir& root)
    {
        SetDataRoot(root.Folder().c_str());
        FileSystem::Reset();
    }
    Model* LoadAnimal(const TempDir& root)
    {
        CopySample(root, "data/models/anims/sample_animal.glm");
        UseRoot(root);
        return LoadModel("data/models/anims/sample_animal.glm");
    }
    // Whether the pixel at a model-space point differs from the clear colour, under kView.
    static bool DrawnAt(const std::vector<uint8_t>& px, float x, float y)
    {
        return Drawn(px, x * 0.8f, (y - 1.0f) * 0.8f);
    }

    // Model x in [-1.25, 1.25] and y in [-0.25, 2.25] onto the target.
    const Matrix kView = Matrix::MakeScaleTranslation(Vector3(0.8f, 0.8f, 0.8f), Vector3(0.0f, -0.8f, 0.0f));
    std::string build;
};

TEST_F(GameObjectModelGpuTest, SkinnedAnimalShowsItsPosedShape)
{
    TempDir root;
    Model* animal = LoadAnimal(root);
    ASSERT_NE(animal, nullptr);
    GameObjectModel g;
    g.Load(animal);
    ModelPart* body = g.GetRootPart();
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body->skinBinding, nullptr);
    JointInstance* spine = g.FindSpineJoint();
    ASSERT_NE(spine, nullptr);
    Quaternion bend = Quaternion::FromAngleZ(float(M_PI) * 0.5f);
    struct Path
    {
        const char* what;
        bool available;
        void (*draw)(GameObjectModel&, const Matrix&, const ModelPart&);
    };
    const Path paths[] = {
        {"device's skinned program", device->programs[9] != nullptr,
         [](GameObjectModel& m, const Matrix& w, const ModelPart& p) { m.DrawSkinned(w, p); }},
        {"renderer's lit skinned program", device->renderer->currentSet->slots[PS_SKINNED] != nullptr,
         [](GameObjectModel& m, const Matrix& w, const ModelPart& p) { m.DrawSkinnedLit(w, p, PART_KIND_OPAQUE); }},
    };
    int drawn = 0;
    for (const Path& path : paths)
    {
        if (!path.available)
            continue;
        ++drawn;
        for (const bool bent : {false, true})
        {
            SCOPED_TRACE(std::string(path.what) + (bent ? ", spine bent" : ", standing"));
            spine->rotationOverride = bent ? &bend : nullptr;
            g.PoseAnimation(0.0f, 0);
            g.UpdateSkeletonWorld();
            Clear();
            const uint32_t before = g_DrawStats.drawCalls;
            path.draw(g, kView, *body);
            EXPECT_EQ(g_DrawStats.drawCalls, before + 1);
            const std::vector<uint8_t> px = Read();
            EXPECT_TRUE(DrawnAt(px, 0.0f, 0.5f));       // the legs stay
            EXPECT_EQ(DrawnAt(px, 0.0f, 1.8f), !bent);  // the trunk stands up...
            EXPECT_EQ(DrawnAt(px, -0.7f, 1.15f), bent); // ...or lies along -x
        }
    }
    EXPECT_EQ(drawn, 2);
}

TEST_F(GameObjectModelGpuTest, NormalMapsAreFoundBesideTheDiffuseTextures)
{
    const std::string objects = "data/models/objects/";
    struct Layout
    {
        const char* what;
        const char* tankNormal; // the file the tank's normal map is stored as, or null for none
        const char* expected;   // lower-cased end of the normal map's name, or null for none
    };
    const Layout layouts[] = {
        {"upper-case N", "tank_N.png", "tank_n"},
        {"lower-case n only", "tank_n.png", "tank_n"},
        {"none", nullptr, nullptr},
    };
    for (const Layout& l : layouts)
    {
        SCOPED_TRACE(l.what);
        TempDir root;
        for (const char* f : {"sample_parts.POD", "tank_D.png", "glass_ah.png", "plain.png", "plain_N.tga"})
            CopySample(root, objects + f);
        if (l.tankNormal)
            CopySample(root, objects + "tank_N.png", objects + l.tankNormal);
        UseRoot(root);
        ResetModels();
        ReleaseAllFileTextures();
        Model* parts = LoadModel("data/models/objects/sample_parts.POD", true);
        ASSERT_NE(parts, nullptr);
        GameObjectModel g;
        g.Load(parts);
        g.LoadNormalMaps();
        ModelPart* hull = GomPartNamed(g, "oh_hull");
        ASSERT_NE(hull, nullptr);
        ASSERT_NE(hull->diffuse, nullptr);
        if (!l.expected)
        {
            EXPECT_EQ(hull->normalMap, nullptr);
        }
        else
        {
            ASSERT_NE(hull->normalMap, nullptr);
            const std::string name = GomGpuLower(hull->normalMap->fileName);
            EXPECT_EQ(name.substr(name.size() - 6), l.expected);
        }
        ModelPart* turret = GomPartNamed(g, "turret");
        ASSERT_NE(turret->normalMap, nullptr);
        const std::string plain = turret->normalMap->fileName;
        EXPECT_EQ(plain.substr(plain.size() - 7), "plain_N");
        // Parts without a texture get no normal map.
        EXPECT_EQ(GomPartNamed(g, "wheel_l")->normalMap, nullptr);
        Array<String> names;
        g.CollectTextureNames(names);
        EXPECT_GE(names.Length(), l.expected ? 6 : 5);
    }

    // Streamed textures: one per file, shared by the parts that use it; requests keep the lowest level
    // asked for by visible parts.
    TempDir root;
    for (const char* f : {"sample_parts.POD", "tank_D.png", "glass_ah.png", "plain.png"})
        CopySample(root, objects + f);
    UseRoot(root);
    ResetModels();
    Model* parts = LoadModel("data/models/objects/sample_parts.POD");
    ASSERT_NE(parts, nullptr);
    GameObjectModel g;
    g.Load(parts);
    g.UseStreamedTextures(0, nullptr, nullptr);
    ModelPart* hull = GomPartNamed(g, "oh_hull");
    ASSERT_NE(hull->streamedTexture, nullptr);
    EXPECT_EQ(GomPartNamed(g, "ol_hull")->streamedTexture, hull->streamedTexture);
    EXPECT_EQ(GomPartNamed(g, "wheel_l")->streamedTexture, nullptr);
    ModelPart* turret = GomPartNamed(g, "turret"); // the only user of its file
    ASSERT_NE(turret->streamedTexture, nullptr);
    turret->visible = false;
    g.RequestStreamedLevel(2);
    g.RequestStreamedLevel(3);
    EXPECT_EQ(hull->streamedTexture->requestedLevel, 2);
    EXPECT_EQ(turret->streamedTexture->requestedLevel, -1);
    g.SetPartsStreamedTexture(nullptr);
    EXPECT_EQ(hull->streamedTexture, nullptr);
    DestroyAllStreamedTextures();
}

TEST_F(GameObjectModelGpuTest, FlatSkinnedDrawProjectsOnceThroughTheCamera)
{
    // The flat programs exist with cascaded shadows only.
    RestartAtTier(-1);
    ASSERT_NE(device->renderer->shadowCasters[1], nullptr);
    TempDir root;
    Model* animal = LoadAnimal(root);
    ASSERT_NE(animal, nullptr);
    GameObjectModel g;
    g.Load(animal);
    g.PoseAnimation(0.0f, 0);
    g.UpdateSkeletonWorld();
    // The camera moves everything 0.4 to the right in clip space; the world maps the model as before.
    device->SetProjectionMatrix(Matrix::Identity);
    device->SetViewMatrix(Matrix::MakeScaleTranslation(Vector3(1, 1, 1), Vector3(0.4f, 0, 0)));
    Clear();
    const uint32_t before = g_DrawStats.drawCalls;
    g.DrawSkinnedFlat(kView, *g.GetRootPart());
    EXPECT_EQ(g_DrawStats.drawCalls, before + 1);
    const std::vector<uint8_t> px = Read();
    EXPECT_TRUE(DrawnAt(px, 0.5f, 0.5f));  // the legs, once shifted
    EXPECT_FALSE(DrawnAt(px, 0.0f, 0.5f)); // not where they stand without the camera
    EXPECT_FALSE(DrawnAt(px, 1.0f, 0.5f)); // nor shifted twice
}
