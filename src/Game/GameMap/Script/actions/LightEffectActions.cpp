/*
 * Carries out the map-script actions for lights, particle effects, sounds, the sepia fade, the
 * sky's clock and game speed. For each action, Reset restores the defaults, DeclareProperties ties
 * script property names to the fields, and Execute applies the values to the running game. Light
 * actions walk their target list and split it with LightAt and OtherObjectAt, so a light
 * definition and an ordinary object get different calls. The fade and the clock are the actions
 * here that can return WAIT; they advance by FrameTime on each call. Results live outside the
 * actions, in the scene, the atmosphere state, the game mode or the global speed factor.
 */
#include "Game/GameMap/Script/actions/LightEffectActions.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/defs/EffectDefs.h"
#include "SDK/GameMap/Script/defs/LightDefs.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/LightObject.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/AtmosphereState.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Sound/SoundData.h"
#include "SDK/Sound/SoundSource.h"
#include "SDK/effect/particles/PCfgMgr.h"

#include <cstdio>

namespace light_effect_actions
{
// The light object of entry i when it is a light definition that has one; none otherwise.
LightObject* LightAt(ScriptTargetList& list, int i)
{
    ObjectDef* def = list.GetObjectDef(i);
    // The definition's kind is tested before its object, so a LightObject reached through another
    // kind of definition is not treated as a light here.
    if (!def || !RCast<LightDef>(def))
        return nullptr;
    GameObject* object = list.GetObject(i);
    // The cast gives null when the definition's object is not a LightObject, so callers need a
    // single null test.
    return object ? dynamic_cast<LightObject*>(object) : nullptr;
}

// The game object of entry i when it is an object definition other than a light; none otherwise.
GameObject* OtherObjectAt(ScriptTargetList& list, int i)
{
    ObjectDef* def = list.GetObjectDef(i);
    // This is the opposite test to LightAt's. A light definition without an object gets null from
    // both functions, so an "else if" on this one leaves it alone.
    if (!def || RCast<LightDef>(def))
        return nullptr;
    return list.GetObject(i);
}

constexpr float kDegreesToRadians = 0.017453292f;
} // namespace light_effect_actions

// --- effectStart ---------------------------------------------------------------------------------------------

void SAEffectStart::Reset()
{
    // The list and the attach pointer refer to definitions this action does not own, so they are
    // dropped without a delete.
    object.Clear();
    attach = nullptr;
    attachmentOffset = Vector3::Zero;
    attachmentDir = Vector3(0.0f, 1.0f, 0.0f);
}

void SAEffectStart::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &object.links, "object");
    AddProperty(SVT_DEFLINK, &attach, "attach");
    AddProperty(SVT_VECTOR3, &attachmentOffset, "attachmentOffset");
    // AddProperty can return null, so its result is tested before help text or enum names are hung
    // on it. The field's address is what ties the name to the value.
    if (ScriptValue* v = AddProperty(SVT_VECTOR3, &attachmentDir, "attachmentDir"))
        v->SetHelp("Attachemnt effect direction (it will be the effects UP dir).");
}

ActionResult SAEffectStart::Execute(TriggerDef*)
{
    // The parent is looked up once for the whole list. An absent link, a definition that is not an
    // object definition, or one without a game object leaves it null, and the effects then start
    // unattached.
    ObjectDef* attachDef = attach ? attach->AsObjectDef() : nullptr;
    GameObject* parent = attachDef ? attachDef->GetObject() : nullptr;
    for (int i = 0; i < object.Count(); ++i)
    {
        BaseDef* def = object.Get(i);
        if (!def)
            continue;
        if (EffectDef* effect = RCast<EffectDef>(def))
        {
            // The attachment is set before the start, so the effect already has its parent, offset
            // and direction when StartEffect runs.
            if (parent)
                effect->SetAttachment(parent, attachmentOffset, attachmentDir);
            effect->StartEffect();
        }
        else if (EffectAreaDef* area = RCast<EffectAreaDef>(def))
            area->Activate();
    }
    return ActionResult::CONTINUE;
}

// --- lightRange ----------------------------------------------------------------------------------------------

void SALightRange::Reset()
{
    obj.Clear();
    range = 20.0f;
}

