/*
 * Switches the AI of the actors behind the listed objects. An actor that already has an AI gets it
 * enabled or disabled; entries without a live object or an actor are skipped.
 */
#include "Game/GameMap/Script/actions/SAToggleAI.h"

#include "Game/GameModes/GameModeKelvo.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"

void SAToggleAI::Reset()
{
    obj.Clear();
    enable = true;
}

void SAToggleAI::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &obj.links, "obj");
    AddProperty(SVT_BOOL, &enable, "enable");
}

ActionResult SAToggleAI::Execute(TriggerDef*)
{
    GameMode* mode = GetCurrentGameMode();
    for (int i = 0; i < obj.Count(); ++i)
    {
        ObjectDef* def = obj.GetObjectDef(i);
        GameObject* object = def ? def->GetObject() : nullptr;
        GameActor* actor = object ? object->GetActor() : nullptr;
        if (!actor)
            continue;
        // Without an AI, enabling has the mode's map factory set the actor up, while disabling has
        // nothing to do.
        if (GameAI* ai = actor->GetAI())
            ai->SetEnabled(enable);
        else if (enable && mode && mode->GetMapFactory())
            mode->GetMapFactory()->SetupActor(actor, 0.4f); // as a new computer unit's actor is set up
    }
    return ActionResult::CONTINUE;
}
