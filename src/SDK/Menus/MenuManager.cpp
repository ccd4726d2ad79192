/*
 * Runs the menu screens: which frame is current, what lies below it in the history, and what
 * covers it. ShowFrame and GoBack either swap frames at once or start a two-phase transition that
 * Update carries forward, with the old frame leaving at the midpoint. Input and updates go to the
 * topmost layer, in the order keyboard, alert, overlay, current frame. The history has its newest
 * entry at the front and holds plain pointers, so a frame that goes away must be removed through
 * ForgetFrame. The focus functions build the links that Navigate follows.
 */
#include "SDK/Menus/MenuManager.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Input/InputDefs.h"
#include "SDK/Menus/MenuAlert.h"
#include "SDK/Menus/menu_controls/MenuNewsCrawler.h"
#include "SDK/Menus/menu_controls/OKOverlay.h"
#include "SDK/Menus/menu_controls/QuitGameOverlay.h"
#include "SDK/Menus/menu_controls/SpriteEditBox.h"
#include "SDK/Menus/menu_controls/SpriteKeyboard.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/utils/SoundServices.h"

#include <cmath>

// Both entries always get the same value from Update; 255 is the steady value used while the focus
// is not shown.
uint8_t FocusPulse[2] = {255, 255};

namespace
{
MenuManager* g_menuManager = nullptr;
// Each callback may be empty and is tested before it is called; an absent pad hook counts as not
// pressed.
MenuHooks g_menuHooks;
MenuFrameGetter g_frameGetters[MenuFrame::FRAME_TYPE_COUNT] = {};

constexpr float kTransitionAlmostOpaque = 0.99999988f; // the float just below 1
constexpr float kFocusPulseRate = 8.5f;                // radians per second
constexpr float kFocusPhaseTurn = 6.2831855f;

bool PadPressed(int binding) { return g_menuHooks.padBindingPressed && g_menuHooks.padBindingPressed(binding); }
bool PadReleased(int binding) { return g_menuHooks.padBindingReleased && g_menuHooks.padBindingReleased(binding); }

// The meta-game tutorial takes part in confirmations while it is in its first steps.
bool TutorialInEarlySteps()
{
    if (!g_menuHooks.tutorialStep)
        return false;
    // Steps 0 to 4 count as early; a negative step does not.
    const int step = g_menuHooks.tutorialStep();
    return step >= 0 && step < 5;
}
} // namespace

MenuHooks& GetMenuHooks() { return g_menuHooks; }

void RegisterMenuFrameGetter(int type, MenuFrameGetter getter)
{
    // A type outside the table is ignored, which includes FRAME_TYPE_NONE at -1.
    if (type >= 0 && type < MenuFrame::FRAME_TYPE_COUNT)
        g_frameGetters[type] = getter;
}

void ClearMenuFrameGetters()
{
    for (MenuFrameGetter& getter : g_frameGetters)
        getter = nullptr;
}

MenuFrame* CreateMenuFrame(int type)
{
    MenuFrameGetter getter =
        type >= 0 && type < MenuFrame::FRAME_TYPE_COUNT ? g_frameGetters[type] : nullptr;
    // An unknown or unregistered type falls back to the main menu. The result is null only when
    // the main menu has no getter either, or when a getter returns null.
    if (!getter)
        getter = g_frameGetters[MenuFrame::FRAME_TYPE_MAIN_MENU];
    return getter ? getter() : nullptr;
}

MenuManager* MenuManager::GetInstance()
{
    if (!g_menuManager)
        g_menuManager = new MenuManager();
    return g_menuManager;
}

// Does not create the manager, so the result may be null.
MenuManager* MenuManager::GetInstanceIfAny() { return g_menuManager; }

void MenuManager::DestroyInstance()
{
    delete g_menuManager;
    g_menuManager = nullptr;
}

MenuManager::MenuManager() { alertLock.Initialize(); }

MenuManager::~MenuManager()
{
    DeleteAlert();
    DeleteChrome();
    // The queued texts are owned arrays and are freed under the lock that guards the list. The
    // lock itself is deleted last, after it has been released.
    alertLock.Enter();
    for (char16_t* text : alertTexts)
        delete[] text;
    alertTexts.Clear();
    alertLock.Leave();
    alertLock.Delete();
}

