// HUD display elements: the crosshair's projection, the blinker's fades, the sprite drawer's item
// lifetimes, the label's text limit; and the crosshair's counter text.
#include "HudWidgetFixture.h"

#include "SDK/GameHUD/HudBlinker.h"
#include "SDK/GameHUD/HudCrosshair.h"
#include "SDK/GameHUD/HudLabel.h"
#include "SDK/GameHUD/HudSpriteDrawer.h"

#include <string>

TEST_F(HudWidgetTest, CrosshairBehindTheCameraGoesOffScreen)
{
    // Identity view and projection: the camera looks down -z.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The aim vector is negated to give u. Third row: u.x = 0.5, so x = (0.5 + 1) / 2 * 1280 =
    // 960. Fourth row: u.y = -0.5, so y = (1 + 0.5) / 2 * 720 = 540.
    struct Case
    {
        float ax, ay, az;
        float x, y;
    } cases[] = {
        {0, 0, 1, 640, 360},     // u = (0, 0, -1): straight ahead, the centre
        {0, 0, -1, -1000, 0},    // u = (0, 0, 1): behind
        {-0.5f, 0, 1, 960, 360}, // right of centre, divided by w = 0: not divided
        {0, 0.5f, 1, 640, 540},  // u.y negative: below the centre
    };
    for (const Case& c : cases)
    {
        float x = 0, y = 0;
        HudCrosshair::ProjectAim(identity, identity, c.ax, c.ay, c.az, 1280, 720, x, y);
        EXPECT_FLOAT_EQ(x, c.x) << c.ax << "," << c.ay << "," << c.az;
        // For a point behind the camera only x is checked, as x alone marks it as off screen.
        if (c.x != HudCrosshair::OFF_SCREEN_X)
        {
            EXPECT_FLOAT_EQ(y, c.y);
        }
    }
}

TEST_F(HudWidgetTest, CrosshairCounterAndLabel)
{
    HudCrosshair crosshair(nullptr, nullptr);
    crosshair.ammo.counts[0] = 2.5f;
    crosshair.ammo.counts[1] = 3.7f;
    crosshair.UpdateCounterText();
    // The counts are added before the fraction is dropped: 2.5 + 3.7 = 6.2 shows 6, while cutting
    // each one first would give 5.
    EXPECT_EQ(std::u16string(crosshair.counterText), u"6");
    crosshair.SetLabel(std::u16string(300, u'n').c_str(), nullptr);
    EXPECT_EQ(std::u16string(crosshair.labelText).size(), 127u);
    crosshair.SetLabel(u"", nullptr);
    EXPECT_EQ(crosshair.labelText[0], 0);
    // Only the address matters here. No GameObject exists at it, so ForgetObject may compare the
    // pointer but not follow it.
    GameObject* gone = reinterpret_cast<GameObject*>(&crosshair);
    crosshair.lockedObject = gone;
    crosshair.ForgetObject(nullptr);
    EXPECT_EQ(crosshair.lockedObject, gone);
    crosshair.ForgetObject(gone);
    EXPECT_EQ(crosshair.lockedObject, nullptr);
}

TEST_F(HudWidgetTest, BlinkerIsOpaqueAtHalfASecondAndGoneHalfASecondAfterItsTime)
{
    HudBlinker blinker(nullptr);
    blinker.Init();
    blinker.Start(1.0f);
    // One value per 0.25 s step: 0.25 / 0.5 = 0.5 on the first, full from 0.5 s to 1.0 s, half at
    // 1.25 s and 0 at 1.5 s. The blinker is still active on that last step and ends with the next
    // update.
    const float alpha[] = {0.5f, 1.0f, 1.0f, 1.0f, 0.5f, 0.0f};
    for (float a : alpha)
    {
        blinker.Update();
        EXPECT_FLOAT_EQ(blinker.alpha, a);
        // The byte is cut, not rounded: 0.5 * 255 = 127.5 gives 127.
        EXPECT_EQ(blinker.color.a, static_cast<uint8_t>(a * 255.0f));
    }
    EXPECT_TRUE(blinker.IsActive());
    blinker.Update();
    EXPECT_FALSE(blinker.IsActive());
    EXPECT_EQ(blinker.alpha, 0.0f);
}

TEST_F(HudWidgetTest, SpriteItemsEndOneAfterAnotherAtTheirLifetimes)
{
    HudSpriteDrawer drawer;
    for (float lifetime : {1.0f, 2.0f, 3.0f})
        drawer.AddItem(new HudSpriteDrawer::HudSpriteItem(nullptr, 1, lifetime, Vector2()));
    // All lifetimes run from the start and not one after another: at 0.25 s a step, 1, 2 and 3
    // seconds end on updates 4, 8 and 12.
    const int left[] = {3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1, 0};
    for (int count : left)
    {
        drawer.Update();
        EXPECT_EQ(drawer.GetItemCount(), count);
    }
}

TEST_F(HudWidgetTest, LabelTextIsCutAtSixtyThreeAndNeverTakesTouches)
{
    struct Case
    {
        size_t length, kept;
    } cases[] = {{0, 0}, {63, 63}, {64, 63}, {200, 63}};
    // Lengths 63 and 64 sit on either side of the limit.
    for (const Case& c : cases)
    {
        HudLabel label(nullptr, nullptr);
        label.SetText(std::u16string(c.length, u'l').c_str());
        EXPECT_EQ(std::u16string(label.GetText()).size(), c.kept);
        label.SetRect(0, 0, 100, 100);
        // The point lies inside the rectangle, so the refusal is not a matter of position.
        EXPECT_FALSE(label.HitTest(10, 10));
    }
}
