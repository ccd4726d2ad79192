/*
 * Owns the script's text and hands it to the linked light objects together with the update flag.
 * The string is freed in Reset and in the destructor; other targets are skipped.
 */
#include "Game/GameMap/Script/actions/SALightText.h"

#include "Game/GameMap/Script/actions/LightActionHelpers.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameObjects/LightObject.h"

SALightText::~SALightText() { delete[] text; }

void SALightText::Reset()
{
    obj.Clear();
    delete[] text;
    // Without the null, the destructor or the next Reset would free the same memory again.
    text = nullptr;
    update = true;
}

void SALightText::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &obj.links, "obj");
    AddProperty(SVT_STRING, &text, "text");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &update, "update"))
        v->SetHelp("Automatically update flicker type to MORSE");
}

ActionResult SALightText::Execute(TriggerDef*)
{
    for (int i = 0; i < obj.Count(); ++i)
        if (LightObject* light = light_effect_actions::LightAt(obj, i))
            light->SetMorseText(text, update);
    return ActionResult::CONTINUE;
}
