#pragma once
// The game's tank HUD: the match HUD of every mode of the game layer. Build lays its widgets out from the
// named layout frames 1..10 of the HUD sheet (sprite 5) into ten screen-anchored groups ("right_top",
// "hcenter_top", "hcenter_top2", "right_middle", "left_middle", "left_bottom", "left_top", "right_bottom",
// "hcenter_bottom", "hcenter_middle"), then hangs the crosshair "cross1", the warnings, the objective arrow,
// the map view, the respawn count-down and the on-screen marker viewer "hudEntities" under the root. One
// element mask (one view at a time) decides what shows. The chat keyboard (HudKeyboard) lives beside the tree:
// while it is open the player types a chat message, typed characters go to it and the game's dispatcher posts
// nothing.
#include "Game/GameHUD/HudControlWidgets.h"
#include "Game/GameHUD/HudCrosshairTank.h"
#include "Game/GameHUD/HudDamageIndicator.h"
#include "Game/GameHUD/HudKeyboard.h"
#include "Game/GameHUD/TankHudMap.h"
#include "Game/GameHUD/TankStatusHudDial.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameHUD/HudObject.h"

#include <cstdint>
#include <string>

class HEScreen;
class HEViewerMapView;
class HUDCounter;
class HUDSkullScore;
class HudButton;
class HudLifeBar;
class HudDirectionHelper;
class HudMessageTimer;
class HudPadTank;
class HudWarnings;
class Weapon;

// The notice a mission's checkpoint starts: shown for displayTime seconds (elapsed counts up), its value
// starting from where it stood.
struct HudCheckpointNotice
{
    float displayTime = 0.0f; // seconds
    float elapsed = 0.0f;     // seconds
    bool shown = false;
    float startValue = 0.0f;
    float value = 0.0f;
    // Shown for seconds from now, starting from the current value.
    void Start(float seconds)
    {
        displayTime = seconds;
        elapsed = 0.0f;
        shown = true;
        startValue = value;
    }
    // Ages a shown notice by the step; it hides once its time has run out.
    void Update(float step)
    {
        if (!shown)
            return;
        elapsed += step;
        if (elapsed >= displayTime)
            shown = false;
    }
};

// A notice the match gives the HUD about a weapon's hit: which weapon, how many so far, and how long the
// last one stays shown. The hit indicator and the hit marker are told of the weapons that hit.
struct HudWeaponNotice
{
    static constexpr float SHOW_TIME = 1.0f; // seconds
    void Notify(const Weapon* by)
    {
        weapon = by;
        ++count;
        timeLeft = SHOW_TIME;
    }
    const Weapon* weapon = nullptr; // a key only, never dereferenced
    int count = 0;
    float timeLeft = 0.0f;
};

// Element bits of the tank HUD's views: the normal and the zoomed (scope) view, each in a form for control type
// 1 (the vector pad) and one for every other control type.
constexpr uint32_t TANK_HUD_ELEMENT_NORMAL = 0x0001;
constexpr uint32_t TANK_HUD_ELEMENT_SCOPE = 0x0004;
constexpr uint32_t TANK_HUD_ELEMENT_NORMAL_PAD = 0x0008;
constexpr uint32_t TANK_HUD_ELEMENT_SCOPE_PAD = 0x0010;
constexpr uint32_t TANK_HUD_ELEMENT_MAP_VIEW = 0x0020;
constexpr uint32_t TANK_HUD_ELEMENT_RESPAWN = 0x0200;   // while the player's object waits to respawn
constexpr uint32_t TANK_HUD_ELEMENT_SPECTATE = 0x0400;  // a last-man-standing player watching after death
constexpr uint32_t TANK_HUD_ELEMENT_MORTAR = 0x0800; // while the mortar is aimed
constexpr uint32_t TANK_HUD_ELEMENT_CINEMATIC = 0x8000; // while the camera plays a cinematic
// The visibility mask new widgets of the tank HUD get: every bit but the map view, respawn wait and cinematic.
constexpr uint32_t TANK_HUD_DEFAULT_MASK = 0xFFFF7DDFu;

