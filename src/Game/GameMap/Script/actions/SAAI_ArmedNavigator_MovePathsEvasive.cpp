#include "Game/GameMap/Script/actions/SAAI_ArmedNavigator_MovePathsEvasive.h"

#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "SDK/math/BoundingSphere.h"

ActionResult SAAI_ArmedNavigator_MovePathsEvasive::Execute(TriggerDef*)
{
    const float attack = Finite(attack_radius, 100.0f, "attack_radius");
    const float retreat = Finite(retreat_radius, 150.0f, "retreat_radius");
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
        {
            ApplyMaxPathDist(controller, maxPathDist);
            Array<BoundingSphere> spheres;
            BuildSpheres(path, spheres);
            controller->MovePathsEvasive(spheres, attack, retreat, -1.0f);
        }
    return ActionResult::CONTINUE;
}

void SAAI_ArmedNavigator_MovePathsEvasive::Reset()
{
    object.Clear();
    path.Clear();
    attack_radius = 100.0f;
    retreat_radius = 150.0f;
    maxPathDist = 1.0f;
}

void SAAI_ArmedNavigator_MovePathsEvasive::DeclareProperties()
{
    description = "AI action : move path evasive.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects which will follow the path.");
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &path.links, "path"))
        v->SetHelp("The paths on which the objects will move.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &attack_radius, "attack_radius"))
        v->SetHelp("The attack radius, specifies the radius around the last position of the objects while moving.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &retreat_radius, "retreat_radius"))
        v->SetHelp("The retreat radius, specifies the radius when to stop attacking an engaged object.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &maxPathDist, "maxPathDist"))
        v->SetHelp("Maximum distance from the center of the path, will add a bit of noise to the movement");
}
