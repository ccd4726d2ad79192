// The game's own widgets: the rank badge's ring (clamping, the gain filling in, the overflow drawn grey with
// the next badge), the shine sweep's timing, the two-line button's second line, and the snapping strip that
// wraps its children around but never with two.
#include "Menus/MenuTestKit.h"

#include "Menus/CustomControls/CustomMenuButton.h"
#include "Menus/CustomControls/RankXpIndicator.h"
#include "Menus/CustomControls/SnapScroller.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "Menus/CustomControls/TopCenterButton.h"
#include "Menus/CustomControls/TankButton.h"

#include "Game/Configs/StackCfg.h"
#include "Game/PlayerData/Settings.h"

#include <string>
#include <vector>

using CustomControls = MenuTest;

namespace
{
void RunItem(MenuItem& item, float seconds)
{
    for (float t = 0.0f; t < seconds - 1e-4f; t += FrameTime)
        item.Update();
}
} // namespace

TEST_F(CustomControls, TheRankRingFillsItsGainAndOverflowsGreyIntoTheNextBadge)
{
    using Segment = RankXpIndicator::RingSegment;
    const struct
    {
        float progress, gain;
        bool animate;
        float seconds;
        std::vector<Segment> segments;
        int badge;
        bool stillAnimating;
    } cases[] = {
        // 0.9 + 0.3: grey to the full turn, white from 0 to 0.2, and the next rank's badge.
        {0.9f, 0.3f, true, 2.0f, {{11, 0.0f, 0.9f, true}, {12, 0.9f, 1.0f, true}, {12, 0.0f, 0.2f, false}}, 9, false},
        // Part way through the fill (a whole ring takes 4 s: 0.75 s fill 0.1875): no overflow yet.
        {0.5f, 0.4f, true, 0.75f, {{11, 0.0f, 0.5f, false}, {12, 0.5f, 0.6875f, false}}, 8, true},
        // A gain of 0 does not animate; nothing is drawn beyond the progress.
        {0.5f, 0.0f, true, 0.0f, {{11, 0.0f, 0.5f, false}}, 8, false},
        // Values outside 0..1 are clamped; a gain shown at once without animation.
        {1.5f, -2.0f, false, 0.0f, {{11, 0.0f, 1.0f, false}}, 8, false},
        {0.0f, 0.25f, false, 0.0f, {{12, 0.0f, 0.25f, false}}, 8, false},
    };
    for (const auto& c : cases)
    {
        RankXpIndicator badge(0.25f);
        badge.SetValues(c.progress, c.gain, 7, c.animate);
        RunItem(badge, c.seconds);
        SCOPED_TRACE(std::to_string(c.progress) + " + " + std::to_string(c.gain));
        EXPECT_EQ(badge.gainAnimating, c.stillAnimating);
        Segment got[3];
        const int n = badge.GetRingSegments(got);
        ASSERT_EQ(n, int(c.segments.size()));
        for (int i = 0; i < n; ++i)
        {
            EXPECT_EQ(got[i].module, c.segments[size_t(i)].module) << i;
            EXPECT_NEAR(got[i].from, c.segments[size_t(i)].from, 1e-3f) << i;
            EXPECT_NEAR(got[i].to, c.segments[size_t(i)].to, 1e-3f) << i;
            EXPECT_EQ(got[i].grey, c.segments[size_t(i)].grey) << i;
        }
        EXPECT_EQ(badge.BadgeFrame(), c.badge);
        EXPECT_FALSE(badge.OnPointerDown(badge.x, badge.y)) << "the badge never takes input";
    }
    RankXpIndicator none;
    none.SetValues(0.5f, 0.0f, -1, false);
    EXPECT_EQ(none.BadgeFrame(), -1);
}

TEST_F(CustomControls, AShineWaitsForItsDelayAndShinesUntilItsEnd)
{
    CustomMenuButton button;
    button.StartShine(0.5f, 0.8f);
    EXPECT_TRUE(button.IsShining());
    EXPECT_GT(button.shineStart, float(button.width)) << "the band starts 150 pixels before the button";
    RunItem(button, 0.45f);
    EXPECT_TRUE(button.IsShining());
    EXPECT_FLOAT_EQ(button.shineProgress, 0.0f) << "no sweep during the delay";
    RunItem(button, 0.5f);
    EXPECT_TRUE(button.IsShining());
    EXPECT_GT(button.shineProgress, 0.0f);
    EXPECT_LT(button.shineProgress, 1.0f);
    RunItem(button, 0.5f);
    EXPECT_FALSE(button.IsShining());
    EXPECT_FLOAT_EQ(button.shineProgress, 1.0f);
    EXPECT_FLOAT_EQ(button.shineTime, 1.3f) << "the time is clamped to the end";

    // A sweep of no length ends on its first step instead of shining for ever.
    button.StartShine(0.0f, 0.0f);
    button.Update();
    EXPECT_FALSE(button.IsShining());

    // Extra room around the body adds to the measured size.
    const int w = button.width, h = button.height;
    button.SetExtraSize(30, 4);
    EXPECT_EQ(button.width, w + 30);
    EXPECT_EQ(button.height, h + 4);
    EXPECT_EQ(button.innerWidth, w);
}