// --- frames and history ----------------------------------------------------------------------------------

void MenuManager::FinishTransition()
{
    // Jumps a running transition to its end state without waiting for the timer. Either pointer
    // may be null, for example after ForgetFrame, so each is tested on its own.
    if (transitionPhase == 0 && !transitionFrom && !transitionTo)
        return;
    if (transitionTo)
    {
        transitionTo->SetTransitionAlpha(1.0f);
        transitionTo->OnTransitionInEnd();
    }
    if (transitionFrom)
    {
        transitionFrom->SetTransitionAlpha(0.0f);
        transitionFrom->OnTransitionOutEnd();
    }
    transitionFrom = transitionTo = nullptr;
    transitionPhase = 0;
}

void MenuManager::StartTransition()
{
    // The caller sets transitionFrom and transitionTo first. Phase 1 fades the old frame out and
    // phase 2 fades the new one in, each lasting halfTime.
    transitionPhase = 1;
    transitionTimer = halfTime;
    if (transitionFrom)
    {
        transitionFrom->SlideOutChildren();
        transitionFrom->SetTransitionAlpha(kTransitionAlmostOpaque);
    }
    if (transitionTo)
    {
        // The incoming children are put at their hidden places now, but Update does not touch this
        // frame until phase 2.
        transitionTo->SlideInChildren();
        transitionTo->SetTransitionAlpha(0.0f);
    }
}

void MenuManager::ShowFrame(MenuFrame* frame, bool pushHistory)
{
    SpriteEditBox::EndEdit();
    // Comes before the test below, so even a call that is then refused ends a running transition.
    // A frame still held as previousFrame is refused as well as the current one.
    FinishTransition();
    if (!frame || frame == currentFrame || frame == previousFrame)
        return;
    // One of the two frames asking for animation is enough. The very first frame has nothing to
    // fade from and takes the plain path.
    if (currentFrame && (currentFrame->animatedTransition || frame->animatedTransition))
    {
        previousFrame = currentFrame;
        currentFrame = frame;
        // The front of the history is the frame directly below the current one.
        if (pushHistory)
            history.PushFront(previousFrame);
        transitionFrom = previousFrame;
        transitionTo = frame;
        StartTransition();
        // The new frame enters right away, while the old one gets its OnLeave only when Update
        // reaches the midpoint.
        frame->OnEnter();
        return;
    }
    if (currentFrame)
    {
        if (pushHistory)
            history.PushFront(currentFrame);
        // Without animation the old frame leaves before the new one is positioned and entered.
        currentFrame->OnLeave();
    }
    currentFrame = frame;
    frame->SetPosition(0, 0);
    frame->OnEnter();
}

void MenuManager::SetFrame(MenuFrame* frame)
{
    if (transitionTo)
        transitionTo->SetTransitionAlpha(1.0f);
    if (!frame || frame == currentFrame || frame == previousFrame)
        return;
    // A direct replacement: nothing is pushed to the history, no transition starts, and the old
    // frame gets no OnLeave.
    currentFrame = frame;
    frame->SetPosition(0, 0);
    frame->OnEnter();
}

void MenuManager::GoBack()
{
    if (transitionPhase != 0)
        return;
    // Going back leaves the menus' depth of field: the hangar eases back into focus.
    if (Scene* scene = GetScene())
        scene->blendTarget = 0.0f;
    PlayMenuBackSound();
    if (overlayFrame)
    {
        // An open overlay uses up the back action; the history stays as it is.
        CloseOverlayFrame();
        return;
    }
    if (history.IsEmpty())
        return;
    MenuFrame* entry = history.PopFront();
    transitionTo = entry;
    // Only the frame being returned to decides about animation here, unlike in ShowFrame, where
    // either one can ask for it.
    if (entry->animatedTransition)
    {
        transitionFrom = currentFrame;
        StartTransition();
        previousFrame = currentFrame;
        currentFrame = entry;
        entry->OnEnter();
        return;
    }
    // The plain path has no transition, so the pointer set above is taken back; otherwise
    // FinishTransition would treat one as pending.
    transitionTo = nullptr;
    if (currentFrame)
        currentFrame->OnLeave();
    // During this call currentFrame is still the frame being left; it changes two lines further
    // down.
    entry->OnEnter();
    previousFrame = nullptr;
    currentFrame = entry;
}

