// Shots in a physics world: projectiles and bullets stop at what they hit, pass through tunnel triggers and
// penetrable objects, report near misses; the impact record and the ray filters.
#include "tests/GameObjects/ShotsFixture.h"

#include "GameObjects/VectorNear.h"
#include "SDK/GameMode/WeaponMessages.h"
#include "SDK/GameObjects/Weapon/Bullet.h"
#include "SDK/GameObjects/Weapon/ImpactRecord.h"
#include "SDK/GameObjects/Weapon/Projectile.h"
#include "SDK/GameObjects/Weapon/ProjectileParamsView.h"
#include "SDK/GameObjects/Weapon/RayFilters.h"
#include "SDK/GameObjects/Weapon/ShotTunnels.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Physics/HeightfieldTerrainShape.h"

#include <cmath>

namespace
{
struct ShotParams : ProjectileParamsView
{
    // The one limit deciding whether a shot goes on through an object. At the default of 0 the
    // first object hit stops it.
    float GetPassThroughLimit() const override { return penetration; }
    const Color* GetTrailColour() const override { return &trail; }
    // No light by default, so the tests that use these parameters need no LightManager; LitParams
    // overrides both light getters where one is wanted.
    const Color* GetLightColour() const override { return nullptr; }
    float GetLightRadius() const override { return 0.0f; }
    float penetration = 0.0f;
    Color trail{10, 20, 30, 255};
};
} // namespace

TEST_F(ShotsTest, ImpactRecordFillTakesTheHitBodysObjectAndResetsTheNormal)
{
    GameObject* target = AddObject(2, Vector3(0, 5, 0));
    PhysicsBody* body = AddBox(target, Vector3(0, 5, 0), 1.0f);
    ShotWeapon weapon;
    ImpactRecord record;
    // Stale values are planted in the normal and the flight time so that the checks below prove
    // Fill overwrites them. The ray comes in along -Z and meets the box's +Z face, so the (0, 1,
    // 0) expected afterwards is a reset value and not the normal of the hit.
    record.surfaceNormal = Vector3(1, 0, 0);
    record.timeOfFlight = 3.0f;

    PhysicsCollisionInfo ray;
    ASSERT_TRUE(mode->GetPhysicsWorld()->RayTest(Vector3(0, 5, 10), Vector3(0, 5, -10), ray, 0x7FFF));
    record.Fill(&weapon, ray);
    EXPECT_EQ(record.weapon, &weapon);
    EXPECT_EQ(record.GetHitBody(), body);
    EXPECT_EQ(record.hitObject, static_cast<CollisionObject*>(target));
    ExpectNear(record.surfaceNormal, Vector3(0, 1, 0), 1e-3f);
    EXPECT_EQ(record.timeOfFlight, 0.0f);

    // This ray runs 50 m to the side of the box and level above the ground, so it meets nothing.
    // Both the ray info and the record are reused from the hit, and the target left in either of
    // them must not survive the second Fill.
    mode->GetPhysicsWorld()->RayTest(Vector3(50, 5, 10), Vector3(50, 5, -10), ray, 0x7FFF);
    record.Fill(&weapon, ray);
    EXPECT_EQ(record.hitObject, nullptr);
}

TEST_F(ShotsTest, RayFiltersRefuseOnlyMissingBodiesAndTheHeldObjectsBodies)
{
    GameObject* self = AddObject(1, Vector3());
    GameObject* other = AddObject(2, Vector3());
    PhysicsBody* selfBody = AddBox(self, Vector3(0, 50, 0), 1.0f);
    PhysicsBody* otherBody = AddBox(other, Vector3(10, 50, 0), 1.0f);
    // A body with no game object behind it. Both filters have to accept it, so a missing owner
    // must not be taken for the held object.
    PhysicsBody* plainBody = AddBox(nullptr, Vector3(20, 50, 0), 1.0f);
    IgnoreTargetTest ignore(self);
    TrajectorySelfTest trajectory(self);
    // The plain handler is the control: it accepts each of the bodies, even the null one, so the
    // refusals below come from the two filters themselves.
    RayTestCollisionTestAcceptHandler base;
    struct Case
    {
        PhysicsBody* body;
        bool accepted;
    } cases[] = {{nullptr, false}, {plainBody, true}, {selfBody, false}, {otherBody, true}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(ignore.Accept(c.body), c.accepted);
        EXPECT_EQ(trajectory.Accept(c.body), c.accepted);
        EXPECT_TRUE(base.Accept(c.body));
    }
}

