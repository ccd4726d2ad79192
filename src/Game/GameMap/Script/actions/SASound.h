#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

// A sound of "data/sounds/<file>" played once in 2D, or with "ismusic" the stream "data/sounds/music/<file>"
// (not looping; the sound system releases it when it ends). Refused names as for "effect".
class SASound : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SASound, "sound")
    ~SASound() override { Reset(); }
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    ActionResult Execute(TriggerDef* trigger) override;

    char* file = nullptr; // new[] owned
    bool ismusic = false;
};
