// How a computer unit picks whom to shoot and how it moves in a fight: damaged enemies look nearer, a kept
// target gives way only to one twice as cheap, empty searches widen the next one, a passive unit takes a
// target without a firing solution, thinks keep their rhythm, a far target is circled in steps, and a unit
// shot at from close by while firing backs off with its guns on the shooter.
#include "NavigatorFixture.h"

#include "SDK/GameObjects/GameObjectSighting.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponAI.h"
#include "SDK/math/MathUtils.h"
#include "SDK/math/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace
{
// A unit that weapons may aim at (the tanks' AI-target flag).
class CombatUnit : public NavTestUnit
{
public:
    explicit CombatUnit(ObjectDef* def) : NavTestUnit(def) {}
    void MakeAttackable() { m_hitDamage = 1; }
};

// A weapon AI whose trajectory check and firing flag the test sets.
class TestWeaponAI : public WeaponAI
{
public:
    bool InRange(const WeaponLaunchParams&, const Vector3&, const Vector3&) override { return canHit; }
    void SetFiring(bool on) { m_fire = on; }
    bool canHit = true;
};

// The navigation file of a ground made of the boxes (each its lowest and highest corner).
Array<uint8_t> BoxesNavigationFile(std::initializer_list<std::pair<Vector3, Vector3>> boxes)
{
    NavGeometrySoup soup;
    for (const auto& [low, high] : boxes)
        soup.AddBox(low, high);
    NavBuildSettings settings;
    settings.tileSize = 64.0f;
    Array<uint8_t> file;
    EXPECT_TRUE(BuildNavigationFile(soup, settings, file));
    return file;
}

class AITargetChoiceTest : public NavigatorFixture
{
protected:
    void SetUp() override
    {
        NavigatorFixture::SetUp();
        sighting = new GameObjectSighting();
        mode->SetSighting(sighting);
    }
    void TearDown() override
    {
        NavigatorFixture::TearDown(); // the units delete their guns

    }
    NavTestUnit* MakeUnit(TankDef* def) override
    {
        def->defaultAiAction = 1; // halted until the test commands it
        return new CombatUnit(def);
    }
    // A tank of the team at (x, z) in the sighting; one made with a controller gets a gun whose weapon AI the
    // test steers.
    CombatUnit* Add(int team, float x, float z, bool withController = false)
    {
        auto* unit = static_cast<CombatUnit*>(AddUnit(team, x, z, 0.0f, withController));
        unit->MakeAttackable();
        See(unit);
        if (withController)
        {
            auto* gun = new Weapon();
            unit->AddWeaponEntry(gun);
            weaponAI = new TestWeaponAI();
            gun->SetWeaponAI(weaponAI);
        }
        return unit;
    }
    void See(CombatUnit* unit)
    {
        sighting->AddObject(unit);
        sighting->SetSphereRadius(unit, 400.0f);
    }
    static NavigatorAIController* Ctl(GameObject* unit)
    {
        return static_cast<NavigatorAIController*>(unit->GetActor()->GetController());
    }
    // The match's navigation replaced by one loaded from the file; false when it does not load.
    bool UseNavigation(const Array<uint8_t>& file)
    {
        auto* navigation = new GameNavigation();
        if (file.IsEmpty() || !navigation->Load(file.Length(), &file[0]))
        {
            delete navigation;
            return false;
        }
        mode->DestroyNavigation();
        mode->SetNavigation(navigation);
        return true;
    }

    GameObjectSighting* sighting = nullptr;
    TestWeaponAI* weaponAI = nullptr; // the unit's gun's, owned by it
};
} // namespace

