#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

// changeVehicle: the player moves into the definition's object (made and enabled as needed); with disable the old
// vehicle is disabled.
class SAChangeVehicle : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAChangeVehicle, "changeVehicle")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    ActionResult Execute(TriggerDef* trigger) override;

    BaseDef* object = nullptr; // not owned
    bool disable = true;
    bool instant = false;
};
