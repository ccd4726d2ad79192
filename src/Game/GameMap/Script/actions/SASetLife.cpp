/*
 * Sets, heals or damages the life of each listed object that currently exists. Execute turns life
 * into an amount per object, then either writes it directly or, in relative mode, sends it through
 * Heal or ApplyDamage and refreshes the damage meshes. withDamage is registered for scripts but
 * Execute does not read it.
 */
#include "Game/GameMap/Script/actions/SASetLife.h"

#include "SDK/GameObjects/GameObject.h"
#include "SDK/utils/Debug.h"

#include <cmath>

void SASetLife::Reset()
{
    obj.Clear();
    life = 0.0f;
    relative = false;
    withDamage = true;
    asPercent = true;
    silent = false;
}

void SASetLife::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &obj.links, "obj");
    AddProperty(SVT_FLOAT, &life, "life");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &relative, "relative"))
        v->SetHelp("Set true if you want to apply a life change in percentage, to the current value. 0 = kill obj.");
    AddProperty(SVT_BOOL, &withDamage, "withDamage");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &asPercent, "asPercent"))
        v->SetHelp("Set true if you want the damage to be a percent of maximum life or an absolute value");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &silent, "silent"))
        v->SetHelp("set true if you dont want to see the floating damage text");
}

ActionResult SASetLife::Execute(TriggerDef*)
{
    // A life that is no number counts as not given: no object takes it.
    if (!std::isfinite(life))
    {
        static bool reported = false;
        if (!reported)
        {
            reported = true;
            DebugPrint(DEBUG_PRINT_WARNING, "setlife: the life is no finite number; it counts as not given");
        }
        return ActionResult::CONTINUE;
    }
    for (int i = 0; i < obj.Count(); ++i)
    {
        GameObject* object = obj.GetObject(i);
        if (!object)
            continue;
        // With asPercent, life is a fraction and not 0 to 100: 0.5 on an object with a maximum of
        // 200 gives 100.
        const float amount = asPercent ? life * object->GetMaxLife() : life;
        if (!relative)
        {
            object->SetLife(amount);
            continue;
        }
        ObjectHitsInformation* hits = object->GetHitsInformation();
        // The hit record is detached only for this one change. It must be put back below, or the
        // object would stay without it.
        if (silent)
            object->SetHitsInformation(nullptr);
        // A life of -0.25 on a maximum of 200 gives amount -50, passed on as 50 damage.
        if (life >= 0.0f)
            object->Heal(amount);
        else
            object->ApplyDamage(-amount);
        if (silent)
            object->SetHitsInformation(hits);
        object->UpdateDamageMeshes();
    }
    return ActionResult::CONTINUE;
}
