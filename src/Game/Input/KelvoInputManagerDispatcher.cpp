/*
 * Turns mouse, pad and key input into heap-made GameAction objects for the base dispatcher's
 * queue. The polling methods compare current input with the previous frame's and post through
 * AddAction, which filters out starts the running mode forbids. Keys and buttons mostly give Begin
 * and End edges, while the vector and axis builders also give Update as long as the input is off
 * zero. Several inputs can post the same action number, such as 7 from the left mouse button and
 * from row 75.
 */
#include "Game/Input/KelvoInputManagerDispatcher.h"

#include "Game/Input/InputBindings.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Input/InputDefs.h"
#include "SDK/Menus/IGameScreen.h"
#include "SDK/Menus/ScreenRegistry.h"

#include <cstring>

namespace
{
constexpr float kKelvoTiltPeriod = 1.0f / 30.0f; // seconds

bool ChatKeyboardOpen()
{
    GameMode* mode = GetCurrentGameMode();
    return mode && mode->GetHud() && mode->GetHud()->IsChatKeyboardOpen();
}

bool PadRowOnButton(int row) { return BindingKind(row) == 0; }

int PadRowAxis(int row)
{
    // The axis bound to a row, -1 when a button or nothing is bound.
    if (BindingKind(row) != 1)
        return -1;
    return GetSettings().options.gamecontrollerAxisMapping[row];
}

bool IsTriggerAxis(int axis) { return axis == PAD_AXIS_LT || axis == PAD_AXIS_RT; }

// Shared rule of the vector and axis builders.
int VectorActionState(bool previousZero, bool resultZero)
{
    // Two resting frames give -1, which the callers take as nothing to post. Rest to movement
    // gives Begin, continued movement Update, and movement to rest End.
    if (previousZero)
        return resultZero ? -1 : GameActionState::Begin;
    return resultZero ? GameActionState::End : GameActionState::Update;
}

// The y of a pair of rows (first = up/forward, second = down/back), before the final sign.
float PadPairY(int first, int second)
{
    float b = PadValue(first);
    // With both rows on buttons, first held turns 1 into -1 and second held gives 1; the caller's
    // final minus makes them 1 and -1. First wins when both are held.
    if (PadRowOnButton(first) || PadRowOnButton(second))
        b = (b != 0.0f) ? -b : (PadValue(second) != 0.0f ? 1.0f : 0.0f);
    // A trigger pulls one way from zero, so the second row has to supply the other direction. A
    // stick axis carries both directions itself, and b stays its raw value.
    if (!PadRowOnButton(first) && IsTriggerAxis(PadRowAxis(first)))
        b = (b != 0.0f) ? -b : PadValue(second);
    return b;
}
}

KelvoInputManagerDispatcher::KelvoInputManagerDispatcher()
{
    tiltPeriod = kKelvoTiltPeriod;
    tiltCountdown = kKelvoTiltPeriod;
    downPosition = Vector2::Zero;
    lookDelta = Vector2::Zero;
    rawLookDelta = Vector2::Zero;
}

int KelvoInputManagerDispatcher::AddAction(GameAction* action)
{
    GameMode* mode = GetCurrentGameMode();
    // This call takes ownership: a refused action is deleted here, so callers must not touch the
    // pointer afterwards. End is exempt so that an action begun before the mode withdrew the
    // control can still finish.
    if (action && mode && action->state != GameActionState::End && !mode->IsControlAllowed(action->id))
    {
        delete action;
        return queue.Length();
    }
    return InputManagerDispatcher::AddAction(action);
}

void KelvoInputManagerDispatcher::Poll()
{
    if (!enabled)
        return;
    PollMouse();
    PollPad();
    PollKeys();
}

void KelvoInputManagerDispatcher::OnTap(int pointerId, float dx, float dy, float duration)
{
    if (duration > KELVO_TAP_MAX_SECONDS)
        return;
    // The menus take taps through their screen's seventh pointer input.
    ITouchListener* screen = GetInputScreen() ? static_cast<ITouchListener*>(GetInputScreen())
                                              : static_cast<ITouchListener*>(GetCurrentScreen());
    // An input screen takes precedence over the current screen; with neither, the tap is dropped.
    if (screen)
        screen->OnInput7(pointerId, dx, dy);
}

bool KelvoInputManagerDispatcher::IsModeFlagSet()
{
    GameMode* mode = GetCurrentGameMode();
    return mode && mode->GetHud() && (mode->GetHud()->elementMask & HUD_ELEMENT_RESTRICTED) != 0;
}

