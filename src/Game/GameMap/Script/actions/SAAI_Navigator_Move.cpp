#include "Game/GameMap/Script/actions/SAAI_Navigator_Move.h"

#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"

ActionResult SAAI_Navigator_Move::Execute(TriggerDef*)
{
    if (!location)
        return ActionResult::CONTINUE;
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
            controller->MoveTo(LocationPoint(location), -1.0f);
    return ActionResult::CONTINUE;
}

void SAAI_Navigator_Move::Reset()
{
    object.Clear();
    location = nullptr;
}

void SAAI_Navigator_Move::DeclareProperties()
{
    description = "AI action : move.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects which will move.");
    if (ScriptValue* v = AddProperty(SVT_DEFLINK, &location, "location"))
        v->SetHelp("The location to move toward.");
}
