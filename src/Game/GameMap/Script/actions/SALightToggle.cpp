/*
 * Switches the light of each linked object, with one call for light objects and others alike.
 */
#include "Game/GameMap/Script/actions/SALightToggle.h"

#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameObjects/GameObject.h"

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

ActionResult SALightToggle::Execute(TriggerDef*)
{
    // The def is tested first, so an entry without one is skipped before its object is asked for.
    for (int i = 0; i < obj.Count(); ++i)
        if (GameObject* object = obj.GetObjectDef(i) ? obj.GetObject(i) : nullptr)
            object->SetLightEnabled(on);
    return ActionResult::CONTINUE;
}
