// The tank HUD's control widgets laid out from the generated HUD sheet (no window): "fire1", "fire2", "zoom",
// "mortar_activate" and "mine_layer" in the right-middle group from their layout frames, "fire1m" in the
// left-middle group that is never drawn, the selector in the top-right group; which of them each view shows;
// "fire1" and "zoom" leave their group for an owner without a main weapon; a rebuild keeps the widgets.
#include "GunnerObject.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/DiskFolders.h"
#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>

namespace
{
class ControlsLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (UseBuildDataRoot().empty())
            GTEST_SKIP() << "KORVANE_BUILD_DIR is not set";
        saved = {ScreenWidth, ScreenHeight, ArtScale, SpriteScale};
        ScreenWidth = 1280;
        ScreenHeight = 720;
        ArtScale = 2.0f;
        SpriteScale = 1.0f;
        FrameTime = 1.0f / 24.0f;
        savedControlType = GetSettings().options.controlType;
        GetSettings().options.controlType = 0;
        StrMgr::Reset();
        CreateSpriteTables();
        mode = new GameModeKelvo();
        SetCurrentGameMode(mode);
        hud = new TankHUD();
        mode->SetHud(hud);
        hud->Build();
    }
    void TearDown() override
    {
        if (!hud)
            return;
        SetCurrentGameMode(nullptr);
        hud = nullptr;
        DestroySpriteTables();
        GetSettings().options.controlType = savedControlType;
        ScreenWidth = saved.w;
        ScreenHeight = saved.h;
        ArtScale = saved.art;
        SpriteScale = saved.scale;
        StrMgr::Reset();
        SetDataRoot("../");
        FileSystem::Reset();
    }
    // Drawn and touched under the present view: both flags and the group's.
    static bool Showing(const HudObject* widget)
    {
        for (const HudObject* o = widget; o; o = o->GetParent())
            if (!o->shown || !o->visible)
                return false;
        return true;
    }
    struct
    {
        int w, h;
        float art, scale;
    } saved{};
    int savedControlType = 0;
    GameModeKelvo* mode = nullptr;
    TankHUD* hud = nullptr;
};
} // namespace

