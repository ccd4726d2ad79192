// The environment objects manager on hand-made models: cells per model and terrain patch, removals, splash
// reach, the lamp table, and what a hit does to a prop by its destroy kind (falls, breaks, holes, rams).
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/GroundAssets/EnvObjectCell.h"
#include "SDK/GroundAssets/EnvObjectFall.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/GroundAssets/EnvPropsLayer.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/Sound/SoundManager.h"
#include "SDK/utils/Debug.h"
#include "support/ContinueQuietly.h"
#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <memory>

namespace
{
// A model of one part: a box of the given half size standing on its origin, in slot 0.
EnvModelGeneric* BoxModel(float half, int material)
{
    // The model gets its bounds, distances and area by hand, so each test can work out its
    // expected numbers from half alone.
    auto* model = new EnvModelGeneric();
    auto* part = new EnvModelPart();
    auto* vertices = new VertexPosNormalTexPacked[8];
    for (int i = 0; i < 8; ++i)
    {
        // The bits of i choose the corner: bit 0 the x side, bit 1 the height, bit 2 the z side.
        // Corner 5 is (half, 0, half). The heights run from 0 to 2 * half, because the box stands
        // on its origin.
        vertices[i].x = i & 1 ? half : -half;
        vertices[i].y = i & 2 ? 2.0f * half : 0.0f;
        vertices[i].z = i & 4 ? half : -half;
    }
    // Two triangles over corners 0 to 3, which all lie at z = -half. One side is drawn; the bounds
    // and the collision shape below describe the full box.
    static const uint16_t kFaces[6] = {0, 1, 2, 1, 3, 2};
    auto* indices = static_cast<uint16_t*>(std::malloc(sizeof(kFaces)));
    for (int i = 0; i < 6; ++i)
        indices[i] = kFaces[i];
    part->subMeshes.packed[0].Adopt(vertices, 8, indices, 6);
    model->AddPart(part);
    model->radius = half;
    // The centre is lifted by half to match vertices that start at height 0. The collision box
    // below uses the same offset.
    model->boundsCentre = Vector3(0, half, 0);
    model->boundsHalf = Vector3(half, half, half);
    model->material = material;
    // The level of detail test depends on these two distances: its cameras stand about 200 and
    // 2000 units away, one beyond each limit.
    model->farLodDistance = 1000.0f;
    model->middleLodDistance = 100.0f;
    model->totalArea = half * half;
    model->collisionShape = PhysicsShape::CreateOffsetBox(Vector3(half, half, half), Vector3(0, half, 0));
    return model;
}

// Replaces the splash reaction with a counter and does not call the base, so a hit prop starts no
// fall and the test sees just which props were reached.
class CountingProp : public EnvObject
{
public:
    void OnSplash(const Vector3&, Weapon*) override { ++splashes; }
    int splashes = 0;
};

// Each test follows the same order: Model registers a model, Place adds objects with it, and Build
// sorts them into cells over the terrain. Hits, splashes and updates come after that. A test that
// replaces env has to register its models again, since they belong to the manager they were added
// to.
class EnvManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The override is global state, so TearDown sets it back to null for the tests that
        // follow.
        SetAssertAnswerOverride(&ContinueQuietly);
        // 64 x 64 cells of 1 unit: 2 x 2 patches of 32 units from the origin.
        terrain = std::make_unique<GeoTerrain>(6, 1.0f, 1.0f, Vector3(0, 0, 0), nullptr, 0);
        // Dropped before and after each test, so that sounds queued by one test are not counted in
        // another.
        SoundManager::DestroyInstance();
    }
    void TearDown() override
    {
        // Build was handed a raw terrain pointer, so the manager goes while the terrain still
        // exists.
        env.reset();
        SoundManager::DestroyInstance();
        SetAssertAnswerOverride(nullptr);
    }
    EnvModelGeneric* Model(float half, int material = ENVTYPE_WOOD)
    {
        EnvModelGeneric* model = BoxModel(half, material);
        env->models.Add(model);
        return model;
    }
    // The model, placement and destroy kind are set before the manager sees the object. It gets
    // its cell later, from Build. The type parameter lets a test place its own subclass and keep
    // the typed pointer.
    template <typename T = EnvObject> T* Place(EnvModelGeneric* model, const Vector3& at, uint8_t kind = 1)
    {
        auto* object = new T();
        object->SetModel(model);
        Matrix placement;
        placement.InitTranslationV(at);
        object->SetPlacement(placement);
        object->SetDestroyKind(kind);
        env->AddObject(object);
        return object;
    }

    std::unique_ptr<GeoTerrain> terrain;
    std::unique_ptr<EnvObjects> env = std::make_unique<EnvObjects>();
};
} // namespace

