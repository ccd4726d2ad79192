/*
 * Implements the script conditions, which test game objects or game-mode values for SAIf::Execute,
 * which then applies negation and waiting. Reset restores the defaults and DeclareProperties binds
 * the fields by address to their script names, so both must stay in step with the members. The
 * counting conditions tally passing entries in n and hand it, with the full list size, to
 * IsScriptCountMet. The others fetch one value from the current game mode and compare it with the
 * scripted one. Evaluate changes no member, so a waiting condition can be asked again.
 */
#include "Game/GameMap/Script/actions/ConditionActions.h"

#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjectStealth.h"
#include "SDK/GameObjects/GameObjective.h"

void SAIf_LifeCount::Reset()
{
    // The "!" and "~" prefixes are not declared properties, so nothing but this call returns them
    // to false.
    ResetFlags();
    targets.Clear();
    count = COUNT_ALL;
    minimum = 0;
    maximum = 100000;
}

void SAIf_LifeCount::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &targets.links, "targets");
    if (ScriptValue* v = AddProperty(SVT_INT32, &count, "count"))
        v->SetEnum(kScriptCountAllAnyInterval);
    AddProperty(SVT_INT32, &minimum, "min");
    AddProperty(SVT_INT32, &maximum, "max");
}

// An entry without an object definition adds nothing to n but still counts in the total: with
// three entries, one of them unusable, n reaches at most 2 while 3 is passed as the list size.
bool SAIf_LifeCount::Evaluate(TriggerDef*)
{
    int n = 0;
    for (int i = 0; i < targets.Count(); ++i)
        if (ObjectDef* def = targets.GetObjectDef(i))
            n += Passes(def) ? 1 : 0;
    return IsScriptCountMet(count, n, targets.Count(), minimum, maximum);
}

void SAIf_Alive::DeclareProperties()
{
    description = "Continues if the targets have been spawned and still alive.";
    // The base must declare first, because the lookup of "count" below finds the property it adds.
    SAIf_LifeCount::DeclareProperties();
    if (ScriptValue* v = FindProperty("count"))
        v->SetHelp("Specifies how many or if at least one or all of the targets must be alive. Anything "
                   "greater than 0 means the exact number.");
}

bool SAIf_Alive::Passes(ObjectDef* def)
{
    GameObject* object = def->GetObject();
    return object && object->GetState() == GAMEOBJECT_ALIVE;
}

void SAIf_Dead::DeclareProperties()
{
    description = "Continues if the targets have been spawned and dead.";
    SAIf_LifeCount::DeclareProperties();
}

// A definition without an object passes here but fails if_alive. The two tests also ask the object
// different questions, so neither may be replaced by the negation of the other.
bool SAIf_Dead::Passes(ObjectDef* def)
{
    GameObject* object = def->GetObject();
    return !object || !object->IsEnabledAndAlive();
}

void SAIf_Difficulty::Reset()
{
    ResetFlags();
    diff = 0;
    op = COMPARE_LT;
}

void SAIf_Difficulty::DeclareProperties()
{
    description = "Continues if the difficulty respects the condition.";
    if (ScriptValue* v = AddProperty(SVT_INT32, &diff, "diff"))
        v->SetEnum(kScriptDifficulties);
    if (ScriptValue* v = AddProperty(SVT_INT32, &op, "op"))
        v->SetEnum(kScriptCompareOps);
}

bool SAIf_Difficulty::Evaluate(TriggerDef*)
{
    GameMode* mode = GetCurrentGameMode();
    // Without a game mode the difficulty counts as 1, medium, so the comparison still gives an
    // answer.
    return CompareScriptInt(mode ? mode->difficulty : 1, op, diff);
}

void SAIf_Inside::Reset()
{
    ResetFlags();
    trig = nullptr;
    targets.Clear();
    count = COUNT_ALL;
}

