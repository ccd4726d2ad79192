#pragma once
// Train actions: change the trains that the listed train definitions have spawned. Entries that name no
// train definition or no spawned train are skipped; each acts once and returns CONTINUE.
#include "Game/GameMap/Script/actions/FlowActions.h"
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

#include "SDK/math/Vector3.h"

// Sets what is given of acceleration, target speed (the top speed while accelerating, the lowest while
// braking) and position (fraction of the rail's length); "newSpd" is read and has no effect.
class SATrainPosition : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SATrainPosition, "trainposition")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList obj;
    float acc = SCRIPT_UNSET;
    float maxSpd = SCRIPT_UNSET;
    float newSpd = SCRIPT_UNSET;
    float posOnArc = SCRIPT_UNSET;
};

// Derails the trains (with every cart of their engine); a derailed train is left alone.
class SADerailTrain : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SADerailTrain, "derail")
    void Reset() override { obj.Clear(); }
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList obj;
};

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

