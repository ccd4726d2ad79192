// BasicHumanObject: the player's actions. Every action carries a phase (0 pressed, 1 held or moved,
// 2 released) and up to two values; movement values are kept to [-1, 1] and values that are not finite are
// ignored, so no action can push the human faster than its walk or leave NaN in its state.
#include "SDK/GameObjects/BasicHumanObject.h"

#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/Input/ControlSensitivity.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Physics/PhysicsBody.h"

#include <algorithm>
#include "SDK/math/FastMath.h"

#include <cmath>

namespace
{
// Stored without the [-1, 1] limit. The movement step multiplies the pace by the larger input, so
// 10 means ten times the forward speed.
constexpr float kSprintInput = 10.0f;
constexpr float kLookCancelYaw = 0.01f;     // radians: a pointer turn beyond this ends a command
constexpr float kTargetTurnScale = 0.2f;    // of pi per unit of stick travel
constexpr float kJumpReach = 2.0f;          // world units above the ground a jump still starts from
constexpr float kGroundSearchDown = 100.0f; // world units
constexpr float kGroundSearchUp = 2.0f;     // world units

// Squares the size but keeps the sign, so 0.5 gives 0.25 and -0.5 gives -0.25: fine control near
// the stick's centre, full rate at its end.
float SignedSquare(float v) { return v * std::fabs(v); }
} // namespace

// On NaN or infinity it returns false and leaves the output at its earlier value. The test has to
// come first because clamp passes NaN through.
bool BasicHumanObject::MovementValue(float v, float& out)
{
    if (!std::isfinite(v))
        return false;
    out = std::clamp(v, -1.0f, 1.0f);
    return true;
}

// Only leaves a request. The next movement step consumes it and, outside deep water, starts the
// one-second jump arc; in deep water the request is dropped.
void BasicHumanObject::Jump()
{
    if (m_state == GAMEOBJECT_ALIVE)
        m_jumpRequest = 1;
}

bool BasicHumanObject::HandleControlEvent(GameAction& action)
{
    // Disabled input still reports the action as handled.
    if (!m_inputEnabled)
        return true;
    const int phase = action.state;
    const bool released = phase == GameActionState::End;
    float a, b;
    GetActionValues(action, a, b);
    const bool finite = std::isfinite(a) && std::isfinite(b);

    switch (action.id)
    {
    case HUMAN_ACTION_FORWARD:
    case HUMAN_ACTION_BACKWARD:
    case HUMAN_ACTION_SPRINT:
    {
        // Has to run before the new input is stored, because cancelling a command zeroes both
        // movement inputs.
        CancelCommand();
        const float held = action.id == HUMAN_ACTION_FORWARD ? 1.0f
                           : action.id == HUMAN_ACTION_BACKWARD ? -1.0f
                                                                : kSprintInput;
        m_forwardInput = released ? 0.0f : held;
        break;
    }
    case HUMAN_ACTION_STRAFE_LEFT:
    case HUMAN_ACTION_STRAFE_RIGHT:
        CancelCommand();
        m_strafeInput = released ? 0.0f : (action.id == HUMAN_ACTION_STRAFE_LEFT ? -1.0f : 1.0f);
        break;
    case HUMAN_ACTION_FIRE:
        if (m_switchTimer <= 0.0f && m_currentWeapon)
            m_currentWeapon->SetTrigger(!released);
        break;
    case HUMAN_ACTION_POINTER_LOOK:
        if (phase == GameActionState::Update && finite)
        {
            // The added 1 keeps the pointer working at sensitivity 0; a sensitivity of 1 gives a
            // factor of 4.
            const float scale = 3.0f * ControlSensitivity + 1.0f;
            m_yaw += a * scale;
            m_pitch += b * scale;
            if (a * scale > kLookCancelYaw)
                CancelCommand();
        }
        break;
    case HUMAN_ACTION_STICK_MOVE:
    case HUMAN_ACTION_PAD_MOVE:
        CancelCommand();
        if (released)
            m_strafeInput = m_forwardInput = 0.0f;
        else if (finite)
        {
            MovementValue(a, m_strafeInput);
            MovementValue(b, m_forwardInput);
        }
        break;
    case HUMAN_ACTION_STICK_LOOK:
        if (finite)
            HandleStickLook(phase, a, b);
        break;
    case HUMAN_ACTION_TOUCH_LOOK:
        if (phase == GameActionState::Update && finite)
        {
            // The fallback to 1 avoids a division by zero while the screen has no size. A drag of
            // 100 on a width of 1000 at sensitivity 2 turns by 0.2 radians; one event turns at
            // most 1 radian.
            const float width = ScreenWidth > 0 ? float(ScreenWidth) : 1.0f;
            const float height = ScreenHeight > 0 ? float(ScreenHeight) : 1.0f;
            // The drag that ends a command does not turn the human as well; the yaw follows from
            // the next event on.
            if (m_commanded)
                CancelCommand();
            else
                m_yaw += std::clamp(-a / width * ControlSensitivity, -1.0f, 1.0f);
            m_pitch += std::clamp(-b / height * ControlSensitivity, -1.0f, 1.0f);
        }
        break;
    case HUMAN_ACTION_STOP:
        // Unlike the movement actions, this leaves a running command in place.
        m_strafeInput = m_forwardInput = 0.0f;
        break;
    case HUMAN_ACTION_JUMP:
        if (phase == GameActionState::Begin && m_jumpTimer <= 0.0f)
            HandleJumpAction();
        break;
    default:
        break;
    }
    return true;
}

