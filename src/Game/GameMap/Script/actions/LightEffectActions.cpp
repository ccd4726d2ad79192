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