void MenuManager::ClearStack(bool skipLeave)
{
    FinishTransition();
    HideKeyboardForClear();
    if (currentFrame && !skipLeave)
        currentFrame->OnLeave();
    // The frames are only forgotten here, not deleted. The open overlay and the overlay queue are
    // left alone.
    currentFrame = previousFrame = nullptr;
    history.Clear();
    alertLock.Enter();
    for (char16_t* text : alertTexts)
        delete[] text;
    alertTexts.Clear();
    alertLock.Leave();
}

void MenuManager::SetHistoryRoot(MenuFrame* frame)
{
    // The history ends up with this single entry, so the next back step from the current frame
    // leads to it. A null frame just empties the history.
    history.Clear();
    if (frame)
        history.Add(frame);
}

void MenuManager::ClearHistory()
{
    previousFrame = nullptr;
    history.Clear();
}

MenuFrame* MenuManager::GetFrameBelow(MenuFrame* frame)
{
    // With C current and a history of B, A, the frame below C is B, below B is A, and below A
    // there is none. A frame that is not in the history also gives null.
    if (!frame || frame == currentFrame)
        return history.IsEmpty() ? nullptr : history[0];
    const int index = history.IndexOf(frame);
    return index >= 0 && index + 1 < history.Length() ? history[index + 1] : nullptr;
}

void MenuManager::CollectFrames()
{
    frameList = history;
    // Neither pointer is tested, so the list can hold null entries, and its readers must expect
    // them.
    frameList.Add(previousFrame);
    frameList.Add(currentFrame);
}

void MenuManager::SaveHistory()
{
    savedHistory.Clear();
    // Types are stored instead of pointers, so the list stays usable after the frames are deleted.
    // The order is oldest first with the current frame last: current C over B, main menu and login
    // is saved as main menu, B, C. The walk stops at the main menu, so the login entry is dropped.
    if (currentFrame)
        savedHistory.Add(currentFrame->frameType);
    for (MenuFrame* entry : history)
    {
        savedHistory.PushFront(entry->frameType);
        if (entry->frameType == MenuFrame::FRAME_TYPE_MAIN_MENU)
            break;
    }
}

void MenuManager::RestoreHistory()
{
    if (savedHistory.IsEmpty())
    {
        ShowFrame(CreateMenuFrame(MenuFrame::FRAME_TYPE_MAIN_MENU), true);
        return;
    }
    // Pushing to the front in saved order rebuilds the stack: main menu, B, C gives a history of
    // B, main menu, and C is then shown on top. The history is not cleared first, so older entries
    // would remain underneath.
    for (int i = 0; i + 1 < savedHistory.Length(); ++i)
        if (MenuFrame* frame = CreateMenuFrame(savedHistory[i]))
            history.PushFront(frame);
    ShowFrame(CreateMenuFrame(savedHistory.Last()), true);
    savedHistory.Clear();
}

MenuFrame* MenuManager::GetInputFrame()
{
    if (IsAlertOpen())
        return static_cast<MenuFrame*>(alert);
    return overlayFrame ? overlayFrame : currentFrame;
}

void MenuManager::ForgetFrame(MenuFrame* frame)
{
    // Drops the manager's pointers to the frame and deletes nothing. A transition may go on with
    // one side null, which Update allows for. The saved history holds types, so it needs no
    // change.
    if (currentFrame == frame)
        currentFrame = nullptr;
    if (previousFrame == frame)
        previousFrame = nullptr;
    if (overlayFrame == frame)
        overlayFrame = nullptr;
    if (transitionFrom == frame)
        transitionFrom = nullptr;
    if (transitionTo == frame)
        transitionTo = nullptr;
    if (static_cast<MenuFrame*>(alert) == frame)
    {
        alert = nullptr;
        alertShown = 0;
    }
    history.Remove(frame);
    overlayQueue.Remove(frame);
    frameList.Remove(frame);
}

