#include "SDK/Menus/LoadingScreen.h"

#include "SDK/Input/TiltRecalibration.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/utils/Clock.h"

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
    IGameScreen* const shown = GetCurrentScreen();
    const float frameStart = GetTimeSeconds();
    for (;;)
    {
        const float before = progress;
        progress = target->LoadStep();
        // A target that rounds its last step to just under or over 1 must still end the loading.
        if (progress >= 1.0f)
            break;
        // The next step waits for the next frame once the budget is spent, when this step did not move the
        // bar (it waits for a worker or a host, and asks again each frame), or when the step switched screens
        // or brought up an overlay.
        if (GetTimeSeconds() - frameStart >= stepBudget || progress <= before || GetCurrentScreen() != shown ||
            GetOverlayScreen())
            return;
    }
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
