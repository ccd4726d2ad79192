// The screen registry and its per-frame dispatch.
#include "SDK/Menus/ScreenRegistry.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/Menus/IGameScreen.h"
#include "SDK/Menus/menu_controls/QuitGameOverlay.h"
#include "SDK/utils/Debug.h"

#include <deque>

namespace
{
constexpr float kScreenFadeStartSeconds = 0.4f;

struct ScreenRegistryState
{
    IGameScreen* current = nullptr;
    IGameScreen* previous = nullptr;
    IGameScreen* overlay = nullptr;
    IGameScreen* input = nullptr;
    std::deque<IGameScreen*> overlayQueue;
    float transitionDuration = kScreenFadeStartSeconds;
    float transitionLeft = kScreenFadeStartSeconds;
};

ScreenRegistryState& Screens()
{
    static ScreenRegistryState state;
    return state;
}

void EnterScreen(IGameScreen* screen, bool tellOldOne)
{
    ScreenRegistryState& s = Screens();
    s.previous = s.current;
    s.current = screen;
    if (tellOldOne && s.previous)
        s.previous->OnLeave();
    if (screen)
    {
        screen->OnEnter();
        screen->FrameUpdate();
        s.input = screen;
    }
}
}

void SwitchScreen(IGameScreen* screen)
{
    Screens().transitionLeft = 0.0f;
    EnterScreen(screen, true);
}

void SilentSwitchScreen(IGameScreen* screen)
{
    DebugLog("\nSilet switch screen %p", static_cast<void*>(screen));
    Screens().transitionLeft = 0.0f;
    EnterScreen(screen, false);
}

void SwitchScreenFade(IGameScreen* screen, float duration)
{
    Screens().transitionDuration = duration;
    Screens().transitionLeft = duration;
    EnterScreen(screen, true);
}

void SetCurrentScreen(IGameScreen* screen) { Screens().current = screen; }

void QueueOverlayScreen(IGameScreen* screen)
{
    if (screen)
        Screens().overlayQueue.push_back(screen);
}

void SetOverlayScreen(IGameScreen* screen)
{
    ScreenRegistryState& s = Screens();
    s.overlayQueue.clear();
    s.overlay = screen;
    s.input = screen;
}

void CloseOverlayScreen()
{
    ScreenRegistryState& s = Screens();
    if (!s.overlay)
        return;
    s.overlay->OnLeave();
    s.overlay = nullptr;
    if (s.current)
        s.current->OnUncovered();
    s.input = s.current;
}

void ClearOverlayQueue() { Screens().overlayQueue.clear(); }

void DropOverlayScreen()
{
    ScreenRegistryState& s = Screens();
    s.overlayQueue.clear();
    if (s.overlay)
    {
        s.overlay = nullptr;
        s.input = s.current;
    }
}

IGameScreen* GetCurrentScreen() { return Screens().current; }
IGameScreen* GetPreviousScreen() { return Screens().previous; }
IGameScreen* GetOverlayScreen() { return Screens().overlay; }
IGameScreen* GetInputScreen() { return Screens().input; }

IGameScreen* GetPendingOverlay()
{
    ScreenRegistryState& s = Screens();
    if (s.overlay)
        return s.overlay;
    return s.overlayQueue.empty() ? nullptr : s.overlayQueue.front();
}

bool IsOverlayQueueEmpty() { return Screens().overlayQueue.empty(); }
float GetTransitionTimeLeft() { return Screens().transitionLeft; }

void RenderScreens()
{
    ScreenRegistryState& s = Screens();
    if (s.current)
    {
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
    if (quit->IsVisible())
        quit->Draw();
}

void UpdateScreens()
{
    ScreenRegistryState& s = Screens();
    if (s.overlay)
    {
        if (s.overlay->UpdatesScreenBelow() && s.current)
            s.current->FrameUpdate();
        s.overlay->FrameUpdate();
        return;
    }
    if (!s.overlayQueue.empty())
    {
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
        s.transitionLeft -= FrameTime;
        return;
    }
    if (s.current)
        s.current->FrameUpdate();
}

void FixedUpdateScreens(bool remainderStep)
{
    ScreenRegistryState& s = Screens();
    if (s.overlay)
    {
        if (s.overlay->UpdatesScreenBelow() && s.current)
            s.current->FixedUpdate(remainderStep);
        s.overlay->FixedUpdate(remainderStep);
        return;
    }
    if (s.current && s.transitionLeft <= 0.0f)
        s.current->FixedUpdate(remainderStep);
}

void ResetScreenRegistry() { Screens() = ScreenRegistryState{}; }
