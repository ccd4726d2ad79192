// The secondary weapons in a real last-man-standing match on the sample skirmish, headless and seeded: the
// player's tank takes the selected sample build (the mortar, rocket or mine build), the computer tanks'
// AI is off so they stand, and the player's tank takes no damage. A mortar salvo falls on a standing enemy
// and damages it through the match's impact sequence; a guided rocket bends to a turned aim and rides the
// new aim line; an enemy driving at a dropped mine sets it off and takes its explosion.
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/MapInfoCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameModes/GameModeLMS.h"
#include "Game/GameObjects/GameAI/AutoAimer.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/GameObjects/Weapons/LiveProjectiles.h"
#include "Game/GameObjects/Weapons/MineLayer.h"
#include "Game/GameObjects/Weapons/MineProjectile.h"
#include "Game/GameObjects/Weapons/MortarGun.h"
#include "Game/GameObjects/Weapons/RocketLauncher.h"
#include "Game/GameObjects/Weapons/RocketProjectile.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/GameModeDebugger.h"
#include "SDK/GameMode/WeaponMessages.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/GameObjects/Weapon/ImpactRecord.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Model/StateAnimationCfg.h"
#include "SDK/Menus/OverlayFrames.h"
#include "SDK/Reflection/MessageSystem/Message.h"
#include "SDK/Reflection/MessageSystem/MessageSystemListener.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/FileSystem.h"
#include "support/GameScriptActionsOnce.h"
#include "support/ScopedDataFolders.h"
#include "SkirmishMatchFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr float kSecondaryStep = 1.0f / 24.0f;

// The weapon and the struck object of every hit the match hears of.
class SecondarySkirmishHits : public MessageSystemListener
{
public:
    void OnMessage(Message* message) override
    {
        if (message->GetUniqueId() != 10005)
            return;
        auto* hit = static_cast<Message_WeaponHit*>(message);
        weapons.push_back(hit->weapon);
        struck.push_back(hit->hitRecord ? hit->hitRecord->hitObject : nullptr);
    }
    int CountBy(Weapon* weapon) const
    {
        int n = 0;
        for (Weapon* w : weapons)
            n += w == weapon ? 1 : 0;
        return n;
    }
    std::vector<Weapon*> weapons;
    std::vector<CollisionObject*> struck;
};

class SecondarySkirmish : public SkirmishMatchFixture<>
{
protected:
    void SetUp() override { SetUpSkirmishData(6464u, 64); }
    void TearDown() override
    {
        if (mode)
            mode->GetMessageSystem().RemoveListener(&hits);
        SkirmishMatchFixture::TearDown();
        GetSettings().SelectStack(nullptr);
    }
    // Starts the match with the named sample build selected for the player, lets the tanks settle for two
    // seconds, stills the computer tanks and makes the player's tank invulnerable.
    void Start(const char* build)
    {
        std::ifstream file(root + "data/configs/samples/" + build + ".stack");
        std::string text;
        ASSERT_TRUE(std::getline(file, text)) << build;
        selected.FromText(text.c_str());
        ASSERT_FALSE(selected.IsEmpty());
        GetSettings().SelectStack(&selected);

        StartSkirmish(CUSTOM_KIND_LMS, true);
        mode = dynamic_cast<GameModeLMS*>(GetCurrentGameMode());
        ASSERT_NE(mode, nullptr);
        mode->GetMessageSystem().AddListener(&hits);
        player = mode->GetPlayerObject() ? mode->GetPlayerObject()->AsTank() : nullptr;
        ASSERT_NE(player, nullptr);
        for (int i = 0; i < 48; ++i)
            Step();
        ASSERT_NE(player->physicsTank, nullptr);
        auto* debugger = new GameModeDebugger();
        debugger->playerInvulnerable = true;
        mode->SetDebugger(debugger);
        for (TankObject* enemy : Enemies())
            if (GameActor* actor = enemy->GetActor())
                if (actor->GetAI())
                    actor->GetAI()->SetEnabled(false);
        ASSERT_FALSE(Enemies().empty());
        // The tanks' spawn protection runs out before anything is fired.
        auto protectedEnemies = [this] {
            int n = 0;
            for (TankObject* enemy : Enemies())
                n += enemy->IsInvulnerable() ? 1 : 0;
            return n;
        };
        for (int i = 0; i < 24 * 30 && protectedEnemies() > 0; ++i)
            Step();
        ASSERT_EQ(protectedEnemies(), 0);
    }
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i)
            Step();
    }
    std::vector<TankObject*> Enemies() const
    {
        std::vector<TankObject*> out;
        for (GameObject* object : mode->GetObjects())
            if (object && object != player && object->AsTank() && object->IsEnabledAndAlive())
                out.push_back(object->AsTank());
        return out;
    }
    // Moves a tank onto the ground at the point, facing the direction (horizontal).
    static void PlaceTank(TankObject* tank, const Vector3& at, const Vector3& facing)
    {
        Vector3 forward(facing.x, 0.0f, facing.z);
        forward = forward.Normalized();
        tank->SetTransform(Matrix::MakeFrameNormalized(at, forward, Vector3(0.0f, 1.0f, 0.0f)));
        tank->SetPosition(at);
    }
    static Vector3 Flat(const Vector3& v) { return Vector3(v.x, 0.0f, v.z); }

    StackCfg selected;
    GameModeLMS* mode = nullptr;
    TankObject* player = nullptr;
    SecondarySkirmishHits hits;
};
} // namespace