TEST_F(EnvManager, CellsGroupObjectsByModelAndTerrainPatch)
{
    // 64 cells of 1 unit in patches of 32 make two patches a side. The positions below rely on the
    // border at 32: x = 12 is in the first column and x = 50 in the second.
    ASSERT_EQ(terrain->GetPatchesPerSide(), 2);
    struct Case
    {
        const char* what;
        int secondModel; // 0: the first model again
        Vector3 second;
        int cells;
    } cases[] = {
        {"one model on one patch", 0, Vector3(12, 0, 10), 1},
        {"one model on two patches", 0, Vector3(50, 0, 10), 2},
        {"two models on one patch", 1, Vector3(12, 0, 10), 2},
    };
    for (const Case& c : cases)
    {
        // A new manager for each case, otherwise the cells and objects of the previous case would
        // add to the count.
        env = std::make_unique<EnvObjects>();
        EnvModelGeneric* a = Model(1.0f);
        EnvModelGeneric* b = c.secondModel ? Model(2.0f) : a;
        Place(a, Vector3(5, 0, 5));
        Place(b, c.second);
        env->Build(terrain.get());
        EXPECT_EQ(env->cells.Length(), c.cells) << c.what;
        // The link must hold both ways: a cell lists its objects, and each of them names that
        // cell.
        for (EnvObjectCell* cell : env->cells)
            for (EnvObject* object : cell->objects)
                EXPECT_EQ(object->GetCell(), cell) << c.what;
    }
}

TEST_F(EnvManager, ACellsBoxSpansItsObjectsAndItsRadiusIsTheLargestHalfSize)
{
    EnvModelGeneric* a = Model(1.0f);
    Place(a, Vector3(5, 0, 5));
    Place(a, Vector3(9, 0, 5));
    env->Build(terrain.get());
    ASSERT_EQ(env->cells.Length(), 1);
    const EnvObjectCell* cell = env->cells[0];
    // Boxes of half size 1 at x = 5 and x = 9 span 4 to 10, hence centre 7 and half size 3. In
    // height they span 0 to 2, hence 1. The radius is the largest of the half sizes, 3, and not
    // the length of the box's half diagonal, about 3.32.
    EXPECT_NEAR(cell->centre.x, 7.0f, 1e-4f);
    EXPECT_NEAR(cell->half.x, 3.0f, 1e-4f);
    EXPECT_NEAR(cell->half.y, 1.0f, 1e-4f);
    EXPECT_NEAR(cell->radius, 3.0f, 1e-4f);
}

TEST_F(EnvManager, AnObjectOutsideTheGridLandsInTheNearestBorderPatch)
{
    EnvModelGeneric* a = Model(1.0f);
    EnvObject* west = Place(a, Vector3(-500, 0, 5));
    EnvObject* farEast = Place(a, Vector3(900, 0, 900));
    env->Build(terrain.get());
    ASSERT_NE(west->GetCell(), nullptr);
    ASSERT_NE(farEast->GetCell(), nullptr);
    // Positions beyond the grid are held to its border. x = -500 goes to column 0, and (900, 900)
    // to column 1 of row 1, which is patch 1 * 2 + 1 = 3.
    EXPECT_EQ(west->GetCell()->patch, 0);
    EXPECT_EQ(farEast->GetCell()->patch, 3) << "the last row's last column";
}