TEST_F(AITargetChoiceTest, DamagedTargetsCostLess)
{
    CombatUnit* self = Add(0, 0.0f, 0.0f, true);
    CombatUnit* enemy = Add(1, 100.0f, 0.0f);
    struct Case
    {
        const char* name;
        float life, maxLife, factor;
    };
    const Case cases[] = {
        {"full life", 1.0f, 1.0f, 1.0f},
        {"half life", 0.5f, 1.0f, 0.390625f},
        {"no life", 0.0f, 1.0f, 0.0625f},
        {"no maximum life", 0.5f, 0.0f, 1.0f},
        {"negative maximum life", 0.5f, -2.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        enemy->SetMaxLife(c.maxLife);
        enemy->SetLife(c.life);
        EXPECT_NEAR(Ctl(self)->TargetCostFromSelf(enemy), 10000.0f * c.factor, 0.01f);
    }
    EXPECT_GE(Ctl(self)->TargetCost(nullptr, Vector3()), 1e29f);
}

TEST_F(AITargetChoiceTest, HalfLifeEnemyIsFoundOutToTwoHundred)
{
    CombatUnit* self = Add(0, 0.0f, 0.0f, true);
    CombatUnit* enemy = Add(1, 199.0f, 0.0f);
    enemy->SetLife(0.5f);
    EXPECT_EQ(Ctl(self)->FindTarget(125.0f, self->GetPosition()), enemy);
    enemy->Place(201.0f, 0.0f, 0.0f);
    EXPECT_EQ(Ctl(self)->FindTarget(125.0f, self->GetPosition()), nullptr);
    EXPECT_EQ(Ctl(self)->GetFailedSearches(), 1);
}

TEST_F(AITargetChoiceTest, FiveFailedSearchesWidenTheNext)
{
    CombatUnit* self = Add(0, 0.0f, 0.0f, true);
    // Beyond the unit's sight sphere of 100, well within 100 times it.
    CombatUnit* enemy = Add(1, 300.0f, 60.0f);
    sighting->SetSphereRadius(self, 100.0f);
    sighting->SetConeEnabled(self, false);
    for (int i = 1; i <= 5; ++i)
    {
        EXPECT_EQ(Ctl(self)->FindTarget(1e30f, self->GetPosition()), nullptr);
        EXPECT_EQ(Ctl(self)->GetFailedSearches(), i);
    }
    EXPECT_EQ(Ctl(self)->FindTarget(1e30f, self->GetPosition()), enemy);
    EXPECT_EQ(Ctl(self)->GetFailedSearches(), 0);
    // The range is back to its own: the next search fails again, counting from 1.
    EXPECT_EQ(Ctl(self)->FindTarget(1e30f, self->GetPosition()), nullptr);
    EXPECT_EQ(Ctl(self)->GetFailedSearches(), 1);
}

TEST_F(AITargetChoiceTest, KeptTargetGivesWayOnlyToOneTwiceAsCheap)
{
    struct Case
    {
        const char* name;
        float newDistance;
        bool switched;
    };
    const Case cases[] = {{"new one at 50", 50.0f, false}, {"new one at 40", 40.0f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CombatUnit* self = Add(0, 0.0f, 0.0f, true);
        CombatUnit* kept = Add(1, 0.0f, 60.0f);
        CombatUnit* fresh = Add(1, c.newDistance, 0.0f);
        // The attack's first think searches with both in sight.
        Ctl(self)->AttackTargetAggr(kept, 125.0f, 150.0f, true, -1.0f);
        EXPECT_EQ(Ctl(self)->GetTarget(), c.switched ? fresh : kept);
        TearDown();
        SetUp();
    }
}

TEST_F(AITargetChoiceTest, PassiveUnitTakesATargetWithoutFiringSolution)
{
    CombatUnit* self = Add(0, 0.0f, 0.0f, true);
    CombatUnit* far = Add(1, 90.0f, 0.0f);
    CombatUnit* near = Add(1, 30.0f, 0.0f);
    CombatUnit* friendly = Add(0, 10.0f, 0.0f);
    weaponAI->canHit = false;
    Array<GameObject*> candidates;
    candidates.Add(friendly);
    candidates.Add(far);
    candidates.Add(near);
    NavigatorAIController* controller = Ctl(self);
    ASSERT_TRUE(controller->IsPassive());
    EXPECT_EQ(controller->PickCheapestHittable(candidates), near);
    controller->SetPassive(false);
    EXPECT_EQ(controller->PickCheapestHittable(candidates), nullptr);
    weaponAI->canHit = true;
    EXPECT_EQ(controller->PickCheapestHittable(candidates), near);
    // A guard is never passive: it shoots only what it can hit.
    controller->SetPassive(true);
    controller->Guard(-1.0f);
    EXPECT_FALSE(controller->IsPassive());
}

TEST_F(AITargetChoiceTest, ThinksAreNeverUnderThreeSecondsApart)
{
    CombatUnit* self = Add(0, 0.0f, 0.0f, true);
    NavigatorAIController* controller = Ctl(self);
    float clock = 0.0f, lastThink = 0.0f, previousTimer = controller->GetThinkTimer();
    int thinks = 0;
    for (int i = 0; i < 24 * 60; ++i)
    {
        controller->Update();
        clock += kStep;
        if (controller->GetThinkTimer() < previousTimer)
        {
            EXPECT_GE(clock - lastThink, 3.0f - 1e-3f) << "think " << thinks;
            EXPECT_LE(clock - lastThink, 4.0f + kStep + 1e-3f) << "think " << thinks;
            lastThink = clock;
            ++thinks;
        }
        previousTimer = controller->GetThinkTimer();
    }
    EXPECT_GE(thinks, 14);
    EXPECT_LE(thinks, 20);
}

TEST_F(AITargetChoiceTest, FarTargetIsCircledInSteps)
{
    CombatUnit* self = Add(0, 0.0f, 0.0f, true);
    CombatUnit* enemy = Add(1, 0.0f, 80.0f);
    NavigatorAIController* controller = Ctl(self);
    controller->AttackTargetAggr(enemy, 125.0f, 150.0f, true, -1.0f);
    ASSERT_EQ(controller->GetCircledTarget(), enemy);
    // 80 away (maximum 40): the point lies 30 from the target, 50 degrees further around.
    const Vector3 fromTarget = controller->GetCirclePoint() - enemy->GetPosition();
    const Vector3 toUnit = self->GetPosition() - enemy->GetPosition();
    EXPECT_NEAR(std::sqrt(fromTarget.x * fromTarget.x + fromTarget.z * fromTarget.z), 30.0f, 0.5f);
    const float angle = std::fabs(AngleDifference(std::atan2(fromTarget.x, fromTarget.z), std::atan2(toUnit.x, toUnit.z)));
    EXPECT_NEAR(angle, 50.0f * MathPi / 180.0f, 0.02f);
}

TEST_F(AITargetChoiceTest, ANearTargetIsCircledFromWhereTheUnitStands)
{
    // 30 away (within the maximum 40): the first step round takes the unit 50 degrees further round, between
    // 20 and 40 from the target, never to the world's origin; the move ends within 5 of the point.
    CombatUnit* self = Add(0, 100.0f, 0.0f, true);
    CombatUnit* enemy = Add(1, 100.0f, 30.0f);
    NavigatorAIController* controller = Ctl(self);
    controller->AttackTargetAggr(enemy, 125.0f, 150.0f, true, -1.0f);
    weaponAI->SetFiring(true);
    controller->ThinkNow();
    ASSERT_EQ(controller->GetCircledTarget(), enemy);
    const Vector3 fromTarget = controller->GetCirclePoint() - enemy->GetPosition();
    const Vector3 toUnit = self->GetPosition() - enemy->GetPosition();
    const float radius = std::sqrt(fromTarget.x * fromTarget.x + fromTarget.z * fromTarget.z);
    EXPECT_GE(radius, 20.0f - 0.5f);
    EXPECT_LE(radius, 40.0f + 0.5f);
    const float angle = std::fabs(AngleDifference(std::atan2(fromTarget.x, fromTarget.z), std::atan2(toUnit.x, toUnit.z)));
    EXPECT_NEAR(angle, 50.0f * MathPi / 180.0f, 0.05f);
    EXPECT_TRUE(Nav(self)->HasDestination());
    EXPECT_EQ(Nav(self)->GetArrivalRadius(), 5.0f);
}

// The ground of the flat navigation with a wall 120 long and 2 thick lying 8 to 10 north of (100, 0): from
// the north side a point reaches (100, 0) only round one of the wall's ends.
const Array<uint8_t>& WalledNavigationFile()
{
    static const Array<uint8_t> file =
        BoxesNavigationFile({{Vector3(-40.0f, -1.0f, -60.0f), Vector3(360.0f, 0.0f, 100.0f)},
                             {Vector3(40.0f, 0.0f, 8.0f), Vector3(160.0f, 6.0f, 10.0f)}});
    return file;
}

TEST_F(AITargetChoiceTest, ACirclePointBehindAWallIsTakenTheOtherWayRoundNotWhereTheUnitStands)
{
    // 30 north of its target behind a wall: both steps round (50 degrees either way, 20 to 40 off) lie behind
    // the wall, their road to the target round its ends over one and a half times the straight line. The step
    // is turned the other way round from where the unit stands, one angle increment on: it is sent 50 degrees
    // round, not to the place it stands on (where it arrived at once and stood until its next think).
    ASSERT_TRUE(UseNavigation(WalledNavigationFile()));
    CombatUnit* self = Add(0, 100.0f, 30.0f, true);
    CombatUnit* enemy = Add(1, 100.0f, 0.0f);
    NavigatorAIController* controller = Ctl(self);
    for (uint32_t seed : {1u, 2u, 3u, 4u})
    {
        SCOPED_TRACE(seed);
        SeedGlobalRandom(seed);
        controller->Halt(-1.0f);
        controller->AttackTargetAggr(enemy, 125.0f, 150.0f, true, -1.0f);
        weaponAI->SetFiring(true);
        controller->SetSleepCountdown(0.0f);
        controller->ThinkNow();
        ASSERT_EQ(controller->GetCircledTarget(), enemy);
        const Vector3 fromTarget = controller->GetCirclePoint() - enemy->GetPosition();
        const Vector3 toUnit = self->GetPosition() - enemy->GetPosition();
        const float angle =
            std::fabs(AngleDifference(std::atan2(fromTarget.x, fromTarget.z), std::atan2(toUnit.x, toUnit.z)));
        EXPECT_NEAR(angle, 50.0f * MathPi / 180.0f, 0.1f);
        const Vector3 offset = controller->GetCirclePoint() - self->GetPosition();
        EXPECT_GT(std::sqrt(offset.x * offset.x + offset.z * offset.z), 10.0f) << "sent where it stands";
        EXPECT_TRUE(Nav(self)->HasDestination());
    }
}

// The flat navigation's ground moved 40 east, with a spit 60 long and 6 wide running west from its middle into
// ground that cannot be driven: round a point near the spit's tip every place but the spit itself is off the
// mesh, and snaps back onto the tip.
const Array<uint8_t>& SpitNavigationFile()
{
    static const Array<uint8_t> file =
        BoxesNavigationFile({{Vector3(0.0f, -1.0f, -60.0f), Vector3(400.0f, 0.0f, 100.0f)},
                             {Vector3(-60.0f, -1.0f, -3.0f), Vector3(0.0f, 0.0f, 3.0f)}});
    return file;
}

TEST_F(AITargetChoiceTest, AUnitPressedAgainstItsTargetAtTheGroundsEdgeDrivesOffToAFiringPlace)
{
    // At the spit's tip, 7 from its target and out of its gun's reach (too near for the gun to dip to it), the
    // unit's steps round the target (50 degrees either way, 20 to 40 off, on its side) all lie off the ground
    // and snap back onto the tip where it stands: it arrived at once, stood, and stepped to the same place at
    // every think, without backing off (backward manoeuvres off) or firing, for as long as the target stood.
    // It is sent to a place round the target with a shot at it, at a firing distance, instead.
    ASSERT_TRUE(UseNavigation(SpitNavigationFile()));
    CombatUnit* self = Add(0, -57.0f, 0.0f, true);
    CombatUnit* enemy = Add(1, -50.0f, 0.0f);
    weaponAI->canHit = false;
    NavigatorAIController* controller = Ctl(self);
    controller->SetBackwardManeuvers(false, false);
    controller->SetMovementHaltWhenShooting(false, 60.0f, true, 30.0f * MathPi / 180.0f);
    const auto flat = [](const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); };
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u})
    {
        SCOPED_TRACE(seed);
        SeedGlobalRandom(seed);
        controller->Halt(-1.0f);
        controller->AttackTargetOnly(enemy, -1.0f);
        // Not firing, about half of the thinks drive at the target (where it already is); the others go on
        // round it: within 20 thinks one sends it off.
        bool sent = false;
        for (int i = 0; i < 20 && !sent; ++i)
        {
            ASSERT_EQ(controller->GetCircledTarget(), enemy);
            EXPECT_GE(flat(controller->GetCirclePoint(), enemy->GetPosition()), 10.0f - 0.01f)
                << "a circle point hull to hull with the target";
            sent = Nav(self)->HasDestination();
            if (!sent)
                controller->ThinkNow();
        }
        ASSERT_TRUE(sent) << "it never left the target's side";
        const Vector3 destination = Nav(self)->GetDestination();
        EXPECT_GT(flat(destination, self->GetPosition()), 5.0f) << "sent where it stands";
        EXPECT_GE(flat(destination, enemy->GetPosition()), 10.0f - 0.01f);
    }
}

