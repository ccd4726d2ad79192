// The tank crosshair bound to the main gun of a sample tank on the hills plateau: the line-of-fire search
// without and with an auto-aim lock, the target it meets, the damage estimate for a shot at it, and when the
// reticle and the ring turn red.
#include "Game/GameObjects/SampleTanksFixture.h"
#include "Game/GameHUD/HEMapView.h"
#include "Game/GameHUD/HudCrosshairTank.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameObjects/GameAI/AutoAimer.h"
#include "Game/GameObjects/PhysicsTank.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/utils/RequestQueue.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class CrosshairMatchTest : public SampleTanksFixture
{
protected:
    void SetUp() override
    {
        HillsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        LoadSampleTanks(nullptr);
        AutoAimer::GetInstance()->Reset();
    }
    void TearDown() override
    {
        AutoAimer::GetInstance()->Reset();
        cross.reset();
        SampleTanksFixture::TearDown();
    }
    TankObject* Tank(int team, float x, float z) { return AddSampleTank(NewSampleDef("sample_medium", team, x, z)); }
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            FrameTime = kTankStep;
            RequestQueue::UpdateAll();
            mode->Update();
            mode->StepPhysics(0);
        }
    }
    // A crosshair bound to the tank's main gun, as the tank HUD binds it.
    HudCrosshairTank& Bind(TankObject* tank)
    {
        cross = std::make_unique<HudCrosshairTank>(nullptr, nullptr);
        cross->SetWeapon(tank->GetWeapons()[0]);
        return *cross;
    }
    static Vector3 Muzzle(TankObject* tank)
    {
        Matrix gun;
        return tank->physicsTank->GetGunTransform(gun).GetTranslation();
    }
    // Points the gun at a world point (the crosshair reads the tank's gun direction).
    static void AimAt(TankObject* tank, const Vector3& point) { tank->gunDirection = (point - Muzzle(tank)).Normalized(); }
    static void Load(TankObject* tank, bool loaded)
    {
        auto* gun = tank->GetWeapons()[0]->AsProjectileGun();
        ASSERT_NE(gun, nullptr);
        gun->reloadTimer = loaded ? gun->GetConfig()->reloadTime : 0.0f;
    }

    std::unique_ptr<HudCrosshairTank> cross;
};
} // namespace

TEST_F(CrosshairMatchTest, WithoutALockTheSearchCreepsFrom312MetresTowards1500)
{
    TankObject* player = Tank(0, 0.0f, 0.0f);
    ASSERT_NE(player, nullptr);
    Steps(2);
    HudCrosshairTank& c = Bind(player);
    const float expected[] = {312.0f, 323.88f, 335.6412f};
    for (float length : expected)
    {
        AimAt(player, Muzzle(player) + Vector3(0.0f, 0.6f, -0.8f)); // into the sky: nothing is met
        c.Update();
        EXPECT_NEAR(c.lockRayLength, length, 1e-3f);
        ASSERT_EQ(c.GetSearchCount(), 1);
        EXPECT_EQ(c.GetLastSearch(0).rays, 2);
        EXPECT_EQ(c.target, nullptr);
        EXPECT_FLOAT_EQ(c.hitDistance, -1.0f);
    }
}

TEST_F(CrosshairMatchTest, ALockSearchesToItsPointThenOn1500MetresPastIt)
{
    TankObject* player = Tank(0, 0.0f, 0.0f);
    TankObject* enemy = Tank(1, 40.0f, -40.0f); // locked, but off the line
    ASSERT_TRUE(player && enemy);
    Steps(2);
    HudCrosshairTank& c = Bind(player);
    const Vector3 up(0.0f, 0.6f, -0.8f);
    AimAt(player, Muzzle(player) + up);
    AutoAimer* aimer = AutoAimer::GetInstance();
    aimer->target = enemy;
    aimer->aimPoint = Muzzle(player) + up * 120.0f;
    c.Update();
    EXPECT_NEAR(c.lockRayLength, 120.0f, 1e-2f);
    ASSERT_EQ(c.GetSearchCount(), 2);
    EXPECT_EQ(c.GetLastSearch(0).rays, 1);
    EXPECT_NEAR(c.GetLastSearch(0).step, 120.0f, 1e-2f);
    EXPECT_EQ(c.GetLastSearch(1).rays, 5);
    EXPECT_FLOAT_EQ(c.GetLastSearch(1).step, 300.0f);
    EXPECT_NEAR(c.hitDistance, 1620.0f, 0.1f);
    EXPECT_EQ(c.target, nullptr);
    // The lock goes: the search creeps on from the lock's length.
    aimer->target = nullptr;
    c.Update();
    EXPECT_NEAR(c.lockRayLength, 120.0f + 13.8f, 1e-2f);
}

