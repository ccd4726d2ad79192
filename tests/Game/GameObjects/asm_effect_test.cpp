/*
 * Exercises the pieces of an assembled tank model on bare objects: its damage, exhaust and track
 * effects, its death motion, its texture names and camouflage values, and its track and outline
 * arithmetic. In the effect tests, emitters are added to an effect, then numbered events, a change
 * of a mesh's look or the ground choose which of them run, and the queue or the current emitter
 * shows the choice. Most tests feed a table of rows to a new object for each row; the track dust
 * test keeps one object, so its rows depend on their order. Tests that depend on random draws seed
 * the generator first, and the global debug flag is put back to false after use.
 */
#include "Game/GameObjects/ObjectModels/TankAsm/AsmDeath.h"
#include "Game/GameObjects/ObjectModels/TankAsm/AsmEffect.h"
#include "Game/GameObjects/ObjectModels/TankAsm/AsmTexBuilder.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPart.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TrackScroll.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/math/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace asm_effect_test
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Adds an emitter at the identity matrix and then fills in the fields that the effects select by.
// A look of 0 is the intact mesh and 1 the damaged one. The effect's list holds the same pointer
// that is returned, so tests can compare it with the queue.
AsmEffect::EffData* Add(AsmEffect& effect, int number, const char* name, AsmMesh* node = nullptr,
                        uint8_t look = 0)
{
    AsmEffect::EffData* e =
        effect.AddEmitter(Matrix::Identity, nullptr, number, 0, Vector3(), Vector3(0.0f, 1.0f, 0.0f));
    e->name = name;
    e->node = node;
    e->look = look;
    return e;
}

