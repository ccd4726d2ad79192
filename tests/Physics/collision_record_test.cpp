// The byte form of collision records: every body kind round-trips through a game mode's lookups, misses and
// terrain hits have their fixed sizes, unknown ids keep the stream in step and bad input is refused.
#include "PhysicsWrapperFixture.h"

#include "SDK/GFX/BooleanDamage.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/Physics/PhysicsPartHooks.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DataBufferExpandable.h"

#include <btBulletCollisionCommon.h>

#include <cstring>
#include <vector>

namespace
{
// A mode whose terrain body is a plain static box (the height field is not needed for identities).
class RecordMode : public GameMode
{
public:
    // The test owns the terrain body.
    ~RecordMode() override { m_terrainBody = nullptr; }
    // Only borrows the body. The destructor above clears the pointer again, so the base class
    // never gets to handle a body that the fixture owns.
    void SetTerrainBody(PhysicsBody* body) { m_terrainBody = body; }
};

// A forest stand-in: only the type query matters to the record.
class FakeForest : public CollisionObject
{
public:
    // The result only serves as a non-null answer. It points to an object of another type and must
    // never be followed.
    ProceduralForest* AsProceduralForest() override { return reinterpret_cast<ProceduralForest*>(this); }
};

// Tank stand-in: part shapes are the children of its compound; each child's user record is its part byte + 1.
struct PartTank : GameObject
{
};
// Takes back the 1 added when the shapes were made, so a user record of 3 is part 2. The offset
// keeps part 0 from having a null record.
uint8_t PartOfShapeUser(GameObject*, void* user)
{
    return static_cast<uint8_t>(reinterpret_cast<uintptr_t>(user) - 1);
}
// The hooks are plain functions that cannot reach the fixture, so the shapes are kept here; SetUp
// fills them in anew for each test.
btCollisionShape* g_partShapes[3] = {};
// A part number outside the three children gives null, so a record can carry any byte without
// reading past the array.
btCollisionShape* ShapeOfPart(GameObject*, uint8_t part)
{
    return part < 3 ? g_partShapes[part] : nullptr;
}

// Starts smaller than a full record of 25 bytes, so the buffer also has to grow while writing.
// Only the bytes up to the write position are returned.
std::vector<uint8_t> Bytes(PhysicsCollisionInfo& info)
{
    DataBufferExpandable buffer(16);
    EXPECT_TRUE(info.Write(buffer));
    return std::vector<uint8_t>(buffer.GetData(), buffer.GetData() + buffer.GetPos());
}
}

class CollisionRecordTest : public PhysicsWorldTest
{
protected:
    // The bodies are made without being added to a world, since records need only their
    // identities. Each gets its collision object, from which its kind is told, and all but the
    // forest can be looked up through the mode.
    void SetUp() override
    {
        mode = new RecordMode();
        SetCurrentGameMode(mode);
        mode->CreatePhysicsWorld(nullptr);
        terrain = Body(Keep(PhysicsShape::CreateBox(10, 1, 10)), Vector3(), 0.0f, 0x0080, 0x7ebf, false);
        mode->SetTerrainBody(terrain);

        tankShape = Keep(PhysicsShape::CreateCompound());
        for (int i = 0; i < 3; ++i)
        {
            PhysicsShape* part = PhysicsShape::CreateBox(1, 1, 1);
            part->SetUserPointer(reinterpret_cast<void*>(uintptr_t(i + 1)));
            tankShape->AddChild(part, Matrix());
            g_partShapes[i] = part->GetShape();
        }
        // The hand-written record with the id bytes 7, 0 in the last test relies on this number.
        tank.SetId(7);
        tank.SetPhysicsBody(Body(tankShape, Vector3(), 1.0f, 0x0200, 0x7eff, false));
        tank.GetPhysicsBody()->SetCollisionObject(&tank);
        mode->AddObject(&tank);

        // Environment objects are written by their index in the mode's list, so two are needed to
        // tell a real index from a constant 0.
        for (int i = 0; i < 2; ++i)
        {
            env[i].SetPhysicsBody(Body(Keep(PhysicsShape::CreateSphere(1)), Vector3(), 0.0f, 0x0040, 0x7e1f, false));
            env[i].GetPhysicsBody()->SetCollisionObject(&env[i]);
            mode->AddEnvObject(&env[i]);
        }
        damage.SetPhysicsBody(Body(Keep(PhysicsShape::CreateSphere(1)), Vector3(), 0.0f, 0x0040, 0x7e1f, false));
        damage.GetPhysicsBody()->SetCollisionObject(&damage);
        forestBody = Body(Keep(PhysicsShape::CreateSphere(1)), Vector3(), 0.0f, 0x0040, 0x7ebf, false);
        forestBody->SetCollisionObject(&forest);
        // These hooks are global, so TearDown has to put the defaults back.
        SetPhysicsPartHooks({PartOfShapeUser, ShapeOfPart});
    }
    void TearDown() override
    {
        // The body belongs to the fixture, not to the object that holds it.
        tank.SetPhysicsBody(nullptr);
        ResetPhysicsPartHooks();
        // The mode deletes the objects it still holds: the fixture's own tank leaves it first.
        mode->RemoveObject(&tank);
        SetCurrentGameMode(nullptr);
        // Comes last because it destroys the bodies and shapes, which the mode must have let go of
        // by then.
        PhysicsWorldTest::TearDown();
    }

