// The game mode's side of shots: impact effects, damage to enemies, environment objects near the impact,
// the weapon-hit message, tree hits, and the damage record's wire form.
#include "tests/GameObjects/ShotsFixture.h"

#include "SDK/GameMode/DamageRecord.h"
#include "SDK/GameMode/WeaponMessages.h"
#include "SDK/GameObjects/Weapon/ImpactRecord.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/GroundAssets/ProceduralForest/ProceduralForest.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/utils/DataBuffer.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Counts the splashes that reach a prop, so a test can tell one in range from one out of range.
class CountingEnvObject : public EnvObject
{
public:
    void OnSplash(const Vector3&, Weapon*) override { ++splashes; }
    int splashes = 0;
};
} // namespace

// Particle configurations and managed effects are shared by the whole program. Both are emptied
// before and after each test, so an effect count belongs to that test alone. The base fixture
// supplies the mode, its physics world and the helpers for objects and boxes.
class ImpactsTest : public ShotsTest
{
protected:
    void SetUp() override
    {
        ShotsTest::SetUp();
        PCfgMgr::Reset();
        DeleteAllEffects();
    }
    void TearDown() override
    {
        DeleteAllEffects();
        PCfgMgr::Reset();
        ShotsTest::TearDown();
    }
    // A ray from above straight down onto p, as the impact of weapon's shot.
    ImpactRecord ImpactAt(ShotWeapon& weapon, const Vector3& p)
    {
        PhysicsCollisionInfo ray;
        // The ray runs from 20 above p to 20 below and takes what it meets first. Over one of the
        // boxes used here, centred at y = 1, that is the top at y = 2.
        mode->GetPhysicsWorld()->RayTest(p + Vector3(0, 20, 0), p - Vector3(0, 20, 0), ray, 0x7FFF);
        ImpactRecord impact;
        impact.Fill(&weapon, ray);
        return impact;
    }
};

TEST_F(ImpactsTest, EffectNameFollowsWhatWasHitAndTheShootersOwnBodyGetsNone)
{
    // Only the water effect exists: an effect appears exactly when that name is chosen.
    PCfgMgr::Register("missile_explode_water.psc");
    ShotWeapon weapon;
    GameObject* shooter = AddObject(1, Vector3(10, 0, 0));
    weapon.SetOwner(shooter);
    AddBox(shooter, Vector3(10, 1, 0), 1.0f);
    GameObject* other = AddObject(2, Vector3(20, 0, 0));
    AddBox(other, Vector3(20, 1, 0), 1.0f);
    struct Case
    {
        Vector3 at;
        // The first point has no box above it and gets the water effect. The second hits another
        // object, whose effect name is not registered, and the third hits the shooter's own body,
        // so both give 0.
        int effects;
    } cases[] = {{Vector3(0, 0, 0), 1}, {Vector3(20, 0, 0), 0}, {Vector3(10, 0, 0), 0}};
    for (const Case& c : cases)
    {
        DeleteAllEffects();
        ImpactRecord impact = ImpactAt(weapon, c.at);
        mode->SpawnImpactEffect(impact);
        EXPECT_EQ(GetManagedEffectCount(), c.effects) << c.at.x;
    }
    // With the smoke configured too, the shooter's own body still gets none.
    PCfgMgr::Register("smoke_light.psc");
    DeleteAllEffects();
    ImpactRecord own = ImpactAt(weapon, Vector3(10, 0, 0));
    // With only the water effect registered, a count of 0 could mean that another name was chosen
    // and not found. Registering the smoke rules that out for this name.
    mode->SpawnImpactEffect(own);
    EXPECT_EQ(GetManagedEffectCount(), 0);
}

