// What a destroyed model does with its parts (falling debris, debris bodies in the mode's world, the way
// back to rest) and the particle effects it carries at named effect points.
#include "GameObjects/GameObjectModelFixture.h"

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/math/Random.h"

#include <filesystem>
#include <fstream>
#include <memory>

namespace
{
constexpr float kDt = 0.05f; // seconds per step

// Swaps the global FrameTime for the fixed step and puts the old value back on destruction. As a
// fixture member it is in force before SetUp runs and until after TearDown, so each Update in
// these tests advances by exactly kDt.
struct StepTime
{
    StepTime() : saved(FrameTime) { FrameTime = kDt; }
    ~StepTime() { FrameTime = saved; }
    float saved;
};

class DebrisTest : public GameObjectModelTest
{
  protected:
    void SetUp() override
    {
        GameObjectModelTest::SetUp();
        // GTEST_SKIP in the base SetUp only returns from that function, so the skip has to be
        // checked here. The model pointer then stays null, which the reset in TearDown accepts.
        if (IsSkipped())
            return;
        // A fixed seed makes random spreads and speeds the same on each run.
        SeedGlobalRandom(1234);
        g = std::make_unique<GameObjectModel>();
        g->Load(Sample("data/models/objects/sample_parts.POD"));
    }
    void TearDown() override
    {
        // The model goes first, while the systems attached to it still exist, because its end
        // stops and detaches them. The configurations go last, since systems are built on pointers
        // to them.
        g.reset();
        ClearEffects();
        PCfgMgr::Reset();
        GameObjectModelTest::TearDown();
    }
    // The visible parts that move as debris.
    std::vector<ModelPart*> Falling()
    {
        std::vector<ModelPart*> out;
        for (ModelPart* p : g->parts)
            if (p->visible && p->currentMesh)
                out.push_back(p);
        return out;
    }
    std::unique_ptr<GameObjectModel> g;
    StepTime time;
};
} // namespace

TEST_F(DebrisTest, ExplodedPartsFallAtTenThenSlideOnTheGround)
{
    // The third argument caps the launch speed and the fourth is the spread. With no spread the
    // parts leave along +x, so any vertical speed seen later comes from gravity alone.
    g->ExplodeParts(Matrix::MakeScaleTranslation(Vector3(1, 1, 1), Vector3(0, 0, 0)), Vector3(1, 0, 0), 4.0f, 0.0f);
    ModelPart* turret = GomPartNamed(*g, "turret");
    ASSERT_NE(turret, nullptr);
    const Vector3 v0 = turret->velocity;
    EXPECT_NEAR(v0.y, 0.0f, 1e-5f) << "spread 0 sends it along the direction";
    const float y0 = turret->world.m[13];
    // The turret must start well above the ground, or the first step could already land it and the
    // free-fall numbers below would not apply.
    ASSERT_GT(y0, 1.0f);
    g->Update(Matrix::Identity);
    EXPECT_NEAR(turret->velocity.y, -10.0f * kDt, 1e-5f);
    // Velocity is updated before position, so the first step already moves at the new speed: 10 *
    // 0.05 = 0.5 units per second, then 0.5 * 0.05 = 0.025 units down. Moving first would leave
    // the height unchanged in this step.
    EXPECT_NEAR(turret->world.m[13], y0 - 10.0f * kDt * kDt, 1e-5f);
    EXPECT_NEAR(turret->velocity.x, v0.x, 1e-6f) << "no slowing in the air";

    // It lands; from then on each step keeps 1 - 2 dt of its speed.
    for (int i = 0; i < 100 && turret->world.m[13] > 0.0f; ++i)
        g->Update(Matrix::Identity);
    // Landing clamps the height to exactly the ground value, which also shows the loop ended by
    // landing and not by its limit of 100 steps.
    ASSERT_FLOAT_EQ(turret->world.m[13], 0.0f);
    const float vx = turret->velocity.x;
    ASSERT_GT(vx, 0.01f);
    g->Update(Matrix::Identity);
    // One step on the ground keeps 1 - 2 * 0.05 = 0.9 of the horizontal speed. The check above
    // keeps the divisor away from zero.
    EXPECT_NEAR(turret->velocity.x / vx, 1.0f - 2.0f * kDt, 1e-5f);
    EXPECT_FLOAT_EQ(turret->world.m[13], 0.0f);
    for (int i = 0; i < 200; ++i)
        g->Update(Matrix::Identity);
    for (ModelPart* p : Falling())
        EXPECT_FLOAT_EQ(p->world.m[13], 0.0f) << p->name << " rests on the ground";
}