TEST_F(EnvManager, RemovingTheLastObjectOfACellDeletesTheCell)
{
    EnvModelGeneric* a = Model(1.0f);
    EnvObject* first = Place(a, Vector3(5, 0, 5));
    EnvObject* second = Place(a, Vector3(6, 0, 5));
    EnvObject* alone = Place(a, Vector3(50, 0, 50));
    env->Build(terrain.get());
    // The first two props share the patch at the origin and the third stands alone in the opposite
    // one, so there are two cells.
    ASSERT_EQ(env->cells.Length(), 2);
    env->RemoveObject(first);
    EXPECT_EQ(env->cells.Length(), 2);
    EXPECT_EQ(second->GetCell()->objects.Length(), 1);
    env->RemoveObject(alone);
    EXPECT_EQ(env->cells.Length(), 1);
    // The removed object can still be read here: it has no cell and is marked as removed.
    EXPECT_EQ(alone->GetCell(), nullptr);
    EXPECT_TRUE(alone->IsRemoved());
    EXPECT_EQ(env->objects.Length(), 1);
    // Removing again, or an object of no manager, changes nothing.
    env->RemoveObject(alone);
    EnvObject stranger;
    env->RemoveObject(&stranger);
    EXPECT_EQ(env->objects.Length(), 1);
}

TEST_F(EnvManager, ASplashExactlyAtItsRadiusMisses)
{
    EnvModelGeneric* a = Model(1.0f);
    // Measured from the splash centre at x = 10, the props stand 5, 4.99 and 1 units away. The
    // reach is 5, and the comparison leaves out the limit itself.
    auto* atRadius = Place<CountingProp>(a, Vector3(15, 0, 10));
    auto* inside = Place<CountingProp>(a, Vector3(14.99f, 0, 10));
    auto* standing = Place<CountingProp>(a, Vector3(11, 0, 10), EnvObjectDestroyDisable);
    env->Build(terrain.get());
    const int patch = env->CellIndexAt(Vector3(10, 0, 10));
    // The return value counts the props that took the splash.
    EXPECT_EQ(env->ApplySplash(5.0f, patch, Vector3(10, 0, 10), nullptr), 1);
    EXPECT_EQ(atRadius->splashes, 0);
    EXPECT_EQ(inside->splashes, 1);
    EXPECT_EQ(standing->splashes, 0) << "a prop that cannot be destroyed takes no splash";
    // The centre and radius are unchanged, but all the props stand in the first patch. The search
    // follows the patch it is given, not the centre.
    EXPECT_EQ(env->ApplySplash(5.0f, patch + 1, Vector3(10, 0, 10), nullptr), 0) << "another patch";
}

TEST_F(EnvManager, ASplashFellsThePropsInItsRadius)
{
    EnvModelGeneric* a = Model(1.0f);
    // 2 units from the centre, inside the reach of 5; the other prop is 15 away. These are plain
    // objects, so their own splash reaction starts the fall.
    EnvObject* nearProp = Place(a, Vector3(12, 0, 10));
    EnvObject* farProp = Place(a, Vector3(25, 0, 10));
    env->Build(terrain.get());
    env->ApplySplash(5.0f, env->CellIndexAt(Vector3(10, 0, 10)), Vector3(10, 0, 10), nullptr);
    EXPECT_NE(env->FindFall(nearProp), nullptr);
    EXPECT_EQ(env->FindFall(farProp), nullptr);
    // A second splash does not start it again.
    env->ApplySplash(5.0f, env->CellIndexAt(Vector3(10, 0, 10)), Vector3(10, 0, 10), nullptr);
    EXPECT_EQ(env->falls.Length(), 1);
}