void MenuManager::QueueOverlayFrame(MenuFrame* frame)
{
    // Only queues the frame; Update opens it once no transition, keyboard, alert or other overlay
    // is in the way.
    if (frame)
        overlayQueue.Add(frame);
}

void MenuManager::CloseOverlayFrame()
{
    if (overlayFrame)
    {
        overlayFrame->OnLeave();
        overlayFrame = nullptr;
        // The overlay had the focus while it was open, so the frame below takes its own back.
        if (currentFrame)
            currentFrame->RestoreFocus();
    }
    // Closing also discards the overlays still waiting, even when none was open.
    overlayQueue.Clear();
}

// The leading colons select the global function; without them the method would call itself.
void MenuManager::PlayMenuClickSound() { ::PlayMenuClickSound(); }

// --- input -------------------------------------------------------------------------------------------------

bool MenuManager::OnPointerDown(int px, int py)
{
    // Presses are refused during a transition. After that the topmost layer takes the press and
    // its answer is final, so nothing falls through to a lower layer.
    if (transitionPhase != 0)
        return false;
    pressUnclaimed = 0;
    pressRouting = 1;
    if (keyboardShown && keyboard)
        return keyboard->OnPointerDown(px, py);
    if (alertShown && alert)
        return static_cast<MenuFrame*>(alert)->OnPointerDown(px, py);
    if (overlayFrame)
        return overlayFrame->OnPointerDown(px, py);
    // The crawler claims only presses inside its rectangle; others go on to the current frame.
    if (newsCrawlerShown && newsCrawler && newsCrawler->Contains(px, py, 0, 0))
        return newsCrawler->OnPointerDown(px, py);
    if (!currentFrame)
    {
        pressRouting = 0;
        return false;
    }
    const bool taken = currentFrame->OnPointerDown(px, py);
    if (!taken)
    {
        // Only a press that the current frame declined is recorded as unclaimed. The layers above
        // return earlier, so a press they decline leaves pressUnclaimed at 0.
        unclaimedX = px;
        unclaimedY = py;
        pressUnclaimed = 1;
        pressRouting = 0;
    }
    return taken;
}

bool MenuManager::OnPointerUp(int px, int py)
{
    if (transitionPhase != 0)
        return false;
    if (keyboardShown && keyboard)
        return keyboard->OnPointerUp(px, py);
    if (alertShown && alert)
        return static_cast<MenuFrame*>(alert)->OnPointerUp(px, py);
    if (overlayFrame)
        return overlayFrame->OnPointerUp(px, py);
    // Tests held instead of the rectangle, so a press that began on the crawler also ends there
    // when the pointer has moved off it.
    if (newsCrawlerShown && newsCrawler && newsCrawler->held)
        return newsCrawler->OnPointerUp(px, py);
    if (!currentFrame)
    {
        pressUnclaimed = 0;
        pressRouting = 0;
        return false;
    }
    return currentFrame->OnPointerUp(px, py);
}

bool MenuManager::OnPointerMove(int px, int py)
{
    if (transitionPhase != 0)
        return false;
    if (keyboardShown && keyboard)
        return keyboard->OnPointerMove(px, py);
    if (alertShown && alert)
        return static_cast<MenuFrame*>(alert)->OnPointerMove(px, py);
    if (overlayFrame)
        return overlayFrame->OnPointerMove(px, py);
    if (newsCrawlerShown && newsCrawler && newsCrawler->held)
        return newsCrawler->OnPointerMove(px, py);
    return currentFrame ? currentFrame->OnPointerMove(px, py) : false;
}

bool MenuManager::OnInputCancel()
{
    // The keyboard and the alert do not get this event, but they still block it from the layers
    // below. The two handlers that follow do the same.
    if ((keyboardShown && keyboard) || (alertShown && alert))
        return false;
    if (overlayFrame)
        return overlayFrame->OnInputCancel();
    if (newsCrawlerShown && newsCrawler && newsCrawler->held)
        return newsCrawler->OnInputCancel();
    return currentFrame ? currentFrame->OnInputCancel() : false;
}

