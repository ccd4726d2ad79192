#include "Game/GameMap/Script/actions/SAAI_Navigator_MovePath.h"

#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "SDK/math/BoundingSphere.h"

ActionResult SAAI_Navigator_MovePath::Execute(TriggerDef*)
{
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
        {
            ApplyMaxPathDist(controller, maxPathDist);
            Array<BoundingSphere> spheres;
            BuildSpheres(path, spheres);
            controller->MovePaths(spheres, loop, -1.0f);
        }
    return ActionResult::CONTINUE;
}

void SAAI_Navigator_MovePath::Reset()
{
    object.Clear();
    path.Clear();
    loop = false;
    maxPathDist = 1.0f;
}

void SAAI_Navigator_MovePath::DeclareProperties()
{
    description = "AI action : move path.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects which will follow the path.");
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &path.links, "path"))
        v->SetHelp("The paths on which the objects will move.");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &loop, "loop"))
        v->SetHelp("Loop across the paths.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &maxPathDist, "maxPathDist"))
        v->SetHelp("Maximum distance from the center of the path, will add a bit of noise to the movement");
}
