// Holed props: destroy-model paths and keys, layers by mesh name, cutting by damage factor, deferred
// deletion of replaced shapes, the static body, LOD states, and rays through the holes.
#include "DestructionTestSupport.h"

#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/math/Frustum.h"
#include "SDK/utils/Misc.h"

#include <cstring>

namespace
{
// Wraps props made from code-built meshes in a BooleanDamage and checks what hits and updates do
// to it. The constructor takes the prop's body out of the world and builds its layers from the
// destroy model, so models are registered and the prop placed before it runs. ApplyHit creates the
// new body on the first hit and cuts layers; the shapes it replaces wait for the next Update. Live
// objects sit in one global list, which the key lookup and the clear function use.
constexpr const char* kWall = "data/models/town/models/walls/wall_t.POD";
// Must equal the path derived from kWall, with the inner models folder renamed and _destroy added;
// under another name no layers would be found.
constexpr const char* kWallDestroy = "data/models/town/models_destroy/walls/wall_t_destroy.POD";

// One triangle whose nearest vertex lies `d` from the model origin along +x (the others further out).
ShapeMesh TriangleAt(const char* name, float d, const char* texture = "")
{
    ShapeMesh m;
    m.name = name;
    m.texture = texture;
    // With d = 1 the vertices lie 1, 2 and about 1.41 from the origin, and no point of the
    // triangle is nearer than this one, so it alone decides whether a small sphere touches.
    m.AddVertex(d, 0, 0, 0, 0, 1, 0, 0);
    m.AddVertex(d + 1, 0, 0, 0, 0, 1, 1, 0);
    m.AddVertex(d, 1, 0, 0, 0, 1, 0, 1);
    m.indices = {0, 1, 2};
    return m;
}

// Finds a layer by its damage factor, not its name. The exact float comparison works because 0.5,
// 0.25 and 0 have exact binary forms. Null when no layer matches.
const BooleanDamage::DestructionLayer_t* LayerNamed(const BooleanDamage& damage, float factor)
{
    for (const BooleanDamage::DestructionLayer_t* layer : damage.GetLayers())
        if (layer->damageFactor == factor)
            return layer;
    return nullptr;
}
} // namespace

