#include "Game/GameHUD/TankHUD.h"
#include "Game/GameHUD/HudDominationBar.h"

#include "Game/GameHUD/HEMapView.h"
#include "Game/GameHUD/HEScreen.h"
#include "Game/GameHUD/HUDCounter.h"
#include "Game/GameHUD/HUDSkullScore.h"
#include "Game/GameHUD/HudLifeBar.h"
#include "Game/GameHUD/HudDirectionHelper.h"
#include "Game/GameHUD/HudMessageTimer.h"
#include "Game/GameHUD/HudPadTank.h"
#include "Game/GameHUD/HudWarnings.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/GameObjects/GameAI/AutoAimer.h"
#include "Game/GameObjects/AirplaneObject.h"
#include "Game/GameMap/Script/defs/AirplaneDef.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameModes/GameModeCampaign.h"
#include "Game/GameModes/GameModeMenu.h"
#include "Menus/CustomizeUIMenuFrame.h"
#include "Game/PlayerData/Options.h"
#include "SDK/Input/TiltRecalibration.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameHUD/HEViewerList.h"
#include "SDK/GameHUD/HudBlinker.h"
#include "SDK/GameHUD/HudButton.h"
#include "SDK/GameHUD/HudMap.h"
#include "SDK/GameHUD/HudMessageConsole.h"
#include "SDK/GameHUD/HudMessageQueue.h"
#include "SDK/GameHUD/HudSpriteDrawer.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/GameScore.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/GameHUD/HudDpad.h"
#include "SDK/GameHUD/HudLabel.h"
#include "SDK/Strings/StrMgr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace tank_hud_detail
{
constexpr int kPauseAction = 30;
constexpr int kCameraButtonAction = 90;
constexpr int kDistanceUpAction = 37;
constexpr int kDistanceDownAction = 38;
// The distance buttons' group sits free at (150, 84) times the UI scale until the camera button places it.
constexpr float kZoomButtonsX = 150.0f, kZoomButtonsY = 84.0f;
// Within this distance of the screen's bottom (times the UI scale) the buttons go above the camera button, this
// far above it; otherwise this far below it.
constexpr float kZoomButtonsBottomBand = 100.0f;
constexpr float kZoomButtonsAbove = 45.0f;
constexpr float kZoomButtonsBelow = 10.0f;
constexpr float kZoomButtonsShowTime = 5.0f; // seconds
constexpr int kChatAction = 41;
constexpr int kSkullAction = 42;
constexpr int kCampaignKind = 2;
// The skulls count the player's kills: scoring event 0, counted with the victim (the one event of that kind the
// skulls can mean; event 5 is a team's base resources, which an actor's score never counts).
constexpr int kKillEvent = 0;
// The skull kinds, largest worth first: (worth, frame of the HUD sheet).
constexpr int kSkullKinds[3][2] = {{50, 197}, {10, 196}, {1, 195}};
constexpr int kLifeBarTextCentred = 5;
constexpr uint32_t kMapViewMask = 0x20;
constexpr float kDominationBarY = 100.0f; // times the UI scale
constexpr int kStatusDialAction = 33;
constexpr int kStatusDialValue = 5;
constexpr float kRespawnTextY = 60.0f; // above the screen's bottom, times the UI scale
constexpr float kRecalibrateDelay = 5.0f; // seconds after a tilt-steered airplane is taken
constexpr int kRespawnTextString = 213;  // "respawn in" with the seconds
// The groups' and widgets' visibility masks: the default with the respawn and spectating views (right top),
// the default without spectating (right middle), with the cinematic view (bottom groups), with the respawn
// view (centre), without the mortar view (crosshair), without either scope view (objective arrow).
constexpr uint32_t kRightTopMask = 0xFFFF7FFFu;
constexpr uint32_t kRightMiddleMask = 0xFFFF79DFu;
constexpr uint32_t kLeftBottomMask = 0xFFFFFDDFu;
constexpr uint32_t kRespawnTextMask = 0xFFFF7FDFu;
constexpr uint32_t kCrosshairMask = 0xFFFF75DFu;
constexpr uint32_t kDirectionHelperMask = 0xFFFF7DCBu;
constexpr uint32_t kMovePadMask = 0x81Du;
constexpr int kRecordAction = 59, kStreamAction = 60, kMapAction = 64, kSkipCinematicAction = 89;
constexpr int kCameraPadAction = 14, kMovePadAction = 15, kAimPadAction = 16;
constexpr float kAimPadDeadZone = 0.2f;
constexpr float kAimPadTravel = 150.0f; // times the horizontal layout scale
constexpr float kCaptureBarW = 500.0f, kCaptureBarH = 10.0f, kCaptureBarY = 80.0f; // times the UI scale

HudObject* MinimapOf(GameHUD* hud)
{
    TankHUD* tankHud = dynamic_cast<TankHUD*>(hud);
    return tankHud ? tankHud->miniMap : nullptr;
}

// The minimaps that stay where the player put them: the running match HUD's, the menu mode's test-drive HUD's
// and the HUD layout editor's (an editor never made has none; asking does not make one).
bool IsMinimap(const HudObject* object)
{
    if (!object)
        return false;
    if (GameMode* mode = GetCurrentGameMode())
    {
        if (object == MinimapOf(mode->GetHud()))
            return true;
        if (GameModeMenu* menu = dynamic_cast<GameModeMenu*>(mode))
            if (object == MinimapOf(menu->GetTestHud()))
                return true;
    }
    if (CustomizeUIMenuFrame* editor = CustomizeUIMenuFrame::GetInstanceIfAny())
        if (object == MinimapOf(editor->GetHud()))
            return true;
    return false;
}
} // namespace tank_hud_detail

