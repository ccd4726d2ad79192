#pragma once
// The input producer of every match and of the hangar: keys, mouse and pad through the player's bindings
// become the game's actions (edges for keys and buttons, per-step look, movement and aim vectors, a
// throttle and separate axes in an airplane). Actions the running mode does not allow are dropped
// (releases always pass); quick taps go on to the menus.
#include "SDK/Input/InputManagerDispatcher.h"

// Seconds: a longer press is not a tap.
constexpr float KELVO_TAP_MAX_SECONDS = 0.5f;
// Mouse look: pixels to look units.
constexpr float KELVO_MOUSE_LOOK_SCALE = 0.1f;

class KelvoInputManagerDispatcher : public InputManagerDispatcher
{
public:
    KelvoInputManagerDispatcher();

    int AddAction(GameAction* action) override;
    // Nothing while disabled; otherwise mouse, pad, then keys.
    void Poll() override;
    void OnTap(int pointerId, float dx, float dy, float duration) override;
    void PollKeys() override;
    void PollMouse() override;
    void PollPad() override;
    // A mode runs, it has a HUD, and the HUD's restricted bit is set.
    virtual bool IsModeFlagSet();

    Vector2 lookDelta;    // the last mouse-look vector posted (scaled)
    Vector2 rawLookDelta; // the last pointer displacement in pixels

private:
    void PostEdge(int row, int actionId, bool pressed, bool released);
    void MoveVector();
    void AimVector(bool invert);
    void AxisAction(bool invert, int rowA, int rowB, int actionId);
    void Throttle();
};
