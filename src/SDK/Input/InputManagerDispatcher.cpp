/*
 * Actions come from here by two routes. The pointer callbacks act at once: a down opens press slot
 * 0, a move emits the delta from lastPosition, and an up closes the slot and reports a tap. Poll
 * instead looks for edges between the current and previous input tables, so it should run once per
 * roll of those tables: a second run would emit the same edges again, and a skipped one loses
 * them. Only Poll checks the enabled flag; the pointer callbacks here do not.
 */
#include "SDK/Input/InputManagerDispatcher.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Input/InputDefs.h"
#include "SDK/math/Vector3.h"
#include "SDK/utils/Clock.h"

namespace
{
// Edge of a key or of any of up to two pad buttons: 1 press, 2 release bits.
struct EngineKeyRow
{
    // -1 in key, padA or padB means no such input; the edge tests report nothing for an
    // out-of-range index, so PollKeys needs no check of its own.
    int key;
    int padA;
    int padB;
    GameActionId action;
    int kind;       // 0 GameAction, 1 GameActionFloat
    // Reaches the action only when kind is 1. It tells rows with the same action apart: K_Space,
    // K_C and K_V all give action 7, with 0, 1 and 2.
    uint16_t extra;
    bool pressOnly;
};

const EngineKeyRow kEngineKeyRows[] = {
    {K_W, -1, -1, 1, 0, 0, false},
    {K_S, -1, -1, 2, 0, 0, false},
    {K_A, -1, -1, 3, 0, 0, false},
    {K_D, -1, -1, 4, 0, 0, false},
    {-1, PAD_LS, -1, 31, 0, 0, true},
    {K_Z, -1, -1, 5, 0, 0, false},
    {K_X, -1, -1, 6, 0, 0, false},
    {K_Space, PAD_GUIDE, PAD_DPAD_R, 7, 1, 0, false},
    {K_C, PAD_RS, PAD_DPAD_L, 7, 1, 1, false},
    {K_V, -1, -1, 7, 1, 2, false},
    {K_Shift, -1, -1, 10, 0, 0, false},
    {K_Up, -1, -1, 27, 0, 0, false},
    {K_Down, -1, -1, 26, 0, 0, false},
    {K_Left, -1, -1, 24, 0, 0, false},
    {K_Right, -1, -1, 25, 0, 0, false},
    {K_K, -1, -1, 33, 1, 0, false},
    {K_T, -1, -1, 13, 0, 0, false},
    {K_0, -1, -1, 33, 1, 0, false},
    {K_9, -1, -1, 33, 1, 9, false},
    {K_8, -1, -1, 33, 1, 8, false},
    {K_7, -1, -1, 33, 1, 7, false},
    {K_6, -1, -1, 33, 1, 6, false},
    {K_5, -1, -1, 33, 1, 5, false},
    {K_4, -1, -1, 33, 1, 4, false},
    {K_3, -1, -1, 33, 1, 3, false},
    {K_2, -1, -1, 33, 1, 2, false},
    {K_1, -1, -1, 33, 1, 1, false},
};

// Allocates a new object on each call; PollKeys hands it straight to AddAction and keeps no
// pointer to it.
GameAction* MakeEngineAction(const EngineKeyRow& row, int state)
{
    if (row.kind == 1)
        return new GameActionFloat(row.action, state, 0.0f, row.extra);
    return new GameAction(row.action, state);
}
}

InputManagerDispatcher::InputManagerDispatcher() : tiltCountdown(INPUT_TILT_PERIOD), tiltPeriod(INPUT_TILT_PERIOD)
{
    for (int i = 0; i < INPUT_PRESS_SLOTS; ++i)
    {
        pressState[i] = -1;
        pressStartTime[i] = 0.0f;
    }
    downPosition = Vector2::Zero;
}

