#pragma once
// The definition of a free physics prop (keyword "PhysicsObject"): its "mass" (0 = static) and the
// collision "shape", "mesh" (the model's collision meshes) or "box" (the model's bounds).
#include "SDK/GameMap/Script/defs/ObjectDef.h"

class PhysicsObjectDef : public ObjectDef
{
    KV_RCLASS_DECLARE(PhysicsObjectDef, ObjectDef)

    enum Shape : int32_t
    {
        SHAPE_MESH = 0,
        SHAPE_BOX = 1,
    };

    PhysicsObjectDef();
    void Clear() override;
    void CopyTo(ScriptDef* target) override;
    // The object keys with "ground" hidden, then "shape".
    void DeclareProperties() override;
    const char* GetKeyword() const override { return "PhysicsObject"; }
    GameObject* NewGameObject() override;

    int32_t shape = SHAPE_MESH; // "shape"
};
