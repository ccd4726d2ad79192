#pragma once
// The game's tank HUD, so far its crosshair (as the outline reads it) and its chat keyboard: while the
// keyboard is open the player types a chat message, typed characters go to it and the game's dispatcher
// posts nothing.
#include "Game/GameHUD/HudCrosshairTank.h"
#include "SDK/GameHUD/GameHUD.h"

class HudKeyboard
{
public:
    static constexpr int MAX_TEXT = 128; // bytes with the terminator
    // Backspace removes the last character; other characters of 32..255 are appended while there is room.
    void OnChar(int c);

    bool open = false;
    char text[MAX_TEXT] = {};
    int length = 0;
};

class TankHUD : public GameHUD
{
public:
    bool IsChatKeyboardOpen() const override { return keyboard.open; }
    void OnChatKeyboardChar(int c) override { keyboard.OnChar(c); }
    void ShowKeyboard() { keyboard.open = true; }
    void HideKeyboard() { keyboard.open = false; }
    void ToggleKeyboard() { keyboard.open = !keyboard.open; }
    IHudCrosshair* GetTankCrosshair() override { return &crosshair; }

    HudKeyboard keyboard;
    HudCrosshairTank crosshair;
    // The score panel group shown while action 64 is held.
    bool scorePanelShown = false;
};
