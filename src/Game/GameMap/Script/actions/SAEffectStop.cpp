/*
 * Stops effects and deactivates effect areas in one pass over the target list, then lets the
 * script go on.
 */
#include "Game/GameMap/Script/actions/SAEffectStop.h"

#include "SDK/GameMap/Script/defs/EffectDefs.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"

void SAEffectStop::Reset()
{
    object.Clear();
}

void SAEffectStop::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &object.links, "object");
}

ActionResult SAEffectStop::Execute(TriggerDef*)
{
    for (int i = 0; i < object.Count(); ++i)
    {
        BaseDef* def = object.Get(i);
        if (!def)
            continue;
        if (EffectDef* effect = RCast<EffectDef>(def))
        {
            // An effect without a system is left alone, so a stop before any start, or a second
            // stop, does nothing.
            if (effect->GetSystem())
                effect->StopEffect();
        }
        else if (EffectAreaDef* area = RCast<EffectAreaDef>(def))
            area->Deactivate();
    }
    return ActionResult::CONTINUE;
}
