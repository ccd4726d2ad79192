#pragma once
// A screen of the game (menu, match, loading, splash...). Screens are global instances that live until
// exit; the screen registry (ScreenRegistry.h) keeps pointers to them and never deletes one.
#include "SDK/Menus/ITouchListener.h"

class IGameScreen : public ITouchListener
{
public:
    ~IGameScreen() override = default;
    virtual void Render() {}
    // Once per rendered frame, after the fixed steps.
    virtual void FrameUpdate() {}
    // Once per fixed step of FrameTime seconds; remainderStep is true for the final partial step.
    virtual void FixedUpdate(bool /*remainderStep*/) {}
    // Drawn with a blend factor 0..1 while a cross-fade runs.
    virtual void RenderTransition(float /*alpha*/) {}
    virtual void OnEnter() {}
    virtual void OnLeave() {}
    virtual void OnCovered() {}
    virtual void OnUncovered() {}
    virtual float BeginLoading() { return 1.0f; }
    // Returns the loading progress 0..1.
    virtual float LoadStep() { return 1.0f; }
    // An overlay answering true lets the screen below keep updating.
    virtual bool UpdatesScreenBelow() { return false; }
    virtual bool IsReady() { return true; }
    virtual bool TakesInput() { return true; }
    virtual void OnAppActivated() {}
    virtual void OnAppDeactivated() {}
};
