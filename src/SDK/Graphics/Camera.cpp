/*
 * Turns the camera's orientation and position into the matrices and vectors used for drawing.
 * UpdateMatrices first updates the orientation, derives the axes from it, then updates the
 * position, so UpdatePosition can already use the new axes. Shake is applied after that and
 * reaches the view and transform matrices, but not forward, up, right or the heading.
 */
#include "SDK/Graphics/Camera.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/math/Random.h"

#include <cmath>

Camera::Camera()
{
    Init();
    lookDown = Matrix::MakeRotationX(-1.5707964f);
}

void Camera::Init()
{
    fov = 0.7853982f;
    specialView = false;
    rotation = Matrix();
    view = Matrix();
    transform = Matrix();
    orientation = Quaternion::Identity;
    position = Vector3::Zero;
    forward = Vector3(0.0f, 0.0f, -1.0f);
    right = Vector3(1.0f, 0.0f, 0.0f);
    up = Vector3(0.0f, 1.0f, 0.0f);
    velocity = Vector3::Zero;
    mode = 0;
}

void Camera::Shake(float /*amplitude*/) { shakeTimer = -1.0f; }

void Camera::UpdateMatrices()
{
    // Kept from before UpdatePosition, since the velocity below is the difference between the two.
    const Vector3 oldPosition = position;
    UpdateOrientation();

    rotation = Quaternion::ToMatrix(orientation);
    // The camera looks along its negative Z axis, so an identity rotation gives (0, 0, -1), as
    // Init sets.
    forward = Vector3(-rotation[8], -rotation[9], -rotation[10]);
    up = Vector3(rotation[4], rotation[5], rotation[6]);
    right = Vector3(rotation[0], rotation[1], rotation[2]);
    const Quaternion& q = orientation;
    bank = std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));

    UpdatePosition();

    // The test is timer >= 0: a timer of exactly 0 still shakes once, then runs below 0.
    if (shakeTimer >= 0.0f)
    {
        // Scales the 64-bit random number to the range 0 to 2.
        const float r = float(double(GlobalRandom().NextU64()) * 2.0 / 18446744073709551616.0);
        const float s = (r + 2.6f) * shakeTimer;
        // The swing is at most 3 * s * s degrees, converted to radians, and fades as the timer
        // runs down. With r = 1 and a timer of 0.5, s is 1.8 and the limit is 9.72 degrees.
        const float angle = std::sin(20.0f * s * s * s) * 3.0f * s * s * 0.017453292f;
        // inverseRotation only serves as scratch space here; the transpose below overwrites it.
        inverseRotation = Matrix::MakeRotationY(angle);
        rotation = Matrix::Multiply(inverseRotation, rotation);
        shakeToggle = !shakeToggle;
        shakeTimer -= FrameTime;
    }

    // For a pure rotation the transpose is the inverse, which saves a general matrix inversion.
    Matrix::Transpose(rotation, inverseRotation);
    view = inverseRotation;
    for (int c = 0; c < 4; ++c)
        view[12 + c] = view[c] * -position.x + view[4 + c] * -position.y + view[8 + c] * -position.z +
                       inverseRotation[12 + c];
    transform = rotation;
    transform[12] = position.x;
    transform[13] = position.y;
    transform[14] = position.z;

    direction = Matrix::FromDirection(forward);
    const float headingAngle = std::atan2(2.0f * (q.w * q.y + q.x * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    heading = Matrix::MakeRotationY(headingAngle);

    // Velocity from the positions before and after this step; a zero step leaves it at zero.
    velocity = FrameTime > 0.0f ? (position - oldPosition) / FrameTime : Vector3::Zero;

    // These are the rotation's up and right axes read back from the view matrix, so unlike up and
    // right they include the shake.
    billboardUp[0] = view[1];
    billboardUp[1] = view[5];
    billboardUp[2] = view[9];
    billboardRight[0] = view[0];
    billboardRight[1] = view[4];
    billboardRight[2] = view[8];
    lastOrientation = orientation;
}
