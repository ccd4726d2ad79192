#pragma once
// EnvObjectFall: one running destruction of an environment object: the object turns and moves from its
// placement to a target over the duration (state 0), then settles, wobbling and sinking, for three seconds
// (state 1). The manager (EnvObjects) steps it every update, removes the object when it finishes and deletes
// the record, whose destructor leaves the debris effect where the object stood.
#include "SDK/math/Matrix.h"
#include "SDK/math/Quaternion.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class EnvObject;

class EnvObjectFall
{
public:
    EnvObjectFall() = default;
    // Spawns "env_debris.psc" at the start position.
    ~EnvObjectFall();
    EnvObjectFall(const EnvObjectFall&) = delete;
    EnvObjectFall& operator=(const EnvObjectFall&) = delete;

    // One step of dt seconds (the manager passes the frame time); true when the record has finished.
    bool Step(float dt);

    static constexpr float kSettleTime = 3.0f; // seconds after the fall

    uint8_t smashed = 0;
    Vector3 offset;                 // where the smash effects go, from the object: fall direction x size x 1.5
    EnvObject* object = nullptr;    // not owned
    Vector3 startPosition;
    Vector3 targetPosition;
    Quaternion startRotation;
    Quaternion targetRotation;
    float time = 0.0f;              // seconds
    float duration = 0.0f;          // seconds
    int32_t state = 0;              // 0 falling, 1 settling, any other value finished
    Matrix placement;

private:
    void Smash();
};
