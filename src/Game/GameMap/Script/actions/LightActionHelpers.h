#pragma once
// What the light actions share.
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

class GameObject;
class LightObject;

namespace light_effect_actions
{
// The light object of entry i when it is a light definition that has one; none otherwise.
LightObject* LightAt(ScriptTargetList& list, int i);

// The game object of entry i when it is an object definition other than a light; none otherwise.
GameObject* OtherObjectAt(ScriptTargetList& list, int i);
} // namespace light_effect_actions
