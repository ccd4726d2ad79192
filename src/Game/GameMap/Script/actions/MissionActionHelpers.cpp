#include "Game/GameMap/Script/actions/MissionActionHelpers.h"

#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObjective.h"

namespace mission_actions
{
// The objective named name, made and added to the mode's list when missing (added is then true).
GameObjective* FindOrMakeObjective(GameMode* mode, const char* name, bool addNow, bool& made)
{
    made = false;
    if (GameObjective* found = mode->FindObjective(name))
        return found;
    auto* objective = new GameObjective();
    objective->SetName(name);
    made = true;
    if (addNow)
        mode->AddObjective(objective);
    return objective;
}

void ClearActionText(char*& text)
{
    delete[] text;
    text = nullptr;
}
} // namespace mission_actions
