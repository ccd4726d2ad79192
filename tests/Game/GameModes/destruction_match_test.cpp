// The sample match's props with the generated data: machine-gun holes in the wall let rays through, the
// crate breaks into five bodies that fall to the ground, a tank fells a fence, concrete sparks, a splash fells
// what it reaches and the alive bits of a saved match bring the fallen props back down.
#include "Game/GameModes/GameModeKelvo.h"
#include "SDK/GFX/BooleanDamage.h"
#include "SDK/GFX/EffectWorld.h"
#include "SDK/GFX/GameObjectGibs.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameObjects/Weapon/Machinegun.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GroundAssets/EnvObjectCell.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Sound/SoundManager.h"
#include "SDK/Sound/SoundSystem.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/math/Vector2.h"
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
#include <set>
#include <string>
#include <vector>

namespace
{
// Gives each test a fresh, undamaged sample match: the generated document, its terrain and its
// props, with the props' bodies in a physics world. Effects, debris, holed walls, models and the
// data root are shared through globals, so TearDown has to clear them or one test would leak into
// the next. Tests hit a prop, then step the world or the props until the outcome can be seen.
class SampleMatchProps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The generated maps lie in the build folder, which the environment has to name. A failed
        // ASSERT here skips the test body, but TearDown still runs, so it has to cope with members
        // that were never set.
        const char* build = std::getenv("KORVANE_BUILD_DIR");
        ASSERT_NE(build, nullptr);
        SetDataRoot((std::string(build) + "/").c_str());
        FileSystem::Reset();
        ASSERT_TRUE(ReadGeneratedMapDocument(build, "sample_match", document));
        terrain.reset(BuildSampleMatchTerrain());
        ASSERT_NE(terrain, nullptr);
        // The effects keep plain pointers to the terrain and the world and own neither, which is
        // why TearDown sets both back to null.
        SetEffectTerrain(terrain.get());
        SetEffectPhysicsWorld(world.get());
        // The terrain has to exist before this call, since the props are created on it. Their
        // bodies enter the world only with the next call.
        env.reset(factory.CreateEnvModel(document.props, terrain.get(), false));
        env->AddBodiesToWorld(world.get());
        FrameTime = 1.0f / 30.0f;
    }
    void TearDown() override
    {
        // Holed walls and debris have bodies in the world, so they are cleared while it still
        // exists. The props follow, and the world goes after them.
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
    // The sample's prop of the kind whose model file is the given one (the match holds many props of each
    // kind).
    EnvObject* PropOfKind(uint8_t kind, const char* file)
    {
        // Returns the first match in list order. The model is checked for null before its file
        // name is read, and callers have to expect a null result when nothing matches.
        for (EnvObject* object : env->objects)
            if (object->GetDestroyKind() == kind && object->GetModel() && object->GetModel()->fileName == file)
                return object;
        return nullptr;
    }

    // Members are destroyed in reverse order, so the props go before the world, the terrain and
    // the document they were built from.
    MapDocument document;
    MapFactory factory;
    std::unique_ptr<GeoTerrain> terrain;
    std::unique_ptr<PhysicsWorld> world = std::make_unique<PhysicsWorld>();
    std::unique_ptr<EnvObjects> env;
};
} // namespace

TEST_F(SampleMatchProps, MachineGunHolesLetRaysThroughTheWall)
{
    EnvObject* wall = PropOfKind(kEnvDestroyHoles, "data/models/town/models/walls/wall_01.POD");
    ASSERT_NE(wall, nullptr);
    const Vector3 base = wall->GetPosition();
    // The ray runs 40 units along z, straight through the wall at 2 units above its base.
    const Vector3 from = base + Vector3(0.0f, 2.0f, 20.0f), to = base + Vector3(0.0f, 2.0f, -20.0f);
    PhysicsCollisionInfo info;
    ASSERT_TRUE(world->RayTest(from, to, info, 0x7fff));
    ASSERT_NE(info.GetBodyB(), nullptr);
    EXPECT_EQ(info.GetBodyB()->AsEnvObject(), wall);

    Machinegun gun(nullptr);
    const float strength = GameModeKelvo::PropHitStrength(&gun, false);
    EXPECT_FLOAT_EQ(strength, 3.0f);
    int shots = 0;
    // Each ray supplies the point and normal for the next shot. The hit goes to whatever body the
    // ray met, not to the wall pointer, because the holed wall that takes the prop's place is
    // another object. The bound of six stops the loop if the wall never opens.
    while (shots < 6 && world->RayTest(from, to, info, 0x7fff))
    {
        ASSERT_NE(info.GetBodyB(), nullptr);
        EXPECT_TRUE(GameModeKelvo::HitDestructibleProp(info.GetBodyB()->GetCollisionObject(), strength,
                                                       info.pointB, info.normal, Vector3(0, 0, -1), env.get()));
        ++shots;
    }
    EXPECT_LE(shots, 3) << "a few machine-gun hits open the wall";
    EXPECT_FALSE(world->RayTest(from, to, info, 0x7fff)) << "rays pass through the hole";
    // The original prop counts as removed as soon as it has a hole; from then on a single holed
    // wall stands in for it.
    EXPECT_TRUE(wall->IsRemoved());
    ASSERT_EQ(GetBooleanDamages().Length(), 1);
    // Away from the hole the holed wall still stops rays.
    ASSERT_TRUE(world->RayTest(from + Vector3(3.0f, 0.0f, 0.0f), to + Vector3(3.0f, 0.0f, 0.0f), info, 0x7fff));
    EXPECT_EQ(info.GetBodyB()->AsBooleanDamage(), GetBooleanDamages()[0]);
}

