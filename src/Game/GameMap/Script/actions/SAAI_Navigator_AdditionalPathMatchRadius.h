#pragma once
#include "Game/GameMap/Script/actions/AIScriptAction.h"

class SAAI_Navigator_AdditionalPathMatchRadius : public AIScriptAction
{
  public:
    KV_SCRIPT_ACTION_CLASS(SAAI_Navigator_AdditionalPathMatchRadius, "ai_navigator_additionalpathmatchradius")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { object.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList object;
    float radius = 0.0f;
};
