#pragma once
// Named spawners of the common effects of a match: explosions, shell impacts, splashes, debris, sparks.
// Each picks the ".psc" file for the event (often one of several variants, by one draw of the global
// generator), builds a PSystem at the event's position and hands it to the effect manager, which owns it
// from then on. Nothing is spawned when a file is missing. The game layer's collection derives from this
// one; game code reaches it through GetEffectsCollection.
#include <cstdint>

#include "SDK/math/Vector3.h"

class PSystem;

// The new system at position (distance from the camera set), sizeScale = configuration sizeScale x scale,
// already handed to AddEffect; null when the configuration cannot be had.
PSystem* SpawnEffect(const char* fileName, const Vector3& position, const Vector3& direction, float scale);
// As SpawnEffect, placed on the ground under position (within 100 units) and turned along the ground's
// normal when a scene and a game mode exist; otherwise at position with direction (1, 1, 1).
PSystem* SpawnEffectOnGround(const char* fileName, const Vector3& position, float scale);

class EffectsCollection
{
  public:
    virtual void SpawnCollisionStart(const Vector3& position, const Vector3& direction, float scale);
    // kind 1: splash damage, 2: sticky bomb, otherwise one of the six explosions.
    virtual void SpawnExplosion(const Vector3& position, const Vector3& direction, float scale, uint8_t kind);
    virtual void SpawnGroundExplosion(const Vector3& position, const Vector3& direction, float scale);
    virtual void SpawnShellImpact(const Vector3& position, float scale, uint8_t kind);
    virtual void Noop(int32_t, int32_t) {}
    virtual void SpawnWaterSplash(const Vector3& position, const Vector3& direction, float scale);
    virtual void SpawnWallDebris(int32_t ignored, const Vector3& position, const Vector3& direction, float scale);
    // One of the six explosions (scaled), then the debris of the hit target's surface kind (unscaled).
    virtual void SpawnHitExplosion(int32_t surfaceKind, const Vector3& position, const Vector3& direction, float scale);
    virtual void SpawnVehicleWaterSplash(const Vector3& position, float scale);
    virtual void SpawnDustBreak(const Vector3& position, float scale);
    // At most once every 1/30 s.
    virtual void SpawnSparks(const Vector3& position, const Vector3& direction, float scale);
    virtual ~EffectsCollection() = default;

    // The debris effect of a surface kind, or null (kinds 1, 11 and above 12).
    static const char* DebrisForSurface(int32_t surfaceKind);
    // Forgets the sparks time (tests).
    static void ResetSparksTime();
};

// The process-wide collection: made on first use through the installed factory (the game installs its own
// collection), the engine's otherwise.
EffectsCollection* GetEffectsCollection();
void DestroyEffectsCollection();
void SetEffectsCollectionFactory(EffectsCollection* (*factory)());
