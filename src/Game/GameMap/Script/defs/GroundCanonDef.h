#pragma once
// The definitions of ground guns (keyword "gndgun") and artillery (keyword "artilery", so spelled in map
// files): ground objects carrying the weapon id they fire. A gun shows the placeholder model until its
// "model" key is read.
#include "SDK/GameMap/Script/defs/GroundObjectDef.h"

class GroundCanonDef : public GroundObjectDef
{
    KV_RCLASS_DECLARE(GroundCanonDef, GroundObjectDef)

    GroundCanonDef();
    // The ground-object clear with the placeholder model and weapon 1 (missions call it to reset a gun).
    void Clear() override;
    void CopyTo(ScriptDef* target) override { ActorDef::CopyTo(target); }
    void DeclareProperties() override;
    const char* GetKeyword() const override { return "gndgun"; }
    GameObject* NewGameObject() override;

    int32_t weaponId = 1; // "weaponId"
};

class ArtileryDef : public GroundCanonDef
{
    KV_RCLASS_DECLARE(ArtileryDef, GroundCanonDef)

    const char* GetKeyword() const override { return "artilery"; }
    GameObject* NewGameObject() override;

    // The card level the artillery builds its weapon at; set once here, Clear leaves it.
    int32_t weaponLevel = 1;
};