TankHUD::TankHUD()
{
    tankCrosshair = new HudCrosshairTank(nullptr, font);
    tankCrosshair->SetName("cross1");
    SetHudKeepOnScreenExempt(tank_hud_detail::IsMinimap);
    damageIndicator = new HudDamageIndicator(this);
    statusDial = new TankStatusHudDial(nullptr, font);
    statusDial->SetName("tankStatus");
    controls = new TankHudControls(this);
}

TankHUD::~TankHUD()
{
    // Until Build hangs the crosshair into the tree the HUD owns it.
    if (tankCrosshair && !tankCrosshair->GetParent())
        delete tankCrosshair;
    tankCrosshair = nullptr;
    // Once hung into the tree the arrows go with it.
    if (damageIndicator && !damageIndicator->GetParent())
        delete damageIndicator;
    damageIndicator = nullptr;
    if (statusDial && !statusDial->GetParent())
        delete statusDial;
    statusDial = nullptr;
    delete controls;
    controls = nullptr;
    // The bar while no mode attached it, and the two buttons that never join the tree.
    if (dominationBar && !dominationBar->GetParent())
        delete dominationBar;
    dominationBar = nullptr;
    delete recordButton;
    delete streamButton;
    recordButton = streamButton = nullptr;
}

void TankHUD::ForwardToEntityScreen(GameObject* object)
{
    if (entityScreen && object)
        entityScreen->MarkHit(object);
}

void TankHUD::OnDamageIndicator(Weapon* weapon)
{
    if (damageIndicator)
        damageIndicator->AddDamageSource(weapon);
    if (statusDial)
        statusDial->AddHit(weapon);
}

void TankHUD::ShowScorePanel(bool shownNow)
{
    scorePanelShown = shownNow;
    if (!bigMap)
        return;
    if (shownNow)
        bigMap->Show();
    else
        bigMap->Hide();
}

void TankHUD::MarkEntityHit(GameObject* object, const Weapon* by)
{
    if (by)
        hitMarker.Notify(by);
    ForwardToEntityScreen(object);
}

HudObject* TankHUD::CreateKeyboard(CSprite* sprite, CFont* keyboardFont)
{
    auto* made = new HudKeyboard(sprite, keyboardFont);
    made->shown = false;
    made->visibilityMask = tank_hud_detail::kRightTopMask;
    return made;
}

void TankHUD::DrawKeyboardOnTop()
{
    if (HudKeyboard* k = GetKeyboard())
        k->DrawKeyboard();
}

void TankHUD::OnChatKeyboardChar(int c)
{
    if (HudKeyboard* k = GetKeyboard())
        k->OnChar(c);
}

void TankHUD::ShowKeyboard()
{
    if (HudObject* made = EnsureKeyboard())
        made->Show();
}

void TankHUD::HideKeyboard()
{
    if (keyboard)
        keyboard->Hide();
}

void TankHUD::ToggleKeyboard()
{
    if (keyboard && keyboard->visible)
        HideKeyboard();
    else
        ShowKeyboard();
}

void TankHUD::SetOwner(GameObject* object)
{
    GameHUD::SetOwner(object);
    if (miniMap)
        miniMap->followed = object;
    // The selector's entries and the fire buttons that stand in their groups follow the owner's weapons.
    BindControls(object);
    if (root)
        ApplyElementMask(GetDefaultElementMask(), true); // ends any special view
    if (tankCrosshair)
        tankCrosshair->SetWeapon(object ? object->FindWeaponInSlot(0) : nullptr);
    if (!object)
        return;
    if (lifeBar)
        lifeBar->SetMaximum(object->GetMaxLife());
    // A tank's definition wants the crosshair and the zoom button; an airplane's or a boat's neither.
    ObjectDef* def = object->GetDefinition();
    if (!def || !root)
        return;
    const bool tankDef = dynamic_cast<TankDef*>(def) != nullptr;
    if (tankCrosshair)
    {
        if (!tankDef && tankCrosshair->GetParent() == root)
            root->RemoveChild(tankCrosshair);
        else if (tankDef && tankCrosshair->GetParent() != root)
        {
            root->AddChild(tankCrosshair, true);
            tankCrosshair->SetOwningHud(this);
            tankCrosshair->ApplyVisibilityMask(elementMask, elementMask);
            root->UpdateLayout();
        }
        if (tankDef)
            crosshair = tankCrosshair;
    }
    if (rightMiddleGroup && controls && controls->zoomButton)
    {
        HudButton* zoom = controls->zoomButton;
        if (tankDef && zoom->GetParent() != rightMiddleGroup)
        {
            rightMiddleGroup->AddChild(zoom, true);
            zoom->ApplyVisibilityMask(elementMask, elementMask);
        }
        else if (!tankDef && zoom->GetParent() == rightMiddleGroup)
            rightMiddleGroup->RemoveChild(zoom);
        rightMiddleGroup->FitToChildren();
        rightMiddleGroup->UpdateLayout();
    }
}

