#pragma once
// Effect definitions put particle effects into a map without a game object. EffectDef ("effect") runs one
// particle system at its place: started with the map's objects ("spawnAtStart"), by a script, or again
// whenever it has died ("KeepSpawning"). EffectAreaDef ("effectarea") is a sphere, box or cylinder that
// keeps spawning systems, chosen from up to ten names, at random points inside it, for a limited or
// unlimited time. The map registry drives both through Update.
//
// Ownership: a started system belongs to the effect manager; EffectDef only watches it (as a death
// observer) and forgets it when it dies or is stopped.
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/effect/particles/PSystem.h"

#include <cstdint>

class EffectDef : public ObjectDef, public PSystemDeathObserver
{
    KV_RCLASS_DECLARE(EffectDef, ObjectDef)

    EffectDef();
    // Stops a running effect.
    ~EffectDef() override;

    void CopyTo(ScriptDef* target) override;
    void Clear() override;
    void DeclareProperties() override;
    // The transform; then, while a system runs, re-applies position, size and direction (all on a reload,
    // else the edited one); a new "ParticleSystemFile" stops the running system.
    void OnPropertiesLoaded(ScriptValue* edited, bool reload) override;
    const char* GetKeyword() const override { return "effect"; }
    void RenderEditor(int /*pass*/) override {}
    // Restarts a dead system while "KeepSpawning" and "spawnAtStart" are set.
    void Update() override;
    // Starts the effect with "spawnAtStart"; makes no object.
    GameObject* NewGameObject() override;

    // Nothing while a system runs, without a name or without its "%s.psc" configuration.
    void StartEffect();
    // Stops the running system and forgets it.
    void StopEffect();
    // The parent the next start attaches the system to, with its offset and up axis in the parent's frame;
    // that start uses it up.
    void SetAttachment(PSystemParent* parent, const Vector3& offset, const Vector3& axis);
    void OnPSystemDeath(PSystem* system) override;
    PSystem* GetSystem() const { return m_system; }

    char* particleSystemFile = nullptr; // "ParticleSystemFile", new[] owned
    bool instant = false;               // "Instant": advance the new system by 10 s
    bool keepSpawning = false;          // "KeepSpawning"

private:
    void ApplySize();
    void ApplyDirection();

    PSystem* m_system = nullptr;
    PSystemParent* m_attachParent = nullptr;
    Vector3 m_attachOffset;
    Vector3 m_attachAxis{0.0f, 1.0f, 0.0f};
};

enum EffectAreaShape : int32_t
{
    EFFECT_AREA_SPHERE = 0,
    EFFECT_AREA_BOX = 1,
    EFFECT_AREA_CYLINDER = 2,
};

class EffectAreaDef : public ObjectDef
{
    KV_RCLASS_DECLARE(EffectAreaDef, ObjectDef)

    static constexpr int kNameSlots = 10;

    EffectAreaDef();
    ~EffectAreaDef() override;

    void CopyTo(ScriptDef* target) override;
    void Clear() override;
    void DeclareProperties() override;
    void OnPropertiesLoaded(ScriptValue* edited, bool reload) override;
    const char* GetKeyword() const override { return "effectarea"; }
    // "scl" := "maxScale" on all axes, the base transform, the bounds of the shape's model.
    void UpdateTransform() override;
    void RenderEditor(int /*pass*/) override {}
    // While active and "SpawnTime" lasts: one system each time the timer runs out, at most one per
    // update; the timer's overshoot carries over. A "GenerateRate" of 0 or less spawns nothing.
    void Update() override;
    // Activates the area with "spawnAtStart"; makes no object.
    GameObject* NewGameObject() override;

    void Activate() { m_active = true; }
    void Deactivate() { m_active = false; }
    bool IsActive() const { return m_active; }
    float GetTimer() const { return m_timer; }
    // One system at a random point (a random slot's name; an empty slot, a missing configuration or a shape
    // outside 0..2 spawns nothing). The new system, or none.
    PSystem* SpawnEffect();
    // The random point for a spawn of radius s (before the ground and the player's push); false for an
    // unknown shape.
    bool PickPoint(float s, Vector3& out) const;
    // Moves a point closer than 1.5 x the player's model radius (5 without a model) out to that distance.
    static void PushAwayFromPlayer(Vector3& point);

    int32_t shape = EFFECT_AREA_SPHERE;   // "shape"
    float maxScale = 5.0f;                // "maxScale"
    float minScale = 5.0f;                // "minScale"
    float spawnTime = -1.0f;              // "SpawnTime": seconds left, -1 without end
    int32_t generateRate = 4;             // "GenerateRate"
    float generateInterval = 1.0f;        // "GenerateInterval"
    float generateIntervalRand = 0.0f;    // "GenerateIntervalRand"
    bool onGround = false;                // "OnGround"
    char* particleSystems[kNameSlots] = {}; // "ParticleSystem_0" .. "ParticleSystem_9", new[] owned

private:
    bool m_active = false;
    float m_timer = 0.0f;
    Model* m_shapeModels[3] = {};
    char m_keys[kNameSlots][20] = {};
};
