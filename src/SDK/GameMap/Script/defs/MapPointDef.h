#pragma once
// A definition that only marks a place (path, spawn and way points): it hides the object keys that make no
// sense for a point, adds "floating" and makes no game object.
#include "SDK/GameMap/Script/defs/ObjectDef.h"

class MapPointDef : public ObjectDef
{
    KV_RCLASS_DECLARE(MapPointDef, ObjectDef)

    MapPointDef();
    void CopyTo(ScriptDef* target) override;
    void Clear() override;
    void DeclareProperties() override;
    const char* GetKeyword() const override { return "mapPoint"; }
    GameObject* NewGameObject() override { return nullptr; }
    virtual MapPointDef* AsMapPointDef() { return this; }

    bool floating = true; // "floating"
};
