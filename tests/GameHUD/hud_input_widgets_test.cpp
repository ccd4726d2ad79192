// The HUD's touch widgets: what they post for presses, moves and releases, and where they stop.
#include "HudWidgetFixture.h"

#include "SDK/GameHUD/HudButton.h"
#include "SDK/GameHUD/HudDial.h"
#include "SDK/GameHUD/HudDirPicker.h"
#include "SDK/GameHUD/HudDpad.h"
#include "SDK/GameHUD/HudPad.h"
#include "SDK/GameHUD/HudSpeedShifter.h"

#include <cmath>
#include <numbers>
#include <string>

TEST_F(HudWidgetTest, ButtonReleaseStateDependsOnWhereAndOnTheSetting)
{
    struct Case
    {
        // Only the setting together with a release point outside the rectangle gives the outside
        // state; either one alone gives a normal release.
        bool reportOutside;
        int upX, upY;
        int state;
    } cases[] = {
        {false, 50, 50, HUD_ACTION_RELEASE},  {false, 500, 50, HUD_ACTION_RELEASE},
        {true, 50, 50, HUD_ACTION_RELEASE},   {true, 500, 50, HUD_ACTION_RELEASE_OUTSIDE},
        {true, 100, 100, HUD_ACTION_RELEASE}, // the rectangle's far edges belong to it
    };
    for (const Case& c : cases)
    {
        HudButton button(nullptr, nullptr);
        Place(button, 0, 0, 100, 100, 12);
        button.releaseOutsideReports = c.reportOutside;
        ASSERT_TRUE(button.OnTouchDown(3, 50, 50));
        EXPECT_EQ(LastAction()->state, HUD_ACTION_PRESS);
        // A finger that did not press the button is refused and must leave the press in place, so
        // that finger 3 can still release it on the next line.
        EXPECT_FALSE(button.OnTouchUp(4, c.upX, c.upY)) << "another finger";
        EXPECT_TRUE(button.OnTouchUp(3, c.upX, c.upY));
        EXPECT_EQ(LastAction()->state, c.state) << c.reportOutside << " " << c.upX;
        EXPECT_EQ(button.GetTouchId(), -1);
    }
}

TEST_F(HudWidgetTest, ButtonPostsTheExtraOnlyAboveTheNoExtraValue)
{
    // The limit itself and values below it give an action without an extra. The value -999 is just
    // high enough to be sent.
    struct Case
    {
        int extra;
        bool floatAction;
    } cases[] = {{HUD_ACTION_NO_EXTRA, false}, {-2000, false}, {-999, true}, {7, true}};
    for (const Case& c : cases)
    {
        HudButton button(nullptr, nullptr);
        Place(button, 0, 0, 10, 10, 12);
        button.actionExtra = c.extra;
        button.OnTouchDown(1, 5, 5);
        auto* withExtra = dynamic_cast<GameActionFloat*>(LastAction());
        EXPECT_EQ(withExtra != nullptr, c.floatAction) << c.extra;
        if (withExtra)
        {
            // The extra is stored as 16 unsigned bits, so -999 arrives as 65536 - 999 = 64537.
            EXPECT_EQ(withExtra->extra, static_cast<uint16_t>(c.extra));
        }
    }
}

TEST_F(HudWidgetTest, WidgetsWithoutIdOrHudPostNothing)
{
    HudButton noId(nullptr, nullptr);
    Place(noId, 0, 0, 10, 10, 0);
    HudButton noHud(nullptr, nullptr);
    Place(noHud, 0, 0, 10, 10, 5);
    // Place has set the HUD, so it is taken away again to leave a widget with an id but nowhere to
    // post.
    noHud.SetOwningHud(nullptr);
    // Both widgets still take the touch; only the posting is skipped.
    EXPECT_TRUE(noId.OnTouchDown(1, 5, 5));
    EXPECT_TRUE(noHud.OnTouchDown(1, 5, 5));
    EXPECT_EQ(noHud.GetTouchId(), 1);
    EXPECT_EQ(ActionCount(), 0);
}

TEST_F(HudWidgetTest, DpadOutputReachesOneAtTheTravelLimitWithUpPositive)
{
    // Offsets count from the first touch at (100, 100) and are divided by half the travel, 180 / 2
    // = 90. So x = 190 gives 1, and x = 400 is held at 1. The point (145, 55) gives 45 / 90 = 0.5
    // on both axes, with y turned round because screen y grows downwards. Past the dead zone the
    // value is not rescaled.
    struct Case
    {
        int x, y;
        float outX, outY;
    } cases[] = {
        {190, 100, 1.0f, 0.0f},  {400, 100, 1.0f, 0.0f}, {10, 100, -1.0f, 0.0f}, {100, 10, 0.0f, 1.0f},
        {100, 190, 0.0f, -1.0f}, {145, 55, 0.5f, 0.5f},  {109, 100, 0.0f, 0.0f}, // 0.1: inside the dead zone
    };
    for (const Case& c : cases)
    {
        HudDpad dpad(nullptr, nullptr);
        Place(dpad, 0, 0, 400, 400, 20);
        dpad.Init();
        dpad.travelW = dpad.travelH = 180;
        dpad.deadZoneX = dpad.deadZoneY = 0.2f;
        ASSERT_TRUE(dpad.OnTouchDown(1, 100, 100));
        ASSERT_TRUE(dpad.OnTouchMove(1, c.x, c.y));
        auto* moved = dynamic_cast<GameActionVector2*>(LastAction());
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(moved->state, HUD_ACTION_MOVE);
        EXPECT_FLOAT_EQ(moved->value.x, c.outX) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(moved->value.y, c.outY) << c.x << "," << c.y;
    }
}

