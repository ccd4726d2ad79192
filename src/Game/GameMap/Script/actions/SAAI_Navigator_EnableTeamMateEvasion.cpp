#include "Game/GameMap/Script/actions/SAAI_Navigator_EnableTeamMateEvasion.h"

#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"

ActionResult SAAI_Navigator_EnableTeamMateEvasion::Execute(TriggerDef*)
{
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
            controller->SetTeamMateEvasion(enable);
    return ActionResult::CONTINUE;
}

void SAAI_Navigator_EnableTeamMateEvasion::Reset()
{
    object.Clear();
    enable = true;
}

void SAAI_Navigator_EnableTeamMateEvasion::DeclareProperties()
{
    description =
        "AI action : enable team mate evasion - with this on it will slow down before colliding with other units.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects which will have the evasion flag set.");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &enable, "enable"))
        v->SetHelp("If the flag is set or unset");
}
