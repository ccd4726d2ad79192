/*
 * Programs the current game mode's camera for short scripted shots. The circle and the spiral
 * sample points around a centre into a spline, rebuild it and have the camera fly along it while
 * aiming at the centre; the look-along shot keeps the camera still and moves its gaze along the
 * spline instead. Each shot clears the camera's earlier moves, sets its channels and view
 * duration, and only then switches to the player view. Splines are refilled in place, so starting
 * a shot on a spline replaces the path it held.
 */
#include "SDK/Graphics/CameraPaths.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/math/NCSpline3.h"

#include <cmath>
#include <memory>

namespace
{
constexpr float kPathAngleStep = 6.2831853f / float(CAMERA_PATH_POINTS); // radians

GameCamera* CurrentCamera()
{
    GameMode* gm = GetCurrentGameMode();
    return gm ? gm->GetCamera() : nullptr;
}

// The shared ending of the circle and spiral shots; the spline must already be filled and rebuilt.
void FlyAndWatch(GameCamera* camera, NCSpline3* spline, const Vector3& centre, float speed, float duration)
{
    camera->FlyAlongSpline(spline, Vector3::Zero);
    camera->AimAtPoint(centre);
    camera->SetMoveSpeed(speed);
    camera->SetViewDuration(duration);
    camera->SwitchToPlayerView(false, false);
}
}

NCSpline3* GetCameraPathSpline()
{
    static std::unique_ptr<NCSpline3> spline;
    if (!spline)
        spline = std::make_unique<NCSpline3>();
    return spline.get();
}

void CameraCircleAroundPoint(NCSpline3* spline, const Vector3& centre, float speed, float height, float startAngle,
                             float radius, float duration)
{
    GameCamera* camera = CurrentCamera();
    if (!camera || !spline)
        return;
    camera->ClearMoves();
    spline->Clear();
    for (int i = 0; i < CAMERA_PATH_POINTS; ++i)
    {
        // The loop stops one step short of a full turn, at 340 degrees, because a point at 360
        // would repeat the first one.
        const float a = float(i) * kPathAngleStep + startAngle;
        // With centre (10, 0, 0), radius 5, height 2 and start angle 0 the first point is (15, 2,
        // 0).
        spline->AddPoint(Vector3(centre.x + std::cos(a) * radius, centre.y + height, centre.z + std::sin(a) * radius),
                         false);
    }
    spline->SetFlag(true);
    spline->Rebuild();
    FlyAndWatch(camera, spline, centre, speed, duration);
}

void CameraSpiralAroundPoint(NCSpline3* spline, const Vector3& centre, float duration, float speed, float height,
                             float rotation, float scale, float growth)
{
    GameCamera* camera = CurrentCamera();
    if (!camera || !spline)
        return;
    camera->ClearMoves();
    spline->Clear();
    const float c = std::cos(rotation), s = std::sin(rotation);
    for (int i = 0; i < CAMERA_PATH_POINTS; ++i)
    {
        const float a = float(i) * kPathAngleStep;
        // The radius factor starts at 1 and grows with the angle: growth 0.1 gives about 1.81 at
        // the last point (5.93 radians), growth 0 a plain circle arc.
        const float rho = std::exp(a * growth);
        const float x = std::cos(a) * scale * rho, z = std::sin(a) * scale * rho;
        // The flat offset (x, z) is turned by the rotation before it is added to the centre, so
        // the whole spiral turns without changing shape.
        spline->AddPoint(Vector3(centre.x + c * x - s * z, centre.y + height, centre.z + c * z + s * x), false);
    }
    spline->SetFlag(false);
    spline->Rebuild();
    FlyAndWatch(camera, spline, centre, speed, duration);
}

void CameraLookAlongPath(NCSpline3* spline, const Array<Vector3>& points, const Vector3& position,
                         const Vector3& lookOffset, float duration)
{
    GameCamera* camera = CurrentCamera();
    if (!camera || !spline)
        return;
    camera->ClearMoves();
    spline->Clear();
    spline->SetFlag(false);
    for (const Vector3& p : points)
        spline->AddPoint(p, false);
    spline->Rebuild();
    camera->PlaceAtPoint(position);
    camera->LookAlongSpline(spline, lookOffset);
    // A 30 unit path over 6 seconds is looked along at 5 units per second; the test keeps a zero
    // duration out of the division.
    camera->SetLookSpeed(duration != 0.0f ? spline->GetLength() / duration : 1.0f);
    camera->SetViewDuration(duration);
    camera->SwitchToPlayerView(false, false);
    // The position is in place before the next step.
    camera->UpdatePosition();
}

void CameraWatchObject(GameObject* object, const Vector3& position, float duration)
{
    GameCamera* camera = CurrentCamera();
    if (!camera)
        return;
    camera->ClearMoves();
    camera->AimAtObject(object, Vector3::Zero, false);
    camera->PlaceAtPoint(position);
    camera->SetViewDuration(duration);
    camera->SwitchToPlayerView(false, false);
}
