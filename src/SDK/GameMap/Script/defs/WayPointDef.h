#pragma once
// A visible marker point (keyword "wayPoint"): its game object shows the particle system
// "<ParticleSystemFile>.psc" there, run ahead when "Instant" is set, and a blinking HUD marker.
#include "SDK/GameMap/Script/defs/MapPointDef.h"

class WayPointDef : public MapPointDef
{
    KV_RCLASS_DECLARE(WayPointDef, MapPointDef)

    // The tag a way point carries from Clear.
    static constexpr int32_t kWayPointTag = 174;

    WayPointDef();
    ~WayPointDef() override;
    // A clone takes the marker point's values ("floating" and the object's), not the particle name.
    void Clear() override;
    void DeclareProperties() override;
    const char* GetKeyword() const override { return "wayPoint"; }
    // A WayPointObject given this definition (not yet created).
    GameObject* NewGameObject() override;

    char* particleSystemFile = nullptr; // "ParticleSystemFile", new[] owned, without ".psc"
    bool instant = false;               // "Instant"
};