// A given number of 0 or more wins over the name, so ph_smoke4 with 0 stays 0. With -1 the digits
// in the name decide, wherever they stand: ph_smoke2_dmg gives 2. A name without digits, an empty
// one or null leaves -1.
TEST(AsmEffect, MarkerNameGivesTheEmitterNumber)
{
    struct Row
    {
        const char* name;
        int given;
        int expected;
    } rows[] = {
        {"ph_smoke2_dmg", -1, 2}, {"ph_smoke", -1, -1}, {"ph_smoke3", -1, 3}, {"ph_effect", 1, 1},
        {"ph_smoke4", 0, 0},      {"7", -1, 7},         {"", -1, -1},         {nullptr, -1, -1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(AsmEffect::NumberFromMarkerName(r.name, r.given), r.expected) << (r.name ? r.name : "null");
}

// Life is divided by the maximum when there is one, and otherwise taken as a fraction already. 50
// of 100 gives 0.5, between the thresholds 0.3 and 0.8, so it smokes; 0.25 burns; 90 of 100 does
// neither, and nor does a bare 40. Zero, negative and NaN life also show nothing.
TEST(AsmEffectDamage, HealthChoosesSmokeOrFire)
{
    struct Row
    {
        float maxLife;
        float life;
        bool smoke;
        bool fire;
    } rows[] = {
        {0.0f, 0.5f, true, false},   {0.0f, 0.25f, false, true}, {100.0f, 50.0f, true, false},
        {100.0f, 90.0f, false, false}, {0.0f, 40.0f, false, false}, {0.0f, 0.0f, false, false},
        {0.0f, -3.0f, false, false}, {0.0f, kNaN, false, false},
    };
    DebugEffectsFlag = false;
    for (const Row& r : rows)
    {
        AsmEffectDamage effect(nullptr);
        // The constructor draws the thresholds at random, so they are fixed here to make the rows
        // exact.
        effect.smokeThreshold = 0.8f;
        effect.fireThreshold = 0.3f;
        AsmEffect::EffData* smoke = Add(effect, kAsmDamageSmoke, "ph_effect");
        AsmEffect::EffData* fire = Add(effect, kAsmDamageFire, "ph_effect");
        // Event 13 carries the maximum life and event 12 the life; both have to be in before the
        // rules are applied.
        effect.HandleEvent(13, r.maxLife);
        effect.HandleEvent(12, r.life);
        effect.ApplyHealthRules();
        EXPECT_EQ(effect.GetQueue().Contains(smoke), r.smoke) << r.life;
        EXPECT_EQ(effect.GetQueue().Contains(fire), r.fire) << r.life;
    }
}

// The two ranges do not meet: fire starts below 0.35 at the latest and smoke at 0.7 or above.
// Whatever is drawn, a tank losing health smokes before it burns.
TEST(AsmEffectDamage, ThresholdsFallInTheirRanges)
{
    SeedGlobalRandom(53);
    for (int i = 0; i < 200; ++i)
    {
        AsmEffectDamage effect(nullptr);
        EXPECT_GE(effect.smokeThreshold, 0.7f);
        EXPECT_LT(effect.smokeThreshold, 0.9f);
        EXPECT_GE(effect.fireThreshold, 0.2f);
        EXPECT_LT(effect.fireThreshold, 0.35f);
        EXPECT_EQ(effect.GetKind(), kAsmEffectDamage);
    }
}

// Normally only markers on the mesh that was hit are wanted. A turret part or the debug flag
// widens this to markers on other meshes.
TEST(AsmEffectDamage, MeshDamageWantsTheNodesMarkers)
{
    AsmMesh hit, other;
    struct Row
    {
        bool turret;
        bool debug;
        bool otherWanted;
    } rows[] = {{false, false, false}, {true, false, true}, {false, true, true}};
    for (const Row& r : rows)
    {
        DebugEffectsFlag = r.debug;
        AsmEffectDamage effect(nullptr);
        effect.turretPart = r.turret;
        AsmEffect::EffData* onHit = Add(effect, kAsmDamageFire, "a", &hit, 1);
        AsmEffect::EffData* onOther = Add(effect, kAsmDamageFire, "b", &other, 1);
        AsmEffect::EffData* intact = Add(effect, kAsmDamageFire, "c", &hit, 0);
        // Queued by hand first, so that the check below shows it being removed and not merely left
        // out.
        effect.AddToQueue(intact);
        effect.OnMeshDamage(1, &hit);
        EXPECT_TRUE(onHit->wanted);
        EXPECT_EQ(onOther->wanted, r.otherWanted);
        EXPECT_FALSE(effect.GetQueue().Contains(intact)); // the intact look's marker gives way
    }
    // The flag is global; left set, it would change which markers later tests find wanted.
    DebugEffectsFlag = false;
}

TEST(AsmEffect, LimitEmitterNodesKeepsWholeMarkers)
{
    // Each pick draws from the not yet visited tail, so a repeated name can leave fewer markers than asked.
    struct Row
    {
        int limit;
        int most;
    } rows[] = {{0, 0}, {-1, 0}, {1, 1}, {2, 2}, {3, 3}, {10, 3}};
    SeedGlobalRandom(7);
    for (const Row& r : rows)
        for (int round = 0; round < 30; ++round)
        {
            AsmEffect effect(nullptr);
            // Two emitters share the name a, so the four emitters make three markers. That is why
            // a limit of 10 can keep at most 3.
            Add(effect, 0, "a");
            Add(effect, 1, "a");
            Add(effect, 0, "b");
            Add(effect, 0, "c");
            const int kept = effect.LimitEmitterNodes(r.limit);
            EXPECT_LE(kept, r.most);
            if (r.limit > 0)
            {
                EXPECT_GE(kept, 1);
            }
            if (r.limit < 0)
            {
                EXPECT_EQ(effect.GetEmitters().count, 4); // a negative limit keeps all
                continue;
            }
            int withA = 0;
            for (int i = 0; i < effect.GetEmitters().count; ++i)
                withA += effect.GetEmitters()[i]->name[0] == 'a';
            // Counts distinct names: the emitters named a count once together, the others once
            // each. If a, a and b are left, this is 3 - 2 + 1 = 2.
            const int names = effect.GetEmitters().count - withA + (withA > 0);
            EXPECT_EQ(names, kept) << r.limit;
            EXPECT_TRUE(withA == 0 || withA == 2); // a marker's emitters go or stay together
        }
}

TEST(AsmEffect, QueueHasNoDuplicatesAndSortOrdersByNumber)
{
    AsmEffect effect(nullptr);
    AsmEffect::EffData* e2 = Add(effect, 2, "x");
    Add(effect, 0, "y");
    Add(effect, 1, "z");
    // A second add of the same emitter and a null are both ignored, which leaves one entry.
    effect.AddToQueue(e2);
    effect.AddToQueue(e2);
    effect.AddToQueue(nullptr);
    EXPECT_EQ(effect.GetQueue().count, 1);
    effect.SortByNumber();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(effect.GetEmitters()[i]->number, i);
    // Removal also takes the emitter out of the queue and clears its wanted flag. The flag is read
    // through the old pointer, so the object has to survive the call.
    effect.RemoveEmitter(e2);
    EXPECT_EQ(effect.GetQueue().count, 0);
    EXPECT_FALSE(e2->wanted);
}

// Event 16 carries the tank class as a float. Classes outside 1 to 7 get a factor of 0, and so
// does NaN, which equals no class.
TEST(AsmEffectExhaust, TankClassSetsTheFactor)
{
    struct Row
    {
        float tankClass;
        float factor;
    } rows[] = {{1, 0.5f}, {2, 0.75f}, {5, 0.75f}, {3, 0.85f}, {6, 0.85f},
                {4, 1.0f}, {7, 1.0f},  {0, 0.0f},  {9, 0.0f},  {kNaN, 0.0f}};
    for (const Row& r : rows)
    {
        AsmEffectExhaust effect(nullptr);
        effect.HandleEvent(16, r.tankClass);
        EXPECT_FLOAT_EQ(effect.classFactor, r.factor) << r.tankClass;
        EXPECT_FLOAT_EQ(effect.idleFactor, 0.1f);
    }
}

// With r = value / maximum, the moving rows fit particles = 1 - 0.9 * sqrt(r) and time = 1 + 1.5 *
// r. For r = 0.25 that is 1 - 0.45 = 0.55 and 1 + 0.375 = 1.375. Below speed 1 the result is the
// same as for r = 1, whatever the value.
TEST(AsmEffectExhaust, EngineStateDrivesTheSmoke)
{
    struct Row
    {
        float speed;
        float value;
        float maxValue;
        float particles;
        float time;
    } rows[] = {
        {0.5f, 100.0f, 100.0f, 0.1f, 2.5f},  // idle below speed 1
        {5.0f, 0.0f, 100.0f, 1.0f, 1.0f},    // class 4, no throttle
        {5.0f, 100.0f, 100.0f, 0.1f, 2.5f},  // full throttle
        {5.0f, 25.0f, 100.0f, 0.55f, 1.375f}, // sqrt(0.25) = 0.5
        {5.0f, 0.25f, 0.0f, 0.55f, 1.375f},  // no maximum: divided by 1
    };
    for (const Row& r : rows)
    {
        AsmEffectExhaust effect(nullptr);
        // Class 4 has a factor of 1, so the expected numbers are not scaled by the class.
        effect.HandleEvent(16, 4.0f);
        effect.HandleEvent(9, r.speed);
        effect.HandleEvent(14, r.value);
        effect.HandleEvent(15, r.maxValue);
        EXPECT_NEAR(effect.CurrentParticleFactor(), r.particles, 1e-5f);
        EXPECT_NEAR(effect.CurrentTimeFactor(), r.time, 1e-5f);
    }
}

TEST(AsmEffectExhaust, OnlyTheNewLooksMarkerRuns)
{
    AsmMesh node;
    AsmEffectExhaust effect(nullptr);
    // Both markers have the same number and sit on the same node, so only the look tells them
    // apart.
    AsmEffect::EffData* intact = Add(effect, 1, "ph_smoke1", &node, 0);
    AsmEffect::EffData* damaged = Add(effect, 1, "ph_smoke1_dmg", &node, 1);
    effect.SortByNumber();
    effect.QueueCurrent();
    ASSERT_TRUE(effect.GetQueue().Contains(intact));
    // Changing the look swaps the two in the queue in one call; the second call, with look 0,
    // shows that the swap also works backwards.
    effect.OnMeshDamage(1, &node);
    EXPECT_TRUE(effect.GetQueue().Contains(damaged));
    EXPECT_TRUE(damaged->wanted);
    EXPECT_FALSE(effect.GetQueue().Contains(intact));
    effect.OnMeshDamage(0, &node);
    EXPECT_TRUE(effect.GetQueue().Contains(intact));
    EXPECT_FALSE(effect.GetQueue().Contains(damaged));
}

TEST(TrackScroll, WheelAnglesStayInOneTurn)
{
    const float twoPi = 6.28318530718f;
    struct Row
    {
        float from;
        float delta;
        float expected;
    } rows[] = {
        {6.0f, 0.5f, 6.5f - twoPi}, {0.2f, -0.5f, twoPi - 0.3f}, {1.0f, kNaN, 1.0f}, {1.0f, kInf, 1.0f},
        {0.0f, 100.0f * 0.025f, 2.5f},
    };
    for (const Row& r : rows)
        EXPECT_NEAR(AddWheelAngle(r.from, r.delta), r.expected, 1e-4f) << r.from << " + " << r.delta;
    // Floats near 3e8 are 32 apart, more than a whole turn, so no exact angle can be expected
    // here, only one in range.
    const float big = AddWheelAngle(0.0f, 3e8f);
    EXPECT_GE(big, 0.0f);
    EXPECT_LT(big, twoPi);
}
// Compares all 16 elements with an absolute tolerance, because matrices reached by different
// sequences of rotations differ in their last bits.
bool Near(const Matrix& a, const Matrix& b, float eps)
{
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a.m[i] - b.m[i]) > eps)
            return false;
    return true;
}