TEST_F(AITargetChoiceTest, FollowingTheTargetAfterACirclePointStandsOffByTheArrivalRadius)
{
    // The circle point's move ends within 5 of it; a follow that kept that radius drove on to 15 of the target
    // (its path ends the last point's 10 plus the radius short), and two units on each other rammed hull to hull.
    CombatUnit* self = Add(0, 100.0f, 0.0f, true);
    CombatUnit* enemy = Add(1, 100.0f, 30.0f);
    NavigatorAIController* controller = Ctl(self);
    controller->AttackTargetAggr(enemy, 125.0f, 150.0f, true, -1.0f);
    weaponAI->SetFiring(true);
    controller->ThinkNow();
    ASSERT_EQ(Nav(self)->GetArrivalRadius(), 5.0f) << "firing: off to the circle point";
    weaponAI->SetFiring(false);
    controller->SetSleepCountdown(0.0f);
    // Not firing, about half of the thinks drive at the target: within 40 thinks one does.
    bool followed = false;
    for (int i = 0; i < 40 && !followed; ++i)
    {
        controller->ThinkNow();
        followed = Nav(self)->GetTarget() == enemy;
    }
    ASSERT_TRUE(followed);
    EXPECT_EQ(Nav(self)->GetArrivalRadius(), controller->GetArrivalRadius());
    EXPECT_EQ(Nav(self)->GetPathEndRadius(), 30.0f);
}