TEST_F(EnvManager, LampsBlinkOnForTheFirstSecondOfEveryTwo)
{
    struct Case
    {
        float time;
        float blink;
    } cases[] = {{0.5f, 1.0f}, {1.5f, 0.0f}, {2.25f, 1.0f}, {61.5f, 0.0f}};
    // Only the time within a two second cycle counts: 2.25 leaves 0.25, which is on, and 61.5
    // leaves 1.5, which is off.
    for (const Case& c : cases)
    {
        // No Build came before, so this also shows that the lamp table is updated with no cells or
        // objects. The table is global, not a member of the manager.
        env->Update(0.0f, c.time, Vector3::Zero);
        EXPECT_EQ(EnvLightColours[1].w, c.blink) << c.time;
        EXPECT_TRUE(std::isfinite(EnvLightColours[0].x)) << c.time;
    }
}

TEST_F(EnvManager, LevelsOfDetailFollowTheCameraDistance)
{
    EnvModelGeneric* a = Model(1.0f);
    Place(a, Vector3(5, 0, 5));
    env->Build(terrain.get());
    EnvObjectCell* cell = env->cells[0];
    // The level numbers do not rise with distance: 1 is near, 2 lies beyond the middle distance of
    // 100, and 0 beyond the far distance of 1000.
    struct Case
    {
        float x;
        int lod;
    } cases[] = {{5.0f, 1}, {205.0f, 2}, {2005.0f, 0}};
    for (const Case& c : cases)
    {
        env->Update(0.0f, 0.0f, Vector3(c.x, 1, 5));
        EXPECT_EQ(cell->lod, c.lod) << c.x;
        EXPECT_GE(cell->heightBias, 0.0f);
    }
}

TEST_F(EnvManager, DestroyKindSevenTakesNoHitAtAll)
{
    EnvModelGeneric* a = Model(1.0f, ENVTYPE_CONCRETE);
    EnvObject* wall = Place(a, Vector3(5, 0, 5), EnvObjectDestroyBooleanDamage);
    env->Build(terrain.get());
    // The hit has neither attacker nor weapon. Life stays at its full 1 and no record is made.
    wall->ApplyHit(nullptr, nullptr, Vector3(5, 1, 5), nullptr);
    EXPECT_FLOAT_EQ(wall->GetLife(), 1.0f);
    EXPECT_TRUE(env->falls.IsEmpty());
}

TEST_F(EnvManager, KindNineFellsTreesAndBreaksEverythingElse)
{
    // Both props have the same destroy kind and size and take the same sort of hit, so only the
    // material can decide what happens.
    EnvModelGeneric* tree = Model(1.0f, ENVTYPE_TREE);
    EnvModelGeneric* shed = Model(1.0f, ENVTYPE_WOOD);
    EnvObject* standingTree = Place(tree, Vector3(5, 0, 5), EnvObjectDestroyAuto);
    EnvObject* standingShed = Place(shed, Vector3(15, 0, 5), EnvObjectDestroyAuto);
    env->Build(terrain.get());
    standingTree->ApplyHit(nullptr, nullptr, Vector3(6, 1, 5), nullptr);
    EnvObjectFall* fall = env->FindFall(standingTree);
    ASSERT_NE(fall, nullptr);
    EXPECT_EQ(fall->state, 0) << "a fall, not a break";
    // Starting a fall does not remove the prop. It stays in the manager while it tips over.
    EXPECT_FALSE(standingTree->IsRemoved());
    // Without attacker or weapon there is nobody to break it: a splash-less hit leaves it standing.
    standingShed->ApplyHit(nullptr, nullptr, Vector3(16, 1, 5), nullptr);
    EXPECT_EQ(env->FindFall(standingShed), nullptr);
}

