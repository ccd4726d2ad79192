/*
 * Runs through the target list once, starting effects and activating effect areas, and never makes
 * the script wait. The parent object is looked up once per run, before the loop, so all effects of
 * one run share the same parent, offset and direction.
 */
#include "Game/GameMap/Script/actions/SAEffectStart.h"

#include "SDK/GameMap/Script/defs/EffectDefs.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameObjects/GameObject.h"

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
    // The link may name a definition that is no object, or one whose object does not exist now;
    // both give a null parent.
    ObjectDef* attachDef = attach ? attach->AsObjectDef() : nullptr;
    GameObject* parent = attachDef ? attachDef->GetObject() : nullptr;
    for (int i = 0; i < object.Count(); ++i)
    {
        BaseDef* def = object.Get(i);
        if (!def)
            continue;
        if (EffectDef* effect = RCast<EffectDef>(def))
        {
            // The attachment goes in before StartEffect. Without a parent the call is skipped and
            // the effect keeps the attachment it had.
            if (parent)
                effect->SetAttachment(parent, attachmentOffset, attachmentDir);
            effect->StartEffect();
        }
        else if (EffectAreaDef* area = RCast<EffectAreaDef>(def))
            area->Activate();
    }
    return ActionResult::CONTINUE;
}