bool MenuManager::OnInput6(float a, float b)
{
    if ((keyboardShown && keyboard) || (alertShown && alert))
        return false;
    if (overlayFrame)
        return overlayFrame->OnInput6(a, b);
    if (newsCrawlerShown && newsCrawler && newsCrawler->held)
        return newsCrawler->OnInput6(a, b);
    return currentFrame ? currentFrame->OnInput6(a, b) : false;
}

bool MenuManager::OnInput7(float a, float b, float c, float d)
{
    if ((keyboardShown && keyboard) || (alertShown && alert))
        return false;
    if (overlayFrame)
        return overlayFrame->OnInput7(a, b, c, d);
    if (newsCrawlerShown && newsCrawler && newsCrawler->held)
        return newsCrawler->OnInput7(a, b, c, d);
    return currentFrame ? currentFrame->OnInput7(a, b, c, d) : false;
}

void MenuManager::HandleBackKey()
{
    if (transitionPhase != 0)
        return;
    if (keyboardShown && keyboard)
    {
        keyboard->Hide();
        keyboard->cancelled = true;
        return;
    }
    if (alertShown && alert)
    {
        // The answer is ignored: an alert or an overlay blocks the back key even when it does not
        // consume it, so the frame below never goes back by surprise.
        static_cast<MenuFrame*>(alert)->OnBackKey();
        return;
    }
    if (overlayFrame)
    {
        overlayFrame->OnBackKey();
        return;
    }
    // The frame is asked first, and the history moves only when it declines the key.
    if (currentFrame && !currentFrame->OnBackKey())
        GoBack();
}

MenuFrame* MenuManager::GetNavigationTarget()
{
    // The quit and OK overlays sit above every screen: while one is shown, keys and pad act on its buttons
    // and never on the frame below it.
    MenuFrame* target = GetInputFrame();
    // The quit overlay is tested first and wins when both are visible.
    if (QuitGameOverlay* quit = QuitGameOverlay::GetInstance(); quit->IsVisible())
        target = quit;
    else if (OKOverlay* ok = OKOverlay::GetInstance(); ok->IsVisible())
        target = ok;
    // Switched-off navigation gives null, which makes Navigate return early.
    return navigationEnabled ? target : nullptr;
}

void MenuManager::Navigate()
{
    MenuFrame* target = GetNavigationTarget();
    // This stops everything below, the back binding included, while the focus is not shown or the
    // keyboard is up.
    if (!showFocus || !target || IsKeyboardVisible())
        return;
    static const struct
    {
        int binding, key, direction;
    } kDirections[] = {
        {MENU_BINDING_UP, K_Up, MENU_DIR_UP},
        {MENU_BINDING_DOWN, K_Down, MENU_DIR_DOWN},
        {MENU_BINDING_RIGHT, K_Right, MENU_DIR_RIGHT},
        {MENU_BINDING_LEFT, K_Left, MENU_DIR_LEFT},
    };
    for (const auto& d : kDirections)
        if (PadPressed(d.binding) || KeyPressed(d.key))
        {
            // One move per update: the first match in table order wins, so up beats right when
            // both are pressed together.
            target->MoveFocus(d.direction);
            break;
        }
    // The tutorial's own confirm key sits just before Enter in the key table.
    const bool tutorial = TutorialInEarlySteps();
    // Enter belongs to the active edit box while it has the focus.
    const bool editing = ActiveEditBox && target->focusedItem == ActiveEditBox;
    if (!editing && (PadPressed(MENU_BINDING_CONFIRM) || KeyPressed(K_Enter) || (tutorial && KeyPressed(K_Space))))
    {
        // While the tutorial waits for a confirmation, the press goes to it and the focused item
        // is not activated.
        if (tutorial && g_menuHooks.tutorialWaitsForConfirm && g_menuHooks.tutorialWaitsForConfirm())
        {
            if (g_menuHooks.tutorialMarkStepDone)
                g_menuHooks.tutorialMarkStepDone();
        }
        else
            target->ActivateFocused();
    }
    // Back acts on release, while confirm and the directions act on press.
    if (PadReleased(MENU_BINDING_BACK))
    {
        QuitGameOverlay* quit = QuitGameOverlay::GetInstance();
        const bool onRoot = currentFrame && (currentFrame->frameType == MenuFrame::FRAME_TYPE_MAIN_MENU ||
                                             currentFrame->frameType == MenuFrame::FRAME_TYPE_LOGIN_SELECTION);
        // A visible quit overlay handles the key itself. On the main menu or login selection, with
        // no overlay frame or alert open, back brings up the quit question; in other cases it is
        // an ordinary back step.
        if (quit->IsVisible())
            quit->OnEscape();
        else if (!overlayFrame && !IsAlertOpen() && onRoot)
            quit->Show();
        else
            HandleBackKey();
    }
}

