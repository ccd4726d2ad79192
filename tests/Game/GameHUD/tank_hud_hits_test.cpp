// The tank HUD's hit pieces: the damage arrows toward attackers and the hit notices.
#include "Game/GameHUD/HudDamageIndicator.h"
#include "Game/GameHUD/TankHUD.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponHitResult.h"
#include "SDK/SceneEffects/ScreenEffects.h"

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

namespace
{
int g_crosshairsGone = 0;
struct CountedCrosshair : HudCrosshairTank
{
    CountedCrosshair() : HudCrosshairTank(nullptr, nullptr) {}
    ~CountedCrosshair() override { ++g_crosshairsGone; }
};
int g_oldWidgetsGone = 0;
struct CountedWidget : HudObject
{
    CountedWidget() : HudObject(nullptr, nullptr) {}
    ~CountedWidget() override { ++g_oldWidgetsGone; }
};
} // namespace

TEST(TankHudHits, ASecondBuildHangsTheSameCrosshairAndArrowsIntoTheNewTree)
{
    FrameTime = kHudStep;
    g_crosshairsGone = g_oldWidgetsGone = 0;
    TankHUD hud;
    delete hud.tankCrosshair;
    hud.tankCrosshair = new CountedCrosshair();
    HudCrosshairTank* cross = hud.tankCrosshair;
    HudDamageIndicator* arrows = hud.damageIndicator;
    for (int build = 0; build < 2; ++build)
    {
        hud.Build();
        ASSERT_EQ(g_crosshairsGone, 0) << "the crosshair outlives build " << build;
        ASSERT_NE(hud.root, nullptr);
        EXPECT_EQ(hud.tankCrosshair, cross) << build;
        EXPECT_EQ(hud.crosshair, cross) << build;
        EXPECT_EQ(cross->GetParent(), hud.root) << build;
        EXPECT_EQ(arrows->GetParent(), hud.centreGroup) << build;
        int held = 0;
        for (HudObject* child : hud.root->children)
            held += child == cross;
        EXPECT_EQ(held, 1) << build;
        // The tree a rebuild replaces goes with everything else it holds.
        EXPECT_EQ(g_oldWidgetsGone, build);
        hud.root->AddChild(new CountedWidget(), true);
    }
    hud.Build();
    EXPECT_EQ(g_oldWidgetsGone, 2);
    EXPECT_EQ(g_crosshairsGone, 0);
}

TEST(TankHudHits, TheHitPicksTheArrowAndItsShareOfLifeTheLensSplash)
{
    const struct
    {
        float direct, splash;
        bool marked;
        int kind;
    } kinds[] = {{40.0f, 0.0f, false, 0}, {0.0f, 12.0f, false, 2}, {0.0f, 0.0f, true, 1}, {0.0f, 12.0f, true, 1},
                 {40.0f, 0.0f, true, 0},  {0.0f, 0.0f, false, 0}};
    for (const auto& k : kinds)
        EXPECT_EQ(HudDamageIndicator::ArrowKind(k.direct, k.splash, k.marked), k.kind)
            << k.direct << " " << k.splash << " " << k.marked;
    const struct
    {
        float share, strength;
    } splashes[] = {{0.05f, 0.25f}, {0.1f, 0.25f}, {0.175f, 0.625f}, {0.25f, 1.0f}, {3.0f, 1.0f}};
    for (const auto& l : splashes)
        EXPECT_NEAR(HudDamageIndicator::LensDirtStrength(l.share), l.strength, 1e-5f) << l.share;

    // A camera at the origin looking down -z: a source ahead and to the right keeps its place on the lens,
    // one far out to the side stops at the edge, one behind is pushed to the edge.
    const Matrix camera;
    const Matrix projection = Matrix::MakePerspective(1.0f, 1.0f, 0.5f, 1000.0f);
    const Vector2 ahead = HudDamageIndicator::LensDirtDirection(camera, projection, Vector3(1.0f, 0.0f, -10.0f));
    EXPECT_GT(ahead.x, 0.0f);
    EXPECT_LT(ahead.x, 1.0f);
    EXPECT_NEAR(ahead.y, 0.0f, 1e-6f);
    const Vector2 wide = HudDamageIndicator::LensDirtDirection(camera, projection, Vector3(-50.0f, 0.0f, -10.0f));
    EXPECT_NEAR(wide.x, -1.0f, 1e-5f);
    const Vector2 behind = HudDamageIndicator::LensDirtDirection(camera, projection, Vector3(0.2f, 0.1f, 10.0f));
    EXPECT_NEAR(std::max(std::fabs(behind.x), std::fabs(behind.y)), 1.0f, 1e-5f);
    EXPECT_TRUE(std::isfinite(behind.x) && std::isfinite(behind.y));

    // Through the HUD: the arrow takes the hit's kind; a hit without a camera leaves the lens clean.
    FrameTime = kHudStep;
    TankHUD hud;
    PlacedObject owner, attacker;
    owner.PlaceAt(Vector3());
    attacker.PlaceAt(Vector3(0.0f, 0.0f, -10.0f));
    hud.SetOwner(&owner);
    hud.damageIndicator->Update();
    Weapon mortar;
    mortar.SetOwner(&attacker);
    mortar.hitResult.splashDamage = 30.0f;
    const float lensBefore = GetScreenEffects().splashStrength;
    hud.damageIndicator->AddDamageSource(&mortar);
    ASSERT_EQ(hud.damageIndicator->GetEntries().Length(), 1);
    EXPECT_EQ(hud.damageIndicator->GetEntries()[0].kind, 2);
    EXPECT_FLOAT_EQ(GetScreenEffects().splashStrength, lensBefore);
    mortar.SetOwner(nullptr);
}
