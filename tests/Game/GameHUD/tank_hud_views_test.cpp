// The tank HUD's zoom notice and kept views, and the life bar's text, trail and swell.
#include "Game/GameHUD/HudLifeBar.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameHUD/HudObject.h"
#include "support/FrameStep.h"
#include "support/NarrowText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class TankHudViewsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FrameTime = kStep;
        savedControlType = GetSettings().options.controlType;
        GetSettings().options.controlType = 0;
        // No test of this fixture calls Build(), so an empty root is set by hand and the views are
        // checked through the masks alone.
        hud.root = new HudObjectGroup(nullptr, nullptr);
    }
    // The settings are shared by the whole process, so the control type goes back for the tests
    // that follow.
    void TearDown() override { GetSettings().options.controlType = savedControlType; }
    TankHUD hud;
    int savedControlType = 0;
};
} // namespace

// Only the normal views have a scope counterpart. In the last three rows the mask stays put while
// the zoomed flag still follows each notice.
TEST_F(TankHudViewsTest, TheZoomNoticeSwapsOnlyTheNormalViews)
{
    const struct
    {
        uint32_t before, zoomedIn, zoomedOut;
    } cases[] = {
        {TANK_HUD_ELEMENT_NORMAL, TANK_HUD_ELEMENT_SCOPE, TANK_HUD_ELEMENT_NORMAL},
        {TANK_HUD_ELEMENT_NORMAL_PAD, TANK_HUD_ELEMENT_SCOPE_PAD, TANK_HUD_ELEMENT_NORMAL_PAD},
        {0x200, 0x200, 0x200},   // respawn wait
        {0x800, 0x800, 0x800},   // mortar aiming
        {0x8000, 0x8000, 0x8000} // cinematic
    };
    for (const auto& c : cases)
    {
        hud.elementMask = c.before;
        hud.OnZoomChanged(true);
        EXPECT_EQ(hud.elementMask, c.zoomedIn) << std::hex << c.before;
        EXPECT_TRUE(hud.zoomed);
        hud.OnZoomChanged(false);
        EXPECT_EQ(hud.elementMask, c.zoomedOut) << std::hex << c.before;
        EXPECT_FALSE(hud.zoomed);
    }
}

TEST_F(TankHudViewsTest, KeptViewsComeBackInOrderThenTheDefault)
{
    hud.elementMask = TANK_HUD_ELEMENT_NORMAL;
    hud.SaveAndShowElements(0x200);
    hud.SaveAndShowElements(0x200); // already showing: nothing kept
    // Had the repeated call been kept, 0x200 would be saved here and a restore would not leave the
    // wait.
    EXPECT_EQ(hud.savedElementMask, TANK_HUD_ELEMENT_NORMAL);
    hud.SaveAndShowElements(0x800);
    // The saved mask is now 0x200 instead of NORMAL, so the second restore below ends in the
    // default view.
    EXPECT_EQ(hud.savedElementMask, 0x200u);
    hud.RestoreElements();
    EXPECT_EQ(hud.elementMask, 0x200u);
    hud.RestoreElements();
    EXPECT_EQ(hud.elementMask, TANK_HUD_ELEMENT_NORMAL);

    // Zooming in during the respawn wait changes only the flag; leaving the wait gives the normal view.
    hud.elementMask = TANK_HUD_ELEMENT_NORMAL;
    hud.SaveAndShowElements(0x200);
    hud.OnZoomChanged(true);
    EXPECT_EQ(hud.elementMask, 0x200u);
    // The zoomed flag is still set at this point, yet the restore gives NORMAL and not SCOPE.
    hud.RestoreElements();
    EXPECT_EQ(hud.elementMask, TANK_HUD_ELEMENT_NORMAL);
}

TEST(HudLifeBar, TheTextShowsTheAmountNeverBelowOne)
{
    // The value is a fraction of the maximum, cut and not rounded: 0.4567 of 1000 is 456.7 and
    // reads 456. An amount of 0.4 would cut to 0, so it reads 1.
    const struct
    {
        float value;
        const char* text;
    } cases[] = {{0.4567f, "456/1000"}, {0.0004f, "1/1000"}, {0.0f, "1/1000"}, {-0.5f, "1/1000"}, {1.0f, "1000/1000"}};
    for (const auto& c : cases)
    {
        HudLifeBar bar(nullptr, nullptr);
        bar.SetMaximum(1000.0f);
        bar.SetValue(c.value);
        EXPECT_EQ(Narrow(bar.GetValueText()), c.text) << c.value;
        // The text alone would hide a negative value behind its minimum of 1, so the stored one is
        // checked too.
        EXPECT_GE(bar.value, 0.0f);
    }
}

TEST(HudLifeBar, LossesLeaveATrailAndBigOnesSwell)
{
    FrameTime = kStep;
    // From a full bar these are losses of 0.05 and 0.15; only the larger one swells.
    const struct
    {
        float to;
        bool swells;
    } cases[] = {{0.95f, false}, {0.85f, true}};
    for (const auto& c : cases)
    {
        HudLifeBar bar(nullptr, nullptr);
        bar.SetValue(c.to);
        EXPECT_FLOAT_EQ(bar.trailTime, 2.0f) << c.to;
        bar.Update();
        // The swell needs one step to show, as its factor is still 1 at 0 s.
        EXPECT_EQ(bar.SwellFactor() > 1.0f, c.swells) << c.to;
        // Half way through the trail the shown end is half way down.
        for (int i = 1; i < 24; ++i)
            bar.Update();
        // 24 steps of 1/24 s make 1 s of the 2 s trail: for 0.85 the shown end is at 0.925.
        EXPECT_NEAR(bar.shownValue, 1.0f + (c.to - 1.0f) * 0.5f, 1e-4f) << c.to;
    }
    // A gain during a trail ends it at once.
    HudLifeBar bar(nullptr, nullptr);
    bar.SetValue(0.5f);
    bar.Update();
    // 0.7 is a gain over 0.5 though below the trailing end, which drops straight to it.
    bar.SetValue(0.7f);
    EXPECT_FLOAT_EQ(bar.shownValue, 0.7f);
    EXPECT_FLOAT_EQ(bar.SwellFactor(), 1.0f);
}

TEST(HudLifeBar, TheSwellGrowsHoldsAndShrinks)
{
    HudLifeBar bar(nullptr, nullptr);
    const struct
    {
        float since, factor;
    } cases[] = {{0.0f, 1.0f}, {0.05f, 1.2f}, {0.5f, 1.4f}, {1.3f, 1.2f}, {1.8f, 1.0f}, {100.0f, 1.0f}};
    for (const auto& c : cases)
    {
        // Setting the time since the loss directly samples the curve without stepping frames.
        bar.sinceBigLoss = c.since;
        EXPECT_NEAR(bar.SwellFactor(), c.factor, 1e-5f) << c.since;
    }
    // The same 0.5 s gave 1.4 above with the pulse on.
    bar.pulse = false;
    bar.sinceBigLoss = 0.5f;
    EXPECT_FLOAT_EQ(bar.SwellFactor(), 1.0f);
}
