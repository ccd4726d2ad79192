#include "Game/GameMap/Script/actions/MissionActions.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameHUD/HudMessageQueue.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/Strings/WString.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"

namespace
{
const ScriptEnumName kEnableTypes[] = {{ENABLE_TRIGGER, "ENABLE"},
                                       {ENABLE_RANDOM_TRIGGER, "ENABLE_RANDOM"},
                                       {DISABLE_TRIGGER, "DISABLE"},
                                       {DISABLE_ALL_TRIGGERS, "DISABLE_ALL"},
                                       {0, nullptr}};
const ScriptEnumName kEndMissionTypes[] = {{0, "WIN"}, {1, "LOSE"}, {0, nullptr}};

void ClearActionText(char*& text)
{
    delete[] text;
    text = nullptr;
}
}

void SAEnable::Reset()
{
    trig.Clear();
    type = ENABLE_TRIGGER;
}

void SAEnable::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &trig.links, "trig");
    if (ScriptValue* v = AddProperty(SVT_INT32, &type, "type"))
        v->SetEnum(kEnableTypes);
}

ActionResult SAEnable::Execute(TriggerDef*)
{
    if (!GetCurrentGameMode())
        return ActionResult::CONTINUE;
    switch (type)
    {
    case DISABLE_ALL_TRIGGERS: break;
    case ENABLE_RANDOM_TRIGGER:
        if (trig.Count() > 0)
        {
            const uint32_t pick = GlobalRandom().NextU32() % static_cast<uint32_t>(trig.Count());
            BaseDef* def = trig.Get(static_cast<int>(pick));
            if (TriggerDef* target = def ? def->AsTriggerDef() : nullptr)
                target->SetEnabled(true);
        }
        break;
    default:
        for (int i = 0; i < trig.Count(); ++i)
        {
            BaseDef* def = trig.Get(i);
            if (TriggerDef* target = def ? def->AsTriggerDef() : nullptr)
                target->SetEnabled(type == ENABLE_TRIGGER);
        }
        break;
    }
    return ActionResult::CONTINUE;
}

SAEndMission::~SAEndMission() { ClearActionText(objectiveMedal); }

void SAEndMission::Reset()
{
    type = 0;
    time = 0.0f;
    ClearActionText(objectiveMedal);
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
    time -= FrameTime;
    if (time > 0.0f)
        return ActionResult::WAIT;
    // Objectives carry no medal values yet: objectiveMedal names none, so the medal comes from "medal".
    const int32_t designersMedal = medal;
    KV_ASSERT(designersMedal >= -1 && designersMedal <= 2);
    mode->SetResult(type == 0 ? 2 : 1, designersMedal, strID);
    mode->SetMatchState(MATCH_STATE_OVER);
    return ActionResult::CONTINUE;
}

SAMessage::~SAMessage()
{
    ClearActionText(text);
    ClearActionText(strid);
}

void SAMessage::Reset()
{
    ClearActionText(text);
    ClearActionText(strid);
    time = 4.0f;
    portrait = 0;
    clear = false;
}

void SAMessage::DeclareProperties()
{
    AddProperty(SVT_STRING, &text, "text");
    AddProperty(SVT_STRING, &strid, "strid");
    AddProperty(SVT_FLOAT, &time, "time");
    AddProperty(SVT_INT32, &portrait, "portrait");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &clear, "clear"))
        v->SetHelp("Remove all other pending messages.");
}

ActionResult SAMessage::Execute(TriggerDef*)
{
    GameMode* mode = GetCurrentGameMode();
    GameHUD* hud = mode ? mode->GetHud() : nullptr;
    HudMessageQueue* queue = hud ? hud->messageQueue : nullptr;
    if (!queue)
        return ActionResult::CONTINUE;
    if (clear)
        queue->Clear();
    const char16_t* shown = strid ? StrMgr::GetText(strid) : CharToWideTemp(text);
    if (shown)
        queue->AddMessage(shown, time, true, 0, -1);
    return ActionResult::CONTINUE;
}

void SACheckpoint::DeclareProperties()
{
    description = "Change the games current checkpoint value. this value will be used at the next reload and "
                  "compared to checkpoint id from triggers/objects. if its the same and the object has "
                  "spawnatstart/enabled then it will spawnAtStart else it will not start";
    AddProperty(SVT_INT32, &checkpointID, "checkpointID");
}

ActionResult SACheckpoint::Execute(TriggerDef*)
{
    if (GameMode* mode = GetCurrentGameMode())
        mode->SetCheckpoint(static_cast<uint8_t>(checkpointID & 0xFF));
    return ActionResult::CONTINUE;
}
