/*
 * Has each linked map path rebuild itself from its points, in list order; empty entries and defs
 * of another kind are skipped.
 */
#include "Game/GameMap/Script/actions/SARegenPath.h"

#include "SDK/GameMap/Script/defs/MapPathDef.h"

void SARegenPath::Reset()
{
    obj.Clear();
}

void SARegenPath::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &obj.links, "obj");
}

ActionResult SARegenPath::Execute(TriggerDef*)
{
    for (int i = 0; i < obj.Count(); ++i)
    {
        BaseDef* def = obj.Get(i);
        if (MapPathDef* path = def ? RCast<MapPathDef>(def) : nullptr)
            path->BuildFromPoints();
    }
    return ActionResult::CONTINUE;
}
