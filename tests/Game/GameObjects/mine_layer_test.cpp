// The mine layer on a stand-in owner over the fixture's ground plane: where dropped and thrown mines start,
// when they arm, who triggers them and from how far, when untouched mines go off, riding on a carrier and
// falling off it, and the blinking of the last second.
#include "tests/GameObjects/ShotsFixture.h"

#include "Game/Configs/ProjectileParams.h"
#include "Game/GameObjects/Weapons/LiveProjectiles.h"
#include "Game/GameObjects/Weapons/MineLayer.h"
#include "Game/GameObjects/Weapons/MineProjectile.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/math/BoundingBox.h"

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr float kMineStep = 1.0f / 24.0f; // seconds

// A 3 x 2 x 6 m box of a unit facing -z, its muzzle set by the test.
class MineStand : public ShotUnit
{
public:
    MineStand() : bounds(Vector3(-1.5f, -1.0f, -3.0f), Vector3(1.5f, 1.0f, 3.0f)) {}
    const BoundingBox& GetLocalBounds() override { return bounds; }
    void GetWeaponMuzzle(Weapon*, Vector3& position, Vector3& direction, int) override
    {
        position = muzzle;
        direction = aim;
    }
    bool TakesHitDamage() override { return hitDamage; }
    BoundingBox bounds;
    Vector3 muzzle{0.0f, 2.0f, 0.0f};
    Vector3 aim{0.0f, 0.0f, -1.0f};
    bool hitDamage = true;
};

class MineLayerTest : public ShotsTest
{
protected:
    void SetUp() override
    {
        ShotsTest::SetUp();
        FrameTime = kMineStep;
        config.magSize_int = 2;
        config.reloadTime = 3.0f;
        mode->GetTeamList()->SetRelation(1, 2, TEAM_RELATION_ENEMY, true);
        mode->GetTeamList()->SetRelation(1, 3, TEAM_RELATION_ALLIED, true);
        layerOwner = AddStand(1, Vector3(0, 1, 0));
    }
    void TearDown() override
    {
        DeleteAllProjectiles();
        // The fixture owns the bodies it lent to objects.
        for (MineStand* s : stands)
            s->SetPhysicsBody(nullptr);
        ShotsTest::TearDown();
    }
    MineStand* AddStand(int team, const Vector3& p)
    {
        MineStand* s = AddObject<MineStand>(team, p);
        Matrix at;
        at.SetTranslation(p);
        s->SetTransform(at);
        s->SetEnabled(true);
        stands.push_back(s);
        return s;
    }
    // A unit with a 1 m box body (the mine part of it: a body and a team) at p on the ground.
    MineStand* AddUnit(int team, const Vector3& p, bool body = true)
    {
        MineStand* s = AddStand(team, p);
        if (body)
            s->SetPhysicsBody(AddBox(s, p, 1.0f));
        return s;
    }
    std::unique_ptr<MineLayer> MakeLayer(float throwValue)
    {
        ammo.throwValue = throwValue;
        auto layer = std::make_unique<MineLayer>(&config);
        layer->SetOwner(layerOwner);
        layer->AddAmmoType(&ammo);
        layer->SelectAmmoByIndex(0, false);
        return layer;
    }
    MineProjectile* Lay(MineLayer& layer)
    {
        return static_cast<MineProjectile*>(layer.FireProjectile(nullptr, nullptr, false));
    }
    // Steps every live projectile; the number of steps until `mine` reached `state` (-1: never in n).
    int StepUntil(MineProjectile* mine, int state, int n)
    {
        for (int i = 1; i <= n; ++i)
        {
            UpdateAllProjectiles();
            if (!GetLiveProjectiles().Contains(mine))
                return -1;
            if (mine->state == state)
                return i;
        }
        return -1;
    }

    WeaponCfg config;
    ProjectileParams ammo;
    MineStand* layerOwner = nullptr;
    std::vector<MineStand*> stands;
};
} // namespace

