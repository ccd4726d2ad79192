// The tank HUD in a seeded headless match on the sample skirmish (the game screen's load, 24 steps a second):
// an enemy set on the player's tank hits it, and each hit marks the status dial with that enemy as its source
// and puts a damage arrow that points at it; the minimap takes the map's top view; the drowning warning (and
// its bubbles) stays off while the tank stands on the ground (the sample ground lies above the water
// everywhere; the warning's rule under water is checked on its own in the GameHUD tests).
#include "Game/GameHUD/HudDamageIndicator.h"
#include "Game/GameHUD/HudWarnings.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameHUD/TankHudMap.h"
#include "Game/GameHUD/TankStatusHudDial.h"
#include "Game/GameModes/GameModeLMS.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Sound/SoundSource.h"
#include "SkirmishMatchFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
class HudSkirmishHits : public SkirmishMatchFixture<>
{
protected:
    void SetUp() override { SetUpSkirmishData(9797u, 97); }
    // A step and a frame: the game updates its HUD once per drawn frame, the fixture's step draws none.
    void StepAndFrame()
    {
        Step();
        mode->UpdateHud();
    }
    std::vector<TankObject*> Enemies() const
    {
        std::vector<TankObject*> out;
        for (GameObject* object : mode->GetObjects())
            if (object && object != player && object->AsTank() && object->IsEnabledAndAlive())
                out.push_back(object->AsTank());
        return out;
    }
    static void PlaceTank(TankObject* tank, const Vector3& at, const Vector3& facing)
    {
        Vector3 forward(facing.x, 0.0f, facing.z);
        forward = forward.Normalized();
        tank->SetTransform(Matrix::MakeFrameNormalized(at, forward, Vector3(0.0f, 1.0f, 0.0f)));
        tank->SetPosition(at);
    }
    GameModeLMS* mode = nullptr;
    TankObject* player = nullptr;
};
} // namespace

TEST_F(HudSkirmishHits, AnEnemysHitsMarkTheDialAndPointArrowsAtIt)
{
    if (IsSkipped())
        return;
    StartSkirmish(CUSTOM_KIND_LMS, true);
    mode = dynamic_cast<GameModeLMS*>(GetCurrentGameMode());
    ASSERT_NE(mode, nullptr);
    player = mode->GetPlayerObject() ? mode->GetPlayerObject()->AsTank() : nullptr;
    ASSERT_NE(player, nullptr);
    auto* hud = dynamic_cast<TankHUD*>(mode->GetHud());
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(hud->statusDial, nullptr);
    ASSERT_NE(hud->miniMap, nullptr);
    ASSERT_NE(hud->bigMap, nullptr);
    // The sample skirmish names the sample terrain's top view: the scene has it and the maps show it.
    ASSERT_NE(GetScene(), nullptr);
    EXPECT_NE(GetScene()->topViewTexture, nullptr);
    EXPECT_GT(GetScene()->topViewSize, 0.0f);
    EXPECT_NE(hud->miniMap->GetPicture(), nullptr);
    EXPECT_FALSE(hud->bigMap->shown) << "until the map action";
    hud->ShowScorePanel(true);
    EXPECT_TRUE(hud->bigMap->shown);
    hud->ShowScorePanel(false);
    EXPECT_FALSE(hud->bigMap->shown);

    for (int i = 0; i < 48; ++i)
        StepAndFrame();
    for (TankObject* enemy : Enemies())
        if (GameActor* actor = enemy->GetActor())
            if (actor->GetAI())
                actor->GetAI()->SetEnabled(false);
    std::vector<TankObject*> enemies = Enemies();
    ASSERT_FALSE(enemies.empty());
    for (int i = 0; i < 24 * 30; ++i)
    {
        int guarded = 0;
        for (TankObject* enemy : enemies)
            guarded += enemy->IsInvulnerable() ? 1 : 0;
        if (guarded == 0 && !player->IsInvulnerable())
            break;
        StepAndFrame();
    }
    // One enemy 25 m ahead of the player, facing it; the others far off to the side.
    const Vector3 ahead = Vector3(player->GetTransform().GetColumn3(2) * -1.0f);
    const Vector3 hull = Vector3(ahead.x, 0.0f, ahead.z).Normalized();
    const Vector3 side = Vector3::Cross(hull, Vector3(0.0f, 1.0f, 0.0f)).Normalized();
    TankObject* shooter = enemies.front();
    float away = 70.0f;
    for (TankObject* enemy : enemies)
        if (enemy != shooter)
        {
            PlaceTank(enemy, player->GetPosition() + side * away, hull);
            away += 15.0f;
        }
    PlaceTank(shooter, player->GetPosition() + hull * 25.0f, hull * -1.0f);
    for (int i = 0; i < 24; ++i)
        StepAndFrame();
    // Marks and arrows of the shots fired while the tanks settled run out first.
    for (int i = 0; i < 24 * 6; ++i)
        StepAndFrame();
    ASSERT_EQ(hud->statusDial->GetHits().Length(), 0);
    ASSERT_EQ(hud->damageIndicator->GetEntries().Length(), 0);
    auto* controller = dynamic_cast<NavigatorAIController*>(shooter->GetActor()->GetController());
    ASSERT_NE(controller, nullptr);
    controller->AttackTargetOnly(player, -1.0f);
    shooter->GetActor()->GetAI()->SetEnabled(true);
    auto hitsBy = [&](GameObject* source) {
        int n = 0;
        for (const TankStatusHudDial::TDmgInfo& hit : hud->statusDial->GetHits())
            n += hit.source == source ? 1 : 0;
        return n;
    };
    int steps = 0;
    for (; steps < 24 * 20 && hitsBy(shooter) == 0; ++steps)
        StepAndFrame();
    ASSERT_GT(hitsBy(shooter), 0) << "the enemy hit the player within 20 s";
    // The arrow of the newest hit points at the shooter.
    const auto& arrows = hud->damageIndicator->GetEntries();
    ASSERT_GT(arrows.Length(), 0);
    const Vector3 d = shooter->GetPosition() - player->GetPosition();
    const float toShooter = std::atan2(d.x, -d.z);
    const float apart = std::remainder(arrows[arrows.Length() - 1].worldAngle - toShooter, 6.2831853f);
    EXPECT_LT(std::fabs(apart), 0.25f) << "radians off the shooter";
    EXPECT_EQ(hud->statusDial->GetHits().Length(), hitsBy(shooter)) << "no other tank hit the player";
    // The shooter stilled and sent far off: its marks go after five seconds.
    shooter->GetActor()->GetAI()->SetEnabled(false);
    PlaceTank(shooter, player->GetPosition() + side * -400.0f, hull);
    int left = 0;
    for (; left < 24 * 8 && hitsBy(shooter) > 0; ++left)
        StepAndFrame();
    EXPECT_EQ(hitsBy(shooter), 0);
    EXPECT_LE(left, 24 * 5 + 1) << "steps until the last mark went";

    // On the ground the tank is not drowning, and no bubbles play.
    ASSERT_NE(hud->warnings, nullptr);
    hud->warnings->StepTimes(player, kStep);
    EXPECT_FALSE(player->IsBelowZeroHeight());
    EXPECT_FALSE(hud->warnings->drowning);
    EXPECT_EQ(hud->warnings->drownTime, 0.0f);
    EXPECT_EQ(player->GetDrownTime(), 0.0f);
    if (hud->warnings->bubbles)
    {
        EXPECT_FALSE(hud->warnings->bubbles->IsPlaying());
    }
}
