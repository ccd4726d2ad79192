/*
 * Ends the match after a delay, with a medal that comes from the action, from an objective or from
 * neither. Execute returns WAIT until the delay has run out and only then reads the objective, so
 * the medal is the one held at that moment.
 */
#include "Game/GameMap/Script/actions/SAEndMission.h"

#include "Game/GameMap/Script/actions/MissionActionHelpers.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObjective.h"
#include "SDK/utils/Debug.h"

namespace
{
const ScriptEnumName kEndMissionTypes[] = {{0, "WIN"}, {1, "LOSE"}, {0, nullptr}};
} // namespace

// The action owns the objective's name, so both the destructor and Reset release it.
SAEndMission::~SAEndMission() { mission_actions::ClearActionText(objectiveMedal); }

void SAEndMission::Reset()
{
    type = 0;
    time = 0.0f;
    mission_actions::ClearActionText(objectiveMedal);
    medal = -1;
    strID = -1;
}

void SAEndMission::DeclareProperties()
{
    description = "Enters the end-game phase.";
    if (ScriptValue* v = AddProperty(SVT_INT32, &type, "type"))
        v->SetEnum(kEndMissionTypes);
    AddProperty(SVT_FLOAT, &time, "time");
    if (ScriptValue* v = AddProperty(SVT_STRING, &objectiveMedal, "objectiveMedal"))
        v->SetHelp("Get the mission medal reward from the specified objective");
    if (ScriptValue* v = AddProperty(SVT_INT32, &medal, "medal"))
        v->SetHelp("The medal to award for the mission, if -1 is set the medal will be awarded by the system");
    AddProperty(SVT_INT32, &strID, "strID");
}

ActionResult SAEndMission::Execute(TriggerDef*)
{
    GameMode* mode = GetCurrentGameMode();
    if (!mode)
        return ActionResult::CONTINUE;
    // The property is its own timer: 1.0 with frames of 0.25 waits three times and passes on the
    // fourth run. It is not restored afterwards, so another run without a new value ends the match
    // at once.
    time -= FrameTime;
    if (time > 0.0f)
        return ActionResult::WAIT;
    int32_t designersMedal = -1;
    if (const GameObjective* objective = mode->FindObjective(objectiveMedal))
        designersMedal = objective->GetMedal();
    // A medal set on the action wins over the objective's; if neither gives one, -1 is passed on.
    if (medal != -1)
        designersMedal = medal;
    KV_ASSERT(designersMedal >= -1 && designersMedal <= 2);
    mode->SetResult(type == 0 ? 2 : 1, designersMedal, strID);
    mode->SetMatchState(MATCH_STATE_OVER);
    return ActionResult::CONTINUE;
}
