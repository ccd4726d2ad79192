/*
 * Turns the script's angle into radians once and gives it to each linked target, as the spot angle
 * of a light object or the light cone angle of another object.
 */
#include "Game/GameMap/Script/actions/SALightAngle.h"

#include "Game/GameMap/Script/actions/LightActionHelpers.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameObjects/LightObject.h"

namespace light_effect_actions
{
constexpr float kDegreesToRadians = 0.017453292f;
} // namespace light_effect_actions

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

ActionResult SALightAngle::Execute(TriggerDef*)
{
    // When the angle fails this check, no target is touched and the script goes on.
    if (!IsScriptNumberGiven(angle, GetKeyword(), "angle"))
        return ActionResult::CONTINUE;
    // The setters take radians: the default of 90 degrees becomes about 1.5708.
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
