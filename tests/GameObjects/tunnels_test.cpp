// Tunnels: the generated tunnel's keys, editing rules, counts and mouths; the tunnel object's bodies for a
// generated tunnel and a modelled piece; the mouth triggers switching a body's terrain group, on their own
// and for a body driven through a tunnel in a physics world; the game mode's tunnel list and entrances.
#include "GameObjects/CurrentModeFixture.h"

#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/MapPointDef.h"
#include "SDK/GameMap/Script/defs/TunnelDef.h"
#include "SDK/GameMap/Script/defs/TunnelStaticDef.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameObjects/TubeObject.h"
#include "SDK/GameObjects/TunnelStaticObject.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelShapes.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Physics/PhysicsWorld.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A tunnel along -Z through floating points (x, y, z); the ground without a terrain is the plane y = 0.
struct TunnelOnPoints
{
    // The def gets raw pointers to the points, so each point is allocated on its own: the
    // addresses stay good when the vector grows and moves its unique_ptrs.
    explicit TunnelOnPoints(const std::vector<Vector3>& at, bool straight = false)
    {
        for (const Vector3& p : at)
        {
            points.push_back(std::make_unique<MapPointDef>());
            points.back()->floating = true;
            points.back()->pos = p;
            def.AddPoint(points.back().get());
        }
        // Straight sides add one segment each, so the cross-section is a plain four-sided one and
        // the expected counts below can be worked out by hand.
        if (straight)
            for (TunnelSide& side : def.sides)
                side.shape = TUNNEL_SIDE_STRAIGHT;
    }
    // Declared before def, and so destroyed after it: the points outlive the def that was given
    // their addresses.
    std::vector<std::unique_ptr<MapPointDef>> points;
    TunnelDef def;
};

// A straight path 60 units above the ground: no mouth.
std::vector<Vector3> Above(float length) { return {Vector3(0, 60, 0), Vector3(0, 60, -length)}; }
// Down from 20 above the ground to 40 below it and back up: two mouths.
std::vector<Vector3> Dip()
{
    // Taken as straight lines between the points, the path drops 60 over 100 units and meets the
    // ground a third of the way down, near z -133, then again on the way up near z -367. In
    // between it stays at -40, deep enough to be clear of both mouths.
    return {Vector3(0, 20, 0), Vector3(0, 20, -100), Vector3(0, -40, -200), Vector3(0, -40, -300),
            Vector3(0, 20, -400), Vector3(0, 20, -500)};
}

// Builds a square of side 2 x half in the plane of the given z, with its normal along +Z and one
// texture repeat. It is flat, so as a trigger it has no thickness along the tube.
ShapeMesh Quad(const char* name, float z, float half)
{
    ShapeMesh s;
    s.name = name;
    s.AddVertex(-half, -half, z, 0, 0, 1, 0, 0);
    s.AddVertex(half, -half, z, 0, 0, 1, 1, 0);
    s.AddVertex(half, half, z, 0, 0, 1, 1, 1);
    s.AddVertex(-half, half, z, 0, 0, 1, 0, 1);
    // Two triangles sharing the diagonal from corner 0 to corner 2, both counterclockwise when
    // seen from +Z.
    s.indices = {0, 1, 2, 0, 2, 3};
    return s;
}

// A modelled piece with the named meshes: "render"/"colision" a box, the others quads across the tube.
Model* PieceModel(const std::vector<std::string>& names)
{
    // The quads sit at different depths so that the trigger faces do not coincide: "col_start" at
    // z 30, "col_end" at 25 and other names, such as "stencil", at 20. An empty name list gives a
    // model without meshes, which one case relies on.
    std::vector<ShapeMesh> shapes;
    for (const std::string& name : names)
        if (name == "render" || name == "colision")
            shapes.push_back(MakeBoxShape(name.c_str(), 10, 10, 40));
        else
            shapes.push_back(Quad(name.c_str(), name == "col_start" ? 30.0f : name == "col_end" ? 25.0f : 20.0f, 5));
    // The caller owns the model; the test that uses it puts it straight into a unique_ptr.
    return CreateModelFromShapes(shapes);
}

