// The mortar on a stand-in owner over the fixture's ground plane: its range aiming, the salvo's timing, the
// sky check, where its shells come down, its clip across mortar mode, and who is warned of an impact.
#include "tests/GameObjects/ShotsFixture.h"
#include "ClipCountListener.h"

#include "Game/Configs/ProjectileParams.h"
#include "Game/GameObjects/Weapons/LiveProjectiles.h"
#include "Game/GameObjects/Weapons/MortarGun.h"
#include "Game/GameObjects/Weapons/MortarProjectile.h"
#include "SDK/GameMode/WeaponMessages.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/GameObjects/Weapon/ImpactRecord.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Network/IGameListener.h"
#include "SDK/math/Random.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr float kMortarStep = 1.0f / 24.0f; // seconds

// Notes the steps at which its weapons fired and the impact points it was warned of. `tank` makes it answer
// as a tank: the gun only asks whether the answer is null.
class MortarStand : public ShotUnit
{
public:
    void OnWeaponFired(Weapon*) override { shots.push_back(step); }
    void OnNearbyExplosion(const Vector3& point) override { warnings.push_back(point); }
    TankObject* AsTank() override { return tank ? reinterpret_cast<TankObject*>(this) : nullptr; }
    Vector3 GetWeaponMountDirection(Weapon*) override { return mountDirection; }
    Vector3 mountDirection{0.0f, 0.0f, -1.0f};
    std::vector<int> shots;
    std::vector<Vector3> warnings;
    int step = 0;
    bool tank = true;
};

// A unit that answers the velocity the test gives it.
class MovingUnit : public ShotUnit
{
public:
    Vector3 GetVelocity() override { return velocity; }
    Vector3 velocity;
};


class MortarGunTest : public ShotsTest
{
protected:
    void SetUp() override
    {
        ShotsTest::SetUp();
        FrameTime = kMortarStep;
        config.magSize_int = 4;
        config.seconds_per_round = 0.5f;
        config.reloadTime = 6.0f;
        config.lockDist_m = 600.0f;
        config.accuracy = 8.0f;
        config.bulletTTL_s = 2.0f;
        config.bulletSpeed_mpers = 120.0f;
        stand = AddPlayerStand(1, Vector3(0, 1, 0));
    }
    void TearDown() override
    {
        DeleteAllProjectiles();
        ShotsTest::TearDown();
    }
    MortarStand* AddPlayerStand(int team, const Vector3& p)
    {
        MortarStand* object = AddObject<MortarStand>(team, p);
        auto* actor = new GameActor();
        mode->AddActor(actor);
        mode->AttachActor(actor, object);
        actor->SetKind(ACTOR_KIND_LOCAL_PLAYER);
        return object;
    }
    std::unique_ptr<MortarGun> MakeGun()
    {
        auto gun = std::make_unique<MortarGun>(&config);
        gun->SetOwner(stand);
        gun->UpdateShots(); // mounts it
        return gun;
    }
    void Step(MortarGun& gun, int n = 1)
    {
        for (int i = 0; i < n; ++i)
        {
            gun.UpdateShots();
            ++stand->step;
        }
    }
    // Flies every live shell to its end; the impact points reported to the mode.
    std::vector<Vector3> LandAll()
    {
        std::vector<Vector3> points;
        ShotMessageLog log(10005, [&](Message* m) {
            points.push_back(static_cast<Message_WeaponHit*>(m)->hitRecord->GetHitPoint());
        });
        mode->GetMessageSystem().AddListener(&log);
        for (int i = 0; i < 24 * 10 && GetLiveProjectiles().Length() > 0; ++i)
            UpdateAllProjectiles();
        mode->GetMessageSystem().RemoveListener(&log);
        return points;
    }

    WeaponCfg config;
    MortarStand* stand = nullptr;
};
} // namespace

