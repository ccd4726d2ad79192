/*
 * Turns game events into particle systems: an event selects a configuration file, by kind, by
 * surface or by a random draw, and SpawnEffect builds the system and queues it with the effect
 * manager. The ground variant first looks up the height and direction to use. The collection
 * itself is a single object made on demand, through an installed factory if there is one. State
 * kept between calls is that object, the factory and the time before which sparks are refused.
 */
#include "SDK/effect/particles/EffectsCollection.h"

#include <cmath>

#include "SDK/GameMode/GameMode.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Clock.h"

namespace
{
const char* const kExplosions[6] = {"eplosion.psc",  "eplosion2.psc",      "eplosion3.psc",
                                    "eplosion4.psc", "eplosion2_rays.psc", "eplosion4_gnd.psc"};
const char* const kShellImpacts[5] = {"ground_shell_impact.psc", "ground_shell_impact2.psc",
                                      "ground_shell_impact3.psc", "eplosion3_gnd.psc", "eplosion4_gnd.psc"};
// Kinds 1 and 2 of explosions and shell impacts.
const char* const kKindEffects[2] = {"splash_damage.psc", "sticky_bomb.psc"};
constexpr float kSparksInterval = 0.033333335f; // seconds
// The earliest moment for the next sparks, shared by all callers wherever their sparks appear.
float s_sparksTime = 0.0f;

EffectsCollection* (*s_factory)() = nullptr;
EffectsCollection* s_collection = nullptr;

uint32_t EcDraw()
{
    return GlobalRandom().NextU32();
}

const char* EcKindOr(uint8_t kind, const char* otherwise)
{
    // Kinds are 1-based here: 1 gives the first entry, 2 the second, and 0 or anything above 2
    // falls back to the caller's choice.
    return kind == 1 || kind == 2 ? kKindEffects[kind - 1] : otherwise;
}

// A system with the configuration's own size (scaled false) or times scale, handed over.
PSystem* EcSpawn(const char* file, const Vector3& position, const Vector3& direction, float scale, bool scaled)
{
    PSystem* s = SpawnEffect(file, position, direction, scale);
    // SpawnEffect has already queued the system, but the pending queue holds the pointer, so the
    // size can still be changed here.
    if (s && !scaled)
        s->SetSizeScale(1.0f);
    return s;
}
} // namespace

PSystem* SpawnEffect(const char* fileName, const Vector3& position, const Vector3& direction, float scale)
{
    PConfig* config = PCfgMgr::GetConfig(fileName);
    if (!config)
        return nullptr;
    // Made only once the configuration is known. The position is set before the system is queued,
    // because the manager sorts by distance when it links it.
    PSystem* s = new PSystem(config, direction);
    s->SetPosition(position.x, position.y, position.z);
    s->SetSizeScale(scale);
    AddEffect(s);
    return s;
}

PSystem* SpawnEffectOnGround(const char* fileName, const Vector3& position, float scale)
{
    Vector3 at = position;
    Vector3 direction{1.0f, 1.0f, 1.0f};
    GameMode* mode = GetCurrentGameMode();
    // The ray test writes the ground's direction through the pointer, so the (1, 1, 1) above
    // remains only when there is no scene or mode.
    if (GetScene() && mode)
        at.y = mode->RayTestGround(position, &direction, 0, 100.0f, 2.0f);
    return SpawnEffect(fileName, at, direction, scale);
}

void EffectsCollection::SpawnCollisionStart(const Vector3& position, const Vector3& direction, float scale)
{
    SpawnEffect("collision_start.psc", position, direction, scale);
}

void EffectsCollection::SpawnExplosion(const Vector3& position, const Vector3& direction, float scale, uint8_t kind)
{
    const uint32_t r = EcDraw(); // drawn even when the kind fixes the file
    // A draw of 8 gives 8 % 6 = 2, the third explosion, unless the kind overrides it.
    SpawnEffect(EcKindOr(kind, kExplosions[r % 6]), position, direction, scale);
}

void EffectsCollection::SpawnGroundExplosion(const Vector3& position, const Vector3& direction, float scale)
{
    SpawnEffect((EcDraw() & 1) ? "eplosion3_gnd.psc" : "eplosion4_gnd.psc", position, direction, scale);
}

void EffectsCollection::SpawnShellImpact(const Vector3& position, float scale, uint8_t kind)
{
    // Drawn before the kind is looked at, so the random sequence advances equally for every kind.
    const uint32_t r = EcDraw();
    SpawnEffectOnGround(EcKindOr(kind, kShellImpacts[r % 5]), position, scale);
}

void EffectsCollection::SpawnWaterSplash(const Vector3& position, const Vector3& direction, float scale)
{
    SpawnEffect("water_splash.psc", position, direction, scale);
}

void EffectsCollection::SpawnWallDebris(int32_t, const Vector3& position, const Vector3& direction, float scale)
{
    // Two systems for one hit: the concrete takes the caller's scale, the wall debris keeps its
    // configured size.
    EcSpawn("env_debris_concrete.psc", position, direction, scale, true);
    EcSpawn("env_debris_wall.psc", position, direction, scale, false);
}

void EffectsCollection::SpawnHitExplosion(int32_t surfaceKind, const Vector3& position, const Vector3& direction,
                                          float scale)
{
    EcSpawn(kExplosions[EcDraw() % 6], position, direction, scale, true);
    // Surfaces without debris return null and get the explosion alone.
    if (const char* debris = DebrisForSurface(surfaceKind))
        EcSpawn(debris, position, direction, scale, false);
}

void EffectsCollection::SpawnVehicleWaterSplash(const Vector3& position, float scale)
{
    SpawnEffect("water_splash_vehicle.psc", position, Vector3{0.0f, 1.0f, 0.0f}, scale);
}

void EffectsCollection::SpawnDustBreak(const Vector3& position, float scale)
{
    SpawnEffect("env_dust_break.psc", position, Vector3{0.0f, 1.0f, 0.0f}, scale);
}

void EffectsCollection::SpawnSparks(const Vector3& position, const Vector3& direction, float scale)
{
    const float now = GetTimeSeconds();
    // After sparks at 10.0 s, requests up to about 10.033 s are dropped, not postponed.
    if (now <= s_sparksTime)
        return;
    s_sparksTime = now + kSparksInterval;
    SpawnEffect("env_sparks.psc", position, direction, scale);
}

const char* EffectsCollection::DebrisForSurface(int32_t kind)
{
    switch (kind)
    {
    case 0: case 6: case 7: case 8:
        return "env_dust.psc";
    case 2: case 9: case 10: case 12:
        return "env_debris_concrete.psc";
    case 3:
        return "env_sparks.psc";
    case 4: case 5:
        return "env_debris_s.psc";
    default:
        return nullptr;
    }
}

void EffectsCollection::ResetSparksTime()
{
    s_sparksTime = 0.0f;
}

EffectsCollection* GetEffectsCollection()
{
    // The pointer is tested on each call, so a collection destroyed earlier is made anew here.
    if (!s_collection)
        s_collection = s_factory ? s_factory() : new EffectsCollection();
    return s_collection;
}

void DestroyEffectsCollection()
{
    delete s_collection;
    s_collection = nullptr;
}

void SetEffectsCollectionFactory(EffectsCollection* (*factory)())
{
    // Affects only the next creation: a collection that already exists stays in use until
    // DestroyEffectsCollection.
    s_factory = factory;
}
