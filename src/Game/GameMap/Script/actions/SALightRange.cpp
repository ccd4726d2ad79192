/*
 * Gives the script's range to each linked target, as the range of a light object or the light
 * radius of another object. A range that fails the check ends the action before the loop.
 */
#include "Game/GameMap/Script/actions/SALightRange.h"

#include "Game/GameMap/Script/actions/LightActionHelpers.h"
#include "SDK/GameMap/Script/defs/LightDefs.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameObjects/LightObject.h"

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
    if (!IsScriptNumberGiven(range, GetKeyword(), "range"))
        return ActionResult::CONTINUE;
    for (int i = 0; i < obj.Count(); ++i)
    {
        // A target whose def is a LightDef but which yields no light object is skipped, not
        // treated as another object.
        if (LightObject* light = light_effect_actions::LightAt(obj, i))
            light->SetRange(range);
        else if (obj.GetObjectDef(i) && !RCast<LightDef>(obj.GetObjectDef(i)))
            if (GameObject* other = obj.GetObject(i))
                other->SetLightRadius(range);
    }
    return ActionResult::CONTINUE;
}
