#pragma once
#include "Game/GameMap/Script/actions/AIScriptAction.h"

class SAAI_Navigator_Follow : public AIScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAI_Navigator_Follow, "ai_navigator_follow")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { object.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList object;
    BaseDef* target = nullptr; // not owned
};
