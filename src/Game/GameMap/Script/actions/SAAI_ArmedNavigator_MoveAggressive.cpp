/*
 * Sends the listed units to a location with an order that also lets them attack on the way.
 * Execute gives each unit with a controller the same destination, radii and go_to_target choice
 * through MoveToAggr, and the script goes on without waiting for anyone to arrive.
 */
#include "Game/GameMap/Script/actions/SAAI_ArmedNavigator_MoveAggressive.h"

#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "SDK/GameMap/Script/defs/BaseDef.h"

ActionResult SAAI_ArmedNavigator_MoveAggressive::Execute(TriggerDef*)
{
    // The location is required, since the loop reads its position; without one no unit gets an
    // order.
    if (!location)
        return ActionResult::CONTINUE;
    // These fallbacks repeat the 100 and 150 in Reset, so both places have to change together.
    const float attack = Finite(attack_radius, 100.0f, "attack_radius");
    const float retreat = Finite(retreat_radius, 150.0f, "retreat_radius");
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
            controller->MoveToAggr(location->GetPosition(), attack, retreat, go_to_target, -1.0f);
    return ActionResult::CONTINUE;
}

void SAAI_ArmedNavigator_MoveAggressive::Reset()
{
    object.Clear();
    // The link is dropped, not deleted; until it is set again Execute returns early.
    location = nullptr;
    attack_radius = 100.0f;
    retreat_radius = 150.0f;
    go_to_target = true;
}

void SAAI_ArmedNavigator_MoveAggressive::DeclareProperties()
{
    description = "AI action : move aggressive.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects which will move.");
    if (ScriptValue* v = AddProperty(SVT_DEFLINK, &location, "location"))
        v->SetHelp("The location to move toward.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &attack_radius, "attack_radius"))
        v->SetHelp("The attack radius, specifies the radius around the last position of the objects while moving.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &retreat_radius, "retreat_radius"))
        v->SetHelp("The retreat radius, specifies the radius when to stop attacking an engaged object.");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &go_to_target, "go_to_target"))
        v->SetHelp("If true, it will go towards the target to kill it, else it will just move along it's path and "
                   "attack when he has the chance.");
}