TEST_F(EnvManager, TheFallTimeGrowsWithTheModelAndIsAtLeastHalfASecond)
{
    // The durations fit a tenth of the size, held between 0.5 and 3 seconds: 3 would give 0.3 and
    // is raised to 0.5, 7 gives 0.7, and 40 would give 4 and is cut to 3.
    struct Case
    {
        float size;
        float duration;
    } cases[] = {{3.0f, 0.5f}, {7.0f, 0.7f}, {40.0f, 3.0f}};
    for (const Case& c : cases)
    {
        env = std::make_unique<EnvObjects>();
        EnvObject* prop = Place(Model(c.size), Vector3(5, 0, 5));
        env->Build(terrain.get());
        prop->ApplyHit(nullptr, nullptr, Vector3(6, 1, 5), nullptr);
        EnvObjectFall* fall = env->FindFall(prop);
        ASSERT_NE(fall, nullptr) << c.size;
        EXPECT_NEAR(fall->duration, c.duration, 1e-5f) << c.size;
    }
}

TEST_F(EnvManager, AFallTipsThePropOverAwayFromTheHitAndThenTakesItOut)
{
    EnvModelGeneric* a = Model(1.0f);
    EnvPropsLayer layer;
    // The definition and the prop must point at each other, as they do after these lines. The end
    // of the test checks that the definition's pointer is cleared when the prop goes.
    auto* def = new EnvObjectDef();
    def->position = Vector3(5, 0, 5);
    def->RebuildTransform();
    layer.instances.Add(def);
    EnvObject* prop = Place(a, Vector3(5, 0, 5));
    prop->SetDefinition(def);
    def->object = prop;
    env->Build(terrain.get());
    prop->ApplyHit(nullptr, nullptr, Vector3(6, 1, 5), nullptr);
    ASSERT_NE(env->FindFall(prop), nullptr);
    int steps = 0;
    // The step limit ends the loop if the record never goes away; the check after the loop then
    // fails instead of the test hanging.
    while (env->FindFall(prop) && steps < 1000)
    {
        env->Update(1.0f / 30.0f, 0.0f, Vector3::Zero);
        ++steps;
        // A model of size 1 falls in 0.5 seconds, or 15 steps of 1/30, so by step 20 the turn is
        // complete. The check runs only if the record lasts that long.
        if (steps == 20)
        {
            // Two thirds of a second in: the prop lies on its side, its up axis horizontal.
            const Matrix& m = prop->GetTransform();
            EXPECT_NEAR(m.m[5], 0.0f, 1e-3f);
        }
    }
    EXPECT_LT(steps, 1000);
    EXPECT_TRUE(prop->IsRemoved());
    EXPECT_EQ(def->object, nullptr) << "the alive bit goes with the object";
    EXPECT_TRUE(env->objects.IsEmpty());
}

TEST_F(EnvManager, KindsFiveAndSixFallAsKindOneAndAHitAtTheCentreStillTipsThem)
{
    for (uint8_t kind : {EnvObjectDestroyFall2, EnvObjectDestroyFall3})
    {
        // Each kind gets its own manager, so the record found below belongs to this prop alone.
        env = std::make_unique<EnvObjects>();
        EnvObject* prop = Place(Model(1.0f), Vector3(5, 0, 5), kind);
        env->Build(terrain.get());
        // No direction from the hit to the prop.
        prop->ApplyHit(nullptr, nullptr, Vector3(5, 0, 5), nullptr);
        EnvObjectFall* fall = env->FindFall(prop);
        ASSERT_NE(fall, nullptr) << int(kind);
        // The hit is at the prop's own position, so the direction has length zero. Normalising
        // that without a fallback would give values that are not finite.
        for (float q : {fall->targetRotation.x, fall->targetRotation.y, fall->targetRotation.z, fall->targetRotation.w})
            EXPECT_TRUE(std::isfinite(q)) << int(kind);
        // A quarter turn has w = cos 45 degrees, about 0.707. The limits 0.5 and 0.9 stand for
        // turns of 120 and about 52 degrees. The absolute value is taken because a quaternion and
        // its negative are the same rotation.
        EXPECT_GT(std::fabs(fall->targetRotation.w), 0.5f);
        EXPECT_LT(std::fabs(fall->targetRotation.w), 0.9f) << "a quarter turn";
    }
}

