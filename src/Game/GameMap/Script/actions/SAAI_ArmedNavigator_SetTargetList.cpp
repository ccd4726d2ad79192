#include "Game/GameMap/Script/actions/SAAI_ArmedNavigator_SetTargetList.h"

#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "SDK/GameMap/Script/defs/DefinitionPrototypes.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/utils/Debug.h"

#include <cctype>
#include <cstdio>
#include <string>

ActionResult SAAI_ArmedNavigator_SetTargetList::Execute(TriggerDef*)
{
    Array<ObjectDef*> listed;
    for (int i = 0; i < targets.Count(); ++i)
        if (ObjectDef* def = targets.GetObjectDef(i))
            listed.Add(def);
    ParseClassList(classAllowed);
    for (int i = 0; i < objects.Count(); ++i)
    {
        NavigatorAIController* controller = UnitController(objects, i);
        if (!controller)
            continue;
        // An empty list keeps the unit's own targets and how it uses them.
        if (!listed.IsEmpty())
        {
            controller->SetTargetListActive(active, stand);
            controller->SetTargetDefs(listed);
        }
        if (!classIds.IsEmpty())
            controller->SetAllowedTargetClasses(&classIds);
    }
    return ActionResult::CONTINUE;
}

int SAAI_ArmedNavigator_SetTargetList::GetClassIdByName(const char* name)
{
    if (!name || !*name)
        return -1;
    if (ScriptDef* prototype = FindPrototypeByClassName(name))
        return prototype->GetTypeId();
    // Before the prototypes are built: a throwaway instance of the class tells its id.
    ScriptDef* made = CreateDefinitionByClassName(name);
    if (!made)
        return -1;
    const int id = made->GetTypeId();
    delete made;
    return id;
}

void SAAI_ArmedNavigator_SetTargetList::ParseClassList(const char* text)
{
    classIds.Clear();
    if (!text)
        return;
    static bool badNameIgnored = false;
    const char* at = text;
    for (;;)
    {
        while (*at == ' ' || *at == '\t' || *at == '\r' || *at == '\n')
            ++at;
        std::string token;
        while (std::isalnum(static_cast<unsigned char>(*at)) || *at == '_')
            token += *at++;
        if (!token.empty())
        {
            const int id = GetClassIdByName(token.c_str());
            if (id >= 0)
                classIds.Add(id);
            else if (!badNameIgnored)
            {
                char message[160];
                std::snprintf(message, sizeof(message), "Warrning Bad Class Name for token %.100s", token.c_str());
                ReportAssert("ERROR", message, __FILE__, __LINE__, &badNameIgnored);
            }
        }
        while (*at == ' ' || *at == '\t' || *at == '\r' || *at == '\n')
            ++at;
        if (*at != ',')
            break;
        ++at;
    }
}

void SAAI_ArmedNavigator_SetTargetList::Reset()
{
    objects.Clear();
    targets.Clear();
    active = true;
    stand = true;
    delete[] classAllowed;
    classAllowed = nullptr;
    disableLOS = false;
}

void SAAI_ArmedNavigator_SetTargetList::DeclareProperties()
{
    description = "AI action : filter the list of targets it will attack.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &objects.links, "objects"))
        v->SetHelp("The objects to which will set the target list.");
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &targets.links, "targets"))
        v->SetHelp("The target list.");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &active, "active"))
        v->SetHelp("Use the target list.");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &stand, "stand"))
        v->SetHelp("Stands still when all the targets are dead.");
    if (ScriptValue* v = AddProperty(SVT_STRING, &classAllowed, "classAllowed"))
        v->SetHelp("List of allowed classes to target. DONT FORGET QUOTATION MARKS \"!!!!Example: \"AirplaneDef, "
                   "TankDef, GroundVehicleDef\" Default:\"TankDef,GroundVehicleDef,GroundCanonDef,BoatDef\"");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &disableLOS, "disableLOS"))
        v->SetHelp("Disable Line of sight test for source objects");
}