void TankHUD::Update()
{
    if (!enabled)
        return;
    // Without an owner the HUD takes the player's object, in whatever view the match has put it.
    if (!owner)
        if (GameMode* mode = GetCurrentGameMode())
            if (GameObject* player = mode->GetPlayerObject(); player && player->IsEnabled())
            {
                const uint32_t view = elementMask;
                SetOwner(player);
                if (root && elementMask != view)
                    ApplyElementMask(view, false);
            }
    // 1. The crosshair and the warnings draw in every configuration but one rendered to a separate target.
    const uint32_t crossPass = RedirectRenderBuffer ? 2u : 4u;
    if (tankCrosshair)
        tankCrosshair->layerFlags = crossPass;
    if (warnings)
        warnings->layerFlags = crossPass;
    // An owner whose weapons came after it was set still gets its main gun bound.
    if (owner && tankCrosshair && !tankCrosshair->weapon && owner->FindWeaponInSlot(0))
        tankCrosshair->SetWeapon(owner->FindWeaponInSlot(0));
    // A maximum of 0 or less has nothing to divide by: the life counts as 0.
    if (lifeBar && owner)
        lifeBar->SetValue(owner->GetMaxLife() > 0.0f ? owner->GetLife() / owner->GetMaxLife() : 0.0f);
    const float step = FrameTime;
    // 3. The scope picture fades in while zoomed and out after, 3 a second.
    scopeFade = zoomed ? std::min(1.0f, scopeFade + 3.0f * step) : std::max(0.0f, scopeFade - 3.0f * step);
    // 7. The tilt is taken as the new level once the count-down runs out.
    if (recalibrateTimer > 0.0f)
    {
        recalibrateTimer -= step;
        if (recalibrateTimer <= 0.0f)
        {
            recalibrateTimer = 0.0f;
            RequestTiltRecalibration();
        }
    }
    if (AreZoomButtonsShown())
    {
        zoomButtonsTimer -= step;
        if (zoomButtonsTimer <= 0.0f)
            HideZoomButtons();
    }
    for (HudWeaponNotice* notice : {&hitIndicator, &hitMarker})
        notice->timeLeft = std::max(0.0f, notice->timeLeft - step);
    checkpointNotice.Update(step);
    UpdateStatusDial();
    // The respawn count-down the rules start shows in the message timer.
    if (respawnText)
    {
        float left = 0.0f;
        respawnText->GetTimes(&left, nullptr);
        if (respawnCountdown > 0.0f && left <= 0.0f)
            respawnText->SetTimes(respawnCountdown, respawnCountdownTotal);
        else if (respawnCountdown <= 0.0f && left > 0.0f)
            respawnText->SetTime(0.0f);
    }
    // The capture bar shows only while a base is being taken.
    if (captureProgress)
    {
        const bool taking = captureProgress->value > 0.0f;
        if (taking && !captureProgress->visible)
            captureProgress->Show();
        else if (!taking && captureProgress->visible)
            captureProgress->Hide();
    }
    // In the tree the arrows age with the tree's update.
    if (damageIndicator && !damageIndicator->GetParent())
        damageIndicator->Update();
    GameHUD::Update();
    GameMode* mode = GetCurrentGameMode();
    if (skullScore && mode && mode->GetPlayerActor() && mode->GetPlayerActor()->GetScore())
        skullScore->SetScore(mode->GetPlayerActor()->GetScore()->GetCountFor(tank_hud_detail::kKillEvent));
    // 11. The skip button shows during a cinematic once the camera's wait before skipping is over.
    if (skipCinematicButton)
    {
        auto* campaign = dynamic_cast<GameModeCampaign*>(mode);
        const bool skippable = (elementMask & TANK_HUD_ELEMENT_CINEMATIC) && campaign && campaign->IsCameraTimerDone();
        if (skippable)
            skipCinematicButton->Show();
        else
            skipCinematicButton->Hide();
        skipCinematicButton->shown = skippable && (skipCinematicButton->visibilityMask & elementMask) != 0;
    }
    // 12. The chat button of a guest's match, unless the player turned chat off.
    if (chatButton && chatButton->visibilityMask != 0)
    {
        const bool chatOff = GetSettings().options.disableOnlineChat;
        if (chatButton->visible)
        {
            if (chatOff)
                chatButton->Hide();
        }
        else if (cameraButton && cameraButton->visible && mode && mode->IsNetworkClient() && !chatOff)
        {
            chatButton->Show();
            chatButton->shown = (chatButton->visibilityMask & elementMask) != 0;
        }
    }
}

bool TankHUD::IsAltView() const
{
    return (elementMask & (TANK_HUD_ELEMENT_SPECTATE | TANK_HUD_ELEMENT_NORMAL_PAD)) != 0;
}

void TankHUD::RefreshElements()
{
    if (!root)
        return;
    // A cinematic or the map view keeps the screen; the default view waits as the one to come back to.
    if (elementMask & (TANK_HUD_ELEMENT_CINEMATIC | TANK_HUD_ELEMENT_MAP_VIEW))
        savedElementMask = GetDefaultElementMask();
    else
        ApplyElementMask(GetDefaultElementMask(), true);
    if (owner && dynamic_cast<AirplaneDef*>(owner->GetDefinition()))
    {
        AirplaneObject* plane = owner->AsAirplane();
        recalibrateTimer = plane && plane->tiltSteering ? tank_hud_detail::kRecalibrateDelay : 0.0f;
    }
}

void TankHUD::SetScores(int first, int second)
{
    scores[0] = first;
    scores[1] = second;
    char text[16];
    char16_t wide[16];
    for (int i = 0; i < 2; ++i)
    {
        HudLabel* label = i == 0 ? blueScore : redScore;
        if (!label)
            continue;
        std::snprintf(text, sizeof(text), "%d", scores[i]);
        int n = 0;
        for (; text[n] != 0 && n < 15; ++n)
            wide[n] = char16_t(text[n]);
        wide[n] = 0;
        label->SetText(wide);
    }
}

void TankHUD::ShowScores(bool show)
{
    scoresShown = show;
    for (HudLabel* label : {blueScore, redScore})
    {
        if (!label)
            continue;
        label->visibilityMask = show ? 0xFFFFFFFFu : 0u;
        label->visible = show;
        label->shown = show;
    }
}