void SALightRange::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &obj.links, "obj");
    AddProperty(SVT_FLOAT, &range, "range");
}

ActionResult SALightRange::Execute(TriggerDef*)
{
    // Without a usable range the whole action is skipped and the targets keep the range they had.
    if (!IsScriptNumberGiven(range, GetKeyword(), "range"))
        return ActionResult::CONTINUE;
    for (int i = 0; i < obj.Count(); ++i)
    {
        // LightAt is also null for a light definition that has no object, so the next branch
        // checks the definition's kind again before it sets a light radius.
        if (LightObject* light = light_effect_actions::LightAt(obj, i))
            light->SetRange(range);
        else if (obj.GetObjectDef(i) && !RCast<LightDef>(obj.GetObjectDef(i)))
            if (GameObject* other = obj.GetObject(i))
                other->SetLightRadius(range);
    }
    return ActionResult::CONTINUE;
}

// --- lightText -----------------------------------------------------------------------------------------------

SALightText::~SALightText() { delete[] text; }

void SALightText::Reset()
{
    obj.Clear();
    // The text is freed before the pointer is cleared; a null pointer left here lets a later Reset
    // or the destructor run delete[] harmlessly.
    delete[] text;
    text = nullptr;
    update = true;
}

void SALightText::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &obj.links, "obj");
    AddProperty(SVT_STRING, &text, "text");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &update, "update"))
        v->SetHelp("Automatically update flicker type to MORSE");
}

ActionResult SALightText::Execute(TriggerDef*)
{
    for (int i = 0; i < obj.Count(); ++i)
        if (LightObject* light = light_effect_actions::LightAt(obj, i))
            light->SetMorseText(text, update);
    return ActionResult::CONTINUE;
}

namespace
{
// Each table ends at the entry whose name is null. The number cannot mark the end, because 0 is a
// real value in the flicker table (ALWAYS_ON).
const ScriptEnumName kScreenEffects[] = {{1, "COLOR"}, {2, "SEPIA"}, {0, nullptr}};
const ScriptEnumName kLightFlickers[] = {
    {0, "ALWAYS_ON"}, {1, "ALWAYS_OFF"}, {2, "MORSE"}, {3, "BROKEN_BULB"}, {4, "FIRE"}, {0, nullptr}};
}

// The destructor runs this as well, so memory the class owns has to be released here.
void SAEffect::Reset()
{
    delete[] file;
    file = nullptr;
    aroundPlayer = false;
    object.Clear();
    position = Vector3(0.0f, 0.0f, 0.0f);
    scale = 1.0f;
    onGround = false;
}

void SAEffect::DeclareProperties()
{
    AddProperty(SVT_STRING, &file, "file");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &aroundPlayer, "aroundPlayer"))
        v->SetHelp(
            "Trigger around the active actor. Overwrites all other parameters and uses the position as an offset.");
    AddProperty(SVT_DEFLINKLIST, &object.links, "object");
    if (ScriptValue* v = AddProperty(SVT_VECTOR3, &position, "position"))
        v->SetHelp("Location of the spawned effect. If unset uses the trigger position.");
    AddProperty(SVT_FLOAT, &scale, "scale");
    AddProperty(SVT_BOOL, &onGround, "onGround");
}

// This doubles as the destructor's clean-up; file is the one allocation the action owns.
void SASound::Reset()
{
    delete[] file;
    file = nullptr;
    ismusic = false;
}

void SASound::DeclareProperties()
{
    AddProperty(SVT_STRING, &file, "file");
    AddProperty(SVT_BOOL, &ismusic, "ismusic");
}

void SAEffectStop::Reset()
{
    object.Clear();
}

void SAEffectStop::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &object.links, "object");
}

void SATimeWarp::Reset()
{
    ratio = 0.0f;
}

void SATimeWarp::DeclareProperties()
{
    description = "Changes the game speed to a specified speed fraction ";
    AddProperty(SVT_FLOAT, &ratio, "ratio");
}

void SAScreenEffect::Reset()
{
    // The default is COLOR with no fade time, which sets the level to 0 on the first call.
    effect = 1;
    time = 0.0f;
}

void SAScreenEffect::DeclareProperties()
{
    if (ScriptValue* v = AddProperty(SVT_INT32, &effect, "effect"))
        v->SetEnum(kScreenEffects);
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &time, "time"))
        v->SetHelp("Effect fade time. If 0 it's instant");
}

