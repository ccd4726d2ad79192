/*
 * Gives each listed unit that has a controller the FreeKill order, which names no target, and lets
 * the script go on.
 */
#include "Game/GameMap/Script/actions/SAAI_ArmedNavigator_FreeKill.h"

#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"

ActionResult SAAI_ArmedNavigator_FreeKill::Execute(TriggerDef*)
{
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
            controller->FreeKill(-1.0f);
    return ActionResult::CONTINUE;
}

void SAAI_ArmedNavigator_FreeKill::Reset()
{
    // The list is the only state to reset; once empty, Execute does nothing.
    object.Clear();
}

void SAAI_ArmedNavigator_FreeKill::DeclareProperties()
{
    description = "AI action : freekill.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects which will free kill.");
}
