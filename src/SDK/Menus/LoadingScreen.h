#pragma once
// The abstract loading screen: steps another screen's loading one step per frame, then switches to it
// (at once, or on the next touch release when it waits for a touch). The derived screens draw it and own
// the background picture.
#include "SDK/Menus/IGameScreen.h"

class LoadingScreen : public IGameScreen
{
public:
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
};