void SALightColor::Reset()
{
    obj.Clear();
    // These defaults match the initialisers in the class, and the two have to be changed together.
    color[0] = 245;
    color[1] = 222;
    color[2] = 179;
    color[3] = 255;
}

void SALightColor::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &obj.links, "obj");
    AddProperty(SVT_COLOUR, color, "color");
}

void SALightFlicker::Reset()
{
    obj.Clear();
    flicker = 0;
}

void SALightFlicker::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &obj.links, "obj");
    if (ScriptValue* v = AddProperty(SVT_INT32, &flicker, "flicker"))
        v->SetEnum(kLightFlickers);
}

void SALightAngle::Reset()
{
    obj.Clear();
    angle = 90.0f;
}

void SALightAngle::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &obj.links, "obj");
    AddProperty(SVT_FLOAT, &angle, "angle");
}

void SALightToggle::Reset()
{
    obj.Clear();
    on = true;
}

void SALightToggle::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &obj.links, "obj");
    AddProperty(SVT_BOOL, &on, "on");
}

void SATimeOfDay::Reset()
{
    // By default the clock runs to midnight at one game hour per second, so starting at 18:00 it
    // takes about 6 seconds.
    time = 0.0f;
    speed = 1.0f;
}

void SATimeOfDay::DeclareProperties()
{
    AddProperty(SVT_FLOAT, &time, "time");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &speed, "speed"))
        v->SetHelp("The speed to reach that time, in hours/second. 1 means that 1 game-hour elapses in 1 real-second.");
}


// --- light colour, flicker, angle, toggle ----------------------------------------------------------------------

ActionResult SALightColor::Execute(TriggerDef*)
{
    // Red in the low byte, as the objects' own light colour reads it.
    const uint32_t packed = uint32_t(color[0]) | (uint32_t(color[1]) << 8) | (uint32_t(color[2]) << 16) | (uint32_t(color[3]) << 24);
    for (int i = 0; i < obj.Count(); ++i)
    {
        if (LightObject* light = light_effect_actions::LightAt(obj, i))
        {
            // The light keeps bytes; dividing by 255 is its own conversion.
            light->SetColor(color[0], color[1], color[2]);
        }
        else if (GameObject* other = light_effect_actions::OtherObjectAt(obj, i))
            other->SetLightColor(packed);
    }
    return ActionResult::CONTINUE;
}

ActionResult SALightFlicker::Execute(TriggerDef*)
{
    // The number goes to the light as stored, without a range check here. Entries that are not
    // lights are passed over, as there is no branch for other objects.
    for (int i = 0; i < obj.Count(); ++i)
        if (LightObject* light = light_effect_actions::LightAt(obj, i))
            light->SetFlickerMode(flicker);
    return ActionResult::CONTINUE;
}

ActionResult SALightAngle::Execute(TriggerDef*)
{
    if (!IsScriptNumberGiven(angle, GetKeyword(), "angle"))
        return ActionResult::CONTINUE;
    // Scripts give degrees while both setters take radians: the default 90 becomes about 1.5708.
    // It is converted once because the value is the same for each target.
    const float radians = angle * light_effect_actions::kDegreesToRadians;
    for (int i = 0; i < obj.Count(); ++i)
    {
        if (LightObject* light = light_effect_actions::LightAt(obj, i))
            light->SetSpotAngle(radians);
        else if (GameObject* other = light_effect_actions::OtherObjectAt(obj, i))
            other->SetLightConeAngle(radians);
    }
    return ActionResult::CONTINUE;
}

ActionResult SALightToggle::Execute(TriggerDef*)
{
    for (int i = 0; i < obj.Count(); ++i)
        if (GameObject* object = obj.GetObjectDef(i) ? obj.GetObject(i) : nullptr)
            object->SetLightEnabled(on);
    return ActionResult::CONTINUE;
}

// --- effect ----------------------------------------------------------------------------------------------------

