#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"
#include "SDK/math/Vector3.h"

// One particle effect from "data/FX/<file>" at "position" in the frame of the player, the listed object (its
// game object, else its definition) or the running trigger; "onGround" puts it on the terrain (0 below 0).
// The effect manager owns the new system. "scale" is read and has no effect. A file name with ".." or a
// leading "/" is refused and reported.
class SAEffect : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAEffect, "effect")
    ~SAEffect() override { Reset(); }
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { object.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    char* file = nullptr; // new[] owned
    bool aroundPlayer = false;
    ScriptTargetList object;
    Vector3 position{0.0f, 0.0f, 0.0f};
    float scale = 1.0f;
    bool onGround = false;
};
