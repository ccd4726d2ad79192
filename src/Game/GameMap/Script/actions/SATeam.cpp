/*
 * Changes the team of the listed objects. For each object definition, Execute updates the live
 * game object if there is one and, with mapObj, the definition itself. The two steps are
 * independent, so either can happen without the other.
 */
#include "Game/GameMap/Script/actions/SATeam.h"

#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/OutlineObjectModule.h"

void SATeam::Reset()
{
    obj.Clear();
    team = 0;
    mapObj = false;
}

void SATeam::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &obj.links, "obj");
    if (ScriptValue* v = AddProperty(SVT_INT32, &team, "team"))
        v->SetEnum(kScriptTeams);
    if (ScriptValue* v = AddProperty(SVT_BOOL, &mapObj, "mapObj"))
        v->SetHelp(
            "If false, only the spawned object will be affected (nothing will happen if it's dead or not spawned). If "
            "true, the map object will be also affected (use this if you need to set the team before spawning).");
}

ActionResult SATeam::Execute(TriggerDef*)
{
    for (int i = 0; i < obj.Count(); ++i)
    {
        ObjectDef* def = obj.GetObjectDef(i);
        if (!def)
            continue;
        // A definition may have no object at the moment; that is no reason to skip the entry, as
        // mapObj can still apply to the definition below.
        if (GameObject* object = def->GetObject())
        {
            object->SetTeam(team);
            // The outline works out its colours again for the new side.
            if (OutlineObjectModule* outline = object->GetOutlineModule())
                outline->Reset();
        }
        if (mapObj)
            def->SetTeam(team);
    }
    return ActionResult::CONTINUE;
}