class HudDominationBar;
class HudTeamLabel;
class HudLabel;
class HudDpad;

// Where the scope overlay sits along one axis: the turret's lead over the camera (radians, wrapped) moves it
// 1500 / 2pi pixels a radian from the centred place (-margin), kept between -2 margin and 0 so the picture,
// 1.05 times the screen, always covers it.
float ScopeOverlayOffset(float angleDifference, float margin);

// What a guest's match shows of its ping to the host (pingMs -1 outside one): the number from 0 ms, the lag
// warning only above 300 ms.
struct PingDisplay
{
    bool number = false;
    bool lagWarning = false;
};
PingDisplay PingDisplayFor(int pingMs);

// The HUD's debug text (GameHUD::SetDebugInfo on): the build's name, "gear %f", "rpm %f" and "%f(km/h)" from a
// speed in metres per second, top line first; drawn at the lower left.
struct TankHudDebugText
{
    char lines[4][96] = {};
};
TankHudDebugText TankHudDebugLines(const char* build, float gear, float rpm, float metresPerSecond);

class TankHUD : public GameHUD
{
public:
    // Makes the chat keyboard and the crosshair (owned until Build puts the crosshair into the tree); the
    // minimaps of the running match HUD, of the menu mode's test-drive HUD and of the HUD layout editor's HUD
    // are left where the player put them by KeepOnScreen.
    TankHUD();
    ~TankHUD() override;

    void Build() override;
    // The minimap follows the owner; the default view comes back; the crosshair, "fire1", "zoom" and "fire1m"
    // stand where the owner's weapons and definition want them.
    void SetOwner(GameObject* object) override;
    // Without an owner the HUD takes the player's object while it is enabled.
    void Update() override;
    // The scope overlay, the film grain, the tree, the ping and the lag warning of a guest's match.
    void Render() override;
    // The damage arrows' and the objective arrow's overlay pass.
    void RenderOverlay() override;
    GameHUD* AsDerivedHud() override { return this; }
    void OnObjectRemoved(GameObject* object) override;
    // The root, the marker screen and the map view cover the new screen and are laid out again.
    void ResizeTo(int width, int height) override;
    // The control scheme changed or the object respawned: the default view (a cinematic or map view in force
    // only gets it as the view to come back to); a tilt-steered airplane recalibrates in five seconds.
    void RefreshElements() override;
    // The spectating view or the pad's normal view.
    virtual bool IsAltView() const;
    bool IsMapViewMaskShown() const { return (elementMask & TANK_HUD_ELEMENT_MAP_VIEW) != 0; }
    // Moves the movable widgets by the player's "uiOffset_*" fractions of the screen and back onto it (the
    // minimap may leave it). Nothing before Build; a value that is not a number counts as 0.
    void ApplyUiOffsets();
    // Writes both numbers into the score labels ("blue_score" the first); ShowScores shows or hides both
    // under every view.
    void SetScores(int first, int second);
    void ShowScores(bool show);
    int GetScore(int index) const { return index == 0 || index == 1 ? scores[index] : 0; }
    bool AreScoresShown() const { return scoresShown; }
    // The domination bar out of its group again (kept).
    void DetachWidget();
    bool IsDominationBarAttached() const;
    // The scope picture over the screen, turned with the turret against the camera.
    void DrawScopeOverlay();
    // The debug text of the owner tank at the lower left (while the debug-information flag is on).
    void DrawDebugInfo();
    // Every object of the tree as "name x y w h mask shown visible" lines, depth first (the console's
    // "hudtree").
    void DescribeTree(std::string& out) const;

    bool IsChatKeyboardOpen() const override { return keyboard && keyboard->visible; }
    // The chat keyboard takes a touch before the tree; a release also ends the auto-aimer's last target, even
    // while the HUD is disabled.
    bool OnTouchDown(int touchId, int x, int y) override;
    bool OnTouchUp(int touchId, int x, int y) override;
    bool OnTouchMove(int touchId, int x, int y) override;
    void OnChatKeyboardChar(int c) override;
    virtual void ShowKeyboard();
    virtual void HideKeyboard();
    virtual void ToggleKeyboard();
    IHudCrosshair* GetTankCrosshair() override { return tankCrosshair; }