void KelvoInputManagerDispatcher::PostEdge(int row, int actionId, bool pressed, bool released)
{
    (void)row;
    if (pressed)
        AddAction(new GameAction(static_cast<GameActionId>(actionId), GameActionState::Begin));
    else if (released)
        AddAction(new GameAction(static_cast<GameActionId>(actionId), GameActionState::End));
}

void KelvoInputManagerDispatcher::PollKeys()
{
    // Typing into the chat must not steer the player, so no key action is posted while its
    // keyboard is open.
    if (ChatKeyboardOpen())
        return;
    const bool invert = GetSettings().options.invertPitch;
    if (!IsGameInputBlocked())
    {
        if (KeyPressed(K_Tab))
            AddAction(new GameAction(42, GameActionState::Begin));
        if (KeyReleased(K_Tab))
            AddAction(new GameAction(42, GameActionState::End));
        // Posted on release alone, and as End, which AddAction lets through even when the mode
        // forbids the control.
        if (KeyReleasedForAction(41))
        {
            AddAction(new GameAction(41, GameActionState::End));
            // No further key edge this frame; keys still held count as pressed again next frame.
            memset(keyState, 0, sizeof(keyState));
            memset(keyStatePrevious, 0, sizeof(keyStatePrevious));
        }
    }
    if (KeyPressedForAction(64))
        AddAction(new GameActionFloat(64, GameActionState::Begin, 0.0f, 1));
    else if (KeyReleasedForAction(64))
        AddAction(new GameActionFloat(64, GameActionState::End, 0.0f, 1));

    // Tested by held state, so Begin is posted again on each poll while the key stays down, with
    // no End after it. Action 38 wins when both are held.
    if (KeyDownForAction(38))
        AddAction(new GameAction(38, GameActionState::Begin));
    else if (KeyDownForAction(37))
        AddAction(new GameAction(37, GameActionState::Begin));

    for (int row : {1, 5, 6, 2, 3, 4})
        PostEdge(row, row, KeyPressedForAction(row), KeyReleasedForAction(row));

    // The value is the direction: -1 for action 26 and 1 for 27, swapped when pitch is inverted. A
    // release carries 0.
    if (KeyPressedForAction(26))
        AddAction(new GameActionFloat(26, GameActionState::Begin, invert ? 1.0f : -1.0f, 0));
    else if (KeyReleasedForAction(26))
        AddAction(new GameActionFloat(26, GameActionState::End, 0.0f, 0));
    if (KeyPressedForAction(27))
        AddAction(new GameActionFloat(27, GameActionState::Begin, invert ? -1.0f : 1.0f, 0));
    else if (KeyReleasedForAction(27))
        AddAction(new GameActionFloat(27, GameActionState::End, 0.0f, 0));

    if (KeyPressedForAction(24))
        AddAction(new GameActionFloat(24, GameActionState::Begin, -1.0f, 0));
    else if (KeyReleasedForAction(24))
        AddAction(new GameActionFloat(24, GameActionState::End, 0.0f, 0));
    if (KeyPressedForAction(25))
        AddAction(new GameActionFloat(25, GameActionState::Begin, 1.0f, 0));
    else if (KeyReleasedForAction(25))
        AddAction(new GameActionFloat(25, GameActionState::End, 0.0f, 0));

    PostEdge(89, 89, KeyPressedForAction(89), KeyReleasedForAction(89));

    if (KeyPressedForAction(29))
        AddAction(new GameActionFloat(29, GameActionState::Begin, 0.0f, 1));

    // Rows 75 and 76 both post action 7, told apart by the last argument, 0 or 2. Row 76 has no
    // default key and stays silent until one is bound.
    if (KeyPressedForAction(75))
        AddAction(new GameActionFloat(7, GameActionState::Begin, 0.0f, 0));
    else if (KeyReleasedForAction(75))
        AddAction(new GameActionFloat(7, GameActionState::End, 0.0f, 0));
    if (KeyPressedForAction(76))
        AddAction(new GameActionFloat(7, GameActionState::Begin, 0.0f, 2));
    else if (KeyReleasedForAction(76))
        AddAction(new GameActionFloat(7, GameActionState::End, 0.0f, 2));

    if (KeyPressedForAction(31))
        AddAction(new GameActionFloat(31, GameActionState::Begin, 0.0f, 0));
    else if (KeyReleasedForAction(31))
        AddAction(new GameActionFloat(31, GameActionState::End, 0.0f, 1));

    for (int row : {57, 84, 56})
        PostEdge(row, row, KeyPressedForAction(row), KeyReleasedForAction(row));
}

