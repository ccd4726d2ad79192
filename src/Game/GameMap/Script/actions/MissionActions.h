#pragma once
// Mission-flow actions: switch triggers, end the mission, show messages, record the checkpoint. Each acts
// once and returns CONTINUE (end_mission waits out its time first); without a current game mode they do
// nothing.
#include "Game/GameMap/Script/actions/FlowActions.h"
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

#include "SDK/math/Vector2.h"

enum ScriptEnableType : int32_t
{
    ENABLE_TRIGGER = 0,
    ENABLE_RANDOM_TRIGGER = 1,
    DISABLE_TRIGGER = 2, // also every value other than 0, 1 and 3
    DISABLE_ALL_TRIGGERS = 3, // does nothing
};

// Switches the listed triggers through TriggerDef::SetEnabled: a trigger running its own script at that
// moment takes the change after its run; enabling resets the script.
class SAEnable : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAEnable, "enable")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { trig.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList trig;
    int32_t type = ENABLE_TRIGGER;
};

// Waits out time (the parameter itself counts down), then stores the result (2 WIN, 1 LOSE), the medal and
// the end text's string id in the game mode's result record and ends the match (state 3).
class SAEndMission : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAEndMission, "end_mission")
    ~SAEndMission() override;
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    ActionResult Execute(TriggerDef* trigger) override;

    int32_t type = 0;     // WIN 0, LOSE 1
    float time = 0.0f;    // seconds
    char* objectiveMedal = nullptr;
    int32_t medal = -1;
    int32_t strID = -1;
};

// Queues a text on the HUD's message queue for time seconds: the localized text of strid when given, else
// text. clear drops the pending messages first.
class SAMessage : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAMessage, "message")
    ~SAMessage() override;
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    ActionResult Execute(TriggerDef* trigger) override;

    char* text = nullptr;
    char* strid = nullptr;
    float time = 4.0f; // seconds
    int32_t portrait = 0; // accepted, no effect
    bool clear = false;
};

// Records the low byte of checkpointID as the game mode's checkpoint and starts the HUD's checkpoint notice.
class SACheckpoint : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SACheckpoint, "checkpoint")
    void Reset() override { checkpointID = 0; }
    void DeclareProperties() override;
    void Init() override {}
    ActionResult Execute(TriggerDef* trigger) override;

    int32_t checkpointID = 0;
};

enum ScriptObjectiveMedalOp : int32_t
{
    OBJECTIVE_MEDAL_SET = 0,
    OBJECTIVE_MEDAL_INC = 1,
    OBJECTIVE_MEDAL_DEC = 2,
};

// Finds the objective named name in the game mode's list (or makes it, added to the list at the end) and
// sets its name, symbol and stealth flags, description (strid's index in the main string table, or text
// with index 0), primary flag, state, kind (only when type is 0 or more), targets and visibility.
class SAObjective : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAObjective, "objective")
    ~SAObjective() override;
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    char* name = nullptr;  // new[] owned
    char* text = nullptr;  // new[] owned
    char* strid = nullptr; // new[] owned
    bool primary = true;
    int32_t action = 1; // HIDDEN 0, ACTIVE 1, COMPLETED 2, FAILED 3
    ScriptTargetList obj;
    int32_t type = -1; // FOLLOW 0 .. GO 4; -1 keeps the kind
    bool visible = true;
    bool useStealth = false;
    bool useSymbol = true;
};

// The medal value of the objective named name (made and added when missing): set, raised or lowered by value.
class SAObjectiveMedal : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAObjectiveMedal, "objectivemedal")
    ~SAObjectiveMedal() override;
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    ActionResult Execute(TriggerDef* trigger) override;

    char* name = nullptr; // new[] owned
    int32_t op = OBJECTIVE_MEDAL_INC;
    int32_t value = 1;
};

// Shows frame of sprite for time seconds at screenpos (-1..1; 0, 0 the middle), or at the centre of the HUD
// item named hudItem when the HUD has one. A sprite or frame outside the loaded tables shows nothing.
class SASpriteFrame : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SASpriteFrame, "spriteframe")
    ~SASpriteFrame() override;
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    ActionResult Execute(TriggerDef* trigger) override;

    int32_t sprite = 0;
    int32_t frame = 0;
    int32_t time = 4; // seconds
    Vector2 screenpos;
    char* hudItem = nullptr; // new[] owned

private:
    bool m_reported = false; // a bad sprite or frame is reported once per action
};

// Sets the HUD's timer counter to time seconds.
class SATimer : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SATimer, "timer")
    void Reset() override { time = 0.0f; }
    void DeclareProperties() override;
    void Init() override {}
    ActionResult Execute(TriggerDef* trigger) override;

    float time = 0.0f; // seconds
};

// Accepted with its text; running it changes nothing.
class SATriggerAchievement : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SATriggerAchievement, "triggerachievement")
    ~SATriggerAchievement() override;
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    ActionResult Execute(TriggerDef*) override { return ActionResult::CONTINUE; }

    char* achievement = nullptr; // new[] owned
};