class TunnelsTest : public CurrentModeTest
{
};
} // namespace

TEST_F(TunnelsTest, TunnelKeysFollowThePathsInDeclarationOrder)
{
    TunnelDef def;
    def.RebuildProperties();
    std::vector<std::string> keys;
    bool afterPoints = false;
    // Walks the linked property list and collects what follows "points". Whole vectors are
    // compared, so a missing, an extra or a moved key fails the test.
    for (ScriptValue* v = def.GetProperties(); v; v = v->next)
    {
        if (afterPoints)
            keys.push_back(v->key);
        // Updated after the collecting step, so "points" itself is left out. Once true it stays
        // true, and the key is no longer compared.
        afterPoints = afterPoints || std::strcmp(v->key, "points") == 0;
    }
    const std::vector<std::string> expected = {
        "width", "height", "seg_len", "subDiv", "tiling", "mirror", "T_shape", "T_angle", "T_visible", "T_collide",
        "B_shape", "B_angle", "B_visible", "B_collide", "L_shape", "L_angle", "L_visible", "L_collide", "R_shape",
        "R_angle", "R_visible", "R_collide", "UV0", "UV1", "UV2", "UV3", "UV4", "texture", "gen_caps", "extra_caps",
        "portal_dist", "expand", "transparent", "anim_speed"};
    EXPECT_EQ(keys, expected);

    // Being shown and being saved are separate: "loop" is written out without being offered for
    // editing, and "team" is neither.
    const struct
    {
        const char* key;
        bool shown, saved;
    } flags[] = {{"model", true, true}, {"spawnAtStart", true, true}, {"SpawnGameModeMask", true, true},
                 {"loop", false, true}, {"team", false, false}};
    for (const auto& f : flags)
    {
        const ScriptValue* v = def.FindProperty(f.key);
        ASSERT_NE(v, nullptr) << f.key;
        EXPECT_EQ(v->shown, f.shown) << f.key;
        EXPECT_EQ(v->saved, f.saved) << f.key;
    }
    // Values of a def nobody has touched: the spawn mask has all 32 bits set, so it excludes no
    // game mode.
    EXPECT_EQ(def.team, 126);
    EXPECT_EQ(def.spawnMask, 0xFFFFFFFFu);

    TunnelStaticDef piece;
    piece.RebuildProperties();
    ASSERT_NE(piece.FindProperty("model"), nullptr);
    EXPECT_TRUE(piece.FindProperty("model")->shown);
    EXPECT_STREQ(piece.GetKeyword(), "tunnelstatic");
    EXPECT_STREQ(def.GetKeyword(), "tunnel");
}

TEST_F(TunnelsTest, ASidesAngleIsEditableOnlyWhileTheSideIsRounded)
{
    TunnelDef def;
    def.RebuildProperties();
    // The sides are indexed T, R, B, L, while their keys are declared T, B, L, R. The table
    // therefore spells out the index; taking it from the key order would check the wrong side for
    // three of the four.
    const struct
    {
        const char* shapeKey;
        const char* angleKey;
        int side;
    } sides[] = {{"T_shape", "T_angle", 0}, {"R_shape", "R_angle", 1}, {"B_shape", "B_angle", 2},
                 {"L_shape", "L_angle", 3}};
    for (const auto& s : sides)
    {
        for (int shape : {TUNNEL_SIDE_STRAIGHT, TUNNEL_SIDE_ROUNDED})
        {
            // The shape is written straight to the field and the properties are not rebuilt, so
            // IsPropertyEditable has to look at the current shape on each call.
            def.sides[s.side].shape = shape;
            EXPECT_EQ(def.IsPropertyEditable(def.FindProperty(s.angleKey)), shape == TUNNEL_SIDE_ROUNDED) << s.angleKey;
            EXPECT_TRUE(def.IsPropertyEditable(def.FindProperty(s.shapeKey)));
        }
    }
    EXPECT_TRUE(def.IsPropertyEditable(def.FindProperty("width")));
    EXPECT_EQ(def.GetMaxExtent(), 30.0f);
    // The extent is a maximum: with the height raised above the former 30 it follows the height to
    // 45.
    def.height = 45.0f;
    EXPECT_EQ(def.GetMaxExtent(), 45.0f);
}

