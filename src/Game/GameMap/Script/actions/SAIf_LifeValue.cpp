/*
 * Compares the life of each listed object with a threshold and checks how many comparisons hold
 * against count.
 */
#include "Game/GameMap/Script/actions/SAIf_LifeValue.h"

#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameObjects/GameObject.h"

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
            // As a percentage, value is a fraction, not a number up to 100: 0.5 with a maximum
            // life of 200 gives 100, so a life of 80 passes "less than". It is worked out for each
            // object because maximum life can differ.
            const float threshold = asPercentage ? value * object->GetMaxLife() : value;
            n += CompareScriptFloat(object->GetLife(), op, threshold) ? 1 : 0;
        }
    // Targets without an object stay in the total though they cannot pass.
    return IsScriptCountMet(count, n, obj.Count(), 1, 0);
}
