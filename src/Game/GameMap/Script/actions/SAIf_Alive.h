/*
 * Adds the test for living targets to the counting done by SAIf_LifeCount.
 */
#pragma once
#include "Game/GameMap/Script/actions/SAIf_LifeCount.h"

// Spawned and in state 0.
class SAIf_Alive : public SAIf_LifeCount
{
public:
    KV_SCRIPT_ACTION_CLASS(SAIf_Alive, "if_alive")
    void DeclareProperties() override;
    bool Passes(ObjectDef* def) override;
};
