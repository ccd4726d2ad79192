#pragma once
// What the detection actions share.
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

class GameObjectStealth;

namespace detection_actions
{
GameObjectStealth* StealthAt(ScriptTargetList& list, int i);
} // namespace detection_actions
