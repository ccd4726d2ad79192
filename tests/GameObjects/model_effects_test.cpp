// Particle systems attached to a model's parts, and the parts' debris bodies: lookups by part name, the parent transform they follow,
// a system's death clearing its point, and the model's end stopping and detaching what is still attached.
#include "GameObjects/GameObjectModelFixture.h"

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include "SDK/Physics/PhysicsBody.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Physics/PhysicsWorld.h"

#include <memory>

TEST_F(GameObjectModelTest, EffectPointsFollowTheirSystemsLifeAndTheModels)
{
    auto g = std::make_unique<GameObjectModel>();
    g->Load(Sample("data/models/objects/sample_parts.POD"));
    ModelPart* left = GomPartNamed(*g, "wheel_l");
    ModelPart* right = GomPartNamed(*g, "wheel_r");
    PConfig* config = PCfgMgr::Register("wheel_dust.psc");
    config->groups.PushItem(new PGroup());
    auto* dust = new PSystem(config, Vector3{0, 1, 0});
    auto* sparks = new PSystem(config, Vector3{0, 1, 0});
    g->AttachEffect(left, dust);
    g->AttachEffect(right, sparks);
    g->AttachEffect(right, sparks); // once only
    EXPECT_EQ(g->effectPoints.Length(), 2);
    EXPECT_EQ(g->FindEffectByName("wheel_r"), sparks);
    EXPECT_EQ(g->FindEffectByName("turret"), nullptr);
    Array<PSystem*> found;
    g->GetParticleSystems(found, "wheel");
    EXPECT_EQ(found.Length(), 2);

    g->StopEffects();
    EXPECT_FALSE(dust->emitting);
    g->StartEffects();
    EXPECT_TRUE(dust->emitting);

    // Systems follow the object's world times their part's place in the model.
    g->Update(Matrix::MakeScaleTranslation(Vector3{1, 1, 1}, Vector3{10, 0, 0}));
    Matrix follow;
    g->GetParentTransform(follow, dust);
    GomExpectNear(follow.GetTranslation(), left->world.GetTranslation() + Vector3{10, 0, 0});
    g->GetParentTransform(follow, nullptr);
    EXPECT_EQ(follow, Matrix::Identity);

    // A system that dies leaves its point.
    delete sparks;
    EXPECT_EQ(right->effect, nullptr);
    EXPECT_EQ(g->effectPoints.Length(), 1);

    // The model's end stops what is still attached and lets go of it.
    dust->groupStates[0].remaining = 5;
    g.reset();
    EXPECT_EQ(dust->parent, nullptr);
    EXPECT_EQ(dust->groupStates[0].remaining, 0);
    delete dust;
    EXPECT_EQ(CountLiveParticleSystems(), 0);
    PCfgMgr::Reset();
}

TEST_F(GameObjectModelTest, TextureSettersReachTheVisiblePartsOfTheirKind)
{
    GameObjectModel g;
    g.Load(Sample("data/models/objects/sample_parts.POD"));
    Texture2D* paint = reinterpret_cast<Texture2D*>(0x1000);
    Texture2D* tint = reinterpret_cast<Texture2D*>(0x2000);
    ModelPart* hull = GomPartNamed(g, "oh_hull");
    ModelPart* glass = GomPartNamed(g, "ah_glass");
    ModelPart* wheel = GomPartNamed(g, "wheel_l");
    wheel->visible = false;
    g.SetPrimaryTexture(paint, true);
    g.SetSecondaryTexture(tint, false);
    EXPECT_EQ(hull->diffuse, paint);
    EXPECT_NE(glass->diffuse, paint);
    EXPECT_NE(wheel->diffuse, paint);
    EXPECT_NE(glass->diffuse, tint);
    g.SetSecondaryTexture(tint, true);
    EXPECT_EQ(glass->diffuse, tint);
    EXPECT_EQ(g.secondaryTexture, tint);
    g.ClearTextures();
    EXPECT_EQ(g.primaryTexture, nullptr);
    EXPECT_EQ(g.detailTexture, nullptr);
    g.SetAllPartsOpaque();
    EXPECT_EQ(glass->kind, PART_KIND_OPAQUE);

    // A reload starts from fresh parts.
    g.Reload();
    EXPECT_EQ(GomPartNamed(g, "ah_glass")->kind, PART_KIND_ALPHA);
}

TEST_F(GameObjectModelTest, PartBodiesLeaveTheirOwnWorld)
{
    PhysicsWorld world;
    std::unique_ptr<PhysicsShape> shape(PhysicsShape::CreateBox(0.5f, 0.5f, 0.5f));
    auto bodyFor = [&](ModelPart* part) {
        part->body = new PhysicsBody(1.0f, part->world, shape.get(), 0x0200, 0x7eff, false);
        EXPECT_TRUE(world.AddBody(part->body));
    };
    const int before = world.GetDynamicsWorld()->getNumCollisionObjects();
    GameObjectModel g;
    g.Load(Sample("data/models/objects/sample_parts.POD"));
    ModelPart* wheel = GomPartNamed(g, "wheel_l");
    bodyFor(wheel);
    bodyFor(GomPartNamed(g, "oh_hull"));
    g.bodiesCreated = true;
    wheel->world = Matrix::MakeScale(3, 3, 3); // moved as debris

    // Destroying the bodies puts the parts back at rest; no game mode is needed to find the world.
    g.Clear();
    EXPECT_EQ(world.GetDynamicsWorld()->getNumCollisionObjects(), before);
    EXPECT_EQ(wheel->body, nullptr);
    // Its rest is relative to the body it hangs under.
    ASSERT_NE(wheel->parent, nullptr);
    GomExpectNear(wheel->world, Matrix::Multiply(wheel->parent->world, wheel->rest));
    EXPECT_FALSE(g.bodiesCreated);
    EXPECT_EQ(g.roots.Length(), 0);

    // Deleting the parts takes bodies still there out of the world as well.
    g.Reload();
    bodyFor(GomPartNamed(g, "turret"));
    g.DeleteParts();
    EXPECT_EQ(world.GetDynamicsWorld()->getNumCollisionObjects(), before);
}