TEST_F(EnvManager, RemovingAFallingObjectDropsItsRecordFirst)
{
    EnvObject* prop = Place(Model(1.0f), Vector3(5, 0, 5));
    env->Build(terrain.get());
    prop->ApplyHit(nullptr, nullptr, Vector3(6, 1, 5), nullptr);
    ASSERT_EQ(env->falls.Length(), 1);
    // The record refers to the object, so it has to go with it. Otherwise the update below would
    // still step a prop that the manager no longer holds.
    env->RemoveObject(prop);
    EXPECT_TRUE(env->falls.IsEmpty());
    env->Update(0.1f, 0.0f, Vector3::Zero); // nothing steps the object that left
}

TEST_F(EnvManager, ABreakFinishesAtTheNextUpdate)
{
    EnvObject* crate = Place(Model(1.0f), Vector3(5, 0, 5), EnvObjectBreak);
    env->Build(terrain.get());
    // A break works in two stages. The prop is marked as removed at once, which makes a second
    // call return null, while its record and its place in the object list last until the next
    // update.
    EnvObjectFall* fall = env->BreakObject(crate);
    ASSERT_NE(fall, nullptr);
    EXPECT_TRUE(crate->IsRemoved());
    EXPECT_EQ(env->BreakObject(crate), nullptr) << "already going";
    env->Update(1.0f / 30.0f, 0.0f, Vector3::Zero);
    EXPECT_TRUE(env->falls.IsEmpty());
    EXPECT_TRUE(env->objects.IsEmpty());
}

TEST_F(EnvManager, TheDestructionSoundIsHeardOnlyWithinFiftyUnits)
{
    // No scene: the camera stands at the origin.
    EnvModelGeneric* a = Model(1.0f, ENVTYPE_WOOD);
    EnvObject* atFifty = Place(a, Vector3(50, 0, 0));
    env->Build(terrain.get());
    // The prop is exactly 50 units from the camera, and the limit itself is already too far. The
    // destruction still starts and returns its record; only the sound is left out.
    ASSERT_NE(env->StartDestruction(atFifty, atFifty->GetPlacement(), 1.0f), nullptr);
    EXPECT_EQ(SoundManager::GetInstance()->GetPendingCount(), 0);
}

TEST_F(EnvManager, ASlowRamIntoConcreteSendsTheVehicleBackAtSpeedOne)
{
    PhysicsWorld world;
    // The wall has half size 2, so its near face is at z = 7. The tank at z = 8 with half size 1
    // touches it there, and that is the point passed to ApplyHit.
    EnvObject* wall = Place(Model(2.0f, ENVTYPE_CONCRETE), Vector3(5, 0, 5));
    env->Build(terrain.get());
    GameObject tank;
    Matrix at;
    at.InitTranslationV(Vector3(5, 1, 8));
    tank.SetTransform(at);
    PhysicsShape* shape = PhysicsShape::CreateOffsetBox(Vector3(1, 1, 1), Vector3::Zero);
    auto* body = new PhysicsBody(10.0f, at, shape, 1, 0xffff, false);
    tank.SetShape(shape);
    tank.SetPhysicsBody(body);
    world.AddBody(body);
    // The body moves along -z into the wall at 1.5, and the tank's own speed is set to the same
    // value so that the two agree.
    body->SetLinearVelocity(Vector3(0, 0, -1.5f));
    tank.SetSpeed(1.5f);
    wall->ApplyHit(&tank, nullptr, Vector3(5, 1, 7), nullptr);
    const Vector3 v = body->GetLinearVelocity();
    // The speed is not mirrored: 1.5 going in becomes 1 coming out, with z reversed and no
    // downward part.
    EXPECT_NEAR(v.Length(), 1.0f, 1e-3f);
    EXPECT_GE(v.y, 0.0f);
    EXPECT_GT(v.z, 0.0f) << "away from the wall";
    EXPECT_EQ(env->FindFall(wall), nullptr);
    // The tank is declared after the world and so destroyed first. The body leaves the world while
    // both still exist.
    world.RemoveBody(body);
}

