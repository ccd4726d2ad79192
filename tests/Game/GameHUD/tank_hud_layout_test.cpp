// The tank HUD's whole layout, built from the generated HUD sheet: the root's children in drawing order, the
// groups' anchors, frames and masks, what each view shows, the domination bar, the clock and console of the
// campaign, the scores, the player's offsets, the owner's binding, the scope fade and overlay, touches and a
// rebuild at another screen size.
#include "Game/GameHUD/HEMapView.h"
#include "Game/GameHUD/HudKeyboard.h"
#include "Game/GameHUD/HEScreen.h"
#include "Game/GameHUD/HUDCounter.h"
#include "Game/GameHUD/HudAmmoSelector.h"
#include "Game/GameHUD/HudDirectionHelper.h"
#include "Game/GameHUD/HudLifeBar.h"
#include "Game/GameHUD/TankHudMap.h"
#include "Game/GameHUD/HudMessageTimer.h"
#include "Game/GameHUD/HudWarnings.h"
#include "SDK/GameHUD/HudMessageQueue.h"
#include "SDK/GameHUD/HudSpriteDrawer.h"
#include "Game/GameHUD/HudControlWidgets.h"
#include "Game/GameHUD/HudCrosshairTank.h"
#include "Game/GameHUD/HudDominationBar.h"
#include "Game/GameHUD/HudPadTank.h"
#include "Game/GameHUD/HUDSkullScore.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameMap/Script/defs/AirplaneDef.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameObjects/AirplaneObject.h"
#include "Game/GameModes/GameModeKelvoHud.h"
#include "Game/GameObjects/GameAI/AutoAimer.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameHUD/HudButton.h"
#include "SDK/GameHUD/HudDpad.h"
#include "SDK/GameHUD/HudLabel.h"
#include "SDK/GameHUD/HudMessageConsole.h"
#include "SDK/GameHUD/StandardConsoleMsg.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Input/TiltRecalibration.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/DiskFolders.h"
#include "support/FrameStep.h"
#include "support/Pi.h"
#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Drawn and touched: both flags set up the tree (a group whose own flags are clear hides its children).
bool Showing(const HudObject* o)
{
    for (; o; o = o->GetParent())
        if (!o->shown || !o->visible)
            return false;
    return true;
}

class TankHudLayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (UseBuildDataRoot().empty())
            GTEST_SKIP() << "KORVANE_BUILD_DIR is not set";
        saved = {ScreenWidth, ScreenHeight, ArtScale, SpriteScale, UIScaleX, UIScaleY};
        savedControlType = GetSettings().options.controlType;
        for (int i = 0; i < UI_OFFSET_COUNT; ++i)
            savedOffsets[i] = GetSettings().options.uiOffsets[i];
        GetSettings().options.controlType = 0;
        Resize(1280, 720);
        FrameTime = kStep;
        StrMgr::Reset();
        CreateSpriteTables();
        mode = new GameModeKelvo();
        SetCurrentGameMode(mode);
        MakeHud();
    }
    void TearDown() override
    {
        if (!mode)
            return;
        SetCurrentGameMode(nullptr);
        hud = nullptr;
        DestroySpriteTables();
        ScreenWidth = saved.w;
        ScreenHeight = saved.h;
        ArtScale = saved.art;
        SpriteScale = saved.scale;
        UIScaleX = saved.sx;
        UIScaleY = saved.sy;
        GetSettings().options.controlType = savedControlType;
        for (int i = 0; i < UI_OFFSET_COUNT; ++i)
            GetSettings().options.uiOffsets[i] = savedOffsets[i];
        StrMgr::Reset();
        SetDataRoot("../");
        FileSystem::Reset();
    }
    static void Resize(int w, int h)
    {
        ScreenWidth = w;
        ScreenHeight = h;
        UIScaleX = float(w) / 960.0f;
        UIScaleY = float(h) / 640.0f;
        ArtScale = 2.0f;
        SpriteScale = h >= 1080 ? 2.0f * std::min(float(h) / 1536.0f, float(w) / 2048.0f) : 1.0f;
    }
    void MakeHud()
    {
        hud = new TankHUD();
        mode->SetHud(hud);
        hud->Build();
    }

    struct
    {
        int w = 0, h = 0;
        float art = 1.0f, scale = 1.0f, sx = 1.0f, sy = 1.0f;
    } saved;
    int savedControlType = 0;
    Vector3 savedOffsets[UI_OFFSET_COUNT];
    GameModeKelvo* mode = nullptr; // owned as the current mode
    TankHUD* hud = nullptr;        // owned by the mode
};
} // namespace

