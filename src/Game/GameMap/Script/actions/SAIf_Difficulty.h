#pragma once
#include "Game/GameMap/Script/actions/SAIf.h"

// The game mode's difficulty (0 easy, 1 medium, 2 hard) against diff.
class SAIf_Difficulty : public SAIf
{
public:
    KV_SCRIPT_ACTION_CLASS(SAIf_Difficulty, "if_difficulty")
    void Reset() override;
    void DeclareProperties() override;
    bool Evaluate(TriggerDef* trigger) override;

    int32_t diff = 0;
    int32_t op = COMPARE_LT;
};
