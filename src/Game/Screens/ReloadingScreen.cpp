/*
 * Fills the screen with opaque black until its next update, which logs and silently switches back
 * to the screen that ShowReloadingScreen stored before it made this one current.
 */
#include "Game/Screens/ReloadingScreen.h"

#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/utils/Debug.h"

ReloadingScreen* ReloadingScreen::GetInstance()
{
    static ReloadingScreen screen;
    return &screen;
}

void ReloadingScreen::Render()
{
    CLib2D* lib = CLib2D::GetInstance();
    if (!lib)
        return;
    lib->Begin2D();
    lib->FillRect(0.0f, 0.0f, float(ScreenWidth), float(ScreenHeight), 0, 0, 0, 255, false);
    lib->End2D();
}

void ReloadingScreen::FrameUpdate()
{
    DebugLog("\nlast textures\n");
    if (returnScreen)
        SilentSwitchScreen(returnScreen);
    DebugLog("\nnew loaded fraction: %f", double(loadedFraction));
}

void ReloadingScreen::OnCovered() { DebugLog("\nFATAL ON PAUSE ON TEXTURE RELOAD!!!"); }

void ShowReloadingScreen()
{
    ReloadingScreen* reloading = ReloadingScreen::GetInstance();
    // Storing the reloading screen as its own return screen would leave no way back, so a second
    // call keeps the first one.
    if (GetCurrentScreen() != reloading)
        reloading->returnScreen = GetCurrentScreen();
    SilentSwitchScreen(reloading);
}
