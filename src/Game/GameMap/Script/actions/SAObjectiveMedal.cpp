/*
 * Changes the medal value of an objective looked up by name in the current game mode, and does
 * nothing without a mode. With the defaults from Reset it raises the value by 1.
 */
#include "Game/GameMap/Script/actions/SAObjectiveMedal.h"

#include "Game/GameMap/Script/actions/MissionActionHelpers.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObjective.h"

namespace
{
const ScriptEnumName kObjectiveMedalOps[] = {
    {OBJECTIVE_MEDAL_SET, "SET"}, {OBJECTIVE_MEDAL_INC, "INC"}, {OBJECTIVE_MEDAL_DEC, "DEC"}, {0, nullptr}};
} // namespace

SAObjectiveMedal::~SAObjectiveMedal() { mission_actions::ClearActionText(name); }

void SAObjectiveMedal::Reset()
{
    mission_actions::ClearActionText(name);
    op = OBJECTIVE_MEDAL_INC;
    value = 1;
}

void SAObjectiveMedal::DeclareProperties()
{
    AddProperty(SVT_STRING, &name, "name");
    if (ScriptValue* v = AddProperty(SVT_INT32, &op, "op"))
        v->SetEnum(kObjectiveMedalOps);
    AddProperty(SVT_INT32, &value, "value");
}

ActionResult SAObjectiveMedal::Execute(TriggerDef*)
{
    GameMode* mode = GetCurrentGameMode();
    if (!mode)
        return ActionResult::CONTINUE;
    bool made = false;
    // The true has a missing objective added to the mode right away, so made needs no further
    // handling here.
    GameObjective* objective = mission_actions::FindOrMakeObjective(mode, name, true, made);
    // From a medal value of 5 with value 2, SET gives 2, INC 7 and DEC 3. No limit is applied
    // here, so DEC may pass on a negative number. An unknown op leaves the value alone.
    switch (op)
    {
    case OBJECTIVE_MEDAL_SET: objective->SetMedal(value); break;
    case OBJECTIVE_MEDAL_INC: objective->SetMedal(objective->GetMedal() + value); break;
    case OBJECTIVE_MEDAL_DEC: objective->SetMedal(objective->GetMedal() - value); break;
    default: break;
    }
    return ActionResult::CONTINUE;
}
