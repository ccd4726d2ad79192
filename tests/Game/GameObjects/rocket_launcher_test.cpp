// The rocket launcher on a stand-in owner over the fixture's ground plane: which launch node each rocket of
// a clip uses, how a rocket gains speed, how a guided one follows the gunner's aim, and what ends guidance.
#include "tests/GameObjects/ShotsFixture.h"
#include "ClipCountListener.h"

#include "Game/Configs/ProjectileParams.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPart.h"
#include "Game/GameObjects/Weapons/LiveProjectiles.h"
#include "Game/GameObjects/Weapons/RocketLauncher.h"
#include "Game/GameObjects/Weapons/RocketProjectile.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Network/IGameListener.h"

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr float kRocketStep = 1.0f / 24.0f; // seconds

// Its muzzle and aim are set by the test; it counts its shots.
class RocketStand : public ShotUnit
{
public:
    void GetWeaponMuzzle(Weapon*, Vector3& position, Vector3& direction, int) override
    {
        position = muzzle;
        direction = aim;
    }
    void OnWeaponFired(Weapon*) override { ++shots; }
    Vector3 muzzle{0.0f, 2.0f, 0.0f};
    Vector3 aim{0.0f, 0.0f, -1.0f};
    int shots = 0;
};

// A gun part that notes which rocket each shot hid.
class RocketRackPart : public TankAsmPart
{
public:
    RocketRackPart() : TankAsmPart(TankAsmPartKind::Gun, nullptr, Matrix(), Matrix(), true) {}
    void OnShot(float, int shot) override { hidden.push_back(shot); }
    void StartReload(float) override {}
    void FinishReload() override {}
    std::vector<int> hidden;
};


class RocketLauncherTest : public ShotsTest
{
protected:
    void SetUp() override
    {
        ShotsTest::SetUp();
        FrameTime = kRocketStep;
        config.magSize_int = 4;
        config.seconds_per_round = 0.25f;
        config.reloadTime = 4.0f;
        config.bulletSpeed_mpers = 600.0f; // top speed 150 m/s
        config.weaponAimingType = 2;
        config.bulletLerp = 32.0f;
        config.accuracyMin_mperm = 0.0f;
        config.accuracyMax_mperm = 0.0f;
        stand = AddObject<RocketStand>(1, Vector3(0, 2, 0));
    }
    void TearDown() override
    {
        DeleteAllProjectiles();
        ShotsTest::TearDown();
    }
    std::unique_ptr<RocketLauncher> MakeLauncher()
    {
        auto launcher = std::make_unique<RocketLauncher>(&config);
        launcher->SetOwner(stand);
        launcher->AddAmmoType(&ammo);
        launcher->SelectAmmoByIndex(0, false);
        launcher->SetGunPart(&part);
        return launcher;
    }
    RocketProjectile* Launch(RocketLauncher& launcher)
    {
        const Vector3 velocity = stand->aim * config.bulletSpeed_mpers;
        return static_cast<RocketProjectile*>(launcher.FireProjectile(&stand->muzzle, &velocity, false));
    }

    WeaponCfg config;
    ProjectileParams ammo;
    RocketRackPart part;
    RocketStand* stand = nullptr;
};
} // namespace

TEST_F(RocketLauncherTest, AClipLeavesFromItsLastNodeFirstAndAnEmptyClipStillNamesANode)
{
    ClipCountListener replicated;
    mode->SetGameListener(&replicated);
    auto launcher = MakeLauncher();
    launcher->SetTrigger(true);
    for (int i = 0; i < 24 * 2; ++i)
    {
        launcher->UpdateShots();
        if (launcher->shotsInClip > 0 && launcher->IsReady())
            launcher->SetTrigger(true);
    }
    EXPECT_EQ(part.hidden, (std::vector<int>{3, 2, 1, 0}));
    EXPECT_EQ(stand->shots, 4);
    EXPECT_EQ(GetLiveProjectiles().Length(), 4);
    EXPECT_EQ(launcher->shotsInClip, 0);
    EXPECT_FALSE(launcher->IsReady()); // reloading
    EXPECT_EQ(replicated.shotsLeft, (std::vector<int>{3, 2, 1, 0})) << "each shot tells the peers its clip";

    // A late rocket from the empty clip: node 0, not -1, and a clip of 0 on the wire.
    part.hidden.clear();
    const Vector3 velocity = stand->aim * config.bulletSpeed_mpers;
    launcher->FireProjectile(&stand->muzzle, &velocity, true);
    EXPECT_EQ(part.hidden, (std::vector<int>{0}));
    EXPECT_EQ(replicated.shotsLeft.back(), 0);
    mode->SetGameListener(nullptr);
}

TEST_F(RocketLauncherTest, WithoutAmmunitionTheClipDropsButNothingFlies)
{
    auto launcher = std::make_unique<RocketLauncher>(&config);
    launcher->SetOwner(stand);
    const Vector3 velocity(0, 0, -600);
    EXPECT_EQ(launcher->FireProjectile(&stand->muzzle, &velocity, false), nullptr);
    EXPECT_EQ(launcher->shotsInClip, 3);
    EXPECT_EQ(GetLiveProjectiles().Length(), 0);
    EXPECT_EQ(stand->shots, 0);
}

