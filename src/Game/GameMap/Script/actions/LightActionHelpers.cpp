#include "Game/GameMap/Script/actions/LightActionHelpers.h"

#include "SDK/GameMap/Script/defs/LightDefs.h"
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

// The game object of entry i when it is an object definition other than a light; none otherwise.
GameObject* OtherObjectAt(ScriptTargetList& list, int i)
{
    ObjectDef* def = list.GetObjectDef(i);
    if (!def || RCast<LightDef>(def))
        return nullptr;
    return list.GetObject(i);
}
} // namespace light_effect_actions
