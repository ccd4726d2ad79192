// The sample match's tunnels with the generated data: a car driven along the generated tunnel passes under
// the hill without touching the terrain and meets the ground again after; the modelled piece carries its
// named meshes, gets its bodies and gives the shots two entrance volumes.
#include "GameObjects/SampleMatchFixture.h"

#include "SDK/GameMap/Script/defs/TunnelDef.h"
#include "SDK/GameMap/Script/defs/TunnelStaticDef.h"
#include "SDK/GameObjects/TunnelStaticObject.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Physics/CollisionListener.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Physics/PhysicsWorld.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <gtest/gtest.h>

#include <memory>

namespace
{
class SampleTunnelsTest : public SampleMatchWorldTest
{
protected:
    // A failed spawn comes back as null too, so callers need a single null check.
    TunnelStaticObject* SpawnTunnel(ObjectDef* def)
    {
        GameObject* object = Spawn(def);
        return object ? object->AsTunnelStatic() : nullptr;
    }
};

// Keeps a body's list of what it touches.
struct TouchList : CollisionListener
{
};
} // namespace

TEST_F(SampleTunnelsTest, ACarDrivenThroughTheTunnelPassesUnderTheHillAndMeetsTheGroundAfter)
{
    TunnelDef* def = RCast<TunnelDef>(Def("tunnel_001"));
    ASSERT_NE(def, nullptr);
    TunnelStaticObject* tunnel = SpawnTunnel(def);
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
    // The mask 0x7FFF includes bit 0x80, the one read back below to see whether the tunnel has
    // taken the terrain out of the body's collisions. Locals die in reverse order, so the body
    // goes before the shape, listener and car it points to.
    PhysicsBody body(1.0f, Matrix(), shape.get(), 0x0200, 0x7FFF, false);
    body.SetCollisionObject(&car);
    body.SetCollisionListener(&touches);
    // Bullet puts slow bodies to sleep. This one is placed by hand with no velocity, so it has to
    // be kept awake for its contacts to go on being worked out.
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
        // Clears what gravity added in the step before, so the body stays near the sampled point
        // during the next one.
        body.SetLinearVelocity(Vector3());
        world->Step(false);
        // Counts only points with more than 3 units of ground above them, which leaves out the
        // stretches near the mouths, where touching the terrain proves nothing.
        if (terrain->GetHeight(p.x, p.z) > p.y + 3.0f)
        {
            ++under;
            touchedWhileUnder = touchedWhileUnder || body.IsTouching(ground);
            terrainGroupWhileUnder = terrainGroupWhileUnder || (body.GetCollisionMask() & 0x80) != 0;
        }
    }
    // More than 20 samples, 0.5 apart, make over 10 units under the hill. Without this the two
    // checks below could pass with no sample taken there.
    EXPECT_GT(under, 20) << "the middle of the tunnel lies under the hill";
    EXPECT_FALSE(terrainGroupWhileUnder);
    EXPECT_FALSE(touchedWhileUnder);
    // At the end of the drive the bit is back. The contact with the ground checked further down
    // depends on it.
    ASSERT_NE(body.GetCollisionMask() & 0x80, 0);

    // Past the far mouth, set into the ground: it touches the terrain again.
    const Vector3 end = def->GetPointAtDistance(length);
    Matrix m;
    m.SetTranslation(Vector3(end.x, terrain->GetHeight(end.x, end.z) + 0.5f, end.z));
    body.SetWorldTransform(m);
    for (int i = 0; i < 3; ++i)
        world->Step(false);
    EXPECT_TRUE(body.IsTouching(ground));
    // The body lives on the stack, so it must leave the world before the test returns, or the
    // world would keep a dangling pointer.
    world->RemoveBody(&body);
}

TEST_F(SampleTunnelsTest, ThePieceGetsItsBodiesAndTwoEntrances)
{
    ObjectDef* def = Def("tunnel_piece_001");
    ASSERT_NE(def, nullptr);
    ASSERT_EQ(def->GetClassDef(), TunnelStaticDef::StaticClassDef());
    ASSERT_NE(def->model, nullptr);
    for (const char* name : {"colision", "render", "stencil", "col_start", "col_end", "nav1", "nav2"})
        EXPECT_NE(def->model->FindMesh(name), nullptr) << name;
    TunnelStaticObject* piece = SpawnTunnel(def);
    ASSERT_NE(piece, nullptr);
    EXPECT_NE(piece->GetPhysicsBody(), nullptr);
    EXPECT_NE(piece->GetSecondBody(), nullptr);
    EXPECT_NE(piece->GetEntryTrigger(), nullptr);
    EXPECT_NE(piece->GetExitTrigger(), nullptr);

    mode->SetMapEditor(document->definitions);
    mode->BuildTunnelEntrances();
    EXPECT_EQ(mode->GetTunnelEntrances().GetCount(), 2);
    // A point 20 along z from the piece's origin lies in an entrance, while the same height at the
    // origin does not: the volumes cover the mouths, not the whole passage.
    const Vector3 mouth = def->pos + Vector3(0.0f, 4.0f, 20.0f);
    EXPECT_TRUE(mode->IsInsideTunnelEntrance(mouth));
    EXPECT_FALSE(mode->IsInsideTunnelEntrance(def->pos + Vector3(0.0f, 4.0f, 0.0f)));
    mode->ClearTunnelEntrances();
}
