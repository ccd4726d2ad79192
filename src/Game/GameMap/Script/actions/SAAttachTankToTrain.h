#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"
#include "SDK/math/Vector3.h"

// The tank of a tank definition rides on the game object of "object" at "offset" in that object's frame; without
// such an object it is detached. A "tank" that is no tank definition, or whose tank has not spawned, does
// nothing. A non-finite offset counts as not given (0, 1, 0).
class SAAttachTankToTrain : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAAttachTankToTrain, "attachtanktotrain")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    ActionResult Execute(TriggerDef* trigger) override;

    BaseDef* tank = nullptr; // not owned
    BaseDef* object = nullptr; // not owned
    Vector3 offset{0.0f, 1.0f, 0.0f};
};