TEST_F(CrosshairMatchTest, TheLineMeetsAnEnemyPredictsDamageAndTurnsRedOnlyWhileLoadedAndFriendsLetItThrough)
{
    struct Case
    {
        const char* name;
        int team;
        bool loaded;
        bool red;
    } cases[] = {
        {"enemy, loaded: red", 1, true, true},
        {"enemy, reloading: white", 1, false, false},
        {"ally, loaded: white", 0, true, false},
    };
    for (const Case& k : cases)
    {
        // The player 40 m to the other's side: a shot at its side armour.
        TankObject* player = Tank(0, -40.0f, -40.0f);
        TankObject* other = Tank(k.team, 0.0f, -40.0f);
        ASSERT_TRUE(player && other) << k.name;
        Steps(2);
        HudCrosshairTank& c = Bind(player);
        Load(player, k.loaded);
        AimAt(player, other->GetPosition() + Vector3(0.0f, 1.0f, 0.0f));
        c.Update();
        if (k.team == 0)
            EXPECT_EQ(c.target, nullptr) << k.name << ": the line of fire passes through friends";
        else
        {
            EXPECT_EQ(c.target, other) << k.name;
            EXPECT_GT(c.hitDistance, 30.0f) << k.name;
            EXPECT_LT(c.hitDistance, 41.0f) << k.name;
            EXPECT_GT(c.damageEstimate.direct + c.damageEstimate.splash, 0.0f) << k.name;
        }
        EXPECT_EQ(c.hostile, k.red) << k.name;
        EXPECT_EQ(c.GetRing()->GetColour(), k.red ? Color(255, 0, 0, 255) : Color(255, 255, 255, 255)) << k.name;
        // The estimate changed nothing on the target.
        EXPECT_FLOAT_EQ(other->GetLife(), other->GetMaxLife()) << k.name;
        mode->RemoveObject(player);
        mode->RemoveObject(other);
        cross.reset();
    }
}

// In a free-roam match a finger held on the map view moves the player's tank to the navigation mesh under
// it (20 units up, where a tank sets itself down again), once every two seconds while the finger stays down.
TEST_F(CrosshairMatchTest, AHeldFingerInFreeRoamMovesTheTankEveryTwoSeconds)
{
    UseHillsNavigation();
    TankObject* player = Tank(0, 0.0f, 0.0f);
    ASSERT_NE(player, nullptr);
    GameActor actor;
    actor.SetKind(ACTOR_KIND_LOCAL_PLAYER);
    actor.SetObject(player);
    mode->SetPlayerActor(&actor);
    mode->SetMatchKind(HEViewerMapView::kFreeRoamKind);
    Steps(1);
    // A camera 300 up looking straight down on (40, 20, -30): the screen centre's ray meets the plateau there.
    const int savedW = ScreenWidth, savedH = ScreenHeight;
    ScreenWidth = 200;
    ScreenHeight = 200;
    Scene scene;
    scene.frustum.Update(Matrix::MakePerspective(0.8f, 1.0f, 1.0f, 2000.0f),
                         Matrix::MakeLookAt(Vector3(40, 320, -30), Vector3(40, 20, -30), Vector3(0, 0, -1)));
    HEViewerMapView map(nullptr, nullptr);
    map.Show();
    map.OnTouchDown(1, 100, 100);
    FrameTime = 0.25f;
    const Vector3 start = player->GetPosition();
    for (int i = 0; i < 8; ++i) // 2 s: not yet
        map.Update();
    EXPECT_EQ(player->GetPosition(), start);
    map.Update(); // past 2 s
    const Vector3 moved = player->GetPosition();
    EXPECT_NEAR(moved.x, 40.0f, 1.5f);
    EXPECT_NEAR(moved.z, -30.0f, 1.5f);
    // (The tank sets itself down at its hover height over the ground wherever it is placed.)
    EXPECT_FLOAT_EQ(map.holdTime, 0.0f);
    // Lifted: no more moves.
    map.OnTouchUp(1, 100, 100);
    player->SetPosition(start);
    const Vector3 home = player->GetPosition();
    for (int i = 0; i < 12; ++i)
        map.Update();
    EXPECT_EQ(player->GetPosition(), home);
    // Not free roam: holding does nothing.
    mode->SetMatchKind(0);
    map.OnTouchDown(1, 100, 100);
    for (int i = 0; i < 12; ++i)
        map.Update();
    EXPECT_EQ(player->GetPosition(), home);
    map.OnTouchUp(1, 100, 100);
    mode->SetPlayerActor(nullptr);
    actor.SetObject(nullptr);
    ScreenWidth = savedW;
    ScreenHeight = savedH;
}

