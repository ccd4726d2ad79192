#pragma once
// What the mission-flow actions share.
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

class GameMode;
class GameObjective;

namespace mission_actions
{
// The objective named name, made and added to the mode's list when missing (added is then true).
GameObjective* FindOrMakeObjective(GameMode* mode, const char* name, bool addNow, bool& made);

void ClearActionText(char*& text);
} // namespace mission_actions
