#pragma once
#include "Game/GameMap/Script/actions/SAIf.h"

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