TEST_F(SecondarySkirmish, AMortarSalvoOnAStandingEnemyDamagesItThroughTheImpactSequence)
{
    Start("sample_mortar");
    if (HasFatalFailure())
        return;
    auto* mortar = dynamic_cast<MortarGun*>(player->mortarGun);
    ASSERT_NE(mortar, nullptr) << "the mortar build carries the mortar";

    auto* hud = dynamic_cast<TankHUD*>(mode->GetHud());
    ASSERT_NE(hud, nullptr);
    const uint32_t drivingElements = hud->elementMask;
    player->SetMortarMode(true);
    ASSERT_TRUE(player->IsMortarMode()) << "open sky over the sample skirmish";
    EXPECT_EQ(hud->elementMask, TANK_HUD_ELEMENT_MORTAR) << "the HUD shows the mortar's elements";
    Step();
    // The aim point starts 100 m out along the mortar's bearing, on the ground.
    const Vector3 gun = mortar->GetWorldMatrix().GetTranslation();
    EXPECT_NEAR(Flat(mortar->aimPoint - gun).Length(), kMortarStartRange, 0.5f);

    // An enemy is moved onto the aim point and left standing there.
    TankObject* enemy = Enemies().front();
    PlaceTank(enemy, mortar->aimPoint, mortar->bearing);
    Steps(24);
    const float lifeBefore = enemy->GetLife();
    ASSERT_GT(lifeBefore, 0.0f);

    player->SetFiringInSlot(true, 1);
    Step();
    player->SetFiringInSlot(false, 1);
    EXPECT_TRUE(mortar->IsSalvoActive()) << "the press started the salvo";
    // Four shells 0.5 s apart, each 6 s in flight: all have fallen within 9 s.
    int steps = 0;
    for (; steps < 24 * 9 && (mortar->IsSalvoActive() || !GetLiveProjectiles().IsEmpty()); ++steps)
        Step();
    EXPECT_FALSE(mortar->IsSalvoActive());
    EXPECT_TRUE(GetLiveProjectiles().IsEmpty()) << "every shell has come down";
    EXPECT_GT(steps * kSecondaryStep, 6.0f) << "a shell waits out its flight time";

    EXPECT_EQ(hits.CountBy(mortar), 4) << "every shell lands on a surface and is reported";
    EXPECT_LT(enemy->GetLife(), lifeBefore) << "the salvo's blasts hurt the enemy standing on the aim point";
    EXPECT_TRUE(player->IsEnabledAndAlive());

    player->SetMortarMode(false);
    EXPECT_EQ(hud->elementMask, drivingElements) << "leaving brings the driving view's elements back";
}