ActionResult SAEffect::Execute(TriggerDef* trigger)
{
    // A refused name, like a missing configuration below, ends the action with CONTINUE, so the
    // script goes on without the effect.
    if (!IsScriptFileNameSafe(file, GetKeyword()))
        return ActionResult::CONTINUE;
    PConfig* config = PCfgMgr::GetConfig(file);
    if (!config)
        return ActionResult::CONTINUE;
    const Vector3 local = FiniteScriptVector(position, Vector3::Zero, GetKeyword(), "position");
    // Identity is the fallback frame: with no player, no trigger or a first entry that is not an
    // object definition, the position is taken as world coordinates.
    Matrix frame = Matrix::Identity;
    // The player choice comes first and hides the object list, even when no player exists.
    // Otherwise an empty list means the running trigger, and a filled list uses its first entry
    // alone.
    if (aroundPlayer)
    {
        GameMode* mode = GetCurrentGameMode();
        GameObject* player = mode ? mode->GetPlayerObject() : nullptr;
        if (player)
            frame = player->GetTransform();
    }
    else if (object.Count() == 0)
    {
        if (trigger)
            frame = trigger->GetMatrix();
    }
    else if (ObjectDef* def = object.GetObjectDef(0))
    {
        GameObject* spawned = def->GetObject();
        frame = spawned ? spawned->GetTransform() : def->GetMatrix();
    }
    // The position is an offset in the chosen frame, so it turns with the player, object or
    // trigger instead of following the world axes.
    Vector3 place = frame.TransformPoint(local);
    // The system is created after the last early return, so nothing is left behind when the action
    // gives up.
    PSystem* system = new PSystem(config, Vector3(0.0f, 1.0f, 0.0f));
    if (onGround)
    {
        Scene* scene = GetScene();
        GeoTerrain* terrain = scene ? scene->world.terrain : nullptr;
        // The height is sampled at the transformed x and z, and it replaces the y that position
        // gave. A missing scene or terrain counts as height 0, and a terrain height of -3 also
        // places the effect at 0.
        const float height = terrain ? terrain->GetHeight(place.x, place.z) : 0.0f;
        place.y = height >= 0.0f ? height : 0.0f;
    }
    system->SetPosition(place.x, place.y, place.z);
    AddEffect(system);
    return ActionResult::CONTINUE;
}

// --- effectStop ------------------------------------------------------------------------------------------------

ActionResult SAEffectStop::Execute(TriggerDef*)
{
    for (int i = 0; i < object.Count(); ++i)
    {
        BaseDef* def = object.Get(i);
        if (!def)
            continue;
        if (EffectDef* effect = RCast<EffectDef>(def))
        {
            // A definition with no system is left alone, so stopping an effect that was not
            // started does nothing.
            if (effect->GetSystem())
                effect->StopEffect();
        }
        else if (EffectAreaDef* area = RCast<EffectAreaDef>(def))
            area->Deactivate();
    }
    return ActionResult::CONTINUE;
}

// --- sound -----------------------------------------------------------------------------------------------------

ActionResult SASound::Execute(TriggerDef*)
{
    if (!IsScriptFileNameSafe(file, GetKeyword()))
        return ActionResult::CONTINUE;
    char path[512];
    const int length = std::snprintf(path, sizeof(path), ismusic ? "data/sounds/music/%s" : "data/sounds/%s", file);
    // snprintf returns the length the full path needs, so 512 or more means it was cut short, and
    // a shortened name could point at another file. The music prefix has 18 characters, which
    // leaves room for a file name of up to 493 bytes.
    if (length <= 0 || length >= int(sizeof(path)))
        return ActionResult::CONTINUE;
    if (ismusic)
    {
        // The source deletes itself when it ends; nothing here keeps it.
        CreateStreamedSound(path, 1.0f);
    }
    else if (SoundData* data = LoadSoundData(path))
        PlaySound2D(data, 1.0f, 1.0f);
    return ActionResult::CONTINUE;
}

// --- screenEffect ----------------------------------------------------------------------------------------------

float GetScreenEffectLevel()
{
    Scene* scene = GetScene();
    return scene ? scene->world.screenEffectLevel : 0.0f;
}

namespace
{
// The level is stored in the scene's world, so it stays after the action has finished. Without a
// scene the write is dropped.
void SetScreenEffectLevel(float level)
{
    if (Scene* scene = GetScene())
        scene->world.screenEffectLevel = level;
}
} // namespace