TEST_F(TankHudLayoutTest, TheRootHoldsItsEighteenChildrenInDrawingOrder)
{
    const HudObject* expected[] = {hud->zoomButtonsGroup, hud->bigMap,           hud->rightTopGroup,
                                   hud->spriteDrawer,     hud->topCentreGroup,   hud->rightMiddleGroup,
                                   hud->leftMiddleGroup,  hud->leftBottomGroup,  hud->leftTopGroup,
                                   hud->rightBottomGroup, hud->bottomCentreGroup, hud->centreGroup,
                                   hud->tankCrosshair,    hud->warnings,         hud->directionHelper,
                                   hud->mapView,          hud->respawnText,      hud->entityScreen};
    ASSERT_EQ(hud->root->GetChildCount(), 18);
    for (int i = 0; i < 18; ++i)
    {
        ASSERT_NE(expected[i], nullptr) << i;
        EXPECT_EQ(hud->root->GetChild(i), expected[i]) << i << " " << hud->root->GetChild(i)->GetName();
    }
}

TEST_F(TankHudLayoutTest, GroupsSitAtTheirAnchorsWithTheirMasks)
{
    const struct
    {
        HudObjectGroup* group;
        const char* name;
        int32_t anchor;
        int frame;
        uint32_t mask;
        bool drawn; // its own display flag after the build
    } rows[] = {
        {hud->rightTopGroup, "right_top", HUD_ANCHOR_TOP_RIGHT, 1, 0xFFFF7FFFu, true},
        {hud->topCentreGroup, "hcenter_top", HUD_ANCHOR_TOP_MIDDLE, 4, 0xFFFFFFFFu, true},
        {hud->zoomButtonsGroup, "hcenter_top2", HUD_ANCHOR_NONE, 10, 0u, false},
        {hud->rightMiddleGroup, "right_middle", HUD_ANCHOR_RIGHT_MIDDLE, 2, 0xFFFF79DFu, true},
        {hud->leftMiddleGroup, "left_middle", HUD_ANCHOR_LEFT_MIDDLE, 8, 0xFFFF79DFu, false},
        {hud->leftBottomGroup, "left_bottom", HUD_ANCHOR_BOTTOM_LEFT, 9, 0xFFFFFDDFu, false},
        {hud->leftTopGroup, "left_top", HUD_ANCHOR_TOP_LEFT, 7, 0xFFFFFFFFu, true},
        {hud->rightBottomGroup, "right_bottom", HUD_ANCHOR_BOTTOM_RIGHT, 3, 0xFFFFFDDFu, true},
        {hud->bottomCentreGroup, "hcenter_bottom", HUD_ANCHOR_BOTTOM_MIDDLE, 6, 0xFFFF7FDFu, true},
        {hud->centreGroup, "hcenter_middle", HUD_ANCHOR_CENTER, 5, 0xFFFF7FDFu, true},
    };
    for (const auto& r : rows)
    {
        ASSERT_NE(r.group, nullptr) << r.name;
        EXPECT_STREQ(r.group->GetName(), r.name);
        EXPECT_EQ(r.group->anchorKind, r.anchor) << r.name;
        EXPECT_EQ(r.group->layoutFrame, r.frame) << r.name;
        EXPECT_EQ(r.group->visibilityMask, r.mask) << r.name;
        EXPECT_EQ(r.group->visible, r.drawn) << r.name;
    }
    // Anchored groups sit at their screen points.
    EXPECT_FLOAT_EQ(hud->rightTopGroup->absX, 1280.0f);
    EXPECT_FLOAT_EQ(hud->rightBottomGroup->absY, 720.0f);
    EXPECT_FLOAT_EQ(hud->centreGroup->absX, 640.0f);
    EXPECT_FLOAT_EQ(hud->centreGroup->absY, 360.0f);
    // The message queue centres its panel and text on its place: that place is the screen's middle, and its
    // box (the width its lines wrap to) reaches as far either side.
    ASSERT_NE(hud->messageQueue, nullptr);
    EXPECT_FLOAT_EQ(hud->messageQueue->absX, 640.0f);
    EXPECT_GT(hud->messageQueue->rectW, 0);
    EXPECT_EQ(hud->messageQueue->rectX, -hud->messageQueue->rectW / 2);
    // Widgets of the table placed from their layout frames (the generated sheet names every one).
    for (const HudObject* w : {static_cast<const HudObject*>(hud->recordButton), static_cast<const HudObject*>(hud->streamButton),
                               static_cast<const HudObject*>(hud->skipCinematicButton),
                               static_cast<const HudObject*>(hud->cinematicPauseButton),
                               static_cast<const HudObject*>(hud->movePad), static_cast<const HudObject*>(hud->blueScore),
                               static_cast<const HudObject*>(hud->redScore)})
    {
        ASSERT_NE(w, nullptr);
        EXPECT_GT(w->layoutFrame, 0) << w->GetName();
    }
    EXPECT_EQ(hud->recordButton->GetParent(), nullptr);
    EXPECT_EQ(hud->streamButton->GetParent(), nullptr);
    EXPECT_EQ(hud->recordButton->actionId, 59);
    EXPECT_EQ(hud->streamButton->actionId, 60);
    EXPECT_EQ(hud->skipCinematicButton->actionId, 89);
    EXPECT_EQ(hud->cinematicPauseButton->GetParent(), hud->leftBottomGroup);
    EXPECT_EQ(hud->movePad->visibilityMask, 0x81Du);
    EXPECT_EQ(hud->aimPad->GetParent(), hud->rightBottomGroup);
    EXPECT_EQ(hud->aimPad->rectW, 1280);
    EXPECT_EQ(hud->aimPad->rectH, 720);
    EXPECT_FLOAT_EQ(hud->aimPad->absX, 0.0f);
    EXPECT_FLOAT_EQ(hud->aimPad->absY, 0.0f);
    EXPECT_EQ(hud->elementMask, TANK_HUD_ELEMENT_NORMAL);
}

