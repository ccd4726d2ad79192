#pragma once
#include "Game/GameMap/Script/actions/AIScriptAction.h"

class SAAI_Navigator_MovePath : public AIScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAI_Navigator_MovePath, "ai_navigator_movepath")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override
    {
        object.Take();
        path.Take();
    }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList object;
    ScriptTargetList path;
    bool loop = false;
    float maxPathDist = 1.0f;
};
