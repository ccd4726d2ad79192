/*
 * Drives a camera whose position and orientation are each worked out per frame from a numbered
 * mode. UpdateMatrices advances the angles, timers and orbit that UpdateOrientation and
 * UpdatePosition then read; the latter gets its raw position from ComputeModePosition and blends
 * it while a transition runs. Play-view setters such as FlyAlongSpline or AimAtPoint record what a
 * channel should do, and the per-frame steps carry it out. smoothFrom holds the orientation that
 * smoothing continues from, so code that jumps or changes mode has to keep it in step.
 * SwitchToPlayerView saves the mode and HUD state that RestoreView puts back.
 */
#include "SDK/Graphics/GameCamera.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Graphics/RenderBuffer.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Input/InputDefs.h"
#include "SDK/math/MathUtils.h"
#include "SDK/math/NCSpline3.h"
#include "SDK/utils/Debug.h"

#include <algorithm>
#include <cmath>

namespace
{
// Multiplied by FrameTime to give the share of the remaining turn made in one frame: at 60 frames
// per second, 8 / 60 covers about 13 percent.
constexpr float kSmoothRate = 8.0f;      // per second
constexpr float kOffsetEaseRate = 12.0f; // per second
constexpr float kReturnRate = 3.0f;      // rad/s
constexpr float kPadDeadZone = 0.1f;

Vector3 PositionOf(GameObject* o)
{
    Vector3 p;
    o->GetPositionCopy(p);
    return p;
}

// Moves v toward 0 by at most step.
float TowardZero(float v, float step)
{
    // The clamp stops at zero instead of crossing it: 0.03 with a step of 0.05 gives 0, not -0.02,
    // so a returning angle cannot jitter around the centre.
    if (v > 0.0f)
        return std::max(0.0f, v - step);
    return std::min(0.0f, v + step);
}

void RestartSceneFade()
{
    if (Scene* scene = GetScene())
        scene->RestartFade(1.5f);
}
}

GameCamera::GameCamera()
{
    mode = CAMERA_MODE_FREE;
    fov = initialFov;
    ClearMoves();
}

void GameCamera::Init()
{
    Camera::Init();
    ResetMotion();
    auxiliary = nullptr;
}

void GameCamera::Shake(float timer)
{
    if (mode != CAMERA_MODE_PLAY_VIEW)
        shakeTimer = timer;
}

void GameCamera::ClearMoves()
{
    moveKind = CAMERA_MOVE_POINT;
    lookKind = CAMERA_LOOK_POINT;
    moveSpline = lookSpline = nullptr;
    moveTravelled = lookTravelled = 0.0f;
    movePoint = lookPoint = lookOffset = moveOffset = Vector3::Zero;
    lookObject = followed = nullptr;
    // A zero duration also switches off the timed return in UpdateMatrices, so a view left from an
    // earlier script cannot end the next one.
    viewDuration = viewElapsed = 0.0f;
    moveSpeed = 0.0f;
    moveSpeedTarget = 10.0f;
    lookSpeed = 0.0f;
    lookSpeedTarget = 1.0f;
    moveSpeedRate = lookSpeedRate = 1.0f;
    moveDecelTime = lookDecelTime = 0.0f;
    fixedOrientation = Quaternion::Identity;
    orbitDistance = 0.0f;
    modeToRestore = 2;
}

void GameCamera::SetAngles(float yaw, float pitch)
{
    // Offset and target get the same value, so the easing in UpdateMatrices has no distance left
    // to cover and the view jumps there. A target of exactly 0 means "return to centre", so only
    // non-zero angles are held.
    yawOffset = yawTarget = yaw;
    pitchOffset = pitchTarget = pitch;
}

