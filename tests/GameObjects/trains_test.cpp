// Rails and trains: the generated track's counts and coordinates, the placing of an engine's carts, a train's
// speed, distance and derailing, its snapshot, the train actions and the damage of a train's contacts.
#include "GameObjects/CurrentModeFixture.h"

#include "Game/GameMap/Script/actions/SADerailTrain.h"
#include "Game/GameMap/Script/actions/SATrainPosition.h"
#include "Game/GameObjects/TrainModel.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameMap/Script/defs/MapPointDef.h"
#include "SDK/GameMap/Script/defs/RailDef.h"
#include "SDK/GameMap/Script/defs/TrainDef.h"
#include "SDK/GameObjects/ModelPart.h"
#include "SDK/GameObjects/RailObject.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelShapes.h"
#include "SDK/GameObjects/TrainModelBase.h"
#include "SDK/GameObjects/TrainObject.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/SoundServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Floating points along -Z from the origin: the point at distance d is (0, 0, -d).
struct StraightPoints
{
    // Two points are enough for a straight run. The path receives plain pointers, which stay valid
    // while the vector grows because only the owning pointers move, not the points.
    void Lay(MapPathDef& path, float length)
    {
        for (int i = 0; i < 2; ++i)
        {
            points.push_back(std::make_unique<MapPointDef>());
            points.back()->floating = true;
            points.back()->pos = Vector3(0.0f, 0.0f, -length * float(i));
            path.AddPoint(points.back().get());
        }
    }
    std::vector<std::unique_ptr<MapPointDef>> points;
};

// An engine at a distance on a straight path with two carts of the same size.
struct Train
{
    // The order of AddCart is the order of the cars behind the engine. Nothing is spawned yet, so
    // a test can still change speeds and limits in the definitions.
    Train(float length, float at, bool forward)
    {
        points.Lay(path, length);
        engine.isEngine = true;
        engine.path = &path;
        engine.distance = at;
        engine.forward = forward;
        for (TrainDef& cart : carts)
            engine.AddCart(&cart);
    }
    // Objects take their starting values from the definitions, so set startSpeed, acc, maxSpeed
    // and the like before this call. The returned raw pointers are owned here from now on.
    void Spawn()
    {
        engineObject.reset(static_cast<TrainObject*>(engine.SpawnObject()));
        for (int i = 0; i < 2; ++i)
            cartObjects[i].reset(static_cast<TrainObject*>(carts[i].SpawnObject()));
    }
    // The objects outlive the definitions, which let go of them as they go.
    std::unique_ptr<TrainObject> engineObject;
    // Members are destroyed in reverse order of declaration: the definitions go first, then the
    // path and its points, and the objects last. Moving these two members below the definitions
    // would reverse that.
    std::unique_ptr<TrainObject> cartObjects[2];
    StraightPoints points;
    MapPathDef path;
    TrainDef engine;
    TrainDef carts[2];
};

class TrainsTest : public CurrentModeTest
{
};
} // namespace

TEST_F(TrainsTest, RailSectionsAndMeshSizesFollowTheLength)
{
    // With n sections there are n + 1 rings of 4 vertices, 3 strips of 2(n + 1) indices joined by
    // 2 × 2 repeated ones, and 18 collision indices a section. For 100 / 25 = 4 sections: 20
    // vertices, 30 + 4 = 34 strip indices, 72 collision indices and 24 triangles. A length of
    // 20000 would give 800 sections but stops at the limit of 512.
    const struct
    {
        float length, segLen;
        int sections, vertices, strip, collision;
        const char* polyCount;
    } rows[] = {
        {100.0f, 25.0f, 4, 20, 34, 72, "Poly count: <b>24</b>"},
        {20000.0f, 25.0f, 512, 2052, 3082, 9216, "Poly count: <b>3072</b>"},
        // No section fits, or no section length to divide by: no track.
        {20.0f, 25.0f, 0, 0, 0, 0, "Poly count: <b>0</b>"},
        {100.0f, 0.0f, 0, 0, 0, 0, "Poly count: <b>0</b>"},
        {100.0f, -5.0f, 0, 0, 0, 0, "Poly count: <b>0</b>"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.length);
        SCOPED_TRACE(row.segLen);
        RailDef rail;
        StraightPoints points;
        points.Lay(rail, row.length);
        rail.segLen = row.segLen;
        // True comes back even when no section fits, so success does not promise any geometry;
        // callers have to look at the counts.
        EXPECT_TRUE(rail.BuildFromPoints());
        EXPECT_EQ(rail.GetSectionCount(), row.sections);
        EXPECT_EQ(rail.GetVertexCount(), row.vertices);
        EXPECT_EQ(rail.GetStripIndexCount(), row.strip);
        EXPECT_EQ(rail.GetCollisionIndexCount(), row.collision);
        char text[256] = "";
        rail.Describe(text, sizeof(text));
        EXPECT_NE(std::string(text).find(row.polyCount), std::string::npos) << text;
        // A bad section length could leave infinities or NaN in the positions without changing the
        // counts, so each vertex is looked at. The rows without track skip these loops.
        for (int i = 0; i < rail.GetVertexCount(); ++i)
            ASSERT_TRUE(std::isfinite(rail.GetVertices()[i].position.x));
        // Both index lists must stay inside the vertex list; an off-by-one at the last ring would
        // show here, above all in the row cut off at 512 sections.
        for (int i = 0; i < rail.GetCollisionIndexCount(); ++i)
            ASSERT_LT(rail.GetCollisionIndices()[i], rail.GetVertexCount());
        for (int i = 0; i < rail.GetStripIndexCount(); ++i)
            ASSERT_LT(rail.GetStripIndices()[i], rail.GetVertexCount());
    }
}