void TankHUD::ApplyUiOffsets()
{
    if (!root)
        return; // nothing is placed before Build
    const Options& options = GetSettings().options;
    // The movable widgets by their offset's place in the settings ("uiOffset_speedDial", 3, is not this HUD's).
    const struct
    {
        HudObject* widget;
        int key;
    } moved[] = {{controls ? controls->fireButtons[1] : nullptr, 0},
                 {controls ? controls->fireButtons[0] : nullptr, 1},
                 {statusDial, 2},
                 {controls ? controls->ammoSelector : nullptr, 4},
                 {lifeBar, 5},
                 {controls ? controls->zoomButton : nullptr, 6},
                 {chatButton, 7},
                 {pauseButton, 8},
                 {controls ? controls->mortarButton : nullptr, 9},
                 {cameraButton, 10},
                 {miniMap, 11},
                 {controls ? controls->mineButton : nullptr, 12},
                 {recordButton, 13},
                 {streamButton, 14}};
    for (const auto& entry : moved)
    {
        HudObject* widget = entry.widget;
        const int i = entry.key;
        if (!widget)
            continue;
        // A value that is not a number (a damaged settings file) counts as no offset.
        const float fx = std::isfinite(options.uiOffsets[i].x) ? options.uiOffsets[i].x : 0.0f;
        const float fy = std::isfinite(options.uiOffsets[i].y) ? options.uiOffsets[i].y : 0.0f;
        widget->offsetX = float(ScreenWidth) * fx;
        widget->offsetY = float(ScreenHeight) * fy;
        widget->UpdateLayout();
        if (HudObject* parent = widget->GetParent())
        {
            parent->FitToChildren();
            parent->UpdateLayout();
        }
        // The minimap may leave the screen, also while its HUD is not yet any mode's or the editor's.
        if (widget != miniMap)
            widget->KeepOnScreen();
    }
}

void TankHUD::ResizeTo(int width, int height)
{
    if (!root)
        return;
    root->SetRect(0, 0, width, height);
    root->UpdateLayout();
    for (HudObject* view : {static_cast<HudObject*>(entityScreen), static_cast<HudObject*>(mapView)})
        if (view)
        {
            view->SetRect(0, 0, width, height);
            view->UpdateLayout();
        }
}

uint32_t TankHUD::GetDefaultElementMask() const
{
    GameMode* mode = GetCurrentGameMode();
    const GameCamera* camera = mode ? mode->GetCamera() : nullptr;
    const bool scope = camera && camera->specialView;
    if (GetSettings().options.controlType == 1)
        return scope ? TANK_HUD_ELEMENT_SCOPE_PAD : TANK_HUD_ELEMENT_NORMAL_PAD;
    return scope ? TANK_HUD_ELEMENT_SCOPE : TANK_HUD_ELEMENT_NORMAL;
}

void TankHUD::OnZoomChanged(bool zoomedNow)
{
    uint32_t mask = elementMask;
    if (zoomedNow)
    {
        if (mask & TANK_HUD_ELEMENT_NORMAL)
            mask = TANK_HUD_ELEMENT_SCOPE;
        else if (mask & TANK_HUD_ELEMENT_NORMAL_PAD)
            mask = TANK_HUD_ELEMENT_SCOPE_PAD;
    }
    else if (mask & TANK_HUD_ELEMENT_SCOPE)
        mask = TANK_HUD_ELEMENT_NORMAL;
    else if (mask & TANK_HUD_ELEMENT_SCOPE_PAD)
        mask = TANK_HUD_ELEMENT_NORMAL_PAD;
    if (mask != elementMask)
        ApplyElementMask(mask, false);
    zoomed = zoomedNow;
}

void TankHUD::ResetZoom()
{
    if (!zoomed)
        return;
    if (elementMask & TANK_HUD_ELEMENT_SCOPE)
        ApplyElementMask(TANK_HUD_ELEMENT_NORMAL, false);
    else if (elementMask & TANK_HUD_ELEMENT_SCOPE_PAD)
        ApplyElementMask(TANK_HUD_ELEMENT_NORMAL_PAD, false);
    zoomed = false;
}

void TankHUD::SaveAndShowElements(uint32_t mask)
{
    if (mask & elementMask)
        return;
    savedElementMask = elementMask;
    ApplyElementMask(mask, true);
}

void TankHUD::RestoreElements()
{
    ApplyElementMask(savedElementMask ? savedElementMask : GetDefaultElementMask(), true);
    savedElementMask = 0;
}

bool TankHUD::AreZoomButtonsShown() const
{
    return zoomButtonsGroup && zoomButtonsGroup->shown && zoomButtonsGroup->visible;
}

void TankHUD::HideZoomButtons()
{
    if (zoomButtonsGroup)
        zoomButtonsGroup->Hide();
}

void TankHUD::ToggleZoomButtons()
{
    if (!zoomButtonsGroup)
        return;
    if (AreZoomButtonsShown())
    {
        HideZoomButtons();
        return;
    }
    if (cameraButton)
    {
        const float s = SpriteScale;
        const float y = cameraButton->absY > float(ScreenHeight) - tank_hud_detail::kZoomButtonsBottomBand * s
                            ? cameraButton->absY - tank_hud_detail::kZoomButtonsAbove * s
                            : cameraButton->absY + float(cameraButton->rectH) + tank_hud_detail::kZoomButtonsBelow * s;
        zoomButtonsGroup->SetPosition(cameraButton->absX, y);
    }
    zoomButtonsGroup->UpdateLayout();
    zoomButtonsGroup->Show();
    zoomButtonsTimer = tank_hud_detail::kZoomButtonsShowTime;
}