void GameCamera::PlaceAtStart(const Vector3& ground, const Vector3& direction)
{
    const bool level = direction.x * direction.x + direction.z * direction.z > 1e-12f;
    // Yaw 0 looks along -Z, hence both signs are flipped: (0, 0, -1) gives atan2(0, 1) = 0 and
    // (-1, 0, 0) gives pi/2.
    freeYaw = level ? std::atan2(-direction.x, -direction.z) : 0.0f;
    freePitch = 0.0f;
    ResetMotion();
    // No blend from wherever the camera was before the match.
    transitionTime = transitionDuration;
    fixedStart = false;
    position = ground + Vector3(0.0f, CAMERA_START_HEIGHT, 0.0f);
    if (floor)
        position.y = std::max(position.y, CAMERA_FLOOR_HEIGHT);
    orientation = Quaternion::Identity;
    orientation.RotateY(freeYaw);
    // Smoothing and the three axes are brought in line at once; otherwise the next frame could
    // turn from the old orientation or move along the old axes.
    smoothFrom = orientation;
    forward = orientation.GetForward();
    right = orientation.GetAxisX();
    up = orientation.GetAxisY();
}

void GameCamera::ResetAngles() { yawOffset = pitchOffset = yawTarget = pitchTarget = 0.0f; }

void GameCamera::ResetMotion()
{
    // OnControl latches these until a release arrives, so without this a key held across the reset
    // would keep the camera moving.
    moveForward = moveBack = moveLeft = moveRight = moveUp = moveDown = moveFast = moveSlow = false;
    padX = padY = 0.0f;
}

void GameCamera::RotateByPointer(int dx, int dy)
{
    // A window without size (minimised) gives no look.
    if (ScreenWidth <= 0 || ScreenHeight <= 0)
        return;
    // A drag across the whole window is a full turn, and one over its whole height half a turn:
    // 480 pixels in a 1920 wide window turn the view by 90 degrees. UpdateMatrices wraps the yaw
    // and limits the pitch afterwards.
    freeYaw -= float(dx) / float(ScreenWidth) * MathTwoPi;
    freePitch -= float(dy) / float(ScreenHeight) * MathPi;
}

void GameCamera::OnObjectRemoved(GameObject* object)
{
    if (!object)
        return;
    // With these pointers null, the play-view channels that use them hold the last position or
    // orientation instead of reading a removed object.
    if (followed == object)
        followed = nullptr;
    if (lookObject == object)
        lookObject = nullptr;
    if (auxiliary == object)
        auxiliary = nullptr;
    GameMode* gm = GetCurrentGameMode();
    GameObject* player = gm ? gm->GetPlayerObject() : nullptr;
    if (target == object)
    {
        // Cleared before the player's object is tried as a replacement, so the target stays null
        // when there is no player or the player itself is being removed.
        target = nullptr;
        if (player && player != object)
            SetTargetObject(player);
    }
    if (mode == CAMERA_MODE_FOLLOW && orbited == object)
    {
        ResetFollowParams();
        if (player && player != object)
            SetTargetObject(player);
    }
}

void GameCamera::OrbitObject(GameObject* object, float distance)
{
    moveKind = CAMERA_MOVE_ORBIT;
    followed = object;
    orbitDistance = distance;
}

void GameCamera::FlyAlongSpline(NCSpline3* spline, const Vector3& offset)
{
    moveKind = CAMERA_MOVE_SPLINE;
    moveSpline = spline;
    moveOffset = offset;
    // Only the distance restarts. Speed, speed target and slow-down time keep their values, so
    // they may be set before or after this call. The spline must outlive its use here.
    moveTravelled = 0.0f;
}

void GameCamera::AttachToObject(GameObject* object, const Vector3& offset)
{
    moveKind = CAMERA_MOVE_ATTACHED;
    followed = object;
    moveOffset = offset;
}

void GameCamera::PlaceAtPoint(const Vector3& point)
{
    moveKind = CAMERA_MOVE_POINT;
    movePoint = point;
}

void GameCamera::LookAlongSpline(NCSpline3* spline, const Vector3& offset)
{
    lookKind = CAMERA_LOOK_SPLINE;
    lookSpline = spline;
    lookOffset = offset;
    lookTravelled = 0.0f;
}

