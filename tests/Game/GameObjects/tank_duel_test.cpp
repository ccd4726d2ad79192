// Two computer tanks of the medium sample build, on opposite teams on the hills plateau, each told to free
// kill: they find each other, close in, and both fire shells that strike the other. The gaps and shots go to
// build/test-output/tank_duel.csv.
#include "SampleTanksFixture.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameObjects/PhysicsTank.h"
#include "Game/GameObjects/Weapons/LiveProjectiles.h"
#include "Game/GameObjects/Weapons/MortarGun.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "SDK/GameMode/WeaponMessages.h"
#include "SDK/GameObjects/GameObjectSighting.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/Weapon/ImpactRecord.h"
#include "SDK/GameObjects/Weapon/ProjectileWeaponAI.h"
#include "SDK/math/MathUtils.h"
#include "SDK/Reflection/MessageSystem/Message.h"
#include "SDK/Reflection/MessageSystem/MessageSystemListener.h"
#include "SDK/utils/RequestQueue.h"

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The strikes of one message kind, by the object struck.
class DuelHitLog : public MessageSystemListener
{
public:
    void OnMessage(Message* message) override
    {
        if (message->GetUniqueId() != 10005)
            return;
        const ImpactRecord* impact = static_cast<Message_WeaponHit*>(message)->hitRecord;
        if (impact)
            struck.push_back(impact->hitObject);
    }
    std::vector<CollisionObject*> struck;
};

class TankDuelTest : public SampleTanksFixture
{
protected:
    void SetUp() override
    {
        HillsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        LoadSampleTanks(&hits);
        mode->SetSighting(new GameObjectSighting()); // owned by the mode
        UseHillsNavigation();
    }
    // A computer tank of the sample build at (x, z), facing the heading, on the team, told to free kill; halting
    // to fire at range is switched off when asked.
    TankObject* MakeComputerTank(int team, float x, float z, bool haltToFire = true,
                                 const char* build = "sample_medium")
    {
        TankDef* def = NewSampleDef(build, team, x, z);
        if (!def)
            return nullptr;
        def->aiDifficulty = 1.0f;
        TankObject* tank = AddSampleTank(def);
        auto* actor = new GameActor();
        actor->SetObject(tank);
        tank->SetActor(actor);
        tank->SetupAI();
        mode->AddActor(actor);
        if (auto* controller = dynamic_cast<NavigatorAIController*>(actor->GetController()))
        {
            // Circling the other would keep the hulls moving: this measures the aim of tanks at a stand.
            controller->SetKillTargetManeuvers(false, 0.87266463f, 20.0f, 40.0f, 12.0f, 6.0f, 20.0f, 0.03f);
            if (!haltToFire)
                controller->SetMovementHaltWhenShooting(false, 60.0f, true, 0.52359878f);
            controller->FreeKill(-1.0f);
        }
        return tank;
    }
    // A match step as the game's mode runs it: the aim queue's turn first, then the mode and the physics.
    void Step()
    {
        FrameTime = kTankStep;
        RequestQueue::UpdateAll();
        mode->Update();
        mode->StepPhysics(0);
    }

    DuelHitLog hits;
};
} // namespace

TEST_F(TankDuelTest, TwoFreeKillComputerTanksCloseInAndBothHitTheOther)
{
    TankObject* a = MakeComputerTank(0, -90.0f, 0.0f);
    TankObject* b = MakeComputerTank(1, 90.0f, 0.0f);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a->mainGun, nullptr);
    ASSERT_NE(b->mainGun, nullptr);
    ASSERT_EQ(mode->GetTeamList()->GetRelation(0, 1), TEAM_RELATION_ENEMY);
    auto gap = [&] { return std::hypot(a->GetPosition().x - b->GetPosition().x, a->GetPosition().z - b->GetPosition().z); };
    const float start = gap();

    std::FILE* csv = OpenDriveTrace(root, "tank_duel.csv", "step,gap,shots_a,shots_b,hits_on_a,hits_on_b");
    int shots[2] = {0, 0};
    int struck[2] = {0, 0};
    float closest = start;
    for (int i = 0; i < 24 * 60 && (struck[0] == 0 || struck[1] == 0); ++i)
    {
        const int before[2] = {a->mainGun->AsProjectileGun()->shotsInClip, b->mainGun->AsProjectileGun()->shotsInClip};
        hits.struck.clear();
        Step();
        shots[0] += a->mainGun->AsProjectileGun()->shotsInClip < before[0] ? 1 : 0;
        shots[1] += b->mainGun->AsProjectileGun()->shotsInClip < before[1] ? 1 : 0;
        for (CollisionObject* o : hits.struck)
        {
            struck[0] += o == static_cast<CollisionObject*>(a) ? 1 : 0;
            struck[1] += o == static_cast<CollisionObject*>(b) ? 1 : 0;
        }
        closest = std::min(closest, gap());
        if (csv && (i % 12 == 0 || !hits.struck.empty()))
            std::fprintf(csv, "%d,%.2f,%d,%d,%d,%d\n", i, gap(), shots[0], shots[1], struck[0], struck[1]);
    }
    if (csv)
        std::fclose(csv);
    EXPECT_LT(closest, start - 20.0f) << "they close in";
    EXPECT_GT(shots[0], 0);
    EXPECT_GT(shots[1], 0);
    EXPECT_GT(struck[1], 0) << "the first tank's shells strike the second";
    EXPECT_GT(struck[0], 0) << "the second tank's shells strike the first";
}

