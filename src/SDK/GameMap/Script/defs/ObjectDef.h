#pragma once
// ObjectDef: the definition of anything that becomes a game object in a match: its model, team, life,
// sighting values, the game modes in which it is made, whether at the start and from which checkpoint.
// SpawnObject builds the object through NewGameObject (each object definition class answers its own object
// class), remembers it and runs its creation steps. The spawned object belongs to the game mode: the
// definition only remembers it, and forgets it when the mode removes or deletes it.
#include "SDK/DataStructures/Array.h"
#include "SDK/GameMap/Script/defs/BaseDef.h"

#include <cstdint>

class GameObject;
class GameObjective;
class Model;

// The team names of the "team" key: TEAM1 .. TEAM32 are 0 .. 31, TEAM_NEUTRAL is 126.
extern const struct ScriptEnumName kTeamNames[];

class ObjectDef : public BaseDef
{
    KV_RCLASS_DECLARE(ObjectDef, BaseDef)

    ObjectDef();
    // Clears the created object's link back to the definition and takes the definition out of the targets of
    // the objectives naming it, so neither reaches a dead one.
    ~ObjectDef() override;

    ObjectDef* AsObjectDef() override { return this; }
    void CopyTo(ScriptDef* target) override;
    void Clear() override;
    void DeclareProperties() override;
    bool IsTrigger() const override { return false; }
    const char* GetKeyword() const override { return "object"; }
    void UpdateTransform() override;
    // The check word, then the spawned object as an object link.
    bool SaveState(DataBuffer& buffer) override;
    // The check word and the link; a link other than 0 has the game mode create the object anew, entered
    // in the link table at that index.
    bool LoadState(DataBuffer& buffer) override;

    // A new object of the definition's class, not yet created; none in the base (no object class).
    virtual GameObject* NewGameObject();
    // NewGameObject, remember it, then its Create. None when the definition makes no object.
    GameObject* SpawnObject();
    GameObject* GetObject() const { return m_object; }
    // The object's destructor and the game mode's removal call this when it is the spawned object.
    void ForgetObject() { m_object = nullptr; }
    virtual void SetTag(int32_t value) { m_tag = value; }
    virtual int32_t GetTag() const { return m_tag; }
    virtual void SetTeam(int team) { this->team = static_cast<int8_t>(team); }
    virtual bool IsLightOn() const { return lightOn; }
    // An objective naming this definition is active (state 1).
    bool HasActiveObjective() const;
    virtual void SetModel(Model* value);
    // The half height minus the centre height of the model's local bounds; 0 without a model.
    virtual float GetModelHeight() const;
    // Takes the local player's display name (and, for actors, level and language) from the game layer.
    virtual void ApplyMatchConfig();
    // Whether the mode creates an object for the definition at the start of a match of the given spawn
    // mask and checkpoint; createActors also takes the actor slots.
    bool SpawnsAtMatchStart(uint32_t modeMask, int32_t checkpoint, bool createActors);

    Model* model = nullptr;      // "model", shared with the model cache
    float offset = 0.0f;         // "offset"
    int8_t team = 0;             // "team"
    bool spawnAtStart = true;    // "spawnAtStart"
    int32_t checkpoint = -1;     // "checkpoint": -1 any
    uint32_t spawnMask = 1;      // "SpawnGameModeMask"
    float startLife = 1.0f;      // "startLife"
    float maxLife = 1.0f;        // "maxLife"
    BaseDef* parent = nullptr;   // "Parent"
    bool showOnHud = false;
    bool showOnMap = false;
    bool showOnMapFar = false;
    int32_t mapRenderPriority = 10;
    bool rotateOnMap = false;
    int8_t navMapId = 0;         // "navMapID"
    float mass = 20.0f;          // "mass"
    float weaponShootDistance = 500.0f;
    bool lightOn = false;        // "light_ON"
    // The two integer fields copied into the object: its display value and its HUD icon frame.
    int32_t displayValue = 0;
    int32_t iconFrame = 0;
    // The object takes no object id.
    bool noId = false;
    // The sighting of the match: "sighting_sphere_radius" and "sighting_cone_height" (world units, 1 to
    // 10000) and "sighting_cone_angle" (degrees between the cone's axis and its side, 1 to 179).
    float sightingSphereRadius = 400.0f;
    float sightingConeHeight = 500.0f;
    float sightingConeAngle = 30.0f;
    // Objectives that name this definition (not owned); they add and remove themselves.
    Array<GameObjective*> objectives;

protected:
    GameObject* m_object = nullptr;
    int32_t m_tag = 0;
};
