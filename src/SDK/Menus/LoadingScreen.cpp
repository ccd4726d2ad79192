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
        renderPassAtStart = GetScreenRenderPasses();
        return;
    }
    if (!target)
        return;
    IGameScreen* const shown = GetCurrentScreen();
    const float frameStart = GetTimeSeconds();
    // A loading screen is entered, and first updated, inside the pass that asks for it, and that pass's own
    // update may follow before anything is drawn: until the screen has been drawn once it runs one step an
    // update, or a short loading (back to the menus after a match) would end unseen.
    const bool drawn = GetScreenRenderPasses() != renderPassAtStart;
    for (;;)
    {
        const float before = progress;
        progress = target->LoadStep();
        // A target that rounds its last step to just under or over 1 must still end the loading.
        if (progress >= 1.0f)
            break;
        // The next step waits for the next frame once the budget is spent, when this step did not move the
        // bar (it waits for a worker or a host, and asks again each frame), when the bar passed one of its
        // fifths (the player sees it move through the whole length, however short the steps), or when the
        // step switched screens or brought up an overlay.
        const bool passedMark = int(progress * kDrawnMarks) != int(before * kDrawnMarks);
        if (!drawn || GetTimeSeconds() - frameStart >= stepBudget || progress <= before || passedMark ||
            GetCurrentScreen() != shown || GetOverlayScreen())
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
