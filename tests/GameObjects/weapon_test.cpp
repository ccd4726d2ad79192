// The weapon base, weapon records, the machine gun and the aiming AI: ids, key slots, ammunition,
// dispersion, target release, record loading, the gun's pool, budget, tracers and glow, and the AI's reach,
// skill, turning and saved state.
#include "tests/GameObjects/ShotsFixture.h"
#include "tests/support/ScopedDataFolders.h"

#include "SDK/GameMode/GameModeMessages.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/GameObjects/Weapon/EnvWeapon.h"
#include "SDK/GameObjects/Weapon/Machinegun.h"
#include "SDK/GameObjects/Weapon/ProjectileWeaponAI.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Graphics/DebugGraphicUtils.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/RequestQueue.h"

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// A weapon record with the numbers of the sample machine gun.
WeaponCfg SampleGunCfg(float ttl = 3.0f, float interval = 0.5f)
{
    // Only these four fields are set; the rest keep the values of a new record. Lifetime and
    // interval are parameters because the gun derives its bullet pool from them.
    WeaponCfg cfg;
    cfg.weaponHash = FindWeaponClassCode("Machinegun");
    cfg.damage_hp = 20.0f;
    cfg.bulletTTL_s = ttl;
    cfg.seconds_per_round = interval;
    return cfg;
}
} // namespace

// --- the weapon base ------------------------------------------------------------------------------------

class WeaponBaseTest : public ShotsTest
{
protected:
    // The id table is shared by all weapons of the process. Clearing it here, and again in
    // TearDown, lets each test count on its first weapon getting id 0.
    void SetUp() override
    {
        ShotsTest::SetUp();
        ClearWeaponIds();
    }
    void TearDown() override
    {
        ClearWeaponIds();
        ShotsTest::TearDown();
    }
};

TEST_F(WeaponBaseTest, IdsTakeTheLowestFreeAndAFullTableGivesNone)
{
    auto a = std::make_unique<ShotWeapon>();
    auto b = std::make_unique<ShotWeapon>();
    EXPECT_EQ(a->GetWeaponId(), 0);
    EXPECT_EQ(b->GetWeaponId(), 1);
    // Frees id 0 while 1 stays taken, so the next weapon must fill the gap instead of getting 2.
    a.reset();
    auto c = std::make_unique<ShotWeapon>();
    EXPECT_EQ(c->GetWeaponId(), 0);

    // Takes ids without weapons until the table is full, which a negative result signals.
    while (AllocateWeaponId() >= 0)
    {
    }
    const int before = reports;
    {
        // Lives in its own block so that its destructor has run before the last id is checked.
        // With no id to be had, the weapon is still built, carries -1 and raises a report.
        ShotWeapon extra;
        EXPECT_EQ(extra.GetWeaponId(), -1);
        EXPECT_GT(reports, before);
    }
    // The weapon without an id freed nothing.
    EXPECT_TRUE(IsWeaponIdUsed(MAX_WEAPONS_ID - 1));
    // Frees id 1 too, although b still exists: clearing ignores living weapons.
    ClearWeaponIds();
    EXPECT_FALSE(IsWeaponIdUsed(1));
}

TEST_F(WeaponBaseTest, AWeaponWithoutRecordStillHasOne)
{
    ShotWeapon weapon;
    // A weapon built without a record gets a default one, so code that reads the configuration
    // needs no null check; the delay of 0.5 is what such a weapon starts with.
    ASSERT_NE(weapon.GetConfig(), nullptr);
    EXPECT_FLOAT_EQ(weapon.GetKeySlotDelay(), 0.5f);
}