void GameCamera::AimAtObject(GameObject* object, const Vector3& offset, bool keepBlend)
{
    lookKind = CAMERA_LOOK_OBJECT;
    lookObject = object;
    lookOffset = offset;
    if (!keepBlend)
        RestartLookBlend();
}

void GameCamera::RestartLookBlend()
{
    if (mode != CAMERA_MODE_PLAY_VIEW)
        return;
    // Restarts the one-second ease-in and cancels any pending snap. Aiming after
    // SwitchToPlayerView(false) therefore turns gradually, while aiming before it leaves the hard
    // cut in place.
    lookBlend = 0.0f;
    snapCount = 0;
    smoothFrom = orientation;
}

void GameCamera::SetOrientation(const Quaternion& q)
{
    lookKind = CAMERA_LOOK_FIXED;
    fixedOrientation = q;
}

void GameCamera::AimAtPoint(const Vector3& point)
{
    lookKind = CAMERA_LOOK_POINT;
    lookPoint = point;
    RestartLookBlend();
}

void GameCamera::SetOrientationToObject(const Quaternion& q)
{
    // The reference object is `followed`, which belongs to the position channel, so AttachToObject
    // or OrbitObject has to supply it; lookObject is not used.
    lookKind = CAMERA_LOOK_RELATIVE;
    fixedOrientation = q;
}

void GameCamera::StartTransitionFrom(const Vector3& from, const Quaternion* fromOrientation)
{
    fixedStart = true;
    startPosition = from;
    transitionTime = 0.0f;
    startOrientation = fromOrientation ? *fromOrientation : orientation;
}

void GameCamera::FollowObject(GameObject* object, float seconds)
{
    orbited = object;
    orbitAngle = 0.0f;
    followTimeLeft = seconds;
    // The approach counts against the total time. With 10 seconds, 1.5 go to the approach and
    // about 8.5 to orbiting, which at 0.6 rad/s is roughly 5.1 radians.
    approachLeft = approachDuration = 1.5f;
    approaching = true;
    SetMode(CAMERA_MODE_FOLLOW);
}

void GameCamera::ResetFollowParams()
{
    orbited = nullptr;
    followTimeLeft = 10.0f;
    approachLeft = approachDuration = 1.5f;
    approaching = false;
    orbitAngle = 0.0f;
}

void GameCamera::SmoothToward(const Quaternion& q, float rate)
{
    // Each frame covers a fixed share of what is left, so the turn slows as it nears q. Offsets
    // that a caller rotates in afterwards stay out of smoothFrom and so do not add up from frame
    // to frame.
    orientation = Quaternion::Slerp(smoothFrom, q, rate * FrameTime);
    smoothFrom = orientation;
}

void GameCamera::EaseSpeed(float& speed, float target, float rate)
{
    if (speed != target)
        speed += rate * FrameTime * (target - speed);
}

// Decides when a spline channel must start braking so that it runs out of speed near the spline's
// end. Call it after the step's advance, because `travelled` has to include it.
void GameCamera::PlanDeceleration(float& decelTime, float& speed, float& speedTarget, float& speedRate,
                                  float length, float travelled)
{
    const float dt = FrameTime;
    // A zero step or a speed that is not forward has no exponential slow-down to plan (the power of a
    // negative base and the division by dt would give nonsense).
    if (decelTime == 0.0f || speed <= 0.0f || dt <= 0.0f || decelTime < 0.0f)
        return;
    const float n = decelTime / dt;
    // The factor by which speed shrinks each frame so that after n frames it is 0.01. With speed
    // 10, decelTime 1 and dt 0.1, n is 10 and r is 0.001 to the power 0.1, about 0.501.
    const float r = std::pow(0.01f / speed, dt / decelTime);
    const float p = std::pow(r, n + 1.0f);
    // Sum of r + r^2 + ... + r^n in closed form. At r = 1 the formula would divide by zero and the
    // sum is simply n. In the example above u is about 1.0, so braking needs 10 * 0.1 * 2.0 = 2
    // units.
    const float u = r != 1.0f ? (r - p) / (1.0f - r) : n;
    const float remaining = speed * dt * (u + 1.0f);
    if (length <= travelled + remaining)
    {
        DebugPrint(DEBUG_PRINT_INFO, "\nSTARTING DECEL %.5f %.2f %.2f %.2f", double(n), double(r), double(remaining), double(u));
        // Zero marks the plan as made, so later frames do not plan again; a new flight must set
        // the time anew.
        decelTime = 0.0f;
        speedTarget = 0.0f;
        // Chosen so that EaseSpeed, with a target of 0, multiplies the speed by exactly r each
        // frame of length dt.
        speedRate = (1.0f - r) / dt;
    }
}

