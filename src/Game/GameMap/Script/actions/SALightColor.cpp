#include "Game/GameMap/Script/actions/SALightColor.h"

#include "Game/GameMap/Script/actions/LightActionHelpers.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameObjects/LightObject.h"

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

ActionResult SALightColor::Execute(TriggerDef*)
{
    // Red in the low byte, as the objects' own light colour reads it.
    const uint32_t packed = uint32_t(color[0]) | (uint32_t(color[1]) << 8) | (uint32_t(color[2]) << 16) | (uint32_t(color[3]) << 24);
    for (int i = 0; i < obj.Count(); ++i)
    {
        if (LightObject* light = light_effect_actions::LightAt(obj, i))
        {
            // The light keeps bytes; dividing by 255 is its own conversion.
            light->SetColor(color[0], color[1], color[2]);
        }
        else if (GameObject* other = light_effect_actions::OtherObjectAt(obj, i))
            other->SetLightColor(packed);
    }
    return ActionResult::CONTINUE;
}