    HudKeyboard* GetKeyboard() const { return static_cast<HudKeyboard*>(keyboard); }

    HudObjectGroup* rightTopGroup = nullptr;
    HudObjectGroup* topCentreGroup = nullptr;
    HudObjectGroup* leftTopGroup = nullptr;
    HudObjectGroup* rightBottomGroup = nullptr;
    HudObjectGroup* centreGroup = nullptr;
    HudObjectGroup* zoomButtonsGroup = nullptr; // "hcenter_top2", the camera distance buttons
    TankHudMap* miniMap = nullptr; // "map", the minimap of the top-right group
    TankHudMap* bigMap = nullptr;  // "bigmap", over half the screen while the map action is held
    HudMessageTimer* respawnText = nullptr; // "respawnText", the respawn count-down
    HudWarnings* warnings = nullptr;        // "warnings", fire, stealth, under fire, drowning
    HudPadTank* cameraPad = nullptr;        // "camera_control", the camera drag pad over the game view
    HudDirectionHelper* directionHelper = nullptr; // "directionHelper", the arrow toward an objective
    HudButton* pauseButton = nullptr;
    HEScreen* entityScreen = nullptr;
    HEViewerMapView* mapView = nullptr; // "hudEntitiesMapView", the full-screen map (element mask 0x20)
    HudCrosshairTank* tankCrosshair = nullptr; // "cross1"
    HudLifeBar* lifeBar = nullptr;             // "lifebar", the owner's life
    HUDCounter* matchTimer = nullptr;          // "time_small" ("time_big" in the campaign)
    HudButton* chatButton = nullptr;           // "chat0", posts the chat action; hidden until a guest's match
    HudButton* cameraButton = nullptr;         // "camera", posts 90: the distance buttons come and go
    HudButton* cameraMinusButton = nullptr;    // "camMinus", posts 37 (the camera farther)
    HudButton* cameraPlusButton = nullptr;     // "camPlus", posts 38 (the camera nearer)
    HUDSkullScore* skullScore = nullptr;       // "skullScore", the player's kills
    // "tankStatus": the followed tank's parts, hits and attackers; made with the HUD and kept over rebuilds
    // (the tank's hit record holds it), the tree's once built.
    TankStatusHudDial* statusDial = nullptr;
    TankHudControls* controls = nullptr;       // fire, zoom, mortar, mine buttons and the ammunition selector
    HudObjectGroup* rightMiddleGroup = nullptr; // "right_middle": the fire, zoom, mine and mortar buttons
    HudObjectGroup* leftMiddleGroup = nullptr;  // "left_middle": "fire1m" (the group is never shown)
    HudObjectGroup* leftBottomGroup = nullptr;  // "left_bottom": the cinematic "pause" and "dpadA" (never shown)
    HudObjectGroup* bottomCentreGroup = nullptr; // "hcenter_bottom", empty
    HudButton* recordButton = nullptr;         // "record", placed and offset, never in the tree (owned)
    HudButton* streamButton = nullptr;         // "stream", as "record"
    HudButton* cinematicPauseButton = nullptr; // the "pause" of "left_bottom"
    HudButton* skipCinematicButton = nullptr;  // "skipcinematic", shown once a cinematic may be skipped
    HudLifeBar* captureProgress = nullptr;     // "base_takeof_progress", hidden while at 0
    HudLabel* blueScore = nullptr;             // "blue_score", the player's side's score
    HudLabel* redScore = nullptr;              // "red_score"
    HudDpad* movePad = nullptr;                // "dpadA"
    HudDpad* aimPad = nullptr;                 // "dpadC", the mortar aiming pad over the game view (not drawn)
    float scopeFade = 0.0f;                    // the scope overlay's opacity, 0..1, 3 a second toward zoomed
    float recalibrateTimer = 0.0f;             // seconds before the tilt is taken as the new level, 0 idle
    HudDamageIndicator* damageIndicator = nullptr; // arrows toward the owner's attackers; the tree's once built
    HudWeaponNotice hitIndicator;              // the owner was hit (with or without damage)
    HudWeaponNotice hitMarker;                 // the owner's shot hit something
    HudCheckpointNotice checkpointNotice;      // started by a mission script's checkpoint
    // The domination bar set to the mode (0 bases, 1 hill) and hung under the match clock on the first call;
    // later calls leave bar and mode as they are.
    HudDominationBar* AttachWidget(int mode);
    HudDominationBar* dominationBar = nullptr; // made by Build; in "hcenter_top" once attached, else owned
    // The two kill labels of the team modes, made on the first call: the player's side's text, then the other.
    void SetTeamLabels(const char16_t* own, const char16_t* other);
    HudTeamLabel* teamLabels[2] = {nullptr, nullptr}; // in the root once made
    // The entity screen marks the object as just hit; nothing without the screen.
    void ForwardToEntityScreen(GameObject* object);