ActionResult SAScreenEffect::Execute(TriggerDef*)
{
    if (effect != SCREEN_EFFECT_COLOR && effect != SCREEN_EFFECT_SEPIA)
        return ActionResult::CONTINUE;
    const bool sepia = effect == SCREEN_EFFECT_SEPIA;
    const float duration = FiniteScriptNumber(time, 0.0f, GetKeyword(), "time");
    // The time is added before the test, so the first call already counts one step. Init sets
    // elapsed back to 0 for a new run.
    elapsed += FrameTime;
    // This test also covers a duration of 0 or less, so the division below always has a positive
    // divisor. Setting exactly 1 or 0 removes any rounding left from the last partial step.
    if (elapsed >= duration)
    {
        SetScreenEffectLevel(sepia ? 1.0f : 0.0f);
        return ActionResult::CONTINUE;
    }
    const float share = elapsed / duration;
    // The level comes from the elapsed share alone and not from what the scene shows now. With
    // time 2 and 0.5 seconds elapsed the share is 0.25, giving 0.25 for SEPIA and 0.75 for COLOR.
    SetScreenEffectLevel(sepia ? share : 1.0f - share);
    return ActionResult::WAIT;
}

// --- timeOfDay -------------------------------------------------------------------------------------------------

float SkyPhaseToHours(float phase)
{
    // Phase -0.5 is midnight, 0 is 6:00 and 0.5 is noon. Adding 2, a whole day, brings the evening
    // back into range: -0.8333 gives -0.3333, then 1.6667, which is 20:00.
    float hours = phase + 0.5f;
    if (hours < 0.0f)
        hours += 2.0f;
    return hours * 12.0f;
}

float SkyHoursToPhase(float hours)
{
    float phase = hours / 12.0f;
    // The phase has to stay within -1 to 1 over the day, so hours after 18:00 move back by a whole
    // day: 20:00 gives 1.6667, then -0.3333 and finally -0.8333. Hours a little past 24 wrap the
    // same way, 24.1 landing just after midnight.
    if (phase > 1.5f)
        phase -= 2.0f;
    return phase - 0.5f;
}

ActionResult SATimeOfDay::Execute(TriggerDef*)
{
    // Passing the unset marker as the fallback lets the single test below turn away an unusable
    // number as well as an omitted one.
    const float goal = FiniteScriptNumber(time, SCRIPT_UNSET, GetKeyword(), "time");
    const float rate = FiniteScriptNumber(speed, SCRIPT_UNSET, GetKeyword(), "speed");
    if (!IsScriptValueSet(goal) || !IsScriptValueSet(rate))
        return ActionResult::CONTINUE;
    AtmosphereState& sky = EnsureAtmosphereState();
    // The current hour is read from the sky on each call, so the action keeps no progress of its
    // own and picks up changes made to the clock meanwhile.
    const float now = SkyPhaseToHours(sky.current[ENV_SUN_ELEVATION]);
    float next = now + rate * FrameTime;
    bool reached = false;
    // This is the step that crosses midnight and passes the goal at once. From 23.9 to 24.1 with
    // goal 0.05, the goal is at most 0.1, so it is reached and next becomes 0.1.
    if (goal <= now && next >= 24.0f && goal <= next - 24.0f)
    {
        reached = true;
        next -= 24.0f;
    }
    else if (goal > now && goal <= next)
        reached = true;
    // A step that crosses midnight without reaching the goal still holds a value above 24 here,
    // and the conversion wraps it into the new day.
    const float phase = SkyHoursToPhase(next);
    sky.current[ENV_SUN_ELEVATION] = phase;
    // The mode gets the same phase as the sky, which keeps the two in step on each call, including
    // the last one.
    if (GameMode* mode = GetCurrentGameMode())
        mode->SetSunZenith(phase);
    return reached ? ActionResult::CONTINUE : ActionResult::WAIT;
}

// --- timeWarp --------------------------------------------------------------------------------------------------

ActionResult SATimeWarp::Execute(TriggerDef*)
{
    // The factor is global and stays in force after the action until something else writes it. An
    // unset ratio leaves the current speed as it is.
    if (IsScriptNumberGiven(ratio, GetKeyword(), "ratio"))
        TargetSpeedFactor = ratio;
    return ActionResult::CONTINUE;
}
