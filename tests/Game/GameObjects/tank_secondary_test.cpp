// The sample rocket, mine and mortar builds on real tanks on the hills plateau: the rocket tank's salvo
// leaves its launcher's nodes last first, an enemy tank beside a mine the mine tank dropped sets it off, and
// the explosion reaches the match as a hit of the mine layer; the mine thrower's mine flies clear and arms
// soon after it lands; a computer-driven mortar tank told to attack a standing enemy lobs a salvo onto it.
#include "SampleTanksFixture.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ProjectileParams.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPartWeapons.h"
#include "Game/GameObjects/Weapons/LiveProjectiles.h"
#include "Game/GameObjects/Weapons/MineLayer.h"
#include "Game/GameObjects/Weapons/MineProjectile.h"
#include "Game/GameObjects/Weapons/MortarGun.h"
#include "Game/GameObjects/Weapons/MortarProjectile.h"
#include "Game/GameObjects/Weapons/RocketLauncher.h"
#include "SDK/GameMode/WeaponMessages.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/Weapon/ImpactRecord.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Reflection/MessageSystem/Message.h"
#include "SDK/Reflection/MessageSystem/MessageSystemListener.h"
#include "SDK/math/Random.h"

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The weapons of every hit the match hears of.
class SecondaryHitLog : public MessageSystemListener
{
public:
    void OnMessage(Message* message) override
    {
        if (message->GetUniqueId() == 10005)
            weapons.push_back(static_cast<Message_WeaponHit*>(message)->weapon);
    }
    std::vector<Weapon*> weapons;
};

class TankSecondaryTest : public SampleTanksFixture
{
protected:
    void SetUp() override
    {
        HillsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        LoadSampleTanks(&hits);
    }
    // A tank of the named sample build at (x, z) on the plateau, on the team, without a driver.
    TankObject* MakeTank(const char* build, int team, float x, float z)
    {
        return AddSampleTank(NewSampleDef(build, team, x, z));
    }
    void Step()
    {
        FrameTime = kTankStep;
        mode->Update();
        mode->StepPhysics(0);
    }

    SecondaryHitLog hits;
};
} // namespace

TEST_F(TankSecondaryTest, TheRocketBuildsSalvoLeavesItsLauncherLastNodeFirst)
{
    TankObject* tank = MakeTank("sample_rocket", 0, 0.0f, 0.0f);
    ASSERT_NE(tank, nullptr);
    auto* launcher = dynamic_cast<RocketLauncher*>(tank->mainGun);
    ASSERT_NE(launcher, nullptr);
    ASSERT_NE(launcher->rocketPart, nullptr);
    ASSERT_EQ(launcher->rocketPart->rockets.Length(), 4);
    ASSERT_NE(launcher->selectedAmmo, nullptr);
    EXPECT_EQ(launcher->GetClipSize(), 4);
    for (int i = 0; i < 24; ++i)
        Step(); // settle on the ground

    std::vector<Vector3> starts;
    launcher->SetTrigger(true);
    for (int i = 0; i < 24 * 3 && starts.size() < 4; ++i)
    {
        const int before = GetLiveProjectiles().Length();
        Step();
        if (GetLiveProjectiles().Length() > before)
            starts.push_back(GetLiveProjectiles()[GetLiveProjectiles().Length() - 1]->launchPosition);
    }
    ASSERT_EQ(starts.size(), 4u);
    // The sample launcher's rockets sit 0.2 m apart along its x axis, rocket_00 leftmost: each rocket starts
    // 0.2 m further left of the previous one.
    const Vector3 right = tank->GetTransform().GetColumn3(0).Normalized();
    for (size_t i = 1; i < starts.size(); ++i)
        EXPECT_NEAR(Vector3::Dot(starts[i] - starts[i - 1], right), -0.2f, 0.05f) << i;
}

TEST_F(TankSecondaryTest, AnEnemyBesideADroppedMineSetsItOffAndTheMatchHearsTheMineLayersHit)
{
    TankObject* layerTank = MakeTank("sample_mines", 0, 0.0f, 0.0f);
    TankObject* enemy = MakeTank("sample_medium", 1, 40.0f, 0.0f);
    ASSERT_NE(layerTank, nullptr);
    ASSERT_NE(enemy, nullptr);
    ASSERT_EQ(mode->GetTeamList()->GetRelation(0, 1), TEAM_RELATION_ENEMY);
    auto* layer = dynamic_cast<MineLayer*>(layerTank->mineLayer);
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->minePart, nullptr);
    ASSERT_NE(layer->selectedAmmo, nullptr);
    for (int i = 0; i < 24; ++i)
        Step();

    EXPECT_EQ(layer->GetThrowValue(), 0.0f) << "the mine layer's card throws nothing";
    auto* mine = static_cast<MineProjectile*>(layer->FireProjectile(nullptr, nullptr, false));
    ASSERT_NE(mine, nullptr);
    EXPECT_TRUE(mine->dropped);
    ASSERT_NE(mine->mineMesh, nullptr);
    for (int i = 0; i < 24 * 2 && mine->state != MINE_ARMED; ++i)
        Step();
    ASSERT_EQ(mine->state, MINE_ARMED);
    EXPECT_FALSE(mine->expiring); // the enemy is 40 m away

    // The enemy comes within 15 m: one second later the mine goes off.
    const Vector3 at = mine->matrix.GetTranslation();
    Matrix near = enemy->GetTransform();
    near.SetTranslation(Vector3(at.x + 8.0f, near.GetTranslation().y, at.z));
    enemy->SetTransform(near);
    enemy->SetPosition(near.GetTranslation());
    int steps = 0;
    while (GetLiveProjectiles().Contains(mine) && steps < 24 * 3)
    {
        Step();
        ++steps;
    }
    EXPECT_FALSE(GetLiveProjectiles().Contains(mine));
    EXPECT_NEAR(steps * kTankStep, 1.0f, 0.2f);
    int mineHits = 0;
    for (Weapon* w : hits.weapons)
        mineHits += w == layer ? 1 : 0;
    EXPECT_EQ(mineHits, 1);
}

