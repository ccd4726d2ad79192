#pragma once
// Mission-flow actions: switch triggers, end the mission, show messages, record the checkpoint. Each acts
// once and returns CONTINUE (end_mission waits out its time first); without a current game mode they do
// nothing.
#include "Game/GameMap/Script/actions/FlowActions.h"
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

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

// Records the low byte of checkpointID as the game mode's checkpoint.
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