TEST_F(MineLayerTest, DroppedAndThrownMinesStartLandArmAndTriggerByTheirThrowValue)
{
    struct Case
    {
        float throwValue;
        float launchSpeed, spinRate, armDelay, triggerRadius, lifeSeconds;
        int fireKind, ammoKind;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, 1.0f, 15.0f, 41.0f, 4, 5},
        {-2.0f, 0.0f, 0.0f, 1.0f, 15.0f, 41.0f, 4, 5}, // below 0 counts as 0
        {0.5f, 15.0f, 7.5f, 0.4f, 10.0f, 31.0f, 5, 6},
    };
    for (const Case& c : cases)
    {
        auto layer = MakeLayer(c.throwValue);
        EXPECT_EQ(layer->GetFireKind(), c.fireKind);
        EXPECT_EQ(layer->GetAmmoKind2(), c.ammoKind);
        MineProjectile* mine = Lay(*layer);
        ASSERT_NE(mine, nullptr);
        EXPECT_NEAR(mine->startVelocity.Length(), c.launchSpeed, 1e-4f) << c.throwValue;
        EXPECT_NEAR(mine->spinRate, c.spinRate, 1e-5f);
        EXPECT_NEAR(mine->life, c.lifeSeconds, 1e-4f);
        EXPECT_EQ(mine->triggerRadius, c.triggerRadius);
        if (c.launchSpeed == 0.0f)
        {
            // The middle of the owner's rear end: 3 m behind its centre.
            EXPECT_NEAR(mine->position.x, 0.0f, 1e-5f);
            EXPECT_NEAR(mine->position.y, 1.0f, 1e-5f);
            EXPECT_NEAR(mine->position.z, 3.0f, 1e-5f);
        }
        else
            EXPECT_NEAR(Vector3::Dot(mine->startVelocity.Normalized(), layerOwner->aim), 1.0f, 1e-5f);

        ASSERT_GT(StepUntil(mine, MINE_LANDED, 24 * 5), 0);
        EXPECT_NEAR(mine->position.y, 0.0f, 1e-3f); // on the ground plane
        const int armSteps = StepUntil(mine, MINE_ARMED, 48);
        EXPECT_NEAR(armSteps * kMineStep, c.armDelay, kMineStep + 1e-4f) << c.throwValue;

        // An enemy just outside the radius leaves it armed; one just inside starts the last second.
        const Vector3 at = mine->matrix.GetTranslation();
        MineStand* far = AddUnit(2, at + Vector3(c.triggerRadius + 0.5f, 0, 0));
        UpdateAllProjectiles();
        EXPECT_FALSE(mine->expiring);
        far->SetPosition(at + Vector3(c.triggerRadius - 0.5f, 0, 0));
        UpdateAllProjectiles();
        EXPECT_TRUE(mine->expiring);
        far->SetEnabled(false); // out of the way of the next case
        DeleteAllProjectiles();
    }
}

TEST_F(MineLayerTest, FriendsBodilessUnitsAndNonTargetsNeverTriggerAndOnlyAnArmedMineWatches)
{
    auto layer = MakeLayer(0.0f);
    MineProjectile* mine = Lay(*layer);
    const Vector3 near(0, 0, 5);
    AddUnit(1, near);                                // own team
    AddUnit(3, near);                                // allied
    AddUnit(2, near, false);                         // enemy without a body
    MineStand* inert = AddUnit(2, near);             // enemy that takes no hit damage
    inert->hitDamage = false;
    MineStand* late = AddUnit(2, Vector3(0, 0, 500)); // enemy, far away for now
    ASSERT_GT(StepUntil(mine, MINE_LANDED, 24 * 5), 0);
    late->SetPosition(near); // a landed mine is still arming: no trigger
    for (int i = 0; i < 12; ++i)
        UpdateAllProjectiles();
    EXPECT_FALSE(mine->expiring);
    late->SetPosition(Vector3(0, 0, 500));
    for (int i = 0; i < 24 * 3; ++i)
        UpdateAllProjectiles();
    EXPECT_EQ(mine->state, MINE_ARMED);
    EXPECT_FALSE(mine->expiring);
}