TEST_F(ImpactsTest, ImpactDamagesEnemiesOnlyHitsNearbyEnvObjectsAndSendsTheWeaponHit)
{
    ShotWeapon weapon;
    GameObject* shooter = AddObject(1, Vector3(0, 0, 40));
    weapon.SetOwner(shooter);
    GameObject* enemy = AddObject(2, Vector3(0, 0, 0));
    enemy->SetLife(100.0f);
    AddBox(enemy, Vector3(0, 1, 0), 1.0f);
    GameObject* ally = AddObject(1, Vector3(10, 0, 0));
    ally->SetLife(100.0f);
    AddBox(ally, Vector3(10, 1, 0), 1.0f);

    EnvObjects* env = new EnvObjects();
    // Four by four cells of 32, starting at -64, cover -64 to 64 on both axes.
    ASSERT_TRUE(env->SetGrid(-64.0f, -64.0f, 32.0f, 4));
    // Only props that can be destroyed and whose model has a collision shape take a splash.
    EnvModelGeneric model;
    model.collisionShape = PhysicsShape::CreateOffsetBox(Vector3(1, 1, 1), Vector3(0, 1, 0));
    CountingEnvObject near, far;
    for (CountingEnvObject* prop : {&near, &far})
    {
        prop->SetModel(&model);
        prop->SetDestroyKind(EnvObjectDestroyFallImpulse);
    }
    near.SetPosition(Vector3(3, 0, 3));
    far.SetPosition(Vector3(-25, 0, -25));
    const int cell = env->CellIndexAt(Vector3(0, 0, 0));
    // Both props are put in the cell of the impact, although far stands at (-25, -25). So it is
    // the distance that spares it: near is about 4.2 away, far about 35.
    ASSERT_TRUE(env->RegisterInCell(&near, cell));
    ASSERT_TRUE(env->RegisterInCell(&far, cell));
    mode->SetEnvModel(env);

    float seenDistance = -1.0f;
    const ImpactRecord* seenRecord = nullptr;
    // The cast relies on the log passing on only messages with id 10005. The results are copied
    // into locals, so the test can check them after the call.
    ShotMessageLog log(10005, [&](Message* m) {
        auto* hit = static_cast<Message_WeaponHit*>(m);
        seenDistance = hit->shotDistance;
        seenRecord = hit->hitRecord;
        EXPECT_EQ(hit->weapon, &weapon);
        EXPECT_NEAR(hit->point.y, 2.0f, 1e-3f);
    });
    mode->GetMessageSystem().AddListener(&log);

    ImpactRecord onEnemy = ImpactAt(weapon, Vector3(0, 0, 0));
    onEnemy.timeOfFlight = 1.25f;
    mode->OnProjectileImpact(onEnemy);
    // One hit takes 20 of the 100 life points.
    EXPECT_FLOAT_EQ(enemy->GetLife(), 80.0f);
    EXPECT_TRUE(enemy->GetHitMark()) << "marked for the scripts' hit condition";
    EXPECT_EQ(near.splashes, 1);
    EXPECT_EQ(far.splashes, 0);
    EXPECT_EQ(log.count, 1);
    // The message's shotDistance carries the record's timeOfFlight unchanged. Its hitRecord is the
    // address of the caller's own record, so a listener must not keep it longer than that record
    // lives.
    EXPECT_EQ(seenDistance, 1.25f);
    EXPECT_EQ(seenRecord, &onEnemy);

    ImpactRecord onAlly = ImpactAt(weapon, Vector3(10, 0, 0));
    mode->OnProjectileImpact(onAlly);
    // A teammate loses no life and gets no mark, yet the weapon-hit message still goes out, which
    // makes it the second one.
    EXPECT_FLOAT_EQ(ally->GetLife(), 100.0f);
    EXPECT_FALSE(ally->GetHitMark());
    EXPECT_EQ(log.count, 2);
    mode->GetMessageSystem().RemoveListener(&log);
    // The grid refers to near and far, which are locals of this test, so the mode lets go of it
    // before they are destroyed.
    mode->SetEnvModel(nullptr);
}

TEST_F(ImpactsTest, EnvGridCellsClampToTheGrid)
{
    EnvObjects env;
    // Without a grid there is no cell to name, and the answer is -1. A cell size of 0 is refused
    // in the next check, since positions are divided into cells by it.
    EXPECT_EQ(env.CellIndexAt(Vector3()), -1);
    EXPECT_FALSE(env.SetGrid(0, 0, 0.0f, 4));
    ASSERT_TRUE(env.SetGrid(0, 0, 10.0f, 4));
    struct Case
    {
        Vector3 p;
        // The index is row x 4 + column, with x giving the column and z the row: (15, 25) is
        // column 1, row 2, so 2 x 4 + 1 = 9. Points outside are moved to the nearest edge cell, so
        // (500, 500) becomes column 3, row 3, which is 15.
        int cell;
    } cases[] = {{Vector3(5, 0, 5), 0}, {Vector3(15, 0, 25), 9}, {Vector3(-50, 0, -50), 0}, {Vector3(500, 0, 500), 15}};
    for (const Case& c : cases)
        EXPECT_EQ(env.CellIndexAt(c.p), c.cell) << c.p.x << " " << c.p.z;
}