TEST_F(TunnelsTest, PolyCountFollowsSectionsAndCollidingSides)
{
    // Only whole sections count: 100 / 25 gives 4, while 20 / 25 gives none. A straight tunnel
    // then has 4 x 4 sides x 2 triangles = 32, or 4 x 3 x 2 = 24 without the top. Rounded sides
    // have six segments each, so 24 x 2 x 4 = 192. A section length of 0 must yield 0 rather than
    // a division by zero.
    const struct
    {
        bool straight;
        float length, segLen;
        bool topCollides;
        const char* text;
    } cases[] = {
        {true, 100, 25, true, "Poly count: <b>32</b><br>"},     // 4 sections x 4 sides x 2
        {true, 100, 25, false, "Poly count: <b>24</b><br>"},    // the top does not collide
        {false, 100, 25, true, "Poly count: <b>192</b><br>"},   // 24 segments x 2 x 4 sections
        {true, 100, 0, true, "Poly count: <b>0</b><br>"},       // no section length: nothing
        {true, 20, 25, true, "Poly count: <b>0</b><br>"},       // shorter than one section
    };
    for (const auto& c : cases)
    {
        TunnelOnPoints t(Above(c.length), c.straight);
        t.def.segLen = c.segLen;
        t.def.sides[0].collide = c.topCollides;
        // Runs after the section length and the collide flag are set, so that the description
        // below reflects them.
        t.def.Update();
        char text[256] = {};
        t.def.Describe(text, sizeof(text));
        const std::string s = text;
        EXPECT_NE(s.find(c.text), std::string::npos) << s;
        // rfind with start position 0 can match only at the beginning, so this checks that the
        // text opens with the path length.
        EXPECT_EQ(s.rfind("Path len: <b>", 0), 0u) << s;
    }
}

TEST_F(TunnelsTest, ADipMakesTwoMouthsWithTheirMeshes)
{
    const struct
    {
        std::vector<Vector3> points;
        int mouths;
    } cases[] = {{Above(200), 0}, {Dip(), 2}};
    for (const auto& c : cases)
    {
        TunnelOnPoints t(c.points, true);
        t.def.Update();
        const TunnelCapMeshes& caps = t.def.GetCaps();
        // Four straight sides need five profile points, which leaves n - 1 = 4 quads around the
        // band. A fan over the same five points has n - 2 = 3 triangles.
        const size_t n = size_t(t.def.GetMesh().GetProfileCount());
        ASSERT_EQ(n, 5u);
        // Per mouth: two rings in the band, one ring per portal; band quads and a fan, one fan per portal.
        EXPECT_EQ(caps.stencil.size(), size_t(c.mouths) * 2 * n);
        // With two mouths and n = 5 the stencil mesh has 20 vertices and 2 x (24 + 9) = 66
        // indices; each portal mesh has 10 vertices and 18 indices. The path above the ground must
        // leave all six arrays empty.
        EXPECT_EQ(caps.colStart.size(), size_t(c.mouths) * n);
        EXPECT_EQ(caps.colEnd.size(), size_t(c.mouths) * n);
        EXPECT_EQ(caps.stencilIndices.size(), size_t(c.mouths) * (6 * (n - 1) + 3 * (n - 2)));
        EXPECT_EQ(caps.colStartIndices.size(), size_t(c.mouths) * 3 * (n - 2));
        EXPECT_EQ(caps.colEndIndices.size(), size_t(c.mouths) * 3 * (n - 2));
    }
}