void TankHUD::OnObjectRemoved(GameObject* object)
{
    // A removed owner is dropped without changing the view (a spectator's view stays after the death).
    if (owner == object)
    {
        GameHUD::SetOwner(nullptr);
        BindControls(nullptr);
    }
    if (lifeBar && lifeBar->tracked == object)
        lifeBar->tracked = nullptr;
    if (bigMap && bigMap->followed == object)
        bigMap->followed = nullptr;
    AutoAimer* aimer = AutoAimer::GetInstance();
    if (aimer->target == object)
        aimer->target = nullptr;
    if (aimer->lastTarget == object)
        aimer->lastTarget = nullptr;
    if (tankCrosshair)
    {
        tankCrosshair->ForgetObject(object);
        if (tankCrosshair->weapon && tankCrosshair->weapon->GetOwner() == object)
            tankCrosshair->SetWeapon(nullptr);
    }
    if (miniMap && miniMap->followed == object)
        miniMap->followed = nullptr;
    if (directionHelper && directionHelper->target == object)
        directionHelper->SetTarget(nullptr);
    if (statusDial)
        statusDial->ForgetObject(object);
}

void TankHUD::UpdateStatusDial()
{
    TankObject* tank = owner ? owner->AsTank() : nullptr;
    if (!statusDial || !tank)
        return;
    // The dial shows the tank as the camera sees it: hull and turret turned against the camera's yaw.
    GameMode* mode = GetCurrentGameMode();
    const GameCamera* camera = mode ? mode->GetCamera() : nullptr;
    const float cameraYaw = camera ? TankHudMap::CameraYaw(camera->forward.x, camera->forward.z) : 0.0f;
    const Matrix& t = tank->GetTransform();
    const float hullYaw = TankHudMap::CameraYaw(-t.m[8], -t.m[10]);
    statusDial->SetHullAngle(cameraYaw - hullYaw);
    statusDial->SetTurretAngle(cameraYaw - hullYaw - tank->turretAnglesRender.y);
    statusDial->RefreshAccessories();
}

HudObjectGroup* TankHUD::MakeGroup(const char* name, int32_t anchor, int frame, uint32_t mask)
{
    auto* group = new HudObjectGroup(root->sprite, font);
    group->SetName(name);
    group->visibilityMask = mask;
    group->layoutFrame = frame;
    group->currentFrame = -1; // the layout frame is read, not drawn
    root->AddChild(group, true);
    group->SetAnchor(anchor);
    return group;
}

void TankHUD::Place(HudObjectGroup* group, HudObject* widget, const char* name, uint32_t mask)
{
    widget->SetName(name);
    widget->visibilityMask = mask;
    group->AddChild(widget, true);
    widget->SetFrameByName(group->layoutFrame, name);
}