void SAIf_Inside::DeclareProperties()
{
    description = "Continues if the targets are inside the trigger.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINK, &trig, "trig"))
        v->SetHelp("The trigger that must be tested. If not present, the current trigger is tested.");
    AddProperty(SVT_DEFLINKLIST, &targets.links, "targets");
    if (ScriptValue* v = AddProperty(SVT_INT32, &count, "count"))
        v->SetEnum(kScriptCountAllAny);
}

bool SAIf_Inside::Evaluate(TriggerDef* trigger)
{
    // A link to something other than a trigger gives null here and falls back to the running
    // trigger, just like an empty link.
    TriggerDef* tested = trig ? trig->AsTriggerDef() : nullptr;
    if (!tested)
        tested = trigger;
    // This false is still subject to the prefixes: with "!" the block opens as true, with "~"
    // alone the script waits.
    if (!tested)
        return false;
    // The inequality flips the test for if_outside: an object outside gives false != true and is
    // counted, while for if_inside it gives false != false and is not. Entries without a spawned
    // object are skipped in both cases, so they are neither inside nor outside.
    int n = 0;
    for (int i = 0; i < targets.Count(); ++i)
        if (GameObject* object = targets.GetObject(i))
            n += tested->IsPointInside(0.0f, object->GetPosition()) != CountsOutside() ? 1 : 0;
    // INTERVAL belongs to if_alive and if_dead: here -3 is an exact count, never met.
    return IsScriptCountMet(count, n, targets.Count(), 1, 0);
}

void SAIf_TeamCount::Reset()
{
    ResetFlags();
    team = 0;
    count = 0;
    op = COMPARE_LT;
}

void SAIf_TeamCount::DeclareProperties()
{
    description = "Continues if the specified team passes the comparison operation on the count of members "
                  "still alive.";
    if (ScriptValue* v = AddProperty(SVT_INT32, &team, "team"))
        v->SetEnum(kScriptTeams);
    AddProperty(SVT_INT32, &count, "count");
    if (ScriptValue* v = AddProperty(SVT_INT32, &op, "op"))
        v->SetEnum(kScriptCompareOps);
}

bool SAIf_TeamCount::Evaluate(TriggerDef*)
{
    GameMode* mode = GetCurrentGameMode();
    // Without a mode the team has 0 alive members, so a test for fewer than 1 holds.
    return CompareScriptInt(mode ? mode->CountAliveInTeam(team) : 0, op, count);
}

void SAIf_Hit::Reset()
{
    ResetFlags();
    targets.Clear();
    // Unlike if_alive and if_inside, the default is ANY, so one hit target is enough.
    count = COUNT_ANY;
}

void SAIf_Hit::DeclareProperties()
{
    description = "Continues if the targets have been hit.";
    AddProperty(SVT_DEFLINKLIST, &targets.links, "targets");
    if (ScriptValue* v = AddProperty(SVT_INT32, &count, "count"))
        v->SetEnum(kScriptCountAllAny);
}

bool SAIf_Hit::Evaluate(TriggerDef*)
{
    // The tally starts at 0 on each evaluation, so hits seen in separate evaluations do not add
    // up; with ALL, the targets must carry their marks at the same time.
    int n = 0;
    for (int i = 0; i < targets.Count(); ++i)
        if (GameObject* object = targets.GetObject(i))
            n += object->GetHitMark() ? 1 : 0;
    return IsScriptCountMet(count, n, targets.Count(), 1, 0);
}

void SAIf_LifeValue::Reset()
{
    ResetFlags();
    obj.Clear();
    value = 0.0f;
    op = COMPARE_LT;
    count = COUNT_ALL;
    asPercentage = true;
}

