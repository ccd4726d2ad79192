#pragma once
// What the train actions share.
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

class TrainObject;

namespace train_actions
{
// The train spawned by entry i of the list, or none.
TrainObject* TrainAt(ScriptTargetList& list, int i);
} // namespace train_actions