void MenuManager::Update()
{
    // 1. One queued text per update, shown once no alert is open; the lock is let go before the alert is
    //    built.
    if (!IsAlertOpen())
    {
        // Once popped, the text belongs to this function, which frees it after the alert has been
        // shown.
        char16_t* text = nullptr;
        alertLock.Enter();
        if (!alertTexts.IsEmpty())
            text = alertTexts.PopFront();
        alertLock.Leave();
        if (text)
        {
            ShowAlertText(text);
            delete[] text;
        }
    }
    // 2-3. Controller and key navigation.
    Navigate();
    // 4-6. The back binding while the keyboard is up, Enter for the keyboard, the notification.
    const bool keyboardWasVisible = IsKeyboardVisible();
    // Enter reaches the keyboard only if it was visible before this call and still is after it, so
    // a keyboard that opens or closes here does not receive the same key press.
    UpdateKeyboardAndNotification();
    if (keyboardWasVisible && keyboard && keyboard->visible && KeyPressed(K_Enter))
        keyboard->TypeChar(0, 10);
    // 7. The transition.
    if (transitionPhase != 0)
    {
        transitionTimer -= FrameTime;
        if (transitionPhase == 1)
        {
            if (transitionTimer <= 0.0f)
            {
                // Midpoint of the transition. The old frame is updated once at zero alpha, then
                // gets its delayed OnLeave and the end hook, before the pointers to it are
                // dropped.
                transitionTimer = 0.0f;
                if (MenuFrame* out = transitionFrom)
                {
                    out->SetTransitionAlpha(0.0f);
                    out->Update();
                    out->OnLeave();
                    out->OnTransitionOutEnd();
                }
                transitionFrom = nullptr;
                transitionPhase = 2;
                // The second half starts with its full time; any overshoot of the first is
                // dropped.
                transitionTimer = halfTime;
                previousFrame = nullptr;
            }
            else if (transitionFrom)
            {
                // Falls from 1 to 0: with halfTime 0.2 and 0.05 left, the alpha is 0.25. The
                // division is reached only while the timer is above zero, so a halfTime of zero
                // goes straight to the branch above.
                transitionFrom->SetTransitionAlpha(transitionTimer / halfTime);
                transitionFrom->Update();
            }
        }
        else if (transitionTimer <= 0.0f)
        {
            transitionTimer = 0.0f;
            if (MenuFrame* in = transitionTo)
            {
                in->SetTransitionAlpha(1.0f);
                in->OnTransitionInEnd();
                in->Update();
                // Repositions the frame from the origin after its last transition update, before
                // it becomes an ordinary current frame.
                in->SetPosition(0, 0);
            }
            transitionTo = nullptr;
            transitionPhase = 0;
            previousFrame = nullptr;
        }
        else if (transitionTo)
        {
            // The mirror of the fade-out: 0.05 left of 0.2 gives an alpha of 0.75.
            transitionTo->SetTransitionAlpha(1.0f - transitionTimer / halfTime);
            transitionTo->Update();
        }
    }
    else
    {
        // 8. Without a transition: the keyboard, else the alert, else the overlay, else the queue, else the
        //    current frame.
        if (UpdateShownKeyboard())
        {
            // Covered frames stand still unless they ask to keep updating; the same test is used
            // under an alert and under an overlay.
            if (overlayFrame && overlayFrame->WantsOverlayUpdate())
                overlayFrame->Update();
            if (currentFrame && currentFrame->WantsOverlayUpdate())
                currentFrame->Update();
        }
        else if (alertShown)
        {
            if (alert)
                static_cast<MenuFrame*>(alert)->Update();
            // Read again after the alert's own update, which may have closed it; the layers below
            // then resume at the next update.
            alertShown = IsAlertOpen();
            if (overlayFrame && overlayFrame->WantsOverlayUpdate())
                overlayFrame->Update();
            if (currentFrame && currentFrame->WantsOverlayUpdate())
                currentFrame->Update();
        }
        else if (overlayFrame)
        {
            overlayFrame->Update();
            if (currentFrame && currentFrame->WantsOverlayUpdate())
                currentFrame->Update();
        }
        else if (!overlayQueue.IsEmpty())
        {
            // A queued overlay is only entered in this pass; its first Update comes with the next
            // one.
            overlayFrame = overlayQueue.PopFront();
            overlayFrame->OnEnter();
        }
        else
        {
            // Clears what FinishTransition leaves set, so that ShowFrame accepts that frame again.
            previousFrame = nullptr;
            if (currentFrame)
                currentFrame->Update();
        }
    }
    // 9. The news crawler.
    if (newsCrawlerShown && newsCrawler)
        newsCrawler->Update();
    // 10. The focus pulse: between 60 and 200 at about 1.35 pulses a second.
    if (showFocus)
    {
        // The phase is kept near a single turn, so the float does not grow and lose precision over
        // a long session.
        focusPhase += FrameTime * kFocusPulseRate;
        if (focusPhase >= kFocusPhaseTurn)
            focusPhase -= kFocusPhaseTurn;
        // The sine is shifted to the range 0 to 2 and scaled: -1 gives 60, 0 gives 130 and 1 gives
        // 200, which fits a byte.
        FocusPulse[0] = FocusPulse[1] = static_cast<uint8_t>((std::sin(focusPhase) + 1.0f) * 140.0f / 2.0f + 60.0f);
    }
    else
        FocusPulse[0] = FocusPulse[1] = 255;
}

