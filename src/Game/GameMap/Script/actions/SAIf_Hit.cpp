/*
 * Counts the listed objects that carry a hit mark and checks the number against count. It only
 * reads the marks, so several conditions can see the same hit.
 */
#include "Game/GameMap/Script/actions/SAIf_Hit.h"

#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameObjects/GameObject.h"

void SAIf_Hit::Reset()
{
    ResetFlags();
    targets.Clear();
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
    int n = 0;
    for (int i = 0; i < targets.Count(); ++i)
        if (GameObject* object = targets.GetObject(i))
            n += object->GetHitMark() ? 1 : 0;
    // Targets without an object add nothing to n but stay in the total.
    return IsScriptCountMet(count, n, targets.Count(), 1, 0);
}
