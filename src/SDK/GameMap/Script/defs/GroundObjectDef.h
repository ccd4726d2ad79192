#pragma once
// The definition of a static object standing on the ground (keyword "gndobj"): an actor definition with
// armour and damage factors, a face-culling switch and a streamed-texture index. The definition does not
// use them itself: the GroundObject it makes reads them, and the game layer derives its buildings, flags
// and guns from this class. Game modes and missions build such definitions in code (construct, Clear).
#include "SDK/GameMap/Script/defs/ActorDef.h"

class GroundObjectDef : public ActorDef
{
    KV_RCLASS_DECLARE(GroundObjectDef, ActorDef)

    GroundObjectDef();
    // The actor clear, then on the ground, navigation map 0 and the own defaults.
    void Clear() override;
    // The actor copy, then "armor", "damage" and "cullface" ("texture_stream" stays the target's).
    void CopyTo(ScriptDef* target) override;
    // The actor keys, then the own ones; "ground" is no longer shown but still saved.
    void DeclareProperties() override;
    const char* GetKeyword() const override { return "gndobj"; }
    void OnPropertiesLoaded(ScriptValue* edited, bool reload) override;
    void Update() override {}
    // A new GroundObject made from this definition.
    GameObject* NewGameObject() override;

    float armor = 1.0f;         // "armor": the object's armour factor
    float damage = 1.0f;        // "damage": the object's damage factor
    bool cullface = false;      // "cullface"
    int32_t textureStream = -1; // "texture_stream": the streamed-texture index, negative for none

protected:
    // Only the ground-object members back to their defaults (derived classes clear their own bases).
    void ClearGroundValues();
};