TEST_F(TankHudLayoutTest, EachViewShowsItsWidgets)
{
    TankHudControls* c = hud->controls;
    const HudObject* fire2 = c->secondaryFireButton;
    // The mortar view: of the right-middle group only the mortar button and the second fire button.
    hud->ApplyElementMask(TANK_HUD_ELEMENT_MORTAR, true);
    for (int i = 0; i < hud->rightMiddleGroup->GetChildCount(); ++i)
    {
        const HudObject* child = hud->rightMiddleGroup->GetChild(i);
        const bool wanted = child == c->mortarButton || child == fire2;
        EXPECT_EQ(child->shown, wanted) << child->GetName();
    }
    EXPECT_FALSE(hud->tankCrosshair->shown);
    EXPECT_TRUE(Showing(hud->aimPad));
    EXPECT_EQ(hud->aimPad->sprite, nullptr);

    // Spectating: the right- and left-middle groups and the skulls go; the camera pad stays.
    hud->ApplyElementMask(TANK_HUD_ELEMENT_SPECTATE, true);
    EXPECT_FALSE(hud->rightMiddleGroup->shown);
    EXPECT_FALSE(hud->leftMiddleGroup->shown);
    EXPECT_FALSE(hud->skullScore->shown);
    EXPECT_TRUE(Showing(hud->cameraPad));
    EXPECT_TRUE(hud->IsAltView());

    // The normal view: the crosshair, the fire button and the minimap; the respawn wait keeps the clock.
    hud->ApplyElementMask(TANK_HUD_ELEMENT_NORMAL, true);
    EXPECT_TRUE(Showing(hud->tankCrosshair));
    EXPECT_TRUE(Showing(c->fireButtons[0]));
    EXPECT_TRUE(Showing(hud->miniMap));
    EXPECT_FALSE(fire2->shown);
    EXPECT_FALSE(hud->IsAltView());
    hud->ApplyElementMask(TANK_HUD_ELEMENT_RESPAWN, true);
    EXPECT_TRUE(Showing(hud->matchTimer));
    EXPECT_TRUE(Showing(hud->respawnText));
    EXPECT_FALSE(hud->tankCrosshair->shown);
    // Never drawn whatever the view: the left groups, the cinematic pause.
    for (uint32_t mask : {0x1u, 0x4u, 0x8u, 0x10u, 0x200u, 0x400u, 0x800u, 0x8000u})
    {
        hud->ApplyElementMask(mask, true);
        EXPECT_FALSE(Showing(c->fireButtons[1])) << std::hex << mask;
        EXPECT_FALSE(Showing(hud->cinematicPauseButton)) << std::hex << mask;
        EXPECT_FALSE(Showing(hud->movePad)) << std::hex << mask;
    }
}