TEST_F(TankSecondaryTest, TheMineThrowersMineFliesClearOfTheTankAndArmsShortlyAfterLanding)
{
    TankObject* tank = MakeTank("sample_mines_thrown", 0, 0.0f, 0.0f);
    ASSERT_NE(tank, nullptr);
    auto* layer = dynamic_cast<MineLayer*>(tank->mineLayer);
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->selectedAmmo, nullptr);
    EXPECT_FLOAT_EQ(layer->GetThrowValue(), 0.5f) << "the thrower's card carries the throw";
    EXPECT_EQ(layer->GetFireKind(), 5);
    EXPECT_EQ(layer->GetAmmoKind2(), 6);
    for (int i = 0; i < 24; ++i)
        Step();

    auto* mine = static_cast<MineProjectile*>(layer->FireProjectile(nullptr, nullptr, false));
    ASSERT_NE(mine, nullptr);
    EXPECT_FALSE(mine->dropped);
    EXPECT_NEAR(mine->startVelocity.Length(), 15.0f, 1e-3f);
    EXPECT_NEAR(mine->spinRate, 7.5f, 1e-4f);
    EXPECT_FLOAT_EQ(mine->triggerRadius, 10.0f);
    int landed = -1;
    int armed = -1;
    for (int i = 0; i < 24 * 5 && armed < 0; ++i)
    {
        Step();
        if (landed < 0 && mine->state != MINE_FALLING)
            landed = i;
        if (mine->state == MINE_ARMED)
            armed = i;
    }
    ASSERT_GE(landed, 0) << "the mine came down";
    ASSERT_GE(armed, 0);
    EXPECT_NEAR((armed - landed) * kTankStep, 0.4f, 0.1f);
    EXPECT_EQ(mine->carrier, nullptr) << "it flew clear of its own tank";
    const Vector3 gap = mine->matrix.GetTranslation() - tank->GetPosition();
    EXPECT_GT(Vector3(gap.x, 0.0f, gap.z).Length(), 5.0f);
}

TEST_F(TankSecondaryTest, AComputerMortarTankToldToAttackAStandingEnemyLobsASalvoOntoIt)
{
    // The salvo's scatter comes from the global generator: a fixed seed lands the shells alike in every run.
    SeedGlobalRandom(64);
    TankObject* gunner = MakeTank("sample_mortar", 0, 0.0f, 50.0f);
    TankObject* enemy = MakeTank("sample_medium", 1, 0.0f, -70.0f);
    ASSERT_NE(gunner, nullptr);
    ASSERT_NE(enemy, nullptr);
    auto* mortar = dynamic_cast<MortarGun*>(gunner->mortarGun);
    ASSERT_NE(mortar, nullptr);
    // Only the mortar may hurt the enemy here.
    ASSERT_NE(gunner->mainGun, nullptr);
    gunner->mainGun->Disable();

    // The gunner is driven by a computer actor: navigator, controller and an aiming AI on each weapon.
    auto* actor = new GameActor();
    mode->AddActor(actor);
    mode->AttachActor(actor, gunner);
    gunner->SetupAI();
    auto* controller = dynamic_cast<NavigatorAIController*>(actor->GetController());
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(mortar->GetWeaponAI(), nullptr);
    for (int i = 0; i < 24; ++i)
        Step(); // settle on the ground
    const float lifeBefore = enemy->GetLife();

    controller->AttackTargetAggr(enemy, 1000.0f, 1000.0f, false, -1.0f);
    // Every shell the mortar fires, with where the enemy was heading when it left.
    std::map<MortarProjectile*, Vector3> shells;
    for (int i = 0; i < 24 * 3; ++i)
    {
        Step();
        for (int k = 0; k < GetLiveProjectiles().Length(); ++k)
            if (auto* shell = dynamic_cast<MortarProjectile*>(GetLiveProjectiles()[k]); shell && shell->gun == mortar)
                shells.emplace(shell, enemy->GetPosition() + enemy->GetVelocity() * mortar->GetConfig()->bulletTTL_s);
    }
    ASSERT_EQ(shells.size(), 4u) << "one salvo of the clip";
    EXPECT_EQ(mortar->GetTarget(), enemy);
    EXPECT_FALSE(mortar->mortarMode) << "the salvo is over";
    // The standing enemy still rocks on its springs, and its velocity times the long flight moves the predicted
    // point by some tens of centimetres between the salvo's aim and a shell's first sight here.
    for (const auto& [shell, predicted] : shells)
        EXPECT_LE(std::hypot(shell->impactPoint.x - predicted.x, shell->impactPoint.z - predicted.z),
                  mortar->scatterRadius + 1.0f);

    // Told to halt, it fires no second salvo; the shells wait out their flight and come down around the enemy.
    controller->Halt(-1.0f);
    for (int i = 0; i < 24 * 8 && !GetLiveProjectiles().IsEmpty(); ++i)
        Step();
    int mortarHits = 0;
    for (Weapon* w : hits.weapons)
        mortarHits += w == mortar ? 1 : 0;
    EXPECT_EQ(mortarHits, 4);
    EXPECT_LT(enemy->GetLife(), lifeBefore);
    EXPECT_EQ(mortar->GetTarget(), nullptr);
}
