/*
 * Counts the living targets that have been detected and checks that number against count. The
 * source is resolved once per evaluation and decides for all targets which stealth component is
 * asked.
 */
#include "Game/GameMap/Script/actions/SAIfDetected.h"

#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjectStealth.h"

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
    ObjectDef* sourceDef = source ? source->AsObjectDef() : nullptr;
    GameObject* sourceObject = sourceDef ? sourceDef->GetObject() : nullptr;
    // A missing source object and one without stealth end the same way, with null, and each
    // target's own detected level is used.
    GameObjectStealth* sourceStealth = sourceObject ? sourceObject->GetStealth() : nullptr;
    int n = 0;
    for (int i = 0; i < targets.Count(); ++i)
    {
        GameObject* object = targets.GetObject(i);
        if (!object || object->GetState() != GAMEOBJECT_ALIVE)
            continue;
        if (sourceStealth)
            n += sourceStealth->IsDetected(object) ? 1 : 0;
        else if (GameObjectStealth* own = object->GetStealth())
            n += own->GetDetectedLevel() > 0.0f ? 1 : 0;
    }
    // The total is the whole list, dead and missing targets included: with three listed and one
    // dead, n reaches 2 at most. The bounds 1 and 0 make an empty interval.
    return IsScriptCountMet(count, n, targets.Count(), 1, 0);
}
