/*
 * Enables or disables listed triggers, either the whole list or one entry drawn at random. Without
 * a game mode the action does nothing and the script continues.
 */
#include "Game/GameMap/Script/actions/SAEnable.h"

#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/math/Random.h"

namespace
{
// The entry with the null name ends the table.
const ScriptEnumName kEnableTypes[] = {{ENABLE_TRIGGER, "ENABLE"},
                                       {ENABLE_RANDOM_TRIGGER, "ENABLE_RANDOM"},
                                       {DISABLE_TRIGGER, "DISABLE"},
                                       {DISABLE_ALL_TRIGGERS, "DISABLE_ALL"},
                                       {0, nullptr}};
} // namespace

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
        // Guards the modulo below, which would divide by zero on an empty list.
        if (trig.Count() > 0)
        {
            // The remainder keeps the index inside the list: with 3 entries a draw of 7 gives 7 %
            // 3 = 1, the second one.
            const uint32_t pick = GlobalRandom().NextU32() % static_cast<uint32_t>(trig.Count());
            BaseDef* def = trig.Get(static_cast<int>(pick));
            // There is no second draw: when the picked entry is null or no trigger, this run
            // enables nothing.
            if (TriggerDef* target = def ? def->AsTriggerDef() : nullptr)
                target->SetEnabled(true);
        }
        break;
    default:
        for (int i = 0; i < trig.Count(); ++i)
        {
            BaseDef* def = trig.Get(i);
            // Only ENABLE_TRIGGER gives true here, so an unknown type disables.
            if (TriggerDef* target = def ? def->AsTriggerDef() : nullptr)
                target->SetEnabled(type == ENABLE_TRIGGER);
        }
        break;
    }
    return ActionResult::CONTINUE;
}