TEST_F(WeaponBaseTest, KeySlots)
{
    ShotWeapon w;
    w.SetKeySlotDelay(0.1f);
    // Four slots are all there are; a further key is dropped without touching those in use.
    for (int key = 1; key <= 4; ++key)
        w.OpenKeySlot(key);
    EXPECT_EQ(w.GetKeySlotsInUse(), 4);
    w.OpenKeySlot(5); // a fifth: nothing
    EXPECT_EQ(w.GetKeySlotsInUse(), 4);

    w.ResetKeySlots();
    w.OpenKeySlot(7);
    w.OpenKeySlot(7); // arming: nothing
    EXPECT_EQ(w.GetKeySlotsInUse(), 1);
    // One update of 0.2 s exceeds the 0.1 s delay, so the slot goes from arming to armed, state 2,
    // in a single step.
    FrameTime = 0.2f;
    w.UpdateKeySlots();
    EXPECT_EQ(w.GetKeySlot(0).state, 2);
    w.OpenKeySlot(7); // armed: nothing
    EXPECT_EQ(w.GetKeySlotsInUse(), 1);
    // With a delay the slot goes to closing, state 3, and still counts as in use, so pressing the
    // same key again needs a second slot.
    w.CloseKeySlot(7, 1.0f);
    EXPECT_EQ(w.GetKeySlot(0).state, 3);
    w.OpenKeySlot(7); // closing: a new slot
    EXPECT_EQ(w.GetKeySlotsInUse(), 2);
    EXPECT_EQ(w.GetKeySlot(1).key, 7);
    // Six updates of 0.2 s make 1.2 s, more than the 1 s closing time: slot 0 becomes free, state
    // 0, while slot 1 stays open for the same key.
    for (int i = 0; i < 6; ++i)
        w.UpdateKeySlots();
    EXPECT_EQ(w.GetKeySlot(0).state, 0);
    EXPECT_EQ(w.GetKeySlotsInUse(), 1);
    // A delay of zero frees the slot at once, with no update in between.
    w.CloseKeySlot(7, 0.0f);
    EXPECT_EQ(w.GetKeySlotsInUse(), 0);
    EXPECT_EQ(w.GetKeySlot(1).index, 1); // the index stays
}

TEST_F(WeaponBaseTest, Ammunition)
{
    ShotWeapon w;
    w.SetAmmo(3);
    w.AddAmmo(2);
    EXPECT_EQ(w.ammo, 5);
    EXPECT_TRUE(w.HasAmmo());
    w.SetAmmo(0);
    EXPECT_FALSE(w.HasAmmo());
    // A negative count means there is ammunition without limit. Adding to it gives 0, not -1 + 4 =
    // 3: the marker is not treated as a number of rounds.
    w.SetAmmo(-1);
    EXPECT_TRUE(w.HasAmmo());
    w.AddAmmo(4);
    EXPECT_EQ(w.ammo, 0);
}

TEST_F(WeaponBaseTest, DispersionBoostDecaysToTheBase)
{
    ShotWeapon w;
    w.SetDispersionBoost(0.5f);
    // With no time passing nothing decays, so this update shows the plain sum of base and boost,
    // 0.03 + 0.5.
    FrameTime = 0.0f;
    w.UpdateDispersion();
    EXPECT_NEAR(w.GetDispersion(), 0.53f, 1e-6f);
    // Twelve steps of 1/24 s are half a second, in which the boost of 0.5 is used up. The result
    // must end on the base value and not fall below it.
    FrameTime = 1.0f / 24.0f;
    for (int i = 0; i < 12; ++i)
        w.UpdateDispersion();
    EXPECT_NEAR(w.GetDispersion(), 0.03f, 1e-6f);
}

TEST_F(WeaponBaseTest, ATargetLeavingTheMatchIsReleasedByEveryWeapon)
{
    ShotUnit* target = AddObject(1, Vector3(0.0f, 0.0f, -50.0f));
    // Two weapons, since releasing one shortens the target's list: a walk over that list that
    // skipped an entry would leave the second weapon with its pointer.
    ShotWeapon a, b;
    a.SetTarget(target);
    b.SetTarget(target);
    EXPECT_EQ(target->GetTargetingWeapons().Length(), 2);
    mode->DisableObject(target);
    EXPECT_EQ(a.GetTarget(), nullptr);
    EXPECT_EQ(b.GetTarget(), nullptr);
    EXPECT_EQ(target->GetTargetingWeapons().Length(), 0);
}

