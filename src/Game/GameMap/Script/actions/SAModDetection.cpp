/*
 * Writes two detection flags to the stealth component of each linked object and goes on; the flags
 * are independent of each other.
 */
#include "Game/GameMap/Script/actions/SAModDetection.h"

#include "Game/GameMap/Script/actions/DetectionActionHelpers.h"
#include "SDK/GameObjects/GameObjectStealth.h"

void SAModDetection::Reset()
{
    objects.Clear();
    canDetect = true;
    isDetectable = true;
}

void SAModDetection::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &objects.links, "objects");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &canDetect, "canDetect"))
        v->SetHelp("Objects will no longer be able to detect enemies.");
    AddProperty(SVT_BOOL, &isDetectable, "isDetectable");
}

ActionResult SAModDetection::Execute(TriggerDef*)
{
    for (int i = 0; i < objects.Count(); ++i)
        if (GameObjectStealth* stealth = detection_actions::StealthAt(objects, i))
        {
            // Both flags are written on each run, so a script that names just one also sets the
            // other, to true unless Reset's default was changed.
            stealth->SetCanDetect(canDetect);
            stealth->SetDetectable(isDetectable);
        }
    return ActionResult::CONTINUE;
}