TEST_F(ImpactsTest, TreeHitSlowsTheBodyAndFellsTheTreeAcrossTheContact)
{
    ProceduralForest forest;
    ASSERT_TRUE(forest.SetGrid(8, 4.0f, 10.0f));
    // The row comes first here, then the column. The contact below names the same tree the other
    // way round, with cellX = 3 as the column and cellZ = 2 as the row.
    ASSERT_TRUE(forest.SetCellGroup(2, 3, 1));
    GameObject* car = AddObject(1, Vector3(0, 0, 0));
    PhysicsShape* shape = PhysicsShape::CreateBox(1.0f, 1.0f, 2.0f);
    shapes.emplace_back(shape);
    bodies.push_back(std::make_unique<PhysicsBody>(20.0f, Matrix(), shape, 0x0200, 0x7FFF, false));
    PhysicsBody* body = bodies.back().get();
    // Ties the body to the car, as a body met in the game would be tied to its object.
    body->SetCollisionObject(car);
    body->SetLinearVelocity(Vector3(0, 0, -10));

    PhysicsCollisionInfo contact;
    contact.bodyB = body;
    contact.normal = Vector3(0, 0, 1);
    contact.cell.cellX = 3;
    contact.cell.cellZ = 2;
    mode->OnTreeHit(&forest, contact);
    // Mass 20: e = 0.3; k = (2/3 + 1) + 0.1 = 1.7667, x 0.9 = 1.59 -> w = 0.27; v - n (10 x 0.27 x 0.225).
    EXPECT_NEAR(body->GetLinearVelocity().z, -10.0f - 10.0f * 0.27f * 0.225f, 1e-3f);
    ASSERT_EQ(forest.GetTreeFalls().Length(), 1);
    const ProceduralForest::TreeFall& fall = forest.GetTreeFalls()[0];
    EXPECT_EQ(fall.row, 2);
    EXPECT_EQ(fall.column, 3);
    EXPECT_NEAR(fall.axis.x, 1.0f, 1e-4f); // up x (0, 0, 1)
    EXPECT_NEAR(fall.angle, 3.14159265f * 0.5f, 1e-5f);
    // The same tree does not fall twice; an empty cell has nothing to fell.
    mode->OnTreeHit(&forest, contact);
    // Row 2, column 0 was never given a tree group, so this contact finds nothing to fell.
    contact.cell.cellX = 0;
    mode->OnTreeHit(&forest, contact);
    EXPECT_EQ(forest.GetTreeFalls().Length(), 1);
}

TEST_F(ImpactsTest, DamageRecordWireForm)
{
    GameObject* a = AddObject(1, Vector3());
    GameObject* b = AddObject(2, Vector3());
    // The record carries ids instead of pointers, and reading looks the objects up again, so both
    // need an id of their own.
    a->SetId(7);
    b->SetId(300);
    struct Case
    {
        GameObject* attacker;
        GameObject* second;
        float amount;
        int32_t kind;
        // The attacker's id is the first two bytes, low byte first: 300 is 0x012C and is written
        // as 2C 01. No attacker is written as FF FF.
        uint8_t firstBytes[2];
    } cases[] = {{nullptr, nullptr, 0.5f, 8, {0xFF, 0xFF}}, {a, b, 12.0f, 3, {7, 0}}, {b, a, -1.0f, 0, {0x2C, 0x01}}};
    for (const Case& c : cases)
    {
        uint8_t bytes[kDamageRecordBytes] = {};
        DataBuffer writer(bytes, kDamageRecordBytes);
        ASSERT_TRUE(mode->WriteDamageRecord(DamageRecord{c.attacker, c.second, c.amount, c.kind}, writer));
        EXPECT_EQ(writer.GetPos(), kDamageRecordBytes);
        EXPECT_EQ(bytes[0], c.firstBytes[0]);
        EXPECT_EQ(bytes[1], c.firstBytes[1]);
        DataBuffer reader(static_cast<const void*>(bytes), kDamageRecordBytes);
        DamageRecord back;
        ASSERT_TRUE(mode->ReadDamageRecord(back, reader));
        EXPECT_EQ(back.attacker, c.attacker);
        EXPECT_EQ(back.secondAttacker, c.second);
        // Compared exactly, because the amount travels as the float's own four bytes.
        EXPECT_EQ(back.amount, c.amount);
        EXPECT_EQ(back.kind, c.kind);
    }
    // An unknown id reads as none, a non-finite amount as 0, a short record fails.
    uint8_t odd[kDamageRecordBytes] = {0x34, 0x12};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(odd + 2, &nan, 4);
    DataBuffer reader(static_cast<const void*>(odd), kDamageRecordBytes);
    DamageRecord back;
    ASSERT_TRUE(mode->ReadDamageRecord(back, reader));
    EXPECT_EQ(back.attacker, nullptr);
    EXPECT_EQ(back.amount, 0.0f);
    // Seven bytes hold the first id and the amount but not the rest of the record.
    DataBuffer shortReader(static_cast<const void*>(odd), 7);
    EXPECT_FALSE(mode->ReadDamageRecord(back, shortReader));
}