TEST_F(ShotsTest, ProjectileStepEndingAtAHitStopsThereAlongTheStep)
{
    ShotParams params;
    // 240 m/s straight down from 5 m: the 10 m step ends below the ground plane at height 0.
    Projectile shot(Vector3(1, 5, 2), Vector3(0, -240, 0));
    shot.SetParams(&params);
    // The shot points at the colour inside the parameters and does not copy it, so the parameters
    // have to outlive the shot; here they are declared first.
    EXPECT_EQ(shot.trailColour, &params.trail);
    CollisionObject* hit = shot.Update();
    EXPECT_EQ(hit, nullptr); // the ground plane belongs to no object
    // A null result does not mean a free flight. A hit on something without an object shows up in
    // this flag alone, so callers have to test it as well as the returned object.
    EXPECT_TRUE(shot.hit);
    ExpectNear(shot.position, Vector3(1, 0, 2), 1e-3f);
    ExpectNear(shot.impactDirection, Vector3(0, -1, 0), 1e-3f);
    ExpectNear(shot.hitNormal, Vector3(0, 1, 0), 1e-3f);
}

TEST_F(ShotsTest, ProjectileLifeAndFlight)
{
    // Without a terrain the life spans the world's width; no speed gives no life and no NaN.
    struct Case
    {
        // The expected life is twice 4096 m divided by the speed: 8192 / 100 = 81.92 s. A zero
        // velocity would divide by zero here and again when the direction is normalised, which is
        // what the second row guards.
        Vector3 velocity;
        float life;
    } cases[] = {{Vector3(0, 0, -100), 2.0f * 4096.0f / 100.0f}, {Vector3(), 0.0f}};
    for (const Case& c : cases)
    {
        Projectile shot(Vector3(0, 10, 0), c.velocity);
        EXPECT_NEAR(shot.life, c.life, 1e-2f);
        EXPECT_EQ(shot.lifeAtStart, shot.life);
        EXPECT_FALSE(std::isnan(shot.direction.x) || std::isnan(shot.direction.y) || std::isnan(shot.direction.z));
        // Even a shot that does not move keeps one sub-step, so code that divides the step by this
        // count never meets a zero.
        EXPECT_GE(shot.subStepCount, 1);
    }
    // A free flight moves by velocity x dt and leaves the hit flag clear.
    Projectile shot(Vector3(0, 10, 0), Vector3(0, 0, -48));
    // At 48 m/s a frame of 1/24 s covers 2 m, hence z = -2.
    EXPECT_EQ(shot.Update(), nullptr);
    EXPECT_FALSE(shot.hit);
    ExpectNear(shot.position, Vector3(0, 10, -2), 1e-3f);
}

