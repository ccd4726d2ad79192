#include "Game/GameMap/Script/actions/SAAI_Navigator_Wander.h"

#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"

ActionResult SAAI_Navigator_Wander::Execute(TriggerDef*)
{
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
            controller->Wander(-1.0f);
    return ActionResult::CONTINUE;
}

void SAAI_Navigator_Wander::Reset()
{
    object.Clear();
}

void SAAI_Navigator_Wander::DeclareProperties()
{
    description = "AI action : wander.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects which will wander.");
}
