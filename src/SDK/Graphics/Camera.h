#pragma once
// The base of every camera: orientation and position, the matrices and axes derived from them once per
// fixed step (renderer, sound listener, effects and billboards read them), and a random shake. Subclasses
// choose where the camera is and where it looks through UpdateOrientation and UpdatePosition, which
// UpdateMatrices calls each step. Matrices keep their translation in elements 12 to 14.
#include "SDK/math/Matrix.h"
#include "SDK/math/Quaternion.h"
#include "SDK/math/Vector3.h"

class Camera
{
public:
    Camera();
    virtual ~Camera() = default;
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    // Where the camera looks (nothing in the base).
    virtual void UpdateOrientation() {}
    // Where the camera is (nothing in the base).
    virtual void UpdatePosition() {}
    // Returns the previous mode; the base camera has no modes.
    virtual int SetMode(int /*newMode*/) { return mode; }
    // Once per fixed step: orientation, axes, position, shake, view matrix, velocity (units per second).
    virtual void UpdateMatrices();
    // Field of view pi/4, identity orientation at the origin, default axes, mode 0.
    virtual void Init();
    // The base camera never shakes: the timer goes to -1 whatever the amplitude.
    virtual void Shake(float amplitude);
    virtual bool IsSpecial() const { return false; }

    Matrix rotation;        // orientation as a matrix, shake applied
    Matrix direction;       // Matrix::FromDirection of the forward axis
    Matrix heading;         // rotation about Y by the heading angle
    Matrix lookDown;        // rotation about X by -pi/2
    Matrix inverseRotation; // transpose of the rotation after each update
    Matrix view;
    Matrix transform;       // rotation with the position as translation
    Quaternion orientation;
    Quaternion lastOrientation; // the orientation at the end of the last update
    Vector3 position;
    Vector3 forward{0.0f, 0.0f, -1.0f};
    Vector3 right{1.0f, 0.0f, 0.0f};
    Vector3 up{0.0f, 1.0f, 0.0f};
    Vector3 velocity; // world units per second
    float bank = 0.0f;        // radians
    float fov = 0.7853982f;   // vertical, radians
    int mode = 0;
    bool shakeToggle = false;
    bool specialView = false;
    float shakeTimer = -1.0f; // seconds; below 0: not shaking
    // Set while the camera itself takes the player's touches: the HUD's drag pad then drops its touches.
    bool blocksInput = false;
    // Whether screen post effects (the hit blur) may run while this camera is in use.
    bool allowPostEffects = true;
    // The player's zoom, 0 (out) to 1 (in), that the HUD's pinch gesture changes.
    float zoom = 0.0f;
    float billboardUp[3] = {0.0f, 1.0f, 0.0f};
    float billboardRight[3] = {1.0f, 0.0f, 0.0f};
};
