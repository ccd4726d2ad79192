#include "Game/GameMap/Script/actions/SAAI_Navigator_Patrol.h"

#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "SDK/GameMap/Script/defs/BaseDef.h"

#include <cmath>

ActionResult SAAI_Navigator_Patrol::Execute(TriggerDef*)
{
    if (!location)
        return ActionResult::CONTINUE;
    float r = Finite(radius, -1.0f, "radius");
    if (r <= 0.0f)
        r = location->GetScale();
    if (!std::isfinite(r))
        return ActionResult::CONTINUE;
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
            controller->Patrol(LocationPoint(location), r, -1.0f);
    return ActionResult::CONTINUE;
}

void SAAI_Navigator_Patrol::Reset()
{
    object.Clear();
    location = nullptr;
    radius = -1.0f;
}

void SAAI_Navigator_Patrol::DeclareProperties()
{
    description = "AI action : patrol.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects which will patrol.");
    if (ScriptValue* v = AddProperty(SVT_DEFLINK, &location, "location"))
        v->SetHelp("The location and size around which to patrol.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &radius, "radius"))
        v->SetHelp("The radius, if the size specified above isn't desired.");
}