TEST_F(TunnelsTest, TextureScrollStaysWithinOneRepeat)
{
    TunnelOnPoints t(Above(100));
    t.def.animSpeed = 3.0f;
    FrameTime = 0.25f;
    t.def.Update();
    // One update moves the texture by speed x frame time, 3 x 0.25, in the negative direction. The
    // next would reach -1.5, so from then on the offset has to be wrapped to stay inside the open
    // range from -1 to 1.
    EXPECT_FLOAT_EQ(t.def.GetScrollOffset(), -0.75f);
    for (int i = 0; i < 50; ++i)
    {
        t.def.Update();
        EXPECT_GT(t.def.GetScrollOffset(), -1.0f);
        EXPECT_LT(t.def.GetScrollOffset(), 1.0f);
    }
}

TEST_F(TunnelsTest, CopyTakesTheShapeNotTheMouthSettings)
{
    // The source fields are given values that differ from those a new def is expected to hold, so
    // a field that was not copied shows up.
    TunnelDef from;
    from.width = 12;
    from.segLen = 7;
    from.sides[2].shape = TUNNEL_SIDE_STRAIGHT;
    from.uv[3] = 0.6f;
    from.transparent = true;
    from.loop = true;
    from.extraCaps = 3;
    from.animSpeed = 2;
    TunnelDef to;
    from.CopyTo(&to);
    EXPECT_EQ(to.width, 12.0f);
    EXPECT_EQ(to.segLen, 7.0f);
    EXPECT_EQ(to.sides[2].shape, TUNNEL_SIDE_STRAIGHT);
    EXPECT_EQ(to.uv[3], 0.6f);
    EXPECT_TRUE(to.transparent);
    EXPECT_TRUE(to.loop);
    // These two come out as 8 and 0, not as the source's 3 and 2: the mouth setting and the scroll
    // speed are not carried over by CopyTo.
    EXPECT_EQ(to.extraCaps, 8.0f);
    EXPECT_EQ(to.animSpeed, 0.0f);
}

TEST_F(TunnelsTest, GeneratedTunnelBodiesAreChunkedAndNeverCulled)
{
    // The chunk count grows with the path: 100 units fit in one chunk, 1000 units need two, and
    // the dip, some 530 units along its straight lines, still fits in one. Only the dip meets the
    // ground, so only it has triggers.
    const struct
    {
        float length;
        std::vector<Vector3> points;
        int chunks;
        bool triggers;
    } cases[] = {{100, Above(100), 1, false}, {40 * 25, Above(40 * 25), 2, false}, {0, Dip(), 1, true}};
    for (const auto& c : cases)
    {
        TunnelOnPoints t(c.points, true);
        std::unique_ptr<GameObject> object(t.def.SpawnObject());
        ASSERT_NE(object, nullptr);
        TunnelStaticObject* tunnel = object->AsTunnelStatic();
        ASSERT_NE(tunnel, nullptr);
        EXPECT_EQ(tunnel->GetTunnelDef(), &t.def);
        EXPECT_EQ(tunnel->GetChunkCount(), c.chunks);
        PhysicsBody* body = tunnel->GetPhysicsBody();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->GetCollisionGroup(), TunnelStaticObject::kBodyGroup);
        EXPECT_EQ(body->GetCollisionMask(), TunnelStaticObject::kBodyMask);
        EXPECT_EQ(tunnel->GetEntryTrigger() != nullptr, c.triggers);
        EXPECT_EQ(tunnel->GetExitTrigger() != nullptr, c.triggers);
        // Two extra bodies for the dip, although it has two mouths: one entry trigger and one exit
        // trigger serve both mouths together.
        EXPECT_EQ(tunnel->GetExtraBodies().Length(), c.triggers ? 2 : 0);
        object->UpdateVisibility();
        // Expected for each path, the 1000-unit one included: the object stays visible and at the
        // most detailed level.
        EXPECT_TRUE(object->IsVisible());
        EXPECT_EQ(object->GetLodLevel(), 0);
        // The unique_ptr deletes the object at the end of this pass, before t goes, so the def
        // must let go of its pointer first.
        t.def.ForgetObject();
    }
}