TEST_F(TrainsTest, RailRingsCarryTheTextureQuarterAndAlternateV)
{
    RailDef rail;
    StraightPoints points;
    points.Lay(rail, 100.0f);
    // The index has to be set before the build, because the texture coordinates are written into
    // the vertices there.
    rail.index = 2;
    ASSERT_TRUE(rail.BuildFromPoints());
    // Each index owns a quarter of the texture's width, starting at index × 0.25. Index 2 covers
    // 0.5 to 0.75, with the slopes taking 0.025 at either edge and the top the 0.2 between.
    const float u[4] = {0.5f, 0.525f, 0.725f, 0.75f};
    // Along -Z the outer side is to the left (-X); the top stands 0.5 above, the foot 0.1 below.
    const float x[4] = {-3.0f, -2.5f, 2.5f, 3.0f};
    const float y[4] = {-0.1f, 0.5f, 0.5f, -0.1f};
    // Four sections need five rings. Vertices are stored ring by ring, and within a ring from the
    // left foot over the top to the right foot, so vertex 4 × ring + c is corner c.
    for (int ring = 0; ring < 5; ++ring)
        for (int c = 0; c < 4; ++c)
        {
            const VertexPosTex& v = rail.GetVertices()[4 * ring + c];
            EXPECT_NEAR(v.u, u[c], 1e-5f) << ring << " " << c;
            // V flips between 0 and 1 from ring to ring, so the texture is laid mirrored on each
            // second section and no vertex has to be doubled at the seams.
            EXPECT_EQ(v.v, float(ring % 2)) << ring << " " << c;
            EXPECT_NEAR(v.position.x, x[c], 1e-3f) << ring << " " << c;
            EXPECT_NEAR(v.position.y, y[c], 1e-3f) << ring << " " << c;
            EXPECT_NEAR(v.position.z, -25.0f * float(ring), 1e-2f) << ring << " " << c;
        }
    // One strip for each of the three faces: left slope, top, right slope. Between them the last
    // index is repeated and the next first one doubled (17, 17, 1, 1), which makes triangles
    // without area that join the strips into one draw.
    const uint16_t strip[34] = {0, 1, 4, 5, 8, 9, 12, 13, 16, 17, 17, 1, 1, 2, 5, 6, 9,
                                10, 13, 14, 17, 18, 18, 2, 2, 3, 6, 7, 10, 11, 14, 15, 18, 19};
    for (int i = 0; i < 34; ++i)
        EXPECT_EQ(rail.GetStripIndices()[i], strip[i]) << i;
    // The first section's three faces as separate triangles. Each quad is split the same way:
    // corners 0, 4, 5, 1 become 0-4-5 and 0-5-1, and the next face starts one vertex further on.
    const uint16_t first[18] = {0, 4, 5, 0, 5, 1, 1, 5, 6, 1, 6, 2, 2, 6, 7, 2, 7, 3};
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(rail.GetCollisionIndices()[i], first[i]) << i;
}

