#include "Game/GameMap/Script/actions/LightEffectActions.h"

#include "SDK/GameMap/Script/defs/EffectDefs.h"
#include "SDK/GameMap/Script/defs/LightDefs.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameObjects/LightObject.h"

namespace light_effect_actions
{
// The light object of entry i when it is a light definition that has one; none otherwise.
LightObject* LightAt(ScriptTargetList& list, int i)
{
    ObjectDef* def = list.GetObjectDef(i);
    if (!def || !RCast<LightDef>(def))
        return nullptr;
    GameObject* object = list.GetObject(i);
    return object ? dynamic_cast<LightObject*>(object) : nullptr;
}
} // namespace light_effect_actions

// --- effectStart ---------------------------------------------------------------------------------------------

void SAEffectStart::Reset()
{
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
    if (ScriptValue* v = AddProperty(SVT_VECTOR3, &attachmentDir, "attachmentDir"))
        v->SetHelp("Attachemnt effect direction (it will be the effects UP dir).");
}

ActionResult SAEffectStart::Execute(TriggerDef*)
{
    ObjectDef* attachDef = attach ? attach->AsObjectDef() : nullptr;
    GameObject* parent = attachDef ? attachDef->GetObject() : nullptr;
    for (int i = 0; i < object.Count(); ++i)
    {
        BaseDef* def = object.Get(i);
        if (!def)
            continue;
        if (EffectDef* effect = RCast<EffectDef>(def))
        {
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
    for (int i = 0; i < obj.Count(); ++i)
    {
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
const ScriptEnumName kScreenEffects[] = {{1, "COLOR"}, {2, "SEPIA"}, {0, nullptr}};
const ScriptEnumName kLightFlickers[] = {
    {0, "ALWAYS_ON"}, {1, "ALWAYS_OFF"}, {2, "MORSE"}, {3, "BROKEN_BULB"}, {4, "FIRE"}, {0, nullptr}};
}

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
    time = 0.0f;
    speed = 1.0f;
}

void SATimeOfDay::DeclareProperties()
{
    AddProperty(SVT_FLOAT, &time, "time");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &speed, "speed"))
        v->SetHelp("The speed to reach that time, in hours/second. 1 means that 1 game-hour elapses in 1 real-second.");
}