TEST_F(TunnelsTest, ModelledPieceBodiesFollowItsMeshes)
{
    // Each body depends on one mesh: "render" gives the main body, "colision" the second one,
    // "col_start" the entry trigger and "col_end" the exit trigger. "stencil" gives no body. A
    // missing mesh means a null pointer, not a failed spawn, so even a model without meshes yields
    // an object.
    const struct
    {
        std::vector<std::string> meshes;
        bool body, second, entry, exit;
    } cases[] = {
        {{"colision", "render", "stencil", "col_start", "col_end"}, true, true, true, true},
        {{"render", "col_start"}, true, false, true, false},
        {{"colision", "stencil"}, false, true, false, false},
        {{}, false, false, false, false},
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<Model> model(PieceModel(c.meshes));
        TunnelStaticDef def;
        def.model = model.get();
        // Off the origin, so that the trigger's position shows whether the def's placement reached
        // the body: the quad is centred on x 0, hence the 10 expected below.
        def.pos = Vector3(10, 0, 0);
        std::unique_ptr<GameObject> object(def.SpawnObject());
        ASSERT_NE(object, nullptr);
        TunnelStaticObject* piece = object->AsTunnelStatic();
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->GetTunnelDef(), nullptr);
        EXPECT_EQ(piece->GetPhysicsBody() != nullptr, c.body);
        EXPECT_EQ(piece->GetSecondBody() != nullptr, c.second);
        EXPECT_EQ(piece->GetEntryTrigger() != nullptr, c.entry);
        EXPECT_EQ(piece->GetExitTrigger() != nullptr, c.exit);
        if (PhysicsBody* second = piece->GetSecondBody())
        {
            EXPECT_EQ(second->GetCollisionGroup(), TunnelStaticObject::kInnerGroup);
            EXPECT_EQ(second->GetCollisionMask(), TunnelStaticObject::kInnerMask);
        }
        if (PhysicsBody* entry = piece->GetEntryTrigger())
        {
            EXPECT_EQ(entry->GetCollisionGroup(), TunnelStaticObject::kTriggerGroup);
            EXPECT_EQ(entry->GetCollisionMask(), TunnelStaticObject::kTriggerMask);
            EXPECT_NEAR(entry->GetPosition().x, 10.0f, 1e-4f);
        }
        // Order matters: the def forgets the object, the object is deleted while its model still
        // exists, and then the def gives up the model, which belongs to the unique_ptr.
        def.ForgetObject();
        object.reset();
        def.model = nullptr;
    }
}

TEST_F(TunnelsTest, TriggersSwitchTheTerrainGroup)
{
    using ShotTunnels::TRIGGER_END;
    using ShotTunnels::TRIGGER_START;
    // TRIGGER_START sets the terrain bit 0x80 and TRIGGER_END clears it, so the last trigger
    // touched decides and repeats change nothing. Going in, a body crosses START and then END and
    // loses the terrain; coming out it crosses them the other way round and gets it back. 0x7F7F
    // is 0x7FFF without that bit.
    const struct
    {
        uint16_t mask;
        std::vector<ShotTunnels::TriggerKind> touched;
        bool terrain;
    } cases[] = {
        {0x7FFF, {TRIGGER_END, TRIGGER_START}, true},  // drove in and out again
        {0x7FFF, {TRIGGER_START, TRIGGER_END}, false}, // drove in
        {0x7F7F, {TRIGGER_START}, true},
        {0x7F7F, {TRIGGER_END, TRIGGER_END}, false},
        {0x7FFF, {TRIGGER_START, TRIGGER_START}, true},
    };
    for (const auto& c : cases)
    {
        PhysicsWorld world;
        PhysicsBody body(1.0f, Matrix(), PhysicsShape::CreateSphere(1.0f), 0x0200, c.mask, false);
        world.AddBody(&body);
        for (ShotTunnels::TriggerKind kind : c.touched)
            TunnelStaticObject::ApplyTrigger(kind, &body);
        EXPECT_EQ((body.GetCollisionMask() & TunnelStaticObject::kTerrainGroup) != 0, c.terrain);
        // Setting the terrain bit on both sides hides it from the comparison, so this demands that
        // the other mask bits are unchanged.
        EXPECT_EQ(body.GetCollisionMask() | TunnelStaticObject::kTerrainGroup, c.mask | TunnelStaticObject::kTerrainGroup);
        // The body is declared after the world and dies before it, so it has to leave the world
        // first. The shape is not the body's to free; the test deletes it.
        world.RemoveBody(&body);
        delete body.GetShape();
    }
}