TEST_F(TankHudLayoutTest, TheDominationBarIsAttachedOnce)
{
    ASSERT_NE(hud->dominationBar, nullptr);
    EXPECT_EQ(hud->dominationBar->GetParent(), nullptr);
    EXPECT_FALSE(hud->IsDominationBarAttached());
    hud->AttachWidget(HudDominationBar::MODE_HILL);
    EXPECT_EQ(hud->dominationBar->GetParent(), hud->topCentreGroup);
    const int children = hud->topCentreGroup->GetChildCount();
    hud->AttachWidget(HudDominationBar::MODE_BASES);
    EXPECT_EQ(hud->dominationBar->GetMode(), HudDominationBar::MODE_HILL);
    EXPECT_EQ(hud->topCentreGroup->GetChildCount(), children);
    hud->DetachWidget();
    EXPECT_FALSE(hud->IsDominationBarAttached());
}

TEST_F(TankHudLayoutTest, TheCampaignHasTheBigClockAndNoConsole)
{
    mode->SetMatchKind(2);
    MakeHud();
    EXPECT_STREQ(hud->matchTimer->GetName(), "time_big");
    for (uint32_t mask : {0x1u, 0x4u, 0x8u, 0x10u, 0x20u, 0x200u, 0x400u, 0x800u, 0x8000u})
    {
        hud->ApplyElementMask(mask, true);
        EXPECT_FALSE(Showing(hud->messageConsole)) << std::hex << mask;
    }
    mode->SetMatchKind(0);
    MakeHud();
    EXPECT_STREQ(hud->matchTimer->GetName(), "time_small");
    EXPECT_TRUE(Showing(hud->messageConsole));
}

TEST_F(TankHudLayoutTest, ScoresShowUnderEveryViewOrNone)
{
    hud->SetScores(7, 12);
    EXPECT_EQ(std::u16string(hud->blueScore->GetText()), u"7");
    EXPECT_EQ(std::u16string(hud->redScore->GetText()), u"12");
    for (bool show : {false, true, false})
    {
        hud->ShowScores(show);
        for (uint32_t mask : {0x1u, 0x4u, 0x8u, 0x10u, 0x20u, 0x200u, 0x400u, 0x800u, 0x8000u})
        {
            hud->ApplyElementMask(mask, true);
            EXPECT_EQ(hud->blueScore->shown && hud->blueScore->visible, show) << std::hex << mask;
            EXPECT_EQ(hud->redScore->shown && hud->redScore->visible, show) << std::hex << mask;
        }
    }
    // Kept over a rebuild of the same HUD.
    hud->ShowScores(true);
    hud->Build();
    EXPECT_EQ(std::u16string(hud->redScore->GetText()), u"12");
    EXPECT_TRUE(hud->redScore->visible);
}