void GameCamera::UpdateMatrices()
{
    if (KeyPressed(52))
        freeSpeed += 5.0f;
    else if (KeyPressed(51))
        freeSpeed -= 5.0f;

    Camera::UpdateMatrices();
    const float dt = FrameTime;

    RenderBuffer* active = GetActiveRenderBuffer();
    const float bufferFactor = active && active->GetHeight() >= 768 ? 1.0f : 0.6f;
    // Stick look slows down with a narrow field of view or a low buffer, and never exceeds full
    // speed: half of pi/4 at 768 lines gives 0.5, and pi/3 on a smaller buffer gives 1.33 * 0.6 =
    // 0.8.
    const float scale = std::clamp(fov / 0.7853982f * bufferFactor, 0.0f, 1.0f) * dt;
    freeYaw = WrapAngle(freeYaw - padX * MathTwoPi * scale);
    freePitch = std::clamp(WrapAngle(freePitch - padY * MathPi * scale), -MathPi * 0.5f, MathPi * 0.5f);

    // Wrapped only while returning. With a target set, a wrap would put the offset a full turn
    // away from it and the ease would swing the long way round.
    if (yawTarget == 0.0f)
        yawOffset = WrapAngle(yawOffset);
    pitchTarget = std::clamp(pitchTarget, -pitchLimit, pitchLimit);
    // The return is linear, not eased: 0.6 radians take 0.2 seconds at 3 rad/s, or 0.6 seconds at
    // the slower rate used for the player's own tank while its actor's cameraReturn is off. Pitch
    // shares the rate chosen here.
    float returnRate = kReturnRate;
    if (yawTarget == 0.0f && target && target->AsTank())
    {
        // Only the player's actor is known here; an object without one counts as returning.
        GameMode* gm = GetCurrentGameMode();
        const GameActor* actor = gm ? gm->GetPlayerActor() : nullptr;
        if (actor && actor->GetObject() == target && !actor->cameraReturn)
            returnRate = 1.0f;
    }
    yawOffset = yawTarget != 0.0f ? yawOffset + (yawTarget - yawOffset) * kOffsetEaseRate * dt
                                  : TowardZero(yawOffset, returnRate * dt);
    pitchOffset = pitchTarget != 0.0f ? pitchOffset + (pitchTarget - pitchOffset) * kOffsetEaseRate * dt
                                      : TowardZero(pitchOffset, returnRate * dt);

    if (mode == CAMERA_MODE_PLAY_VIEW && viewDuration > 0.0f)
    {
        viewElapsed += dt;
        // RestoreView changes the mode at once, so the follow step below already sees the restored
        // mode in this same frame.
        if (viewElapsed > viewDuration)
            RestoreView(restoreFlag);
    }
    if (mode == CAMERA_MODE_FOLLOW)
    {
        followTimeLeft -= dt;
        if (approachLeft > 0.0f)
        {
            approaching = true;
            approachLeft -= dt;
        }
        else
            approaching = false;
        if (followTimeLeft < 0.0f)
        {
            ResetFollowParams();
            GameMode* gm = GetCurrentGameMode();
            SetTargetObject(gm ? gm->GetPlayerObject() : nullptr);
        }
        if (!approaching)
            orbitAngle += followRate * dt;
    }
}