TEST_F(WeaponBaseTest, ADeletedTargetLeavesNoPointer)
{
    ShotWeapon w;
    // Deleted directly, without the mode disabling it first, so the link must be undone by the
    // target's own destruction.
    auto* target = new ShotUnit();
    w.SetTarget(target);
    delete target;
    EXPECT_EQ(w.GetTarget(), nullptr);
}

// --- records ----------------------------------------------------------------------------------------------

TEST(WeaponCfgTest, RecordsLoadWithTheirKindAndPerRoundDamage)
{
    ScopedDataFolders folders;
    struct Case
    {
        const char* name;
        const char* body;
        int hash;
        float damage;
    };
    // Damage is given per magazine and stored per round: 500 / 10 = 50, and 500 / 1 = 500. Records
    // that leave out the damage get 500, and those without a class count as "ProjectileGun". The
    // class may be written as a name or as a number, which is taken as it stands.
    const Case cases[] = {
        {"mag10", "magSize_int 10\ndamage_hp 500\n", WeaponClassCode("ProjectileGun"), 50.0f},
        {"mag1", "magSize_int 1\ndamage_hp 500\n", WeaponClassCode("ProjectileGun"), 500.0f},
        {"mine", "weaponHash MINE\n", 902, 500.0f},
        {"numbered", "weaponHash 1234\n", 1234, 500.0f},
        {"machinegun", "weaponHash MACHINEGUN\ndamage_hp 20\n", 1023, 20.0f},
    };
    // The manager finds records through the list file, so each record written is also named there,
    // and both are in place before LoadAll.
    std::string list;
    for (const Case& c : cases)
    {
        folders.root.Write(std::string("data/configs/weapons/") + c.name + ".cfg",
                           std::string("WeaponCfg\n{\nname \"") + c.name + "\"\n" + c.body + "}\n");
        list += std::string(c.name) + "\n";
    }
    folders.root.Write("data/configs/weapons/weapons.lst", list);
    WeaponMgr manager;
    manager.LoadAll();
    ASSERT_EQ(manager.GetCount(), 5);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WeaponCfg* cfg = manager.FindWeapon(c.name);
        ASSERT_NE(cfg, nullptr);
        EXPECT_EQ(cfg->weaponHash, c.hash);
        EXPECT_FLOAT_EQ(cfg->damage_hp, c.damage);
    }
    // A copy holds per-round damage already: it is not divided again.
    WeaponCfg copy;
    copy.CopyFrom(*manager.FindWeapon("mag10"));
    EXPECT_FLOAT_EQ(copy.damage_hp, 50.0f);
    // The record sets no reach, so this is the default of 1800, kept squared so that distances can
    // be compared without a square root.
    EXPECT_FLOAT_EQ(copy.reachSq, 1800.0f * 1800.0f);
}

TEST(WeaponCfgTest, OneClassCodeTableForEveryUser)
{
    // The record above spells the name in capitals and gets the same 1023, so letter case does not
    // matter. An unknown name gives -1.
    EXPECT_EQ(FindWeaponClassCode("Machinegun"), 1023);
    EXPECT_EQ(FindWeaponClassCode("MortarGun"), 927);
    EXPECT_EQ(FindWeaponClassCode("NoSuchGun"), -1);
    EXPECT_STREQ(kWeaponHashNames[4].name, "MINE");
    // The table has one entry beyond its count, with a null name, which ends a walk that does not
    // know the length.
    EXPECT_EQ(kWeaponHashNames[WEAPON_HASH_NAME_COUNT].name, nullptr);
}

// --- the machine gun --------------------------------------------------------------------------------------

class MachinegunTest : public ShotsTest
{
protected:
    void SetUp() override
    {
        ShotsTest::SetUp();
        ClearWeaponIds();
        owner = AddObject(0, Vector3(0.0f, 1.0f, 0.0f));
    }
    void TearDown() override
    {
        // The gun goes first, while its owner, the mode and the id table it uses are still there.
        gun.reset();
        ClearWeaponIds();
        ShotsTest::TearDown();
    }
    // Replaces the current gun, so references and AI pointers taken from an earlier call become
    // invalid. The record is filled first because the gun is built from its address.
    Machinegun& MakeGun(float ttl = 3.0f, float interval = 0.5f)
    {
        cfg = SampleGunCfg(ttl, interval);
        gun = std::make_unique<Machinegun>(&cfg);
        gun->SetOwner(owner);
        return *gun;
    }
    // Declared before the gun, and so destroyed after it: the gun keeps reading this record
    // through its pointer, which is why a test can change the bullet speed later.
    WeaponCfg cfg;
    std::unique_ptr<Machinegun> gun;
    ShotUnit* owner = nullptr;
};

