#include "Game/GameMap/Script/actions/SAAI_Navigator_AdditionalPathMatchRadius.h"

#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"

ActionResult SAAI_Navigator_AdditionalPathMatchRadius::Execute(TriggerDef*)
{
    const float r = Finite(radius, 0.0f, "radius");
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
            controller->SetAdditionalPathMatchRadius(r);
    return ActionResult::CONTINUE;
}

void SAAI_Navigator_AdditionalPathMatchRadius::Reset()
{
    object.Clear();
    radius = 0.0f;
}

void SAAI_Navigator_AdditionalPathMatchRadius::DeclareProperties()
{
    description = "AI action : additional path match radius in Navigator AI (steering).";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects to which the radius will be changed.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &radius, "radius"))
        v->SetHelp("The new radius.");
}