void TankHUD::Build()
{
    using namespace tank_hud_detail;
    // The engine's build (the keyboard) forgets the root, so the old tree is held here and deleted below.
    // The arrows (with their entries), the crosshair, the dial and the control widgets outlive a rebuild: taken
    // out of the old tree before it goes, they are hung into the new one.
    HudObjectGroup* oldRoot = root;
    if (damageIndicator && damageIndicator->GetParent())
        damageIndicator->GetParent()->RemoveChild(damageIndicator);
    if (tankCrosshair && tankCrosshair->GetParent())
        tankCrosshair->GetParent()->RemoveChild(tankCrosshair);
    if (controls)
        controls->DetachAll();
    if (statusDial && statusDial->GetParent())
        statusDial->GetParent()->RemoveChild(statusDial);
    GameHUD::Build();
    CSprite* sheet = GetSprite(HUD_SPRITE_ID, false, false);
    CFont* hudFont = GetFont(HUD_MESSAGE_FONT_ID);
    delete oldRoot;
    root = nullptr;
    teamLabels[0] = teamLabels[1] = nullptr; // they went with the old root
    // A bar never attached, or the buttons that never join the tree, are the HUD's own.
    if (dominationBar && !dominationBar->GetParent())
        delete dominationBar;
    dominationBar = nullptr;
    delete recordButton;
    delete streamButton;
    recordButton = streamButton = nullptr;
    elementMask = GetDefaultElementMask();

    // 2. The root covers the screen.
    root = new HudObjectGroup(sheet, font);
    root->SetName("root");
    root->SetOwningHud(this);
    root->anchorKind = HUD_ANCHOR_NONE;
    root->visibilityMask = 0xFFFFFFFFu;
    root->currentFrame = -1;
    root->SetPosition(0, 0);
    root->SetRect(0, 0, ScreenWidth, ScreenHeight);
    delete viewers;
    viewers = new HEViewerList(this);

    // 3. The marker screen over the whole screen; it takes no touches.
    entityScreen = new HEScreen(sheet, font);
    entityScreen->SetName("hudEntities");
    entityScreen->visibilityMask = 0xFFFFFFFFu;
    entityScreen->enabled = false;
    entityScreen->SetPosition(0, 0);
    entityScreen->SetRect(0, 0, ScreenWidth, ScreenHeight);
    viewers->AddViewer(entityScreen);
    entityViewer = entityScreen;

    // 4. The groups and their widgets.
    rightTopGroup = MakeGroup("right_top", HUD_ANCHOR_TOP_RIGHT, 1, kRightTopMask);
    pauseButton = MakeButton(rightTopGroup, "pause", kPauseAction, kRightTopMask, 0.5f);
    pauseButton->layerFlags = 4;
    pauseButton->Hide();
    // The camera button stays shown: on this platform its distance buttons are the mouse-less way to move the
    // camera, and a resize must find it on the new screen.
    cameraButton = MakeButton(rightTopGroup, "camera", kCameraButtonAction, TANK_HUD_DEFAULT_MASK, 0.0f);
    chatButton = MakeButton(rightTopGroup, "chat0", kChatAction, kRightTopMask, 0.5f);
    chatButton->Hide();
    recordButton = MakeButton(nullptr, "record", kRecordAction, TANK_HUD_DEFAULT_MASK, 0.5f);
    streamButton = MakeButton(nullptr, "stream", kStreamAction, TANK_HUD_DEFAULT_MASK, 0.5f);
    for (HudButton* loose : {recordButton, streamButton})
    {
        loose->SetFrameByName(1, loose->GetName());
        loose->marginX = 0.5f * float(loose->rectW);
        loose->marginY = 0.5f * float(loose->rectH);
        loose->Hide();
    }
    miniMap = new TankHudMap(sheet, font, false);
    Place(rightTopGroup, miniMap, "map", kRightTopMask);
    miniMap->actionId = kMapAction;
    miniMap->currentFrame = TankHudMap::FRAME;
    miniMap->enabled = true;
    miniMap->marginX = -0.15f * float(miniMap->rectW);
    miniMap->marginY = -0.15f * float(miniMap->rectH);
    miniMap->layerFlags = 6;
    rightTopGroup->FitToChildren();

    // The domination bar waits outside the tree until a mode attaches it.
    dominationBar = new HudDominationBar(sheet, hudFont);
    dominationBar->SetName("dominationbar");
    dominationBar->visibilityMask = kRightTopMask;
    dominationBar->SetFrameByName(4, "dominationbar");
    dominationBar->Init();
    dominationBar->layerFlags = 6;

    topCentreGroup = MakeGroup("hcenter_top", HUD_ANCHOR_TOP_MIDDLE, 4, 0xFFFFFFFFu);
    for (int i = 0; i < 2; ++i)
    {
        HudLabel*& label = i == 0 ? blueScore : redScore;
        label = new HudLabel(sheet, hudFont);
        Place(topCentreGroup, label, i == 0 ? "blue_score" : "red_score", 0);
        label->enabled = false;
        label->SetColor(i == 0 ? Color{0, 255, 255, 255} : Color{255, 0, 0, 255});
        label->SetAlignment((i == 0 ? TEXT_RIGHT : 0) | TEXT_CENTER_Y);
        label->visible = false;
    }
    SetScores(scores[0], scores[1]);
    matchTimer = new HUDCounter(sheet, hudFont);
    GameMode* mode = GetCurrentGameMode();
    const bool campaign = mode && mode->GetMatchKind() == kCampaignKind;
    Place(topCentreGroup, matchTimer, campaign ? "time_big" : "time_small", kRespawnTextMask);
    matchTimer->enabled = false;
    matchTimer->layerFlags = 6;
    auto* mainMessage = new HudMessageQueue(sheet, hudFont);
    Place(topCentreGroup, mainMessage, "main_message", 0xFFFFFFFFu);
    mainMessage->layerFlags = 6;
    messageQueue = mainMessage;
    auto* drawer = new HudSpriteDrawer();
    drawer->visibilityMask = TANK_HUD_DEFAULT_MASK;
    root->AddChild(drawer, true);
    spriteDrawer = drawer;
    // The capture progress: a wide thin bar centred under the clock, hidden while nothing is being taken.
    captureProgress = new HudLifeBar(sheet, font);
    captureProgress->SetName("base_takeof_progress");
    captureProgress->visibilityMask = TANK_HUD_DEFAULT_MASK;
    topCentreGroup->AddChild(captureProgress, true);
    {
        const int w = int(kCaptureBarW * SpriteScale), h = int(kCaptureBarH * SpriteScale);
        captureProgress->SetRect(0, -h / 2, w, h);
        captureProgress->SetPosition(-0.5f * float(w), kCaptureBarY * SpriteScale);
    }
    captureProgress->SetValue(0.0f);
    captureProgress->currentFrame = 1;
    captureProgress->Hide();
    topCentreGroup->FitToChildren();

    // Hidden under every view (its mask is 0) until the camera button shows it.
    zoomButtonsGroup = MakeGroup("hcenter_top2", HUD_ANCHOR_NONE, 10, 0);
    zoomButtonsGroup->SetPosition(kZoomButtonsX * SpriteScale, kZoomButtonsY * SpriteScale);
    cameraMinusButton = MakeButton(zoomButtonsGroup, "camMinus", kDistanceUpAction, TANK_HUD_DEFAULT_MASK, 0.5f);
    cameraPlusButton = MakeButton(zoomButtonsGroup, "camPlus", kDistanceDownAction, TANK_HUD_DEFAULT_MASK, 0.5f);
    zoomButtonsGroup->FitToChildren();
    zoomButtonsGroup->Hide();

    BuildControls(sheet); // "right_middle", "left_middle" and the selector in "right_top"

    // The cinematic pause button's group is never shown on this platform.
    leftBottomGroup = MakeGroup("left_bottom", HUD_ANCHOR_BOTTOM_LEFT, 9, kLeftBottomMask);
    leftBottomGroup->visible = false;
    cinematicPauseButton = MakeButton(leftBottomGroup, "pause", kPauseAction, TANK_HUD_ELEMENT_CINEMATIC, 0.5f);
    cinematicPauseButton->Hide();
    leftBottomGroup->FitToChildren();

    leftTopGroup = MakeGroup("left_top", HUD_ANCHOR_TOP_LEFT, 7, 0xFFFFFFFFu);
    lifeBar = new HudLifeBar(sheet, hudFont);
    Place(leftTopGroup, lifeBar, "lifebar", TANK_HUD_DEFAULT_MASK);
    lifeBar->textAlignment = kLifeBarTextCentred;
    lifeBar->textOffset.y = -0.5f * static_cast<float>(lifeBar->rectH);
    lifeBar->layerFlags = 6;
    statusDial->sprite = sheet;
    statusDial->font = font;
    Place(leftTopGroup, statusDial, "tankStatus", TANK_HUD_DEFAULT_MASK);
    statusDial->Init();
    statusDial->actionId = kStatusDialAction;
    statusDial->actionExtra = kStatusDialValue;
    statusDial->marginX = 50.0f * UIScaleX;
    statusDial->marginY = 50.0f * UIScaleY;
    statusDial->enabled = true;
    statusDial->layerFlags = 6;
    auto* console = new HudMessageConsole(sheet, font);
    // The campaign tells its story through the main message line: no console there under any view.
    Place(leftTopGroup, console, "console1", campaign ? 0u : 0xFFFFFFFFu);
    if (campaign)
        console->visible = false;
    console->enabled = false;
    console->layerFlags = 6;
    messageConsole = console;
    skullScore = new HUDSkullScore(sheet, font);
    Place(leftTopGroup, skullScore, "skullScore", kRightMiddleMask);
    skullScore->actionId = kSkullAction;
    skullScore->enabled = true;
    for (const auto& kind : kSkullKinds)
        skullScore->AddSkull(kind[0], kind[1]);
    skullScore->SetDefaultLayout();
    skullScore->Init();
    leftTopGroup->FitToChildren();

    rightBottomGroup = MakeGroup("right_bottom", HUD_ANCHOR_BOTTOM_RIGHT, 3, kLeftBottomMask);
    auto* save = new HudBlinker(sheet);
    Place(rightBottomGroup, save, "save", TANK_HUD_DEFAULT_MASK);
    blinker = save;
    skipCinematicButton = MakeButton(rightBottomGroup, "skipcinematic", kSkipCinematicAction,
                                     TANK_HUD_ELEMENT_CINEMATIC, 0.5f);
    skipCinematicButton->releaseOutsideReports = true;
    skipCinematicButton->Hide();
    rightBottomGroup->FitToChildren();

    bottomCentreGroup = MakeGroup("hcenter_bottom", HUD_ANCHOR_BOTTOM_MIDDLE, 6, kRespawnTextMask);

    // The camera pad and the damage arrows cover the game view round the screen's middle.
    centreGroup = MakeGroup("hcenter_middle", HUD_ANCHOR_CENTER, 5, kRespawnTextMask);
    const int viewW = ScreenWidth, viewH = ScreenHeight; // the game view is the whole window here
    cameraPad = new HudPadTank(sheet, font);
    Place(centreGroup, cameraPad, "camera_control", kRespawnTextMask);
    cameraPad->actionId = kCameraPadAction;
    cameraPad->actionExtra = 0;
    cameraPad->SetRect(-viewW / 2, -viewH / 2, viewW, viewH);
    cameraPad->SetPosition(0, 0);
    damageIndicator->sprite = sheet;
    damageIndicator->font = font;
    damageIndicator->visibilityMask = TANK_HUD_DEFAULT_MASK;
    centreGroup->AddChild(damageIndicator, true);
    damageIndicator->SetRect(-viewW / 2, -viewH / 2, viewW, viewH);
    damageIndicator->SetPosition(0, 0);
    centreGroup->FitToChildren();

    // 5. The root's own widgets.
    tankCrosshair->sprite = sheet;
    tankCrosshair->font = font;
    tankCrosshair->visibilityMask = kCrosshairMask;
    tankCrosshair->layerFlags = RedirectRenderBuffer ? 2 : 4;
    root->AddChild(tankCrosshair, true);
    crosshair = tankCrosshair;
    warnings = new HudWarnings(sheet, font);
    warnings->SetName("warnings");
    warnings->visibilityMask = TANK_HUD_DEFAULT_MASK;
    warnings->layerFlags = tankCrosshair->layerFlags;
    root->AddChild(warnings, true);
    warnings->SetRect(0, 0, ScreenWidth, ScreenHeight);
    directionHelper = new HudDirectionHelper(sheet, font);
    directionHelper->SetName("directionHelper");
    directionHelper->visibilityMask = kDirectionHelperMask;
    root->AddChild(directionHelper, true);
    // The full-screen map view shows only under the map view's element mask.
    mapView = new HEViewerMapView(sheet, font);
    mapView->SetName("hudEntitiesMapView");
    mapView->visibilityMask = TANK_HUD_ELEMENT_MAP_VIEW;
    mapView->anchorKind = HUD_ANCHOR_NONE;
    mapView->enabled = true;
    root->AddChild(mapView, true);
    mapView->SetPosition(0, 0);
    mapView->SetRect(0, 0, ScreenWidth, ScreenHeight);
    mapView->shown = false;
    viewers->AddViewer(mapView);
    viewers->AddViewer(miniMap);
    // The respawn count-down near the screen's bottom, free of the groups.
    respawnText = new HudMessageTimer(sheet, hudFont);
    respawnText->SetName("respawnText");
    respawnText->visibilityMask = kRespawnTextMask;
    respawnText->anchorKind = HUD_ANCHOR_NONE;
    respawnText->enabled = false;
    root->AddChild(respawnText, true);
    respawnText->SetRect(0, 0, int(200.0f * UIScaleX), int(20.0f * UIScaleY));
    respawnText->SetPosition(0.5f * float(ScreenWidth), float(ScreenHeight) - kRespawnTextY * UIScaleY);
    respawnText->SetText(StrMgr::GetTextByIndex(kRespawnTextString));
    root->UpdateLayout();
    root->SetOwningHudRecursive(this);

    // 6. The pads: "dpadA" in the never-shown bottom-left group, "dpadC" (the mortar's aim) over the game view.
    movePad = new HudDpad(sheet, font);
    Place(leftBottomGroup, movePad, "dpadA", kMovePadMask);
    movePad->actionId = kMovePadAction;
    movePad->actionExtra = 0;
    movePad->Init();
    leftBottomGroup->FitToChildren();
    aimPad = new HudDpad(nullptr, font);
    aimPad->SetName("dpadC");
    aimPad->visibilityMask = TANK_HUD_ELEMENT_MORTAR;
    rightBottomGroup->AddChild(aimPad, true);
    aimPad->actionId = kAimPadAction;
    aimPad->actionExtra = 0;
    aimPad->Init();
    aimPad->SetRect(0, 0, viewW, viewH);
    aimPad->SetPosition(-float(viewW), -float(viewH));
    aimPad->deadZoneX = aimPad->deadZoneY = kAimPadDeadZone;
    aimPad->travelW = int(kAimPadTravel * UIScaleX);
    aimPad->travelH = int(kAimPadTravel * UIScaleX);
    rightBottomGroup->FitToChildren();
    dominationBar->SetOwningHud(this);

    // 7. The big map: a square of the screen's height in the middle, hidden under every view (mask 0) and shown
    // only while the map action is held.
    bigMap = new TankHudMap(sheet, font, true);
    bigMap->SetName("bigmap");
    bigMap->visibilityMask = 0;
    bigMap->anchorKind = HUD_ANCHOR_NONE;
    bigMap->actionId = kMapAction;
    bigMap->currentFrame = TankHudMap::FRAME;
    bigMap->enabled = true;
    root->AddChild(bigMap, false);
    bigMap->SetRect(-ScreenHeight / 2, -ScreenHeight / 2, ScreenHeight, ScreenHeight);
    bigMap->SetPosition(0.5f * float(ScreenWidth), 0.5f * float(ScreenHeight));
    viewers->AddViewer(bigMap);
    OrderRoot();

    // 8. Laid out, bound to the HUD, shown under the current view, moved by the player's offsets.
    for (HudObject* widget : {static_cast<HudObject*>(mainMessage), static_cast<HudObject*>(console),
                              static_cast<HudObject*>(save), static_cast<HudObject*>(lifeBar),
                              static_cast<HudObject*>(matchTimer)})
        widget->Init();
    root->UpdateLayout();
    root->SetOwningHudRecursive(this);
    ApplyElementMask(elementMask, true);
    ShowScores(scoresShown);
    ShowScorePanel(scorePanelShown);
    ApplyUiOffsets();
}

