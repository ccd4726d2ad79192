#include "Game/GameMap/Script/actions/ObjectActions.h"
#include "Game/GameModes/GameModeKelvo.h"

#include "SDK/GameObjects/GameObject.h"

void SASetLife::Reset()
{
    obj.Clear();
    life = 0.0f;
    relative = false;
    withDamage = true;
    asPercent = true;
    silent = false;
}

void SASetLife::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &obj.links, "obj");
    AddProperty(SVT_FLOAT, &life, "life");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &relative, "relative"))
        v->SetHelp("Set true if you want to apply a life change in percentage, to the current value. 0 = kill obj.");
    AddProperty(SVT_BOOL, &withDamage, "withDamage");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &asPercent, "asPercent"))
        v->SetHelp("Set true if you want the damage to be a percent of maximum life or an absolute value");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &silent, "silent"))
        v->SetHelp("set true if you dont want to see the floating damage text");
}

ActionResult SASetLife::Execute(TriggerDef*)
{
    for (int i = 0; i < obj.Count(); ++i)
    {
        GameObject* object = obj.GetObject(i);
        if (!object)
            continue;
        const float amount = asPercent ? life * object->GetMaxLife() : life;
        if (!relative)
        {
            object->SetLife(amount);
            continue;
        }
        ObjectHitsInformation* hits = object->GetHitsInformation();
        if (silent)
            object->SetHitsInformation(nullptr);
        if (life >= 0.0f)
            object->Heal(amount);
        else
            object->ApplyDamage(-amount);
        if (silent)
            object->SetHitsInformation(hits);
        object->UpdateDamageMeshes();
    }
    return ActionResult::CONTINUE;
}

void SADestroy::Reset()
{
    obj.Clear();
    silent = false;
}

void SADestroy::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &obj.links, "obj");
    AddProperty(SVT_BOOL, &silent, "silent");
}

ActionResult SADestroy::Execute(TriggerDef*)
{
    for (int i = 0; i < obj.Count(); ++i)
    {
        GameObject* object = obj.GetObject(i);
        if (!object)
            continue;
        if (silent)
            object->SetState(GAMEOBJECT_REMOVED);
        else
            object->SetLife(0.0f);
    }
    return ActionResult::CONTINUE;
}

void SAIncapRespawn::DeclareProperties() { AddProperty(SVT_BOOL, &state, "state"); }

ActionResult SAIncapRespawn::Execute(TriggerDef*)
{
    if (GameMode* mode = GetCurrentGameMode())
        if (GameModeKelvo* kelvo = dynamic_cast<GameModeKelvo*>(mode))
            kelvo->SetIncapacitatedRespawn(state);
    return ActionResult::CONTINUE;
}