TEST_F(SampleMatchProps, TheCrateBreaksIntoFiveBodiesThatFall)
{
    EnvObject* crate = PropOfKind(kEnvDestroyBreak, "data/models/props/crate_break.POD");
    ASSERT_NE(crate, nullptr);
    // The position is copied before the hit, because the crate is removed by it and the ground
    // height is looked up later.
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
    // The list empties when the debris is finished, which ends the loop. The 400 frames only keep
    // a piece that never lands from running it forever.
    while (!GetObjectGibs().IsEmpty() && frames < 400)
    {
        // The bodies move first and the debris is updated afterwards, so the transforms read below
        // belong to this frame.
        world->Step(false);
        UpdateObjectGibs();
        ++frames;
        // The update may just have removed the debris, and visual must not be used after that.
        // Leaving here also keeps the landed count of the last frame in which the pieces existed.
        if (GetObjectGibs().IsEmpty())
            break;
        landed = 0;
        for (int k = 0; k < kBrokenPartCount; ++k)
        {
            // Pieces sink into the ground before they vanish, so being below it is allowed, but
            // not by 40 units or more.
            EXPECT_GT(visual->GetPart(k).transform.GetTranslation().y, ground - 40.0f);
            landed += visual->GetPart(k).landed;
        }
    }
    EXPECT_EQ(landed, kBrokenPartCount) << "every piece reached the ground (and raised its dust)";
    EXPECT_TRUE(GetObjectGibs().IsEmpty()) << "the debris is gone after it fell below the ground";
}

namespace
{
// A vehicle of the match for a ram: a body of mass 10 in the world at the point, moving at `speed` along -z
// (its forward axis).
struct Rammer
{
    Rammer(PhysicsWorld* world, const Vector3& at, float speed) : world(world)
    {
        Matrix placement;
        placement.InitTranslationV(at);
        object.SetTransform(placement);
        PhysicsShape* shape = PhysicsShape::CreateOffsetBox(Vector3(1.5f, 1.0f, 3.0f), Vector3::Zero);
        body = new PhysicsBody(10.0f, placement, shape, 1, 0x7fff, false);
        object.SetShape(shape);
        object.SetPhysicsBody(body);
        world->AddBody(body);
        // Forward is -z, so a positive speed becomes a negative z velocity. The object's own speed
        // is set separately and has to agree with the body's.
        body->SetLinearVelocity(Vector3(0, 0, -speed));
        object.SetSpeed(speed);
    }
    // Takes the body out before the object goes away, so the world has to outlive the rammer.
    ~Rammer() { world->RemoveBody(body); }
    PhysicsWorld* world;
    PhysicsBody* body = nullptr;
    GameObject object;
};

// The first prop of the material and kind within `within` of `near` on the ground plane.
EnvObject* FirstProp(EnvObjects& env, int material, uint8_t kind, const Vector3& near, float within)
{
    // Takes the first match in list order, not the nearest. Height is ignored, so the y of the
    // search point does not matter.
    for (EnvObject* object : env.objects)
        if (object->GetMaterial() == material && object->GetDestroyKind() == kind &&
            Vector2(object->GetPosition().x - near.x, object->GetPosition().z - near.z).Length() < within)
            return object;
    return nullptr;
}
} // namespace