void SAIf_LifeValue::DeclareProperties()
{
    description = "Continues if the life value of the object respects the condition.";
    AddProperty(SVT_DEFLINKLIST, &obj.links, "obj");
    AddProperty(SVT_FLOAT, &value, "value");
    if (ScriptValue* v = AddProperty(SVT_INT32, &op, "op"))
        v->SetEnum(kScriptCompareOps);
    if (ScriptValue* v = AddProperty(SVT_INT32, &count, "count"))
        v->SetEnum(kScriptCountAllAny);
    if (ScriptValue* v = AddProperty(SVT_BOOL, &asPercentage, "asPercentage"))
        v->SetHelp("If false, \"value\" is treated as hitpoints.");
}

bool SAIf_LifeValue::Evaluate(TriggerDef*)
{
    int n = 0;
    for (int i = 0; i < obj.Count(); ++i)
        if (GameObject* object = obj.GetObject(i))
        {
            // As a percentage, value is a fraction and not a number up to 100: 0.5 with a maximum
            // life of 800 gives a threshold of 400, whereas 50 would give 40000. Each object gets
            // its own threshold.
            const float threshold = asPercentage ? value * object->GetMaxLife() : value;
            n += CompareScriptFloat(object->GetLife(), op, threshold) ? 1 : 0;
        }
    return IsScriptCountMet(count, n, obj.Count(), 1, 0);
}

SAIf_ObjectiveMedal::~SAIf_ObjectiveMedal() { delete[] objective; }

void SAIf_ObjectiveMedal::Reset()
{
    ResetFlags();
    delete[] objective;
    // Clearing the pointer keeps a second Reset or the destructor from freeing the same string
    // twice.
    objective = nullptr;
    value = 0;
    op = COMPARE_LT;
}

void SAIf_ObjectiveMedal::DeclareProperties()
{
    AddProperty(SVT_STRING, &objective, "objective");
    AddProperty(SVT_INT32, &value, "value");
    if (ScriptValue* v = AddProperty(SVT_INT32, &op, "op"))
        v->SetEnum(kScriptCompareOps);
}

bool SAIf_ObjectiveMedal::Evaluate(TriggerDef*)
{
    GameMode* mode = GetCurrentGameMode();
    const GameObjective* found = mode ? mode->FindObjective(objective) : nullptr;
    // A missing objective fails whatever the operator, rather than counting as medal 0; otherwise
    // "less than 1" would hold for a misspelled name.
    return found && CompareScriptInt(found->GetMedal(), op, value);
}

void SAIfDetected::Reset()
{
    ResetFlags();
    source = nullptr;
    targets.Clear();
    count = COUNT_ANY;
}

void SAIfDetected::DeclareProperties()
{
    description = "Continues if the targets have been detected and still alive.";
    AddProperty(SVT_DEFLINK, &source, "source");
    AddProperty(SVT_DEFLINKLIST, &targets.links, "targets");
    if (ScriptValue* v = AddProperty(SVT_INT32, &count, "count"))
        v->SetEnum(kScriptCountAllAny);
}

bool SAIfDetected::Evaluate(TriggerDef*)
{
    // Each step may end in null: the link is no object definition, nothing is spawned, or the
    // object has no stealth component. The test then widens from detection by this source to
    // detection by anybody.
    ObjectDef* sourceDef = source ? source->AsObjectDef() : nullptr;
    GameObject* sourceObject = sourceDef ? sourceDef->GetObject() : nullptr;
    GameObjectStealth* sourceStealth = sourceObject ? sourceObject->GetStealth() : nullptr;
    int n = 0;
    for (int i = 0; i < targets.Count(); ++i)
    {
        GameObject* object = targets.GetObject(i);
        // Skipped targets remain in the total passed below, so a dead target still weighs on an
        // ALL count.
        if (!object || object->GetState() != GAMEOBJECT_ALIVE)
            continue;
        if (sourceStealth)
            n += sourceStealth->IsDetected(object) ? 1 : 0;
        else if (GameObjectStealth* own = object->GetStealth())
            n += own->GetDetectedLevel() > 0.0f ? 1 : 0;
    }
    return IsScriptCountMet(count, n, targets.Count(), 1, 0);
}