void GameCamera::UpdateOrientation()
{
    const float dt = FrameTime;
    switch (mode)
    {
    case CAMERA_MODE_CHASE:
        if (!target)
            return;
        SmoothToward(Quaternion::FromRotationMatrix(target->GetTransform()), kSmoothRate);
        // Added on top of the smoothed result, so the player's look offset acts directly while the
        // object's own turning stays smoothed.
        orientation.RotateY(yawOffset);
        orientation.RotateX(pitchOffset);
        return;
    case CAMERA_MODE_FREE:
        smoothFrom = orientation;
        // Rebuilt from the two angles every frame, so rounding errors cannot build up into a tilt.
        orientation = Quaternion::Identity;
        orientation.RotateY(freeYaw);
        orientation.RotateX(freePitch);
        return;
    case CAMERA_MODE_TOP_DOWN:
    {
        if (!target)
            return;
        const Matrix& m = target->GetTransform();
        const Vector3 dir(-m[8], -m[9], -m[10]);
        const float h = std::atan2(-dir.x, -dir.z);
        // A turn about the vertical axis only, from half the heading: h = pi/2 gives (0, 0.707, 0,
        // 0.707). The object's pitch and roll are dropped, so slopes do not rock the view.
        SmoothToward(Quaternion(0.0f, std::sin(h * 0.5f), 0.0f, std::cos(h * 0.5f)), kSmoothRate);
        orientation.RotateY(-yawOffset);
        orientation.RotateX(-pitchOffset);
        orientation.RotateX(-MathPi * 0.5f);
        return;
    }
    case CAMERA_MODE_PLAY_VIEW:
    {
        // Reaches 1 after one second and scales the smoothing rate for point and object looks: a
        // quarter second in, the rate is 8 * 0.25 = 2.
        lookBlend = std::min(1.0f, lookBlend + dt);
        if (std::fabs(fovTarget - fov) > 0.0001f)
            fov += fovRate * dt * (fovTarget - fov);
        Vector3 point = lookPoint;
        switch (lookKind)
        {
        case CAMERA_LOOK_FIXED:
            orientation = smoothFrom = fixedOrientation;
            return;
        case CAMERA_LOOK_OBJECT:
            if (!lookObject)
                return;
            // The offset is in the object's own space here and turns with it; the spline look
            // below adds the same field along world axes.
            point = lookObject->GetTransform().TransformPoint(lookOffset);
            break;
        case CAMERA_LOOK_RELATIVE:
            if (!followed)
                return;
            orientation = Quaternion::FromRotationMatrix(
                Matrix::Multiply(followed->GetTransform(), Quaternion::ToMatrix(fixedOrientation)));
            smoothFrom = orientation;
            return;
        case CAMERA_LOOK_SPLINE:
        {
            if (!lookSpline)
                return;
            const float length = lookSpline->GetLength();
            EaseSpeed(lookSpeed, lookSpeedTarget, lookSpeedRate);
            lookTravelled = std::min(lookTravelled + lookSpeed * dt, length);
            Vector3 p;
            lookSpline->GetPointAtDistance(p, lookTravelled);
            Vector3 d = p + lookOffset - position;
            d.Normalize();
            SmoothToward(Quaternion::FromDirection(d), kSmoothRate);
            PlanDeceleration(lookDecelTime, lookSpeed, lookSpeedTarget, lookSpeedRate, length, lookTravelled);
            return;
        }
        default:
            break;
        }
        Vector3 d = point - position;
        d.Normalize();
        const Quaternion q = Quaternion::FromDirection(d);
        if (snapCount > 0)
        {
            // After a hard cut the look is taken whole for a few frames, so no swing from the old
            // orientation shows.
            --snapCount;
            orientation = smoothFrom = q;
        }
        else
            SmoothToward(q, kSmoothRate * lookBlend);
        return;
    }
    case CAMERA_MODE_FOLLOW:
    {
        if (!orbited)
            return;
        Vector3 d = PositionOf(orbited) - position;
        d.Normalize();
        SmoothToward(Quaternion::FromDirection(d), kSmoothRate);
        return;
    }
    default:
        return;
    }
}

