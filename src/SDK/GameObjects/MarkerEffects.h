#pragma once
// The particle systems that mark places (way points, race beams): made from a configuration, placed on the
// ground when asked, handed to the effect manager, optionally run ahead so they show at full strength at
// once. The caller keeps a pointer and registers as the system's death observer.
#include "SDK/math/Vector3.h"

class PSystem;
class PSystemDeathObserver;

// Seconds a marker effect is run ahead when it starts at full strength.
constexpr float kMarkerRunAheadSeconds = 10.0f;

// The place and up direction of a marker at point: on the terrain (height above 0 with its normal, else 0
// and up) when onGround, else the point itself and up.
void PlaceMarker(const Vector3& point, bool onGround, Vector3& place, Vector3& normal);
// A system of the configuration named configName at the marker's place; none when the configuration
// cannot be had. The observer is registered; runAhead runs it ten 1 s updates (one 10 s update for other
// effect kinds).
PSystem* SpawnMarkerEffect(const char* configName, const Vector3& point, bool onGround, bool runAhead,
                           PSystemDeathObserver* observer);
// Unregisters the observer and stops the system; none does nothing.
void ReleaseMarkerEffect(PSystem* system, PSystemDeathObserver* observer);