TEST_F(DebrisTest, AnOwnerHighAboveTheGroundKeepsItsPartsAtItsHeight)
{
    // The ground for debris is the height of the owner's transform, here y = 20, and not the
    // world's zero.
    const Matrix high = Matrix::MakeScaleTranslation(Vector3(1, 1, 1), Vector3(0, 20, 0));
    g->ExplodeParts(high, Vector3(0, 0, -1), 0.0f, 0.0f);
    for (int i = 0; i < 100; ++i)
        g->Update(high);
    for (ModelPart* p : Falling())
        EXPECT_FLOAT_EQ(p->world.m[13], 20.0f) << p->name;
}

TEST_F(DebrisTest, SpreadZeroSendsEveryPartAlongTheDirection)
{
    // Directions need not be unit length: (3, 0, 4) has length 5 and gives (0.6, 0, 0.8). A zero
    // direction cannot be normalized and falls back to -z.
    const struct
    {
        Vector3 direction;
        Vector3 expected;
    } cases[] = {{{0, 1, 0}, {0, 1, 0}}, {{3, 0, 4}, {0.6f, 0, 0.8f}}, {{0, 0, 0}, {0, 0, -1}}};
    for (const auto& c : cases)
    {
        // Fresh parts for each case, so no velocity or exploded flag carries over from the one
        // before.
        g->Reload();
        g->ExplodeParts(Matrix::Identity, c.direction, 5.0f, 0.0f);
        EXPECT_TRUE(g->exploded);
        for (ModelPart* p : g->parts)
        {
            if (!p->currentMesh)
                continue;
            const float speed = p->velocity.Length();
            // The given speed is an upper bound, so parts may leave slower. One that barely moves
            // has no meaningful direction and is left out of the comparison below.
            EXPECT_LE(speed, 5.0f);
            // The direction's quaternion keeps a straight-up forward a few thousandths off the axis.
            if (speed > 1e-3f)
                GomExpectNear(p->velocity / speed, c.expected, 5e-3f);
        }
    }
}

TEST_F(DebrisTest, PartBodiesJoinTheModesWorldAndLeaveItAtRest)
{
    GameMode* mode = new GameMode();
    SetCurrentGameMode(mode);
    mode->CreatePhysicsWorld(nullptr);
    PhysicsWorld* world = mode->GetPhysicsWorld();
    ASSERT_NE(world, nullptr);
    // Counts are compared with this baseline, so objects the mode's world may already hold do not
    // matter.
    const int before = world->GetDynamicsWorld()->getNumCollisionObjects();

    ModelPart* wheel = GomPartNamed(*g, "wheel_l");
    wheel->visible = false; // hidden parts get bodies too
    // A flat mesh (no height) still gets a box.
    Mesh* flat = GomPartNamed(*g, "turret")->currentMesh;
    flat->boundsMax.y = flat->boundsMin.y;
    int withMesh = 0;
    for (ModelPart* p : g->parts)
        withMesh += p->currentMesh ? 1 : 0;

    g->CreatePartBodies(Matrix::Identity, Vector3(0, 1, 0), 50.0f);
    EXPECT_TRUE(g->bodiesCreated);
    EXPECT_NE(wheel->body, nullptr);
    EXPECT_EQ(world->GetDynamicsWorld()->getNumCollisionObjects(), before + withMesh);
    // The flattened turret has a height of 0, yet its box keeps a half extent of about 0.01 in y.
    const PhysicsShape::LocalBounds& box = GomPartNamed(*g, "turret")->bodyShape->GetLocalBounds(true);
    EXPECT_GE(box.halfExtents.y, 0.01f - 1e-4f);
    EXPECT_EQ(wheel->body->GetMass(), 100.0f);

    // Bodies drive their parts; destroying them puts every part back at rest.
    for (int i = 0; i < 5; ++i)
        world->Step(false);
    g->Update(Matrix::Identity);
    g->DestroyPartBodies();
    EXPECT_FALSE(g->bodiesCreated);
    EXPECT_EQ(world->GetDynamicsWorld()->getNumCollisionObjects(), before);
    // At rest, a child's world is its parent's world times its own rest, and a root's world is its
    // rest alone. The parent's current world is used, so a root left displaced fails on its own
    // check.
    auto expectAtRest = [this](const char* when) {
        for (ModelPart* p : g->parts)
        {
            EXPECT_EQ(p->body, nullptr);
            const Matrix expected = p->parent ? Matrix::Multiply(p->parent->world, p->rest) : p->rest;
            for (int i = 0; i < 16; ++i)
                EXPECT_NEAR(p->world.m[i], expected.m[i], 1e-5f) << when << " " << (p->name ? p->name : "");
        }
    };
    expectAtRest("after bodies");
    // Parts moved without bodies come back as well.
    g->ExplodeParts(MakeTranslationMatrix(Vector3(5, 9, 1)), Vector3(1, 0, 0), 3.0f, 1.0f);
    g->Update(Matrix::Identity);
    // No bodies exist at this point, but the call must still undo what ExplodeParts and Update did
    // to the transforms.
    g->DestroyPartBodies();
    expectAtRest("after falling");
    // The current mode is global, so it is cleared before the next test.
    SetCurrentGameMode(nullptr);
}

