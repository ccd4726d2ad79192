#pragma once
// Object actions: change the objects that the listed object definitions have spawned. Each acts once when
// executed and returns CONTINUE; entries that name nothing, no object definition or no spawned object are
// skipped.
#include "Game/GameMap/Script/actions/FlowActions.h"
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

#include "SDK/math/Vector2.h"
#include "SDK/math/Vector3.h"

// Sets life: life (an absolute value, or a fraction of the maximum with asPercent), or with relative a
// heal (life >= 0) or damage (life < 0) by that amount. silent keeps the damage text away in relative mode.
class SASetLife : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SASetLife, "setlife")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList obj;
    float life = 0.0f;
    bool relative = false;
    bool withDamage = true; // accepted, no effect
    bool asPercent = true;
    bool silent = false;
};

// Kills the objects (life 0, the ordinary death) or, silent, takes them out (state 3: no explosion).
class SADestroy : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SADestroy, "destroy")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList obj;
    bool silent = false;
};

// Switches the game mode's incapacitated-respawn rule on or off (state); nothing outside a game-layer mode.
class SAIncapRespawn : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAIncapRespawn, "incaprespawn")
    void Reset() override { state = true; }
    void DeclareProperties() override;
    void Init() override {}
    ActionResult Execute(TriggerDef* trigger) override;

    bool state = true;
};

// alliance: the relation of team t1 towards t2 (and, with both, of t2 towards t1); ids outside 0..126 are
// reported by the team table and change nothing. spawn: the game mode makes each definition's object.
// team: the object's team (its outline works its colours out again) and, with mapObj, the definition's.
// objectposition: rawPos, or objPos's object's (or definition's) position, plus offset, and rotation in
// degrees; a definition without an object takes them itself. toggleai: switches the actor's AI.
// changeVehicle: the player moves into the definition's object (made and enabled as needed); with disable the
// old vehicle is disabled. invincible: SINGLE objects below 100 life, or every object (ALL), the player's
// friends (MY_TEAM) or enemies (ENEMY_TEAM). hudinfo: the HUD and map display flags. speed: acc, maxSpd
// and newSpd, each only when given, on trains (acceleration, maximum), ground vehicles and boats (speed,
// maximum); a value that is no number counts as not given and is reported once. togglecontrol: the object's
// input (the player's and its computer driver's) on or off, with stop its movement stopped. setcontrol: the
// script's control vector drives the object while override is set (a vector that is no number is not taken).
// The rest are declared with their parameters; running them changes nothing yet and the script goes on.

class SAAlliance : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAAlliance, "alliance")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    ActionResult Execute(TriggerDef* trigger) override;

    int32_t t1 = -1;
    int32_t t2 = -1;
    int32_t type = 1;
    bool both = true;
};

class SASpawn : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SASpawn, "spawn")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList obj;
};

class SASpeed : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SASpeed, "speed")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList obj;
    float acc = SCRIPT_UNSET;
    float maxSpd = SCRIPT_UNSET;
    float newSpd = SCRIPT_UNSET;
    bool reportedNonFinite = false; // a value that is no number was reported once
};

class SATeam : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SATeam, "team")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList obj;
    int32_t team = 0;
    bool mapObj = false;
};

class SAForceObjectPosition : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAForceObjectPosition, "objectposition")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList obj;
    Vector3 rawPos{SCRIPT_UNSET, SCRIPT_UNSET, SCRIPT_UNSET};
    BaseDef* objPos = nullptr; // not owned
    Vector3 offset{0.0f, 0.0f, 0.0f};
    Vector3 rotation{SCRIPT_UNSET, SCRIPT_UNSET, SCRIPT_UNSET};
};

class SAToggleAI : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAToggleAI, "toggleai")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList obj;
    bool enable = true;
};

class SAToggleControl : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAToggleControl, "togglecontrol")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList obj;
    bool enable = true;
    bool stop = false;
};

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

class SAInvincible : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAInvincible, "invincible")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList obj;
    bool invincible = false;
    int32_t grouptype = 0;
};

class SAHUDInfo : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAHUDInfo, "hudinfo")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList obj;
    bool showOnHud = true;
    bool showOnMap = true;
};

class SASetControl : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SASetControl, "setcontrol")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList obj;
    Vector2 control{0.0f, 0.0f};
    bool overrideControl = true;
    bool fire = false;
    bool overridefire = false;
};