TEST_F(MineLayerTest, AnUntriggeredMineBlinksInItsLastSecondAndGoesOffOnSchedule)
{
    for (const float throwValue : {0.0f, 0.5f})
    {
        auto layer = MakeLayer(throwValue);
        MineProjectile* mine = Lay(*layer);
        const float expected = throwValue > 0.0f ? 31.0f : 41.0f;
        int reports = 0;
        ShotMessageLog log(10005, [&](Message*) { ++reports; });
        mode->GetMessageSystem().AddListener(&log);
        int step = 0;
        bool litBeforeLastSecond = false;
        bool litInLastSecond = false;
        while (GetLiveProjectiles().Contains(mine) && step < 24 * 60)
        {
            UpdateAllProjectiles();
            ++step;
            if (!GetLiveProjectiles().Contains(mine))
                break;
            const bool lit = mine->expiring && (static_cast<int>(mine->blinkTimer * kMineBlinkRate) & 1) != 0;
            if (step * kMineStep < expected - 1.0f - 1e-3f)
                litBeforeLastSecond |= mine->expiring;
            else
                litInLastSecond |= lit;
        }
        mode->GetMessageSystem().RemoveListener(&log);
        EXPECT_NEAR(step * kMineStep, expected, 2 * kMineStep) << throwValue;
        EXPECT_FALSE(litBeforeLastSecond);
        EXPECT_TRUE(litInLastSecond);
        EXPECT_EQ(reports, 1); // the ground beneath it is reported once
    }
}

TEST_F(MineLayerTest, AMineOnACarrierRidesAlongAndFallsWhenTheCarrierDiesOrLeaves)
{
    for (const bool dies : {true, false})
    {
        const float x = dies ? 0.0f : 40.0f; // each case its own carrier box
        MineStand* carrier = AddUnit(2, Vector3(x, 1, -20));
        layerOwner->muzzle = Vector3(x, 10, -20);
        layerOwner->aim = Vector3(0, -1, 0);
        auto layer = MakeLayer(0.2f);
        MineProjectile* mine = Lay(*layer);
        ASSERT_GT(StepUntil(mine, MINE_LANDED, 24 * 5), 0);
        ASSERT_EQ(mine->carrier, carrier);
        EXPECT_NEAR(mine->position.y, 2.0f, 1e-3f); // on top of the 2 m box

        // The carrier moves 10 m sideways: the mine stays on it.
        Matrix moved;
        moved.SetTranslation(Vector3(x + 10, 1, -20));
        carrier->SetTransform(moved);
        UpdateAllProjectiles();
        EXPECT_NEAR(mine->position.x, x + 10.0f, 1e-3f);
        EXPECT_NEAR(mine->position.y, 2.0f, 1e-3f);

        if (dies)
            carrier->SetState(1);
        else
            ForgetObjectInProjectiles(carrier);
        UpdateAllProjectiles();
        EXPECT_EQ(mine->carrier, nullptr);
        // It falls to the ground where the carrier left it and arms again.
        ASSERT_GT(StepUntil(mine, MINE_LANDED, 24 * 5), 0);
        EXPECT_NEAR(mine->position.x, x + 10.0f, 1e-3f);
        EXPECT_NEAR(mine->position.y, 0.0f, 1e-3f);
        EXPECT_GT(StepUntil(mine, MINE_ARMED, 24), 0);
        carrier->SetEnabled(false);
        DeleteAllProjectiles();
    }
}

TEST_F(MineLayerTest, WithoutAmmunitionNothingIsLaidAndTheClipStays)
{
    auto layer = std::make_unique<MineLayer>(&config);
    layer->SetOwner(layerOwner);
    EXPECT_EQ(Lay(*layer), nullptr);
    EXPECT_EQ(layer->shotsInClip, 2);
    EXPECT_EQ(layer->GetFireKind(), 4);
    EXPECT_EQ(layer->GetAmmoKind2(), 5);
}
