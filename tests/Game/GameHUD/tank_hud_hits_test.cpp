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
