/*
 * Runs the mission side of map scripts: switching triggers, ending the mission, HUD messages,
 * sprites and timer, checkpoints, objectives and their medals. Each Execute fetches the current
 * game mode and works through it or its HUD, and ends with CONTINUE when what it needs is absent.
 * Objectives are shared by name: SAObjective sets them up, SAObjectiveMedal changes their medal,
 * and SAEndMission can read that medal for the final result. String properties are owned by their
 * action and released through ClearActionText.
 */
#include "Game/GameMap/Script/actions/MissionActions.h"

#include "Game/GameHUD/HUDCounter.h"
#include "Game/GameHUD/TankHUD.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameHUD/HudObject.h"
#include "SDK/GameHUD/HudSpriteDrawer.h"
#include "SDK/GameObjects/GameObjective.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"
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
// The null name ends each of these tables; the number beside it cannot, because 0 is also a real
// value, such as WIN.
const ScriptEnumName kEnableTypes[] = {{ENABLE_TRIGGER, "ENABLE"},
                                       {ENABLE_RANDOM_TRIGGER, "ENABLE_RANDOM"},
                                       {DISABLE_TRIGGER, "DISABLE"},
                                       {DISABLE_ALL_TRIGGERS, "DISABLE_ALL"},
                                       {0, nullptr}};
const ScriptEnumName kEndMissionTypes[] = {{0, "WIN"}, {1, "LOSE"}, {0, nullptr}};
const ScriptEnumName kObjectiveActions[] = {{OBJECTIVE_HIDDEN, "HIDDEN"},
                                            {OBJECTIVE_ACTIVE, "ACTIVE"},
                                            {OBJECTIVE_COMPLETED, "COMPLETED"},
                                            {OBJECTIVE_FAILED, "FAILED"},
                                            {0, nullptr}};
const ScriptEnumName kObjectiveTypes[] = {{OBJECTIVE_FOLLOW, "FOLLOW"}, {OBJECTIVE_KILL, "KILL"},
                                          {OBJECTIVE_PROTECT, "PROTECT"}, {OBJECTIVE_SPY, "SPY"},
                                          {OBJECTIVE_GO, "GO"},         {0, nullptr}};
const ScriptEnumName kObjectiveMedalOps[] = {
    {OBJECTIVE_MEDAL_SET, "SET"}, {OBJECTIVE_MEDAL_INC, "INC"}, {OBJECTIVE_MEDAL_DEC, "DEC"}, {0, nullptr}};

// The objective named name, made and added to the mode's list when missing (added is then true).
GameObjective* FindOrMakeObjective(GameMode* mode, const char* name, bool addNow, bool& made)
{
    made = false;
    if (GameObjective* found = mode->FindObjective(name))
        return found;
    // With addNow false the new objective belongs to no list yet, and the caller has to add it
    // when made comes back true, or the mode will not know it.
    auto* objective = new GameObjective();
    objective->SetName(name);
    made = true;
    if (addNow)
        mode->AddObjective(objective);
    return objective;
}

