#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

#include <cstdint>

// A light object's colour (each byte / 255); any other object's light colour from the packed value.
class SALightColor : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SALightColor, "lightColor")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList obj;
    uint8_t color[4] = {245, 222, 179, 255}; // red, green, blue, alpha
};