TEST(DestroyModelPath, SitsInModelsDestroyOrBesideTheModel)
{
    struct Case
    {
        const char* model;
        const char* destroy;
    };
    // The models folder right under data stays as it is; the inner one is swapped. Just the text
    // after the last dot is cut off, so crate.v2.POD keeps its .v2, and a name without an
    // extension gives no path.
    const Case cases[] = {
        {"data/models/town/models/houses/house_01.POD", "data/models/town/models_destroy/houses/house_01_destroy.POD"},
        {"data/models/props/crate.glm", "data/models/props/crate_destroy.POD"},
        {"crate.v2.POD", "crate.v2_destroy.POD"},
        {"data/models/props/crate", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeDestroyModelPath(c.model), c.destroy) << c.model;
    EXPECT_EQ(MakeDestroyModelPath(nullptr), "");
    EXPECT_EQ(MakeDestroyModelPath(std::string(600, 'a').append(".POD").c_str()), "");
}

TEST(BooleanDamageKey, HashesTheCentimetrePositionAndTheFileName)
{
    Matrix at;
    at.InitTranslation(1.234f, -0.005f, 7.0f);
    uint8_t bytes[12 + 6] = {};
    // 1.234 gives 123.4 and so 123, while -0.005 gives -0.5 and must become -1, which cutting
    // towards zero would not do.
    const int32_t parts[3] = {123, -1, 700};
    std::memcpy(bytes, parts, 12);
    std::memcpy(bytes + 12, "a.POD", 6);
    EXPECT_EQ(BooleanDamage::ComputeKey(at, "a.POD"), HashBytes(bytes, 18));
    // The same three numbers as little-endian bytes, 700 being 0x02BC, followed by one zero byte:
    // a null name adds just the terminator that also ends a.POD above.
    const uint8_t noName[13] = {123, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xBC, 0x02, 0, 0, 0};
    EXPECT_EQ(BooleanDamage::ComputeKey(at, nullptr), HashBytes(noName, 13));

    // Positions beyond the int32 range clamp rather than overflow.
    Matrix far1, far2;
    far1.InitTranslation(1e30f, -1e30f, 0.0f);
    far2.InitTranslation(1e35f, -1e35f, 0.0f);
    EXPECT_EQ(BooleanDamage::ComputeKey(far1, "a.POD"), BooleanDamage::ComputeKey(far2, "a.POD"));
}

TEST_F(DestructionTest, LayersComeFromTheNamedDestroyMeshes)
{
    Register(kWall, {MakeBoxShape("wall", 4, 3, 0.5f)});
    Register(kWallDestroy, {TriangleAt("wall_dmg_soft", 1.0f, "brick_em"), TriangleAt("core_dmg_hard_metal", 1.0f),
                            TriangleAt("frame_dmg_off", 1.0f), TriangleAt("trim", 1.0f)});
    EnvObject* prop = Prop(kWall, Vector3(10, 0, 5), Vector3(2, 1.5f, 0.25f));
    PhysicsBody* propBody = prop->GetPhysicsBody();
    BooleanDamage damage(prop);

    EXPECT_EQ(damage.GetDestroyModelPath(), kWallDestroy);
    ASSERT_EQ(damage.GetLayers().Length(), 3);
    const auto* soft = LayerNamed(damage, 0.5f);
    const auto* hard = LayerNamed(damage, 0.25f);
    const auto* off = LayerNamed(damage, 0.0f);
    ASSERT_TRUE(soft && hard && off);
    EXPECT_EQ(soft->materialFlag, 3);
    EXPECT_EQ(hard->materialFlag, 4);
    EXPECT_EQ(off->materialFlag, 1);
    EXPECT_TRUE(soft->cuttable && hard->cuttable);
    EXPECT_FALSE(off->cuttable);
    EXPECT_EQ(propBody->GetWorld(), nullptr) << "the prop's body leaves the world";
    EXPECT_EQ(damage.GetKey(), BooleanDamage::ComputeKey(prop->GetPlacement(), kWall));
    EXPECT_EQ(damage.GetPhysicsBody(), nullptr) << "no body before the first hit";
}

TEST_F(DestructionTest, HitsCutWithinTheLayerShareOfTheRadius)
{
    // Each layer holds one triangle whose nearest vertex is 1 unit from the hit point.
    struct Case
    {
        float radius;
        bool result, softCut, hardCut;
    };
    const Case cases[] = {
        {1.9f, false, false, false}, // soft R/2 = 0.95
        {2.0f, false, false, false}, // exactly on the sphere: not strictly within
        {2.5f, true, true, false},   // soft 1.25, hard 0.625
        {4.1f, true, true, true},    // hard 1.025
        {100.0f, true, true, true},
    };
    // Registered once for all cases: the last case cuts the hard triangle again after the fourth
    // did, so cuts stay in the damage object and don't reach the cached model.
    Register(kWall, {MakeBoxShape("wall", 4, 3, 0.5f)});
    Register(kWallDestroy, {TriangleAt("a_dmg_soft", 1.0f), TriangleAt("b_dmg_hard", 1.0f), TriangleAt("c_dmg_off", 1.0f)});
    for (const Case& c : cases)
    {
        EnvObject* prop = Prop(kWall, Vector3(3, 2, 1), Vector3(2, 1.5f, 0.25f));
        BooleanDamage damage(prop);
        // A first hit far away builds the layer shapes; the cut then replaces those it changes.
        EXPECT_FALSE(damage.ApplyHit(1.0f, Vector3(100, 2, 1)));
        EXPECT_EQ(damage.GetPendingShapeCount(), 0);
        // The point is the prop's position, so the distances are those of TriangleAt. One vertex
        // strictly inside is enough to drop the whole triangle: at 2.5 the soft sphere of 1.25
        // holds the vertex at 1 but not those at 1.41 and 2.
        EXPECT_EQ(damage.ApplyHit(c.radius, Vector3(3, 2, 1)), c.result) << c.radius;
        EXPECT_EQ(LayerNamed(damage, 0.5f)->indexCount, c.softCut ? 0 : 3) << c.radius;
        EXPECT_EQ(LayerNamed(damage, 0.25f)->indexCount, c.hardCut ? 0 : 3) << c.radius;
        EXPECT_EQ(LayerNamed(damage, 0.0f)->indexCount, 3) << "dmg_off never loses triangles";
        ASSERT_NE(damage.GetPhysicsBody(), nullptr) << "the first hit makes the body";
        EXPECT_EQ(damage.GetPhysicsBody()->GetWorld(), world.get());
        EXPECT_EQ(damage.GetPhysicsBody()->GetCollisionObject(), static_cast<CollisionObject*>(&damage));
        EXPECT_EQ(damage.GetPendingShapeCount(), int(c.softCut) + int(c.hardCut));
    }
}

TEST_F(DestructionTest, ReplacedShapesAreDeletedAtTheNextUpdateNotDuringTheHit)
{
    Register(kWall, {MakeBoxShape("wall", 4, 3, 0.5f)});
    Register(kWallDestroy, {MakeTiledBoxShape("wall_dmg_soft", 4, 3, 0.5f, 0.5f)});
    BooleanDamage damage(Prop(kWall, Vector3(0, 1.5f, 0), Vector3(2, 1.5f, 0.25f)));
    // Reaches 0.01 × 0.5 = 0.005 from the middle of the wall, well short of its faces 0.25 away,
    // so it builds the shapes without cutting.
    EXPECT_FALSE(damage.ApplyHit(0.01f, Vector3(0, 1.5f, 0)));
    const int before = damage.GetLayers()[0]->indexCount;
    EXPECT_EQ(damage.GetPendingShapeCount(), 0);
    ASSERT_TRUE(damage.ApplyHit(2.0f, Vector3(0, 1.5f, 0.25f)));
    EXPECT_LT(damage.GetLayers()[0]->indexCount, before);
    EXPECT_EQ(damage.GetPendingShapeCount(), 1);
    EXPECT_NE(damage.GetLayers()[0]->shape, nullptr) << "a new shape over what is left";
    damage.Update(FrameTime, Vector3(0, 0, 50), 1.0f, nullptr);
    EXPECT_EQ(damage.GetPendingShapeCount(), 0);
}

TEST_F(DestructionTest, RaysPassThroughTheHoles)
{
    Register(kWall, {MakeBoxShape("wall", 4, 3, 0.5f)});
    Register(kWallDestroy, {MakeTiledBoxShape("wall_dmg_soft", 4, 3, 0.5f, 0.25f)});
    BooleanDamage damage(Prop(kWall, Vector3(0, 1.5f, 0), Vector3(2, 1.5f, 0.25f)));
    // A miss, needed because the prop's own body has left the world and its replacement appears
    // with the first hit; without it the ray would meet nothing.
    damage.ApplyHit(0.01f, Vector3(5, 5, 5));
    PhysicsCollisionInfo info;
    const Vector3 from(0, 1.5f, -10), to(0, 1.5f, 10);
    ASSERT_TRUE(world->RayTest(from, to, info, 0x7fff));
    ASSERT_NE(info.GetBodyB(), nullptr);
    EXPECT_EQ(info.GetBodyB()->AsBooleanDamage(), &damage);
    // A machine-gun hit on each face makes a hole right through.
    damage.ApplyHit(3.0f, Vector3(0, 1.5f, -0.25f));
    // Both cuts reach 3 × 0.5 = 1.5 from their hit point. The ray tested beside the hole passes
    // about 2.2 from its middle, further than the cut plus one 0.25 tile.
    damage.ApplyHit(3.0f, Vector3(0, 1.5f, 0.25f));
    EXPECT_FALSE(world->RayTest(from, to, info, 0x7fff));
    // Beside the hole the wall still stops rays.
    EXPECT_TRUE(world->RayTest(Vector3(1.8f, 0.2f, -10), Vector3(1.8f, 0.2f, 10), info, 0x7fff));
}

TEST_F(DestructionTest, EqualKeysFindTheFirstCreated)
{
    Register(kWall, {MakeBoxShape("wall", 4, 3, 0.5f)});
    BooleanDamage first(Prop(kWall, Vector3(1, 0, 1), Vector3(2, 1.5f, 0.25f)));
    BooleanDamage second(Prop(kWall, Vector3(1, 0, 1), Vector3(2, 1.5f, 0.25f)));
    EXPECT_EQ(first.GetKey(), second.GetKey());
    EXPECT_EQ(FindBooleanDamage(first.GetKey()), &first);
    EXPECT_EQ(FindBooleanDamage(first.GetKey() ^ 1u), nullptr);
}

TEST_F(DestructionTest, AMissingDestroyModelLeavesNoLayersButTheFirstHitStillMakesTheBody)
{
    Register(kWall, {MakeBoxShape("wall", 4, 3, 0.5f)});
    BooleanDamage damage(Prop(kWall, Vector3(0, 0, 0), Vector3(2, 1.5f, 0.25f)));
    EXPECT_TRUE(damage.GetLayers().IsEmpty());
    // No destroy model is registered here, so even a radius of 50 finds nothing to cut and the
    // result is false.
    EXPECT_FALSE(damage.ApplyHit(50.0f, Vector3()));
    ASSERT_NE(damage.GetPhysicsBody(), nullptr);
    EXPECT_EQ(damage.GetCompoundShape()->GetChildCount(), 0);
}

TEST_F(DestructionTest, ALayerBeyondSixteenBitIndicesIsNotCut)
{
    Register(kWall, {MakeBoxShape("wall", 4, 3, 0.5f)});
    Model* destroy = Register(kWallDestroy, {TriangleAt("a_dmg_soft", 0.0f), TriangleAt("b_dmg_soft", 0.0f)});
    destroy->meshes[1].baseVertex = 65534; // its last vertex would be 65536
    BooleanDamage damage(Prop(kWall, Vector3(), Vector3(2, 1.5f, 0.25f)));
    ASSERT_EQ(damage.GetLayers().Length(), 2);
    // The soft reach is 10 × 0.5 = 5, which covers both triangles, so just the index limit can
    // spare one of them.
    EXPECT_TRUE(damage.ApplyHit(10.0f, Vector3()));
    int kept = 0;
    for (const auto* layer : damage.GetLayers())
        kept += layer->indexCount;
    EXPECT_EQ(kept, 3);
}

TEST_F(DestructionTest, LodStateFollowsTheNearAndFarLimits)
{
    Register(kWall, {MakeBoxShape("wall", 4, 3, 0.5f)});
    // Largest half extent 2: far limit min(200, 2000) = 200, near limit min(100, 100) = 100.
    BooleanDamage damage(Prop(kWall, Vector3(0, 0, 0), Vector3(2, 1.5f, 0.25f)));
    EXPECT_FLOAT_EQ(damage.GetFarLimit(), 200.0f);
    EXPECT_FLOAT_EQ(damage.GetNearLimit(), 100.0f);
    struct Case
    {
        float distance; // from the bounds centre; g = distance - 2
        uint8_t lod;
    };
    // Both limits are inclusive: 102 gives g = 100 and stays at 1, 102.5 gives 100.5 and moves to
    // 2, and past g = 200 the state is 0.
    const Case cases[] = {{50, 1}, {102, 1}, {102.5f, 2}, {202, 2}, {202.5f, 0}, {5000, 0}};
    for (const Case& c : cases)
    {
        damage.Update(FrameTime, Vector3(0, 0, c.distance), 1.0f, nullptr);
        EXPECT_EQ(damage.GetLodState(), c.lod) << c.distance;
        EXPECT_EQ(damage.IsVisible(), c.lod != 0) << c.distance;
    }
    // Near but behind the camera: not drawn.
    Frustum frustum;
    frustum.Update(Matrix::MakePerspective(0.8f, 1.0f, 1.0f, 1000.0f),
                   Matrix::MakeLookAt(Vector3(0, 0, 20), Vector3(0, 0, 40), Vector3(0, 1, 0)));
    // g is 18, so the state is still 1: the frustum affects visibility, not the LOD state. The
    // null passed in the loop above leaves the view test out.
    damage.Update(FrameTime, Vector3(0, 0, 20), 1.0f, &frustum);
    EXPECT_EQ(damage.GetLodState(), 1);
    EXPECT_FALSE(damage.IsVisible());

    SetEnvDistanceCaps(2); // far 1000, LOD 100
    BooleanDamage big(Prop(kWall, Vector3(), Vector3(30, 1, 1)));
    EXPECT_FLOAT_EQ(big.GetFarLimit(), 1000.0f);
    EXPECT_FLOAT_EQ(big.GetNearLimit(), 100.0f);
}

TEST_F(DestructionTest, TheDrawnModelRisesWithDistance)
{
    Register(kWall, {MakeBoxShape("wall", 4, 3, 0.5f)});
    BooleanDamage damage(Prop(kWall, Vector3(0, 0, 0), Vector3(2, 1.5f, 0.25f), 0.5f));
    // Element 13 is the vertical translation; before any update it is the prop's height offset, as
    // the placement's y is 0.
    EXPECT_FLOAT_EQ(damage.GetRenderTransform().m[13], 0.5f);
    // g = 1002 - 2 = 1000: the target lift is 1; one step of 0.5 s goes half the way from 0.5.
    damage.Update(0.5f, Vector3(0, 0, 1002), 1.0f, nullptr);
    // The prop is past its far limit of 200 here and so not drawn, yet its transform must keep
    // moving.
    EXPECT_NEAR(damage.GetRenderTransform().m[13], 0.75f, 1e-4f);
}

TEST_F(DestructionTest, ClearDeletesEveryObjectAndItsBody)
{
    Register(kWall, {MakeBoxShape("wall", 4, 3, 0.5f)});
    // Owned by the global list: the clear call deletes both objects, so the test must not.
    auto* a = new BooleanDamage(Prop(kWall, Vector3(0, 0, 0), Vector3(2, 1.5f, 0.25f)));
    auto* b = new BooleanDamage(Prop(kWall, Vector3(9, 0, 0), Vector3(2, 1.5f, 0.25f)));
    a->ApplyHit(1.0f, Vector3());
    b->ApplyHit(1.0f, Vector3());
    EXPECT_EQ(GetBooleanDamages().Length(), 2);
    ClearBooleanDamages();
    EXPECT_TRUE(GetBooleanDamages().IsEmpty());
    PhysicsCollisionInfo info;
    EXPECT_FALSE(world->RayTest(Vector3(0, 0, -10), Vector3(0, 0, 10), info, 0x7fff));
    // Clearing an empty list must do nothing; TearDown relies on this when it clears again.
    ClearBooleanDamages();
    EXPECT_TRUE(GetBooleanDamages().IsEmpty());
}

TEST_F(DestructionTest, SurfaceKindFollowsThePropMaterial)
{
    Register(kWall, {MakeBoxShape("wall", 4, 3, 0.5f)});
    EnvObject* prop = Prop(kWall, Vector3(), Vector3(1, 1, 1));
    BooleanDamage plain(prop);
    EXPECT_EQ(plain.GetSurfaceKind(), 2);
    prop->GetModel()->material = ENVTYPE_ICE;
    // The kind is read from the model at the call, so a material set after construction counts.
    EXPECT_EQ(plain.GetSurfaceKind(), 9);
    // Built from a number, this one has no prop to ask and falls back to 2.
    BooleanDamage bare(7u);
    EXPECT_EQ(bare.GetSurfaceKind(), 2);
}