void ClearActionText(char*& text)
{
    // The texts are arrays, so they need delete[], which accepts null. Taking the pointer by
    // reference lets the owner's field be cleared too, and Reset followed by the destructor then
    // frees nothing twice.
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
        // The count check also keeps the remainder below from dividing by zero.
        if (trig.Count() > 0)
        {
            // The draw covers the whole list before kinds are looked at: with 3 entries a random 7
            // picks index 1. If that entry is empty or not a trigger, nothing is enabled and no
            // second draw is made.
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
            // ENABLE and DISABLE share this loop. The comparison gives true for ENABLE alone, so
            // any other number that lands in this branch disables the triggers.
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
    // -1 stands for no medal chosen, which lets Execute tell it apart from medal 0.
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
    // The delay is counted down in the property itself. With time 1 and steps of 0.25 three calls
    // wait and the fourth ends the mission; with time 0 the first call does. Without a mode the
    // countdown does not move.
    time -= FrameTime;
    if (time > 0.0f)
        return ActionResult::WAIT;
    int32_t designersMedal = -1;
    // The named objective's medal is only a first choice. The lookup happens after the delay, so
    // medal changes made while waiting still count.
    if (const GameObjective* objective = mode->FindObjective(objectiveMedal))
        designersMedal = objective->GetMedal();
    // A medal given in the script wins over the objective's: objective medal 1 with medal 2 awards
    // 2. When neither is present, -1 goes on and leaves the award to the system.
    if (medal != -1)
        designersMedal = medal;
    KV_ASSERT(designersMedal >= -1 && designersMedal <= 2);
    // The script's WIN (0) becomes result 2, and any other type becomes result 1. The result is
    // stored before the state turns to over, so it is already in place when the match ends.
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
    // The chain from mode to HUD to queue is followed with a null test at each link, so a missing
    // part ends the action quietly.
    HudMessageQueue* queue = hud ? hud->messageQueue : nullptr;
    if (!queue)
        return ActionResult::CONTINUE;
    // Clearing comes before adding, otherwise the action would wipe its own message. It also
    // happens when no text is found below, so the action can serve just to empty the queue.
    if (clear)
        queue->Clear();
    // A string id takes precedence over the literal text. When it is set, text is not used, even
    // if the lookup finds nothing.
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
    GameMode* mode = GetCurrentGameMode();
    if (!mode)
        return ActionResult::CONTINUE;
    // Only the low byte is kept, so ids repeat after 255: 256 becomes 0, 257 becomes 1 and -1
    // becomes 255.
    mode->SetCheckpoint(static_cast<uint8_t>(checkpointID & 0xFF));
    // The cast yields null for a missing HUD and for one of another kind. The checkpoint is set
    // either way and only the notice is skipped.
    if (auto* hud = dynamic_cast<TankHUD*>(mode->GetHud()))
        hud->checkpointNotice.Start(3.0f);
    return ActionResult::CONTINUE;
}

SAObjective::~SAObjective()
{
    ClearActionText(name);
    ClearActionText(text);
    ClearActionText(strid);
}

void SAObjective::Reset()
{
    ClearActionText(name);
    ClearActionText(text);
    ClearActionText(strid);
    primary = true;
    action = OBJECTIVE_ACTIVE;
    obj.Clear();
    // -1 means no type was given, and Execute then leaves the objective's type untouched.
    type = -1;
    visible = true;
    useStealth = false;
    useSymbol = true;
}

void SAObjective::DeclareProperties()
{
    AddProperty(SVT_STRING, &name, "name");
    AddProperty(SVT_STRING, &text, "text");
    AddProperty(SVT_STRING, &strid, "strid");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &primary, "primary"))
        v->SetHelp("If false, it's a secondary objective, that mustn't be completed in order to win the mission.");
    if (ScriptValue* v = AddProperty(SVT_INT32, &action, "action"))
        v->SetEnum(kObjectiveActions);
    AddProperty(SVT_DEFLINKLIST, &obj.links, "obj");
    if (ScriptValue* v = AddProperty(SVT_INT32, &type, "type"))
        v->SetEnum(kObjectiveTypes);
    AddProperty(SVT_BOOL, &visible, "visible");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &useStealth, "useStealth"))
        v->SetHelp("Use stealth for objective. when this is set to true then it wont ignore stealth");
    AddProperty(SVT_BOOL, &useSymbol, "useSymbol");
}

ActionResult SAObjective::Execute(TriggerDef*)
{
    GameMode* mode = GetCurrentGameMode();
    if (!mode)
        return ActionResult::CONTINUE;
    bool made = false;
    // An objective already known by this name is updated in place, so a script can repeat the
    // action to move it from ACTIVE to COMPLETED. A new one is held back from the mode's list
    // until it is filled in.
    GameObjective* objective = FindOrMakeObjective(mode, name, false, made);
    objective->SetName(name);
    objective->SetUseSymbol(useSymbol);
    objective->SetUseStealth(useStealth);
    // The literal text and the string number are passed together, with 0 as the number when no
    // string id is given.
    objective->SetText(text, strid ? StrMgr::FindId(strid) : 0);
    objective->SetPrimary(primary);
    objective->SetState(action);
    objective->UpdateTargetMarks();
    // Types start at 0 or above, so a negative one skips this step. The marks are refreshed again
    // because the call above ran before the new type was set.
    if (type >= 0)
    {
        objective->SetType(type);
        objective->UpdateTargetMarks();
    }
    // The targets are rebuilt from this action's own list on each run, so an action without
    // targets hands over an empty array, even for an objective that already existed.
    Array<BaseDef*> targets;
    for (int i = 0; i < obj.Count(); ++i)
        targets.Add(obj.Get(i));
    objective->SetTargets(targets);
    objective->SetVisible(visible);
    // A new objective joins the list last, when its text, state, targets and visibility are set.
    // One that was found is already in the list and must not be added twice.
    if (made)
        mode->AddObjective(objective);
    return ActionResult::CONTINUE;
}

SAObjectiveMedal::~SAObjectiveMedal() { ClearActionText(name); }

