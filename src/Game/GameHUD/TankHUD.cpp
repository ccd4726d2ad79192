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

#include <algorithm>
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
constexpr int kKillEvent = 5; // the scoring event the skulls count
// The skull kinds, largest worth first: (worth, frame of the HUD sheet).
constexpr int kSkullKinds[3][2] = {{50, 197}, {10, 196}, {1, 195}};
constexpr int kMainMessageFont = 2;
constexpr int kLifeBarTextCentred = 5;
constexpr uint32_t kMapViewMask = 0x20;
constexpr float kDominationBarY = 100.0f; // times the UI scale
constexpr int kStatusDialAction = 33;
constexpr int kStatusDialValue = 5;
constexpr float kRespawnTextY = 60.0f; // above the screen's bottom, times the UI scale

// The minimaps ("map") of any HUD stay where the player put them.
bool IsMinimap(const HudObject* object)
{
    return object && dynamic_cast<const HudMap*>(object) && std::strcmp(object->GetName(), "map") == 0;
}
} // namespace tank_hud_detail

TankHUD::TankHUD()
{
    keyboard = CreateKeyboard(nullptr, font);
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
    if (keyboard)
        keyboard->Show();
}

void TankHUD::HideKeyboard()
{
    if (keyboard)
        keyboard->Hide();
}

void TankHUD::ToggleKeyboard()
{
    if (!keyboard)
        return;
    if (keyboard->visible)
        HideKeyboard();
    else
        ShowKeyboard();
}

void TankHUD::SetOwner(GameObject* object)
{
    GameHUD::SetOwner(object);
    // The crosshair follows the owner's slot-0 weapon, its main gun.
    if (tankCrosshair)
        tankCrosshair->SetWeapon(object && object->GetWeapons().Length() > 0 ? object->GetWeapons()[0] : nullptr);
    if (miniMap)
        miniMap->followed = object;
    if (lifeBar && object)
        lifeBar->SetMaximum(object->GetMaxLife());
    BindControls(object);
}

