/*
 * Kills the listed objects or takes them out silently, all in one call.
 */
#include "Game/GameMap/Script/actions/SADestroy.h"

#include "SDK/GameObjects/GameObject.h"

void SADestroy::Reset()
{
    obj.Clear();
    silent = false;
}

void SADestroy::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &obj.links, "obj");
    AddProperty(SVT_BOOL, &silent, "silent");
}

ActionResult SADestroy::Execute(TriggerDef*)
{
    for (int i = 0; i < obj.Count(); ++i)
    {
        // An entry without a game object is skipped, so it does not keep the later ones from being
        // destroyed.
        GameObject* object = obj.GetObject(i);
        if (!object)
            continue;
        if (silent)
            object->SetState(GAMEOBJECT_REMOVED);
        else
            object->SetLife(0.0f);
    }
    return ActionResult::CONTINUE;
}