TEST_F(MortarGunTest, RangeStaysWithinItsLimitsAndMovesAtTheLongRangeSpeed)
{
    struct Case
    {
        float lockDist, input, seconds, expected;
    };
    const Case cases[] = {
        {600, 1, 1, 200},   // 100 m per second of full input from the start range of 100
        {600, 1, 10, 600},  // held at the far limit
        {600, -1, 2, 50},   // held at the near limit
        {300, 1, 1, 150},   // a short-range mortar moves at 50 m/s
        {300, 0.5f, 2, 150},
    };
    for (const Case& c : cases)
    {
        config.lockDist_m = c.lockDist;
        auto gun = MakeGun();
        gun->SetMortarMode(true);
        gun->SetAimInput(Vector2(c.input, 0));
        Step(*gun, static_cast<int>(std::lround(c.seconds * 24)));
        EXPECT_NEAR(gun->range, c.expected, 0.01f) << c.lockDist << " " << c.input;
        // The aim point lies on the ground at that range along the bearing.
        const Vector3 at = gun->GetWorldMatrix().GetTranslation();
        EXPECT_NEAR(std::hypot(gun->aimPoint.x - at.x, gun->aimPoint.z - at.z), gun->range, 0.01f);
        EXPECT_NEAR(gun->aimPoint.y, 0.0f, 0.01f);
        EXPECT_EQ(gun->marker.centre.x, gun->aimPoint.x);
    }
}

TEST_F(MortarGunTest, TheBearingFollowsTheBarrelOnTheGroundAndAVerticalBarrelKeepsTheLastOne)
{
    auto gun = MakeGun();
    gun->SetMortarMode(true);
    stand->mountDirection = Vector3(0.6f, 0.6f, 0.0f).Normalized();
    Step(*gun);
    EXPECT_NEAR(gun->bearing.x, 1.0f, 1e-4f);
    EXPECT_NEAR(gun->bearing.y, 0.0f, 1e-6f);
    for (const Vector3 vertical : {Vector3(0, 1, 0), Vector3(0, -1, 0)})
    {
        stand->mountDirection = vertical;
        Step(*gun);
        EXPECT_NEAR(gun->bearing.x, 1.0f, 1e-4f) << vertical.y;
        EXPECT_TRUE(std::isfinite(gun->aimPoint.x) && std::isfinite(gun->viewPosition.x)) << vertical.y;
        const Quaternion& q = gun->viewOrientation;
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.w)) << vertical.y;
    }
}

TEST_F(MortarGunTest, ASalvoStartsOnTheSecondUpdateFollowsHalfASecondApartAndPausesOutOfMortarMode)
{
    auto gun = MakeGun();
    gun->SetMortarMode(true);
    stand->step = 0;
    gun->SetTrigger(true);
    EXPECT_TRUE(gun->IsSalvoActive());
    EXPECT_EQ(gun->marker.colour, MortarGun::salvoColour);
    EXPECT_FALSE(gun->IsReady()); // the reload runs from the press
    Step(*gun, 24 * 3);
    const std::vector<int>& s = stand->shots;
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0], 1);
    for (int i = 1; i < 4; ++i)
        EXPECT_NEAR((s[i] - s[i - 1]) * kMortarStep, 0.5f, kMortarStep + 1e-4f) << i;
    EXPECT_FALSE(gun->IsSalvoActive());
    // Reloaded 6 s after the press, clip full.
    Step(*gun, 24 * 3 + 1);
    EXPECT_TRUE(gun->IsReady());
    EXPECT_EQ(gun->GetClipRounds(), 4);
    EXPECT_EQ(gun->marker.colour, MortarGun::readyColour);

    // Out of mortar mode the salvo does not go on.
    stand->shots.clear();
    stand->step = 0;
    gun->SetTrigger(true);
    Step(*gun, 2);
    ASSERT_EQ(stand->shots.size(), 1u);
    gun->SetMortarMode(false);
    Step(*gun, 24 * 2);
    EXPECT_EQ(stand->shots.size(), 1u);
}

TEST_F(MortarGunTest, ARoofAboveTheGunRefusesThePressAndGreysTheMarkerWithinASecond)
{
    auto gun = MakeGun();
    gun->SetMortarMode(true);
    const Vector3 at = gun->GetWorldMatrix().GetTranslation();
    AddBox(nullptr, at + Vector3(0, 100, 0), 2.0f);
    gun->SetTrigger(true);
    EXPECT_FALSE(gun->IsSalvoActive());
    EXPECT_FALSE(gun->IsLineOfFireClear());
    Step(*gun, 24 * 2);
    EXPECT_TRUE(stand->shots.empty());
    EXPECT_TRUE(gun->IsReady());

    auto fresh = MakeGun();
    fresh->SetMortarMode(true);
    EXPECT_EQ(fresh->marker.colour, MortarGun::readyColour);
    Step(*fresh, 25);
    EXPECT_EQ(fresh->marker.colour, MortarGun::blockedColour);

    // The owner's own bodies are no roof.
    bodies.back()->SetCollisionObject(stand);
    fresh->SetTrigger(true);
    EXPECT_TRUE(fresh->IsSalvoActive());
}