TEST_F(AITargetChoiceTest, AUnitAtItsCirclePointStepsOnAndHoldsItWhileItSleepsFiring)
{
    // 60 away, the first point lies 30 from the target: there the unit's distance has changed by 30 since the
    // point was chosen, so the distance rule alone never stepped on, and the unit, sent to its point again at
    // every think, arrived at once and thought again at every planning.
    CombatUnit* self = Add(0, 0.0f, 0.0f, true);
    CombatUnit* enemy = Add(1, 0.0f, 60.0f);
    NavigatorAIController* controller = Ctl(self);
    controller->SetKillTargetManeuvers(true, 50.0f * MathPi / 180.0f, 20.0f, 40.0f, 12.0f, 6.0f, 20.0f, 0.0f);
    controller->AttackTargetAggr(enemy, 125.0f, 150.0f, true, -1.0f);
    const Vector3 first = controller->GetCirclePoint();
    const auto bearingFromEnemy = [&](const Vector3& p) { return std::atan2(p.x - enemy->GetPosition().x, p.z - enemy->GetPosition().z); };
    self->Place(first.x, first.z, 0.0f);
    weaponAI->SetFiring(true);
    controller->ThinkNow();
    const Vector3 second = controller->GetCirclePoint();
    EXPECT_NEAR(std::fabs(AngleDifference(bearingFromEnemy(second), bearingFromEnemy(first))), 50.0f * MathPi / 180.0f, 0.05f)
        << "stepped on round the target";
    EXPECT_GT(controller->GetSleepCountdown(), 5.0f) << "stepped on while firing: sleeps";
    EXPECT_TRUE(Nav(self)->HasDestination());
    // Sleeping at the new point it holds it: no new move to where it stands, no planning asked for.
    self->Place(second.x, second.z, 0.0f);
    controller->ThinkNow();
    EXPECT_EQ(controller->GetCirclePoint().x, second.x);
    EXPECT_EQ(controller->GetCirclePoint().z, second.z);
    EXPECT_FALSE(Nav(self)->HasDestination());
    EXPECT_EQ(Nav(self)->GetMovementState(), NAVIGATOR_STATE_IDLE);
}