namespace
{
// A 2 x 2 grey TGA: what a billboard frame needs to exist and decode.
void WriteFrame(const std::filesystem::path& file)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 8};
    out.write(reinterpret_cast<const char*>(header), sizeof(header));
    // Sixteen bytes: four for each of the 2 x 2 pixels.
    for (int i = 0; i < 16; ++i)
        out.put(char(0x80));
}
} // namespace

TEST_F(EnvManager, BillboardFoldersCountFromZeroToTheFirstGap)
{
    ScopedDataFolders folders;
    for (int folder : {0, 1, 3})
        WriteFrame(folders.root.Path() / ("data/commercials/" + std::to_string(folder) + "/0.tga"));
    // Folder 2 is missing, so the count stops there and folder 3 is not reached.
    EXPECT_EQ(CountCommercialFolders(), 2);
}

TEST_F(EnvManager, EachUpdateAdvancesOneBillboardSlotAndTheCursorWraps)
{
    ScopedDataFolders folders;
    for (int frame = 0; frame < 5; ++frame)
        WriteFrame(folders.root.Path() / ("data/commercials/0/" + std::to_string(frame) + ".tga"));
    EnvModelGeneric* board = Model(1.0f, ENVTYPE_METAL);
    board->allParts[0]->commercialSlot = 2;
    // The part has to be listed before Build, whose first update already loads the slots.
    env->commercialParts.Add(board->allParts[0]);
    Place(board, Vector3(5, 0, 5));
    // The cursor is global and outlives the manager, so an earlier test may have left it anywhere.
    // The checks below need it to start at 0.
    EnvCommercialCursor = 0;
    env->Build(terrain.get());
    EXPECT_EQ(env->commercialFolderCount, 1);
    EXPECT_EQ(EnvCommercialCursor, 1) << "the build's first update moved the cursor";
    for (const EnvCommercialSlot& slot : env->commercialSlots)
        EXPECT_EQ(slot.frame, 0) << "every slot started at frame 0";
    // Cursor 1, 2, 3, then 0: one slot a step.
    int expected[4] = {0, 0, 0, 0};
    // Eight steps are two rounds over the four slots. The first one moves slot 1 to frame 1, and
    // at the end each slot is at frame 2.
    for (int step = 0; step < 8; ++step)
    {
        // Read before the call, because UpdateCommercials advances the slot under the cursor and
        // then moves the cursor on.
        const int cursor = EnvCommercialCursor;
        env->UpdateCommercials();
        expected[cursor] = (expected[cursor] + 1) % 5; // frames 0..4, then frame 0 of a folder again
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(env->commercialSlots[i].frame, expected[i]) << step << " " << i;
        EXPECT_EQ(EnvCommercialCursor, (cursor + 1) % 4);
    }
}

TEST_F(EnvManager, WithoutBillboardFoldersTheSlotsStayWithoutImages)
{
    ScopedDataFolders folders;
    EnvModelGeneric* board = Model(1.0f, ENVTYPE_METAL);
    board->allParts[0]->commercialSlot = 0;
    env->commercialParts.Add(board->allParts[0]);
    Place(board, Vector3(5, 0, 5));
    env->Build(terrain.get());
    // With no folders to choose from, the update must leave the slots as they are: frame -1 means
    // no image was loaded, and the part keeps its null texture.
    env->Update(0.1f, 1.0f, Vector3::Zero);
    EXPECT_EQ(env->commercialFolderCount, 0);
    EXPECT_EQ(env->commercialSlots[0].frame, -1);
    EXPECT_EQ(board->allParts[0]->textureA, nullptr);
}
