#include "SDK/Menus/LoadingScreen.h"

#include "SDK/Input/TiltRecalibration.h"
#include "SDK/Menus/ScreenRegistry.h"

void LoadingScreen::Init(IGameScreen* screen)
{
    target = screen;
    progress = 0.0f;
    started = false;
    ready = false;
}

void LoadingScreen::FrameUpdate()
{
    // The first frame after Init only lets the screen be drawn once before any loading work.
    if (!started || ready)
    {
        started = true;
        return;
    }
    if (!target)
        return;
    progress = target->LoadStep();
    // A target that rounds its last step to just under or over 1 must still end the loading.
    if (progress < 1.0f)
        return;
    if (waitForTouch)
    {
        ready = true;
        return;
    }
    SwitchScreen(target);
    ReleaseBackground();
}

void LoadingScreen::OnTouchUp(int /*pointerId*/, int /*x*/, int /*y*/)
{
    if (!ready)
        return;
    waitForTouch = false;
    ready = false;
    SwitchScreen(target);
    RequestTiltRecalibration();
    ReleaseBackground();
}
