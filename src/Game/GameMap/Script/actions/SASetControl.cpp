/*
 * Hands a control vector, a fire flag and their two override switches to each linked object. The
 * vector is checked first, and the objects are only reached when both of its parts are finite.
 */
#include "Game/GameMap/Script/actions/SASetControl.h"

#include "SDK/GameObjects/GameObject.h"
#include "SDK/utils/Debug.h"

#include <cmath>

void SASetControl::Reset()
{
    obj.Clear();
    control = Vector2(0.0f, 0.0f);
    overrideControl = true;
    fire = false;
    overridefire = false;
}

void SASetControl::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &obj.links, "obj");
    AddProperty(SVT_VECTOR2, &control, "control");
    // Scripts write this property as override, while the field has a longer name.
    AddProperty(SVT_BOOL, &overrideControl, "override");
    AddProperty(SVT_BOOL, &fire, "fire");
    AddProperty(SVT_BOOL, &overridefire, "overridefire");
}

ActionResult SASetControl::Execute(TriggerDef*)
{
    // A control vector that is no number counts as not given: nothing drives by it.
    if (!std::isfinite(control.x) || !std::isfinite(control.y))
    {
        // Static, so the warning is printed once for all actions of this class, not on each run.
        static bool reported = false;
        if (!reported)
        {
            reported = true;
            DebugPrint(DEBUG_PRINT_WARNING, "setcontrol: the control vector is no finite number; it counts as not given");
        }
        // Leaving here also holds back the fire flags, so the objects keep the override they had.
        return ActionResult::CONTINUE;
    }
    for (int i = 0; i < obj.Count(); ++i)
        if (GameObject* object = obj.GetObject(i))
            object->SetControlOverride(control, overrideControl, fire, overridefire);
    return ActionResult::CONTINUE;
}