TEST_F(AITargetChoiceTest, AUnitMadeBeforeItIsSeenLooksAgainAtItsFirstStep)
{
    // A unit's first think comes as it is made, before the sighting knows it: it finds nothing then, and it
    // looked again only at its next think, 3 to 4 s later.
    CombatUnit* enemy = Add(1, 0.0f, 50.0f);
    CombatUnit* self = Add(0, 0.0f, 0.0f, true);
    sighting->RemoveObject(self); // as it is made: not in the match's sighting yet
    NavigatorAIController* controller = Ctl(self);
    controller->FreeKill(-1.0f);
    EXPECT_EQ(controller->GetTarget(), nullptr);
    See(self);
    controller->Update();
    EXPECT_EQ(controller->GetTarget(), enemy);
    // Only once: the next steps keep the rhythm.
    const float timer = controller->GetThinkTimer();
    controller->Update();
    EXPECT_GT(controller->GetThinkTimer(), timer);
}

TEST_F(AITargetChoiceTest, FiringUnitHaltsAndTurnsAtSeventyCirclesAtFifty)
{
    struct Case
    {
        const char* name;
        float distance;
        bool turns;
    };
    const Case cases[] = {{"70 away", 70.0f, true}, {"50 away", 50.0f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CombatUnit* self = Add(0, 0.0f, 0.0f, true);
        CombatUnit* enemy = Add(1, 0.0f, c.distance);
        NavigatorAIController* controller = Ctl(self);
        controller->SetMovementHaltWhenShooting(true, 60.0f, true, 30.0f * MathPi / 180.0f);
        controller->AttackTargetAggr(enemy, 125.0f, 150.0f, true, -1.0f);
        weaponAI->SetFiring(true);
        controller->ThinkNow();
        EXPECT_TRUE(controller->GetFiringFlag());
        EXPECT_EQ(Nav(self)->GetMovementState() == NAVIGATOR_STATE_TURN, c.turns);
        if (!c.turns)
        {
            EXPECT_EQ(controller->GetCircledTarget(), enemy);
            EXPECT_EQ(Nav(self)->GetTarget(), nullptr); // firing: off to the circle point, not straight at it
        }
        TearDown();
        SetUp();
    }
}

TEST_F(AITargetChoiceTest, ShotAtWhileFiringBacksOffWithGunsOnTheShooter)
{
    struct Case
    {
        const char* name;
        float shotDistance;
        bool backs;
    };
    const Case cases[] = {{"shot lands 20 away", 20.0f, true}, {"shot lands 40 away", 40.0f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CombatUnit* self = Add(0, 0.0f, 0.0f, true);
        CombatUnit* enemy = Add(1, 0.0f, 50.0f);
        CombatUnit* shooter = Add(1, 100.0f, 0.0f);
        NavigatorAIController* controller = Ctl(self);
        controller->AttackTargetAggr(enemy, 125.0f, 150.0f, true, -1.0f);
        weaponAI->SetFiring(true);
        controller->ThinkNow();
        ASSERT_TRUE(controller->GetFiringFlag());
        // A second later the shooter's round lands beside the unit; the next think reacts.
        for (int i = 0; i < 24; ++i)
        {
            controller->Update();
            sighting->Update();
        }
        sighting->QueueExplosion(Vector3(c.shotDistance, 0.0f, 0.0f), shooter, nullptr);
        controller->ThinkNow();
        EXPECT_EQ(controller->IsBackingUp(), c.backs);
        if (c.backs)
        {
            EXPECT_EQ(weaponAI->GetTarget(), shooter);
            EXPECT_EQ(Nav(self)->GetMovementState(), NAVIGATOR_STATE_BACKWARD);
            // 20 back along its hull (it faces -z), wherever the shooter and the target are.
            const Vector3 back = Nav(self)->GetDestination();
            EXPECT_NEAR(back.x, 0.0f, 0.1f);
            EXPECT_NEAR(back.z, 20.0f, 0.1f);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(AITargetChoiceTest, SleepOfSixLastsOneHundredFortyFourFiringThinks)
{
    CombatUnit* self = Add(0, 0.0f, 0.0f, true);
    CombatUnit* enemy = Add(1, 0.0f, 30.0f);
    NavigatorAIController* controller = Ctl(self);
    controller->AttackTargetAggr(enemy, 125.0f, 150.0f, true, -1.0f);
    ASSERT_EQ(controller->GetCircledTarget(), enemy);
    weaponAI->SetFiring(true);
    controller->SetSleepCountdown(6.0f);
    int thinks = 0;
    while (controller->GetSleepCountdown() > 1e-3f && thinks < 1000)
    {
        controller->ThinkNow();
        ++thinks;
    }
    EXPECT_EQ(thinks, 144);
    // Without firing the first think ends the sleep.
    controller->SetSleepCountdown(6.0f);
    weaponAI->SetFiring(false);
    controller->ThinkNow();
    EXPECT_LE(controller->GetSleepCountdown(), 0.0f);
}

TEST(AIActionNames, KindsAreNamedAndOthersHalt)
{
    EXPECT_STREQ(NavigatorAIController::GetActionName(AI_HALT), "AI_HALT");
    EXPECT_STREQ(NavigatorAIController::GetActionName(AI_DEFEND_AGGR), "AI_DEFEND_AGGR");
    EXPECT_STREQ(NavigatorAIController::GetActionName(AI_ATTACKTARGET_AGGR), "AI_ATTACKTARGET_AGGR");
    EXPECT_STREQ(NavigatorAIController::GetActionName(16), "AI_HALT");
    EXPECT_STREQ(NavigatorAIController::GetActionName(-1), "AI_HALT");
}

TEST_F(AITargetChoiceTest, FollowAndSingleTargetCommandsEndWithTheirObject)
{
    CombatUnit* self = Add(0, 0.0f, 0.0f, true);
    CombatUnit* chosen = Add(1, 0.0f, 100.0f);
    CombatUnit* nearer = Add(1, 20.0f, 0.0f);
    NavigatorAIController* controller = Ctl(self);

    // A null object ends either command at once: the unit takes its default action (halt here).
    controller->Follow(nullptr, -1.0f);
    EXPECT_EQ(controller->GetActionKind(), AI_HALT);
    controller->AttackTargetOnly(nullptr, -1.0f);
    EXPECT_EQ(controller->GetActionKind(), AI_HALT);

    // The single target is kept whatever comes nearer, and its leaving ends the action.
    controller->AttackTargetOnly(chosen, -1.0f);
    controller->ThinkNow();
    EXPECT_EQ(controller->GetActionKind(), AI_ATTACKTARGETONLY);
    EXPECT_EQ(controller->GetTarget(), chosen);
    EXPECT_EQ(weaponAI->GetTarget(), chosen);
    EXPECT_EQ(controller->GetCircledTarget(), chosen) << "it drives at the target, circling it";
    controller->OnObjectRemoved(chosen);
    EXPECT_EQ(controller->GetActionKind(), AI_HALT);
    EXPECT_EQ(controller->GetTarget(), nullptr);

    controller->Follow(nearer, -1.0f);
    EXPECT_EQ(controller->GetActionKind(), AI_FOLLOW);
    EXPECT_EQ(Nav(self)->GetTarget(), nearer);
    EXPECT_EQ(controller->GetTarget(), nullptr) << "following is not attacking";
    EXPECT_EQ(weaponAI->GetTarget(), nullptr) << "the weapons stop";
    // The follower's path ends 5 inside the last-point radius: it closes to 5 of the followed object.
    EXPECT_EQ(Nav(self)->GetArrivalRadius(), -5.0f);
    EXPECT_EQ(Nav(self)->GetPathEndRadius(), Nav(self)->GetLastPointRadius() - 5.0f);
    controller->OnObjectRemoved(nearer);
    EXPECT_EQ(controller->GetActionKind(), AI_HALT);
}
