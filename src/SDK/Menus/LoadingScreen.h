#pragma once
// The abstract loading screen: steps another screen's loading, then switches to it (at once, or on the next
// touch release when it waits for a touch). The derived screens draw it and own the background picture.
// By default it runs one step per frame; a screen given a step budget runs further steps in the same frame
// while the frame's steps together took less than that (GetTimeSeconds), so that short steps do not each
// wait for a frame of their own and a drawing of the whole screen; it does so only once the screens have been
// drawn since its first update, so that every loading is seen at least once, and never past a fifth of the
// bar, so that each fifth the bar reaches is drawn.
#include "SDK/Menus/IGameScreen.h"

class LoadingScreen : public IGameScreen
{
public:
    // The game's loading screens keep their bar moving some thirty times a second where the steps are short.
    static constexpr float kSharedFrameBudget = 1.0f / 30.0f;
    // A frame's steps stop once the bar passes one of this many equal marks.
    static constexpr int kDrawnMarks = 5;

    explicit LoadingScreen(float stepBudgetSeconds = 0.0f) : stepBudget(stepBudgetSeconds) {}
    // Targets a screen: progress 0, not started, not ready. The owner then switches to this screen.
    void Init(IGameScreen* target);
    void FrameUpdate() override;
    void OnTouchUp(int pointerId, int x, int y) override;
    // Lets go of the derived screen's background; called when the loading screen hands over.
    virtual void ReleaseBackground() {}

    void SetWaitForTouch(bool wait) { waitForTouch = wait; }
    IGameScreen* GetTarget() const { return target; }
    float GetProgress() const { return progress; }
    bool IsStarted() const { return started; }
    bool IsWaitingForTouch() const { return ready; }

protected:
    IGameScreen* target = nullptr;
    float progress = 0.0f;
    bool started = false;
    bool waitForTouch = false;
    bool ready = false;

private:
    float stepBudget;
    unsigned renderPassAtStart = 0;
};
