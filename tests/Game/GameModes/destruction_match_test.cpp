// The sample match's destructible props with the generated data: machine-gun holes in the wall let rays
// through, and the crate breaks into five bodies that fall to the ground.
#include "Game/GameModes/GameModeKelvo.h"
#include "SDK/GFX/BooleanDamage.h"
#include "SDK/GFX/EffectWorld.h"
#include "SDK/GFX/GameObjectGibs.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameObjects/Weapon/Machinegun.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/GroundAssets/EnvPropsLayer.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/GroundAssets/MapFactory.h"
#include "SDK/GroundAssets/TerrainBuilder.h"
#include "SDK/Physics/CollisionBody.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"

#include "support/GeneratedMaps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
class SampleMatchProps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* build = std::getenv("KORVANE_BUILD_DIR");
        ASSERT_NE(build, nullptr);
        SetDataRoot((std::string(build) + "/").c_str());
        FileSystem::Reset();
        ASSERT_TRUE(ReadGeneratedMapDocument(build, "sample_match", document));
        terrain.reset(BuildSampleMatchTerrain());
        ASSERT_NE(terrain, nullptr);
        SetEffectTerrain(terrain.get());
        SetEffectPhysicsWorld(world.get());
        env.reset(factory.CreateEnvModel(document.props, terrain.get(), false));
        env->AddBodiesToWorld(world.get());
        FrameTime = 1.0f / 30.0f;
    }
    void TearDown() override
    {
        ClearBooleanDamages();
        ClearObjectGibs();
        DeleteAllEffects();
        env.reset();
        world.reset();
        SetEffectPhysicsWorld(nullptr);
        SetEffectTerrain(nullptr);
        ResetModels();
        PCfgMgr::Reset();
        FileSystem::Reset();
        SetDataRoot("../");
    }
    EnvObject* PropOfKind(uint8_t kind)
    {
        for (EnvObject* object : env->objects)
            if (object->GetDestroyKind() == kind)
                return object;
        return nullptr;
    }

    MapDocument document;
    MapFactory factory;
    std::unique_ptr<GeoTerrain> terrain;
    std::unique_ptr<PhysicsWorld> world = std::make_unique<PhysicsWorld>();
    std::unique_ptr<EnvObjects> env;
};
} // namespace

TEST_F(SampleMatchProps, MachineGunHolesLetRaysThroughTheWall)
{
    EnvObject* wall = PropOfKind(kEnvDestroyHoles);
    ASSERT_NE(wall, nullptr);
    const Vector3 base = wall->GetPosition();
    const Vector3 from = base + Vector3(0.0f, 2.0f, 20.0f), to = base + Vector3(0.0f, 2.0f, -20.0f);
    PhysicsCollisionInfo info;
    ASSERT_TRUE(world->RayTest(from, to, info, 0x7fff));
    ASSERT_NE(info.GetBodyB(), nullptr);
    EXPECT_EQ(info.GetBodyB()->AsEnvObject(), wall);

    Machinegun gun(nullptr);
    const float strength = GameModeKelvo::PropHitStrength(&gun, false);
    EXPECT_FLOAT_EQ(strength, 3.0f);
    int shots = 0;
    while (shots < 6 && world->RayTest(from, to, info, 0x7fff))
    {
        ASSERT_NE(info.GetBodyB(), nullptr);
        EXPECT_TRUE(GameModeKelvo::HitDestructibleProp(info.GetBodyB()->GetCollisionObject(), strength,
                                                       info.pointB, info.normal, Vector3(0, 0, -1), env.get()));
        ++shots;
    }
    EXPECT_LE(shots, 3) << "a few machine-gun hits open the wall";
    EXPECT_FALSE(world->RayTest(from, to, info, 0x7fff)) << "rays pass through the hole";
    EXPECT_TRUE(wall->IsRemoved());
    ASSERT_EQ(GetBooleanDamages().Length(), 1);
    // Away from the hole the holed wall still stops rays.
    ASSERT_TRUE(world->RayTest(from + Vector3(3.0f, 0.0f, 0.0f), to + Vector3(3.0f, 0.0f, 0.0f), info, 0x7fff));
    EXPECT_EQ(info.GetBodyB()->AsBooleanDamage(), GetBooleanDamages()[0]);
}

TEST_F(SampleMatchProps, TheCrateBreaksIntoFiveBodiesThatFall)
{
    EnvObject* crate = PropOfKind(kEnvDestroyBreak);
    ASSERT_NE(crate, nullptr);
    const Vector3 at = crate->GetPosition();
    EXPECT_TRUE(GameModeKelvo::HitDestructibleProp(crate, 8.0f, at + Vector3(0, 0.8f, 0), Vector3(0, 0, 1),
                                                   Vector3(0, 0, -1), env.get()));
    EXPECT_TRUE(crate->IsRemoved());
    ASSERT_EQ(GetObjectGibs().Length(), 1);
    GameObjectDeathVisualBF* visual = GetObjectGibs()[0];
    for (int k = 0; k < kBrokenPartCount; ++k)
    {
        ASSERT_NE(visual->GetPart(k).body, nullptr) << k;
        EXPECT_EQ(visual->GetPart(k).body->GetWorld(), world.get());
    }
    const float ground = terrain->GetHeight(at.x, at.z);
    int frames = 0, landed = 0;
    while (!GetObjectGibs().IsEmpty() && frames < 400)
    {
        world->Step(false);
        UpdateObjectGibs();
        ++frames;
        if (GetObjectGibs().IsEmpty())
            break;
        landed = 0;
        for (int k = 0; k < kBrokenPartCount; ++k)
        {
            EXPECT_GT(visual->GetPart(k).transform.GetTranslation().y, ground - 40.0f);
            landed += visual->GetPart(k).landed;
        }
    }
    EXPECT_EQ(landed, kBrokenPartCount) << "every piece reached the ground (and raised its dust)";
    EXPECT_TRUE(GetObjectGibs().IsEmpty()) << "the debris is gone after it fell below the ground";
}
