/*
 * Orders the listed units to attack one target object through AttackTargetOnly, which takes no
 * radii, unlike the aggressive order. Execute looks the target up once, gives every unit with a
 * controller the same object and lets the script go on.
 */
#include "Game/GameMap/Script/actions/SAAI_ArmedNavigator_AttackTargetOnly.h"

#include "Game/GameMap/Script/actions/AIScriptAction.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "SDK/GameObjects/GameObject.h"

ActionResult SAAI_ArmedNavigator_AttackTargetOnly::Execute(TriggerDef*)
{
    bool found = false;
    GameObject* attacked = ai_script_actions::TargetObject(target, found);
    // Weapons here have no line-of-sight switch of their own: "disableLOS" has nothing to change.
    if (!found)
        return ActionResult::CONTINUE;
    // An entry without a controller is skipped and does not stop the ones after it from getting
    // the order.
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
            controller->AttackTargetOnly(attacked, -1.0f);
    return ActionResult::CONTINUE;
}

void SAAI_ArmedNavigator_AttackTargetOnly::Reset()
{
    object.Clear();
    target = nullptr;
    disableLOS = false;
}

// The help text is set only when AddProperty returns a value, so a null result is harmless here.
void SAAI_ArmedNavigator_AttackTargetOnly::DeclareProperties()
{
    description = "AI action : attacktargetonly.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects which will attack the target.");
    if (ScriptValue* v = AddProperty(SVT_DEFLINK, &target, "target"))
        v->SetHelp("The target to kill.");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &disableLOS, "disableLOS"))
        v->SetHelp("Disable Line of sight test for source objects");
}