TEST_F(TankHudLayoutTest, OffsetsMoveWidgetsAndKeepThemOnScreen)
{
    Options& options = GetSettings().options;
    const float lifeX = hud->lifeBar->absX;
    // Far to the right: the life bar ends flush with the right edge; the minimap may leave the screen.
    options.uiOffsets[5] = Vector3{2.0f, 0.0f, 0.0f};
    options.uiOffsets[11] = Vector3{2.0f, 0.0f, 0.0f};
    hud->ApplyUiOffsets();
    EXPECT_FLOAT_EQ(hud->lifeBar->absX + float(hud->lifeBar->rectW), 1280.0f);
    EXPECT_GT(hud->miniMap->absX, 1280.0f);
    // A number that is not one counts as no offset.
    options.uiOffsets[5] = Vector3{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 0.0f};
    hud->ApplyUiOffsets();
    EXPECT_FLOAT_EQ(hud->lifeBar->absX, lifeX);
    EXPECT_FLOAT_EQ(hud->lifeBar->offsetY, 0.0f);
    // Before a build there is nothing to move.
    TankHUD unbuilt;
    unbuilt.ApplyUiOffsets();
    unbuilt.SetScores(1, 2);
    unbuilt.ShowScores(true);
    EXPECT_EQ(unbuilt.GetRoot(), nullptr);
}

TEST_F(TankHudLayoutTest, NoOwnerGivesTheDefaultViewAndNoWeapon)
{
    hud->ApplyElementMask(TANK_HUD_ELEMENT_SPECTATE, true);
    hud->SetOwner(nullptr);
    EXPECT_EQ(hud->elementMask, TANK_HUD_ELEMENT_NORMAL);
    EXPECT_EQ(hud->tankCrosshair->weapon, nullptr);
    EXPECT_EQ(hud->controls->ammoSelector->GetEntryCount(), 0);
    EXPECT_EQ(hud->tankCrosshair->GetParent(), hud->root);
    EXPECT_EQ(hud->controls->zoomButton->GetParent(), hud->rightMiddleGroup);

    // An owner that goes away is dropped without leaving the view it was watched in.
    GameObject object;
    hud->SetOwner(&object);
    hud->ApplyElementMask(TANK_HUD_ELEMENT_SPECTATE, true);
    AutoAimer::GetInstance()->target = &object;
    AutoAimer::GetInstance()->lastTarget = &object;
    hud->lifeBar->tracked = &object;
    hud->bigMap->followed = &object;
    ASSERT_EQ(hud->miniMap->followed, &object) << "the minimap follows the owner";
    hud->OnObjectRemoved(&object);
    EXPECT_EQ(hud->owner, nullptr);
    // Nothing of the HUD keeps pointing at it.
    EXPECT_EQ(hud->miniMap->followed, nullptr);
    EXPECT_EQ(hud->bigMap->followed, nullptr);
    EXPECT_EQ(hud->lifeBar->tracked, nullptr);
    EXPECT_EQ(hud->elementMask, TANK_HUD_ELEMENT_SPECTATE);
    EXPECT_EQ(AutoAimer::GetInstance()->target, nullptr);
    EXPECT_EQ(AutoAimer::GetInstance()->lastTarget, nullptr);
}

// An airplane takes neither the crosshair nor the zoom button; a tilt-steered one has the input layer take a
// new level once, 5 s after the control scheme is refreshed. A tank definition without a main gun brings "zoom"
// back while "fire1" and "fire1m" stay out.
TEST_F(TankHudLayoutTest, AnAirplaneOwnerDropsCrosshairAndZoomAndATiltSteeredOneRecalibratesOnce)
{
    TankHudControls* c = hud->controls;
    AirplaneDef planeDef;
    AirplaneObject plane(&planeDef);
    hud->SetOwner(&plane);
    EXPECT_NE(hud->tankCrosshair->GetParent(), hud->root);
    EXPECT_NE(c->zoomButton->GetParent(), hud->rightMiddleGroup);
    TakeTiltRecalibrationRequest();
    hud->RefreshElements();
    EXPECT_FLOAT_EQ(hud->recalibrateTimer, 0.0f) << "steered without tilting: no timer";
    plane.tiltSteering = true;
    hud->RefreshElements();
    EXPECT_FLOAT_EQ(hud->recalibrateTimer, 5.0f);
    int steps = 0;
    while (!IsTiltRecalibrationRequested() && steps < 400)
    {
        hud->Update();
        ++steps;
    }
    // 5 s of 1/24 s steps: 120, or one more where the float sum stops a hair above 0.
    EXPECT_NEAR(steps, 120, 1);
    EXPECT_TRUE(TakeTiltRecalibrationRequest());
    for (int i = 0; i < 240; ++i)
        hud->Update();
    EXPECT_FALSE(IsTiltRecalibrationRequested()) << "the request is raised once";
    EXPECT_FLOAT_EQ(hud->recalibrateTimer, 0.0f);

    TankDef tankDef;
    GameObject unarmedTank(&tankDef);
    hud->SetOwner(&unarmedTank);
    EXPECT_EQ(hud->tankCrosshair->GetParent(), hud->root);
    EXPECT_EQ(c->zoomButton->GetParent(), hud->rightMiddleGroup) << "a tank definition keeps \"zoom\"";
    EXPECT_EQ(c->fireButtons[0]->GetParent(), nullptr) << "no gun in slot 0: \"fire1\" leaves";
    EXPECT_EQ(c->fireButtons[1]->GetParent(), nullptr) << "and \"fire1m\"";
    hud->RefreshElements();
    EXPECT_FLOAT_EQ(hud->recalibrateTimer, 0.0f) << "only an airplane starts the timer";
    hud->SetOwner(nullptr);
}