TEST_F(TrainsTest, RailBodyIsCutIntoMeshesOfThirtyTwoSections)
{
    // With sections of 25 m, 800 m are exactly 32 sections and still fit one mesh, while 825 m
    // make 33 and open a second. The longest rail is held at 512 sections, hence 512 / 32 = 16
    // meshes.
    const struct
    {
        float length;
        int meshes;
    } rows[] = {{100.0f, 1}, {800.0f, 1}, {825.0f, 2}, {20000.0f, 16}, {10.0f, 0}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.length);
        // Declared before the definition so that the definition is destroyed first, the same order
        // as in Train.
        std::unique_ptr<RailObject> object;
        RailDef rail;
        StraightPoints points;
        points.Lay(rail, row.length);
        object.reset(static_cast<RailObject*>(rail.SpawnObject()));
        ASSERT_TRUE(object);
        EXPECT_EQ(object->GetMeshCount(), row.meshes);
        // A rail too short for one section still spawns an object, but that object has no physics
        // body. Code that takes the body from a rail must expect null.
        EXPECT_EQ(object->GetPhysicsBody() != nullptr, row.meshes > 0);
        EXPECT_TRUE(object->IsInvulnerable());
    }
}

TEST_F(TrainsTest, EngineDefinitionPlacesItsCartsBehindOrAhead)
{
    // The distances are those of each car's front end, 18 m apart. Running forward, the carts
    // trail at smaller distances (100, 82, 64); running backward, they stand at larger ones (100,
    // 118, 136).
    const struct
    {
        bool forward;
        float front[3];
    } rows[] = {{true, {100.0f, 82.0f, 64.0f}}, {false, {100.0f, 118.0f, 136.0f}}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.forward);
        Train train(300.0f, 100.0f, row.forward);
        // Updating the engine's definition alone places the carts too; they are not updated
        // themselves.
        train.engine.Update();
        const TrainDef* cars[3] = {&train.engine, &train.carts[0], &train.carts[1]};
        for (int i = 0; i < 3; ++i)
        {
            // The pose's position is the middle of the two wheel sets.
            const float middle = row.forward ? row.front[i] - 7.5f : row.front[i] + 7.5f;
            EXPECT_NEAR(cars[i]->pos.z, -middle, 1e-2f) << i;
            EXPECT_NEAR(cars[i]->pos.x, 0.0f, 1e-3f) << i;
        }
        // Every car faces the same way.
        EXPECT_NEAR(train.carts[0].rot.y, train.engine.rot.y, 1e-4f);
        EXPECT_NEAR(train.carts[1].rot.y, train.engine.rot.y, 1e-4f);
    }
}

TEST_F(TrainsTest, CartListingItselfOrTheEngineIsSkipped)
{
    Train train(300.0f, 100.0f, true);
    train.engine.ClearCarts();
    // The engine is put first in its own list. It must neither be moved as a cart nor use up a
    // place: the real cart still stands at 74.5, where a lost place would have pushed it back to
    // 56.5.
    train.engine.AddCart(&train.engine);
    train.engine.AddCart(&train.carts[0]);
    train.engine.Update();
    EXPECT_NEAR(train.engine.pos.z, -92.5f, 1e-2f);
    EXPECT_NEAR(train.carts[0].pos.z, -74.5f, 1e-2f);
}

TEST_F(TrainsTest, EngineRulesAreReported)
{
    TrainDef cart;
    ScriptValue* record = nullptr;
    // The property records are built on request, so FindProperty is called after this.
    cart.RebuildProperties();
    record = cart.FindProperty("is_engine");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(cart.ValidateProperty(record), 0);
    TrainDef other;
    cart.AddCart(&other);
    // The rule broken here is having carts without being an engine, and it is reported on
    // is_engine as 1. The same record serves all three checks, since validation looks at the
    // definition's present state.
    EXPECT_EQ(cart.ValidateProperty(record), 1);
    cart.isEngine = true;
    EXPECT_EQ(cart.ValidateProperty(record), 0);
    EXPECT_TRUE(cart.IsPropertyEditable(cart.FindProperty("carts")));
    cart.isEngine = false;
    // Clearing the flag locks the list of carts but leaves the other properties open, as maxSpeed
    // shows.
    EXPECT_FALSE(cart.IsPropertyEditable(cart.FindProperty("carts")));
    EXPECT_TRUE(cart.IsPropertyEditable(cart.FindProperty("maxSpeed")));
}

