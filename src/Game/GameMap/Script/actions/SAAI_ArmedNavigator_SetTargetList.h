#pragma once
#include "Game/GameMap/Script/actions/AIScriptAction.h"
#include "SDK/DataStructures/Array.h"

class SAAI_ArmedNavigator_SetTargetList : public AIScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAI_ArmedNavigator_SetTargetList, "ai_armednavigator_settargetlist")
    ~SAAI_ArmedNavigator_SetTargetList() override { Reset(); }
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override
    {
        objects.Take();
        targets.Take();
    }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList objects;
    ScriptTargetList targets;
    bool active = true;
    bool stand = true;
    char* classAllowed = nullptr; // new[] owned
    bool disableLOS = false;

    // Reads "classAllowed" into classIds: comma-separated class names; an unknown name is reported (until
    // the report is ignored) and skipped.
    void ParseClassList(const char* text);
    // The class id (what a definition's IsA takes) of the registered definition class of exactly that name;
    // -1 when there is none.
    static int GetClassIdByName(const char* name);
    Array<int> classIds;
};
