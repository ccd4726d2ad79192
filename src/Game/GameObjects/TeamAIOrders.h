#pragma once
// What the team AIs of the match modes share: finding a unit's navigator controller, reading a tank build's
// tier and weapon reach, and the drive-then-roam order that sends a unit into a base's circle.
#include "SDK/math/Vector3.h"

class GameObject;
class NavigatorAIController;

namespace team_ai
{
// Radii of the capture orders (world units).
constexpr float kCaptureAttackRadius = 400.0f;
constexpr float kCaptureRetreatRadius = 500.0f;
// A queued order runs until it finishes or the next order replaces it (seconds).
constexpr float kQueuedForever = 1e30f;
// The movement halt's minimum distance (world units) and its turn angle (30 degrees, radians).
constexpr float kHaltMinDistance = 60.0f;
constexpr float kHaltRotationAngle = 0.5235988f;

// The unit's controller when its actor has one that is a navigator controller; null otherwise.
NavigatorAIController* UnitController(GameObject* unit);
// 0, or for a tank its build's tier (which may lie outside 0..2 in bad data).
int UnitTier(GameObject* unit);
// The primary weapon's "lockDist_m" for a tank whose build gives one above 0; otherwise `fallback`.
float UnitWeaponReach(GameObject* unit, float fallback);
// The order of a base or hill: the queue emptied, halting to shoot and both backward manoeuvres off, a
// queued aggressive drive to a random point inside the circle, then queued roaming round the centre within
// three quarters of the radius; the queue started.
void OrderIntoCircle(NavigatorAIController* controller, const Vector3& centre, float radius);
} // namespace team_ai
