#include "Game/GameMap/Script/actions/AIScriptAction.h"

#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/math/BoundingSphere.h"
#include "SDK/math/Vector3.h"
#include "SDK/utils/Debug.h"

#include <cmath>

namespace
{
// The "maxPathDist" that keeps the unit's own maximum path distance.
constexpr float kKeepMaxPathDist = 1e37f;
} // namespace

namespace ai_script_actions
{
// The game object of a "target" parameter when it names an object definition (possibly none); found tells
// whether it did.
GameObject* TargetObject(BaseDef* target, bool& found)
{
    ObjectDef* def = target ? target->AsObjectDef() : nullptr;
    found = def != nullptr;
    return def ? def->GetObject() : nullptr;
}
} // namespace ai_script_actions

NavigatorAIController* AIScriptAction::UnitController(ScriptTargetList& list, int i, GameObject** unit)
{
    GameObject* object = list.GetObject(i);
    if (unit)
        *unit = object;
    GameActor* actor = object ? object->GetActor() : nullptr;
    return actor ? dynamic_cast<NavigatorAIController*>(actor->GetController()) : nullptr;
}

Vector3 AIScriptAction::LocationPoint(BaseDef* location)
{
    return location ? location->GetPosition() : Vector3();
}

float AIScriptAction::Finite(float value, float fallback, const char* name)
{
    if (std::isfinite(value))
        return value;
    if (!reportedNonFinite)
    {
        reportedNonFinite = true;
        DebugPrint(DEBUG_PRINT_WARNING, "%s: \"%s\" is no finite number; it counts as not given", GetKeyword(),
                   name);
    }
    return fallback;
}

void AIScriptAction::ApplyMaxPathDist(NavigatorAIController* controller, float maxPathDist)
{
    if (maxPathDist == kKeepMaxPathDist)
        return;
    // A value that is no number leaves the unit's own, as the keep value does.
    const float value = Finite(maxPathDist, kKeepMaxPathDist, "maxPathDist");
    if (value != kKeepMaxPathDist)
        controller->SetMaxPathDistance(value);
}

void AIScriptAction::BuildSpheres(ScriptTargetList& paths, Array<BoundingSphere>& spheres)
{
    Array<BaseDef*> defs;
    for (int i = 0; i < paths.Count(); ++i)
        if (BaseDef* def = paths.Get(i))
            if (dynamic_cast<MapPathDef*>(def))
                defs.Add(def);
    NavigatorAIController::BuildPathPoints(defs, spheres);
}