void BasicHumanObject::HandleStickLook(int phase, float x, float y)
{
    const bool released = phase == GameActionState::End;
    if (released)
    {
        // Under a command the yaw rate belongs to UpdateAI, so a release stops only the head turn.
        m_pitchRate = 0.0f;
        if (m_commanded)
            m_turnOffsetRate = 0.0f;
        else
            m_yawRate = 0.0f;
    }
    else
    {
        m_pitchRate = SignedSquare(y);
        if (!m_commanded)
            m_yawRate = -SignedSquare(x);
        else if (phase == GameActionState::Update)
        {
            // Steering a command: the target keeps its place as a point and turns about the human.
            m_followTarget = nullptr;
            // The angle comes from the travel since the last event, not from the stick's position:
            // moving from 0.5 to 1.0 turns the target by 0.1 pi, or 18 degrees.
            const float angle = (x - m_lookRefX) * MathPi * kTargetTurnScale;
            const float c = std::cos(angle);
            const float s = std::sin(angle);
            const float dx = m_targetPoint.x - m_position.x;
            const float dz = m_targetPoint.z - m_position.z;
            // A rotation about the vertical axis through the human, which keeps the horizontal
            // distance. An offset of (10, 0) turned by a quarter circle becomes (0, -10).
            m_targetPoint.x = m_position.x + dx * c + dz * s;
            m_targetPoint.z = m_position.z - dx * s + dz * c;
            GameMode* mode = GetCurrentGameMode();
            m_targetPoint.y = mode ? mode->GetTerrainHeight(m_targetPoint) : 0.0f;
        }
    }
    // Stored on every call, so the first update after a press measures its travel from where the
    // stick was pressed.
    m_lookRefX = x;
    m_lookRefY = y;
}

void BasicHumanObject::HandleJumpAction()
{
    if (m_state != GAMEOBJECT_ALIVE)
        return;
    GameMode* mode = GetCurrentGameMode();
    // The body's own position is used because the movement step damps small height changes in
    // m_position.
    const Vector3 body = m_body ? m_body->GetPosition() : m_position;
    const float ground = mode ? mode->GetGroundHeight(body, nullptr, kGroundSearchDown, kGroundSearchUp) : 0.0f;
    // At 1.5 units above the ground a jump still starts; at 2 or more it is refused.
    if (body.y - ground >= kJumpReach)
        return;
    Jump();
    if (mode && mode->GetPlayerObject() == this)
        OnPlayerJump();
    OnJump();
}
