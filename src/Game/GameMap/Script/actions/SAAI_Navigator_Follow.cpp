#include "Game/GameMap/Script/actions/SAAI_Navigator_Follow.h"

#include "Game/GameMap/Script/actions/AIScriptAction.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "SDK/GameObjects/GameObject.h"

ActionResult SAAI_Navigator_Follow::Execute(TriggerDef*)
{
    bool found = false;
    GameObject* followed = ai_script_actions::TargetObject(target, found);
    if (!found)
        return ActionResult::CONTINUE;
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
            controller->Follow(followed, -1.0f);
    return ActionResult::CONTINUE;
}

void SAAI_Navigator_Follow::Reset()
{
    object.Clear();
    target = nullptr;
}

void SAAI_Navigator_Follow::DeclareProperties()
{
    description = "AI action : follow.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects which will do the following.");
    if (ScriptValue* v = AddProperty(SVT_DEFLINK, &target, "target"))
        v->SetHelp("The target to follow.");
}