TEST_F(DebrisTest, EffectPointsAttachReplaceAndDieInOrder)
{
    PConfig* config = PCfgMgr::Register("points.psc");
    // One group gives each system the groupStates[0] entry used below.
    config->groups.PushItem(new PGroup());
    ModelPart* a = GomPartNamed(*g, "wheel_l");
    ModelPart* b = GomPartNamed(*g, "wheel_r");
    ModelPart* c = GomPartNamed(*g, "turret");
    PSystem* first = new PSystem(config, Vector3(0, 1, 0));
    PSystem* second = new PSystem(config, Vector3(0, 1, 0));
    PSystem* third = new PSystem(config, Vector3(0, 1, 0));
    PSystem* replacement = new PSystem(config, Vector3(0, 1, 0));
    g->AttachEffect(a, first);
    g->AttachEffect(b, second);
    g->AttachEffect(c, third);
    EXPECT_TRUE(first->followParent && first->noSpawnInterpolation);
    // Attaching overrides the direction the system was constructed with, (0, 1, 0), with the
    // part's local +z.
    GomExpectNear(first->localDirection, Vector3(0, 0, 1));

    // A second effect on a part replaces the first, which lets go of the model.
    g->AttachEffect(b, replacement);
    EXPECT_EQ(g->effectPoints.Length(), 3);
    EXPECT_EQ(b->effect, replacement);
    EXPECT_EQ(second->parent, nullptr);
    // Replacing a system detaches it without deleting it, so the test still owns it and frees it
    // here.
    delete second;
    EXPECT_EQ(g->effectPoints.Length(), 3) << "the replaced system's death touches nothing";

    // Leftover particles and stopped emission give RestartEffects something to undo: it must clear
    // the count, turn emission on and set the stop timer back to -1.
    third->groupStates[0].remaining = 7;
    third->SetEmitting(false);
    g->RestartEffects();
    EXPECT_TRUE(third->emitting);
    EXPECT_EQ(third->stopTimer, -1.0f);
    EXPECT_EQ(third->groupStates[0].remaining, 0);

    // A death takes out exactly its own point; the others keep their order.
    delete replacement;
    ASSERT_EQ(g->effectPoints.Length(), 2);
    EXPECT_EQ(g->effectPoints[0], a);
    EXPECT_EQ(g->effectPoints[1], c);
    delete first;
    delete third;
}

TEST_F(DebrisTest, CreateEffectsNeedsThePartAndTheConfiguration)
{
    // A configuration file of the effects folder next to the pak.
    std::filesystem::create_directories(folders.root.Path() / "data/FX");
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the file system is reset and scanned.
    std::ofstream(folders.root.Path() / "data/FX/smoke") << "placeholder\n";
    FileSystem::Reset();
    FileSystem::ScanPaks();

    const struct
    {
        const char* effect;
        const char* part;
        // The successful case has to stay last: it hides the turret, and the refused cases expect
        // the turret to be visible.
        bool created;
    } cases[] = {
        {"smoke", "no_such_part", false}, {"missing", "turret", false}, {"../smoke", "turret", false},
        {"smoke", "turret", true},
    };
    for (const auto& c : cases)
    {
        ModelPart* turret = GomPartNamed(*g, "turret");
        const int before = g->effectPoints.Length();
        g->CreateEffects(c.effect, c.part);
        EXPECT_EQ(g->effectPoints.Length(), before + (c.created ? 1 : 0)) << c.effect << " " << c.part;
        EXPECT_EQ(turret->visible, !c.created) << "only an effect point hides its mesh";
        if (!c.created)
            continue;
        PSystem* system = turret->effect;
        ASSERT_NE(system, nullptr);
        EXPECT_FALSE(system->emitting);
        EXPECT_EQ(system->stopTimer, -1.0f);
        EXPECT_TRUE(IsEffectPending(system));
        // The system is already pending from CreateEffects, so adding it again must not produce a
        // second entry.
        AddEffect(system);
        EXPECT_EQ(GetManagedEffectCount(), 1) << "handed over once";
    }
}
