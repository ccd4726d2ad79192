#pragma once
// The definition of one map object: the keys game objects read at creation and the object it spawned.
// SpawnObject builds the object through NewGameObject (each object definition class answers its own
// object class), remembers it and runs its creation steps; the map factory gives it its team afterwards.
#include "SDK/DataStructures/Array.h"
#include "SDK/GameMap/Script/defs/BaseDef.h"

#include <cstdint>

class GameObject;
class GameObjective;
class Model;

class ObjectDef : public BaseDef
{
    KV_RCLASS_DECLARE(ObjectDef, BaseDef)

    ObjectDef() = default;
    // Clears the created object's link back to the definition and takes the definition out of the targets of
    // the objectives naming it, so neither reaches a dead one.
    ~ObjectDef() override;

    // A new object of the definition's class, not yet created; none in the base (no object class).
    virtual GameObject* NewGameObject();
    // NewGameObject, remember it, then its Create. None when the definition makes no object.
    GameObject* SpawnObject();
    GameObject* GetObject() const { return m_object; }
    // The object's destructor calls this when it is the created object.
    void ForgetObject() { m_object = nullptr; }
    virtual bool IsLightOn() const { return lightOn; }
    // An objective naming this definition is active (state 1).
    bool HasActiveObjective() const;

    Model* model = nullptr; // "model", not owned
    float startLife = 1.0f;
    float maxLife = 1.0f;
    float aiDifficulty = 0.5f; // "aiDifficulty": handed to the AI of the actor that drives the object
    int32_t team = 0;
    bool showOnHud = false;
    bool showOnMap = false;
    bool showOnMapFar = false;
    int32_t mapRenderPriority = 10;
    bool rotateOnMap = false;
    float mass = 20.0f;
    bool lightOn = false; // "light_ON"
    // The two integer fields copied into the object: its display value and its HUD icon frame.
    int32_t displayValue = 0;
    int32_t iconFrame = 0;
    // The object takes no object id.
    bool noId = false;
    // Objectives that name this definition (not owned); they add and remove themselves.
    Array<GameObjective*> objectives;

protected:
    GameObject* m_object = nullptr;
};
