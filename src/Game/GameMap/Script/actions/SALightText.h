#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

// A light's Morse text (the light keeps its own copy); with "update" its mode becomes MORSE from time 0.
class SALightText : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SALightText, "lightText")
    ~SALightText() override;
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList obj;
    char* text = nullptr; // new[] owned
    bool update = true;
};