void TankHUD::OrderRoot()
{
    // A group draws its children last to first: the first ones are on top.
    HudObject* const order[] = {zoomButtonsGroup, bigMap,           rightTopGroup,    spriteDrawer,   topCentreGroup,
                                rightMiddleGroup, leftMiddleGroup,  leftBottomGroup,  leftTopGroup,   rightBottomGroup,
                                bottomCentreGroup, centreGroup,     tankCrosshair,    warnings,       directionHelper,
                                mapView,          respawnText,      entityScreen};
    for (HudObject* child : order)
        if (child && child->GetParent() == root)
            root->RemoveChild(child);
    // Whatever else a mode hung into the root (team labels) stays after the listed ones.
    Array<HudObject*> rest;
    while (root->GetChildCount() > 0)
    {
        HudObject* child = root->GetChild(0);
        rest.Add(child);
        root->RemoveChild(child);
    }
    for (HudObject* child : order)
        if (child)
            root->AddChild(child, true);
    for (HudObject* child : rest)
        root->AddChild(child, true);
}

HudButton* TankHUD::MakeButton(HudObjectGroup* group, const char* name, int action, uint32_t mask, float margin)
{
    CSprite* sheet = root ? root->sprite : nullptr;
    auto* button = new HudButton(sheet, font);
    if (group)
        Place(group, button, name, mask);
    else
    {
        button->SetName(name);
        button->visibilityMask = mask;
    }
    button->actionId = action;
    button->marginX = margin * float(button->rectW);
    button->marginY = margin * float(button->rectH);
    return button;
}