    RecordMode* mode = nullptr;
    PhysicsBody* terrain = nullptr;
    PhysicsShape* tankShape = nullptr;
    PartTank tank;
    EnvObject env[2];
    BooleanDamage damage{0xC0FFEE};
    FakeForest forest;
    PhysicsBody* forestBody = nullptr;
};

TEST_F(CollisionRecordTest, EveryKindRoundTrips)
{
    struct Case
    {
        CollisionBodyKind kind;
        // Differs from the written body for the forest alone, which is read back as null although
        // its record is complete.
        PhysicsBody* body;    // what the reader resolves
        PhysicsBody* written; // what the writer is given
    };
    const Case cases[] = {
        {COLLISION_BODY_GAME_OBJECT, tank.GetPhysicsBody(), tank.GetPhysicsBody()},
        {COLLISION_BODY_TERRAIN, terrain, terrain},
        {COLLISION_BODY_ENV_OBJECT, env[1].GetPhysicsBody(), env[1].GetPhysicsBody()},
        {COLLISION_BODY_BOOLEAN_DAMAGE, damage.GetPhysicsBody(), damage.GetPhysicsBody()},
        {COLLISION_BODY_FOREST, nullptr, forestBody},
        {COLLISION_BODY_GROUND_PLANE, mode->GetGroundPlaneBody(), mode->GetGroundPlaneBody()},
    };
    // Pairs each kind with each, 36 records in all, so both sides are tested with whatever the
    // other side puts before or after them.
    for (const Case& a : cases)
        for (const Case& b : cases)
        {
            PhysicsCollisionInfo out;
            out.bodyA = a.written;
            out.bodyB = b.written;
            out.pointA = Vector3(1, 2, 3);
            out.pointB = Vector3(4, 5, 6);
            out.normal = Vector3(0, 1, 0);
            EXPECT_EQ(a.written->GetKind(), a.kind);
            const std::vector<uint8_t> bytes = Bytes(out);
            // One byte holds both kinds, A in the low four bits and B in the high four: a game
            // object (1) against the terrain (2) gives 0x21.
            EXPECT_EQ(bytes[0], a.kind | (b.kind << 4));
            PhysicsCollisionInfo in;
            DataBuffer reader(bytes.data(), int(bytes.size()));
            ASSERT_TRUE(in.Read(reader)) << int(a.kind) << "/" << int(b.kind);
            // Nothing may be left over, or the next record in a stream would start at the wrong
            // byte.
            EXPECT_EQ(reader.Remaining(), 0);
            EXPECT_EQ(in.GetPhysicsBodyA(), a.body);
            EXPECT_EQ(in.GetPhysicsBodyB(), b.body);
            EXPECT_EQ(in.pointA.z, 3.0f);
            EXPECT_EQ(in.pointB.x, 4.0f);
            EXPECT_EQ(in.normal.y, 1.0f);
        }
}

TEST_F(CollisionRecordTest, RayMissesAndTerrainHitsHaveTheirFixedForms)
{
    // SetUp leaves the terrain out of every world, so it is added for the rays and removed again
    // at the end, before the fixture destroys it.
    mode->GetPhysicsWorld()->AddBody(terrain);
    PhysicsCollisionInfo miss;
    // The ray stops at height 40, far above the box top at 1. A miss is written as a single zero
    // byte, while the record in memory still has the end of the ray as its point.
    EXPECT_FALSE(mode->GetPhysicsWorld()->RayTest(Vector3(0, 50, 0), Vector3(0, 40, 0), miss, 0x0080));
    EXPECT_EQ(Bytes(miss), std::vector<uint8_t>{0x00});
    EXPECT_EQ(miss.pointB.y, 40.0f);

    PhysicsCollisionInfo hit;
    ASSERT_TRUE(mode->GetPhysicsWorld()->RayTest(Vector3(0, 50, 0), Vector3(0, -50, 0), hit, 0x0080));
    const std::vector<uint8_t> bytes = Bytes(hit);
    // One byte of kinds, 12 for the point and 12 for the normal: the terrain needs no id. The
    // heights are thus at bytes 5 and 17, and are copied out because they are not aligned for a
    // float.
    ASSERT_EQ(bytes.size(), 25u);
    EXPECT_EQ(bytes[0], 0x20);
    float y = 0, ny = 0;
    std::memcpy(&y, &bytes[1 + 4], 4);
    std::memcpy(&ny, &bytes[13 + 4], 4);
    EXPECT_NEAR(y, 1.0f, 1e-4f);
    EXPECT_NEAR(ny, 1.0f, 1e-4f);
    mode->GetPhysicsWorld()->RemoveBody(terrain);
}

