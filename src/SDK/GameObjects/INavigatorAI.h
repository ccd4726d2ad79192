#pragma once
// The movement brain a walking human (and later every ground unit) steers by, as the engine reaches it. The
// game's NavigatorAI implements it and registers under the class name "NavigatorAI"; engine objects make one
// with CreateNavigatorAI, so no engine file includes a game header.
//
// The navigator never drives the unit: once per step its owner's actor updates it (GameAI::Update) and the
// unit reads the drive values and turns them into its own steering and throttle.
#include "SDK/Reflection/RObject.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class GameAI;

// Movement states: 0 idle (no route), 1 forward along a route; the game's navigator adds its recovery,
// backward and turn states.
constexpr int32_t NAVIGATOR_STATE_IDLE = 0;
constexpr int32_t NAVIGATOR_STATE_FORWARD = 1;

// The drive values of one step.
struct NavigatorDriveInput
{
    float steeringAngle = 0.0f; // radians, wanted heading minus current heading, in (-pi, pi]
    float driveDistance = 0.0f; // horizontal distance to the steering point; negative drives backward
    float speedLimit = 1e30f;   // a throttle cap figure while turning sharply; 1e30 means none
};

class INavigatorAI : public RObject
{
    KV_RCLASS_DECLARE(INavigatorAI, RObject)

    // The navigator's GameAI face, the one an actor owns and updates.
    virtual GameAI* AsGameAI() = 0;
    // Starts a route to the point; arriving within the radius (world units) ends it (state back to 0).
    virtual void MoveTo(const Vector3& point, float arrivalRadius) = 0;
    virtual void SetEnabled(bool on) = 0;
    virtual bool IsEnabled() = 0;
    // Corner rule of the route: minimum radius, base radius, turn reduction.
    virtual void SetDriveParams(float minimum, float base, float turnReduction) = 0;
    // The primary drive values, or with alternate the ones towards the look-ahead point.
    virtual void GetDriveInput(NavigatorDriveInput& out, bool alternate) = 0;
    virtual int32_t GetMovementState() = 0;
};

// A new navigator of the registered class "NavigatorAI" (the game registers it), owned by the caller; none
// when no such class is registered.
INavigatorAI* CreateNavigatorAI();
