#pragma once
// Short scripted camera flights on one shared spline: circling a point, spiralling out from it, looking
// along a path, watching an object from a fixed place. Each programs the game mode's current camera with
// play-view channels and a view duration and switches it to its play view (with a fade-in and a snap);
// the camera returns to its previous mode by itself once the duration has passed (0: never). Without a
// current camera nothing happens, not even the spline is cleared.
#include "SDK/DataStructures/Array.h"
#include "SDK/math/Vector3.h"

class GameObject;
class NCSpline3;

// Points of a circle or spiral path, one every 20 degrees.
constexpr int CAMERA_PATH_POINTS = 18;

// The shared path spline, created empty on first use and kept for the run.
NCSpline3* GetCameraPathSpline();
void CameraCircleAroundPoint(NCSpline3* spline, const Vector3& centre, float speed, float height, float startAngle,
                             float radius, float duration);
// A logarithmic spiral (radius scale * e^(angle * growth)) turned by rotation radians, left open.
void CameraSpiralAroundPoint(NCSpline3* spline, const Vector3& centre, float duration, float speed, float height,
                             float rotation, float scale, float growth);
// Stays at position and looks along the points, over duration seconds (0: at 1 unit per second).
void CameraLookAlongPath(NCSpline3* spline, const Array<Vector3>& points, const Vector3& position,
                         const Vector3& lookOffset, float duration);
void CameraWatchObject(GameObject* object, const Vector3& position, float duration);