TEST_F(TankDuelTest, StoppedAtFollowDistanceBothGunsStayOnTheirAimPoints)
{
    // Neither may die: the check is how they aim once they stand facing each other at follow distance. Halted
    // to fire at range, each would stop 125 apart and turn its hull a little aside at every think, which the
    // gun follows.
    TankObject* a = MakeComputerTank(0, -90.0f, 0.0f, false);
    TankObject* b = MakeComputerTank(1, 90.0f, 0.0f, false);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    double pitchMiss[2] = {0.0, 0.0}, yawMiss[2] = {0.0, 0.0};
    int samples = 0;
    for (int i = 0; i < 24 * 50; ++i)
    {
        for (TankObject* t : {a, b})
            t->SetLife(t->GetMaxLife());
        Step();
        if (i < 24 * 40)
            continue;
        ++samples;
        for (int k = 0; k < 2; ++k)
        {
            TankObject* t = k == 0 ? a : b;
            auto* ai = dynamic_cast<ProjectileWeaponAI*>(t->mainGun->GetWeaponAI());
            ASSERT_NE(ai, nullptr);
            ASSERT_EQ(ai->GetTarget(), k == 0 ? b : a);
            Matrix gun;
            t->physicsTank->GetGunTransform(gun);
            const Vector3 barrel = (gun.GetColumn3(2) * -1.0f).Normalized();
            Vector3 point, velocity;
            ai->GetTargetPoint(point, velocity);
            const Vector3 to = (point - gun.GetTranslation()).Normalized();
            pitchMiss[k] += std::asin(std::clamp(to.y, -1.0f, 1.0f)) - std::asin(std::clamp(barrel.y, -1.0f, 1.0f));
            yawMiss[k] += std::fabs(WrapAngle(std::atan2(-to.x, -to.z) - std::atan2(-barrel.x, -barrel.z)));
        }
    }
    ASSERT_GT(samples, 0);
    // The gun points down at the other's hull from above it, and on average within a quarter of a degree of
    // the point its aiming picked: no steady offset up or down.
    const double quarterDegree = 0.25 * MathPi / 180.0;
    for (int k = 0; k < 2; ++k)
    {
        EXPECT_LT(std::fabs(pitchMiss[k] / samples), quarterDegree) << "tank " << k;
        EXPECT_LT(yawMiss[k] / samples, quarterDegree) << "tank " << k;
    }
    EXPECT_LT(std::hypot(a->GetPosition().x - b->GetPosition().x, a->GetPosition().z - b->GetPosition().z),
              dynamic_cast<NavigatorAI*>(a->GetActor()->GetAI())->GetPathEndRadius() + 5.0f)
        << "they stand at follow distance";
}

// Circling a tank 25 apart, the turret swings fast across it: a press of the trigger while the gun waits out
// the interval between shots of its clip must not send a shell off after the aim has swung past. Every shell
// fired strikes the target.
TEST_F(TankDuelTest, CirclingAtCloseRangeEveryShellStrikesTheTarget)
{
    TankObject* a = MakeComputerTank(0, -12.0f, 0.0f, false);
    ASSERT_NE(a, nullptr);
    auto* controller = dynamic_cast<NavigatorAIController*>(a->GetActor()->GetController());
    ASSERT_NE(controller, nullptr);
    controller->SetKillTargetManeuvers(true, 0.87266463f, 20.0f, 40.0f, 12.0f, 6.0f, 20.0f, 0.03f);
    TankObject* b = AddSampleTank(NewSampleDef("sample_medium", 1, 13.0f, 0.0f)); // no driver: it stands
    ASSERT_NE(b, nullptr);
    int shots = 0, struck = 0, elsewhere = 0;
    float farthest = 0.0f;
    for (int i = 0; i < 24 * 30; ++i)
    {
        b->SetLife(b->GetMaxLife());
        const int before = a->mainGun->AsProjectileGun()->shotsInClip;
        hits.struck.clear();
        Step();
        shots += a->mainGun->AsProjectileGun()->shotsInClip < before ? 1 : 0;
        for (CollisionObject* o : hits.struck)
            (o == static_cast<CollisionObject*>(b) ? struck : elsewhere) += 1;
        farthest = std::max(farthest, std::hypot(a->GetPosition().x - b->GetPosition().x,
                                                 a->GetPosition().z - b->GetPosition().z));
    }
    EXPECT_LT(farthest, 45.0f) << "it fought at close range";
    EXPECT_GE(shots, 3);
    EXPECT_EQ(struck, shots);
    EXPECT_EQ(elsewhere, 0);
}