void KelvoInputManagerDispatcher::PollMouse()
{
    if (ChatKeyboardOpen() || IsGameInputBlocked())
        return;
    rawLookDelta.Set(static_cast<float>(pointerCurrent.x - pointerPrevious.x),
                     static_cast<float>(pointerCurrent.y - pointerPrevious.y));
    // A displacement of (30, 10) pixels gives a look of (3, 1), or (3, -1) with inverted pitch;
    // rawLookDelta keeps its sign.
    lookDelta.Set(rawLookDelta.x * KELVO_MOUSE_LOOK_SCALE, rawLookDelta.y * KELVO_MOUSE_LOOK_SCALE);
    if (GetSettings().options.invertPitch)
        lookDelta.y = -lookDelta.y;
    PointerHandledX = pointerCurrent.x;
    PointerHandledY = pointerCurrent.y;
    // Posted on every poll that gets here; a still mouse sends (0, 0).
    AddAction(new GameActionVector2(19, GameActionState::Update, lookDelta.x, lookDelta.y, 1));

    if (pointerCurrent.left && !pointerPrevious.left)
        AddAction(new GameActionFloat(7, GameActionState::Begin, 0.0f, 0));
    else if (!pointerCurrent.left && pointerPrevious.left)
        AddAction(new GameActionFloat(7, GameActionState::End, 0.0f, 0));
    if (pointerCurrent.right && !pointerPrevious.right)
        AddAction(new GameActionFloat(31, GameActionState::Begin, 0.0f, 0));
    else if (!pointerCurrent.right && pointerPrevious.right)
        AddAction(new GameActionFloat(31, GameActionState::End, 0.0f, 0));
}

void KelvoInputManagerDispatcher::PollPad()
{
    if (GetSettings().options.desktopInputType != INPUT_DEVICE_PAD)
        return;
    // Comes before the overlay test so that this row still posts back while an overlay is open or
    // queued.
    if (PadButtonReleasedForAction(78))
        PostBack();
    if (GetOverlayScreen() || !IsOverlayQueueEmpty())
        return;
    if (PadButtonPressedForAction(64))
        AddAction(new GameActionFloat(64, GameActionState::Begin, 0.0f, 1));
    else if (PadButtonReleasedForAction(64))
        AddAction(new GameActionFloat(64, GameActionState::End, 0.0f, 1));
    if (PadButtonReleasedForAction(41))
        AddAction(new GameAction(41, GameActionState::End));
    if (IsGameInputBlocked())
        return;

    if (PadButtonDownForAction(38))
        AddAction(new GameAction(38, GameActionState::Begin));
    else if (PadButtonDownForAction(37))
        AddAction(new GameAction(37, GameActionState::Begin));
    if (PadButtonPressedForAction(31))
        AddAction(new GameAction(31, GameActionState::Begin));
    for (int row : {84, 89, 30})
        PostEdge(row, row, PadButtonPressedForAction(row), PadButtonReleasedForAction(row));
    if (PadButtonReleasedForAction(29))
        AddAction(new GameActionFloat(29, GameActionState::Begin, 0.0f, 1));

    if (PadButtonPressedForAction(75))
        AddAction(new GameActionFloat(7, GameActionState::Begin, 0.0f, 0));
    else if (PadButtonReleasedForAction(75))
        AddAction(new GameActionFloat(7, GameActionState::End, 0.0f, 0));
    // Two rows feed one action: if one is pressed in the frame the other is released, Begin wins
    // and no End is posted.
    if (PadButtonPressedForAction(76) || PadButtonPressedForAction(77))
        AddAction(new GameActionFloat(7, GameActionState::Begin, 0.0f, 1));
    else if (PadButtonReleasedForAction(76) || PadButtonReleasedForAction(77))
        AddAction(new GameActionFloat(7, GameActionState::End, 0.0f, 1));
    PostEdge(57, 57, PadButtonPressedForAction(57), PadButtonReleasedForAction(57));

    GameMode* mode = GetCurrentGameMode();
    GameObject* object = mode ? mode->GetPlayerObject() : nullptr;
    const bool airplane = object && object->AsAirplane();
    // Without a player object airplane is false, so the movement vector is still posted; the aim
    // below needs an object.
    if (GetSettings().options.controlType != 0 || !airplane)
        MoveVector();
    else
        Throttle();

    if (!object)
        return;
    const bool invert = GetSettings().options.invertPitch;
    if (airplane)
    {
        // Each pair of rows is reported under one action number, 26 or 24, with the direction in
        // the sign.
        AxisAction(invert, 27, 26, 26);
        AxisAction(true, 24, 25, 24);
    }
    else
    {
        AimVector(invert);
    }
}

