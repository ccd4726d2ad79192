#pragma once
// The definition of an airplane on a map (keyword "plane"): an actor flying at "speed" along an optional
// path, offset at random within "maxOffset" when "randomOffset" is set. Its plane id picks the airplane's
// configuration record among PlanesMgr's and, with it, the model "data/models/airplanes/<name>/<name>.POD".
// The plane id has no key in map files: a definition keeps the record of id 0 that Clear chose unless code
// calls SetPlaneId. It makes an AirplaneObject.
#include "SDK/GameMap/Script/defs/ActorDef.h"
#include "SDK/math/Vector3.h"

#include <cstddef>

class MapPathDef;
class PlaneCfg;

class AirplaneDef : public ActorDef
{
    KV_RCLASS_DECLARE(AirplaneDef, ActorDef)

    AirplaneDef();
    // The actor clear; no model, 30 mass, the own defaults and the configuration of id 0 (none without).
    void Clear() override;
    void CopyTo(ScriptDef* target) override;
    void DeclareProperties() override;
    const char* GetKeyword() const override { return "plane"; }
    // The transform update; SetPlaneId again when the edited record is the one holding the plane id.
    void OnPropertiesLoaded(ScriptValue* edited, bool reload) override;
    GameObject* NewGameObject() override;

    // Stores the id; the record of that id becomes the configuration and its model is loaded. Without such
    // a record the configuration becomes none and the model stays.
    virtual void SetPlaneId(int32_t id);

    // "data/models/airplanes/<name>/<name>.POD" into out. False (out empty) when the name is empty, does
    // not fit, or could leave the airplanes folder ("..", "/" or "\").
    static bool FormPlaneModelPath(const char* name, char* out, size_t capacity);

    float speed = 30.0f;                          // "speed"
    MapPathDef* path = nullptr;                   // "path", not owned
    bool randomOffset = true;                     // "randomOffset"
    Vector3 maxOffset = Vector3(20.0f, 20.0f, 20.0f); // "maxOffset"
    int32_t planeId = 0;                          // no key
    PlaneCfg* planeConfig = nullptr;              // owned by PlanesMgr; none when no record has the id
    int32_t weaponId = 0;                         // no key: copied with the definition only
};
