#pragma once
#include "Game/GameMap/Script/actions/SAIf.h"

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