void MenuManager::Draw()
{
    const bool alertVisible = alertShown && IsAlertOpen();
    // While an alert is up the focus look belongs to its item, or to none when the focus is not
    // shown. This is set before the layers underneath are drawn.
    if (alertVisible)
        FocusedMenuItem = showFocus ? static_cast<MenuFrame*>(alert)->focusedItem : nullptr;
    const bool keyboardVisible = keyboardShown && keyboard;
    if (overlayFrame)
    {
        // With an overlay open, the order from back to front is current frame, overlay, keyboard,
        // alert. The news crawler and the notification are not drawn on this path.
        if (currentFrame)
            currentFrame->Draw();
        overlayFrame->Draw();
        if (keyboardVisible)
            keyboard->Draw();
        if (alertVisible)
            static_cast<MenuFrame*>(alert)->Draw();
        return;
    }
    // One frame at a time: the outgoing one in phase 1 and the incoming one in phase 2, so the
    // fades never overlap.
    MenuFrame* frame = transitionPhase == 1 ? transitionFrom : transitionPhase == 2 ? transitionTo : currentFrame;
    if (frame)
        frame->Draw();
    if (newsCrawlerShown && newsCrawler)
        newsCrawler->Draw();
    if (keyboardVisible)
        keyboard->Draw();
    if (alertVisible)
    {
        static_cast<MenuFrame*>(alert)->Draw();
        if (CLib2D* lib = CLib2D::GetInstance())
            lib->Flush(4);
    }
    if (notificationShown && notification && !notificationPaused)
        notification->Draw();
}

void MenuManager::DrawExtraPass()
{
    if (notification)
        notification->Draw();
    if (overlayFrame)
    {
        // An overlay replaces the extra drawing of the frames below it.
        overlayFrame->DrawExtra();
        return;
    }
    // In the first half of an animated change both frames are set, and the old one draws before
    // the new one.
    if (previousFrame)
        previousFrame->DrawExtra();
    if (currentFrame)
        currentFrame->DrawExtra();
}

void MenuManager::CallPreRender()
{
    // During an animated change this is already the incoming frame, even while the outgoing one is
    // still being drawn.
    if (currentFrame)
        currentFrame->PreRender();
}

// --- focus -------------------------------------------------------------------------------------------------

