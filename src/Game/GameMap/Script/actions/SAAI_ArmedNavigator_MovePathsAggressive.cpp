#include "Game/GameMap/Script/actions/SAAI_ArmedNavigator_MovePathsAggressive.h"

#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "SDK/math/BoundingSphere.h"

ActionResult SAAI_ArmedNavigator_MovePathsAggressive::Execute(TriggerDef*)
{
    const float attack = Finite(attack_radius, 100.0f, "attack_radius");
    const float retreat = Finite(retreat_radius, 150.0f, "retreat_radius");
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
        {
            ApplyMaxPathDist(controller, maxPathDist);
            Array<BoundingSphere> spheres;
            BuildSpheres(path, spheres);
            controller->MovePathsAggr(spheres, attack, retreat, loop, go_to_target, -1.0f);
            // A path run brings its own fighting manners, whatever options came before.
            controller->SetMovementHaltWhenShooting(stopToFire, 60.0f, true, 0.5235988f);
            controller->SetBackwardManeuvers(retreatOnHit, retreatOnHit);
        }
    return ActionResult::CONTINUE;
}

void SAAI_ArmedNavigator_MovePathsAggressive::Reset()
{
    object.Clear();
    path.Clear();
    attack_radius = 100.0f;
    retreat_radius = 150.0f;
    loop = false;
    go_to_target = true;
    maxPathDist = 1.0f;
    stopToFire = false;
    retreatOnHit = false;
}

void SAAI_ArmedNavigator_MovePathsAggressive::DeclareProperties()
{
    description = "AI action : move path aggressive.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects which will follow the path.");
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &path.links, "path"))
        v->SetHelp("The paths on which the objects will move.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &attack_radius, "attack_radius"))
        v->SetHelp("The attack radius, specifies the radius around the last position of the objects while moving.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &retreat_radius, "retreat_radius"))
        v->SetHelp("The retreat radius, specifies the radius when to stop attacking an engaged object.");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &loop, "loop"))
        v->SetHelp("Loop across the paths.");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &go_to_target, "go_to_target"))
        v->SetHelp("If true, it will go towards the target to kill it, else it will just move along it's path and "
                   "attack when he has the chance.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &maxPathDist, "maxPathDist"))
        v->SetHelp("Maximum distance from the center of the path, will add a bit of noise to the movement");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &stopToFire, "stopToFire"))
        v->SetHelp("Allow the AI to stop on the path to fire at enemies");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &retreatOnHit, "retreatOnHit"))
        v->SetHelp("Allow the ai to perform a backwards movement when hit by enemies");
}
