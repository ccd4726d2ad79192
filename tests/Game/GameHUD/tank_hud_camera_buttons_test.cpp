// The tank HUD's camera distance buttons, laid out from the generated HUD sheet: hidden after the build and
// under every view, shown beside the camera button by its action (above it near the screen's bottom), hidden
// again by the same action or five seconds later.
#include "Game/GameHUD/HUDCounter.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameHUD/HudButton.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/DiskFolders.h"
#include "support/FrameStep.h"
#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>


namespace
{
class TankHudCameraButtonsTest : public ::testing::Test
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
        FrameTime = kStep;
        StrMgr::Reset();
        CreateSpriteTables();
        // The match owns its HUD and hands it the camera button's action.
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
        SetCurrentGameMode(nullptr); // the match and its HUD go
        hud = nullptr;
        DestroySpriteTables();
        ScreenWidth = saved.w;
        ScreenHeight = saved.h;
        ArtScale = saved.art;
        SpriteScale = saved.scale;
        StrMgr::Reset();
        SetDataRoot("../");
        FileSystem::Reset();
    }

    struct
    {
        int w = 0, h = 0;
        float art = 1.0f, scale = 1.0f;
    } saved;
    GameModeKelvo* mode = nullptr; // owned as the current mode
    TankHUD* hud = nullptr;        // owned by the mode
};
} // namespace

TEST_F(TankHudCameraButtonsTest, TheBuildPlacesThemHidden)
{
    ASSERT_NE(hud->cameraButton, nullptr);
    ASSERT_NE(hud->zoomButtonsGroup, nullptr);
    ASSERT_NE(hud->cameraMinusButton, nullptr);
    ASSERT_NE(hud->cameraPlusButton, nullptr);
    EXPECT_EQ(hud->cameraButton->GetParent(), hud->rightTopGroup);
    EXPECT_EQ(hud->cameraButton->actionId, 90);
    EXPECT_EQ(hud->cameraMinusButton->GetParent(), hud->zoomButtonsGroup);
    EXPECT_EQ(hud->cameraMinusButton->actionId, 37);
    EXPECT_EQ(hud->cameraPlusButton->actionId, 38);
    // Their places and sizes come from the sheet's layout frames: the names are there.
    for (HudButton* button : {hud->cameraButton, hud->cameraMinusButton, hud->cameraPlusButton})
    {
        EXPECT_GT(button->rectW, 0) << button->GetName();
        EXPECT_GT(button->rectH, 0) << button->GetName();
    }
    EXPECT_GT(hud->cameraPlusButton->absX, hud->cameraMinusButton->absX);
    // First among the root's children: drawn over everything else.
    EXPECT_EQ(hud->zoomButtonsGroup->GetParent(), hud->root);
    EXPECT_EQ(hud->root->GetChild(0), hud->zoomButtonsGroup);
    EXPECT_FALSE(hud->AreZoomButtonsShown());
    EXPECT_TRUE(hud->cameraButton->shown);
}

TEST_F(TankHudCameraButtonsTest, TheCameraButtonTogglesThemForFiveSeconds)
{
    // The match acts on the camera button's release, not its press.
    GameAction press(90, GameActionState::Begin);
    mode->OnControl(press);
    EXPECT_FALSE(hud->AreZoomButtonsShown());
    GameAction release(90, GameActionState::End);
    mode->OnControl(release);
    ASSERT_TRUE(hud->AreZoomButtonsShown());
    EXPECT_FLOAT_EQ(hud->zoomButtonsTimer, 5.0f);
    EXPECT_FLOAT_EQ(hud->zoomButtonsGroup->absX, hud->cameraButton->absX);
    EXPECT_FLOAT_EQ(hud->zoomButtonsGroup->absY, hud->cameraButton->absY + float(hud->cameraButton->rectH) + 10.0f);

    // A second press within the five seconds hides them at once.
    hud->ToggleZoomButtons();
    EXPECT_FALSE(hud->AreZoomButtonsShown());

    // Left alone they hide once the timer runs out, and the timer stops there.
    hud->ToggleZoomButtons();
    int steps = 0;
    while (hud->AreZoomButtonsShown() && steps < 24 * 10)
    {
        hud->Update();
        ++steps;
    }
    // Five seconds of steps, give or take the last step's rounding.
    EXPECT_GE(steps, 120);
    EXPECT_LE(steps, 121);
    const float left = hud->zoomButtonsTimer;
    hud->Update();
    EXPECT_FLOAT_EQ(hud->zoomButtonsTimer, left);

    // Applying any view hides them too (their group's mask is 0).
    hud->ToggleZoomButtons();
    hud->ApplyElementMask(TANK_HUD_ELEMENT_NORMAL, true);
    EXPECT_FALSE(hud->AreZoomButtonsShown());
}

TEST_F(TankHudCameraButtonsTest, NearTheBottomTheyAppearAboveTheCameraButton)
{
    const struct
    {
        float buttonY, scale, groupY;
    } cases[] = {
        {100.0f, 1.0f, 100.0f + 24.0f + 10.0f}, // below: the button's height (24 at scale 1) + 10
        {620.0f, 1.0f, 620.0f + 24.0f + 10.0f}, // exactly 100 from the bottom still counts as above it
        {621.0f, 1.0f, 621.0f - 45.0f},         // within 100 of the bottom: 45 above
        {530.0f, 2.0f, 530.0f - 90.0f},         // the bands grow with the UI scale
    };
    for (const auto& c : cases)
    {
        SpriteScale = c.scale;
        hud->HideZoomButtons();
        hud->cameraButton->absY = c.buttonY;
        hud->cameraButton->rectH = 24;
        hud->ToggleZoomButtons();
        EXPECT_FLOAT_EQ(hud->zoomButtonsGroup->absY, c.groupY) << c.buttonY;
    }
}

// The match clock takes its box from the sheet under both of its names: "time_small", and "time_big" in the
// campaign (a name the sheet lacked left the campaign's clock without a frame and reported it every match).
TEST_F(TankHudCameraButtonsTest, TheMatchClockHasItsFrameInEveryMatchKind)
{
    for (const int kind : {2, 5})
    {
        SetCurrentGameMode(nullptr);
        mode = new GameModeKelvo();
        mode->SetMatchKind(kind);
        SetCurrentGameMode(mode);
        hud = new TankHUD();
        mode->SetHud(hud);
        hud->Build();
        ASSERT_NE(hud->matchTimer, nullptr) << kind;
        EXPECT_GE(hud->matchTimer->layoutFrame, 1) << kind;
        EXPECT_GT(hud->matchTimer->rectW, 0) << kind;
    }
}