TEST_F(MachinegunTest, PoolSizeAndGlowFromTheRecord)
{
    struct Case
    {
        float ttl, interval;
        uint32_t pool;
        Color glow;
    };
    // The pool holds the bullets one lifetime can produce plus one: 3 / 0.5 + 1 = 7, 3 / 0.1 + 1 =
    // 31, 3 / 0.2 + 1 = 16. A zero interval, or 1000 / 0.001 = a million rounds, is cut to the
    // maximum. The glow depends on the interval alone: 0.1 s and faster get one colour, 0.2 s and
    // slower the other.
    const Case cases[] = {
        {3.0f, 0.5f, 7, Color(255, 69, 0, 255)},
        {3.0f, 0.1f, 31, Color(255, 165, 0, 255)},
        {3.0f, 0.2f, 16, Color(255, 69, 0, 255)},
        {3.0f, 0.0f, MACHINEGUN_MAX_POOL, Color(255, 165, 0, 255)}, // no endless pool
        {1000.0f, 0.001f, MACHINEGUN_MAX_POOL, Color(255, 165, 0, 255)},
    };
    for (const Case& c : cases)
    {
        Machinegun& g = MakeGun(c.ttl, c.interval);
        EXPECT_EQ(g.GetPoolSize(), c.pool) << c.interval;
        EXPECT_EQ(g.GetGlowColour(), c.glow) << c.interval;
    }
}

TEST_F(MachinegunTest, ContinuousFireNeverNeedsMoreThanThePoolAndEverySecondBulletIsATracer)
{
    Machinegun& g = MakeGun();
    g.SetTrigger(true);
    int steps = 0;
    // The bound of 240 steps, 10 s, ends the loop if the gun fails to stop by itself.
    while (g.IsFiring() && steps < 24 * 10)
    {
        g.UpdateShots();
        ++steps;
    }
    // Budget of 5 s, one round every 0.5 s.
    EXPECT_NEAR(steps / 24.0f, 5.0f, 2.0f / 24.0f);
    // Five seconds at two rounds a second give about ten shots, more than the pool of seven.
    // Bullets live 3 s, so slots are free again by the time they are needed.
    EXPECT_GE(g.GetShotCount(), 9);
    EXPECT_LE(g.GetLiveShotCount(), 7);
    int tracers = 0;
    for (uint32_t i = 0; i < g.GetPoolSize(); ++i)
        tracers += g.GetBullet(static_cast<int>(i)).tracer ? 1 : 0;
    EXPECT_GT(tracers, 0);
}

TEST_F(MachinegunTest, TheBudgetDrainsWhileFiringAndRefillsAtOneSecondPerSecond)
{
    Machinegun& g = MakeGun();
    g.SetTrigger(true);
    while (g.IsFiring())
        g.UpdateShots();
    // Firing stops only once the budget has gone below zero, so the refill starts from slightly
    // less than nothing; hence the wide tolerance on the first second below.
    EXPECT_LT(g.GetBudget(), 0.0f);
    g.SetTrigger(true); // a press on a negative budget does not fire
    EXPECT_FALSE(g.IsFiring());
    for (int i = 0; i < 24; ++i)
        g.UpdateShots();
    EXPECT_NEAR(g.GetBudget(), 1.0f, 0.1f);
    // Six more seconds would bring the budget to about 7; it is capped at 5, which is why an exact
    // value can be expected.
    for (int i = 0; i < 24 * 6; ++i)
        g.UpdateShots();
    EXPECT_FLOAT_EQ(g.GetBudget(), 5.0f);
    g.SetTrigger(true);
    EXPECT_TRUE(g.IsFiring());
}

