#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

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