TEST_F(TunnelsTest, ABodyDrivenThroughPassesUnderTheGroundAndMeetsItAfter)
{
    TunnelOnPoints t(Dip(), true);
    std::unique_ptr<GameObject> object(t.def.SpawnObject());
    TunnelStaticObject* tunnel = object->AsTunnelStatic();
    ASSERT_NE(tunnel, nullptr);
    ASSERT_NE(tunnel->GetEntryTrigger(), nullptr);
    PhysicsWorld world;
    // Puts the tube and its triggers into the world; without this no step could report a touch and
    // the mask would stay as it is.
    object->AddToPhysicsWorld(&world);

    // A small car on the path: placed every step, as a driven vehicle would be.
    GameObject car(nullptr);
    PhysicsShape* shape = PhysicsShape::CreateBox(1.0f, 1.0f, 1.0f);
    PhysicsBody body(1.0f, Matrix(), shape, 0x0200, 0x7FFF, false);
    body.SetCollisionObject(&car);
    // A driven car never falls asleep.
    body.GetRigidBody()->setActivationState(DISABLE_DEACTIVATION);
    world.AddBody(&body);

    FrameTime = 1.0f / 60.0f;
    const float length = t.def.GetPathLength();
    bool wentUnder = false;
    bool terrainWhileUnder = false;
    // Half a unit per step, or 30 units a second at 60 steps, keeps each move short, since the
    // triggers are thin faces that a long jump could pass without contact.
    for (float d = 0.0f; d < length; d += 0.5f)
    {
        Matrix m;
        m.SetTranslation(t.def.GetPointAtDistance(d));
        body.SetWorldTransform(m);
        // The path alone moves the car: speed gained from gravity or from contact with the tube is
        // dropped before each step.
        body.SetLinearVelocity(Vector3());
        world.Step(false);
        // Checked only well below the ground, where both triggers of the first mouth are behind
        // the car. Nearer the mouth the bit may rightly still be set. The flag latches, so a
        // single bad step fails the test.
        if (t.def.GetPointAtDistance(d).y < -15.0f)
        {
            wentUnder = true;
            terrainWhileUnder = terrainWhileUnder || (body.GetCollisionMask() & 0x80) != 0;
        }
    }
    EXPECT_TRUE(wentUnder);
    EXPECT_FALSE(terrainWhileUnder) << "under the ground the car must pass through the terrain";
    EXPECT_NE(body.GetCollisionMask() & 0x80, 0) << "out of the tunnel the car meets the terrain again";

    // Shots ask the same triggers.
    EXPECT_EQ(TunnelStaticObject::ShotTriggerKind(tunnel, tunnel->GetEntryTrigger()), ShotTunnels::TRIGGER_START);
    EXPECT_EQ(TunnelStaticObject::ShotTriggerKind(tunnel, tunnel->GetExitTrigger()), ShotTunnels::TRIGGER_END);
    EXPECT_EQ(TunnelStaticObject::ShotTriggerKind(tunnel, tunnel->GetPhysicsBody()), ShotTunnels::TRIGGER_NONE);
    EXPECT_EQ(TunnelStaticObject::ShotTriggerKind(&car, &body), ShotTunnels::TRIGGER_NONE);

    world.RemoveBody(&body);
    delete shape;
    // The world is declared after the object and is destroyed first, so the object's bodies must
    // be taken out while it still exists.
    object->RemoveFromPhysicsWorld(&world);
    t.def.ForgetObject();
}