// Not a pure query: on a spline, each call for the play view also advances the distance travelled
// and the speed.
void GameCamera::ComputeModePosition(Vector3& out, int forMode)
{
    const float dt = FrameTime;
    // UpdatePosition may pass `position` itself as out, so a case that needs the old position has
    // to read it before writing out, as the follow case does.
    out = position;
    switch (forMode)
    {
    case CAMERA_MODE_CHASE:
    {
        if (!target)
            return;
        const Vector3 offsets = target->GetCameraOffsets();
        const Matrix& m = target->GetTransform();
        // Backs off along the camera's view but rises along the object's own up axis. Because the
        // view direction includes the look offsets, changing them swings the camera around the
        // object.
        out = PositionOf(target) - forward * offsets.z + Vector3(m[4], m[5], m[6]) * offsets.y;
        return;
    }
    case CAMERA_MODE_FREE:
    {
        float speed = freeSpeed;
        if (moveFast)
            speed *= 2.0f;
        if (moveSlow)
            speed *= 0.5f;
        const float step = speed * dt;
        // Of two opposite keys, the first one tested wins. Up and down move along world height,
        // whatever the pitch.
        if (moveForward)
            out += forward * step;
        else if (moveBack)
            out -= forward * step;
        if (moveLeft)
            out -= right * step;
        else if (moveRight)
            out += right * step;
        if (moveUp)
            out.y += step;
        else if (moveDown)
            out.y -= step;
        return;
    }
    case CAMERA_MODE_TOP_DOWN:
    {
        if (!target)
            return;
        float distance = 50.0f, height = 20.0f;
        Vector3 extent;
        if (target->GetModelBounds(extent))
        {
            distance = 60.0f * extent.Length();
            height = 0.6f * extent.Length();
        }
        // The view points down in this mode, so backing off along it lifts the camera above the
        // object. An extent of length 5 gives a distance of 300 and a shift of 3.
        out = PositionOf(target) - forward * distance + up * height;
        return;
    }
    case CAMERA_MODE_PLAY_VIEW:
        switch (moveKind)
        {
        case CAMERA_MOVE_ATTACHED:
            if (followed)
                out = followed->GetTransform().TransformPoint(moveOffset);
            return;
        case CAMERA_MOVE_SPLINE:
        {
            if (!moveSpline)
                return;
            const float length = moveSpline->GetLength();
            EaseSpeed(moveSpeed, moveSpeedTarget, moveSpeedRate);
            // Sampled before this step's advance: the first step shows the spline's start.
            moveSpline->GetPointAtDistance(out, moveTravelled);
            out += moveOffset;
            moveTravelled = std::min(moveTravelled + moveSpeed * dt, length);
            PlanDeceleration(moveDecelTime, moveSpeed, moveSpeedTarget, moveSpeedRate, length, moveTravelled);
            return;
        }
        case CAMERA_MOVE_ORBIT:
            // The camera sits behind the object along its own view direction, so it is the look
            // channel that swings it around.
            if (followed)
                out = PositionOf(followed) - forward * orbitDistance;
            return;
        default:
            out = movePoint;
            return;
        }
    case CAMERA_MODE_FOLLOW:
    {
        if (!orbited)
            return;
        const Quaternion q = Quaternion::FromEuler(orbitAngle, -MathPi / 6.0f, 0.0f);
        const Vector3 f = Quaternion::RotateVector(q, Vector3::Forward);
        const Vector3 goal = PositionOf(orbited) - f * followDistance;
        Vector3 result = goal;
        float rate = 7.5f;
        if (approaching)
        {
            Vector3 toGoal = goal - position;
            toGoal.Normalize();
            const float t = approachDuration > 0.0f ? 1.0f - approachLeft / approachDuration : 1.0f;
            // t grows from 0 to 1 over the approach, for example 0.5 with 0.75 of 1.5 seconds
            // left. The extra one unit per second toward the goal gets the camera moving while t
            // is still near 0.
            result = Vector3::Lerp(position, goal, t) + toGoal * dt;
            rate = 10.0f;
        }
        out = Vector3::Lerp(position, result, rate * dt);
        return;
    }
    default:
        return;
    }
}

