#pragma once
// Light and effect actions: change the map's light objects and start the map's effect definitions. Entries
// of other kinds, and light definitions without a light object, are skipped; each acts once and returns
// CONTINUE.
#include "Game/GameMap/Script/actions/FlowActions.h"
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

#include "SDK/math/Vector3.h"

// Starts each listed effect definition (attached first to the game object of "attach" when it has one) and
// activates each listed effect area.
class SAEffectStart : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAEffectStart, "effectStart")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { object.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList object;
    BaseDef* attach = nullptr;
    Vector3 attachmentOffset;
    Vector3 attachmentDir{0.0f, 1.0f, 0.0f};
};

// A light object's range (at least 0.001); any other object's light radius.
class SALightRange : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SALightRange, "lightRange")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList obj;
    float range = 20.0f;
};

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