TEST_F(ShotsTest, PenetratingProjectilePassesThroughObjectsWhileCapacityLasts)
{
    GameObject* wall = AddObject(2, Vector3(0, 10, -5));
    // The box reaches 1 m to each side of its centre, so it fills z from -4 to -6, well inside the
    // shot's 10 m step from 0 to -10.
    AddBox(wall, Vector3(0, 10, -5), 1.0f);
    // What counts is the capacity left, not the limit: 2 with 0 used passes, while 2 with 2 used
    // stops just like a limit of 0.
    struct Case
    {
        float penetration;
        float used;
        bool passes;
    } cases[] = {{0.0f, 0.0f, false}, {2.0f, 0.0f, true}, {2.0f, 2.0f, false}};
    for (const Case& c : cases)
    {
        ShotParams params;
        params.penetration = c.penetration;
        Projectile shot(Vector3(0, 10, 0), Vector3(0, 0, -240));
        shot.SetParams(&params);
        shot.penetrationUsed = c.used;
        // The wall is returned and the hit flag set whether or not the shot goes through, so a
        // penetrated object can still be dealt with. The position tells the two outcomes apart: -4
        // is the near face, -10 the end of the full step.
        EXPECT_EQ(shot.Update(), static_cast<CollisionObject*>(wall));
        EXPECT_TRUE(shot.hit);
        EXPECT_NEAR(shot.position.z, c.passes ? -10.0f : -4.0f, 1e-3f) << c.penetration << " " << c.used;
    }
}

TEST_F(ShotsTest, ProjectileIgnoresItsShooter)
{
    GameObject* shooter = AddObject(1, Vector3(0, 10, -5));
    AddBox(shooter, Vector3(0, 10, -5), 1.0f);
    Projectile shot(Vector3(0, 10, 0), Vector3(0, 0, -240));
    // The geometry is that of the penetration test, where a shot without capacity stops at z = -4.
    // A null result with a clear flag therefore comes from the ignored object and not from a miss.
    shot.SetIgnoreObject(shooter);
    EXPECT_EQ(shot.Update(), nullptr);
    EXPECT_FALSE(shot.hit);
}

TEST_F(ShotsTest, BulletStopsAtAHitWithTheNormalAsVelocityAndKeepsItsVelocityOtherwise)
{
    GameObject* target = AddObject(2, Vector3(0, 10, -5));
    AddBox(target, Vector3(0, 10, -5), 1.0f);
    Bullet bullet;
    bullet.position = Vector3(0, 10, 0);
    bullet.velocity = Vector3(0, 0, -72); // 3 m a step
    bullet.timeToLive = 3.0f;
    // The first step ends at z = -3, 1 m short of the box's face at -4. The second would reach -6
    // and is cut at the face.
    EXPECT_EQ(bullet.Step(), nullptr);
    ExpectNear(bullet.position, Vector3(0, 10, -3), 1e-3f);
    ExpectNear(bullet.velocity, Vector3(0, 0, -72), 1e-3f);
    EXPECT_NEAR(bullet.timeToLive, 3.0f - FrameTime, 1e-6f);

    EXPECT_EQ(bullet.Step(), static_cast<CollisionObject*>(target));
    ExpectNear(bullet.position, Vector3(0, 10, -4), 1e-3f);
    // After a hit the velocity field holds the unit surface normal. Code that needs the bullet's
    // speed or heading has to read it before the step.
    ExpectNear(bullet.velocity, Vector3(0, 0, 1), 1e-3f);
}

namespace
{
// The query is a plain function pointer and cannot capture anything, so the answer for the current
// case travels through this global.
ShotTunnels::TriggerKind g_shotsTestTrigger = ShotTunnels::TRIGGER_NONE;
ShotTunnels::TriggerKind ShotsTestTriggerQuery(CollisionObject*, CollisionBody*) { return g_shotsTestTrigger; }
} // namespace

