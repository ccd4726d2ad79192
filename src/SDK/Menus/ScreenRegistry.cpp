// The screen registry and its per-frame dispatch.
#include "SDK/Menus/ScreenRegistry.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/Menus/IGameScreen.h"
#include "SDK/Menus/menu_controls/OKOverlay.h"
#include "SDK/Menus/menu_controls/QuitGameOverlay.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/utils/Debug.h"

#include <deque>

namespace
{
constexpr float kScreenFadeStartSeconds = 0.4f;

// The screens are not owned: nothing here deletes them. The input pointer is kept apart from
// current and overlay because an overlay may be up without taking the input.
struct ScreenRegistryState
{
    IGameScreen* current = nullptr;
    IGameScreen* previous = nullptr;
    IGameScreen* overlay = nullptr;
    IGameScreen* input = nullptr;
    std::deque<IGameScreen*> overlayQueue;
    float transitionDuration = kScreenFadeStartSeconds;
    float transitionLeft = kScreenFadeStartSeconds;
    IGameScreen* pauseScreen = nullptr;
};

ScreenRegistryState& ScreenRegistryData()
{
    static ScreenRegistryState state;
    return state;
}

// Makes the screen current before the old one hears OnLeave, so the old screen already sees its
// successor. The old one stays in previous, which a fade still draws. A silent switch passes false
// and skips OnLeave.
void EnterScreen(IGameScreen* screen, bool tellOldOne)
{
    ScreenRegistryState& s = ScreenRegistryData();
    s.previous = s.current;
    s.current = screen;
    if (tellOldOne && s.previous)
        s.previous->OnLeave();
    if (!screen)
        return;
    // A screen may switch on inside its own entry or first update (a loading screen with nothing to load, the
    // reloading screen): the screen switched to keeps the input, and a screen gone gets no further call.
    screen->OnEnter();
    if (s.current != screen)
        return;
    screen->FrameUpdate();
    if (s.current == screen)
        s.input = screen;
}
}

void SwitchScreen(IGameScreen* screen)
{
    // Rendering and updating need a current screen: a switch to nothing is refused.
    if (!screen)
        return;
    // Ends any fade still running, so the new screen is drawn in full at once.
    ScreenRegistryData().transitionLeft = 0.0f;
    EnterScreen(screen, true);
}

void SilentSwitchScreen(IGameScreen* screen)
{
    if (!screen)
        return;
    DebugLog("\nSilet switch screen %p", static_cast<void*>(screen));
    ScreenRegistryData().transitionLeft = 0.0f;
    EnterScreen(screen, false);
}

void SwitchScreenFade(IGameScreen* screen, float duration)
{
    if (!screen)
        return;
    // Both values start equal, so the fade begins with the old screen at full weight. A duration
    // of zero behaves like SwitchScreen, since a fade counts as running only while time is left.
    ScreenRegistryData().transitionDuration = duration;
    ScreenRegistryData().transitionLeft = duration;
    EnterScreen(screen, true);
}

// Swaps the pointer only: no OnEnter or OnLeave, and previous and input stay as they were.
void SetCurrentScreen(IGameScreen* screen) { ScreenRegistryData().current = screen; }

void QueueOverlayScreen(IGameScreen* screen)
{
    if (screen)
        ScreenRegistryData().overlayQueue.push_back(screen);
}

// Takes effect at once, without the queue and without OnEnter or OnCovered. Overlays still waiting
// are discarded.
void SetOverlayScreen(IGameScreen* screen)
{
    ScreenRegistryState& s = ScreenRegistryData();
    s.overlayQueue.clear();
    s.overlay = screen;
    s.input = screen;
}

void CloseOverlayScreen()
{
    ScreenRegistryState& s = ScreenRegistryData();
    if (!s.overlay)
        return;
    // The overlay is still registered while its OnLeave runs. Input is assigned last, so if
    // OnUncovered switches screens, it goes to the screen that is current by then. A waiting
    // overlay is opened by the next UpdateScreens, not here.
    s.overlay->OnLeave();
    s.overlay = nullptr;
    if (s.current)
        s.current->OnUncovered();
    s.input = s.current;
}

void SetPauseScreen(IGameScreen* screen) { ScreenRegistryData().pauseScreen = screen; }

void ShowPauseScreen()
{
    // The open overlay and the queue go first, otherwise the pause screen would have to wait
    // behind them. It opens in the next UpdateScreens; with no pause screen set, nothing is
    // queued.
    DropOverlayScreen();
    QueueOverlayScreen(ScreenRegistryData().pauseScreen);
}

void ClearOverlayQueue() { ScreenRegistryData().overlayQueue.clear(); }

void DropOverlayScreen()
{
    // Unlike CloseOverlayScreen, this calls neither OnLeave on the overlay nor OnUncovered on the
    // screen below.
    ScreenRegistryState& s = ScreenRegistryData();
    s.overlayQueue.clear();
    if (s.overlay)
    {
        s.overlay = nullptr;
        s.input = s.current;
    }
}