TEST_F(TunnelsTest, TubeCoversTheSurfaceInChunks)
{
    TunnelOnPoints t(Above(40 * 25), true);
    PhysicsWorld world;
    TubeObject tube(&t.def);
    tube.Create();
    ASSERT_EQ(tube.GetChunkCount(), 2);
    EXPECT_EQ(tube.GetChunk(0)->GetCollisionMask(), TubeObject::kBodyMask);
    tube.AddToPhysicsWorld(&world);
    // Looks at the last chunk, so adding or removing only the first one would be noticed.
    EXPECT_EQ(tube.GetChunk(1)->GetWorld(), &world);
    tube.RemoveFromPhysicsWorld(&world);
    EXPECT_EQ(tube.GetChunk(1)->GetWorld(), nullptr);
}

TEST_F(TunnelsTest, TheModeListsItsTunnels)
{
    TunnelOnPoints t(Above(100), true);
    GameObject* tunnel = t.def.SpawnObject();
    ObjectDef plain;
    GameObject* other = plain.SpawnObject();
    mode->AddObject(tunnel);
    mode->AddObject(other);
    // Only the tunnel is listed although two objects were added. ASSERT guards the index 0 read on
    // the next line.
    ASSERT_EQ(mode->GetTunnelStatics().Length(), 1);
    EXPECT_EQ(static_cast<GameObject*>(mode->GetTunnelStatics()[0]), tunnel);
    EXPECT_FALSE(mode->RenderTunnelStencil()) << "without a device nothing is drawn";
    // Takes the object off the list without deleting it; from here on the test owns it again and
    // deletes it below, once its def has forgotten it.
    mode->RemoveObject(tunnel);
    EXPECT_EQ(mode->GetTunnelStatics().Length(), 0);
    t.def.ForgetObject();
    plain.ForgetObject();
    delete tunnel;
    mode->RemoveObject(other);
    delete other;
}

TEST_F(TunnelsTest, EntrancesComeFromTheNavMeshesOfModelledPiecesOnly)
{
    // "nav1" wound inward (the entrance's planes face its inside); "render" is not an entrance.
    ShapeMesh nav = MakeBoxShape("nav1", 4, 4, 4);
    // Swapping two corners of each triangle reverses its winding. The bound is written as i + 2 <
    // size because size() - 2 would wrap round on an empty list.
    for (size_t i = 0; i + 2 < nav.indices.size(); i += 3)
        std::swap(nav.indices[i + 1], nav.indices[i + 2]);
    std::unique_ptr<Model> model(CreateModelFromShapes({nav, MakeBoxShape("render", 10, 10, 10)}));
    MapEditor editor;
    TunnelStaticDef* piece = new TunnelStaticDef();
    piece->SetName("piece");
    piece->model = model.get();
    piece->SetPosition(Vector3(50, 0, 0));
    editor.AddDef(piece);
    TunnelDef* generated = new TunnelDef();
    generated->SetName("generated");
    // Given the same model, with the same "nav1" mesh, as the piece. A count of 1 below thus shows
    // that a generated tunnel is passed over because of its kind, not for lack of a mesh.
    generated->model = model.get();
    editor.AddDef(generated);
    mode->SetMapEditor(&editor);

    mode->BuildTunnelEntrances();
    EXPECT_EQ(mode->GetTunnelEntrances().GetCount(), 1);
    EXPECT_TRUE(mode->IsInsideTunnelEntrance(Vector3(50, 0, 0)));
    EXPECT_FALSE(mode->IsInsideTunnelEntrance(Vector3(0, 0, 0)));
    // The entrances and the mode's pointer to the local editor are dropped before the editor goes
    // out of scope. The defs then give up the model, which the unique_ptr owns.
    mode->ClearTunnelEntrances();
    mode->SetMapEditor(nullptr);
    piece->model = nullptr;
    generated->model = nullptr;
}
