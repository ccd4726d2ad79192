#include "Game/GameMap/Script/actions/SAAI_Navigator_Halt.h"

#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"

ActionResult SAAI_Navigator_Halt::Execute(TriggerDef*)
{
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
            controller->Halt(-1.0f);
    return ActionResult::CONTINUE;
}

void SAAI_Navigator_Halt::Reset()
{
    object.Clear();
}

void SAAI_Navigator_Halt::DeclareProperties()
{
    description = "AI action : halt.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects which will halt.");
}
