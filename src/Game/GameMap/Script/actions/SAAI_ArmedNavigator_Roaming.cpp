#include "Game/GameMap/Script/actions/SAAI_ArmedNavigator_Roaming.h"

#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "SDK/GameMap/Script/defs/BaseDef.h"

#include <cmath>

ActionResult SAAI_ArmedNavigator_Roaming::Execute(TriggerDef*)
{
    if (!location)
        return ActionResult::CONTINUE;
    float r = Finite(radius, -1.0f, "radius");
    if (r <= 0.0f)
        r = location->GetScale();
    if (!std::isfinite(r))
        return ActionResult::CONTINUE;
    const float attack = Finite(attack_radius, 100.0f, "attack_radius");
    const float retreat = Finite(retreat_radius, 150.0f, "retreat_radius");
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
            controller->Roaming(location->GetPosition(), r, attack, retreat, go_to_target, -1.0f);
    return ActionResult::CONTINUE;
}

void SAAI_ArmedNavigator_Roaming::Reset()
{
    object.Clear();
    location = nullptr;
    attack_radius = 100.0f;
    retreat_radius = 150.0f;
    radius = -1.0f;
    go_to_target = true;
}

void SAAI_ArmedNavigator_Roaming::DeclareProperties()
{
    description = "AI action : roaming.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects which will roam.");
    if (ScriptValue* v = AddProperty(SVT_DEFLINK, &location, "location"))
        v->SetHelp("The location to roam around.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &attack_radius, "attack_radius"))
        v->SetHelp("The attack radius to limit it's attack aggressivity.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &retreat_radius, "retreat_radius"))
        v->SetHelp("The retreat radius to limit it's attack aggressivity.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &radius, "radius"))
        v->SetHelp("The radius, if the size specified above isn't desired.");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &go_to_target, "go_to_target"))
        v->SetHelp("If true, it will go towards the target to kill it, else it will just move along it's path and "
                   "attack when he has the chance.");
}
