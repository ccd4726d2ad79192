/*
 * Turns a named particle configuration into a running marker effect and later lets go of it.
 * Spawning finds the place and normal first, builds the system from them, registers the observer,
 * and only then hands the system to the effect manager and runs it ahead. The caller gives back
 * the same system and observer on release.
 */
#include "SDK/GameObjects/MarkerEffects.h"

#include "SDK/GeoTerrain/TerrainQueries.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/effect/particles/PSystem.h"

void PlaceMarker(const Vector3& point, bool onGround, Vector3& place, Vector3& normal)
{
    place = point;
    normal = Vector3(0.0f, 1.0f, 0.0f);
    if (!onGround)
        return;
    // Ground at or below 0 (water, no terrain) puts the marker at 0, standing up.
    place.y = GetTerrainHeightAndNormal(point, normal);
}

PSystem* SpawnMarkerEffect(const char* configName, const Vector3& point, bool onGround, bool runAhead,
                           PSystemDeathObserver* observer)
{
    PConfig* config = PCfgMgr::GetConfig(configName);
    if (!config)
        return nullptr;
    Vector3 place;
    Vector3 normal;
    PlaceMarker(point, onGround, place, normal);
    PSystem* system = new PSystem(config, normal);
    system->SetPosition(place.x, place.y, place.z);
    if (observer)
        system->deathObservers.Add(observer);
    AddEffect(system);
    if (runAhead)
    {
        if (system->GetEffectType() == 1)
            for (int i = 0; i < 10; ++i)
                system->Update(kMarkerRunAheadSeconds / 10.0f);
        else
            system->Update(kMarkerRunAheadSeconds);
    }
    return system;
}

void ReleaseMarkerEffect(PSystem* system, PSystemDeathObserver* observer)
{
    if (!system)
        return;
    // The observer leaves the list before the stop, so whatever Stop sets off cannot reach it
    // through that list.
    system->deathObservers.Remove(observer);
    system->Stop();
}