HudDominationBar* TankHUD::AttachWidget(int mode)
{
    if (!dominationBar || !topCentreGroup)
        return dominationBar;
    if (dominationBar->GetParent() == topCentreGroup)
        return dominationBar;
    dominationBar->SetMode(mode);
    topCentreGroup->AddChild(dominationBar, true);
    dominationBar->SetFrameByName(4, "dominationbar");
    dominationBar->SetOwningHud(this);
    dominationBar->ApplyVisibilityMask(elementMask, elementMask);
    topCentreGroup->UpdateLayout();
    return dominationBar;
}

void TankHUD::DetachWidget()
{
    if (dominationBar && topCentreGroup && dominationBar->GetParent() == topCentreGroup)
        topCentreGroup->RemoveChild(dominationBar);
}

bool TankHUD::IsDominationBarAttached() const
{
    return dominationBar && topCentreGroup && dominationBar->GetParent() == topCentreGroup;
}

void TankHUD::SetTeamLabels(const char16_t* own, const char16_t* other)
{
    if (!root)
        return;
    for (int i = 0; i < 2; ++i)
    {
        if (!teamLabels[i])
        {
            teamLabels[i] = new HudTeamLabel(root->sprite, GetFont(HUD_MESSAGE_FONT_ID));
            teamLabels[i]->SetName(i == 0 ? "team_label0" : "team_label1");
            teamLabels[i]->visibilityMask = TANK_HUD_DEFAULT_MASK;
            teamLabels[i]->playerSide = i == 0;
            const int w = int(56.0f * UIScaleX), h = int(30.0f * UIScaleY);
            teamLabels[i]->SetPosition(0.5f * float(ScreenWidth) + (i == 0 ? -1.5f : 0.5f) * float(w), 8.0f * UIScaleY);
            teamLabels[i]->SetRect(0, 0, w, h);
            root->AddChild(teamLabels[i], true);
        }
        teamLabels[i]->SetText(i == 0 ? own : other);
    }
}