TEST_F(MortarGunTest, ShellsLandWithinTheScatterRadiusOnTheFirstSurfaceMetFromAbove)
{
    SeedGlobalRandom(7);
    const Vector3 target(40, 0, -60);
    // A block 4.5 m high beside the target: shells scattered onto it stop on its top.
    AddBox(nullptr, Vector3(44, 2.25f, -60), 2.25f);
    struct Case
    {
        float radius;
        float maxDistance;
    };
    for (const Case c : {Case{8.0f, 8.0f}, Case{-3.0f, 0.0f}})
    {
        config.accuracy = c.radius;
        auto gun = MakeGun();
        for (int i = 0; i < 40; ++i)
            gun->FireAt(target, Vector3());
        const std::vector<Vector3> points = LandAll();
        ASSERT_EQ(points.size(), 40u) << c.radius;
        int onBlock = 0;
        for (const Vector3& p : points)
        {
            EXPECT_LE(std::hypot(p.x - target.x, p.z - target.z), c.maxDistance + 1e-3f) << c.radius;
            const bool overBlock = std::fabs(p.x - 44) < 2.25f && std::fabs(p.z + 60) < 2.25f;
            EXPECT_NEAR(p.y, overBlock ? 4.5f : 0.0f, 1e-2f) << p.x << " " << p.z;
            onBlock += overBlock;
        }
        if (c.radius > 0)
        {
            EXPECT_GT(onBlock, 0);
        }
        EXPECT_EQ(GetLiveProjectiles().Length(), 0);
    }
}

TEST_F(MortarGunTest, LeavingMortarModeWhileReloadingEmptiesTheClipAndEnteringLoadedRefillsIt)
{
    auto gun = MakeGun();
    gun->SetMortarMode(true);
    gun->SetTrigger(true);
    Step(*gun, 2);
    EXPECT_EQ(gun->GetClipRounds(), 3);
    gun->SetMortarMode(false);
    EXPECT_EQ(gun->GetClipRounds(), 0);
    gun->SetMortarMode(true);
    EXPECT_EQ(gun->GetClipRounds(), 0); // still reloading
    EXPECT_FALSE(gun->IsSalvoActive());

    auto loaded = MakeGun();
    loaded->shotsInClip = 1;
    loaded->SetMortarMode(true);
    EXPECT_EQ(loaded->GetClipRounds(), 4);
    loaded->SetMortarMode(false);
    EXPECT_EQ(loaded->GetClipRounds(), 4);
}