TEST_F(ShotsTest, BulletCrossingTunnelTriggersFliesOnAndTogglesTheTerrainGroup)
{
    GameObject* tunnel = AddObject(126, Vector3(0, 10, -3));
    // Half a metre to each side, so the trigger fills z from -2.5 to -3.5 and the bullet's 4 m
    // step crosses it completely.
    AddBox(tunnel, Vector3(0, 10, -3), 0.5f);
    ShotTunnels::SetTriggerQuery(&ShotsTestTriggerQuery);
    // The masks differ only in bit 0x0080, the group given to the terrain body further down. A
    // start trigger sets the bit and an end trigger clears it; each case begins with the opposite
    // state, so a mask left alone would fail.
    struct Case
    {
        ShotTunnels::TriggerKind kind;
        uint16_t maskBefore;
        uint16_t maskAfter;
    } cases[] = {{ShotTunnels::TRIGGER_START, 0x7F7F, 0x7FFF}, {ShotTunnels::TRIGGER_END, 0x7FFF, 0x7F7F}};
    for (const Case& c : cases)
    {
        g_shotsTestTrigger = c.kind;
        Bullet bullet;
        bullet.position = Vector3(0, 10, 0);
        bullet.velocity = Vector3(0, 0, -96);
        bullet.timeToLive = 3.0f;
        bullet.collisionMask = c.maskBefore;
        // A crossed trigger is no hit: null comes back and the bullet covers its whole 4 m.
        EXPECT_EQ(bullet.Step(), nullptr);
        EXPECT_EQ(bullet.collisionMask, c.maskAfter);
        ExpectNear(bullet.position, Vector3(0, 10, -4), 1e-3f);
    }
    // The query outlives this test, so it is taken out again; otherwise later shots would go on
    // asking the stub.
    ShotTunnels::SetTriggerQuery(nullptr);
    g_shotsTestTrigger = ShotTunnels::TRIGGER_NONE;
}

TEST_F(ShotsTest, NearMissIsReportedOnlyWhileTheShotMovesAwayFromAnEnemyUnit)
{
    ShotWeapon weapon;
    GameObject* shooter = AddObject<GameObject>(1, Vector3(0, 0, 50));
    weapon.SetOwner(shooter);
    GameObject* enemy = AddObject(2, Vector3(0, 0, 0));
    AddObject(1, Vector3(0, 0, 0)); // an ally at the same place is never told
    AddObject<GameObject>(2, Vector3(0, 0, 0)); // nor an enemy that is not a unit

    Vector3 point;
    GameObject* passed = nullptr;
    // The cast is unchecked, so the id handed to the log has to be one sent with a
    // Message_ProjectileMiss.
    ShotMessageLog log(10007, [&](Message* m) {
        auto* miss = static_cast<Message_ProjectileMiss*>(m);
        passed = miss->object;
        point = miss->point;
        EXPECT_EQ(miss->weapon, &weapon);
    });
    mode->GetMessageSystem().AddListener(&log);
    // Distances from the enemy at the origin: the first shot goes from 8.2 to 3.6 m and is still
    // closing in, the second from 3.6 to 5.4 m. The third passes no nearer than 5 m, outside the
    // sphere. The first ends where the second starts, so one flight reports once, on the step that
    // leaves.
    struct Case
    {
        Vector3 from;
        Vector3 to;
        int messages;
    } cases[] = {
        {Vector3(2, 0, 8), Vector3(2, 0, 3), 0},    // approaching: none
        {Vector3(2, 0, 3), Vector3(2, 0, -5), 1},   // leaving: one
        {Vector3(5, 0, 3), Vector3(5, 0, -5), 0},   // beyond four radii: none
    };
    for (const Case& c : cases)
    {
        // Only the counter starts afresh. The object and the point stay as the one reporting case
        // left them, for the checks after the loop.
        log.count = 0;
        weapon.ReportNearMisses(c.from, c.to, Vector3(0, 0, -1));
        EXPECT_EQ(log.count, c.messages) << c.from.x << " " << c.from.z;
    }
    // The log is a local object while the mode belongs to the fixture, so the listener must be
    // gone before the test returns.
    mode->GetMessageSystem().RemoveListener(&log);
    EXPECT_EQ(passed, enemy);
    ExpectNear(point, Vector3(2, 0, 3), 1e-3f); // the shot started inside the sphere
}

namespace
{
bool g_shotsTestInEntrance = false;
bool ShotsTestEntranceQuery(const Vector3&) { return g_shotsTestInEntrance; }
} // namespace