TEST_F(SampleMatchProps, TheSampleHoldsPropsOfEveryMaterialAndDestroyKindOverSeveralPatches)
{
    EXPECT_GE(env->objects.Length(), 150);
    std::set<int> materials, kinds, patches;
    for (EnvObject* object : env->objects)
    {
        materials.insert(object->GetMaterial());
        kinds.insert(object->GetDestroyKind());
        // The patch is read through the cell on the next line, so a prop without a cell has to
        // stop the test here.
        ASSERT_NE(object->GetCell(), nullptr);
        patches.insert(object->GetCell()->patch);
    }
    for (int material = ENVTYPE_WOOD; material <= ENVTYPE_ICE; ++material)
        EXPECT_TRUE(materials.count(material)) << material;
    // Kinds 5 and 6 are not required of the sample.
    for (int kind : {0, 1, 2, 3, 4, 7, 8, 9})
        EXPECT_TRUE(kinds.count(kind)) << kind;
    EXPECT_GE(patches.size(), 4u);
    // The boat floats on the basin's water.
    bool boat = false;
    // Without a boat the flag stays false and the check fails. The ground under the boat has to be
    // more than 3 units below zero, which is the floor of the basin.
    for (EnvObject* object : env->objects)
        if (object->GetModel()->fileName.find("fishing_boat") != std::string::npos)
            boat = terrain->GetHeight(object->GetPosition().x, object->GetPosition().z) < -3.0f;
    EXPECT_TRUE(boat);
}

TEST_F(SampleMatchProps, ATankFellsTheFenceWithItsSoundAndLeavesDebris)
{
    ASSERT_TRUE(InitSoundEngineOnly());
    // Drops any sound manager left from before, so the pending count starts from nothing and can
    // be compared with exactly 1.
    SoundManager::DestroyInstance();
    // The search point is about 38.6 units from the origin, the root of 14 squared plus 36
    // squared.
    EnvObject* fence = FirstProp(*env, ENVTYPE_FENCE, EnvObjectDestroyFallImpulse, Vector3(-14, 0, -36), 5.0f);
    ASSERT_NE(fence, nullptr);
    ASSERT_NE(fence->GetPhysicsBody()->GetWorld(), nullptr);
    // A fence gives way: its body reports the contact without stopping the tank.
    EXPECT_NE(fence->GetPhysicsBody()->GetCollisionFlags() & 4, 0);
    {
        // The tank starts 4 units in front of the fence and drives towards it along -z. It lives
        // only for this block, so its body has left the world before the fall is played.
        Rammer tank(world.get(), fence->GetPosition() + Vector3(0, 1, 4), 8.0f);
        // The contact is reported by hand and the world is never stepped, so the test does not
        // depend on the tank really reaching the fence.
        fence->ApplyHit(&tank.object, nullptr, fence->GetPosition() + Vector3(0, 1, 0.2f), nullptr);
        ASSERT_NE(env->FindFall(fence), nullptr);
        EXPECT_EQ(fence->GetPhysicsBody()->GetWorld(), nullptr) << "out of the world while it falls";
        EXPECT_EQ(SoundManager::GetInstance()->GetPendingCount(), 1) << "the fence's crash, 39 units from the camera";
    }
    // Counted after the hit, so effects that were started by the hit itself are already included
    // and a higher count later needs new ones.
    const int effects = GetManagedEffectCount();
    int frames = 0;
    // FindFall returns null once the fall is over. At 30 frames a second the bound allows ten
    // seconds.
    while (env->FindFall(fence) && frames < 300)
    {
        env->Update(1.0f / 30.0f, float(frames) / 30.0f, Vector3::Zero);
        ++frames;
    }
    EXPECT_LT(frames, 300);
    EXPECT_TRUE(fence->IsRemoved());
    EXPECT_GT(GetManagedEffectCount(), effects) << "dust at the smash and the debris where it stood";
    SoundManager::DestroyInstance();
    ShutdownSoundSystem();
}

TEST_F(SampleMatchProps, MachineGunHitsOnConcreteSpark)
{
    EnvObject* block = FirstProp(*env, ENVTYPE_CONCRETE, EnvObjectDestroyDisable, Vector3::Zero, 1000.0f);
    ASSERT_NE(block, nullptr);
    // Makes sure the spark configuration can be loaded, so that missing data is not mistaken for a
    // hit without sparks.
    ASSERT_NE(PCfgMgr::GetConfig("env_sparks.psc"), nullptr);
    Machinegun gun(nullptr);
    const int before = GetManagedEffectCount();
    // Nothing is updated between the shots, so no effect can run out and each hit has to add
    // exactly one.
    for (int shot = 0; shot < 3; ++shot)
        block->ApplyHit(nullptr, &gun, block->GetPosition() + Vector3(0, 1.5f, 1.0f), nullptr);
    EXPECT_EQ(GetManagedEffectCount(), before + 3);
    EXPECT_EQ(env->FindFall(block), nullptr) << "concrete of kind 0 stands";
    EXPECT_FALSE(block->IsRemoved());
}