    // --- hit feedback ---
    // The match's impact handling tells the HUD: the owner took a hit from the weapon (an arrow toward its
    // owner), a hit on the owner was shown (the hit indicator), the player's shot hit the object (the hit
    // marker and the entity screen's mark).
    void OnDamageIndicator(Weapon* weapon);
    void OnHitIndicator(Weapon* weapon) { hitIndicator.Notify(weapon); }
    void MarkEntityHit(GameObject* object, const Weapon* by = nullptr);

    // --- zoom and views ---
    // The camera entered (true) or left the zoomed view: the normal view's mask becomes the scope view's and
    // back; any other view (respawn wait, mortar, cinematic, map) stays, and only the flag changes.
    void OnZoomChanged(bool zoomedNow);
    // Leaves the scope view without the camera (a cinematic took over).
    void ResetZoom();
    // Shows another view and keeps the present one to come back to; nothing when the view already shows.
    void SaveAndShowElements(uint32_t mask);
    // The kept view again, or the default one when none was kept.
    void RestoreElements();
    // 0x10 or 0x08 for control type 1, zoomed or not; 0x04 or 0x01 for the others.
    uint32_t GetDefaultElementMask() const;
    bool zoomed = false;
    uint32_t savedElementMask = 0;
    // The respawn count-down: seconds left and the wait it started from (both 0 when none is running).
    float respawnCountdown = 0.0f;
    float respawnCountdownTotal = 0.0f;
    // Seconds left before the camera's distance buttons hide again; showing them and the camera's hull-view
    // and distance actions set it to 5, and the HUD's step counts it down while the buttons show.
    float zoomButtonsTimer = 0.0f;
    // Action 90 (the camera button, released): shown buttons hide; hidden ones appear beside the camera
    // button (above it near the screen's bottom, else below it) for five seconds.
    virtual void ToggleZoomButtons();
    void HideZoomButtons();
    bool AreZoomButtonsShown() const;
    // The big map, shown while action 64 is held (the layout has no score panel of its own).
    bool scorePanelShown = false;
    void ShowScorePanel(bool shown);

protected:
    HudObject* CreateKeyboard(CSprite* sprite, CFont* font) override;
    void DrawKeyboardOnTop() override;

private:
    // The root's children in their drawing order (the first on top).
    void OrderRoot();
    // A button of the group placed from its layout frame (none: named only), posting the action, with touch
    // margins of that fraction of its size.
    HudButton* MakeButton(HudObjectGroup* group, const char* name, int action, uint32_t mask, float margin);
    int scores[2] = {0, 0};  // kept over a rebuild
    bool scoresShown = false;
    // The control widgets hung into their groups ("right_middle", "left_middle", the selector in "right_top").
    void BuildControls(CSprite* sheet);
    // The owner's weapons decide the selector's entries and which fire buttons stand in their groups.
    void BindControls(GameObject* object);
    // A group of the root at the anchor, laid out from its layout frame, with that visibility mask.
    HudObjectGroup* MakeGroup(const char* name, int32_t anchor, int frame, uint32_t mask);
    // The dial's hull and turret angles against the camera and its accessories from the owner tank's build.
    void UpdateStatusDial();
    // A widget of the group placed from the group's layout frame.
    void Place(HudObjectGroup* group, HudObject* widget, const char* name, uint32_t mask);
};