void GameCamera::UpdatePosition()
{
    if (transitionTime < transitionDuration)
    {
        Vector3 newPos, oldPos;
        // Both ends are worked out anew each frame, so the blend stays correct while the objects
        // move. Only a fixed start keeps one end still.
        ComputeModePosition(newPos, mode);
        if (fixedStart)
            oldPos = startPosition;
        else
            ComputeModePosition(oldPos, previousMode);
        const float t = transitionDuration > 0.0f ? transitionTime / transitionDuration : 1.0f;
        position = t <= 0.0f ? oldPos : (t >= 1.0f ? newPos : oldPos + (newPos - oldPos) * t);
        // Advanced after use, so the first frame shows exactly the old position. At 0.75 per
        // second a duration of 1 lasts about 1.33 seconds.
        transitionTime += CAMERA_TRANSITION_RATE * FrameTime;
        if (transitionTime >= transitionDuration)
        {
            fixedStart = false;
            transitionTime = transitionDuration;
        }
    }
    else
        ComputeModePosition(position, mode);
    // Applied after the blend and in every mode, so no path or script can take the camera below
    // the floor height while `floor` is set.
    if (floor)
        position.y = std::max(position.y, CAMERA_FLOOR_HEIGHT);
}

int GameCamera::SetMode(int newMode)
{
    const int old = mode;
    if (newMode == CAMERA_MODE_FIXED_START && mode != CAMERA_MODE_FIXED_START)
    {
        smoothFrom = orientation;
        transitionTime = 0.0f;
        fixedStart = true;
        startPosition = position;
        transitionDuration = 1.0f;
        startOrientation = orientation;
    }
    GameMode* gm = GetCurrentGameMode();
    if (mode == CAMERA_MODE_PLAY_VIEW && newMode != CAMERA_MODE_PLAY_VIEW)
    {
        smoothFrom = orientation;
        transitionTime = 0.0f;
        if (hudSaved && gm && gm->GetHud())
        {
            gm->GetHud()->modeByte = savedHudMode;
            gm->GetHud()->ApplyElementMask(savedHudMask, true);
        }
    }
    yawTarget = pitchTarget = 0.0f;
    if (newMode == CAMERA_MODE_RESET_FOV)
    {
        specialView = false;
        fov = 0.7853982f;
        smoothFrom = orientation;
        transitionTime = 0.0f;
        modeFlag = true;
    }
    else if (newMode == CAMERA_MODE_DRIVING)
        modeFlag = true;
    // Runs even if the mode does not change, so SetAngles has to come after SetMode to have an
    // effect.
    ResetAngles();
    if (newMode != mode)
    {
        // Updated only on a real change; otherwise repeating the current mode would lose the one
        // the position blend starts from.
        previousMode = mode;
        mode = newMode;
    }
    return old;
}

void GameCamera::SwitchToPlayerView(bool keepTransition, bool restore)
{
    restoreFlag = restore;
    specialView = false;
    GameMode* gm = GetCurrentGameMode();
    if (mode != CAMERA_MODE_PLAY_VIEW)
    {
        // Saved only on entry from another mode. A second script started inside the play view must
        // not replace the real mode and HUD state with the play view's own.
        modeToRestore = mode;
        if (gm && gm->GetHud())
        {
            GameHUD* hud = gm->GetHud();
            savedHudMode = hud->modeByte;
            savedHudMask = hud->elementMask;
            hud->ApplyElementMask(HUD_ELEMENT_CAMERA_VIEW, true);
            hudSaved = true;
        }
    }
    if (keepTransition)
    {
        smoothFrom = orientation;
        transitionTime = 0.0f;
        lookBlend = 0.0f;
    }
    else
        RestartSceneFade();
    SetMode(CAMERA_MODE_PLAY_VIEW);
    viewElapsed = 0.0f;
    if (!keepTransition)
    {
        snapCount = 2;
        fixedStart = false;
        // Time equal to duration means no blend is running, so the position jumps together with
        // the snapped look.
        transitionTime = transitionDuration;
    }
}

