#pragma once
#include "Game/GameMap/Script/actions/SAIf_LifeCount.h"

// Not spawned, or not enabled and alive.
class SAIf_Dead : public SAIf_LifeCount
{
public:
    KV_SCRIPT_ACTION_CLASS(SAIf_Dead, "if_dead")
    void DeclareProperties() override;
    bool Passes(ObjectDef* def) override;
};