// A tank's edge arrow follows its definition's HUD mark: the engine's own marker flag stays 0 for tanks, so
// without this no tank off screen would ever show its arrow.
TEST_F(CrosshairMatchTest, ATankShowsItsEdgeArrowWhenItsDefinitionMarksItOnTheHud)
{
    for (const bool marked : {true, false})
    {
        TankDef* def = NewSampleDef("sample_medium", 1, 0.0f, -40.0f);
        ASSERT_NE(def, nullptr);
        def->showOnHud = marked;
        TankObject* tank = AddSampleTank(def);
        ASSERT_NE(tank, nullptr);
        EXPECT_EQ(tank->GetMarkerFlag(), marked) << "showOnHud " << marked;
        mode->RemoveObject(tank);
    }
}

// The estimate follows the target's own hit rules from every quarter that has armour to pierce: a shot at the
// side and one at the rear (thinner plates) of a sample tank 40 m away both predict damage. (The record's side
// code is no witness: the splash rule that runs after the hit rule starts the record afresh.)
TEST_F(CrosshairMatchTest, SideAndRearShotsAtATankPredictDamage)
{
    const struct
    {
        const char* name;
        float x, z;      // the player's place; the target stands at (0, -40)
        float alongNose; // the cosine between the target's nose and the way to the player
    } cases[] = {
        {"side", -40.0f, -40.0f, 0.0f},
        {"rear", 0.0f, 0.0f, -1.0f},
        {"rear, the other way", 0.0f, -80.0f, -1.0f},
    };
    int asked = 0;
    for (const auto& k : cases)
    {
        TankObject* player = Tank(0, k.x, k.z);
        TankObject* other = Tank(1, 0.0f, -40.0f);
        ASSERT_TRUE(player && other) << k.name;
        Steps(2);
        // The damage rules' nose: the negated third axis of the tank's transform.
        Vector3 toPlayer = player->GetPosition() - other->GetPosition();
        toPlayer.y = 0.0f;
        const float along = Vector3::Dot(-other->GetTransform().GetColumn3(2), toPlayer.Normalized());
        if (std::fabs(along - k.alongNose) < 0.1f)
        {
            ++asked;
            HudCrosshairTank& c = Bind(player);
            Load(player, true);
            AimAt(player, other->GetPosition() + Vector3(0.0f, 1.0f, 0.0f));
            c.Update();
            EXPECT_EQ(c.target, other) << k.name;
            EXPECT_GT(c.damageEstimate.direct, 0.0f) << k.name;
        }
        mode->RemoveObject(player);
        mode->RemoveObject(other);
        cross.reset();
    }
    // One of the two rear places lies behind the sample tank, whichever way it faces.
    EXPECT_EQ(asked, 2);
}
