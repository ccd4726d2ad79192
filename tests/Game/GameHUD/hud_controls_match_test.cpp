// The tank HUD's fire button and ammunition selector on a sample tank of the hills plateau: "fire1" counts the
// clip down shot by shot and the reload down to "0.1"; the selector holds the gun's ammunition kinds and a tap
// on the APCR icon changes the gun's ammunition through the action the HUD posts.
#include "OneDecimal.h"
#include "Game/GameObjects/SampleTanksFixture.h"
#include "Game/Configs/ProjectileParams.h"
#include "Game/GameHUD/HudAmmoSelector.h"
#include "Game/GameHUD/HudFireButton.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Input/GameAction.h"
#include "SDK/utils/RequestQueue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
class ControlsMatchTest : public SampleTanksFixture
{
protected:
    void SetUp() override
    {
        HillsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        LoadSampleTanks(nullptr);
        savedScale = SpriteScale;
        SpriteScale = 1.0f;
    }
    void TearDown() override
    {
        SpriteScale = savedScale;
        SampleTanksFixture::TearDown();
    }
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
    float savedScale = 1.0f;
};
} // namespace

TEST_F(ControlsMatchTest, FireOneCountsTheClipDownAndTheReloadToPointOne)
{
    TankObject* tank = AddSampleTank(NewSampleDef("sample_medium", 0, 0.0f, 0.0f));
    ASSERT_NE(tank, nullptr);
    Steps(2);
    auto* gun = tank->GetWeapons()[0]->AsProjectileGun();
    ASSERT_NE(gun, nullptr);
    TankHUD hud;
    hud.elementMask = 1;
    hud.SetOwner(tank);
    HudFireButton& fire = *hud.controls->fireButtons[0];
    fire.Update();
    ASSERT_TRUE(fire.shown);
    const int clip = gun->GetClipSize();
    ASSERT_GE(clip, 1);
    // Shot after shot the count goes down to 0, then the reload runs.
    std::vector<int> counts{int(fire.ammoCount)};
    for (int step = 0; step < 24 * 60 && counts.back() > 0; ++step)
    {
        gun->SetTrigger(true);
        Steps(1);
        gun->SetTrigger(false);
        fire.Update();
        if (int(fire.ammoCount) != counts.back())
            counts.push_back(int(fire.ammoCount));
    }
    std::vector<int> expected;
    for (int n = clip; n >= 0; --n)
        expected.push_back(n);
    EXPECT_EQ(counts, expected);
    std::vector<std::string> reloads;
    for (int step = 0; step < 24 * 30; ++step)
    {
        fire.Update();
        const float left = HudFireButton::ReloadLeft(fire.weapon);
        if (left <= 0.0f)
            break;
        const std::string text = Format1(left);
        if (reloads.empty() || reloads.back() != text)
            reloads.push_back(text);
        // The gun's own step runs the reload; the rest of the match need not move meanwhile.
        FrameTime = kTankStep;
        gun->UpdateShots();
    }
    // In 1/24 s steps the text passes 0.1 and shows "0.0" for the last step (1/24 s left rounds down).
    ASSERT_GE(reloads.size(), 2u);
    EXPECT_EQ(reloads[reloads.size() - 2], "0.1");
    EXPECT_EQ(reloads.back(), "0.0");
    fire.Update();
    EXPECT_EQ(int(fire.ammoCount), clip) << "loaded again";
    hud.SetOwner(nullptr);
}

TEST_F(ControlsMatchTest, ATapOnTheAPCRIconChangesTheGunsAmmunition)
{
    TankObject* tank = AddSampleTank(NewSampleDef("sample_medium", 0, 0.0f, 0.0f));
    ASSERT_NE(tank, nullptr);
    Steps(2);
    auto* gun = tank->GetWeapons()[0]->AsProjectileGun();
    ASSERT_NE(gun, nullptr);
    TankHUD hud;
    hud.SetOwner(tank);
    HudAmmoSelector& selector = *hud.controls->ammoSelector;
    ASSERT_EQ(selector.GetEntryCount(), gun->ammoTypes.Length());
    EXPECT_EQ(selector.GetSelectedIndex(), gun->GetSelectedAmmoIndex());
    int apcr = -1;
    for (int i = 0; i < selector.GetEntryCount(); ++i)
        if (selector.GetEntry(i)->iconFrame == 105 + PROJECTILE_CODE_APCR)
            apcr = i;
    ASSERT_GE(apcr, 0) << "the sample build carries APCR";
    ASSERT_GE(selector.GetEntryCount(), 2);
    // The sample build starts on APCR: another kind first, as a player would have it.
    gun->SelectAmmoByIndex(apcr == 0 ? 1 : 0, false);
    hud.SetOwner(tank);
    ASSERT_NE(gun->GetAmmoKind(), int(PROJECTILE_CODE_APCR));
    EXPECT_EQ(selector.GetSelectedIndex(), apcr == 0 ? 1 : 0) << "the selector marks the kind in use";
    // The tutorial's way of showing the panel; the tap opens it, the second tap picks the icon.
    selector.Show();
    const int y = int(selector.absY);
    ASSERT_TRUE(selector.OnTouchDown(1, int(selector.GetTabLeft()) + 1, y));
    selector.OnTouchUp(1, int(selector.GetTabLeft()) + 1, y);
    ASSERT_EQ(selector.state, HudAmmoSelector::STATE_OPENING);
    for (int i = 0; i < 24 && selector.state != HudAmmoSelector::STATE_OPEN; ++i)
        selector.Update();
    ASSERT_EQ(selector.state, HudAmmoSelector::STATE_OPEN);
    const int x = int(selector.GetBodyLeft() + (float(apcr) + 0.9f) * selector.entryWidth);
    ASSERT_TRUE(selector.OnTouchDown(2, x, y));
    ASSERT_TRUE(selector.OnTouchUp(2, x, y));
    ASSERT_EQ(hud.queue.Length(), 1);
    tank->HandleControlEvent(*hud.queue[0]);
    hud.DeleteOwnedActions();
    EXPECT_EQ(gun->GetAmmoKind(), int(PROJECTILE_CODE_APCR));
    EXPECT_EQ(selector.GetSelectedIndex(), apcr);
    hud.SetOwner(nullptr);
}