TEST_F(CollisionRecordTest, TankPartsTravelAsPartBytesAndUnknownIdsKeepTheStreamInStep)
{
    PhysicsCollisionInfo first;
    first.bodyB = tank.GetPhysicsBody();
    first.SetShapeTagB(g_partShapes[2]);
    first.pointB = Vector3(9, 9, 9);
    PhysicsCollisionInfo second;
    second.bodyB = env[0].GetPhysicsBody();
    second.pointB = Vector3(1, 1, 1);

    DataBufferExpandable buffer(16);
    first.Write(buffer);
    // The part byte sits after the kinds byte and the 16-bit id.
    EXPECT_EQ(buffer.GetData()[3], 2);
    second.Write(buffer);
    const std::vector<uint8_t> bytes(buffer.GetData(), buffer.GetData() + buffer.GetPos());

    PhysicsCollisionInfo in;
    DataBuffer reader(bytes.data(), int(bytes.size()));
    ASSERT_TRUE(in.Read(reader));
    EXPECT_EQ(in.GetPhysicsBodyB(), tank.GetPhysicsBody());
    EXPECT_EQ(in.GetShapeTagB(), g_partShapes[2]);
    // The part byte 2 leads back to the shape, whose user record is 2 + 1.
    EXPECT_EQ(in.GetShapeUserB(), reinterpret_cast<void*>(3));

    // The tank leaves the match: its record still reads whole.
    mode->RemoveObjectEntry(&tank);
    DataBuffer again(bytes.data(), int(bytes.size()));
    // The same record object is read into again, so the nulls below also show that the earlier
    // body and shape were replaced.
    ASSERT_TRUE(in.Read(again));
    EXPECT_EQ(in.GetPhysicsBodyB(), nullptr);
    EXPECT_EQ(in.GetShapeTagB(), nullptr);
    // The second record comes out right only if the first one used up its full length, part byte
    // included, although its tank was not found.
    ASSERT_TRUE(in.Read(again));
    EXPECT_EQ(in.GetPhysicsBodyB(), env[0].GetPhysicsBody());
    EXPECT_EQ(again.Remaining(), 0);
}

TEST_F(CollisionRecordTest, BadRecordsAreRefusedOrResolveToNothing)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        // Tells whether the record could be read whole, not whether its body was found.
        bool ok;
    };
    auto f = [](float v) {
        std::vector<uint8_t> b(4);
        std::memcpy(b.data(), &v, 4);
        return b;
    };
    auto join = [](std::initializer_list<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> all;
        for (const auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const std::vector<uint8_t> vec = join({f(1), f(2), f(3)});
    // Unknown kinds and missing bytes are refused: the short terrain hit has 12 of the 24 bytes it
    // needs. An index of 5 or -1 in a list of two, or an unknown id, is read whole and gives no
    // body.
    const Case cases[] = {
        {"empty", {}, false},
        {"kind 7 for A", {0x07}, false},
        {"kind 15 for B", {0xF0}, false},
        {"terrain hit cut short", join({{0x20}, vec}), false},
        {"environment index past the list", join({{0x30}, {0x05, 0, 0, 0}, vec, vec}), true},
        {"negative environment index", join({{0x30}, {0xff, 0xff, 0xff, 0xff}, vec, vec}), true},
        {"part byte above 127", join({{0x10}, {7, 0}, {200}, vec, vec}), true},
        {"unknown boolean-damage id", join({{0x40}, {1, 2, 3, 4}, vec, vec}), true},
    };
    for (const Case& c : cases)
    {
        PhysicsCollisionInfo in;
        DataBuffer reader(c.bytes.data(), int(c.bytes.size()));
        EXPECT_EQ(in.Read(reader), c.ok) << c.what;
        EXPECT_EQ(in.GetShapeTagB(), nullptr) << c.what;
        // The size is tested first because the empty case has no first byte. Only the record with
        // part byte 200 finds a body: the tank is known by its id, and just the shape stays null.
        if (c.bytes.size() > 1 && c.bytes[0] == 0x10)
            EXPECT_EQ(in.GetPhysicsBodyB(), tank.GetPhysicsBody()) << c.what;
        else
            EXPECT_EQ(in.GetPhysicsBodyB(), nullptr) << c.what;
    }
}
