// The control widgets drawn from the generated HUD sheet under Xvfb and read back: the fire button's red reload
// sweep grows as the gun reloads, the shown chat keyboard puts its toggle and quick icons above the keyboard,
// the highlight's hole stands bright at its target with the rest darkened (from the shared buffers and from
// the 2D batch), and the life bar's sprite form fills its first part. Frames go to build/test_screens/.
#include "sprite/SpriteTestKit.h"

#include "GunnerObject.h"
#include "Game/GameHUD/HudFireButton.h"
#include "Game/GameHUD/HudHighlight.h"
#include "Game/GameHUD/HudKeyboard.h"
#include "Game/GameHUD/HudLifeBar.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/sprite/SpriteTables.h"

#include <GL/glew.h>
#include <array>

namespace
{
class ControlsDrawTest : public SpriteTablesDrawTest
{
protected:
    ControlsDrawTest(int w = 256, int h = 256) : SpriteTablesDrawTest(w, h) {}
    void SetUp() override
    {
        SpriteTablesDrawTest::SetUp();
        if (IsSkipped())
            return;
        saved = {SpriteScale, UIScaleX, UIScaleY, FrameTime};
        SpriteScale = 1.0f;
        UIScaleX = UIScaleY = 1.0f;
        FrameTime = 1.0f / 24.0f;
    }
    void TearDown() override
    {
        SpriteScale = saved.scale;
        UIScaleX = saved.sx;
        UIScaleY = saved.sy;
        FrameTime = saved.step;
        SpriteTablesDrawTest::TearDown();
    }
    std::array<uint8_t, 4> At(const std::vector<uint8_t>& rgba, int x, int y) const
    {
        const uint8_t* p = &rgba[(size_t(height - 1 - y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    void Fill(uint8_t grey) { lib->FillRect(0.0f, 0.0f, float(width), float(height), grey, grey, grey, 255, true); }
    // Pixels of the box whose red stands well above green and blue.
    int CountRed(const std::vector<uint8_t>& rgba, int x0, int y0, int w, int h) const
    {
        int n = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
            {
                const auto p = At(rgba, x, y);
                n += p[0] > 150 && p[1] < 90 && p[2] < 90;
            }
        return n;
    }
    struct
    {
        float scale, sx, sy, step;
    } saved{};
};

// The chat keyboard lays itself out for a screen of the HUD's size.
class KeyboardDrawTest : public ControlsDrawTest
{
protected:
    KeyboardDrawTest() : ControlsDrawTest(960, 640) {}
};
} // namespace

TEST_F(ControlsDrawTest, TheFireButtonsReloadSweepGrowsAsTheGunReloads)
{
    CSprite* sheet = GetSprite(HUD_SPRITE_ID, false, false);
    ASSERT_TRUE(sheet && sheet->IsLoaded());
    WeaponCfg config;
    config.reloadTime = 5.0f;
    config.magSize_int = 4;
    Gunner owner;
    auto* gun = new ProjectileGun(&config);
    gun->slot = 0;
    owner.AddWeaponEntry(gun);
    TankHUD hud;
    hud.elementMask = 1;
    hud.SetOwner(&owner);
    HudFireButton button(sheet, nullptr);
    button.SetOwningHud(&hud);
    button.actionId = 7;
    button.actionExtra = 0;
    button.visibilityMask = 0xFFFF71DFu;
    button.iconBaseFrame = 105;
    button.SetFrameByName(2, "fire1");
    ASSERT_GT(button.currentFrame, 0) << "the layout names the ready background";
    ASSERT_GT(button.notReadyFrame, 0);
    button.SetPosition(100.0f, 100.0f);
    button.UpdateLayout();
    gun->shotsInClip = 0; // the clip is spent: no magazine sweep over the reload
    int red[2] = {};
    const float timers[2] = {1.0f, 4.0f};
    for (int i = 0; i < 2; ++i)
    {
        gun->reloadTimer = timers[i];
        button.Update();
        ASSERT_TRUE(button.shown);
        lib->Begin2D();
        Fill(0);
        button.Draw();
        lib->End2D();
        const std::vector<uint8_t> rgba = ReadBackAndSave(i == 0 ? "hud_fire_sweep_1.png" : "hud_fire_sweep_2.png");
        red[i] = CountRed(rgba, 80, 80, 100, 100);
    }
    EXPECT_GT(red[0], 10) << "a fifth of the reload shows a sweep";
    EXPECT_GT(red[1], red[0] * 2) << "four fifths show a much longer one";
    hud.SetOwner(nullptr);
}

TEST_F(KeyboardDrawTest, TheShownChatKeyboardDrawsItsToggleAndQuickIconsAboveTheKeyboard)
{
    CSprite* sheet = GetSprite(HUD_SPRITE_ID, false, false);
    ASSERT_TRUE(sheet && sheet->IsLoaded());
    HudKeyboard keyboard(sheet, GetFont(HUD_FONT_ID));
    keyboard.Init();
    keyboard.Show();
    ASSERT_TRUE(keyboard.IsOpen());
    lib->Begin2D();
    Fill(0);
    keyboard.DrawKeyboard();
    lib->End2D();
    const std::vector<uint8_t> rgba = ReadBackAndSave("hud_chat_keyboard.png");
    // The toggle (frame 175, cyan) stands in its rectangle; the keyboard's text box, drawn after it, may cover
    // part of it.
    const HudKeyboard::Rect t = keyboard.toggleRect;
    ASSERT_TRUE(t.x >= 0 && t.y >= 0 && t.x + t.w < width && t.y + t.h < height) << t.x << "," << t.y;
    int cyan = 0;
    for (int y = t.y; y <= t.y + t.h; ++y)
        for (int x = t.x; x <= t.x + t.w; ++x)
        {
            const auto p = At(rgba, x, y);
            cyan += p[0] < 60 && p[1] > 150 && p[2] > 150;
        }
    EXPECT_GT(cyan, 20);
    // The keyboard's panel lies below the quick icons.
    const auto panel = At(rgba, width / 2, keyboard.keyboard.y + keyboard.keyboard.height / 2);
    EXPECT_GT(panel[0] + panel[1] + panel[2], 60);
    EXPECT_GT(keyboard.keyboard.y, keyboard.quickRects[0].y);
    // The quick icons are numbered panels of sprite 12: lit inside, black beside the row.
    int lit = 0;
    for (const HudKeyboard::Rect& q : keyboard.quickRects)
        if (q.x + 2 < width && q.y + 2 < height && q.x >= 0 && q.y >= 0)
        {
            const auto p = At(rgba, q.x + 2, q.y + 2);
            lit += p[0] + p[1] + p[2] > 60;
        }
    EXPECT_EQ(lit, HudKeyboard::QUICK_COUNT);
    keyboard.Hide();
    EXPECT_FALSE(keyboard.IsOpen());
}

TEST_F(ControlsDrawTest, TheHighlightsHoleStandsBrightAtItsTarget)
{
    for (bool buffers : {true, false})
    {
        if (buffers)
        {
            HudHighlight::CreateBuffers();
            ASSERT_TRUE(HudHighlight::HasBuffers());
        }
        {
            HudHighlight highlight;
            ASSERT_NE(highlight.mask, nullptr);
            // A square hole is a circle of radius W / 2: the middle columns and rows meet.
            highlight.MoveTo(128.0f, 192.0f, 40.0f, 40.0f, 256.0f, 256.0f);
            highlight.Complete();
            EXPECT_FALSE(highlight.IsMoving());
            EXPECT_FLOAT_EQ(highlight.centre.x, 128.0f);
            EXPECT_FLOAT_EQ(highlight.vertices[2].x, highlight.vertices[3].x);
            EXPECT_FLOAT_EQ(highlight.vertices[1].x, 108.0f);
            // A white screen under the overlay (the 2D layer's plain fills need the scene's white texture).
            glClearColor(1, 1, 1, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            lib->Begin2D();
            highlight.Render();
            lib->End2D();
            const std::vector<uint8_t> rgba = ReadBackAndSave(buffers ? "hud_highlight_buffers.png" : "hud_highlight_2d.png");
            EXPECT_GT(At(rgba, 128, 192)[0], 200) << "the hole's middle stays bright, buffers " << buffers;
            EXPECT_LT(At(rgba, 128, 245)[0], 90) << "below the hole it is dark, buffers " << buffers;
            EXPECT_LT(At(rgba, 70, 192)[0], 90) << "left of it too, buffers " << buffers;
            EXPECT_LT(At(rgba, 146, 210)[0], 120) << "the rounded corner is dark, buffers " << buffers;
        }
        HudHighlight::DestroyBuffers();
        EXPECT_FALSE(HudHighlight::HasBuffers());
    }
}

TEST_F(ControlsDrawTest, TheLifeBarsSpriteFormFillsItsShareOfTheBar)
{
    CSprite* sheet = GetSprite(HUD_SPRITE_ID, false, false);
    ASSERT_TRUE(sheet && sheet->IsLoaded());
    HudLifeBar bar(sheet, nullptr);
    bar.SetFrameByName(7, "lifebar");
    bar.Init();
    ASSERT_GE(bar.barModule, 0) << "the layout names the bar as a module";
    ASSERT_GE(bar.bgModule, 0);
    EXPECT_NEAR(bar.barWidth, 160.0f, 1.0f);
    bar.SetPosition(40.0f, 100.0f); // the bar is 160 wide: it ends at 200
    bar.UpdateLayout();
    bar.pulse = false;
    bar.SetMaximum(100.0f);
    bar.SetValue(0.5f); // a loss: the lost half shows as the dark grey trail until it runs out
    for (bool trail : {true, false})
    {
        if (!trail)
            bar.shownValue = bar.value;
        lib->Begin2D();
        Fill(0);
        bar.Draw();
        lib->End2D();
        const std::vector<uint8_t> rgba = ReadBackAndSave(trail ? "hud_life_bar_trail.png" : "hud_life_bar_sprite.png");
        const auto filled = At(rgba, 40 + 30, 106);
        const auto lost = At(rgba, 40 + 130, 106);
        EXPECT_GT(filled[1], 150) << "the first half is the green fill";
        if (trail)
        {
            // The bar's picture tinted dark grey (169): its green at two thirds.
            EXPECT_GT(lost[1], 100);
            EXPECT_LT(lost[1], filled[1] - 30);
        }
        else
            EXPECT_LT(lost[1], 80) << "past the value the bar is clear inside its border";
        const auto border = At(rgba, 40 + 130, 100);
        EXPECT_GT(border[0], 180) << "the border drawn over the bar";
    }
}