TEST_F(HudWidgetTest, DpadWithoutTravelStaysCentred)
{
    HudDpad dpad(nullptr, nullptr);
    Place(dpad, 0, 0, 400, 400, 20);
    // Zero travel would mean a division by zero, so the output has to stay at the centre however
    // far the finger moves.
    dpad.travelW = dpad.travelH = 0;
    dpad.OnTouchDown(1, 100, 100);
    dpad.OnTouchMove(1, 300, 300);
    // Starting at 1 shows that GetOutput really writes both zeros.
    float x = 1, y = 1;
    dpad.GetOutput(x, y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
}

TEST_F(HudWidgetTest, DpadQuickReleaseAlsoPostsTheTap)
{
    // The longest hold that counts as a tap lies between 0.3 and 0.4 s, with 0.3 s still accepted.
    struct Case
    {
        double held;
        bool tap;
    } cases[] = {{0.1, true}, {0.3, true}, {0.4, false}, {2.0, false}};
    for (const Case& c : cases)
    {
        // The HUD outlives the loop, so its queue is emptied to let the count below cover one row
        // only.
        hud->DeleteOwnedActions();
        HudDpad dpad(nullptr, nullptr);
        Place(dpad, 0, 0, 400, 400, 20);
        dpad.tapActionId = 21;
        dpad.OnTouchDown(1, 100, 100);
        AdvanceTestClock(c.held);
        dpad.OnTouchUp(1, 100, 100);
        // A tap leaves three actions, the press, the release and then the tap action, which comes
        // last.
        const bool tapped = ActionCount() == 3 && LastAction()->id == 21;
        EXPECT_EQ(tapped, c.tap) << c.held;
        EXPECT_FALSE(dpad.pressed);
    }
}

TEST_F(HudWidgetTest, DpadResetReleasesUnlessAskedToKeepTheTouch)
{
    HudDpad dpad(nullptr, nullptr);
    Place(dpad, 0, 0, 400, 400, 20);
    dpad.OnTouchDown(1, 100, 100);
    // The request holds for one reset: the first ResetTouch keeps the finger and clears the flag,
    // and the second lets go and posts the release.
    dpad.keepTouch = true;
    dpad.ResetTouch();
    EXPECT_EQ(dpad.GetTouchId(), 1);
    EXPECT_FALSE(dpad.keepTouch);
    dpad.ResetTouch();
    EXPECT_EQ(dpad.GetTouchId(), -1);
    EXPECT_EQ(LastAction()->state, HUD_ACTION_RELEASE);
}

TEST_F(HudWidgetTest, DirectionPickerDoubleTapPostsTheSecondActionOnce)
{
    // The clock stands still during the taps, so the gap is the whole time between the first
    // release and the second press. 0.2 s counts as a double tap and 0.5 s does not.
    struct Case
    {
        double gap;
        int secondActions;
    } cases[] = {{0.2, 1}, {0.5, 0}};
    for (const Case& c : cases)
    {
        hud->DeleteOwnedActions();
        HudDirPicker picker(nullptr, nullptr);
        Place(picker, 0, 0, 100, 100, 30);
        picker.secondActionId = 31;
        picker.Init();
        picker.OnTouchDown(1, 10, 10);
        picker.OnTouchUp(1, 10, 10);
        AdvanceTestClock(c.gap);
        picker.OnTouchDown(1, 10, 10);
        picker.OnTouchUp(1, 10, 10);
        int seconds = 0;
        // The whole queue is searched, because the second action need not be the last one posted.
        for (int i = 0; i < hud->queue.Length(); ++i)
            seconds += hud->queue[i]->id == 31;
        EXPECT_EQ(seconds, c.secondActions) << c.gap;
        EXPECT_NE(dynamic_cast<GameActionVector*>(LastAction()), nullptr);
    }
}

TEST_F(HudWidgetTest, ShifterStaysInItsRangeAndShiftsUpAboveItsOrigin)
{
    HudSpeedShifter shifter(nullptr, nullptr);
    Place(shifter, 100, 100, 40, 80, 40);
    // Replaces the rectangle from Place with one that spans y 60 to 140, so there is room to press
    // on both sides of the origin at y = 100. A press at 90 shifts up and one at 110 shifts down.
    shifter.SetRect(0, -40, 40, 80);
    shifter.SetGearRange(-1, 2);
    // The index is the gear plus 1, since the range starts at -1; the shifter begins in gear 0,
    // which shows N.
    const char16_t* labels[] = {u"R", u"N", u"D1", u"D2"};
    EXPECT_EQ(std::u16string(shifter.GetGearLabel()), u"N");
    for (int press = 0; press < 5; ++press)
    {
        shifter.OnTouchDown(1, 110, 90);
        shifter.OnTouchUp(1, 110, 90);
        // The first press reaches index 2, D1, and the second index 3, D2. The other three presses
        // must stay there.
        EXPECT_EQ(std::u16string(shifter.GetGearLabel()), labels[std::min(press + 2, 3)]);
    }
    EXPECT_EQ(shifter.GetGear(), 2);
    // From gear 2 the presses give 1, 0 and -1, and the last two must not go below the range.
    for (int press = 0; press < 5; ++press)
    {
        shifter.OnTouchDown(1, 110, 110);
        auto* posted = dynamic_cast<GameActionInt*>(LastAction());
        ASSERT_NE(posted, nullptr);
        // The action carries the gear after the shift.
        EXPECT_EQ(posted->value, shifter.GetGear());
        shifter.OnTouchUp(1, 110, 110);
    }
    EXPECT_EQ(shifter.GetGear(), -1);
}

TEST_F(HudWidgetTest, PadRefusesASecondFingerAfterHalfASecond)
{
    struct Case
    {
        // At 0.25 s a step, two steps make 0.5 s and are still accepted, while three make 0.75 s
        // and are refused.
        int steps; // of 0.25 s before the second finger
        bool accepted;
    } cases[] = {{0, true}, {2, true}, {3, false}};
    for (const Case& c : cases)
    {
        HudPad pad(nullptr, nullptr);
        Place(pad, 0, 0, 400, 400, 50);
        pad.Update(); // the clock reaches its top and restarts with the first finger
        // Two seconds pass with no finger down. They must not count against the second finger,
        // whose time runs from the first touch.
        for (int i = 0; i < 8; ++i)
            pad.Update();
        ASSERT_TRUE(pad.OnTouchDown(1, 100, 100));
        for (int i = 0; i < c.steps; ++i)
            pad.Update();
        EXPECT_EQ(pad.OnTouchDown(2, 200, 200), c.accepted) << c.steps;
        // A refused finger must leave no id behind.
        EXPECT_EQ(pad.secondTouchId, c.accepted ? 2 : -1);
    }
}

TEST_F(HudWidgetTest, DialValueTurnsTheNeedle)
{
    // The angle is a full turn times (value - minimum) / (maximum - minimum): for 125 in 100 to
    // 200 that is 25 / 100 of 2 pi, or pi / 2. Equal bounds would divide by zero, so they give 0.
    struct Case
    {
        float minimum, maximum, value, angle;
    } cases[] = {
        {0, 1200, 600, std::numbers::pi_v<float>},
        {0, 1200, 0, 0},
        {100, 200, 125, std::numbers::pi_v<float> / 2},
        {5, 5, 7, 0}, // equal bounds: the needle rests
    };
    for (const Case& c : cases)
    {
        HudDial dial(nullptr, nullptr);
        dial.SetRange(c.minimum, c.maximum);
        dial.SetValue(c.value);
        EXPECT_FLOAT_EQ(dial.needleAngle, c.angle) << c.minimum << ".." << c.maximum << " " << c.value;
    }
}

TEST_F(HudWidgetTest, PadPinchPostsTheZoomClampedToItsRange)
{
    HudPad pad(nullptr, nullptr);
    Place(pad, 0, 0, 400, 400, 50);
    ASSERT_TRUE(pad.OnTouchDown(1, 100, 100));
    ASSERT_TRUE(pad.OnTouchDown(2, 300, 100)); // 200 apart
    // zoom = clamp(0 + (old - new distance) / (0.02 x 400) x 0.25 s, 0, 1); no scene camera: base 0.
    struct Case
    {
        int secondX;
        float zoom;
    } cases[] = {{296, 0.125f}, {196, 1.0f}, {396, 0.0f}};
    // One pad serves all the rows, so both fingers stay down throughout and the rows run in order.
    for (const Case& c : cases)
    {
        ASSERT_TRUE(pad.OnTouchMove(2, c.secondX, 100));
        auto* zoom = dynamic_cast<GameActionFloat*>(LastAction());
        ASSERT_NE(zoom, nullptr);
        EXPECT_EQ(zoom->id, HudPad::ZOOM_ACTION);
        EXPECT_FLOAT_EQ(zoom->value, c.zoom) << c.secondX;
    }
    // Both finger places are still taken, so this touch has to be refused.
    EXPECT_FALSE(pad.OnTouchDown(3, 50, 50)) << "a third finger";
}