// The part turns only in the row that is started and has no physics. The spins are drawn between
// -5 and 5.
TEST(AsmDeath, TumblesOnlyOnceStartedAndWithoutPhysics)
{
    SeedGlobalRandom(3);
    struct Row
    {
        bool start;
        bool physics;
        bool moves;
    } rows[] = {{false, false, false}, {true, false, true}, {true, true, false}};
    const Matrix placed = Matrix::MakeRotationY(0.3f);
    for (const Row& r : rows)
    {
        TankAsmPart part(TankAsmPartKind::Turret, nullptr, Matrix::Identity, Matrix::Identity, false);
        // Slot 1 gets a matrix other than the identity, so the test also shows that the tumble is
        // added to the part's placement and does not replace it.
        part.SetMatrix(1, placed);
        AsmDeath death;
        death.Init(&part);
        death.physics = r.physics;
        if (r.start)
            death.Start();
        EXPECT_EQ(death.active, r.start);
        EXPECT_GE(death.spinX, -5.0f);
        EXPECT_LT(death.spinX, 5.0f);
        death.Update(0.016f);
        const Matrix once = *part.GetMatrixPtr(1);
        EXPECT_EQ(!Near(once, placed, 1e-6f), r.moves);
        death.Update(0.016f);
        if (r.moves) // the same small turn every frame
        {
            Matrix twice = once;
            // The spins are degrees per update: the step of 0.016 does not enter the angle. The
            // turn in rows 1 and 2 comes before the one in rows 0 and 1, and swapping them would
            // give another matrix.
            AsmRotateRows(twice, 1, 2, death.spinX * 0.017453292519943f);
            AsmRotateRows(twice, 0, 1, death.spinZ * 0.017453292519943f);
            EXPECT_TRUE(Near(*part.GetMatrixPtr(1), twice, 1e-5f));
        }
        EXPECT_EQ(death.body, nullptr); // no game mode: nothing to fly in
        death.Reset();
        EXPECT_FALSE(death.dying);
    }
}