TEST_F(TrainsTest, SpeedSettlesAtTheTargetFromEitherSide)
{
    // maxSpeed is a target and not just an upper bound: with a negative acceleration the train
    // slows down to it and no further. The acceleration's sign has to point from the start towards
    // the target.
    const struct
    {
        float start, acc, target;
    } rows[] = {{20.0f, -2.0f, 5.0f}, {0.0f, 2.0f, 5.0f}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.acc);
        Train train(5000.0f, 0.0f, true);
        train.engine.startSpeed = row.start;
        train.engine.acc = row.acc;
        train.engine.maxSpeed = row.target;
        train.Spawn();
        TrainObject& engine = *train.engineObject;
        // 400 steps of 0.05 s are 20 s, far more than the 7.5 s needed from 20 down to 5 or the
        // 2.5 s from 0 up to 5. The extra step afterwards shows that the speed rests there instead
        // of swinging around the target.
        for (int i = 0; i < 400; ++i)
            engine.Step(0.05f);
        EXPECT_FLOAT_EQ(engine.GetSpeed(), row.target);
        engine.Step(0.05f);
        EXPECT_FLOAT_EQ(engine.GetSpeed(), row.target);
    }
}

TEST_F(TrainsTest, DistanceWrapsOncePastThePathEnd)
{
    // An open path's length counts the way back to its start too: 200 here.
    Train train(100.0f, 195.0f, true);
    // Start and target are equal, so the speed stays constant and the distance is plain
    // arithmetic: 195 + 20 × 0.5 = 205, which is 5 past the end.
    train.engine.startSpeed = 20.0f;
    train.engine.maxSpeed = 20.0f;
    train.Spawn();
    TrainObject& engine = *train.engineObject;
    const float length = train.path.GetPathLength();
    ASSERT_GT(length, 0.0f);
    engine.Step(0.5f);
    // The expected value uses the measured path length rather than 200, so small errors in
    // measuring the curve do not matter.
    EXPECT_NEAR(engine.GetDistance(), 205.0f - length, 1e-3f);
}

TEST_F(TrainsTest, EngineStepPlacesTheCartObjects)
{
    Train train(300.0f, 100.0f, true);
    train.Spawn();
    // A step of zero time moves nothing but still places all the cars, which is how these tests
    // bring the objects into position.
    train.engineObject->Step(0.0f);
    EXPECT_EQ(train.cartObjects[0]->GetEngine(), train.engineObject.get());
    EXPECT_NEAR(train.cartObjects[0]->GetTransform().GetTranslation().z, -74.5f, 1e-2f);
    EXPECT_NEAR(train.cartObjects[1]->GetTransform().GetTranslation().z, -56.5f, 1e-2f);
    // The cars ride 0.5 m above the path, the same height as the top of the generated rail.
    EXPECT_NEAR(train.cartObjects[1]->GetTransform().GetTranslation().y, 0.5f, 1e-3f);
    // A cart taken out of the match leaves no gap.
    train.cartObjects[0]->SetState(GAMEOBJECT_REMOVED);
    train.engineObject->Step(0.0f);
    EXPECT_NEAR(train.cartObjects[1]->GetTransform().GetTranslation().z, -74.5f, 1e-2f);
}

TEST_F(TrainsTest, DerailingAnyCarDerailsTheWholeTrain)
{
    // Each car takes its turn as the one that derails, with a fresh train each time because a
    // derailing is not undone.
    for (int which = 0; which < 3; ++which)
    {
        SCOPED_TRACE(which);
        Train train(300.0f, 100.0f, true);
        train.Spawn();
        train.engineObject->Step(0.0f);
        TrainObject* cars[3] = {train.engineObject.get(), train.cartObjects[0].get(), train.cartObjects[1].get()};
        cars[which]->Derail();
        for (TrainObject* car : cars)
        {
            EXPECT_TRUE(car->IsDerailed());
            ASSERT_NE(car->GetPhysicsBody(), nullptr);
            // While on the rails the cars are placed by the engine. After derailing their bodies
            // are no longer kinematic, so the physics world moves them and nothing may go on
            // setting their pose.
            EXPECT_FALSE(car->GetPhysicsBody()->IsKinematic());
        }
        PhysicsBody* body = cars[which]->GetPhysicsBody();
        // Building the body anew would lose the motion the falling car already has, so the pointer
        // must stay the same.
        cars[which]->Derail();
        EXPECT_EQ(cars[which]->GetPhysicsBody(), body) << "derailing twice does nothing";
    }
}

TEST_F(TrainsTest, CartHandsDamageToItsEngine)
{
    Train train(300.0f, 100.0f, true);
    train.Spawn();
    train.engineObject->SetLife(100.0f);
    train.cartObjects[0]->SetLife(100.0f);
    train.engineObject->Step(0.0f);
    // The damage lands on the engine, 100 - 30 = 70, and the cart's own life is untouched. A train
    // therefore has one shared store of life, the engine's.
    train.cartObjects[0]->ApplyDamage(30.0f);
    EXPECT_FLOAT_EQ(train.engineObject->GetLife(), 70.0f);
    EXPECT_FLOAT_EQ(train.cartObjects[0]->GetLife(), 100.0f);
}