void InputManagerDispatcher::Poll()
{
    if (!enabled)
        return;
    if (TiltInputEnabled)
    {
        // At most one vector goes out per Poll. With frames of 0.02 s the countdown runs 0.067,
        // 0.047, 0.027, 0.007, -0.013, so the fourth frame sends, and the full period is then
        // loaded again without carrying the overshoot.
        tiltCountdown -= FrameTime;
        if (tiltCountdown < 0.0f)
        {
            const Vector3& tilt = GetTiltVector();
            AddAction(new GameActionVector(8, GameActionState::Update, tilt.x, tilt.y, tilt.z, 0));
            tiltCountdown = tiltPeriod;
        }
    }
    PollKeys();
}

void InputManagerDispatcher::OnPointerDown(int pointerId, int x, int y)
{
    downPosition.Set(static_cast<float>(x), static_cast<float>(y));
    // The first move after a press is measured from the press point, not from where an earlier
    // press ended.
    lastPosition = downPosition;
    moveCount = 0;
    BeginPress(pointerId, x, y);
}

void InputManagerDispatcher::BeginPress(int /*pointerId*/, int x, int y)
{
    // A second press while one is under way must not move the start point or time that EndPress
    // measures from.
    if (pressState[0] != -1)
        return;
    pressState[0] = 0;
    pressStart[0].Set(static_cast<float>(x), static_cast<float>(y));
    pressStartTime[0] = GetTimeSeconds();
}

void InputManagerDispatcher::OnPointerMove(int pointerId, int x, int y)
{
    // Must be computed before lastPosition is overwritten below. A press at (100, 50) moved to
    // (103, 50) and then (110, 48) emits (3, 0) and (7, -2).
    Vector2 delta(static_cast<float>(x) - lastPosition.x, static_cast<float>(y) - lastPosition.y);
    AddAction(new GameActionVector2(12, GameActionState::Update, delta.x, delta.y, 0));
    ++moveCount;
    lastPosition.Set(static_cast<float>(x), static_cast<float>(y));
    ContinuePress(pointerId, x, y);
}

void InputManagerDispatcher::OnPointerUp(int pointerId, int x, int y)
{
    lastPosition.Set(static_cast<float>(x), static_cast<float>(y));
    EndPress(pointerId, x, y);
}

void InputManagerDispatcher::EndPress(int pointerId, int x, int y)
{
    // A release with no press under way reports no tap.
    if (pressState[0] == -1)
        return;
    pressState[0] = -1;
    // Whole pixels, truncated toward zero.
    float dx = static_cast<float>(static_cast<int>(static_cast<float>(x) - pressStart[0].x));
    float dy = static_cast<float>(static_cast<int>(static_cast<float>(y) - pressStart[0].y));
    OnTap(pointerId, dx, dy, GetTimeSeconds() - pressStartTime[0]);
}

void InputManagerDispatcher::OnPointerCancel(int /*pointerId*/) {}
void InputManagerDispatcher::OnPointerEvent(int /*pointerId*/, float /*a*/, float /*b*/) {}
void InputManagerDispatcher::OnTap(int /*pointerId*/, float /*dx*/, float /*dy*/, float /*duration*/) {}
void InputManagerDispatcher::PollMouse() {}
void InputManagerDispatcher::PollPad() {}
void InputManagerDispatcher::ContinuePress(int /*pointerId*/, int /*x*/, int /*y*/) {}

void InputManagerDispatcher::PollKeys()
{
    for (const EngineKeyRow& row : kEngineKeyRows)
    {
        // The edges of the key and both pad buttons are joined, so pressing two of them in the
        // same frame emits one Begin.
        bool pressed = KeyPressed(row.key) || PadButtonPressed(row.padA) || PadButtonPressed(row.padB);
        bool released = KeyReleased(row.key) || PadButtonReleased(row.padA) || PadButtonReleased(row.padB);
        if (pressed)
            AddAction(MakeEngineAction(row, GameActionState::Begin));
        if (released && !row.pressOnly)
            AddAction(MakeEngineAction(row, GameActionState::End));
    }
}