void TankHUD::Update()
{
    if (!owner)
        if (GameMode* mode = GetCurrentGameMode())
            if (GameObject* player = mode->GetPlayerObject(); player && player->IsEnabled())
                SetOwner(player);
    // An owner whose weapons came after it was set still gets its main gun bound.
    if (owner && tankCrosshair && !tankCrosshair->weapon && owner->GetWeapons().Length() > 0)
        tankCrosshair->SetWeapon(owner->GetWeapons()[0]);
    // A maximum of 0 or less has nothing to divide by: the life counts as 0.
    if (lifeBar && owner)
        lifeBar->SetValue(owner->GetMaxLife() > 0.0f ? owner->GetLife() / owner->GetMaxLife() : 0.0f);
    if (AreZoomButtonsShown())
    {
        zoomButtonsTimer -= FrameTime;
        if (zoomButtonsTimer <= 0.0f)
            HideZoomButtons();
    }
    for (HudWeaponNotice* notice : {&hitIndicator, &hitMarker})
        notice->timeLeft = std::max(0.0f, notice->timeLeft - FrameTime);
    checkpointNotice.Update(FrameTime);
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
    // In the tree the arrows age with the tree's update.
    if (damageIndicator && !damageIndicator->GetParent())
        damageIndicator->Update();
    GameHUD::Update();
    GameMode* mode = GetCurrentGameMode();
    if (skullScore && mode && mode->GetPlayerActor() && mode->GetPlayerActor()->GetScore())
        skullScore->SetScore(mode->GetPlayerActor()->GetScore()->GetCount(tank_hud_detail::kKillEvent));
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
    if (owner == object)
        SetOwner(nullptr);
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
    // The engine's build (the keyboard) forgets the root, so the old tree is held here and deleted below.
    // The arrows (with their entries) and the crosshair outlive a rebuild: taken out of the old tree before
    // it goes, they are hung into the new one.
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
    delete oldRoot;
    root = nullptr;
    dominationBar = nullptr; // both went with the old root
    teamLabels[0] = teamLabels[1] = nullptr;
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

    entityScreen = new HEScreen(sheet, font);
    entityScreen->SetName("hudEntities");
    entityScreen->visibilityMask = 0xFFFFFFFFu;
    entityScreen->SetPosition(0, 0);
    entityScreen->SetRect(0, 0, ScreenWidth, ScreenHeight);
    viewers->AddViewer(entityScreen);
    entityViewer = entityScreen;

    // The full-screen map view shows only under the map view's element mask.
    mapView = new HEViewerMapView(sheet, font);
    mapView->SetName("hudEntitiesMapView");
    mapView->visibilityMask = tank_hud_detail::kMapViewMask;
    mapView->SetPosition(0, 0);
    mapView->SetRect(0, 0, ScreenWidth, ScreenHeight);
    viewers->AddViewer(mapView);

    rightTopGroup = MakeGroup("right_top", HUD_ANCHOR_TOP_RIGHT, 1, 0xFFFF7FFFu);
    miniMap = new TankHudMap(sheet, font, false);
    Place(rightTopGroup, miniMap, "map", 0xFFFF7FFFu);
    miniMap->currentFrame = TankHudMap::FRAME;
    miniMap->enabled = true;
    miniMap->marginX = -0.15f * miniMap->rectW;
    miniMap->marginY = -0.15f * miniMap->rectH;
    pauseButton = new HudButton(sheet, font);
    Place(rightTopGroup, pauseButton, "pause", 0xFFFF7FFFu);
    pauseButton->actionId = tank_hud_detail::kPauseAction;
    pauseButton->marginX = 0.5f * pauseButton->rectW;
    pauseButton->marginY = 0.5f * pauseButton->rectH;
    pauseButton->layerFlags = 4;
    pauseButton->shown = false;
    cameraButton = new HudButton(sheet, font);
    Place(rightTopGroup, cameraButton, "camera", TANK_HUD_DEFAULT_MASK);
    cameraButton->actionId = tank_hud_detail::kCameraButtonAction;
    chatButton = new HudButton(sheet, font);
    Place(rightTopGroup, chatButton, "chat0", 0xFFFF7FFFu);
    chatButton->actionId = tank_hud_detail::kChatAction;
    chatButton->marginX = 0.5f * chatButton->rectW;
    chatButton->marginY = 0.5f * chatButton->rectH;
    chatButton->shown = false;
    rightTopGroup->FitToChildren();

    topCentreGroup = MakeGroup("hcenter_top", HUD_ANCHOR_TOP_MIDDLE, 4, 0xFFFFFFFFu);
    matchTimer = new HUDCounter(sheet, GetFont(tank_hud_detail::kMainMessageFont));
    GameMode* mode = GetCurrentGameMode();
    Place(topCentreGroup, matchTimer, mode && mode->GetMatchKind() == tank_hud_detail::kCampaignKind ? "time_big"
                                                                                                     : "time_small",
          0xFFFF7FDFu);
    matchTimer->enabled = false;
    matchTimer->layerFlags = 6;
    auto* mainMessage = new HudMessageQueue(sheet, GetFont(tank_hud_detail::kMainMessageFont));
    Place(topCentreGroup, mainMessage, "main_message", 0xFFFFFFFFu);
    messageQueue = mainMessage;
    topCentreGroup->FitToChildren();

    // Hidden under every view (its mask is 0) until the camera button shows it.
    zoomButtonsGroup = MakeGroup("hcenter_top2", HUD_ANCHOR_NONE, 10, 0);
    zoomButtonsGroup->SetPosition(tank_hud_detail::kZoomButtonsX * SpriteScale, tank_hud_detail::kZoomButtonsY * SpriteScale);
    cameraMinusButton = new HudButton(sheet, font);
    Place(zoomButtonsGroup, cameraMinusButton, "camMinus", TANK_HUD_DEFAULT_MASK);
    cameraMinusButton->actionId = tank_hud_detail::kDistanceUpAction;
    cameraPlusButton = new HudButton(sheet, font);
    Place(zoomButtonsGroup, cameraPlusButton, "camPlus", TANK_HUD_DEFAULT_MASK);
    cameraPlusButton->actionId = tank_hud_detail::kDistanceDownAction;
    for (HudButton* button : {cameraMinusButton, cameraPlusButton})
    {
        button->marginX = 0.5f * float(button->rectW);
        button->marginY = 0.5f * float(button->rectH);
    }
    zoomButtonsGroup->FitToChildren();

    leftTopGroup = MakeGroup("left_top", HUD_ANCHOR_TOP_LEFT, 7, 0xFFFFFFFFu);
    auto* console = new HudMessageConsole(sheet, font);
    Place(leftTopGroup, console, "console1", 0xFFFFFFFFu);
    console->enabled = false;
    messageConsole = console;
    lifeBar = new HudLifeBar(sheet, GetFont(tank_hud_detail::kMainMessageFont));
    Place(leftTopGroup, lifeBar, "lifebar", TANK_HUD_DEFAULT_MASK);
    lifeBar->textAlignment = tank_hud_detail::kLifeBarTextCentred;
    lifeBar->textOffset.y = -0.5f * static_cast<float>(lifeBar->rectH);
    lifeBar->layerFlags = 6;
    skullScore = new HUDSkullScore(sheet, font);
    Place(leftTopGroup, skullScore, "skullScore", 0xFFFF79DFu);
    skullScore->actionId = tank_hud_detail::kSkullAction;
    for (const auto& kind : tank_hud_detail::kSkullKinds)
        skullScore->AddSkull(kind[0], kind[1]);
    skullScore->SetDefaultLayout();
    statusDial->sprite = sheet;
    statusDial->font = font;
    Place(leftTopGroup, statusDial, "tankStatus", TANK_HUD_DEFAULT_MASK);
    statusDial->actionId = tank_hud_detail::kStatusDialAction;
    statusDial->actionExtra = tank_hud_detail::kStatusDialValue;
    statusDial->marginX = 50.0f * SpriteScale;
    statusDial->marginY = 50.0f * SpriteScale;
    statusDial->enabled = true;
    statusDial->layerFlags = 6;
    leftTopGroup->FitToChildren();

    rightBottomGroup = MakeGroup("right_bottom", HUD_ANCHOR_BOTTOM_RIGHT, 3, 0xFFFFFDDFu);
    auto* save = new HudBlinker(sheet);
    Place(rightBottomGroup, save, "save", TANK_HUD_DEFAULT_MASK);
    blinker = save;
    rightBottomGroup->FitToChildren();

    // The damage arrows circle the middle of the game view.
    centreGroup = MakeGroup("hcenter_middle", HUD_ANCHOR_CENTER, 5, 0xFFFF7FDFu);
    damageIndicator->sprite = sheet;
    damageIndicator->font = font;
    damageIndicator->visibilityMask = TANK_HUD_DEFAULT_MASK;
    centreGroup->AddChild(damageIndicator, true);
    damageIndicator->SetRect(-ScreenWidth / 2, -ScreenHeight / 2, ScreenWidth, ScreenHeight);
    damageIndicator->SetPosition(0, 0);
    // The camera pad takes what the other widgets leave: last in its group, over the whole game view.
    cameraPad = new HudPadTank(sheet, font);
    cameraPad->SetName("camera_control");
    cameraPad->visibilityMask = TANK_HUD_DEFAULT_MASK;
    centreGroup->AddChild(cameraPad, true);
    cameraPad->SetRect(-ScreenWidth / 2, -ScreenHeight / 2, ScreenWidth, ScreenHeight);
    cameraPad->SetPosition(0, 0);

    // The respawn count-down near the screen's bottom, free of the groups.
    respawnText = new HudMessageTimer(sheet, GetFont(tank_hud_detail::kMainMessageFont));
    respawnText->SetName("respawnText");
    respawnText->visibilityMask = 0xFFFF7FDFu;
    respawnText->anchorKind = HUD_ANCHOR_NONE;
    respawnText->enabled = false;
    root->AddChild(respawnText, true);
    respawnText->SetRect(0, 0, int(200.0f * UIScaleX), int(20.0f * UIScaleY));
    respawnText->SetPosition(0.5f * float(ScreenWidth), float(ScreenHeight) - tank_hud_detail::kRespawnTextY * UIScaleY);

    // Hidden in both scope views.
    directionHelper = new HudDirectionHelper(sheet, font);
    directionHelper->SetName("directionHelper");
    directionHelper->visibilityMask = 0xFFFF7DCBu;
    root->AddChild(directionHelper, true);

    warnings = new HudWarnings(sheet, font);
    warnings->SetName("warnings");
    warnings->visibilityMask = TANK_HUD_DEFAULT_MASK;
    root->AddChild(warnings, true);
    warnings->SetRect(0, 0, ScreenWidth, ScreenHeight);

    tankCrosshair->sprite = sheet;
    tankCrosshair->font = font;
    tankCrosshair->visibilityMask = 0xFFFF75DFu;
    root->AddChild(tankCrosshair, true);
    crosshair = tankCrosshair;

    auto* drawer = new HudSpriteDrawer();
    drawer->visibilityMask = TANK_HUD_DEFAULT_MASK;
    root->AddChild(drawer, false);
    spriteDrawer = drawer;

    // The top-right group ends up first (drawn last, on top) and the marker viewer last.
    root->RemoveChild(rightTopGroup);
    root->AddChild(rightTopGroup, false);
    root->AddChild(entityScreen, true);
    root->AddChild(mapView, true);
    viewers->AddViewer(miniMap);
    // The big map: a square of the screen's height in the middle, hidden under every view (mask 0) and shown
    // only while the map action is held; first in the root, so drawn over the rest.
    bigMap = new TankHudMap(sheet, font, true);
    bigMap->SetName("bigmap");
    bigMap->visibilityMask = 0;
    bigMap->anchorKind = HUD_ANCHOR_NONE;
    bigMap->currentFrame = TankHudMap::FRAME;
    bigMap->enabled = true;
    root->AddChild(bigMap, false);
    bigMap->SetRect(-ScreenHeight / 2, -ScreenHeight / 2, ScreenHeight, ScreenHeight);
    bigMap->SetPosition(0.5f * float(ScreenWidth), 0.5f * float(ScreenHeight));
    viewers->AddViewer(bigMap);
    root->RemoveChild(zoomButtonsGroup);
    root->AddChild(zoomButtonsGroup, false);

    BuildControls(sheet);
    for (HudObject* widget : {static_cast<HudObject*>(mainMessage), static_cast<HudObject*>(console),
                              static_cast<HudObject*>(save), static_cast<HudObject*>(lifeBar),
                              static_cast<HudObject*>(matchTimer), static_cast<HudObject*>(skullScore),
                              static_cast<HudObject*>(statusDial)})
        widget->Init();
    root->UpdateLayout();
    root->SetOwningHudRecursive(this);
    ApplyElementMask(TANK_HUD_ELEMENT_NORMAL, true);
    ShowScorePanel(scorePanelShown);
}

HudDominationBar* TankHUD::AttachWidget(int mode)
{
    if (!root)
        return nullptr;
    if (!dominationBar)
    {
        dominationBar = new HudDominationBar(root->sprite, GetFont(tank_hud_detail::kMainMessageFont));
        dominationBar->SetName("domination");
        dominationBar->visibilityMask = TANK_HUD_DEFAULT_MASK;
        dominationBar->anchorKind = HUD_ANCHOR_NONE;
        root->AddChild(dominationBar, true);
        // Centred under the match clock and the main message.
        dominationBar->SetPosition(0.5f * float(ScreenWidth), tank_hud_detail::kDominationBarY * UIScaleY);
    }
    dominationBar->SetMode(mode);
    return dominationBar;
}

void TankHUD::SetTeamLabels(const char16_t* own, const char16_t* other)
{
    if (!root)
        return;
    for (int i = 0; i < 2; ++i)
    {
        if (!teamLabels[i])
        {
            teamLabels[i] = new HudTeamLabel(root->sprite, GetFont(tank_hud_detail::kMainMessageFont));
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
