#pragma once
// Light and effect actions: change the map's light objects and start the map's effect definitions. Entries
// of other kinds, and light definitions without a light object, are skipped; each acts once and returns
// CONTINUE.
#include "Game/GameMap/Script/actions/FlowActions.h"
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

#include "SDK/math/Vector3.h"

#include <cstdint>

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

// The actions below are declared with their parameters; running them changes nothing yet and the script goes on.

class SAEffect : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAEffect, "effect")
    ~SAEffect() override { Reset(); }
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { object.Take(); }
    ActionResult Execute(TriggerDef*) override { return ActionResult::CONTINUE; }

    char* file = nullptr; // new[] owned
    bool aroundPlayer = false;
    ScriptTargetList object;
    Vector3 position{0.0f, 0.0f, 0.0f};
    float scale = 1.0f;
    bool onGround = false;
};

class SASound : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SASound, "sound")
    ~SASound() override { Reset(); }
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    ActionResult Execute(TriggerDef*) override { return ActionResult::CONTINUE; }

    char* file = nullptr; // new[] owned
    bool ismusic = false;
};

class SAEffectStop : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAEffectStop, "effectStop")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { object.Take(); }
    ActionResult Execute(TriggerDef*) override { return ActionResult::CONTINUE; }

    ScriptTargetList object;
};

class SATimeWarp : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SATimeWarp, "timeWarp")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    ActionResult Execute(TriggerDef*) override { return ActionResult::CONTINUE; }

    float ratio = 0.0f;
};

class SAScreenEffect : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAScreenEffect, "screenEffect")
    void Reset() override;
    void DeclareProperties() override;
    ActionResult Execute(TriggerDef*) override { return ActionResult::CONTINUE; }
    void Init() override { elapsed = 0.0f; }
    float elapsed = 0.0f; // seconds, the run state

    int32_t effect = 1;
    float time = 0.0f;
};

class SALightColor : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SALightColor, "lightColor")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef*) override { return ActionResult::CONTINUE; }

    ScriptTargetList obj;
    uint8_t color[4] = {245, 222, 179, 255}; // red, green, blue, alpha
};

class SALightFlicker : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SALightFlicker, "lightFlicker")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef*) override { return ActionResult::CONTINUE; }

    ScriptTargetList obj;
    int32_t flicker = 0;
};

class SALightAngle : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SALightAngle, "lightAngle")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef*) override { return ActionResult::CONTINUE; }

    ScriptTargetList obj;
    float angle = 90.0f;
};

class SALightToggle : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SALightToggle, "lightToggle")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef*) override { return ActionResult::CONTINUE; }

    ScriptTargetList obj;
    bool on = true;
};

class SATimeOfDay : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SATimeOfDay, "timeOfDay")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    ActionResult Execute(TriggerDef*) override { return ActionResult::CONTINUE; }

    float time = 0.0f;
    float speed = 1.0f;
};