TEST_F(MortarGunTest, ItsShellsComeFromTheClipAloneAndSpendNoRoundsOfItsEntry)
{
    // The mortar's supply is its clip, refilled by every reload: its entry's count is neither lowered nor
    // asked, so an unlimited entry stays unlimited and a limited one, even spent, keeps its count and fires.
    struct Case
    {
        const char* name;
        float amount;
        int count;
        int ammoLeft;
    };
    const Case cases[] = {
        {"unlimited", 0.0f, 0, -1},
        {"limited, three left", 3.0f, 3, 3},
        {"limited, spent", 3.0f, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DeleteAllProjectiles();
        ProjectileParams entry;
        entry.amount = c.amount;
        entry.count = c.count;
        auto gun = MakeGun();
        gun->AddAmmoType(&entry);
        gun->SelectAmmoByIndex(0, false);
        gun->SetMortarMode(true);
        for (int salvo = 0; salvo < 3; ++salvo)
        {
            SCOPED_TRACE(salvo);
            stand->shots.clear();
            ASSERT_TRUE(gun->IsReady());
            gun->SetTrigger(true);
            int leastClip = gun->GetClipRounds();
            // Presses while the salvo runs and while reloading add nothing; the reload takes 6 s.
            for (int i = 0; i < 24 * 7 && !gun->IsReady(); ++i)
            {
                gun->SetTrigger(true);
                Step(*gun);
                leastClip = std::min(leastClip, gun->GetClipRounds());
            }
            EXPECT_EQ(stand->shots.size(), 4u) << "one clip a salvo";
            EXPECT_EQ(leastClip, 0);
            EXPECT_EQ(gun->GetClipRounds(), 4) << "reloaded";
            EXPECT_EQ(entry.count, c.count);
            EXPECT_EQ(gun->GetAmmoLeft(), c.ammoLeft);
            EXPECT_EQ(gun->selectedAmmo, &entry);
        }
    }

    // A loaded gun whose clip a peer's update left empty launches nothing on a press.
    auto gun = MakeGun();
    gun->SetMortarMode(true);
    gun->shotsInClip = 0;
    stand->shots.clear();
    gun->SetTrigger(true);
    Step(*gun, 24 * 3);
    EXPECT_TRUE(stand->shots.empty());
    EXPECT_FALSE(gun->IsSalvoActive());
    EXPECT_GE(gun->GetClipRounds(), 0);
}

TEST_F(MortarGunTest, OnlyEnemyTanksAreWarnedOfTheImpactPoint)
{
    MortarStand* friendTank = AddPlayerStand(1, Vector3(10, 1, 0));
    MortarStand* enemyTank = AddPlayerStand(2, Vector3(20, 1, 0));
    MortarStand* enemyUnit = AddPlayerStand(2, Vector3(30, 1, 0));
    enemyUnit->tank = false;
    config.accuracy = 0.0f;
    auto gun = MakeGun();
    gun->FireAt(Vector3(5, 0, -80), Vector3());
    ASSERT_EQ(enemyTank->warnings.size(), 1u);
    EXPECT_NEAR(enemyTank->warnings[0].z, -80.0f, 1e-4f);
    EXPECT_TRUE(friendTank->warnings.empty());
    EXPECT_TRUE(enemyUnit->warnings.empty());
    EXPECT_TRUE(stand->warnings.empty());
}

TEST_F(MortarGunTest, AComputerGunnerSalvoFallsAroundItsTargetsPointInFlightTimeAndOnlyWithinRange)
{
    // The stand's mortar sits at (0, 1, 0); flight time 2 s, range 50..600 m, scatter 8 m.
    struct Case
    {
        const char* name;
        Vector3 at;
        Vector3 velocity;
        bool fires;
    };
    const Case cases[] = {
        {"standing 150 m out", {30, 1, -150}, {0, 0, 0}, true},
        {"driving across", {0, 1, -200}, {10, 0, 0}, true},
        {"too near", {0, 1, -30}, {0, 0, 0}, false},
        {"driving out of range within the flight time", {0, 1, -590}, {0, 0, -10}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DeleteAllProjectiles();
        stand->shots.clear();
        auto* target = AddObject<MovingUnit>(2, c.at);
        target->SetEnabled(true);
        target->velocity = c.velocity;
        ClipCountListener replicated;
        mode->SetGameListener(&replicated);
        auto gun = MakeGun();
        for (int i = 0; i < 24 * 3; ++i)
        {
            gun->EngageTarget(target);
            Step(*gun);
        }
        mode->SetGameListener(nullptr);
        EXPECT_EQ(gun->GetTarget(), target);
        if (!c.fires)
        {
            EXPECT_TRUE(stand->shots.empty());
            EXPECT_FALSE(gun->mortarMode);
            EXPECT_TRUE(gun->IsReady());
            continue;
        }
        ASSERT_EQ(stand->shots.size(), 4u) << "one salvo of the clip";
        EXPECT_EQ(replicated.shotsLeft, (std::vector<int>{3, 2, 1, 0})) << "each shot carries the clip left";
        const Vector3 predicted = c.at + c.velocity * config.bulletTTL_s;
        ASSERT_EQ(GetLiveProjectiles().Length(), 4);
        for (int i = 0; i < GetLiveProjectiles().Length(); ++i)
        {
            const Vector3 p = static_cast<MortarProjectile*>(GetLiveProjectiles()[i])->impactPoint;
            EXPECT_LE(std::hypot(p.x - predicted.x, p.z - predicted.z), config.accuracy + 1e-3f) << i;
        }
        EXPECT_FALSE(gun->mortarMode) << "mortar mode ends with the salvo";
        EXPECT_FALSE(gun->IsReady());

        // The target gone, the reloaded gun stays idle.
        gun->EngageTarget(nullptr);
        EXPECT_EQ(gun->GetTarget(), nullptr);
        stand->shots.clear();
        for (int i = 0; i < 24 * 7; ++i)
        {
            gun->EngageTarget(nullptr);
            Step(*gun);
        }
        EXPECT_TRUE(gun->IsReady());
        EXPECT_TRUE(stand->shots.empty());
        EXPECT_FALSE(gun->mortarMode);
    }
}
