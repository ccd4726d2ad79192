/*
 * Sends the listed units after one target object with an aggressive attack order.
 * DeclareProperties ties the script's parameter names to the fields, Reset gives those fields
 * their defaults, and Execute turns them into one AttackTargetAggr call per unit that has a
 * controller. The script goes on at once and does not wait for the attack to end.
 */
#include "Game/GameMap/Script/actions/SAAI_ArmedNavigator_AttackTargetAggressive.h"

#include "Game/GameMap/Script/actions/AIScriptAction.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "SDK/GameObjects/GameObject.h"

ActionResult SAAI_ArmedNavigator_AttackTargetAggressive::Execute(TriggerDef*)
{
    bool found = false;
    GameObject* attacked = ai_script_actions::TargetObject(target, found);
    // The found flag decides here, not the pointer: when it is false no unit gets a new order.
    if (!found)
        return ActionResult::CONTINUE;
    // The fallbacks 100 and 150 repeat the values in Reset, so a changed default has to be changed
    // in both places.
    const float attack = Finite(attack_radius, 100.0f, "attack_radius");
    const float retreat = Finite(retreat_radius, 150.0f, "retreat_radius");
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
            controller->AttackTargetAggr(attacked, attack, retreat, go_to_target, -1.0f);
    return ActionResult::CONTINUE;
}

void SAAI_ArmedNavigator_AttackTargetAggressive::Reset()
{
    object.Clear();
    target = nullptr;
    attack_radius = 100.0f;
    retreat_radius = 150.0f;
    go_to_target = true;
}

void SAAI_ArmedNavigator_AttackTargetAggressive::DeclareProperties()
{
    description = "AI action : attack target aggressive.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects which will attack the target.");
    if (ScriptValue* v = AddProperty(SVT_DEFLINK, &target, "target"))
        v->SetHelp("The target which gets attacked.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &attack_radius, "attack_radius"))
        v->SetHelp("The attack radius, specifies the radius around the objects to attack any object.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &retreat_radius, "retreat_radius"))
        v->SetHelp("The retreat radius, specifies the radius when to stop attacking an engaged object.");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &go_to_target, "go_to_target"))
        v->SetHelp("If true, it will go towards the target to kill it, else it will just move along it's path and "
                   "attack when he has the chance.");
}
