/*
 * Sets the flicker mode of the linked light objects in a single pass; targets that yield no light
 * object are left alone, with no fallback for other objects.
 */
#include "Game/GameMap/Script/actions/SALightFlicker.h"

#include "Game/GameMap/Script/actions/LightActionHelpers.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameObjects/LightObject.h"

namespace
{
// The closing entry also holds 0, the value of ALWAYS_ON, so only its null name sets it apart.
const ScriptEnumName kLightFlickers[] = {
    {0, "ALWAYS_ON"}, {1, "ALWAYS_OFF"}, {2, "MORSE"}, {3, "BROKEN_BULB"}, {4, "FIRE"}, {0, nullptr}};
} // namespace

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

ActionResult SALightFlicker::Execute(TriggerDef*)
{
    for (int i = 0; i < obj.Count(); ++i)
        if (LightObject* light = light_effect_actions::LightAt(obj, i))
            light->SetFlickerMode(flicker);
    return ActionResult::CONTINUE;
}