TEST_F(MachinegunTest, TracersStartWithTheSecondBullet)
{
    // Steps of 1/24 s are shorter than the 0.1 s interval, so at most one round leaves per step
    // and each change of the count is one new bullet. The first four also stay inside the pool of
    // 31, so count - 1 is the newest bullet's index.
    Machinegun& g = MakeGun(3.0f, 0.1f);
    g.SetTrigger(true);
    std::vector<bool> seen;
    int lastCount = 0;
    for (int i = 0; i < 24 && seen.size() < 4; ++i)
    {
        g.UpdateShots();
        if (g.GetShotCount() != lastCount)
        {
            lastCount = g.GetShotCount();
            seen.push_back(g.GetBullet(lastCount - 1).tracer);
        }
    }
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false, true}));
}

TEST_F(MachinegunTest, MineWeaponsComeFromTheirRecords)
{
    EnvWeapon** mines = GetMineWeapons();
    ASSERT_NE(mines, nullptr);
    // The second call returns the same array, so the mine weapons are made once and shared.
    EXPECT_EQ(GetMineWeapons(), mines);
    EXPECT_TRUE(mines[0]->IsReady());
    EXPECT_FALSE(mines[1]->IsFiring());
    EXPECT_TRUE(mines[0]->IsKindOfName("Weapon"));
    DestroyMineWeapons();
    // Called twice on purpose: with nothing left to destroy the second call must do nothing.
    DestroyMineWeapons();
}

// --- the aiming AI ---------------------------------------------------------------------------------------

class WeaponAITest : public MachinegunTest
{
protected:
    // The downcast relies on the machine gun creating a ProjectileWeaponAI. The gun takes the AI
    // over and destroys it with itself, so the returned pointer is good only as long as this gun
    // lives.
    ProjectileWeaponAI* Arm()
    {
        Machinegun& g = MakeGun();
        auto* ai = static_cast<ProjectileWeaponAI*>(g.CreateWeaponAI());
        g.SetWeaponAI(ai);
        return ai;
    }
};

TEST_F(WeaponAITest, ATargetBeyondTheReachIsOutOfReach)
{
    ProjectileWeaponAI* ai = Arm();
    struct Case
    {
        float distance;
        int state;
    };
    // Reach: sqrt(2) x 200 m = 283 m.
    for (const Case& c : {Case{290.0f, WEAPONAI_OUT_OF_REACH}, Case{100.0f, WEAPONAI_AIMING}})
    {
        // At the owner's height and straight ahead, so the distance is the z offset alone: 290 m
        // lies just outside the reach, 100 m well inside.
        ShotUnit* target = AddObject(1, Vector3(0.0f, 1.0f, -c.distance));
        ai->SetTarget(target);
        ai->Think();
        EXPECT_EQ(ai->GetState(), c.state) << c.distance;
        ai->ClearTarget();
    }
}

TEST_F(WeaponAITest, SkillGivesTheAllowedMissAndCone)
{
    struct Case
    {
        float skill, miss, cosine;
    };
    // Both limits are linear in the skill: the miss is 23 - 8 x skill and the cosine 0.985 + 0.01
    // x skill. A better shooter is thus allowed a smaller miss and a narrower cone, about 5.7
    // degrees at skill 1 against 9.9 at skill 0.
    for (const Case& c : {Case{0.5f, 19.0f, 0.99f}, Case{1.0f, 15.0f, 0.995f}, Case{0.0f, 23.0f, 0.985f}})
    {
        EXPECT_FLOAT_EQ(ProjectileWeaponAI::AllowedMiss(c.skill), c.miss);
        EXPECT_NEAR(ProjectileWeaponAI::MinimumCosine(c.skill), c.cosine, 1e-6f);
    }
}

// A unit whose body is a box 3 wide, 2.4 high and 6 long (its smallest half size 1.2).
class BoxedUnit : public ShotUnit
{
public:
    const BoundingBox& GetLocalBounds() override { return box; }
    BoundingBox box{Vector3(-1.5f, -1.2f, -3.0f), Vector3(1.5f, 1.2f, 3.0f)};
};

