/*
 * Sets how near to its destination each listed unit must come to count as arrived. Execute passes
 * one distance to every unit that has a controller and gives no movement order itself.
 */
#include "Game/GameMap/Script/actions/SAAI_ArmedNavigator_DFDOptions.h"

#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"

ActionResult SAAI_ArmedNavigator_DFDOptions::Execute(TriggerDef*)
{
    // The fallback 20 is also the value in Reset and in the member's initialiser; keep all three
    // equal.
    const float distance = Finite(min_dist, 20.0f, "min_dist");
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
            controller->SetDestinationFinishDistance(distance);
    return ActionResult::CONTINUE;
}

void SAAI_ArmedNavigator_DFDOptions::Reset()
{
    object.Clear();
    min_dist = 20.0f;
}

void SAAI_ArmedNavigator_DFDOptions::DeclareProperties()
{
    description = "AI options : destination finish distance.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects to which the destination finish distance options will apply.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &min_dist, "min_dist"))
        v->SetHelp("The minimum distance from the destination when it will consider to be at the destination.");
}
