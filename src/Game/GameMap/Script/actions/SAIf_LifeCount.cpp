/*
 * Does the counting for conditions on life: Evaluate asks the subclass's Passes about each listed
 * object definition and checks the number of passes against count and the two bounds.
 */
#include "Game/GameMap/Script/actions/SAIf_LifeCount.h"

#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"

void SAIf_LifeCount::Reset()
{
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

bool SAIf_LifeCount::Evaluate(TriggerDef*)
{
    int n = 0;
    // Passes gets no null definition; an entry that is no object definition is skipped but stays
    // in the total.
    for (int i = 0; i < targets.Count(); ++i)
        if (ObjectDef* def = targets.GetObjectDef(i))
            n += Passes(def) ? 1 : 0;
    return IsScriptCountMet(count, n, targets.Count(), minimum, maximum);
}
