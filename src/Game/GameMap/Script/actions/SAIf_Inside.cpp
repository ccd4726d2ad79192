/*
 * Counts the targets inside a trigger's volume, or outside it when a subclass says so, and checks
 * the number against count.
 */
#include "Game/GameMap/Script/actions/SAIf_Inside.h"

#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameObjects/GameObject.h"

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
    TriggerDef* tested = trig ? trig->AsTriggerDef() : nullptr;
    // A link that names something other than a trigger also falls back to the running one.
    if (!tested)
        tested = trigger;
    if (!tested)
        return false;
    int n = 0;
    // The comparison with CountsOutside flips the test: an object inside gives true != false, so
    // 1, for the inside count and true != true, so 0, for the outside count. A target without an
    // object counts for neither.
    for (int i = 0; i < targets.Count(); ++i)
        if (GameObject* object = targets.GetObject(i))
            n += tested->IsPointInside(0.0f, object->GetPosition()) != CountsOutside() ? 1 : 0;
    // INTERVAL belongs to if_alive and if_dead: here -3 is an exact count, never met.
    return IsScriptCountMet(count, n, targets.Count(), 1, 0);
}