// A guest's ping: the number from 0 ms, the lag warning only above 300 ms; nothing outside a guest's match.
TEST(TankHudPing, TheLagWarningShowsOnlyAbove300Milliseconds)
{
    const struct
    {
        int ping;
        bool number, warning;
    } rows[] = {{-1, false, false}, {0, true, false}, {300, true, false}, {301, true, true}, {5000, true, true}};
    for (const auto& r : rows)
    {
        const PingDisplay shown = PingDisplayFor(r.ping);
        EXPECT_EQ(shown.number, r.number) << r.ping;
        EXPECT_EQ(shown.lagWarning, r.warning) << r.ping;
    }
}

// The debug text's four lines: the build, then gear, engine speed and speed turned from m/s into km/h.
TEST(TankHudDebugText, TheBuildGearRpmAndSpeedLines)
{
    const TankHudDebugText text = TankHudDebugLines("sample_medium", 2.0f, 1850.5f, 10.0f);
    EXPECT_STREQ(text.lines[0], "sample_medium");
    EXPECT_STREQ(text.lines[1], "gear 2.000000");
    EXPECT_STREQ(text.lines[2], "rpm 1850.500000");
    EXPECT_STREQ(text.lines[3], "36.000000(km/h)");
    const TankHudDebugText none = TankHudDebugLines(nullptr, 0.0f, 0.0f, -2.5f);
    EXPECT_STREQ(none.lines[0], "") << "no build name: an empty line";
    EXPECT_STREQ(none.lines[3], "-9.000000(km/h)") << "reversing";
    // A name longer than a line is cut, never written past it.
    const std::string longName(300, 'x');
    const TankHudDebugText cut = TankHudDebugLines(longName.c_str(), 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(std::string(cut.lines[0]), longName.substr(0, sizeof(cut.lines[0]) - 1));
}

TEST_F(TankHudLayoutTest, TheScopeFadesInAndOutAtThreeASecond)
{
    hud->OnZoomChanged(true);
    for (int i = 0; i < 4; ++i)
        hud->Update();
    EXPECT_NEAR(hud->scopeFade, 0.5f, 1e-4f);
    for (int i = 0; i < 4; ++i)
        hud->Update();
    EXPECT_FLOAT_EQ(hud->scopeFade, 1.0f);
    hud->Update();
    EXPECT_FLOAT_EQ(hud->scopeFade, 1.0f);
    hud->OnZoomChanged(false);
    for (int i = 0; i < 4; ++i)
        hud->Update();
    EXPECT_NEAR(hud->scopeFade, 0.5f, 1e-4f);
    for (int i = 0; i < 4; ++i)
        hud->Update();
    EXPECT_FLOAT_EQ(hud->scopeFade, 0.0f);
    // A disabled HUD stands still.
    hud->OnZoomChanged(true);
    hud->SetEnabled(false);
    hud->Update();
    EXPECT_FLOAT_EQ(hud->scopeFade, 0.0f);
}

TEST(TankHudScopeOverlay, MovesWithTheTurretAndStopsAtItsMargins)
{
    const float m = 32.0f;
    const float perRadian = 1500.0f / (2.0f * kPi);
    const struct
    {
        float angle, expected;
    } rows[] = {
        {0.0f, -m},                      // aligned: centred
        {0.01f, 0.01f * perRadian - m},  // a little ahead
        {-0.01f, -0.01f * perRadian - m},
        {1.0f, 0.0f},                    // stops at 0
        {-1.0f, -2.0f * m},              // and at -2 margins
        {kPi, 0.0f},
    };
    for (const auto& r : rows)
        EXPECT_NEAR(ScopeOverlayOffset(r.angle, m), r.expected, 1e-3f) << r.angle;
    EXPECT_FLOAT_EQ(ScopeOverlayOffset(0.5f, 0.0f), 0.0f);
}

TEST_F(TankHudLayoutTest, ATouchReleaseWhileDisabledStillDropsTheLastLock)
{
    GameObject object;
    AutoAimer::GetInstance()->lastTarget = &object;
    hud->SetEnabled(false);
    EXPECT_FALSE(hud->OnTouchUp(0, 10, 10));
    EXPECT_EQ(AutoAimer::GetInstance()->lastTarget, nullptr);
    EXPECT_FALSE(hud->OnTouchDown(0, 10, 10));
}

TEST_F(TankHudLayoutTest, ARebuildAtAnotherSizeLaysEverythingOutOnTheNewScreen)
{
    hud->SetScores(3, 4);
    hud->ShowScores(true);
    hud->AttachWidget(HudDominationBar::MODE_BASES);
    Resize(1920, 1080);
    RebuildMatchHud(*mode);
    hud = mode->GetTankHud();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->root->rectW, 1920);
    EXPECT_EQ(hud->root->rectH, 1080);
    EXPECT_FLOAT_EQ(hud->rightTopGroup->absX, 1920.0f);
    EXPECT_FLOAT_EQ(hud->centreGroup->absY, 540.0f);
    for (const HudObject* o : {static_cast<const HudObject*>(hud->cameraButton), static_cast<const HudObject*>(hud->miniMap),
                               static_cast<const HudObject*>(hud->lifeBar)})
    {
        EXPECT_TRUE(Showing(o)) << o->GetName();
        EXPECT_GE(o->absX + float(o->rectX), 0.0f) << o->GetName();
        EXPECT_LE(o->absX + float(o->rectX + o->rectW), 1920.5f) << o->GetName();
        EXPECT_LE(o->absY + float(o->rectY + o->rectH), 1080.5f) << o->GetName();
    }
    EXPECT_EQ(hud->GetScore(0), 3);
    EXPECT_EQ(hud->GetScore(1), 4);
    EXPECT_TRUE(hud->AreScoresShown());
    EXPECT_TRUE(hud->IsDominationBarAttached());
    EXPECT_EQ(hud->aimPad->rectW, 1920);
}

