/*
 * Finds the stealth component behind one entry of a target list, giving null when the definition
 * or object is missing.
 */
#include "Game/GameMap/Script/actions/DetectionActionHelpers.h"

#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjectStealth.h"

namespace detection_actions
{
GameObjectStealth* StealthAt(ScriptTargetList& list, int i)
{
    GameObject* object = list.GetObjectDef(i) ? list.GetObject(i) : nullptr;
    return object ? object->GetStealth() : nullptr;
}
} // namespace detection_actions
