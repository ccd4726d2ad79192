/*
 * Reuses the inside condition whole and only reverses which objects count.
 */
#pragma once
#include "Game/GameMap/Script/actions/SAIf_Inside.h"

class SAIf_Outside : public SAIf_Inside
{
public:
    KV_SCRIPT_ACTION_CLASS(SAIf_Outside, "if_outside")
    bool CountsOutside() const override { return true; }
};