TEST_F(TrainsTest, SnapshotCarriesTheRunAndDerailsOnce)
{
    Train source(300.0f, 100.0f, true);
    source.engine.startSpeed = 7.0f;
    source.engine.acc = -1.5f;
    source.Spawn();
    source.engineObject->Step(0.0f);
    source.engineObject->Derail();
    // Starts with just 16 bytes; the buffer grows as the snapshot is written, and GetPos gives the
    // number of bytes used.
    DataBufferExpandable out(16);
    ASSERT_TRUE(source.engineObject->WriteSnapshot(out));

    // The target starts at distance 0 and on the rails, so the 100 and the derailed state checked
    // below can have come only from the snapshot.
    Train target(300.0f, 0.0f, true);
    target.Spawn();
    TrainObject& engine = *target.engineObject;
    DataBuffer in(static_cast<const void*>(out.GetData()), out.GetPos());
    ASSERT_TRUE(engine.ReadSnapshot(in));
    // Reading must use up exactly what was written, or whatever follows in the same stream would
    // be read from the wrong place.
    EXPECT_EQ(in.Remaining(), 0);
    EXPECT_TRUE(engine.IsDerailed());
    EXPECT_FLOAT_EQ(engine.GetDistance(), 100.0f);
    EXPECT_FLOAT_EQ(engine.GetAcceleration(), -1.5f);
    PhysicsBody* body = engine.GetPhysicsBody();
    // A new reader is needed because the first one stands at its end. Snapshots repeat the
    // derailed state, so reading it a second time must not restart the fall.
    DataBuffer again(static_cast<const void*>(out.GetData()), out.GetPos());
    ASSERT_TRUE(engine.ReadSnapshot(again));
    EXPECT_EQ(engine.GetPhysicsBody(), body) << "a later snapshot keeps the falling body";

    // A derailed byte other than 0 or 1 is refused.
    std::vector<uint8_t> bad(out.GetData(), out.GetData() + out.GetPos());
    // The derailed byte is the fifth from the end, followed by four more bytes. If fields are
    // added or reordered at the end of the snapshot, this offset has to follow.
    bad[bad.size() - 5] = 7;
    DataBuffer refused(static_cast<const void*>(bad.data()), int(bad.size()));
    EXPECT_FALSE(engine.ReadSnapshot(refused));
}

