// The sample match's tunnels with the generated data: a car driven along the generated tunnel passes under
// the hill without touching the terrain and meets the ground again after; the modelled piece carries its
// named meshes, gets its bodies and gives the shots two entrance volumes.
#include "GameObjects/CurrentModeFixture.h"

#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/TunnelDef.h"
#include "SDK/GameMap/Script/defs/TunnelStaticDef.h"
#include "SDK/GameObjects/TunnelStaticObject.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/GroundAssets/TerrainBuilder.h"
#include "SDK/Physics/CollisionListener.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "support/GameScriptActionsOnce.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
class SampleTunnelsTest : public CurrentModeTest
{
protected:
    void SetUp() override
    {
        CurrentModeTest::SetUp();
        const char* build = std::getenv("KORVANE_BUILD_DIR");
        ASSERT_NE(build, nullptr);
        SetDataRoot((std::string(build) + "/").c_str());
        FileSystem::Reset();
        std::ifstream file(std::string(build) + "/data/maps/edt/sample_match.edt", std::ios::binary);
        ASSERT_TRUE(file.good());
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        UseGameScriptActions();
        document = std::make_unique<MapDocument>();
        document->SetMapName("sample_match");
        DataBuffer in(bytes.data(), static_cast<int>(bytes.size()));
        ASSERT_TRUE(document->Read(in));
        ASSERT_NE(document->definitions, nullptr);
        TerrainBuildParams params;
        params.heightMapFile = "data/terrain/sample/heightmap.raw";
        params.terrainSize = 2000.0f;
        params.position = Vector3(0.0f, -100.0f, 0.0f);
        params.centred = true;
        params.withoutGraphics = true;
        terrain.reset(BuildTerrainFromHeightMap(params));
        ASSERT_NE(terrain, nullptr);
        // The tunnel finds its mouths against the scene's terrain.
        scene = std::make_unique<Scene>();
        scene->world.terrain = terrain.get();
        mode->CreatePhysicsWorld(terrain.get());
        ASSERT_NE(mode->GetTerrainBody(), nullptr);
        FrameTime = 1.0f / 60.0f;
    }
    void TearDown() override
    {
        for (ObjectDef* def : document ? document->definitions->GetObjectDefs() : Array<ObjectDef*>())
            def->ForgetObject();
        objects.clear();
        mode->SetMapEditor(nullptr);
        scene.reset();
        CurrentModeTest::TearDown();
        document.reset();
        terrain.reset();
        ResetModels();
        FileSystem::Reset();
        SetDataRoot("../");
    }
    TunnelStaticObject* Spawn(ObjectDef* def)
    {
        objects.emplace_back(def->SpawnObject());
        objects.back()->AddToPhysicsWorld(mode->GetPhysicsWorld());
        return objects.back()->AsTunnelStatic();
    }

    std::unique_ptr<MapDocument> document;
    std::unique_ptr<GeoTerrain> terrain;
    std::unique_ptr<Scene> scene;
    std::vector<std::unique_ptr<GameObject>> objects;
};

// Keeps a body's list of what it touches.
struct TouchList : CollisionListener
{
};
} // namespace

TEST_F(SampleTunnelsTest, ACarDrivenThroughTheTunnelPassesUnderTheHillAndMeetsTheGroundAfter)
{
    TunnelDef* def = RCast<TunnelDef>(document->definitions->FindObjectDef("tunnel_001"));
    ASSERT_NE(def, nullptr);
    TunnelStaticObject* tunnel = Spawn(def);
    ASSERT_NE(tunnel, nullptr);
    const int n = def->GetMesh().GetProfileCount();
    ASSERT_GT(def->GetMesh().GetSectionCount(), 0);
    EXPECT_EQ(def->GetCaps().colStart.size(), size_t(2 * n)) << "one mouth in, one out";
    ASSERT_NE(tunnel->GetEntryTrigger(), nullptr);

    PhysicsWorld* world = mode->GetPhysicsWorld();
    PhysicsBody* ground = mode->GetTerrainBody();
    GameObject car(nullptr);
    TouchList touches;
    std::unique_ptr<PhysicsShape> shape(PhysicsShape::CreateBox(1.0f, 1.0f, 1.0f));
    PhysicsBody body(1.0f, Matrix(), shape.get(), 0x0200, 0x7FFF, false);
    body.SetCollisionObject(&car);
    body.SetCollisionListener(&touches);
    body.GetRigidBody()->setActivationState(DISABLE_DEACTIVATION);
    world->AddBody(&body);

    int under = 0;
    bool touchedWhileUnder = false;
    bool terrainGroupWhileUnder = false;
    const float length = def->GetSpline().GetLength();
    for (float d = 0.0f; d <= length; d += 0.5f)
    {
        const Vector3 p = def->GetPointAtDistance(d);
        Matrix m;
        m.SetTranslation(p);
        body.SetWorldTransform(m);
        body.SetLinearVelocity(Vector3());
        world->Step(false);
        if (terrain->GetHeight(p.x, p.z) > p.y + 3.0f)
        {
            ++under;
            touchedWhileUnder = touchedWhileUnder || body.IsTouching(ground);
            terrainGroupWhileUnder = terrainGroupWhileUnder || (body.GetCollisionMask() & 0x80) != 0;
        }
    }
    EXPECT_GT(under, 20) << "the middle of the tunnel lies under the hill";
    EXPECT_FALSE(terrainGroupWhileUnder);
    EXPECT_FALSE(touchedWhileUnder);
    ASSERT_NE(body.GetCollisionMask() & 0x80, 0);

    // Past the far mouth, set into the ground: it touches the terrain again.
    const Vector3 end = def->GetPointAtDistance(length);
    Matrix m;
    m.SetTranslation(Vector3(end.x, terrain->GetHeight(end.x, end.z) + 0.5f, end.z));
    body.SetWorldTransform(m);
    for (int i = 0; i < 3; ++i)
        world->Step(false);
    EXPECT_TRUE(body.IsTouching(ground));
    world->RemoveBody(&body);
}

TEST_F(SampleTunnelsTest, ThePieceGetsItsBodiesAndTwoEntrances)
{
    ObjectDef* def = document->definitions->FindObjectDef("tunnel_piece_001");
    ASSERT_NE(def, nullptr);
    ASSERT_EQ(def->GetClassDef(), TunnelStaticDef::StaticClassDef());
    ASSERT_NE(def->model, nullptr);
    for (const char* name : {"colision", "render", "stencil", "col_start", "col_end", "nav1", "nav2"})
        EXPECT_NE(def->model->FindMesh(name), nullptr) << name;
    TunnelStaticObject* piece = Spawn(def);
    ASSERT_NE(piece, nullptr);
    EXPECT_NE(piece->GetPhysicsBody(), nullptr);
    EXPECT_NE(piece->GetSecondBody(), nullptr);
    EXPECT_NE(piece->GetEntryTrigger(), nullptr);
    EXPECT_NE(piece->GetExitTrigger(), nullptr);

    mode->SetMapEditor(document->definitions);
    mode->BuildTunnelEntrances();
    EXPECT_EQ(mode->GetTunnelEntrances().GetCount(), 2);
    const Vector3 mouth = def->pos + Vector3(0.0f, 4.0f, 20.0f);
    EXPECT_TRUE(mode->IsInsideTunnelEntrance(mouth));
    EXPECT_FALSE(mode->IsInsideTunnelEntrance(def->pos + Vector3(0.0f, 4.0f, 0.0f)));
    mode->ClearTunnelEntrances();
}