// A computer tank whose turret card was knocked off (its turret traverses 10 instead of 40 degrees a second)
// circles a tank that stands without a driver 25 off: its hull turns faster than its turret, and circling, its
// gun seldom bears. With its mortar switched off it stands and turns its hull to lay its gun. With its gun
// switched off it has no shot from there either: its mortar's least range (50) lies beyond the circle (20 to
// 40), so it drives out past that range, where the mortar lobs its salvos.
struct SlowTurretDuel
{
    int shots = 0;    // the gun's
    int struck = 0;   // strikes on the standing tank, the mortar's shells' among them
    int salvos = 0;   // the mortar's
    int standing = 0; // steps the attacker's hull stood (under 0.5 m/s)
    int solution = 0; // steps its gun's aiming had a firing solution
    float farthest = 0.0f;
    float gapAtFirstSalvo = 0.0f;
    float leastRange = 0.0f;
};

class SlowTurretDuelTest : public TankDuelTest
{
  protected:
    SlowTurretDuel Run(bool withMortar)
    {
        SlowTurretDuel r;
        TankObject* a = MakeComputerTank(0, -12.0f, 0.0f, false, "sample_mortar");
        TankObject* b = AddSampleTank(NewSampleDef("sample_medium", 1, 13.0f, 0.0f));
        auto* mortar = a ? dynamic_cast<MortarGun*>(a->mortarGun) : nullptr;
        auto* controller =
            a && a->GetActor() ? dynamic_cast<NavigatorAIController*>(a->GetActor()->GetController()) : nullptr;
        if (!a || !b || !a->params || !a->physicsTank || !a->mainGun || !a->mainGun->AsProjectileGun() || !mortar ||
            !controller)
        {
            ADD_FAILURE() << "the tanks";
            return r;
        }
        // One of its two weapons is switched off.
        (withMortar ? a->mainGun : static_cast<Weapon*>(mortar))->Disable();
        r.leastRange = mortar->minRange;
        a->params->rotSpeedTurret() = 10.0f;
        controller->SetKillTargetManeuvers(true, 0.87266463f, 20.0f, 40.0f, 12.0f, 6.0f, 20.0f, 0.03f);
        bool salvoBefore = false;
        for (int i = 0; i < 24 * 40; ++i)
        {
            a->SetLife(a->GetMaxLife());
            b->SetLife(b->GetMaxLife());
            const int before = a->mainGun->AsProjectileGun()->shotsInClip;
            hits.struck.clear();
            Step();
            r.shots += a->mainGun->AsProjectileGun()->shotsInClip < before ? 1 : 0;
            for (CollisionObject* o : hits.struck)
                r.struck += o == static_cast<CollisionObject*>(b) ? 1 : 0;
            r.standing += std::fabs(a->physicsTank->GetForwardSpeed()) < 0.5f ? 1 : 0;
            r.solution += a->mainGun->GetWeaponAI() && a->mainGun->GetWeaponAI()->GetFire() ? 1 : 0;
            const float gap =
                std::hypot(a->GetPosition().x - b->GetPosition().x, a->GetPosition().z - b->GetPosition().z);
            r.farthest = std::max(r.farthest, gap);
            const bool salvo = mortar->IsSalvoActive();
            if (salvo && !salvoBefore && r.salvos++ == 0)
                r.gapAtFirstSalvo = gap;
            salvoBefore = salvo;
        }
        return r;
    }
};

TEST_F(SlowTurretDuelTest, WithOnlyItsGunItStandsWhereItIsAndTurnsItsHullToLayIt)
{
    const SlowTurretDuel r = Run(false);
    EXPECT_LT(r.farthest, r.leastRange) << "it stayed in its circle";
    // Circling all the while, such a tank stood 8 to 14 s of the 40 and had its shot for 9 to 16 s of them.
    EXPECT_GT(r.standing, 24 * 20) << "it stood";
    EXPECT_GT(r.solution, 24 * 20) << "its gun bore on the target";
    EXPECT_GE(r.shots, 6);
    EXPECT_GE(r.struck, r.shots * 3 / 4);
}

TEST_F(SlowTurretDuelTest, WithOnlyItsMortarItDrivesOutBeyondTheMortarsLeastRange)
{
    const SlowTurretDuel r = Run(true);
    ASSERT_GT(r.leastRange, 0.0f);
    EXPECT_EQ(r.shots, 0);
    EXPECT_GE(r.salvos, 2) << "its mortar fired";
    EXPECT_GE(r.gapAtFirstSalvo, r.leastRange) << "from beyond its least range";
    EXPECT_GT(r.standing, 24 * 15) << "it stood there";
    EXPECT_GE(r.struck, 1) << "its shells came down on the target";
}
