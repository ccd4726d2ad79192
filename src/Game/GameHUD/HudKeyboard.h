#pragma once
// HudKeyboard: the in-match chat input of the tank HUD ("hudKeyboard"): the menu toolkit's on-screen keyboard
// embedded in a HUD widget, a row of eight quick-message buttons above it (icons 0..7 of sprite 12, the texts
// of the player's "customMessages_0".."7") and a toggle between chat to everyone and chat to the own team.
// Entered or picked text goes to the game mode's chat, at most one message every 3 s. The tank HUD keeps the
// widget outside its tree, shows and hides it, hands it touches first and draws it after the tree; typed
// characters reach the embedded keyboard. Showing or hiding it releases the player object's held controls.
// Main thread only.
#include "SDK/GameHUD/HudObject.h"
#include "SDK/Menus/menu_controls/SpriteKeyboard.h"

class HudKeyboard : public HudObject, public IKeyboardListener
{
public:
    static constexpr int QUICK_COUNT = 8;
    static constexpr int TOGGLE_ALL_FRAME = 175;  // chat to everyone
    static constexpr int TOGGLE_TEAM_FRAME = 176; // chat to the own team
    static constexpr int QUICK_SPRITE = 12;
    static constexpr float COOLDOWN_TIME = 3.0f; // seconds between two messages
    // The chat's team for "everyone" (the game mode's chat takes a negative team as everyone).
    static constexpr int TEAM_EVERYONE = -1;

    HudKeyboard(CSprite* sprite, CFont* font);
    ~HudKeyboard() override;

    bool CapturesInput() const override { return true; }
    void Init() override;
    void Draw() override {}
    void Update() override;
    bool OnTouchDown(int touchId, int x, int y) override;
    bool OnTouchUp(int touchId, int x, int y) override;
    bool OnTouchMove(int touchId, int x, int y) override;
    void Hide() override;
    void Show() override;

    void OnKey(int, int) override {}
    void OnTextEntered(const char16_t* text) override;
    void OnKeyboardClosed(const char16_t*) override { Hide(); }

    void SetToAll(bool flag);
    // The toggle, the quick icons and the keyboard, while visible.
    void DrawKeyboard();
    // A typed character (Backspace 8, Enter 10) for the embedded keyboard.
    void OnChar(int c);
    bool IsOpen() const { return visible; }
    const char16_t* GetTypedText() const { return keyboard.GetText(); }

    struct Rect
    {
        int x = 0, y = 0, w = 0, h = 0;
        // Inclusive on every edge.
        bool Contains(int px, int py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
    };

    SpriteKeyboard keyboard;
    int verticalOffset = 0; // pixels; -(140 x sy)
    bool toAll = true;
    Rect toggleRect;
    int toggleFrame = TOGGLE_ALL_FRAME;
    int quickFrames[QUICK_COUNT] = {0, 1, 2, 3, 4, 6, 7, 5};
    Rect quickRects[QUICK_COUNT];
    float cooldown = 0.0f;                 // seconds; a message may go only while below 0
    float cooldownTime = COOLDOWN_TIME;

private:
    void ClearTypedText();
    void ReleasePlayerControls();
};
