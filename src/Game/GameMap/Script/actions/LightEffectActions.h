#pragma once
// Light, effect, sound and screen actions: change the map's lights, spawn particle effects and start or stop
// the map's effect definitions, play sounds and music, fade the screen to sepia and back, run the sky's clock
// and warp game time. Entries of other kinds, and definitions without an object, are skipped; all but
// screenEffect and timeOfDay act once and return CONTINUE.
#include "Game/GameMap/Script/actions/FlowActions.h"
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

#include "SDK/math/Vector3.h"

#include <cstdint>

enum ScriptScreenEffect : int32_t
{
    SCREEN_EFFECT_COLOR = 1,
    SCREEN_EFFECT_SEPIA = 2,
};

// The scene's screen-effect level (0 colour .. 1 sepia); 0 without a scene.
float GetScreenEffectLevel();
// The sky's day phase p as clock hours: ((p + 0.5), plus 2 when negative) x 12; and back (hours / 12, minus 2
// above 1.5, minus 0.5).
float SkyPhaseToHours(float phase);
float SkyHoursToPhase(float hours);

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

// One particle effect from "data/FX/<file>" at "position" in the frame of the player, the listed object (its
// game object, else its definition) or the running trigger; "onGround" puts it on the terrain (0 below 0).
// The effect manager owns the new system. "scale" is read and has no effect. A file name with ".." or a
// leading "/" is refused and reported.
class SAEffect : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAEffect, "effect")
    ~SAEffect() override { Reset(); }
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { object.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    char* file = nullptr; // new[] owned
    bool aroundPlayer = false;
    ScriptTargetList object;
    Vector3 position{0.0f, 0.0f, 0.0f};
    float scale = 1.0f;
    bool onGround = false;
};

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

// Stops each listed effect definition's running system (the definition forgets it) and deactivates each
// listed effect area.
class SAEffectStop : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAEffectStop, "effectStop")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { object.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList object;
};

// The game's target speed factor (the frame time eases towards it): 0 freezes game time, 2 doubles it.
class SATimeWarp : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SATimeWarp, "timeWarp")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    ActionResult Execute(TriggerDef* trigger) override;

    float ratio = 0.0f;
};

// Fades the scene's screen-effect level (the sepia amount) to 1 ("SEPIA") or to 0 ("COLOR") over "time"
// seconds of update steps, waiting until it is there; time 0 sets it at once. Other values go on at once.
class SAScreenEffect : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAScreenEffect, "screenEffect")
    void Reset() override;
    void DeclareProperties() override;
    ActionResult Execute(TriggerDef* trigger) override;
    void Init() override { elapsed = 0.0f; }
    float elapsed = 0.0f; // seconds, the run state

    int32_t effect = 1;
    float time = 0.0f;
};

// A light object's colour (each byte / 255); any other object's light colour from the packed value.
class SALightColor : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SALightColor, "lightColor")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList obj;
    uint8_t color[4] = {245, 222, 179, 255}; // red, green, blue, alpha
};

// Light definitions only: the flicker mode, from time 0.
class SALightFlicker : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SALightFlicker, "lightFlicker")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList obj;
    int32_t flicker = 0;
};

// The cone angle in degrees (0 or less, or 180 or more, makes a point light) of a light object's lamp or any
// other object's light.
class SALightAngle : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SALightAngle, "lightAngle")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList obj;
    float angle = 90.0f;
};

// Switches the light of a light object or of any other object on or off.
class SALightToggle : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SALightToggle, "lightToggle")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList obj;
    bool on = true;
};

// Runs the sky's clock at "speed" game hours per real second until it passes "time" (clock hours), waiting
// meanwhile; the clock goes on past midnight when the time is earlier than now.
class SATimeOfDay : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SATimeOfDay, "timeOfDay")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    ActionResult Execute(TriggerDef* trigger) override;

    float time = 0.0f;
    float speed = 1.0f;
};