TEST_F(SecondarySkirmish, AGuidedRocketBendsToATurnedAimAndRidesTheNewAimLine)
{
    Start("sample_rocket");
    if (HasFatalFailure())
        return;
    auto* launcher = dynamic_cast<RocketLauncher*>(player->mainGun);
    ASSERT_NE(launcher, nullptr);
    ASSERT_EQ(launcher->GetConfig()->weaponAimingType, 2) << "the sample rockets are guided";

    // The player's crosshair point is held where the test puts it: the camera stops steering it, and the
    // tank turns its turret toward it as it does toward the camera's. First along the hull, a little above
    // the horizon so the rocket clears the ground.
    GameCamera* camera = mode->GetCamera();
    ASSERT_NE(camera, nullptr);
    camera->mode = CAMERA_MODE_FREE;
    AutoAimer* aimer = AutoAimer::GetInstance();
    const Vector3 hull = Flat(player->GetTransform().GetColumn3(2) * -1.0f).Normalized();
    const Vector3 up(0.0f, 1.0f, 0.0f);
    const Vector3 eye = player->GetPosition() + up * 2.5f;
    aimer->aimPoint = eye + (hull + up * 0.08f).Normalized() * 300.0f;
    Steps(48);

    launcher->SetTrigger(true);
    RocketProjectile* rocket = nullptr;
    for (int i = 0; i < 24 && !rocket; ++i)
    {
        Step();
        if (!GetLiveProjectiles().IsEmpty())
            rocket = dynamic_cast<RocketProjectile*>(GetLiveProjectiles()[GetLiveProjectiles().Length() - 1]);
    }
    launcher->SetTrigger(false);
    ASSERT_NE(rocket, nullptr);
    const Vector3 launchDirection = rocket->direction;

    // The aim turns 25 degrees to the side; the turret follows and the rocket with it.
    const float turn = 25.0f * 3.14159265f / 180.0f;
    const Vector3 side = Vector3::Cross(hull, up).Normalized();
    const Vector3 turned = (hull * std::cos(turn) + side * std::sin(turn) + up * 0.08f).Normalized();
    aimer->aimPoint = eye + turned * 300.0f;
    for (int i = 0; i < 24 * 2 && GetLiveProjectiles().Contains(rocket); ++i)
        Step();
    ASSERT_TRUE(GetLiveProjectiles().Contains(rocket)) << "the rocket is still in the air";

    const Vector3 aim = launcher->aimDirection;
    EXPECT_GT(Vector3::Dot(Flat(aim).Normalized(), Flat(turned).Normalized()), 0.99f) << "the turret has turned";
    EXPECT_LT(Vector3::Dot(rocket->direction, launchDirection), std::cos(10.0f * 3.14159265f / 180.0f))
        << "the rocket has bent away from its launch direction";
    EXPECT_GT(Vector3::Dot(rocket->direction, aim), 0.98f) << "and flies along the new aim";

    // It rides the aim line, its steering point 30 to 100 m ahead of its projection on it.
    Vector3 muzzle;
    Vector3 unused;
    player->GetWeaponMuzzle(launcher, muzzle, unused, 0);
    const float along = Vector3::Dot(rocket->position - muzzle, aim);
    const Vector3 onLine = muzzle + aim * along;
    EXPECT_LT((rocket->position - onLine).Length(), 5.0f) << "off the aim line";
    const float lead = Vector3::Dot(rocket->steerTarget - onLine, aim);
    EXPECT_GE(lead, 30.0f - 0.5f);
    EXPECT_LE(lead, 100.0f + 0.5f);
}

TEST_F(SecondarySkirmish, AnEnemyDrivingAtADroppedMineSetsItOffAndTakesTheExplosion)
{
    Start("sample_mines");
    if (HasFatalFailure())
        return;
    auto* layer = dynamic_cast<MineLayer*>(player->mineLayer);
    ASSERT_NE(layer, nullptr);

    auto* mine = static_cast<MineProjectile*>(layer->FireProjectile(nullptr, nullptr, true));
    ASSERT_NE(mine, nullptr);
    EXPECT_TRUE(mine->dropped);
    for (int i = 0; i < 24 * 3 && mine->state != MINE_ARMED; ++i)
        Step();
    ASSERT_EQ(mine->state, MINE_ARMED);
    ASSERT_TRUE(GetLiveProjectiles().Contains(mine));

    // An enemy 40 m behind the player's tank, facing the mine, drives straight at it.
    const Vector3 at = mine->matrix.GetTranslation();
    const Vector3 back = Flat(player->GetTransform().GetColumn3(2)).Normalized();
    TankObject* enemy = Enemies().front();
    PlaceTank(enemy, at + back * 40.0f, back * -1.0f);
    Steps(12);
    EXPECT_TRUE(GetLiveProjectiles().Contains(mine)) << "nothing has come near yet";
    const float lifeBefore = enemy->GetLife();
    enemy->drivenFromOutside = true;
    enemy->outsideThrottle = 1.0f;
    enemy->outsideSteer = 0.0f;
    int steps = 0;
    for (; steps < 24 * 20 && GetLiveProjectiles().Contains(mine); ++steps)
        Step();
    EXPECT_FALSE(GetLiveProjectiles().Contains(mine)) << "the enemy set the mine off";
    EXPECT_LT(Flat(enemy->GetPosition() - at).Length(), 15.0f) << "it drove up to the mine";
    EXPECT_EQ(hits.CountBy(layer), 1);
    EXPECT_LT(enemy->GetLife(), lifeBefore) << "the enemy took the explosion";
}

