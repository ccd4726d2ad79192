/*
 * Gives each listed unit that has a controller the Guard order, which takes neither a target nor a
 * place from the script.
 */
#include "Game/GameMap/Script/actions/SAAI_ArmedNavigator_Guard.h"

#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"

ActionResult SAAI_ArmedNavigator_Guard::Execute(TriggerDef*)
{
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
            controller->Guard(-1.0f);
    return ActionResult::CONTINUE;
}

void SAAI_ArmedNavigator_Guard::Reset()
{
    // With the list empty, the loop in Execute has nothing to visit.
    object.Clear();
}

void SAAI_ArmedNavigator_Guard::DeclareProperties()
{
    description = "AI action : guard.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects which will guard.");
}