IGameScreen* GetCurrentScreen() { return ScreenRegistryData().current; }
IGameScreen* GetPreviousScreen() { return ScreenRegistryData().previous; }
IGameScreen* GetOverlayScreen() { return ScreenRegistryData().overlay; }
IGameScreen* GetInputScreen() { return ScreenRegistryData().input; }

IGameScreen* GetPendingOverlay()
{
    // The overlay showing now, or else the one the next UpdateScreens would open.
    ScreenRegistryState& s = ScreenRegistryData();
    if (s.overlay)
        return s.overlay;
    return s.overlayQueue.empty() ? nullptr : s.overlayQueue.front();
}

bool IsOverlayQueueEmpty() { return ScreenRegistryData().overlayQueue.empty(); }
float GetTransitionTimeLeft() { return ScreenRegistryData().transitionLeft; }

namespace
{
unsigned g_screenRenderPasses = 0;
}

unsigned GetScreenRenderPasses() { return g_screenRenderPasses; }

void RenderScreens()
{
    ++g_screenRenderPasses;
    ScreenRegistryState& s = ScreenRegistryData();
    if (s.current)
    {
        // The two weights add up to 1. With a duration of 0.4 and 0.1 left, the current screen
        // gets 0.3 / 0.4 = 0.75 and the previous one 0.25. The duration test guards the division.
        if (s.transitionLeft > 0.0f && s.previous && s.transitionDuration > 0.0f)
        {
            s.current->RenderTransition((s.transitionDuration - s.transitionLeft) / s.transitionDuration);
            s.previous->RenderTransition(s.transitionLeft / s.transitionDuration);
        }
        else
        {
            s.current->Render();
        }
    }
    if (s.overlay)
        s.overlay->Render();
    QuitGameOverlay* quit = QuitGameOverlay::GetInstance();
    OKOverlay* ok = OKOverlay::GetInstance();
    // Drawn after the screens, in a 2D block of their own. The quit overlay comes last and so lies
    // over the OK overlay.
    if (quit->IsVisible() || ok->IsVisible())
    {
        CLib2D* lib = CLib2D::GetInstance();
        if (lib)
            lib->Begin2D();
        ok->Draw();
        if (quit->IsVisible())
            quit->Draw();
        if (lib)
            lib->End2D();
    }
}

void UpdateScreens()
{
    ScreenRegistryState& s = ScreenRegistryData();
    if (s.overlay)
    {
        // The screen below runs only if the overlay allows it, and before the overlay. Returning
        // here also holds back the queue and the fade countdown while an overlay is up.
        if (s.overlay->UpdatesScreenBelow() && s.current)
            s.current->FrameUpdate();
        s.overlay->FrameUpdate();
        return;
    }
    if (!s.overlayQueue.empty())
    {
        // One overlay is opened per call, and only when none is up. It is just entered here; its
        // first FrameUpdate comes with the next call. If it doesn't take input, the input stays
        // where it was.
        s.overlay = s.overlayQueue.front();
        s.overlayQueue.pop_front();
        if (s.current)
            s.current->OnCovered();
        s.overlay->OnEnter();
        if (s.overlay->TakesInput())
            s.input = s.overlay;
        return;
    }
    if (s.transitionLeft > 0.0f)
    {
        // The current screen gets no FrameUpdate during a fade. The time may end slightly below
        // zero, such as 0.02 - 0.03 = -0.01, so the tests treat anything not above zero as
        // finished.
        s.transitionLeft -= FrameTime;
        return;
    }
    if (s.current)
        s.current->FrameUpdate();
}

void FixedUpdateScreens(bool remainderStep)
{
    ScreenRegistryState& s = ScreenRegistryData();
    if (s.overlay)
    {
        if (s.overlay->UpdatesScreenBelow() && s.current)
            s.current->FixedUpdate(remainderStep);
        s.overlay->FixedUpdate(remainderStep);
        return;
    }
    // Fixed steps wait for the fade too, in line with UpdateScreens. Queued overlays are not
    // opened from here.
    if (s.current && s.transitionLeft <= 0.0f)
        s.current->FixedUpdate(remainderStep);
}

// Forgets the screens, the queue and the pause screen without calling any of them, and restores
// the starting fade times. The render pass count and the loading overlay flag live outside this
// state and keep their values.
void ResetScreenRegistry() { ScreenRegistryData() = ScreenRegistryState{}; }

namespace
{
bool g_loadingOverlayShown = false;
}

bool IsLoadingOverlayShown() { return g_loadingOverlayShown; }
void SetLoadingOverlayShown(bool shown) { g_loadingOverlayShown = shown; }
void CloseLoadingOverlay() { g_loadingOverlayShown = false; }