// A computer tank with a rocket launcher, its AI on, faces the player's standing tank 25 m away: its rockets
// (a blast of 4 m, 30 hit points each at level 1) lower the player's life within 15 s.
TEST_F(SecondarySkirmish, AComputerRocketTankHurtsTheStandingPlayer25MetresAway)
{
    Start("sample_medium");
    if (HasFatalFailure())
        return;
    RocketLauncher* launcher = nullptr;
    TankObject* shooter = nullptr;
    for (TankObject* enemy : Enemies())
        if (auto* rockets = dynamic_cast<RocketLauncher*>(enemy->mainGun); rockets && !shooter)
        {
            shooter = enemy;
            launcher = rockets;
        }
    ASSERT_NE(shooter, nullptr) << "the seeded match has a computer rocket tank";
    WeaponCfg* config = launcher->GetConfig();
    EXPECT_FLOAT_EQ(config->splashRadius_m, 4.0f);
    // 120 a clip of 4 at level 1, four times that at level 100.
    EXPECT_GE(config->splashDamage_hp, 30.0f);
    EXPECT_LE(config->splashDamage_hp, 120.0f);
    EXPECT_GE(config->ttlBias, 100.0f) << "no loss with flight time";

    // Everyone else far away; the player takes damage again.
    const Vector3 hull = Flat(player->GetTransform().GetColumn3(2) * -1.0f).Normalized();
    const Vector3 side = Vector3::Cross(hull, Vector3(0.0f, 1.0f, 0.0f)).Normalized();
    float away = 60.0f;
    for (TankObject* enemy : Enemies())
        if (enemy != shooter)
        {
            PlaceTank(enemy, player->GetPosition() + side * away, hull);
            away += 15.0f;
        }
    PlaceTank(shooter, player->GetPosition() + hull * 25.0f, hull * -1.0f);
    mode->GetDebugger()->playerInvulnerable = false;
    Steps(24);
    const float lifeBefore = player->GetLife();
    ASSERT_GT(lifeBefore, 0.0f);
    // The player is its one target: before its AI was stilled the rocket tank fought the others, and an enemy
    // whose shot landed within 100 of it in the last 20 s comes first in its own choice, whatever the distance.
    auto* controller = dynamic_cast<NavigatorAIController*>(shooter->GetActor()->GetController());
    ASSERT_NE(controller, nullptr);
    controller->AttackTargetOnly(player, -1.0f);
    shooter->GetActor()->GetAI()->SetEnabled(true);
    int steps = 0;
    for (; steps < 24 * 15 && player->GetLife() >= lifeBefore; ++steps)
        Step();
    EXPECT_GT(hits.CountBy(launcher), 0) << "rockets were fired and landed";
    EXPECT_LT(player->GetLife(), lifeBefore) << "the rockets hurt the player's tank";
}

// The player's sample rocket build (which carries a bonus card) holds its aim on a standing enemy 25 m away:
// launching rockets does not rock the hull and kick the aim line up, so the guided rockets strike the enemy.
TEST_F(SecondarySkirmish, ThePlayersGuidedRocketsStrikeAStandingEnemy25MetresAway)
{
    Start("sample_rocket");
    if (HasFatalFailure())
        return;
    auto* launcher = dynamic_cast<RocketLauncher*>(player->mainGun);
    ASSERT_NE(launcher, nullptr);
    GameCamera* camera = mode->GetCamera();
    ASSERT_NE(camera, nullptr);
    camera->mode = CAMERA_MODE_FREE;
    const Vector3 hull = Flat(player->GetTransform().GetColumn3(2) * -1.0f).Normalized();
    TankObject* enemy = Enemies().front();
    PlaceTank(enemy, player->GetPosition() + hull * 25.0f, hull);
    Steps(24);
    AutoAimer::GetInstance()->aimPoint = enemy->GetPosition() + Vector3(0.0f, 1.0f, 0.0f);
    Steps(48);
    const float lifeBefore = enemy->GetLife();
    const Vector3 aimBefore = launcher->aimDirection;

    launcher->SetTrigger(true);
    float steadiest = 1.0f;
    int steps = 0;
    for (; steps < 24 * 8 && hits.CountBy(launcher) == 0; ++steps)
    {
        Step();
        steadiest = std::min(steadiest, Vector3::Dot(launcher->aimDirection, aimBefore));
    }
    launcher->SetTrigger(false);
    EXPECT_GT(steadiest, std::cos(0.5f * 3.14159265f / 180.0f)) << "the aim stays within half a degree";
    ASSERT_EQ(hits.CountBy(launcher), 1) << "a rocket struck within 8 s";
    EXPECT_EQ(hits.struck.back(), static_cast<CollisionObject*>(enemy)) << "the enemy itself";
    EXPECT_LT(enemy->GetLife(), lifeBefore);
}
