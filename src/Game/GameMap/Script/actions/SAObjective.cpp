/*
 * Creates or updates one mission objective from the script's fields. Execute looks it up by name
 * in the current game mode, writes the fields to it and, if it is new, adds it to the mode as the
 * last step. Running the action again with the same name therefore changes the existing objective.
 * The three strings belong to the action and are released in Reset and in the destructor.
 */
#include "Game/GameMap/Script/actions/SAObjective.h"

#include "Game/GameMap/Script/actions/MissionActionHelpers.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObjective.h"
#include "SDK/Strings/StrMgr.h"

namespace
{
const ScriptEnumName kObjectiveActions[] = {{OBJECTIVE_HIDDEN, "HIDDEN"},
                                            {OBJECTIVE_ACTIVE, "ACTIVE"},
                                            {OBJECTIVE_COMPLETED, "COMPLETED"},
                                            {OBJECTIVE_FAILED, "FAILED"},
                                            {0, nullptr}};

// The default of -1 has no name here; it stands for a type that was not given.
const ScriptEnumName kObjectiveTypes[] = {{OBJECTIVE_FOLLOW, "FOLLOW"}, {OBJECTIVE_KILL, "KILL"},
                                          {OBJECTIVE_PROTECT, "PROTECT"}, {OBJECTIVE_SPY, "SPY"},
                                          {OBJECTIVE_GO, "GO"},         {0, nullptr}};
} // namespace

SAObjective::~SAObjective()
{
    mission_actions::ClearActionText(name);
    mission_actions::ClearActionText(text);
    mission_actions::ClearActionText(strid);
}

void SAObjective::Reset()
{
    mission_actions::ClearActionText(name);
    mission_actions::ClearActionText(text);
    mission_actions::ClearActionText(strid);
    primary = true;
    action = OBJECTIVE_ACTIVE;
    obj.Clear();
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
    // The false leaves adding a new objective to this method, and made tells whether that is still
    // to be done.
    GameObjective* objective = mission_actions::FindOrMakeObjective(mode, name, false, made);
    objective->SetName(name);
    objective->SetUseSymbol(useSymbol);
    objective->SetUseStealth(useStealth);
    // Both the raw text and the index are passed on; index 0 means no strid was given.
    objective->SetText(text, strid ? StrMgr::FindId(strid) : 0);
    objective->SetPrimary(primary);
    objective->SetState(action);
    objective->UpdateTargetMarks();
    // A negative type leaves the kind of an existing objective as it is. The marks are updated
    // once more because the kind changes after the first update.
    if (type >= 0)
    {
        objective->SetType(type);
        objective->UpdateTargetMarks();
    }
    // Targets are handed over as defs, not as game objects. An empty obj still passes an empty
    // array, so leaving it out does not skip this step.
    Array<BaseDef*> targets;
    for (int i = 0; i < obj.Count(); ++i)
        targets.Add(obj.Get(i));
    objective->SetTargets(targets);
    objective->SetVisible(visible);
    // Added only once all fields are set, so the mode receives a finished objective; one that was
    // found is in the list already.
    if (made)
        mode->AddObjective(objective);
    return ActionResult::CONTINUE;
}
