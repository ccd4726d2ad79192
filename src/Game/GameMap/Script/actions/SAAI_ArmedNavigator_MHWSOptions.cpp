/*
 * Sets whether the listed units stop moving while they shoot, from what distance on, and whether
 * they may turn during the halt. Execute passes all four options to each controller in one
 * SetMovementHaltWhenShooting call and changes no current order.
 */
#include "Game/GameMap/Script/actions/SAAI_ArmedNavigator_MHWSOptions.h"

#include "Game/GameMap/Script/actions/AIScriptAction.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"

ActionResult SAAI_ArmedNavigator_MHWSOptions::Execute(TriggerDef*)
{
    // The fallback 70 equals the value in Reset; keep the two in step.
    const float minDist = Finite(min_dist, 70.0f, "min_dist");
    const float angle = Finite(rotation_angle, 0.5235988f, "rotation_angle") * ai_script_actions::kDegToRad;
    // Because the call carries every option, parameters the script leaves out go along at their
    // defaults and replace what the unit had before.
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
            controller->SetMovementHaltWhenShooting(enabled, minDist, rotation_enabled, angle);
    return ActionResult::CONTINUE;
}

void SAAI_ArmedNavigator_MHWSOptions::Reset()
{
    object.Clear();
    // Both switches start on, so a script naming only the objects turns on the halt and the
    // rotation.
    enabled = true;
    min_dist = 70.0f;
    rotation_enabled = true;
    rotation_angle = 0.5235988f;
}

void SAAI_ArmedNavigator_MHWSOptions::DeclareProperties()
{
    description = "AI options : movement halt when shooting.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects to which the movement halt when shooting options will apply.");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &enabled, "enabled"))
        v->SetHelp("If enabled, the object will halt. If disabled, the object will never halt when shooting.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &min_dist, "min_dist"))
        v->SetHelp("The minimum distance from the target when it will halt to shoot.");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &rotation_enabled, "rotation_enabled"))
        v->SetHelp("Enables weather it will rotate to take less damage.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &rotation_angle, "rotation_angle"))
        v->SetHelp("The maximum rotation angle to make.");
}