void KelvoInputManagerDispatcher::MoveVector()
{
    const bool previousZero = PreviousPadValue(4, true) + PreviousPadValue(3, true) == 0.0f &&
                              PreviousPadValue(1, true) + PreviousPadValue(2, true) == 0.0f;
    // Until the last step a holds x with its sign turned round. A stick at 0.6 makes a -0.6 and x
    // 0.6. On buttons, row 4 held gives a = -1 and x = 1, row 3 held gives a = 1 and x = -1.
    float a = PadValue(4);
    if (PadRowOnButton(4) || PadRowOnButton(3))
        a = (a != 0.0f) ? -1.0f : PadValue(3);
    if (!PadRowOnButton(4) && PadRowAxis(4) >= 0)
    {
        if (IsTriggerAxis(PadRowAxis(4)))
            a = (a != 0.0f) ? -a : PadValue(3);
        else
            a = -a;
    }
    const float x = -a;
    const float y = -PadPairY(1, 2);
    int state = VectorActionState(previousZero, x == 0.0f && y == 0.0f);
    if (state >= 0)
        AddAction(new GameActionVector2(17, state, x, y, 0));
}

void KelvoInputManagerDispatcher::AimVector(bool invert)
{
    const bool previousZero = PreviousPadValue(79, false) + PreviousPadValue(80, false) == 0.0f &&
                              PreviousPadValue(81, false) + PreviousPadValue(82, false) == 0.0f;
    // Row 79 points to negative x and row 80 to positive. On buttons, 79 held gives a = 1 and x =
    // -1; 80 held makes a -1 and x 1, and wins over 79. A stick at 0.5 ends as x = 0.5.
    float a = PadValue(79);
    if (PadRowOnButton(79))
    {
        if (PadValue(80) != 0.0f)
            a = -1.0f;
    }
    else if (PadRowAxis(79) >= 0)
    {
        if (IsTriggerAxis(PadRowAxis(79)))
            a = (a != 0.0f) ? a : -PadValue(80);
        else
            a = -a;
    }
    const float x = -a;
    float y = -PadPairY(81, 82);
    if (invert)
        y = -y;
    int state = VectorActionState(previousZero, x == 0.0f && y == 0.0f);
    if (state >= 0)
        AddAction(new GameActionVector2(18, state, x, y, 0));
}

void KelvoInputManagerDispatcher::AxisAction(bool invert, int rowA, int rowB, int actionId)
{
    const bool previousZero = PreviousPadValue(rowA, true) + PreviousPadValue(rowB, true) == 0.0f;
    // Row B is read just when row A is on a button: A held gives -1, B held gives 1. On an axis
    // A's value covers both directions, so a stick at 0.4 posts -0.4 with invert set.
    float v = PadValue(rowA);
    if (PadRowOnButton(rowA))
        v = (v != 0.0f) ? -1.0f : PadValue(rowB);
    const float value = invert ? -v : v;
    int state = VectorActionState(previousZero, value == 0.0f);
    if (state >= 0)
        AddAction(new GameActionFloat(static_cast<GameActionId>(actionId), state, value, 0));
}

void KelvoInputManagerDispatcher::Throttle()
{
    const bool previousZero = PreviousPadValue(1, false) + PreviousPadValue(2, false) == 0.0f;
    // The sign selects the action: a stick at 0.7 posts action 1 with 0.7, at -0.7 action 2 with
    // -0.7. On buttons, row 2 held gives -1.
    float value = PadValue(1);
    if (PadRowOnButton(1))
        value = (value != 0.0f) ? 1.0f : -PadValue(2);
    // Movement is posted as Begin on each poll, without Update, and the single End goes out as
    // action 2 whichever direction ran before.
    if (value != 0.0f)
        AddAction(new GameActionFloat(value > 0.0f ? 1 : 2, GameActionState::Begin, value, 0));
    else if (!previousZero)
        AddAction(new GameActionFloat(2, GameActionState::End, 0.0f, 0));
}