// The skill's cone is how closely a shooter aims at its point of the target; next to the target the body fills a
// wider cone, and a shot anywhere into it is taken: a skilled shooter whose level gun cannot dip to a target
// 6 m off and 1.1 m below still fires, while one whose barrel points past the body holds. Far off the skill's
// cone holds again: 7 degrees off at 100 m is too wide for skill 1 and taken at skill 0.5. The body's cone is
// the one whose side passes the smallest half size off the point.
TEST_F(WeaponAITest, ASkilledShooterNextToItsTargetFiresIntoItsBody)
{
    // The half size over the distance is the sine of the cone: 3 / 5 = 0.6 gives the cosine 0.8. A
    // distance shorter than the half size opens the cone to 90 degrees. A zero or NaN size falls
    // back to 1, the narrowest cone, so bad bounds do not make the shooter fire more freely.
    EXPECT_FLOAT_EQ(ProjectileWeaponAI::BodyMinimumCosine(3.0f, 5.0f), 0.8f);
    EXPECT_FLOAT_EQ(ProjectileWeaponAI::BodyMinimumCosine(1.2f, 1.0f), 0.0f); // the muzzle inside the body
    EXPECT_FLOAT_EQ(ProjectileWeaponAI::BodyMinimumCosine(0.0f, 5.0f), 1.0f);
    EXPECT_FLOAT_EQ(ProjectileWeaponAI::BodyMinimumCosine(NAN, 5.0f), 1.0f);

    mode->GetTeamList()->SetAllRelations(TEAM_RELATION_ENEMY);
    ProjectileWeaponAI* ai = Arm();
    // The weapon's AI gets its skill from the actor that controls the owner, so the rows can
    // change it through SetDifficulty without a new gun.
    auto* actor = new GameActor();
    actor->SetObject(owner);
    actor->SetAI(new GameAI(1));
    mode->AddActor(actor);
    // Row 1 is 10.4 degrees off, cosine 0.984: outside the 0.995 of skill 1 but inside the body's
    // 0.981. In row 2 the cosine 0.894 misses both. At 100 m the body's cone is almost closed, so
    // the cosine 0.9925 fails against 0.995 and passes against the 0.99 of skill 0.5.
    struct Row
    {
        float skill, distance, below;
        bool fires;
    } rows[] = {{1.0f, 6.0f, 1.1f, true},
                {1.0f, 6.0f, 3.0f, false},
                {1.0f, 100.0f, 12.3f, false},
                {0.5f, 100.0f, 12.3f, true}};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(testing::Message() << "skill " << r.skill << ", " << r.distance << " m off, " << r.below
                                        << " below");
        actor->GetAI()->SetDifficulty(r.skill);
        WeaponLaunchParams launch;
        launch.muzzle = Vector3(0.0f, 1.0f, 0.0f);
        launch.direction = Vector3(0.0f, 0.0f, -1.0f); // level
        launch.muzzleVelocity = Vector3(0.0f, 0.0f, -600.0f);
        const Vector3 point(0.0f, 1.0f - r.below, -r.distance);
        BoxedUnit* target = AddObject<BoxedUnit>(1, point);
        ai->SetTarget(target);
        EXPECT_EQ(ai->WillHit(launch, Array<Vector3>(), target, point, Vector3()), r.fires);
        ai->ClearTarget();
    }
}

TEST_F(WeaponAITest, TheTurnKeepsItsDirectionThenFlips)
{
    float command = 3.0f, timer = 0.0f;
    FrameTime = 1.0f;
    // From 3 to -3 the short way leads on past pi, by 0.28, not back by 6. The command is
    // therefore stored as -3 + 2 pi = 3.28, outside the usual range, so that the turn keeps its
    // direction.
    ProjectileWeaponAI::TurnAxis(-3.0f, command, timer, 20.0f);
    EXPECT_NEAR(command, -3.0f + 6.2831855f, 1e-5f); // still turning the positive way
    // Twenty calls of 1 s use up the 20 s limit passed as the last argument. The timer is back at
    // zero after the flip, so the next reversal has to wait just as long.
    for (int i = 0; i < 20; ++i)
        ProjectileWeaponAI::TurnAxis(3.0f, command, timer, 20.0f);
    EXPECT_FLOAT_EQ(command, -3.0f); // reversed after 20 s
    EXPECT_FLOAT_EQ(timer, 0.0f);
}

