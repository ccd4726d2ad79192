// The tank HUD's hit pieces: the damage arrows toward attackers and the hit notices.
#include "Game/GameHUD/HudDamageIndicator.h"
#include "Game/GameHUD/TankHUD.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/Weapon/Weapon.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float kHudStep = 1.0f / 24.0f;

class PlacedObject : public GameObject
{
public:
    void PlaceAt(const Vector3& p)
    {
        m_position = p;
        m_transform.SetTranslation(p);
        Matrix::GetInverse(m_transform, m_inverseTransform);
    }
};
} // namespace

TEST(TankHudHits, ArrowsPointAtTheAttackerLiveThreeSecondsAndGoWithTheOwner)
{
    FrameTime = kHudStep;
    TankHUD hud;
    PlacedObject owner, attacker, other;
    owner.PlaceAt(Vector3(0.0f, 0.0f, 0.0f));
    attacker.PlaceAt(Vector3(10.0f, 0.0f, 0.0f));
    Weapon gun;
    gun.SetOwner(&attacker);
    Weapon loose; // a weapon without an owner makes no arrow
    HudDamageIndicator& arrows = *hud.damageIndicator;
    arrows.AddDamageSource(&gun); // no HUD owner yet: nothing
    EXPECT_EQ(arrows.GetEntries().Length(), 0);
    hud.SetOwner(&owner);
    arrows.Update();
    arrows.AddDamageSource(&gun);
    arrows.AddDamageSource(&gun); // two hits, two arrows
    arrows.AddDamageSource(&loose);
    ASSERT_EQ(arrows.GetEntries().Length(), 2);
    EXPECT_NEAR(arrows.GetEntries()[0].worldAngle, 1.5707964f, 1e-5f); // to the right
    EXPECT_NEAR(arrows.GetEntries()[0].localAngle, 1.5707964f, 1e-5f);
    int steps = 0;
    while (arrows.GetEntries().Length() > 0 && steps < 200)
    {
        arrows.Update();
        ++steps;
    }
    EXPECT_NEAR(steps * kHudStep, HudDamageIndicator::ENTRY_TIME, kHudStep);
    arrows.AddDamageSource(&gun);
    hud.SetOwner(&other);
    arrows.Update();
    EXPECT_EQ(arrows.GetEntries().Length(), 0); // another unit watched: its arrows only
    gun.SetOwner(nullptr);

    hud.hitMarker.Notify(&gun);
    hud.hitIndicator.Notify(&gun);
    EXPECT_EQ(hud.hitMarker.count, 1);
    EXPECT_EQ(hud.hitIndicator.weapon, &gun);
    hud.ForwardToEntityScreen(&owner); // no entity screen before Build: nothing happens
    hud.SetOwner(nullptr);
}

TEST(TankHudHits, ArrowsFlashShrinkFadeOutAndCircleTheCentreTowardTheSource)
{
    struct Look
    {
        float timeLeft, alpha, scale;
    };
    const Look looks[] = {
        {3.25f, 255.0f, 2.0f},       // just made: twice the size, flashing
        {3.1f, 0.4f * 255.0f, 1.7f},
        {3.01f, 10.2f, 1.52f},       // all but gone, then shown in full
        {2.9f, 255.0f, 1.3f},        // shown, still shrinking
        {2.0f, 255.0f, 1.0f},
        {0.75f, 127.5f, 1.0f},       // half way out
        {0.0f, 0.0f, 1.0f},
    };
    for (const Look& look : looks)
    {
        float alpha = -1.0f, scale = -1.0f;
        HudDamageIndicator::ArrowLook(look.timeLeft, &alpha, &scale);
        EXPECT_NEAR(alpha, look.alpha, 0.01f) << look.timeLeft;
        EXPECT_NEAR(scale, look.scale, 1e-4f) << look.timeLeft;
    }
    // The arrow's piece sits above the centre (a negative placement) for a source straight ahead; a source to
    // the right puts it right of the centre, turned a quarter.
    HudDamageIndicator::TDamageSourceEntry ahead, right;
    right.worldAngle = 1.5707964f;
    float x = 0.0f, y = 0.0f, angle = 0.0f;
    HudDamageIndicator::ArrowPlace(ahead, 0.0f, 320.0f, 180.0f, -100.0f, &x, &y, &angle);
    EXPECT_NEAR(x, 320.0f, 1e-3f);
    EXPECT_NEAR(y, 80.0f, 1e-3f);
    EXPECT_NEAR(angle, 0.0f, 1e-6f);
    HudDamageIndicator::ArrowPlace(right, 0.0f, 320.0f, 180.0f, -100.0f, &x, &y, &angle);
    EXPECT_NEAR(x, 420.0f, 1e-3f);
    EXPECT_NEAR(y, 180.0f, 1e-3f);
    EXPECT_NEAR(angle, 1.5707964f, 1e-6f);
    // A camera turned a quarter the other way brings the same source back ahead of the view.
    HudDamageIndicator::ArrowPlace(right, -1.5707964f, 320.0f, 180.0f, -100.0f, &x, &y, &angle);
    EXPECT_NEAR(x, 320.0f, 1e-3f);
    EXPECT_NEAR(y, 80.0f, 1e-3f);
}

TEST(TankHudHits, ASecondBuildHangsTheSameCrosshairAndArrowsIntoTheNewTree)
{
    FrameTime = kHudStep;
    TankHUD hud;
    HudCrosshairTank* cross = hud.tankCrosshair;
    HudDamageIndicator* arrows = hud.damageIndicator;
    for (int build = 0; build < 2; ++build)
    {
        hud.Build();
        ASSERT_NE(hud.root, nullptr);
        EXPECT_EQ(hud.tankCrosshair, cross) << build;
        EXPECT_EQ(hud.crosshair, cross) << build;
        EXPECT_EQ(cross->GetParent(), hud.root) << build;
        EXPECT_EQ(arrows->GetParent(), hud.centreGroup) << build;
        int held = 0;
        for (HudObject* child : hud.root->children)
            held += child == cross;
        EXPECT_EQ(held, 1) << build;
    }
}
