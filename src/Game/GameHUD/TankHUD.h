#pragma once
// The game's tank HUD: the match HUD of every mode of the game layer. Build lays its widgets out from the
// named layout frames of the HUD sheet (sprite 5) into screen-anchored groups: "right_top" (frame 1: the
// minimap "map" and "pause"), "hcenter_top" (frame 4: "main_message"), "left_top" (frame 7: "console1"),
// "right_bottom" (frame 3: "save"), then the crosshair "cross1", the sprite drawer and the on-screen marker
// viewer "hudEntities" under the root. The chat keyboard (HudKeyboard) lives beside the tree: while it is
// open the player types a chat message, typed characters go to it and the game's dispatcher posts nothing.
#include "Game/GameHUD/HudCrosshairTank.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameHUD/HudObject.h"

#include <cstdint>

class HEScreen;
class HudButton;
class HudLifeBar;
class HudMap;
class Weapon;

// Element bits of the tank HUD's views: the normal and the zoomed (scope) view, each in a form for control type
// 1 (the vector pad) and one for every other control type.
constexpr uint32_t TANK_HUD_ELEMENT_NORMAL = 0x0001;
constexpr uint32_t TANK_HUD_ELEMENT_SCOPE = 0x0004;
constexpr uint32_t TANK_HUD_ELEMENT_NORMAL_PAD = 0x0008;
constexpr uint32_t TANK_HUD_ELEMENT_SCOPE_PAD = 0x0010;
// The visibility mask new widgets of the tank HUD get: every bit but the map view, respawn wait and cinematic.
constexpr uint32_t TANK_HUD_DEFAULT_MASK = 0xFFFF7DDFu;

class HudKeyboard : public HudObject
{
public:
    static constexpr int MAX_TEXT = 128; // bytes with the terminator

    HudKeyboard(CSprite* sprite, CFont* font);
    bool CapturesInput() const override { return true; }
    // Backspace removes the last character; other characters of 32..255 are appended while there is room.
    void OnChar(int c);
    // The typed line over the screen's bottom while open.
    void DrawOnTop();
    bool IsOpen() const { return shown; }

    char text[MAX_TEXT] = {};
    int length = 0;
};

class TankHUD : public GameHUD
{
public:
    // Makes the chat keyboard and the crosshair (owned until Build puts the crosshair into the tree); the
    // minimaps are left where the player put them by KeepOnScreen.
    TankHUD();
    ~TankHUD() override;

    void Build() override;
    // The minimap follows the owner.
    void SetOwner(GameObject* object) override;
    // Without an owner the HUD takes the player's object while it is enabled.
    void Update() override;
    GameHUD* AsDerivedHud() override { return this; }
    void OnObjectRemoved(GameObject* object) override;

    bool IsChatKeyboardOpen() const override { return keyboard && keyboard->shown; }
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
    HudMap* miniMap = nullptr;
    HudButton* pauseButton = nullptr;
    HEScreen* entityScreen = nullptr;
    HudCrosshairTank* tankCrosshair = nullptr; // "cross1"
    HudLifeBar* lifeBar = nullptr;             // "lifebar", the owner's life

    // --- hit feedback ---
    // The owner took a hit from the weapon (the damage-direction indicator points at its owner), and a hit on
    // the owner was shown (the hit indicator); the player's shot just hit the object (the entity screen's hit
    // mark). Each keeps the last one and a count for the widgets that show them.
    void OnDamageIndicator(Weapon* weapon)
    {
        lastDamagingWeapon = weapon;
        ++damageIndicatorCount;
    }
    void OnHitIndicator(Weapon* weapon)
    {
        lastHittingWeapon = weapon;
        ++hitIndicatorCount;
    }
    void MarkEntityHit(GameObject* object)
    {
        lastHitEntity = object;
        ++entityHitCount;
    }
    Weapon* lastDamagingWeapon = nullptr; // not owned; compared, never dereferenced
    Weapon* lastHittingWeapon = nullptr;  // not owned; compared, never dereferenced
    GameObject* lastHitEntity = nullptr;  // not owned; compared, never dereferenced
    int damageIndicatorCount = 0;
    int hitIndicatorCount = 0;
    int entityHitCount = 0;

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
    // Seconds left before the camera's distance buttons hide again; the camera's hull-view and distance
    // actions set it to 5 and the HUD's step counts it down.
    float zoomButtonsTimer = 0.0f;
    // The score panel group shown while action 64 is held.
    bool scorePanelShown = false;
    void ShowScorePanel(bool shown) { scorePanelShown = shown; }
    // Action 90 (released): the toggle panel opens or closes.
    virtual void HandleAction90() { togglePanelShown = !togglePanelShown; }
    bool togglePanelShown = false;

protected:
    HudObject* CreateKeyboard(CSprite* sprite, CFont* font) override;
    void DrawKeyboardOnTop() override;

private:
    // A group of the root at the anchor, laid out from its layout frame, with that visibility mask.
    HudObjectGroup* MakeGroup(const char* name, int32_t anchor, int frame, uint32_t mask);
    // A widget of the group placed from the group's layout frame.
    void Place(HudObjectGroup* group, HudObject* widget, const char* name, uint32_t mask);
};