TEST_F(RocketLauncherTest, ARocketStartsAtItsShootersSpeedAndNearsTheTopSpeedAtRateSix)
{
    struct Case
    {
        float shooterSpeed, seconds;
    };
    const Case cases[] = {{20.0f, 0.0f}, {20.0f, 0.5f}, {20.0f, 1.0f}, {0.0f, 1.0f}, {-5.0f, 0.5f}};
    for (const Case& c : cases)
    {
        stand->SetSpeed(c.shooterSpeed);
        auto launcher = MakeLauncher();
        RocketProjectile* rocket = Launch(*launcher);
        ASSERT_NE(rocket, nullptr);
        const int steps = 1 + static_cast<int>(std::lround(c.seconds * 24));
        for (int i = 0; i < steps; ++i)
            rocket->Update();
        // v' = 6 (150 - v) from the shooter's (non-negative) speed, in explicit steps of 1/24 s.
        float expected = std::max(c.shooterSpeed, 0.0f);
        for (int i = 0; i < steps; ++i)
            expected += (150.0f - expected) * 6.0f * kRocketStep;
        EXPECT_NEAR(rocket->speed, expected, 1e-3f) << c.shooterSpeed << " " << c.seconds;
        EXPECT_LT(rocket->speed, 150.0f);
        DeleteAllProjectiles();
    }
}

TEST_F(RocketLauncherTest, AGuidedRocketPointsAtItsSteeringPointEachStepAndSettlesOnATurnedAim)
{
    ammo.size = 12.0f; // a missile's tracer length
    auto launcher = MakeLauncher();
    launcher->aimDirection = Vector3(0, 0, -1);
    stand->muzzle = Vector3(0, 50, 0); // high above the ground plane
    RocketProjectile* rocket = Launch(*launcher);
    ASSERT_NE(rocket, nullptr);
    rocket->position = Vector3(0, 50, -10);
    rocket->previousPosition = rocket->position;

    // The gunner turns the aim 30 degrees to the right.
    const float turn = 30.0f * 3.14159265f / 180.0f;
    launcher->aimDirection = Vector3(std::sin(turn), 0, -std::cos(turn));
    for (int i = 0; i < 24 * 4; ++i)
    {
        const Vector3 before = rocket->position;
        rocket->Update();
        ASSERT_FALSE(rocket->hit);
        // 32 / 24 >= 1: the rocket's direction is the one toward the steering point, every step.
        const Vector3 toTarget = (rocket->steerTarget - before).Normalized();
        EXPECT_NEAR(Vector3::Dot(rocket->direction, toTarget), 1.0f, 1e-4f) << i;
    }
    // It flies along the new aim line now, its steering point 30..100 m ahead of its projection.
    const Vector3 a = launcher->aimDirection;
    const Vector3 offset = rocket->position - stand->muzzle;
    const Vector3 across = offset - a * Vector3::Dot(offset, a);
    EXPECT_LT(across.Length(), 1.0f);
    EXPECT_GT(Vector3::Dot(rocket->direction, a), 0.999f);
    const float lead = Vector3::Dot(rocket->steerTarget - rocket->position, a);
    EXPECT_GE(lead, 30.0f - 0.5f);
    EXPECT_LE(lead, 100.0f + 0.5f);
    // Its tracer streak trails 12 m behind it along the bent course, not back to the launch point.
    const Vector3 streakEnd = (rocket->trailCorners[0] + rocket->trailCorners[1]) * 0.5f;
    EXPECT_LT((streakEnd - (rocket->position - rocket->direction * 12.0f)).Length(), 1e-3f);
}

TEST_F(RocketLauncherTest, UnguidedRocketsAndRocketsWhoseShooterLeftFlyStraight)
{
    struct Case
    {
        int aimingType;
        bool shooterLeaves;
    };
    for (const Case c : {Case{1, false}, Case{2, true}})
    {
        config.weaponAimingType = c.aimingType;
        auto launcher = MakeLauncher();
        stand->muzzle = Vector3(0, 50, 0);
        RocketProjectile* rocket = Launch(*launcher);
        ASSERT_NE(rocket, nullptr);
        EXPECT_EQ(rocket->aimed, c.aimingType == 2);
        if (c.shooterLeaves)
            ForgetObjectInProjectiles(stand);
        launcher->aimDirection = Vector3(1, 0, 0);
        for (int i = 0; i < 24; ++i)
            rocket->Update();
        EXPECT_NEAR(rocket->direction.z, -1.0f, 1e-5f) << c.aimingType;
        EXPECT_NEAR(rocket->position.x, 0.0f, 1e-3f);
        DeleteAllProjectiles();
    }
}

TEST_F(RocketLauncherTest, ARocketStopsOnTheGroundThroughTheContactRule)
{
    auto launcher = MakeLauncher();
    stand->muzzle = Vector3(0, 5, 0);
    stand->aim = Vector3(0, -1, -1).Normalized();
    launcher->aimDirection = stand->aim;
    Launch(*launcher);
    for (int i = 0; i < 24 * 5 && GetLiveProjectiles().Length() > 0; ++i)
        UpdateAllProjectiles();
    EXPECT_EQ(GetLiveProjectiles().Length(), 0);
}