TEST_F(CustomControls, TheTopButtonsKeepTheirShapeAndTheSecondLineIsBounded)
{
    TopBarButton tab(158, 120, 5);
    EXPECT_EQ(tab.width, 120);
    EXPECT_EQ(tab.height, TopBarButton::kHeight);
    EXPECT_EQ(tab.iconX, 60);
    EXPECT_EQ(tab.iconY, 40 - 7);
    EXPECT_EQ(tab.badgeFrame, -1);

    TopCenterButton top(158, nullptr);
    EXPECT_EQ(top.GetSecondLine(), nullptr);
    std::u16string longText(100, u'x');
    top.SetSecondLineText(longText.c_str());
    EXPECT_EQ(std::u16string(top.GetSecondLine()).size(), 63u);
    top.SetSecondLineId(156);
    EXPECT_NE(top.GetSecondLine(), nullptr);
    top.SetCaptionText(longText.c_str());
    EXPECT_EQ(top.textId, 0) << "a wide caption clears the text id";
    EXPECT_EQ(std::u16string(top.caption).size(), 63u);
    // Without the named modules the lines fall back to 15 and 47 pixels.
    EXPECT_EQ(top.topLineY, 15);
    EXPECT_EQ(top.bottomLineY, 47);
}

namespace
{
// A row strip of n probe children of 100 pixels, 250 wide, scrolled by offset.
SnapScroller* MakeStrip(int n, std::vector<ProbeItem*>& items)
{
    SnapScroller* strip = new SnapScroller(14, -1, 0, MENU_LAYOUT_ROW, 250, 40);
    strip->anchorMode = MENU_ANCHOR_FIXED;
    for (int i = 0; i < n; ++i)
    {
        ProbeItem* item = new ProbeItem(100, 40);
        strip->AddItem(item);
        items.push_back(item);
    }
    strip->SetPosition(0, 0);
    return strip;
}
} // namespace

TEST_F(CustomControls, TheSnapStripCentresTheNearestChildAndWrapsOnlyWithMoreThanTwo)
{
    {
        std::vector<ProbeItem*> items;
        SnapScroller* strip = MakeStrip(2, items);
        strip->wrapAround = true;
        for (int step = 0; step < 60; ++step)
            strip->Update();
        EXPECT_EQ(strip->GetChild(0), items[0]) << "two children never wrap";
        EXPECT_EQ(strip->GetChild(1), items[1]);
        delete strip;
    }
    {
        std::vector<ProbeItem*> items;
        SnapScroller* strip = MakeStrip(5, items);
        for (int step = 0; step < 120; ++step)
            strip->Update();
        int distance = -1;
        EXPECT_NE(strip->FindNearestToCentre(&distance), nullptr);
        EXPECT_EQ(distance, 0) << "the nearest child comes to rest in the middle";
        EXPECT_EQ(strip->GetChild(0), items[0]) << "no wrapping unless asked";
        delete strip;
    }
    {
        std::vector<ProbeItem*> items;
        SnapScroller* strip = MakeStrip(5, items);
        strip->wrapAround = true;
        // Scrolled to the end: the last child's start lies inside the strip, so the first moves behind it.
        strip->scrollX = -260.0f;
        strip->SetPosition(0, 0);
        const int lastX = items[4]->x;
        strip->Update();
        EXPECT_EQ(strip->GetChild(4), items[0]);
        EXPECT_EQ(strip->GetChild(0), items[1]);
        EXPECT_NEAR(items[4]->x, lastX, 20) << "nothing jumps on screen";
        delete strip;
    }
}

TEST_F(CustomControls, ATankCardLightsUpAndTurnsWhileActiveAndSettlesBackOtherwise)
{
    GetSettings().SetDefaults();
    StackCfg build;
    TankButton button(&build);
    ASSERT_NE(button.GetStack(), nullptr);
    EXPECT_NE(button.GetStack(), &build) << "the button keeps a copy";
    button.markCurrent = false;
    // Neither selected nor marking the current build: dark and still.
    RunItem(button, 1.0f);
    EXPECT_FLOAT_EQ(button.highlight, 0.0f);
    EXPECT_FLOAT_EQ(button.turnPhase, 0.0f);
    // Selected: the highlight rises at 4 a second to 1, and a turn takes ten seconds.
    button.selected = true;
    RunItem(button, 0.125f);
    EXPECT_NEAR(button.highlight, 0.5f, 0.05f);
    RunItem(button, 2.375f);
    EXPECT_FLOAT_EQ(button.highlight, 1.0f);
    EXPECT_NEAR(button.turnPhase, 0.25f, 0.01f);
    RunItem(button, 8.0f);
    EXPECT_NEAR(button.turnPhase, 0.05f, 0.01f) << "a full turn wraps";
    // Let go: the highlight falls, the turn settles towards 0.
    button.selected = false;
    const float phase = button.turnPhase;
    RunItem(button, 0.5f);
    EXPECT_FLOAT_EQ(button.highlight, 0.0f);
    EXPECT_LT(button.turnPhase, phase);
    // Marking the current build: active while it is the settings' selected one.
    button.markCurrent = true;
    GetSettings().options.selectedTankUniqueID = const_cast<StackCfg*>(button.GetStack())->GetUniqueID();
    EXPECT_TRUE(button.IsActive());
    GetSettings().options.selectedTankUniqueID = -1;
    EXPECT_FALSE(button.IsActive());
    // Without a build nothing moves.
    TankButton plain(nullptr);
    plain.selected = true;
    RunItem(plain, 1.0f);
    EXPECT_FLOAT_EQ(plain.highlight, 0.0f);
    // The caption: a text drops the text id, an empty slot takes its own.
    plain.SetEmptySlotCaption();
    EXPECT_EQ(plain.captionTextId, TankButton::kTextEmptySlot);
    plain.SetCaption(nullptr);
    EXPECT_EQ(plain.captionTextId, -1);
    EXPECT_EQ(plain.caption[0], 0);
}