TEST_F(ControlsLayoutTest, TheButtonsStandInTheirGroupsFromTheLayoutFramesAndEachViewShowsItsOwn)
{
    TankHudControls& c = *hud->controls;
    ASSERT_NE(hud->rightMiddleGroup, nullptr);
    ASSERT_NE(hud->leftMiddleGroup, nullptr);
    for (HudObject* w : {static_cast<HudObject*>(c.fireButtons[0]), static_cast<HudObject*>(c.secondaryFireButton),
                         static_cast<HudObject*>(c.zoomButton), static_cast<HudObject*>(c.mortarButton),
                         static_cast<HudObject*>(c.mineButton)})
    {
        EXPECT_EQ(w->GetParent(), hud->rightMiddleGroup) << w->GetName();
        EXPECT_GT(w->rectW, 0) << w->GetName();
        EXPECT_EQ(w->owningHud, hud) << w->GetName();
        // The group hangs at the right screen edge: every button within the screen, on its right half.
        EXPECT_GT(w->absX, ScreenWidth / 2) << w->GetName();
        EXPECT_LE(w->absX + w->rectW, ScreenWidth) << w->GetName();
    }
    EXPECT_EQ(c.fireButtons[1]->GetParent(), hud->leftMiddleGroup);
    EXPECT_EQ(c.ammoSelector->GetParent(), hud->rightTopGroup);
    // The fire button's layout names its two backgrounds and its sweep.
    EXPECT_GT(c.fireButtons[0]->currentFrame, 0);
    EXPECT_GT(c.fireButtons[0]->notReadyFrame, 0);
    EXPECT_NE(c.fireButtons[0]->currentFrame, c.fireButtons[0]->notReadyFrame);
    // The button's touch rectangle is its ready background's (a square).
    int left = 0, top = 0, w = 0, h = 0;
    c.fireButtons[0]->sprite->GetFrameBounds(0.0f, 0.0f, c.fireButtons[0]->currentFrame, &left, &top, &w, &h);
    EXPECT_EQ(c.fireButtons[0]->rectW, w);
    EXPECT_GE(c.fireButtons[0]->rectH, h) << "and the reload text's place under it";
    EXPECT_EQ(w, h);
    EXPECT_EQ(c.mineButton->iconBaseFrame, 110);
    EXPECT_EQ(c.fireButtons[0]->iconBaseFrame, 105);
    EXPECT_FLOAT_EQ(c.mortarButton->marginX, 0.3f * float(c.mortarButton->rectW));
    EXPECT_TRUE(c.mortarButton->releaseOutsideReports);

    // Each view shows its buttons.
    const struct
    {
        uint32_t view;
        bool fire1, fire2, zoom, mine, mortar, selector;
    } views[] = {
        {TANK_HUD_ELEMENT_NORMAL, true, false, true, true, true, false},
        {TANK_HUD_ELEMENT_SCOPE, true, false, true, true, true, false},
        {0x800, false, true, false, false, true, false}, // mortar aiming
        {0x400, false, false, false, false, false, false}, // spectating: the whole right-middle group goes
        {0x200, false, false, false, false, false, false}, // respawn wait
    };
    for (const auto& v : views)
    {
        hud->ApplyElementMask(v.view, true);
        EXPECT_EQ(Showing(c.fireButtons[0]), v.fire1) << std::hex << v.view;
        EXPECT_EQ(Showing(c.secondaryFireButton), v.fire2) << std::hex << v.view;
        EXPECT_EQ(Showing(c.zoomButton), v.zoom) << std::hex << v.view;
        EXPECT_EQ(Showing(c.mineButton), v.mine) << std::hex << v.view;
        EXPECT_EQ(Showing(c.mortarButton), v.mortar) << std::hex << v.view;
        EXPECT_EQ(Showing(c.ammoSelector), v.selector) << std::hex << v.view;
        EXPECT_FALSE(Showing(c.fireButtons[1])) << "the left-hand copy is never drawn";
    }
}

TEST_F(ControlsLayoutTest, TheMainButtonsFollowTheOwnersMainWeaponAndSurviveARebuild)
{
    TankHudControls& c = *hud->controls;
    Gunner unarmed;
    hud->SetOwner(&unarmed);
    EXPECT_EQ(c.fireButtons[0]->GetParent(), nullptr) << "no main weapon: \"fire1\" leaves its group";
    EXPECT_EQ(c.zoomButton->GetParent(), nullptr);
    EXPECT_EQ(c.fireButtons[1]->GetParent(), nullptr);
    EXPECT_EQ(c.mortarButton->GetParent(), hud->rightMiddleGroup);
    EXPECT_EQ(c.ammoSelector->GetEntryCount(), 0);
    WeaponCfg config;
    Gunner armed;
    auto* gun = new ProjectileGun(&config);
    gun->slot = 0;
    armed.AddWeaponEntry(gun);
    hud->SetOwner(&armed);
    EXPECT_EQ(c.fireButtons[0]->GetParent(), hud->rightMiddleGroup);
    EXPECT_EQ(c.zoomButton->GetParent(), hud->rightMiddleGroup);
    EXPECT_EQ(c.fireButtons[1]->GetParent(), hud->leftMiddleGroup);
    // A mode's pulse stays on the same widget through a rebuild.
    c.ShowFireButtons(true);
    HudFireButton* before = c.fireButtons[0];
    hud->Build();
    EXPECT_EQ(c.fireButtons[0], before);
    EXPECT_TRUE(before->blinking);
    EXPECT_EQ(before->GetParent(), hud->rightMiddleGroup);
    hud->SetOwner(nullptr);
    EXPECT_EQ(before->GetParent(), hud->rightMiddleGroup) << "no owner leaves the buttons where they are";
}
