#pragma once
// GameHUD: the HUD of one match. It owns the tree of HUD objects under one root group, lays it out on the
// screen, passes updates, drawing and touches to it, decides which elements are shown through a 32-bit
// element mask, turns its widgets' presses into game actions (it is a ControlsDispatcher, added to the
// mode's controls manager after the input dispatcher) and keeps its entity viewers in step with the objects
// the game mode enables and disables (it listens to the mode's messages). The engine class builds almost
// nothing; the game's HUD derives from it, builds the layout and overrides the hooks.
//
// Without a root, update, drawing, touches, resize, element lookups and the element operations do nothing.
#include "SDK/Input/ControlsDispatcher.h"
#include "SDK/Reflection/MessageSystem/MessageSystemListener.h"

#include <cstdint>

class CFont;
class CSprite;
class GameObject;
class HEViewer;
class HEViewerList;
class HudBlinker;
class HudCrosshair;
class HudMessageConsole;
class HudMessageQueue;
class HudObject;
class HudObjectGroup;
class HudSpriteDrawer;
class Message;

// Element-mask bit of a restricted HUD state: the game's modes then let only a short list of actions pass.
constexpr uint32_t HUD_ELEMENT_RESTRICTED = 0x20;
// Element-mask bit of the HUD while the camera is away from the play view (a map or cinematic view): the
// game's modes then let only that view's list of actions pass.
constexpr uint32_t HUD_ELEMENT_CAMERA_VIEW = 0x8000;
// The sprite sheet of the HUD and the font of its texts.
constexpr int HUD_SPRITE_ID = 5;
constexpr int HUD_FONT_ID = 0;
// The font of the tank HUD's main messages and team labels.
constexpr int HUD_MESSAGE_FONT_ID = 2;

// What the outline of the player's tank reads of the HUD's crosshair: the object it aims at (none when it
// aims at nothing) and the damage it predicts for a shot at that object, direct hit and splash.
class IHudCrosshair
{
public:
    virtual ~IHudCrosshair() = default;
    virtual GameObject* GetCrosshairTarget() const = 0;
    virtual float GetPredictedHitDamage() const = 0;
    virtual float GetPredictedSplashDamage() const = 0;
};

class GameHUD : public ControlsDispatcher, public MessageSystemListener
{
public:
    // Loads font 0 when needed and listens to every message of the current game mode.
    GameHUD();
    // Deletes the tree and the viewer list, then stops listening.
    ~GameHUD() override;

    void Poll() override {}

    virtual void SetOwner(GameObject* object) { owner = object; }
    // The console's "debug hud": the HUD's debug text (the player tank's build, gear, engine and speed
    // where the derived HUD shows them).
    void SetDebugInfo(bool on) { m_debugInfo = on; }
    bool GetDebugInfo() const { return m_debugInfo; }
    virtual GameObject* GetOwner() const { return owner; }
    // The base clears the root (the derived HUD builds it) and drops the on-screen keyboard, which is made
    // again when first shown (EnsureKeyboard).
    virtual void Build();
    virtual void Update();
    virtual void Render();
    virtual void RenderOverlay() {}
    virtual void PreRender() {}
    // The root's answer; false while disabled or without a root.
    virtual bool OnTouchDown(int touchId, int x, int y);
    virtual bool OnTouchUp(int touchId, int x, int y);
    virtual bool OnTouchMove(int touchId, int x, int y);
    virtual void OnInputHook1(int /*a*/) {}
    virtual void OnInputHook2(int /*a*/, int /*b*/, int /*c*/) {}
    virtual void OnTap(int /*a*/, int /*b*/, int /*c*/) {}
    // The root covers the screen and is laid out again.
    virtual void Resize();
    // Drops every touch held in the tree.
    virtual void ResetTouches();
    virtual void ShowElement(const char* name, bool shown);
    // Optionally resets the touches, then applies the mask to the tree and keeps it. Needs a root.
    virtual void ApplyElementMask(uint32_t mask, bool resetTouches);
    virtual void ShowElements(uint32_t bits);
    virtual void HideElements(uint32_t bits);
    // (mask | show) & ~hide: a bit in both is hidden.
    virtual void SetElements(uint32_t show, uint32_t hide);
    // A disabled HUD neither updates, draws nor takes touches.
    virtual void SetEnabled(bool on) { enabled = on; }
    virtual void OnObjectRemoved(GameObject* /*object*/) {}
    virtual void ResizeTo(int /*width*/, int /*height*/) {}
    virtual bool AcceptsQuery(int /*value*/) { return true; }
    virtual void RefreshElements() {}
    virtual void ResetTimer() { timer = 0.0f; }
    virtual void OnEmptyHook() {}
    virtual void SetMode(uint8_t value) { modeByte = value; }
    virtual GameHUD* AsDerivedHud() { return nullptr; }
    virtual void ApplyPendingElements() {}

    // 10001 (object enabled) adds a marker to every viewer; 10002 (object disabled) logs the object's
    // name, calls OnObjectRemoved and removes its marker from every viewer.
    void OnMessage(Message* message) override;

    // The chat keyboard: while it is open the game's dispatcher posts nothing and typed text goes to it.
    virtual bool IsChatKeyboardOpen() const { return false; }
    virtual void OnChatKeyboardChar(int /*c*/) {}
    // The tank HUD's crosshair as the outline reads it; none in the base.
    virtual IHudCrosshair* GetTankCrosshair() { return nullptr; }

    // The root's direct child with that name, or none.
    HudObject* FindElement(const char* name) const;
    HudObjectGroup* GetRoot() const { return root; }

    GameObject* owner = nullptr; // the player's object; not owned
    bool enabled = true;
    uint32_t elementMask = 0;
    float timer = 0.0f;
    CFont* font = nullptr; // font 0; not owned
    uint8_t modeByte = 0;
    HudObjectGroup* root = nullptr; // owned; built by the game layer
    bool renderEnabled = true;
    // Well-known widgets, set by the game layer's build; they live in the tree.
    HudBlinker* blinker = nullptr;
    HudCrosshair* crosshair = nullptr;
    HudMessageQueue* messageQueue = nullptr;
    HudMessageConsole* messageConsole = nullptr;
    // Hit diagnostics: damage computations describe each hit in the debugger output.
    bool diagnostics = false;
    HEViewer* entityViewer = nullptr;
    HudSpriteDrawer* spriteDrawer = nullptr;
    // The HUD's viewers, made by the game layer's build (owned; the viewers belong to the tree).
    HEViewerList* viewers = nullptr;
    // The on-screen keyboard, made when first shown (EnsureKeyboard); drawn and updated apart from the tree.
    // Owned; none until then.
    HudObject* keyboard = nullptr;

protected:
    // The on-screen keyboard, made and laid out for the current screen when there is none: its sheets (the
    // keys, the menu's close button and the quick-chat icons, some 19 MB of textures) load only for a player
    // who opens it. None when the HUD has no keyboard class.
    HudObject* EnsureKeyboard();
    // Makes the on-screen keyboard (the game's class); none in the base.
    virtual HudObject* CreateKeyboard(CSprite* /*sprite*/, CFont* /*font*/) { return nullptr; }
    // The keyboard's pass after the tree.
    virtual void DrawKeyboardOnTop() {}

private:
    bool m_debugInfo = false;
};
