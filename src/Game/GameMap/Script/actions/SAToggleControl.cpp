/*
 * Turns input on or off for each listed object that exists. stop is independent of enable: it
 * halts the object even when input is being switched on.
 */
#include "Game/GameMap/Script/actions/SAToggleControl.h"

#include "SDK/GameObjects/GameObject.h"

void SAToggleControl::Reset()
{
    obj.Clear();
    enable = true;
    stop = false;
}

void SAToggleControl::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &obj.links, "obj");
    AddProperty(SVT_BOOL, &enable, "enable");
    AddProperty(SVT_BOOL, &stop, "stop");
}

ActionResult SAToggleControl::Execute(TriggerDef*)
{
    for (int i = 0; i < obj.Count(); ++i)
        if (GameObject* object = obj.GetObject(i))
        {
            object->SetInputEnabled(enable);
            if (stop)
                object->StopMovement();
        }
    return ActionResult::CONTINUE;
}
