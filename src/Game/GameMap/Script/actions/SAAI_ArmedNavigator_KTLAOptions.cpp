/*
 * Sets on each listed unit the time after which it gives up attacking a target. Execute checks the
 * duration once and stores the same value in every controller it finds, without starting or ending
 * an attack itself.
 */
#include "Game/GameMap/Script/actions/SAAI_ArmedNavigator_KTLAOptions.h"

#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"

ActionResult SAAI_ArmedNavigator_KTLAOptions::Execute(TriggerDef*)
{
    // The fallback of 30 seconds must match Reset and the member's initialiser.
    const float seconds = Finite(duration, 30.0f, "duration");
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
            controller->SetKillTargetLeaveAlone(seconds);
    return ActionResult::CONTINUE;
}

void SAAI_ArmedNavigator_KTLAOptions::Reset()
{
    object.Clear();
    duration = 30.0f;
}

void SAAI_ArmedNavigator_KTLAOptions::DeclareProperties()
{
    description = "AI options : kill target leave alone.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects to which the kill target leave alone duration option will apply.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &duration, "duration"))
        v->SetHelp("The time length after it will stop attacking a target.");
}
