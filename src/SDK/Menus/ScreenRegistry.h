#pragma once
// The screen registry: one current screen, optionally one overlay screen above it with a queue of
// overlays waiting, and the input screen that receives pointer input. Main thread only.
class IGameScreen;

// Makes a screen current at once (a null screen is refused): the old one leaves, the new one enters and gets one FrameUpdate.
void SwitchScreen(IGameScreen* screen);
// SwitchScreen without telling the old screen that it leaves.
void SilentSwitchScreen(IGameScreen* screen);
// SwitchScreen with a cross-fade of the given length in seconds.
void SwitchScreenFade(IGameScreen* screen, float duration);
// Stores the screen as current and does nothing else.
void SetCurrentScreen(IGameScreen* screen);
// Queues an overlay; it is entered at the next UpdateScreens.
void QueueOverlayScreen(IGameScreen* screen);
void SetOverlayScreen(IGameScreen* screen);
void CloseOverlayScreen();
void ClearOverlayQueue();
// The game's pause screen, registered by the game layer.
void SetPauseScreen(IGameScreen* screen);
// Drops any overlay without telling it and queues the pause screen, entered at the next UpdateScreens.
void ShowPauseScreen();
void DropOverlayScreen();
// A loading overlay in progress (shown while a match reloads): the match's pause and end close it.
bool IsLoadingOverlayShown();
void SetLoadingOverlayShown(bool shown);
void CloseLoadingOverlay();

IGameScreen* GetCurrentScreen();
IGameScreen* GetPreviousScreen();
IGameScreen* GetOverlayScreen();
IGameScreen* GetInputScreen();
// The overlay, else the first queued screen, else null.
IGameScreen* GetPendingOverlay();
bool IsOverlayQueueEmpty();
// Seconds left of a running cross-fade (0 when none).
float GetTransitionTimeLeft();

// The frame's render of the screens (and the quit overlay on top when it is shown).
void RenderScreens();
// How many times RenderScreens has run (never reset): tells a screen whether it has been drawn since a moment.
unsigned GetScreenRenderPasses();
// The end-of-frame step, after the fixed steps of the frame.
void UpdateScreens();
// The fixed-step update of the screens: the overlay, and the current screen when no overlay hides it
// and no cross-fade runs (or when the overlay lets the screen below update).
void FixedUpdateScreens(bool remainderStep);

// Forgets every screen and restores the start values (tests, and the end of a restart pass).
void ResetScreenRegistry();