// A name counts if it contains wheel_ at any place, as left_wheel_2 does, but not if wheel_logic
// is what follows. Null and names without that text do not count.
TEST(AsmDeathTracks, OnlyRoadWheelsTiltAndResetRestoresThem)
{
    struct Row
    {
        const char* name;
        bool wheel;
    } rows[] = {{"wheel_3", true},       {"wheel_logic1", false}, {"wheel_logic", false}, {"left_wheel_2", true},
                {"body", false},         {nullptr, false},        {"wheel_", true}};
    for (const Row& r : rows)
        EXPECT_EQ(AsmDeathTracks::IsDeathWheelName(r.name), r.wheel) << (r.name ? r.name : "null");

    SeedGlobalRandom(11);
    AsmDeathTracks death;
    // There is no model to collect wheels from, so they are added by hand below.
    death.Init(nullptr);
    AsmMesh a, b;
    const Matrix ma = Matrix::MakeRotationX(1.1f);
    Matrix mb = Matrix::Identity;
    // The second wheel has an offset, so the reset is checked for position as well as for
    // rotation.
    mb.SetTranslation(Vector3(1.0f, 2.0f, 3.0f));
    death.AddWheel(&a, ma);
    death.AddWheel(&b, mb);
    death.Start();
    EXPECT_TRUE(death.active);
    for (int i = 0; i < death.GetWheels().count; ++i)
    {
        const AsmDeathTracks::TrackData* w = death.GetWheels()[i];
        // The limits are 20 degrees about y and 10 about z. 0.0175 is pi / 180 rounded up, which
        // leaves a little room for rounding.
        EXPECT_LE(std::fabs(w->angleY), 20.0f * 0.0175f);
        EXPECT_LE(std::fabs(w->angleZ), 10.0f * 0.0175f);
    }
    EXPECT_FALSE(Near(death.GetWheels()[0]->matrix, ma, 1e-6f));
    death.Reset();
    EXPECT_FALSE(death.active);
    EXPECT_TRUE(Near(death.GetWheels()[0]->matrix, ma, 1e-5f));
    EXPECT_TRUE(Near(death.GetWheels()[1]->matrix, mb, 1e-5f));
}
// The suffix replaces everything from the last underscore on: a_b_c.tga becomes a_b_D.tga. Without
// an underscore it is appended to the whole name, extension included, which gives hull.tga_D.tga.
// A null name or suffix returns false and leaves an empty string.
TEST(AsmTexBuilder, TextureNamesAndCamouflageSize)
{
    struct NameRow
    {
        const char* name;
        const char* suffix;
        bool ok;
        const char* expected;
    } names[] = {
        {"hull.tga", "_D.tga", true, "hull.tga_D.tga"}, {"hull_D.tga", "_N.tga", true, "hull_N.tga"},
        {"a_b_c.tga", "_D.tga", true, "a_b_D.tga"},     {"_x", "_D.tga", true, "_D.tga"},
        {nullptr, "_D.tga", false, ""},                 {"hull", nullptr, false, ""},
    };
    char out[AsmTexBuilder::kMaxTextureName + 1];
    for (const NameRow& r : names)
    {
        EXPECT_EQ(AsmTexBuilder::MakeTextureFileName(r.name, r.suffix, out, sizeof(out)), r.ok);
        EXPECT_STREQ(out, r.expected);
    }
    // Three characters below the limit, with no underscore, plus the six of the suffix is three
    // over the limit, so the name is refused and not cut short.
    const std::string longName(AsmTexBuilder::kMaxTextureName - 3, 'x');
    EXPECT_FALSE(AsmTexBuilder::MakeTextureFileName(longName.c_str(), "_D.tga", out, sizeof(out)));
    char small[8];
    // hull.tga_D.tga needs 14 characters and a terminator, more than the 8 bytes given.
    EXPECT_FALSE(AsmTexBuilder::MakeTextureFileName("hull.tga", "_D.tga", small, sizeof(small)));

    // A size already set is kept. Otherwise 1024 is halved once per reduction step: 2 steps give
    // 256. A reduction of 40 stops at 1, and a negative one counts as 0.
    struct SizeRow
    {
        int current;
        int reduction;
        int size;
    } sizes[] = {{0, 0, 1024}, {0, 1, 512}, {0, 2, 256}, {256, 0, 256}, {0, 40, 1}, {0, -3, 1024}};
    for (const SizeRow& r : sizes)
        EXPECT_EQ(AsmTexBuilder::CamouflageSize(r.current, r.reduction), r.size) << r.reduction;
}
// Each mesh gets its own entry, which holds the index of a texture shared by name. Three usable
// meshes with two names therefore make three mesh entries and two textures.
TEST(AsmTexBuilder, NodesNamingOneFileShareItsEntry)
{
    AsmTexBuilder builder;
    AsmMesh a, b, c;
    builder.AddMesh(&a, "m/hull_D.tga");
    builder.AddMesh(&b, "m/turret_D.tga");
    builder.AddMesh(&c, "m/hull_D.tga");
    // A null mesh, a null name and a name one character over the limit add nothing to either list.
    builder.AddMesh(nullptr, "m/x_D.tga");
    builder.AddMesh(&a, nullptr);
    builder.AddMesh(&a, std::string(AsmTexBuilder::kMaxTextureName + 1, 'x').c_str());
    ASSERT_EQ(builder.GetTextures().Length(), 2);
    ASSERT_EQ(builder.GetMeshes().Length(), 3);
    EXPECT_EQ(builder.GetMeshes()[0].texture, builder.GetMeshes()[2].texture);
    EXPECT_NE(builder.GetMeshes()[0].texture, builder.GetMeshes()[1].texture);
    EXPECT_EQ(builder.FindTexture("m/turret_D.tga"), 1);
    EXPECT_EQ(builder.FindTexture("M/TURRET_D.TGA"), -1) << "names compare exactly";
    EXPECT_FALSE(builder.BuildAtlas()) << "no indexer to fill";
    builder.Build(true);
    EXPECT_EQ(builder.GetCamouflage(), nullptr);
    builder.Clear();
    EXPECT_EQ(builder.GetTextures().Length(), 0);
    EXPECT_EQ(builder.GetMeshes().Length(), 0);
}
TEST(TankAsmModel, BatchScrollAndOutlineScale)
{
    struct ScrollRow
    {
        float dx;
        float dy;
        float u;
        float v;
    } scrolls[] = {{4.2f, -0.3f, 0.05f, 0.925f}, {kNaN, kInf, 0.0f, 0.0f}, {-4.0f, 400.0f, 0.0f, 0.0f}};
    for (const ScrollRow& r : scrolls)
    {
        TankAsmModel model;
        model.ScrollTracks(r.dx, r.dy);
        EXPECT_NEAR(model.GetTrackScrollU(), r.u, 1e-4f);
        EXPECT_NEAR(model.GetTrackScrollV(), r.v, 1e-4f);
    }
    // With width 0 the scale grows with distance, 1.1 at 100, and is held between 1.01 and 1.25. A
    // negative distance or a NaN field of view ends at the lower bound, an infinite distance at
    // the upper one.
    struct OutlineRow
    {
        float width;
        float fov;
        float distance;
        float scale;
    } outlines[] = {{0.0f, 1.0471976f, 0.0f, 1.01f},   {0.0f, 1.0471976f, 1e9f, 1.25f},
                    {0.0f, 1.0471976f, 100.0f, 1.1f}, {0.0f, 1.0471976f, -50.0f, 1.01f},
                    {0.0f, kNaN, 10.0f, 1.01f},       {0.0f, 1.0471976f, kInf, 1.25f}};
    for (const OutlineRow& r : outlines)
        EXPECT_NEAR(TankAsmModel::OutlineScale(r.width, r.fov, r.distance), r.scale, 1e-5f) << r.distance;
    // Scaling about a centre c needs the translation c * (1 - scale): 10 * -0.1 = -1 and -4 * -0.1
    // = 0.4. The centre itself then stays in place, since 10 * 1.1 - 1 = 10.
    const Matrix m = TankAsmModel::OutlineMatrix(Vector3(10.0f, 0.0f, -4.0f), 1.1f);
    EXPECT_NEAR(m.m[0], 1.1f, 1e-6f);
    EXPECT_NEAR(m.GetTranslation().x, -1.0f, 1e-5f);
    EXPECT_NEAR(m.GetTranslation().z, 0.4f, 1e-5f);
}