void GameCamera::RestoreView(bool keepTransition)
{
    // The play view becomes the blend's old end. The mode is assigned directly, so the look
    // offsets that SetMode would clear are kept.
    previousMode = mode;
    moveDecelTime = lookDecelTime = 0.0f;
    mode = modeToRestore;
    if (keepTransition)
    {
        smoothFrom = orientation;
        transitionTime = 0.0f;
    }
    else
        RestartSceneFade();
    GameMode* gm = GetCurrentGameMode();
    if (hudSaved && gm && gm->GetHud())
    {
        gm->GetHud()->modeByte = savedHudMode;
        gm->GetHud()->ApplyElementMask(savedHudMask, true);
    }
    // Uses the value from the last StoreFov, so whoever enters the play view without
    // StartCinematic must call StoreFov first.
    fov = fovTarget = savedFov;
    if (GameObject* player = gm ? gm->GetPlayerObject() : nullptr)
        player->StopMovement();
}

void GameCamera::StartCinematic(bool interpolate, bool interpolateAtEnd)
{
    // Has to precede the switch, which changes the mode. Inside a running cinematic the field of
    // view may already be a scripted one, so it is not stored again.
    if (mode != CAMERA_MODE_PLAY_VIEW)
        StoreFov();
    SwitchToPlayerView(interpolate, interpolateAtEnd);
}

void GameCamera::EndCinematic(bool interpolate)
{
    if (mode == CAMERA_MODE_PLAY_VIEW)
        RestoreView(interpolate);
}

bool GameCamera::OnControl(GameAction& action)
{
    float x, y;
    GetActionValues(action, x, y);
    const bool released = action.state == GameActionState::End;

    if (mode != CAMERA_MODE_FREE)
    {
        if (action.id == 34)
        {
            if (action.state == GameActionState::Begin)
            {
                // A new drag starts from the current offset, so grabbing the view halfway through
                // its return does not make it jump.
                yawTarget = yawOffset;
                pitchTarget = pitchOffset;
            }
            if (!released)
            {
                yawTarget += x;
                pitchTarget += y;
            }
            else
                yawTarget = pitchTarget = 0.0f;
        }
        else if (action.id == 35 && !released)
            SetDistanceFactor(x);
        // Reported as not handled even when used, and the free-fly actions have no effect in these
        // modes.
        return false;
    }
    switch (action.id)
    {
    case 1: moveForward = !released; break;
    case 2: moveBack = !released; break;
    case 3: moveLeft = !released; break;
    case 4: moveRight = !released; break;
    case 5: moveUp = !released; break;
    case 6: moveDown = !released; break;
    case 10: moveFast = !released; break;
    case 11: moveSlow = !released; break;
    case 12: RotateByPointer(int(x), int(y)); break;
    case 15:
    case 17:
        // The stick value is kept as a turning rate that UpdateMatrices applies each frame until
        // release, whereas pointer movement is applied once per action. Values under the dead zone
        // count as 0, so a resting stick does not drift.
        padX = released || std::fabs(x) < kPadDeadZone ? 0.0f : x;
        padY = released || std::fabs(y) < kPadDeadZone ? 0.0f : y;
        break;
    case 19:
        if (action.state == GameActionState::Update)
            RotateByPointer(int(16.0f * x), int(16.0f * y));
        break;
    default:
        return false;
    }
    action.handled = true;
    return true;
}