TEST_F(TrainsTest, TrainActionsSetWhatIsGiven)
{
    Train train(300.0f, 0.0f, true);
    train.engine.maxSpeed = 9.0f;
    train.engine.acc = 1.0f;
    train.Spawn();
    TrainObject& engine = *train.engineObject;

    SATrainPosition position;
    // Reset marks the numbers as not given. Whatever the test leaves alone after it must not touch
    // the train, so the first run changes the distance and keeps 9 and 1.
    position.Reset();
    position.obj.Add(&train.engine);
    position.posOnArc = 0.5f;
    position.Execute(nullptr);
    // The share is taken of the spline's own length, about 300 here, and not of GetPathLength,
    // which counts the way back as well and would give twice the distance.
    EXPECT_NEAR(engine.GetDistance(), train.path.GetSpline().GetLength() * 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(engine.GetMaxSpeed(), 9.0f);
    EXPECT_FLOAT_EQ(engine.GetAcceleration(), 1.0f);
    position.acc = -3.0f;
    position.maxSpd = 2.0f;
    position.Execute(nullptr);
    EXPECT_FLOAT_EQ(engine.GetMaxSpeed(), 2.0f);
    EXPECT_FLOAT_EQ(engine.GetAcceleration(), -3.0f);

    SADerailTrain derail;
    derail.Reset();
    // Listing one cart is enough: the engine and the other cart have to derail with it.
    derail.obj.Add(&train.carts[1]);
    engine.Step(0.0f);
    derail.Execute(nullptr);
    EXPECT_TRUE(engine.IsDerailed());
    EXPECT_TRUE(train.cartObjects[0]->IsDerailed());
}

TEST_F(TrainsTest, TrainActionsSkipWhatIsNoTrainAndNumbersThatAreNotFinite)
{
    const float inf = std::numeric_limits<float>::infinity();
    // The engine's definition gives an acceleration of 1, a maximum of 9 and a distance of 0. Rows
    // that must be ignored expect exactly these, so each wrongly applied number would show.
    const struct
    {
        const char* name;
        bool listTrain;  // the engine's definition is listed (else only a definition that is no train)
        float acc, maxSpd, posOnArc;
        float expectAcc, expectMax, expectShare; // afterwards; the share of the rail's length
    } rows[] = {
        {"only posOnArc: the speeds stay", true, SCRIPT_UNSET, SCRIPT_UNSET, 0.5f, 1.0f, 9.0f, 0.5f},
        {"not a train", false, 3.0f, 4.0f, 0.5f, 1.0f, 9.0f, 0.0f},
        {"not finite", true, inf, std::nanf(""), -inf, 1.0f, 9.0f, 0.0f},
        {"everything", true, -2.0f, 3.0f, 0.25f, -2.0f, 3.0f, 0.25f},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        Train train(300.0f, 0.0f, true);
        train.engine.maxSpeed = 9.0f;
        train.engine.acc = 1.0f;
        train.Spawn();
        // A definition of another kind in the list. The action has to find out what it was given
        // before treating it as a train; it skips this one and still returns CONTINUE.
        MapPointDef notATrain;
        SATrainPosition position;
        position.Reset();
        // The cast gives both branches of the conditional a common pointer type; two unrelated
        // definition pointers would not compile.
        position.obj.Add(row.listTrain ? static_cast<BaseDef*>(&train.engine) : &notATrain);
        position.acc = row.acc;
        position.maxSpd = row.maxSpd;
        position.posOnArc = row.posOnArc;
        EXPECT_EQ(position.Execute(nullptr), ActionResult::CONTINUE);
        TrainObject& engine = *train.engineObject;
        EXPECT_FLOAT_EQ(engine.GetAcceleration(), row.expectAcc);
        EXPECT_FLOAT_EQ(engine.GetMaxSpeed(), row.expectMax);
        EXPECT_NEAR(engine.GetDistance(), train.path.GetSpline().GetLength() * row.expectShare, 1e-3f);
    }

    // Derailing through the action twice derails once: the second run finds the train derailed.
    Train train(300.0f, 100.0f, true);
    train.Spawn();
    train.engineObject->Step(0.0f);
    SADerailTrain derail;
    derail.Reset();
    derail.obj.Add(&train.engine);
    derail.Execute(nullptr);
    ASSERT_TRUE(train.engineObject->IsDerailed());
    // Kept for comparison: a second derailing that replaced the body would change this pointer.
    PhysicsBody* body = train.engineObject->GetPhysicsBody();
    derail.Execute(nullptr);
    EXPECT_EQ(train.engineObject->GetPhysicsBody(), body);
    EXPECT_TRUE(train.cartObjects[1]->IsDerailed());
}

namespace
{
struct Moving : GameObject
{
    // Sets the velocity directly, so the damage rule can be tried at exact speeds without a
    // physics body or a simulation step.
    explicit Moving(const Vector3& v) { m_velocity = v; }
};
} // namespace

TEST_F(TrainsTest, ContactDamageGrowsWithRelativeSpeedUpToALimit)
{
    // Up to a relative speed of 6 there is no damage; above that it is speed / 60 × 0.4, at most
    // 0.4, divided by the train's factor. At 30 with a train factor of 2: 0.5 × 0.4 / 2 = 0.1. A
    // train factor of 0 has to be caught before the division. The last row counts the difference,
    // 20 - (-10) = 30, and not the two speeds by themselves.
    const struct
    {
        float objectSpeed, trainSpeed, objectFactor, trainFactor, damage;
    } rows[] = {
        {0.0f, 0.0f, 1.0f, 1.0f, 0.0f},
        {5.9f, 0.0f, 1.0f, 1.0f, 0.0f},  // below 6: nothing
        {0.0f, 6.0f, 1.0f, 1.0f, 0.0f},  // exactly 6: nothing
        {9.0f, 0.0f, 1.0f, 1.0f, 0.06f}, // 9/60 × 0.4
        {30.0f, 0.0f, 1.0f, 1.0f, 0.2f},
        {60.0f, 0.0f, 1.0f, 1.0f, 0.4f},
        {600.0f, 0.0f, 1.0f, 1.0f, 0.4f}, // at most 0.4
        {30.0f, 0.0f, 1.0f, 2.0f, 0.1f},
        {30.0f, 0.0f, 1.0f, 0.0f, 0.0f}, // a train of factor 0 hurts nothing
        {30.0f, 0.0f, 0.0f, 1.0f, 0.0f},
        {20.0f, -10.0f, 1.0f, 1.0f, 0.2f},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.objectSpeed);
        SCOPED_TRACE(row.trainFactor);
        Moving object(Vector3(row.objectSpeed, 0.0f, 0.0f));
        Moving train(Vector3(row.trainSpeed, 0.0f, 0.0f));
        object.SetDefFactor(row.objectFactor);
        train.SetDefFactor(row.trainFactor);
        // The order matters: the struck object comes first and the train second, and their factors
        // do not act alike.
        EXPECT_NEAR(GameMode::GetTrainContactDamage(&object, &train), row.damage, 1e-5f);
    }
}