TEST_F(WeaponAITest, PointTargetsAtOrBeyondTheTrajectoryLengthUseTheIdlePoint)
{
    ProjectileWeaponAI* ai = Arm();
    Vector3 idle, point, velocity;
    ai->GetIdlePoint(idle, velocity);
    // 250 m is inside the 283 m reach tested above, yet the point is replaced: points are held to
    // the length of the trajectory, which is shorter.
    ai->GetPointTarget(Vector3(0.0f, 1.0f, -250.0f), point, velocity);
    EXPECT_EQ(point, idle);
    ai->GetPointTarget(Vector3(0.0f, 1.0f, -50.0f), point, velocity);
    EXPECT_EQ(point, Vector3(0.0f, 1.0f, -50.0f));
}

TEST_F(WeaponAITest, ASpeedOfZeroLeadsNothing)
{
    ProjectileWeaponAI* ai = Arm();
    // Changed after the gun was built, which works because the gun reads the record through its
    // pointer. The flight time would be distance / 0, so the lead has to be left out to keep the
    // angles finite.
    cfg.bulletSpeed_mpers = 0.0f;
    float yaw = 1.0f, pitch = 1.0f;
    ai->ComputeAimAngles(Vector3(10.0f, 1.0f, 0.0f), Vector3(5.0f, 0.0f, 0.0f), yaw, pitch);
    EXPECT_TRUE(std::isfinite(yaw) && std::isfinite(pitch));
    EXPECT_NEAR(yaw, -1.5707964f, 1e-4f);
}

TEST_F(WeaponAITest, SavedStateReadsBackAndABadCountIsRefused)
{
    ProjectileWeaponAI* ai = Arm();
    ai->SetAngleLimits(-1.0f, 1.0f, -0.5f, 0.5f);
    ai->SetYawTolerance(0.25f, 7.0f);
    ai->SetTargetPoint(Vector3(0.0f, 1.0f, -50.0f));
    Array<Vector3> points;
    // Gives the AI a trajectory to save, so that the point list and its count are part of the
    // round trip.
    ai->ComputeTrajectoryNow(points);
    DataBufferExpandable out(256);
    ASSERT_TRUE(ai->SaveState(out));
    const int size = out.GetPos();

    ProjectileWeaponAI copy;
    DataBuffer in(out.GetData(), size);
    ASSERT_TRUE(copy.LoadState(in));
    // Loading must consume exactly the bytes that were written; a field read with another size
    // would leave the position off.
    EXPECT_EQ(in.GetPos(), size);
    EXPECT_TRUE(copy.IsPointMode());
    EXPECT_EQ(copy.GetState(), WEAPONAI_AIMING);
    // A place in the request queue means nothing to another AI, so the loaded one starts without a
    // ticket.
    EXPECT_EQ(copy.GetTicket(), -1);

    // Saving the copy and comparing the bytes covers each saved field at once, including those
    // without a getter.
    DataBufferExpandable again(256);
    copy.SaveState(again);
    ASSERT_EQ(again.GetPos(), size);
    EXPECT_EQ(memcmp(again.GetData(), out.GetData(), size), 0);

    // A point count promising more than the bytes left.
    std::vector<uint8_t> bad(out.GetData(), out.GetData() + size);
    // The sizes of the fields written before the point count, 32 bytes in all. A change to the
    // saved layout ahead of the count must be repeated here.
    const int countAt = 4 + 4 + 2 + 1 + 12 + 1 + 4 + 4;
    // The highest byte of the count, so it promises over a billion points. At 12 bytes each,
    // 0x40000000 x 12 wraps to 0 in 32 bits, so a size check done by plain multiplication would
    // let it through.
    bad[countAt + 3] = 0x40;
    DataBuffer shortIn(bad.data(), static_cast<int>(bad.size()));
    EXPECT_FALSE(copy.LoadState(shortIn));
    // Cuts the data at every seventh byte, starting from an empty buffer. Each piece is too short,
    // so each load must report failure instead of reading past the end.
    for (int cut = 0; cut < size; cut += 7)
    {
        DataBuffer cutIn(out.GetData(), cut);
        EXPECT_FALSE(copy.LoadState(cutIn)) << cut;
    }
}

