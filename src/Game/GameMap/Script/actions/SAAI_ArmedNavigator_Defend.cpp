/*
 * Orders the listed units to defend an object, a place or the spot where each of them stands.
 * Execute checks the numeric parameters once, then works out a point for each unit and passes it
 * to the controller's Defend together with the target object, the radii and the settings for where
 * to stay around the defended object. The script goes on as soon as the orders are given.
 */
#include "Game/GameMap/Script/actions/SAAI_ArmedNavigator_Defend.h"

#include "Game/GameMap/Script/actions/AIScriptAction.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "SDK/GameMap/Script/defs/BaseDef.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/math/Vector3.h"

ActionResult SAAI_ArmedNavigator_Defend::Execute(TriggerDef*)
{
    bool found = false;
    // Unlike in the attack actions, found is not tested afterwards: a target is optional here,
    // because each unit also gets a point to defend.
    GameObject* defended = ai_script_actions::TargetObject(target, found);
    const float attack = Finite(attack_radius, 100.0f, "attack_radius");
    const float retreat = Finite(retreat_radius, 150.0f, "retreat_radius");
    const float minDist = Finite(repos_min_dist, 10.0f, "repos_min_dist");
    const float maxDist = Finite(repos_max_dist, 20.0f, "repos_max_dist");
    // Scripts give this angle in degrees and Defend gets radians, so the default 30 is passed as
    // about 0.5236. The fallback is in degrees too, since the conversion comes after the check.
    const float angle = Finite(repos_angle, 30.0f, "repos_angle") * ai_script_actions::kDegToRad;
    for (int i = 0; i < object.Count(); ++i)
    {
        // UnitController hands back the unit as well, because its position may be needed below;
        // unit is read only once a controller has been found.
        GameObject* unit = nullptr;
        NavigatorAIController* controller = UnitController(object, i, &unit);
        if (!controller)
            continue;
        // Without a location the unit holds where it stands.
        const Vector3 point = location ? location->GetPosition() : unit->GetPosition();
        // The point is a copy taken now. With a location all units get that same position; without
        // one, two units at different places each get their own.
        controller->Defend(defended, point, attack, retreat, go_to_target, simple_follow, minDist, maxDist, angle,
                           -1.0f);
    }
    return ActionResult::CONTINUE;
}

// Clearing target and location only drops the links, as the action owns neither definition. The
// numbers must stay equal to the fallbacks in Execute.
void SAAI_ArmedNavigator_Defend::Reset()
{
    object.Clear();
    target = nullptr;
    location = nullptr;
    attack_radius = 100.0f;
    retreat_radius = 150.0f;
    go_to_target = true;
    simple_follow = true;
    repos_min_dist = 10.0f;
    repos_max_dist = 20.0f;
    repos_angle = 30.0f;
}

void SAAI_ArmedNavigator_Defend::DeclareProperties()
{
    description = "AI action : defend.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects which will defend the target.");
    if (ScriptValue* v = AddProperty(SVT_DEFLINK, &target, "target"))
        v->SetHelp("The target to defend.");
    if (ScriptValue* v = AddProperty(SVT_DEFLINK, &location, "location"))
        v->SetHelp("The location to defend.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &attack_radius, "attack_radius"))
        v->SetHelp("The attack radius, specifies the radius around the defended object to attack any object.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &retreat_radius, "retreat_radius"))
        v->SetHelp("The retreat radius, specifies the radius when to stop attacking an engaged object.");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &go_to_target, "go_to_target"))
        v->SetHelp("If true, it will go towards the target to kill it, else it will just move along it's path and "
                   "attack when he has the chance.");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &simple_follow, "simple_follow"))
        v->SetHelp("If true, it will just follow the defended target, otherwise it will stay in front of it.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &repos_min_dist, "repos_min_dist"))
        v->SetHelp("The minimum distance from the defended object to sit.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &repos_max_dist, "repos_max_dist"))
        v->SetHelp("The maximum distance from the defended object to sit.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &repos_angle, "repos_angle"))
        v->SetHelp("The forward angle in front of the defended object.");
}