TEST_F(TrainsTest, TrainModelComesFromTheRegistryAndTurnsItsWheelsBySpeed)
{
    // The caller owns what the factory returns.
    std::unique_ptr<TrainModelBase> made(CreateTrainModel());
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetClassName(), "TrainModel");
    // Loading without a model is refused with false, not a crash.
    EXPECT_FALSE(made->Load(nullptr));
    TrainModel model;
    // The rows run on one model, so the angle adds up. Each update subtracts speed × dt / 4: 4 × 1
    // gives -1, then -4 × 0.5 turns it back by 0.5 to -0.5, and standing still leaves it there.
    const struct
    {
        float speed, dt, angle;
    } rows[] = {{4.0f, 1.0f, -1.0f}, {-4.0f, 0.5f, -0.5f}, {0.0f, 1.0f, -0.5f}};
    for (const auto& row : rows)
    {
        model.SetSpeed(row.speed);
        model.UpdatePose(row.dt);
        EXPECT_NEAR(model.GetWheelAngle(), row.angle, 1e-5f) << row.speed;
    }

    // Loaded with a wheels mesh (radius 1), the wheels part rolls about X by the angle.
    std::unique_ptr<Model> parts(CreateModelFromShapes({MakeBoxShape("oh_0", 3, 2, 17), MakeBoxShape("wheels", 2, 2, 16)}));
    TrainModel loaded;
    ASSERT_TRUE(loaded.Load(parts.get()));
    ASSERT_NE(loaded.GetWheelsPart(), nullptr);
    loaded.SetSpeed(4.0f);
    loaded.UpdatePose(1.0f);
    ASSERT_NEAR(loaded.GetWheelAngle(), -1.0f, 1e-5f);
    const Matrix& local = loaded.GetWheelsPart()->local;
    // For a turn about X, element 0 stays 1 and elements 5 and 10 are the cosine, about 0.54. The
    // sine in element 6 is compared without its sign, so the check does not depend on the matrix
    // convention.
    EXPECT_NEAR(local.m[0], 1.0f, 1e-4f) << "the sideways axis stays";
    EXPECT_NEAR(local.m[5], std::cos(-1.0f), 1e-4f);
    EXPECT_NEAR(local.m[10], std::cos(-1.0f), 1e-4f);
    EXPECT_NEAR(std::fabs(local.m[6]), std::sin(1.0f), 1e-4f);
}

TEST_F(TrainsTest, TrainModelBodyFallsBackToItsDamageMeshesAndShowsThemWhenDestroyed)
{
    // The intact mesh is preferred and the damaged one stands in when it is missing. After the
    // break-up it is the other way round: the damaged mesh is shown if there is one, otherwise the
    // intact mesh stays.
    const struct
    {
        std::vector<const char*> meshes;
        const char* intact;    // the body's high mesh before
        const char* destroyed; // and after the car breaks up
    } rows[] = {
        {{"oh_0", "ol_0", "oh_0_dmg", "ol_0_dmg", "wheels"}, "oh_0", "oh_0_dmg"},
        {{"oh_0_dmg", "ol_0_dmg"}, "oh_0_dmg", "oh_0_dmg"},
        {{"oh_0", "ol_0"}, "oh_0", "oh_0"},
    };
    for (const auto& row : rows)
    {
        std::vector<ShapeMesh> shapes;
        for (const char* name : row.meshes)
            shapes.push_back(MakeBoxShape(name, 3, 2, 12));
        std::unique_ptr<Model> parts(CreateModelFromShapes(shapes));
        TrainModel model;
        ASSERT_TRUE(model.Load(parts.get()));
        // The same part is looked at before and after Destroy: its mesh is swapped in place, so
        // pointers to the part remain usable.
        const ModelPart* body = model.GetBodyPart();
        ASSERT_NE(body, nullptr) << row.intact;
        ASSERT_NE(body->currentMesh, nullptr);
        EXPECT_STREQ(body->currentMesh->name, row.intact);
        EXPECT_FALSE(model.IsExploded());
        model.Destroy(Matrix(), Vector3(0.0f, 1.0f, 0.0f), 50.0f);
        EXPECT_TRUE(model.IsExploded());
        EXPECT_STREQ(body->currentMesh->name, row.destroyed);
        EXPECT_NE(body->body, nullptr) << "the body flies off";
        // The parts' own matrices are world matrices now: the car's pose is not applied twice.
        model.UpdatePose(1.0f / 24.0f);
    }
}

