/*
 * Turns game events into particle effects at a given position, all pointing up, with a light added
 * to some of them. The installed factory makes this collection the one the engine creates.
 */
#include "Game/GameObjects/GameEffectsCollection.h"

#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/math/Random.h"

namespace
{
const Vector3 kUp{0.0f, 1.0f, 0.0f};
const char* const kVehicleDeaths[3] = {"vehicle_death.psc", "death_vehicle2.psc", "vehicle_death4.psc"};

EffectsCollection* MakeGameEffectsCollection()
{
    return new GameEffectsCollection();
}
} // namespace

void GameEffectsCollection::SpawnVehicleDeath(const Vector3& position)
{
    // The remainder is 0, 1 or 2, a valid index into the three names; a draw of 7 gives 1.
    SpawnEffect(kVehicleDeaths[GlobalRandom().NextU32() % 3], position, kUp, 1.0f);
}

void GameEffectsCollection::SpawnPlaneAirExplosion(const Vector3& position)
{
    // The light is created only if the spawn returned a system.
    if (PSystem* s = SpawnEffect("plane_air_explosion.psc", position, kUp, 1.0f))
        s->CreateLight();
}

void GameEffectsCollection::SpawnMineSplash(const Vector3& position)
{
    SpawnVehicleDeath(position);
    SpawnEffect("mine_splash.psc", position, kUp, 1.0f);
}

void GameEffectsCollection::SpawnBuildingExplosion(const Vector3& position, const Vector4& size)
{
    // Half of w is the scale, so a w of 8 spawns at 4.
    if (PSystem* s = SpawnEffect("building_explode.psc", position, kUp, size.w / 2.0f))
        s->CreateLight();
}

void GameEffectsCollection::SpawnTankDisappear(float scale, const Vector3& position)
{
    // Dividing by 2 to the 64th maps the draw onto 0 to 1; a quarter of the range gives 0.25 and
    // picks the first effect.
    const float f = float(double(GlobalRandom().NextU64()) / 18446744073709551616.0);
    if (PSystem* s = SpawnEffect(f < 0.5f ? "tank_disappear.psc" : "tank_disappear2.psc", position, kUp, scale))
        s->CreateLight();
}

void InstallGameEffectsCollection()
{
    SetEffectsCollectionFactory(&MakeGameEffectsCollection);
}
