#pragma once
// The screen that stands in while the textures are being reloaded: shown silently over whatever screen was
// current, it draws an empty frame and, on its first update, returns there silently.
#include "SDK/Menus/IGameScreen.h"

class ReloadingScreen : public IGameScreen
{
public:
    static ReloadingScreen* GetInstance();

    void Render() override;
    // Back to the screen it stands in for; without one it stays.
    void FrameUpdate() override;
    void OnEnter() override { loadedFraction = 0.0f; }
    // An overlay must not cover it: reported, nothing else.
    void OnCovered() override;

    float loadedFraction = 0.0f; // the share of the textures reloaded, for the log
    IGameScreen* returnScreen = nullptr;
};

// Remembers the current screen (unless it is the reloading screen already) and switches silently to the
// reloading screen.
void ShowReloadingScreen();