TEST_F(TrainsTest, TrainWheelsOfNoWidthDoNotTurn)
{
    // The front wheels have no width and the back ones are 4 wide. A radius of 0 therefore means
    // that the flat front mesh decided it, and the back one did not make up for it.
    std::unique_ptr<Model> parts(CreateModelFromShapes(
        {MakeBoxShape("oh_0", 3, 2, 17), MakeBoxShape("wheels_front", 0, 2, 2), MakeBoxShape("wheels_back", 4, 2, 2)}));
    TrainModel model;
    ASSERT_TRUE(model.Load(parts.get()));
    ASSERT_EQ(model.GetWheelCount(), 2);
    EXPECT_EQ(model.GetWheelRadius(), 0.0f);
    model.SetSpeed(10.0f);
    // A whole second at speed 10. Dividing the distance by a radius of 0 would give an infinite
    // angle and then NaN in the matrix, so the angle has to stay 0 and element 5 at cos 0 = 1.
    for (int i = 0; i < 24; ++i)
        model.UpdatePose(1.0f / 24.0f);
    EXPECT_EQ(model.GetWheelAngle(), 0.0f);
    const Matrix& still = model.GetWheelsPart()->local;
    for (int k = 0; k < 16; ++k)
        EXPECT_TRUE(std::isfinite(still.m[k])) << k;
    EXPECT_NEAR(still.m[5], 1.0f, 1e-5f);
}

namespace
{
// Records the train-sound calls as words: "whistle", "whistle>" (moved), "loop", "loop>", "pause".
struct TrainSoundLog : SoundServices
{
    bool InitSoundSystem() override { return true; }
    void SetListenerAttributes(const Vector3&, const Vector3&, const Vector3&, const Vector3&) override {}
    void PlayMenuSound(MenuSoundKind) override {}
    // Switched by the test, so one log can act as a sound system with or without a train loop.
    bool HasTrainLoop() override { return loop; }
    void PlayTrainWhistleAt(const Vector3&) override { words += "whistle "; }
    void SetTrainWhistlePosition(const Vector3&) override { words += "whistle> "; }
    void PlayTrainLoopAt(const Vector3&) override { words += "loop "; }
    void PauseTrainLoop() override { words += "pause "; }
    void SetTrainLoopPosition(const Vector3&) override { words += "loop> "; }
    bool loop = true;
    std::string words;
};
} // namespace

TEST_F(TrainsTest, EngineSoundsFollowTheCameraDistance)
{
    // Each update ends with a bar, so a bar by itself is an update that made no call. In the first
    // row 400 m is silent, 300 m starts the loop, 40 m adds the whistle, and going back to 400 m
    // pauses the loop once. Without a train loop the whistle is moved but not started.
    struct Row
    {
        bool loop;
        std::vector<float> metres; // camera distances, one update each
        const char* words;
    };
    const Row rows[] = {
        {true, {400, 300, 300, 200, 40, 30, 400, 500}, "| loop | | loop> | whistle loop> | whistle> loop> | pause | |"},
        {false, {40, 30}, "whistle> loop | whistle> loop> |"},
        {true, {20}, "whistle loop |"},
    };
    TrainSoundLog log;
    SetSoundServices(&log);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.words);
        // A new train for each row, because an engine remembers which sounds it has begun and
        // would otherwise only move them.
        Train train(300.0f, 100.0f, true);
        train.Spawn();
        log.loop = row.loop;
        log.words.clear();
        for (float m : row.metres)
        {
            // UpdateSounds takes the squared distance, so 40 m is passed as 1600.
            train.engineObject->UpdateSounds(m * m);
            log.words += "| ";
        }
        std::string got = log.words;
        // Drops the blank after the last bar. The string cannot be empty, since each row has at
        // least one distance.
        got.pop_back();
        EXPECT_EQ(got, row.words);
        // Carts never sound.
        log.words.clear();
        // A squared distance of 10 is little more than 3 m, close enough for an engine to sound,
        // so the silence is due to this being a cart.
        train.cartObjects[0]->UpdateSounds(10.0f);
        EXPECT_EQ(log.words, "");
    }
    // The log is local to this test, so the services must not keep pointing at it afterwards.
    SetSoundServices(nullptr);
}