void SAObjectiveMedal::Reset()
{
    ClearActionText(name);
    // The defaults raise the medal by one, so a script that gives just a name performs a single
    // increment.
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
    // Here a missing objective is added at once, since no further set-up follows. A script can
    // therefore count medals under a name before any SAObjective action describes it.
    GameObjective* objective = FindOrMakeObjective(mode, name, true, made);
    switch (op)
    {
    case OBJECTIVE_MEDAL_SET: objective->SetMedal(value); break;
    // The sum is not limited here: medal 1 with value 1 gives 2, and a further run gives 3.
    // SAEndMission asserts a range of -1 to 2 when it uses the medal.
    case OBJECTIVE_MEDAL_INC: objective->SetMedal(objective->GetMedal() + value); break;
    case OBJECTIVE_MEDAL_DEC: objective->SetMedal(objective->GetMedal() - value); break;
    default: break;
    }
    return ActionResult::CONTINUE;
}

SASpriteFrame::~SASpriteFrame() { ClearActionText(hudItem); }

void SASpriteFrame::Reset()
{
    sprite = 0;
    frame = 0;
    time = 4;
    screenpos = Vector2();
    ClearActionText(hudItem);
}

void SASpriteFrame::DeclareProperties()
{
    AddProperty(SVT_INT32, &sprite, "sprite");
    AddProperty(SVT_INT32, &frame, "frame");
    AddProperty(SVT_INT32, &time, "time");
    if (ScriptValue* v = AddProperty(SVT_VECTOR2, &screenpos, "screenpos"))
        v->SetHelp("Position in 0.0-1.0 screen space coordinates - 0,0 = middle 1,1 = right bottom corner");
    if (ScriptValue* v = AddProperty(SVT_STRING, &hudItem, "hudItem"))
        v->SetHelp("If set it will attach the sprite to an button/item present on the HUD and identified by this "
                   "string");
}

ActionResult SASpriteFrame::Execute(TriggerDef*)
{
    GameMode* mode = GetCurrentGameMode();
    GameHUD* hud = mode ? mode->GetHud() : nullptr;
    if (!hud || !hud->spriteDrawer)
        return ActionResult::CONTINUE;
    // The numbers come from map data: a sprite or frame the loaded tables do not hold shows nothing.
    CSprite* sheet = sprite >= 0 && sprite < kSpriteCount ? GetSprite(sprite, false, false) : nullptr;
    // The upper frame limit is checked only for a loaded sheet; for one still unloaded, a frame of
    // 0 or more is let through.
    if (!sheet || frame < 0 || (sheet->IsLoaded() && frame >= sheet->GetFrameCount()))
    {
        // The flag limits the log to one line per action, however often the script runs it.
        if (!m_reported)
            DebugLog("\nspriteframe: sprite %d has no frame %d; nothing is shown", sprite, frame);
        m_reported = true;
        return ActionResult::CONTINUE;
    }
    // The script's own position is the fallback and stays in use when no item is named, the HUD
    // root is not a group, the item is not found or the screen size is not positive.
    Vector2 at = screenpos;
    if (hudItem && hud->GetRoot() && hud->GetRoot()->IsGroup())
        if (HudObject* item = hud->GetRoot()->FindChild(hudItem))
        {
            // The item's absolute position plus its rectangle's offset gives the top left corner
            // in pixels.
            const int itemX = static_cast<int>(item->absX) + item->rectX;
            const int itemY = static_cast<int>(item->absY) + item->rectY;
            if (ScreenWidth > 0 && ScreenHeight > 0)
                at = Vector2(
                    static_cast<float>(itemX + item->rectW / 2) * 2.0f / static_cast<float>(ScreenWidth) - 1.0f,
                    static_cast<float>(itemY + item->rectH / 2) * 2.0f / static_cast<float>(ScreenHeight) - 1.0f);
        }
    hud->spriteDrawer->AddItem(new HudSpriteDrawer::HudSpriteFrameItem(sheet, frame, static_cast<float>(time), at));
    return ActionResult::CONTINUE;
}

void SATimer::DeclareProperties()
{
    AddProperty(SVT_FLOAT, &time, "time");
}

ActionResult SATimer::Execute(TriggerDef*)
{
    GameMode* mode = GetCurrentGameMode();
    // The timer belongs to TankHUD, so with another HUD, or before the timer exists, the action
    // does nothing and the script continues.
    auto* hud = mode ? dynamic_cast<TankHUD*>(mode->GetHud()) : nullptr;
    if (hud && hud->matchTimer)
        hud->matchTimer->SetValue(time, -1.0f);
    return ActionResult::CONTINUE;
}

SATriggerAchievement::~SATriggerAchievement() { ClearActionText(achievement); }

// The name is the action's only state here, so clearing it is the whole reset.
void SATriggerAchievement::Reset() { ClearActionText(achievement); }

void SATriggerAchievement::DeclareProperties() { AddProperty(SVT_STRING, &achievement, "achievement"); }
