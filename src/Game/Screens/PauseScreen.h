#pragma once
// The overlay screen of a paused or ended match. The mode's pause, end or disconnect hands over the frame to
// show (the pause frame, OverlayFrames.h) and queues this screen (ShowPauseScreen); entered, it makes that frame
// the menu manager's current frame and routes the pointer and back input there, while the match below keeps its
// updates (the game screen skips the game itself while paused). Resuming or leaving the match takes it off.
#include "SDK/Menus/IGameScreen.h"

class MenuFrame;

class PauseScreen : public IGameScreen
{
public:
    static PauseScreen* GetInstance();

    // One press at a time: a second pointer is ignored until the tracked one is released.
    void OnTouchDown(int pointerId, int x, int y) override;
    void OnTouchUp(int pointerId, int x, int y) override;
    void OnTouchMove(int pointerId, int x, int y) override;
    void OnBack() override;
    void OnInputCancel(int value) override;
    void OnInput6(int pointerId, float a, float b) override;
    void OnInput7(int pointerId, float a, float b) override;
    void Render() override;
    void FrameUpdate() override;
    // The frame is shown through the menu manager; a frame already current only enters again.
    void OnEnter() override;
    // The frame leaves the menu manager and, unless the match still lists it over its HUD, is hidden.
    void OnLeave() override;
    float LoadStep() override;
    bool UpdatesScreenBelow() override { return updatesBelow; }
    bool IsReady() override { return loaded; }
    bool TakesInput() override { return takesInput; }

    // The frame this screen runs (the pause frame handed over by the match).
    MenuFrame* GetShownFrame() const;

    bool loaded = false;
    bool updatesBelow = true;
    bool takesInput = true;
    int activePointer = 0; // the tracked press; 0 = none
};
