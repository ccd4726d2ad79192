/*
 * Sets on each listed unit whether it backs away after a hit, with one switch for hits it lands
 * and one for hits it takes. Execute only stores options in the controllers through
 * SetBackwardManeuvers; it gives no move or attack order.
 */
#include "Game/GameMap/Script/actions/SAAI_ArmedNavigator_BMOptions.h"

#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"

ActionResult SAAI_ArmedNavigator_BMOptions::Execute(TriggerDef*)
{
    // Both arguments are bools, so swapping them would still compile: the switch for hitting
    // others goes first.
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
            controller->SetBackwardManeuvers(enabled_on_other_hit, enabled_on_self_hit);
    return ActionResult::CONTINUE;
}

void SAAI_ArmedNavigator_BMOptions::Reset()
{
    object.Clear();
    // Both switches start on, so a script that names only the objects turns both on.
    enabled_on_other_hit = true;
    enabled_on_self_hit = true;
}

void SAAI_ArmedNavigator_BMOptions::DeclareProperties()
{
    description = "AI options : backward maneuvers.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects to which the backward maneuvers options will apply.");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &enabled_on_other_hit, "enabled_on_other_hit"))
        v->SetHelp("When enabled, the object will move backward he hits someone (with the weapon).");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &enabled_on_self_hit, "enabled_on_self_hit"))
        v->SetHelp("When enabled, the object will move backward he is hit (or nearby) by someone (with the weapon).");
}
