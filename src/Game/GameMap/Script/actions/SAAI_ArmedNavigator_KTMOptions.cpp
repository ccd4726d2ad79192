/*
 * Sets how the listed units move around a target they are attacking: the distances to keep, the
 * pause after each move and the chance of changing direction. Execute checks the numbers once,
 * before the loop, and passes the whole set to each controller in a single SetKillTargetManeuvers
 * call. It picks no target and gives no attack order.
 */
#include "Game/GameMap/Script/actions/SAAI_ArmedNavigator_KTMOptions.h"

#include "Game/GameMap/Script/actions/AIScriptAction.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"

ActionResult SAAI_ArmedNavigator_KTMOptions::Execute(TriggerDef*)
{
    const float angle = Finite(angle_increment, 0.8726646f, "angle_increment") * ai_script_actions::kDegToRad;
    // The fallbacks here and below repeat the values in Reset and in the class, so a new default
    // has to be entered in all three places.
    const float minDist = Finite(min_dist, 20.0f, "min_dist");
    const float maxDist = Finite(max_dist, 40.0f, "max_dist");
    const float nextDist = Finite(next_dist, 12.0f, "next_dist");
    const float sleep = Finite(sleep_duration, 6.0f, "sleep_duration");
    const float additional = Finite(additional_max_dist, 20.0f, "additional_max_dist");
    const float probability = Finite(change_dir_probability, 0.03f, "change_dir_probability");
    // The options travel as one set. A script that gives only min_dist still sends the defaults
    // for the rest, replacing what an earlier run of this action had set on the unit. The numbers
    // are sent even when enabled is false.
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
            // The setter also starts the manoeuvre afresh (one draw for its turning sign).
            controller->SetKillTargetManeuvers(enabled, angle, minDist, maxDist, nextDist, sleep, additional,
                                               probability);
    return ActionResult::CONTINUE;
}

void SAAI_ArmedNavigator_KTMOptions::Reset()
{
    // Going by the help text below, additional_max_dist is added to max_dist to trigger the
    // manoeuvres, so the defaults put that limit at 40 + 20 = 60.
    object.Clear();
    enabled = true;
    angle_increment = 0.8726646f;
    min_dist = 20.0f;
    max_dist = 40.0f;
    next_dist = 12.0f;
    sleep_duration = 6.0f;
    additional_max_dist = 20.0f;
    // A fraction, not a percentage: 0.03 stands for 3 in 100.
    change_dir_probability = 0.03f;
}

void SAAI_ArmedNavigator_KTMOptions::DeclareProperties()
{
    description = "AI options : kill target maneuvers.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects to which the kill target maneuvers options will apply.");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &enabled, "enabled"))
        v->SetHelp("When enabled, the object will move around it's target.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &angle_increment, "angle_increment"))
        v->SetHelp("The step angle to choose when rotating around target.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &min_dist, "min_dist"))
        v->SetHelp("The minimum distance to keep away from the target.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &max_dist, "max_dist"))
        v->SetHelp("The maximum distance to keep away from the target");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &next_dist, "next_dist"))
        v->SetHelp("The distance to the destination target, when it will choose another point.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &sleep_duration, "sleep_duration"))
        v->SetHelp("The time duration it will stay after each move.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &additional_max_dist, "additional_max_dist"))
        v->SetHelp("Additional distance which will be added to the max_dist to trigger the maneuvers.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &change_dir_probability, "change_dir_probability"))
        v->SetHelp("The probability to change it's moving direction every second.");
}
