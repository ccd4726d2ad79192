#pragma once
// The game's effects collection: the engine's spawners unchanged, plus the game's own events (vehicle
// deaths, air and building explosions, mine splashes, tanks leaving the match). Installed as the
// process-wide collection by InstallGameEffectsCollection (game start-up); each spawner makes nothing
// when its configuration cannot be had.
#include "SDK/effect/particles/EffectsCollection.h"
#include "SDK/math/Vector4.h"

class GameEffectsCollection : public EffectsCollection
{
  public:
    static void SpawnVehicleDeath(const Vector3& position);
    static void SpawnPlaneAirExplosion(const Vector3& position);
    static void SpawnMineSplash(const Vector3& position);
    // size: the object's size record; its fourth float is the object's extent.
    static void SpawnBuildingExplosion(const Vector3& position, const Vector4& size);
    static void SpawnTankDisappear(float scale, const Vector3& position);
};

// Makes GetEffectsCollection hand out a GameEffectsCollection.
void InstallGameEffectsCollection();