TEST(TankAsmModel, DamageBudgetFavoursNoPartBeyondItsCap)
{
    // Ten markers on each part and a budget of 12: body at most 6, turret at most 4, the rest what is left.
    struct Row
    {
        int category;
        int cap;
    } rows[] = {{1, 6}, {2, 4}, {5, 12}, {6, 12}};
    const char* names[10] = {"m0", "m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8", "m9"};
    SeedGlobalRandom(12);
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        // One budget runs through all four categories in the order of the rows. Body and turret
        // can take at most 6 + 4 = 10 of it, so at least 2 are left for the parts after them.
        int budget = 12;
        int spent = 0;
        for (const Row& r : rows)
        {
            AsmEffectDamage damage(nullptr);
            AsmEffectExhaust exhaust(nullptr);
            for (const char* name : names)
            {
                Add(damage, kAsmDamageFire, name);
                // The exhaust gets the same ten names, so the trimming has to go by the kind of
                // effect and not by the marker's name.
                Add(exhaust, 1, name);
            }
            Array<AsmEffect*> effects;
            effects.Add(&damage);
            effects.Add(&exhaust);
            const int before = budget;
            // The budget is passed by reference and lowered by the number of markers kept, which
            // is what the next category has to work with.
            TankAsmModel::LimitDamageEffects(r.category, budget, effects);
            const int kept = damage.GetEmitters().count;
            EXPECT_LE(kept, r.cap < before ? r.cap : before);
            EXPECT_EQ(before - budget, kept);
            EXPECT_EQ(exhaust.GetEmitters().count, 10); // only damage effects are trimmed
            spent += before - budget;
        }
        EXPECT_LE(spent, 12);
        EXPECT_GE(budget, 0);
    }
}
TEST(AsmTexBuilder, CamouflageConstantsFollowThePaintSeed)
{
    float colours[15];
    // All fifteen values differ, so a colour copied to the wrong place would be noticed.
    for (int i = 0; i < 15; ++i)
        colours[i] = static_cast<float>(i) / 15.0f;
    float a[44], b[44], c[44];
    Random r1(5), r2(5), r3(6);
    AsmTexBuilder::MakeCamouflageConstants(r1, colours, a);
    AsmTexBuilder::MakeCamouflageConstants(r2, colours, b);
    AsmTexBuilder::MakeCamouflageConstants(r3, colours, c);
    bool differs = false;
    for (int i = 0; i < 44; ++i)
    {
        EXPECT_EQ(a[i], b[i]) << i; // one seed, one pattern
        differs = differs || a[i] != c[i];
    }
    EXPECT_TRUE(differs);
    // The colours come as three floats each and are spread into groups of four, so the second
    // colour starts at index 4 of the output and at index 3 of the input.
    EXPECT_FLOAT_EQ(a[4], colours[3]);
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_GE(a[20 + k], 0.25f);
        EXPECT_LE(a[20 + k], 0.7f);
        // Each upper value lies 0.02 to 0.06 above its lower one; the extra 0.0001 on both sides
        // allows for float rounding in the subtraction.
        EXPECT_GE(a[24 + k] - a[20 + k], 0.0199f);
        EXPECT_LE(a[24 + k] - a[20 + k], 0.0601f);
    }
    EXPECT_GE(a[31], 16.0f);
    EXPECT_LE(a[31], 80.0f);
}
// A marker is a mesh whose name matches the pattern and whose parent is one of a node's two
// variants. The parent decides the look: ph_effect hangs under the intact mesh and gives 0,
// ph_smoke2_dmg under the damaged one and gives 1. A pattern that matches nothing returns false
// and adds no emitter.
TEST(AsmEffect, MarkersUnderEitherLookOfANodeGetEmitters)
{
    char base[] = "base_c", dmg[] = "base_c_dmg", fx[] = "ph_effect", smoke[] = "ph_smoke2_dmg", loose[] = "ph_effect_x";
    Mesh meshes[5];
    meshes[0].name = base;
    meshes[1].name = dmg;
    meshes[2].name = fx;
    meshes[2].parent = &meshes[0];
    meshes[3].name = smoke;
    meshes[3].parent = &meshes[1];
    // This name matches the ph_effect pattern too, so the first row's count of one depends on the
    // missing parent being noticed.
    meshes[4].name = loose; // no parent: not a marker
    Model model;
    model.meshes = meshes;
    model.meshCount = 5;
    AsmMesh node;
    node.variants[0][0] = &meshes[0];
    // The second index is the look, so both meshes belong to the same node.
    node.variants[0][1] = &meshes[1];
    Array<AsmMesh*> nodes;
    nodes.Add(&node);
    struct Row
    {
        const char* pattern;
        int number;
        int emitters;
        int look;
        int expectedNumber;
    } rows[] = {{"ph_effect", 2, 1, 0, 2}, {"ph_smoke", -1, 1, 1, 2}, {"ph_none", 0, 0, 0, 0}};
    for (const Row& r : rows)
    {
        AsmEffect effect(nullptr);
        EXPECT_EQ(effect.AddEmittersAtNodes(&model, nodes, r.pattern, nullptr, r.number, 1, Vector3(),
                                            Vector3(0.0f, 1.0f, 0.0f)),
                  r.emitters > 0);
        ASSERT_EQ(effect.GetEmitters().count, r.emitters) << r.pattern;
        if (r.emitters)
        {
            EXPECT_EQ(effect.GetEmitters()[0]->look, r.look);
            EXPECT_EQ(effect.GetEmitters()[0]->number, r.expectedNumber);
            EXPECT_EQ(effect.GetEmitters()[0]->node, &node);
        }
    }
    // The meshes are a local array that the model only borrows, so it has to let go of them before
    // its destructor runs.
    model.meshes = nullptr;
    model.meshCount = 0;
}
} // namespace asm_effect_test