TEST_F(ShotsTest, ProjectileMeetingTheTerrainInsideATunnelEntranceGoesOnBelowIt)
{
    // A flat height field at height 2 over the ground plane at 0.
    std::vector<float> heights(17 * 17, 2.0f);
    // A raw pointer is needed for both the list of shapes, which takes ownership, and the body,
    // which only refers to the shape.
    PhysicsShape* terrain = new PhysicsShape(HeightfieldTerrainShape::Create(17, 17, heights.data(), 1.0f, -25, 25));
    shapes.emplace_back(terrain);
    bodies.push_back(std::make_unique<PhysicsBody>(0.0f, Matrix(), terrain, 0x0080, 0x7EBF, false));
    mode->GetPhysicsWorld()->AddBody(bodies.back().get());
    ShotTunnels::SetEntranceQuery(&ShotsTestEntranceQuery);
    // The shot falls from 5 towards -5 in a single step and could meet both surfaces. Outside an
    // entrance the terrain at 2 stops it; inside one the terrain is passed over, and the same step
    // still has to find the ground at 0.
    struct Case
    {
        bool inEntrance;
        float stopsAt;
    } cases[] = {{false, 2.0f}, {true, 0.0f}};
    for (const Case& c : cases)
    {
        g_shotsTestInEntrance = c.inEntrance;
        Projectile shot(Vector3(0, 5, 0), Vector3(0, -240, 0));
        shot.Update();
        EXPECT_TRUE(shot.hit);
        EXPECT_NEAR(shot.position.y, c.stopsAt, 1e-3f) << c.inEntrance;
    }
    ShotTunnels::SetEntranceQuery(nullptr);
    g_shotsTestInEntrance = false;
}

TEST_F(ShotsTest, ProjectileLightFollowsItsParamsAndLeavesWithIt)
{
    struct LitParams : ShotParams
    {
        const Color* GetLightColour() const override { return &light; }
        float GetLightRadius() const override { return radius; }
        Color light{255, 0, 51, 255};
        float radius = 5.0f;
    } params;
    // Nobody hands the manager to the shot, which finds it by itself, so it must exist before
    // SetParams runs. The inner block ends the shot first, while the manager is still alive.
    LightManager manager;
    {
        Projectile shot(Vector3(0, 10, 0), Vector3(0, 0, -48));
        EXPECT_FALSE(shot.IsLightAdded());
        shot.SetParams(&params);
        ASSERT_TRUE(shot.IsLightAdded());
        EXPECT_EQ(shot.light.manager, &manager);
        // Each channel is brought to the range 0 to 1 and multiplied by 3: 255 gives 3, and 51
        // gives 0.2 × 3 = 0.6.
        ExpectNear(shot.light.color, Vector3(3.0f, 0.0f, 0.6f), 1e-3f);
        EXPECT_EQ(shot.light.radius, 5.0f);
        shot.Update();
        // The light is moved by Update along with the shot, 2 m in this frame.
        ExpectNear(shot.light.position, Vector3(0, 10, -2), 1e-3f);
    }
    // Without a radius the shot carries no light.
    params.radius = 0.0f;
    // The colour is still set here, so the zero radius alone is enough to keep the light away.
    Projectile dark(Vector3(0, 10, 0), Vector3(0, 0, -48));
    dark.SetParams(&params);
    EXPECT_FALSE(dark.IsLightAdded());
}

TEST_F(ShotsTest, ProjectileIsAimedWhenItsGunAimsByTrajectory)
{
    // Type 2 alone marks the shot as aimed. The row with 1 comes after it to show that the test is
    // for equality and not for a threshold or any non-zero type.
    struct Case
    {
        int aimingType;
        bool aimed;
    } cases[] = {{0, false}, {2, true}, {1, false}};
    for (const Case& c : cases)
    {
        WeaponCfg config;
        config.weaponAimingType = c.aimingType;
        ShotWeapon gun(&config);
        Projectile shot(Vector3(0, 10, 0), Vector3(0, 0, -48));
        shot.SetGun(&gun);
        EXPECT_EQ(shot.gun, &gun);
        EXPECT_EQ(shot.aimed, c.aimed) << c.aimingType;
    }
}