TEST_F(SampleMatchProps, ASplashFellsThePropsInItsRadius)
{
    // The ring prop farthest from its patch's edges among the ones that fall.
    EnvObject* centre = FirstProp(*env, ENVTYPE_FENCE, EnvObjectDestroyFallImpulse, Vector3::Zero, 1000.0f);
    // Prefers the first falling prop more than 100 units from the origin; the fence found above
    // remains only if there is none.
    for (EnvObject* object : env->objects)
        if (object->GetDestroyKind() == EnvObjectDestroyFallImpulse && object->GetPosition().Length() > 100.0f)
        {
            centre = object;
            break;
        }
    ASSERT_NE(centre, nullptr);
    const Vector3 point = centre->GetPosition() + Vector3(1, 0, 0);
    const float radius = 30.0f;
    // A splash works on one patch. Props of a neighbouring patch are not expected to fall even
    // when they are within the radius.
    const int patch = env->CellIndexAt(point);
    env->ApplySplash(radius, patch, point, nullptr);
    int felled = 0;
    for (EnvObject* object : env->objects)
    {
        // Repeats the conditions for a prop to fall: same patch, strictly inside the radius and a
        // destroy kind that falls. Distances are compared squared, here against 900.
        const bool inReach = object->GetCell() && object->GetCell()->patch == patch &&
                             Vector3::DistanceSquared(object->GetPosition(), point) < radius * radius &&
                             object->GetDestroyKind() != EnvObjectDestroyDisable &&
                             object->GetDestroyKind() != EnvObjectDestroyBooleanDamage &&
                             object->GetDestroyKind() != EnvObjectBreak &&
                             object->GetDestroyKind() != EnvObjectExplode &&
                             // Kind 9 breaks what is not a tree, and a splash breaks nothing.
                             !(object->GetDestroyKind() == EnvObjectDestroyAuto &&
                               object->GetMaterial() != ENVTYPE_TREE);
        if (inReach)
        {
            EXPECT_NE(env->FindFall(object), nullptr) << object->GetPosition().x << " " << object->GetPosition().z;
            ++felled;
        }
        else if (Vector3::Distance(object->GetPosition(), point) >= radius)
        {
            // Only props outside the radius are required to stand. Those inside it that the patch
            // or the kind rules out are not checked at all.
            EXPECT_EQ(env->FindFall(object), nullptr);
        }
    }
    // Without this the test would pass even if no prop had been in reach.
    EXPECT_GE(felled, 1);
}

TEST_F(SampleMatchProps, AStateSavedWithTwoPropsDownLoadsThemDown)
{
    EnvPropsLayer& layer = *document.props;
    ASSERT_EQ(layer.manager, env.get());
    // Two props felled and gone.
    int down = 0;
    std::vector<int> gone;
    for (int i = 0; i < layer.instances.Length() && down < 2; ++i)
    {
        EnvObject* object = layer.instances[i]->object;
        if (!object || object->GetDestroyKind() != EnvObjectDestroyFallImpulse)
            continue;
        // The hit comes without a tank or a weapon; the point one unit to the side is all it has
        // to go by.
        object->ApplyHit(nullptr, nullptr, object->GetPosition() + Vector3(1, 1, 0), nullptr);
        // The index is kept instead of the pointer, because it names the same instance in the
        // second copy of the match, where the objects are different.
        gone.push_back(i);
        ++down;
    }
    ASSERT_EQ(down, 2);
    // The falls have to finish before saving, since a prop is gone only when its fall is over.
    for (int frame = 0; frame < 300 && !env->falls.IsEmpty(); ++frame)
        env->Update(1.0f / 30.0f, 0.0f, Vector3::Zero);
    DataBufferExpandable saved(64);
    ASSERT_TRUE(layer.SaveState(saved));

    // The same match loaded again, then the state.
    MapDocument again;
    const char* build = std::getenv("KORVANE_BUILD_DIR");
    ASSERT_TRUE(ReadGeneratedMapDocument(build, "sample_match", again));
    std::unique_ptr<EnvObjects> restarted(factory.CreateEnvModel(again.props, terrain.get(), false));
    // Counted before the state is loaded, while all props of the second copy still stand, so the
    // difference comes from LoadState alone.
    const int standing = restarted->objects.Length();
    // Reads from the start up to the write position, which is exactly what SaveState wrote,
    // whatever size the buffer has grown to.
    DataBuffer in(saved.GetData(), saved.GetPos());
    ASSERT_TRUE(again.props->LoadState(in));
    EXPECT_EQ(restarted->objects.Length(), standing - 2);
    // The instance entries stay in place so that the indices keep their meaning; only their object
    // pointers become null.
    for (int i : gone)
        EXPECT_EQ(again.props->instances[i]->object, nullptr) << i;
    restarted.reset();
}