// The tracks' dust follows the ground under both contact groups of a side; water shows the bow wave; a side
// in the air keeps what it shows; a system still fading keeps its emitter from being used again.
TEST(AsmEffectTracks, TheGroundUnderEachSideChoosesItsEmitter)
{
    // The position in this list is the surface kind. Only kinds 0 to 2 have a name; the other nine
    // slots are null and make no emitters.
    const char* effects[12] = {"dust_sand.psc", "dust_grass.psc", "dust_mud.psc"};
    AsmEffectTracks tracks(nullptr, effects, false);
    EXPECT_EQ(tracks.GetKind(), kAsmEffectTracks);
    // Three dust emitters for each of the two sides, and one bow wave for each side.
    EXPECT_EQ(tracks.GetEmitters().Length(), 3 * 2 + 2);
    enum Want
    {
        kNone,
        kSand,
        kGrass,
        kMud,
        kWave,
        kSame
    };
    struct Row
    {
        const char* what;
        // Groups 0 and 1 belong to the left side, 2 and 3 to the right. Both groups of a side have
        // to touch the ground and agree on the kind before its dust is shown.
        bool contact[4];
        int surface[4];
        float height[4];
        Want left, right;
    } rows[] = {
        {"sand both sides", {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 1}, kSand, kSand},
        {"left on two kinds, right on mud", {1, 1, 1, 1}, {0, 1, 2, 2}, {1, 1, 1, 1}, kNone, kMud},
        {"left in the air keeps none, right kind 5 has no effect", {1, 0, 1, 1}, {1, 1, 5, 5}, {1, 1, 1, 1}, kSame, kNone},
        {"right in water", {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 0, -0.5f}, kGrass, kWave},
    };
    // What the row before left on each side, for rows that expect no change. The tracks object is
    // not rebuilt between rows, so moving a row changes what the next ones should expect.
    const AsmEffect::EffData* previous[2] = {};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        AsmTrackGround ground;
        for (int k = 0; k < 4; ++k)
        {
            ground.contact[k] = r.contact[k];
            ground.surface[k] = r.surface[k];
            ground.height[k] = r.height[k];
        }
        tracks.ApplyGround(ground);
        const Want wants[2] = {r.left, r.right};
        for (int side = 0; side < 2; ++side)
        {
            const AsmEffect::EffData* expected = nullptr;
            switch (wants[side])
            {
            case kNone: break;
            case kSand: expected = tracks.dust[side][0]; break;
            case kGrass: expected = tracks.dust[side][1]; break;
            case kMud: expected = tracks.dust[side][2]; break;
            case kWave: expected = tracks.bowWave[side]; break;
            case kSame: expected = previous[side]; break;
            }
            EXPECT_EQ(tracks.current[side], expected) << side;
            previous[side] = tracks.current[side];
        }
    }
    // Sand still fading on the left: grass stays until that system has ended.
    AsmTrackGround sand;
    for (int k = 0; k < 4; ++k)
    {
        sand.contact[k] = true;
        sand.surface[k] = 0;
    }
    // The last row left grass on the left side, which is the state this part starts from.
    AsmEffect::EffData* sandLeft = tracks.dust[0][0];
    sandLeft->system = reinterpret_cast<PSystem*>(&sand); // stands for a running system; never called here
    tracks.ApplyGround(sand);
    EXPECT_EQ(tracks.current[0], tracks.dust[0][1]);
    // With the system gone the emitter is free again, so the same ground now switches the side to
    // sand.
    sandLeft->system = nullptr;
    tracks.ApplyGround(sand);
    EXPECT_EQ(tracks.current[0], sandLeft);

    // Placed behind the belt when driving forward, in front and turned round when reversing; not moved slower
    // than the dust speed.
    tracks.beltPosition[0] = Vector3(-1.5f, 0.0f, 0.0f);
    tracks.groundOffset = -0.5f;
    tracks.halfLength = 2.0f;
    sand.forward = Vector3(0.0f, 0.0f, -1.0f);
    const struct
    {
        float speed;
        float vz;
        float z;
    } moves[] = {{5.0f, -1.0f, -1.4f}, {5.0f, 1.0f, 1.4f}, {2.0f, -1.0f, 1.4f}};
    // The rows build on each other. Moving along the forward vector puts the emitter at z -1.4,
    // moving against it at 1.4. The third row would give -1.4 again, but speed 2 is too slow to
    // move it, so 1.4 from the second row stays.
    for (const auto& m : moves)
    {
        // The speed is passed as negative for both directions, yet the placement changes, so the
        // side it goes to has to come from the velocity against the forward vector.
        tracks.HandleEvent(8, -m.speed);
        sand.velocity = Vector3(0.0f, 0.0f, m.vz);
        tracks.ApplyGround(sand);
        const Matrix& at = tracks.current[0]->offset;
        EXPECT_NEAR(at.m[12], -1.8f, 1e-5f);
        EXPECT_NEAR(at.m[13], -0.5f, 1e-5f);
        EXPECT_NEAR(at.m[14], m.z, 1e-5f) << m.speed << " " << m.vz;
    }

    // With the last argument true no dust emitters are made, and only the two bow waves remain.
    AsmEffectTracks skirted(nullptr, effects, true);
    EXPECT_EQ(skirted.GetEmitters().Length(), 2);
}