void MenuManager::CollectFocusableItems(MenuItem* root, Array<MenuItem*>& out)
{
    if (!root)
        return;
    // Goes depth first and appends, so children come before their container and the caller's list
    // is not cleared. The cast requires that IsContainer is true only for classes derived from
    // MenuContainer.
    if (root->IsContainer())
        for (MenuItem* child : static_cast<MenuContainer*>(root)->children)
        {
            // A hidden or disabled child is skipped with everything under it. The root's own flags
            // are not tested for this, so children of a hidden root are still collected.
            if (!child->enabled || !child->visible)
                continue;
            CollectFocusableItems(child, out);
        }
    if (root->focusable && root->enabled && root->visible)
        out.Add(root);
}

void MenuManager::LinkFocusNeighbours(MenuItem* item, Array<MenuItem*>& list)
{
    // Smaller angles are raised to this one, so candidates within 15 degrees of an axis count as
    // equally straight and distance decides between them. It also keeps the angle used as a
    // divisor above zero.
    constexpr float kStraight = 0.2617994f; // 15 degrees
    // The large starting values let the first candidate win a side, provided its centre is within
    // about 1732 pixels: the squared distance must stay under roughly three million.
    float bestAngle[4] = {1000000.0f, 1000000.0f, 1000000.0f, 1000000.0f};
    float bestD2[4] = {1000000.0f, 1000000.0f, 1000000.0f, 1000000.0f};
    MenuItem* best[4] = {};
    for (MenuItem* c : list)
    {
        if (c == item)
            continue;
        // Distances run from centre to centre. Screen y grows downward, so a negative dy means the
        // candidate lies above.
        const float dx = static_cast<float>((c->width / 2 + c->x) - item->x - item->width / 2);
        const float dy = static_cast<float>((c->height / 2 + c->y) - item->y - item->height / 2);
        const float d2 = dx * dx + dy * dy;
        // up, right, down, left
        const float angle[4] = {std::fabs(std::atan2(dx, -dy)), std::fabs(std::atan2(dy, dx)),
                                std::fabs(std::atan2(dx, dy)), std::fabs(std::atan2(dy, -dx))};
        // A diagonal neighbour lies on two sides and competes for both; one with the same centre
        // lies on none.
        const bool side[4] = {dy < 0.0f, dx > 0.0f, dy > 0.0f, dx < 0.0f};
        for (int k = 0; k < 4; ++k)
        {
            if (!side[k])
                continue;
            const float a = std::max(angle[k], kStraight);
            const float angleRatio = bestAngle[k] != 0.0f ? a / bestAngle[k] : 2.0f;
            const float distRatio = bestD2[k] != 0.0f ? d2 / bestD2[k] : 2.0f;
            // Compares with the best so far, the angle counting twice. Against a straight
            // neighbour 100 pixels away, another straight one at 60 scores (2 + 0.36) / 3 = 0.79
            // and wins. One at 45 degrees and 50 pixels scores (6 + 0.25) / 3 = 2.08 and loses.
            if ((2.0f * angleRatio + distRatio) / 3.0f < 1.0f)
            {
                best[k] = c;
                bestAngle[k] = a;
                bestD2[k] = d2;
            }
        }
    }
    for (int k = 0; k < 4; ++k)
    {
        if (!best[k])
            continue;
        // The four sides map to the even directions 0, 2, 4 and 6, and adding 4 modulo 8 turns one
        // round: left is 6, and 10 % 8 = 2 is right.
        const int direction = k * 2, opposite = (direction + 4) % 8;
        item->focusLinks[direction] = best[k];
        // The way back is only filled in when empty, so a link the neighbour already has stays.
        // The item's own link above is overwritten in any case.
        if (!best[k]->focusLinks[opposite])
            best[k]->focusLinks[opposite] = item;
    }
}

void MenuManager::LinkItems(MenuItem* a, MenuItem* b, int direction, bool force)
{
    // Takes all eight directions, diagonals included, and ignores a null item or a direction
    // outside 0 to 7.
    if (!a || !b || direction < 0 || direction > 7)
        return;
    a->focusLinks[direction] = b;
    const int opposite = (direction + 4) % 8;
    // The link from a is always replaced, while the one back from b is replaced only when empty or
    // forced. Direction 1 pairs with 5.
    if (!b->focusLinks[opposite] || force)
        b->focusLinks[opposite] = a;
}