TEST_F(WeaponAITest, OneTrajectoryPerStepForTenAIs)
{
    std::vector<std::unique_ptr<Machinegun>> guns;
    // Sized once before the guns take addresses of its elements; growing it later would leave them
    // with stale pointers.
    std::vector<WeaponCfg> cfgs(10, SampleGunCfg());
    for (int i = 0; i < 10; ++i)
    {
        guns.push_back(std::make_unique<Machinegun>(&cfgs[i]));
        guns.back()->SetOwner(owner);
        guns.back()->SetWeaponAI(guns.back()->CreateWeaponAI());
    }
    for (int step = 0; step < 12; ++step)
    {
        // Starts a new step for the queue the AIs share. Ten AIs then ask in turn, and at most one
        // may compute, which spreads the cost over the steps.
        RequestQueue::UpdateAll();
        int computed = 0;
        for (auto& g : guns)
            computed += g->GetWeaponAI()->ComputeTrajectoryThrottled() ? 1 : 0;
        EXPECT_LE(computed, 1) << step;
    }
    // The records are declared after the guns and would be destroyed first, so the guns are
    // cleared by hand. The shared queue goes with the last AI that uses it.
    guns.clear();
    gun.reset();
    EXPECT_EQ(WeaponAI::GetSharedQueue(), nullptr);
}

// The game mode's debug drawing gives every armed weapon's AI its lead (red), firing (green) and owner
// velocity (blue) lines on the "ai" layer, and nothing while that layer is off.
TEST_F(WeaponAITest, TheAiDebugLayerDrawsEachArmedWeaponsLeadFiringAndVelocityLines)
{
    ProjectileWeaponAI* ai = Arm();
    owner->AddWeaponEntry(gun.get());
    ShotUnit* target = AddObject(1, Vector3(0.0f, 1.0f, -100.0f));
    ai->SetTarget(target);
    ai->Think();
    for (bool on : {false, true})
    {
        SCOPED_TRACE(on);
        // Each pass starts from an empty instance, so the lines of one pass are not counted in the
        // next.
        DebugGraphicUtils::ResetInstance();
        DebugGraphicUtils::Instance()->SetLayerEnabled(DebugGraphicUtils::kLayerAi, on);
        GetCurrentGameMode()->DebugDraw(false);
        int red = 0, green = 0, blue = 0, others = 0;
        for (const DebugGraphicUtils::RenderData* r : DebugGraphicUtils::Instance()->GetRecords())
        {
            EXPECT_EQ(r->layer, DebugGraphicUtils::kLayerAi);
            EXPECT_EQ(r->primitive, DebugGraphicUtils::PRIM_LINES);
            // A line's first vertex is enough to tell whose it is, as the three kinds differ in
            // pure colour.
            const VertexPosColor& v = r->vertices[0];
            if (v.r == 255 && v.g == 0 && v.b == 0)
                ++red;
            else if (v.r == 0 && v.g == 255 && v.b == 0)
                ++green;
            else if (v.r == 0 && v.g == 0 && v.b == 255)
                ++blue;
            else
                ++others; // the trajectory
        }
        EXPECT_EQ(red, on ? 1 : 0);
        EXPECT_EQ(green, on ? 1 : 0);
        EXPECT_EQ(blue, on ? 1 : 0);
        if (!on)
        {
            // With the layer off even the trajectory, which has no colour count of its own, must
            // be absent.
            EXPECT_EQ(others, 0);
        }
    }
    // Throws away the instance with the layer switched on, so later tests start with the default
    // layers.
    DebugGraphicUtils::ResetInstance();
    ai->ClearTarget();
    // The owner lets the weapon go before the fixture would.
    owner->RemoveWeapon(gun.release());
}