TEST_F(TankHudLayoutTest, AWidgetOfANeverShownGroupTakesNoTouch)
{
    HudFireButton* leftFire = hud->controls->fireButtons[1];
    ASSERT_EQ(leftFire->GetParent(), hud->leftMiddleGroup);
    const int x = int(leftFire->absX) + leftFire->rectX + leftFire->rectW / 2;
    const int y = int(leftFire->absY) + leftFire->rectY + leftFire->rectH / 2;
    hud->OnTouchDown(3, x, y);
    EXPECT_EQ(leftFire->touchId, -1);
    hud->OnTouchUp(3, x, y);
}

// The chat keyboard and the sheets only it draws from (its keys, the menu sheet of its close button, the
// quick-chat icons) are not made with the HUD but when the player first opens it; the keyboard made then is
// laid out and named as before, takes typed text to the chat and closes with its close button, and a rebuild
// drops it for one laid out on the new screen.
TEST_F(TankHudLayoutTest, TheChatKeyboardAndItsSheetsAreMadeWhenThePlayerFirstOpensIt)
{
    constexpr int kKeyboardSheets[] = {0, HudKeyboard::QUICK_SPRITE, 14};
    EXPECT_EQ(hud->keyboard, nullptr);
    for (const int sheet : kKeyboardSheets)
        EXPECT_FALSE(IsSpriteLoaded(sheet)) << sheet;
    hud->Update();
    EXPECT_FALSE(hud->IsChatKeyboardOpen());
    hud->OnChatKeyboardChar('x'); // nothing to type into, nothing made
    hud->HideKeyboard();
    EXPECT_EQ(hud->keyboard, nullptr);
    for (const int sheet : kKeyboardSheets)
        EXPECT_FALSE(IsSpriteLoaded(sheet)) << sheet;

    hud->ToggleKeyboard();
    ASSERT_TRUE(hud->IsChatKeyboardOpen());
    HudKeyboard* keyboard = hud->GetKeyboard();
    ASSERT_NE(keyboard, nullptr);
    for (const int sheet : kKeyboardSheets)
        EXPECT_TRUE(IsSpriteLoaded(sheet)) << sheet;
    EXPECT_STREQ(keyboard->GetName(), "hudKeyboard");
    EXPECT_EQ(keyboard->order, 9);
    EXPECT_EQ(keyboard->anchorKind, HUD_ANCHOR_NONE);
    EXPECT_EQ(keyboard->visibilityMask, 0xFFFF7FFFu);
    // Laid out on this screen: the panel and the quick icons above it, the toggle inside the widget.
    HudKeyboard reference(GetSprite(HUD_SPRITE_ID, false, false), GetFont(HUD_FONT_ID));
    reference.Init();
    EXPECT_GT(keyboard->keyboard.width, 0);
    EXPECT_EQ(keyboard->absX, reference.absX);
    EXPECT_EQ(keyboard->absY, reference.absY);
    EXPECT_EQ(keyboard->toggleRect.x, reference.toggleRect.x);
    EXPECT_EQ(keyboard->toggleRect.y, reference.toggleRect.y);
    EXPECT_EQ(keyboard->quickRects[7].x, reference.quickRects[7].x);
    EXPECT_LT(keyboard->quickRects[0].y, keyboard->keyboard.y);

    // Typed characters and Enter reach the chat; the keyboard stays up for the next line.
    hud->Update(); // the send cooldown starts at 0: one step makes it negative
    for (const char16_t c : std::u16string(u"Hi all"))
        hud->OnChatKeyboardChar(c);
    hud->OnChatKeyboardChar(10);
    ASSERT_NE(hud->messageConsole, nullptr);
    ASSERT_EQ(hud->messageConsole->GetCount(), 1);
    const std::u16string line = hud->messageConsole->GetLine(0)->text;
    EXPECT_NE(line.find(u"Hi all"), std::u16string::npos);
    EXPECT_TRUE(hud->IsChatKeyboardOpen());

    // The close button closes it; opening again shows the same keyboard.
    ResizableButton* close = keyboard->keyboard.closeButton;
    ASSERT_NE(close, nullptr);
    const int cx = int(close->x) + close->width / 2, cy = int(close->y) + close->height / 2;
    keyboard->SetRect(-10000, -10000, 20000, 20000); // the button lies outside the widget's own box
    EXPECT_TRUE(hud->OnTouchDown(6, cx, cy));
    EXPECT_TRUE(hud->OnTouchUp(6, cx, cy));
    for (int i = 0; i < 3 && hud->IsChatKeyboardOpen(); ++i)
        hud->Update();
    EXPECT_FALSE(hud->IsChatKeyboardOpen());
    EXPECT_EQ(hud->messageConsole->GetCount(), 1) << "closing sends nothing";
    hud->ShowKeyboard();
    EXPECT_EQ(hud->GetKeyboard(), keyboard);
    EXPECT_TRUE(hud->IsChatKeyboardOpen());

    // A rebuild at another size drops the open keyboard; the next one is made for the new screen.
    Resize(1920, 1080);
    RebuildMatchHud(*mode);
    hud = mode->GetTankHud();
    EXPECT_EQ(hud->keyboard, nullptr);
    EXPECT_FALSE(hud->IsChatKeyboardOpen());
    hud->ShowKeyboard();
    ASSERT_NE(hud->GetKeyboard(), nullptr);
    EXPECT_GT(hud->GetKeyboard()->toggleRect.x, reference.toggleRect.x);
}
