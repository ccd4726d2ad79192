#pragma once
// Conditions: each answers Evaluate for the running trigger; SAIf turns the answer into script flow. The
// counting ones count the entries of a target list that pass a test (n) and compare with the count mode,
// N being every entry of the list, skipped ones included; the comparing ones measure one value.
#include "Game/GameMap/Script/actions/FlowActions.h"
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

class BaseDef;

// if_alive and if_dead: targets, count (ALL, ANY, INTERVAL; default ALL), min 0, max 100000.
class SAIf_LifeCount : public SAIf
{
public:
    void Reset() override;
    void DeclareProperties() override;
    void ResolveLinks(MapEditor* /*registry*/) override { targets.Take(); }
    bool Evaluate(TriggerDef* trigger) override;
    // Whether one listed object definition passes.
    virtual bool Passes(ObjectDef* def) = 0;

    ScriptTargetList targets; // "targets"
    int32_t count = COUNT_ALL;
    int32_t minimum = 0;      // "min"
    int32_t maximum = 100000; // "max"
};

// Spawned and in state 0.
class SAIf_Alive : public SAIf_LifeCount
{
public:
    KV_SCRIPT_ACTION_CLASS(SAIf_Alive, "if_alive")
    void DeclareProperties() override;
    bool Passes(ObjectDef* def) override;
};

// Not spawned, or not enabled and alive.
class SAIf_Dead : public SAIf_LifeCount
{
public:
    KV_SCRIPT_ACTION_CLASS(SAIf_Dead, "if_dead")
    void DeclareProperties() override;
    bool Passes(ObjectDef* def) override;
};

// The game mode's difficulty (0 easy, 1 medium, 2 hard) against diff.
class SAIf_Difficulty : public SAIf
{
public:
    KV_SCRIPT_ACTION_CLASS(SAIf_Difficulty, "if_difficulty")
    void Reset() override;
    void DeclareProperties() override;
    bool Evaluate(TriggerDef* trigger) override;

    int32_t diff = 0;
    int32_t op = COMPARE_LT;
};

// Spawned objects whose position lies inside the tested trigger's volume (margin 0): trig when it names a
// trigger, else the running trigger; false when there is neither.
class SAIf_Inside : public SAIf
{
public:
    KV_SCRIPT_ACTION_CLASS(SAIf_Inside, "if_inside")
    void Reset() override;
    void DeclareProperties() override;
    void ResolveLinks(MapEditor* /*registry*/) override { targets.Take(); }
    bool Evaluate(TriggerDef* trigger) override;
    // Counts objects outside instead.
    virtual bool CountsOutside() const { return false; }

    BaseDef* trig = nullptr; // "trig"
    ScriptTargetList targets;
    int32_t count = COUNT_ALL;
};

class SAIf_Outside : public SAIf_Inside
{
public:
    KV_SCRIPT_ACTION_CLASS(SAIf_Outside, "if_outside")
    bool CountsOutside() const override { return true; }
};

// The number of alive members of team (the game mode's count; 0 without a mode) against count.
class SAIf_TeamCount : public SAIf
{
public:
    KV_SCRIPT_ACTION_CLASS(SAIf_TeamCount, "if_teamcount")
    void Reset() override;
    void DeclareProperties() override;
    bool Evaluate(TriggerDef* trigger) override;

    int32_t team = 0;
    int32_t count = 0;
    int32_t op = COMPARE_LT;
};

// Spawned objects whose hit mark is set: the mode clears the marks early in each step, hits and trains set
// them, so the condition sees the hits of the current step.
class SAIf_Hit : public SAIf
{
public:
    KV_SCRIPT_ACTION_CLASS(SAIf_Hit, "if_hit")
    void Reset() override;
    void DeclareProperties() override;
    void ResolveLinks(MapEditor* /*registry*/) override { targets.Take(); }
    bool Evaluate(TriggerDef* trigger) override;

    ScriptTargetList targets;
    int32_t count = COUNT_ANY;
};

// Spawned objects whose current life compares true with the threshold: value times the maximum life with
// asPercentage, else value itself.
class SAIf_LifeValue : public SAIf
{
public:
    KV_SCRIPT_ACTION_CLASS(SAIf_LifeValue, "if_lifevalue")
    void Reset() override;
    void DeclareProperties() override;
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    bool Evaluate(TriggerDef* trigger) override;

    ScriptTargetList obj;
    float value = 0.0f;
    int32_t op = COMPARE_LT;
    int32_t count = COUNT_ALL;
    bool asPercentage = true;
};

// The medal value of the objective named objective against value; false when no objective has that name.
class SAIf_ObjectiveMedal : public SAIf
{
public:
    KV_SCRIPT_ACTION_CLASS(SAIf_ObjectiveMedal, "if_objectivemedal")
    ~SAIf_ObjectiveMedal() override;
    void Reset() override;
    void DeclareProperties() override;
    bool Evaluate(TriggerDef* trigger) override;

    char* objective = nullptr; // new[] owned
    int32_t value = 0;
    int32_t op = COMPARE_LT;
};

// Alive targets that are detected: by source's stealth component when source names an object that has one,
// otherwise by anybody (the target's own detected level above 0; a target without stealth is not counted).
class SAIfDetected : public SAIf
{
public:
    KV_SCRIPT_ACTION_CLASS(SAIfDetected, "if_detected")
    void Reset() override;
    void DeclareProperties() override;
    void ResolveLinks(MapEditor* /*registry*/) override { targets.Take(); }
    bool Evaluate(TriggerDef* trigger) override;

    BaseDef* source = nullptr; // not owned
    ScriptTargetList targets;
    int32_t count = COUNT_ANY;
};
