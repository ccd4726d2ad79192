/*
 * Sets the two display flags on each listed object that exists at that moment; entries without an
 * object are skipped, and a later spawn needs another run.
 */
#include "Game/GameMap/Script/actions/SAHUDInfo.h"

#include "SDK/GameObjects/GameObject.h"

void SAHUDInfo::Reset()
{
    obj.Clear();
    showOnHud = true;
    showOnMap = true;
}

void SAHUDInfo::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &obj.links, "obj");
    AddProperty(SVT_BOOL, &showOnHud, "showOnHud");
    AddProperty(SVT_BOOL, &showOnMap, "showOnMap");
}

ActionResult SAHUDInfo::Execute(TriggerDef*)
{
    for (int i = 0; i < obj.Count(); ++i)
        if (GameObject* object = obj.GetObject(i))
            object->SetDisplayFlags(showOnHud, showOnMap);
    return ActionResult::CONTINUE;
}
