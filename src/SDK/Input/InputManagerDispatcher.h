#pragma once
// The engine's input producer: pointer presses, moves and releases become pointer-motion actions (12)
// and taps; a fixed set of keys and pad buttons becomes actions by comparing this frame's snapshot with the
// previous frame's. The game's own dispatcher derives from it, keeps the pointer handling and replaces
// the polling. One press is tracked at a time whatever the pointer id.
#include "SDK/Input/ControlsDispatcher.h"
#include "SDK/math/Vector2.h"

constexpr int INPUT_PRESS_SLOTS = 10;
// Seconds between two tilt vectors of the engine dispatcher.
constexpr float INPUT_TILT_PERIOD = 1.0f / 15.0f;

class InputManagerDispatcher : public ControlsDispatcher
{
public:
    InputManagerDispatcher();

    // Nothing while disabled; otherwise the tilt step, then PollKeys.
    void Poll() override;

    virtual void OnPointerDown(int pointerId, int x, int y);
    virtual void OnPointerUp(int pointerId, int x, int y);
    virtual void OnPointerMove(int pointerId, int x, int y);
    virtual void OnPointerCancel(int pointerId);
    virtual void OnPointerEvent(int pointerId, float a, float b);
    // dx, dy: whole pixels from the press start; duration in seconds.
    virtual void OnTap(int pointerId, float dx, float dy, float duration);
    virtual void PollKeys();
    virtual void PollMouse();
    virtual void PollPad();
    virtual void BeginPress(int pointerId, int x, int y);
    virtual void ContinuePress(int pointerId, int x, int y);
    virtual void EndPress(int pointerId, int x, int y);

    int pressState[INPUT_PRESS_SLOTS];       // -1 none, 0 under way; only the first entry is used
    Vector2 pressStart[INPUT_PRESS_SLOTS];
    float pressStartTime[INPUT_PRESS_SLOTS];
    float tiltCountdown;                     // seconds
    float tiltPeriod;                        // seconds
    Vector2 downPosition;
    Vector2 lastPosition;
    int moveCount = 0;
};
