#pragma once
#include "Game/GameMap/Script/actions/SAIf.h"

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
