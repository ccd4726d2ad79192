#pragma once
// The computer-opponent orders and settings of mission scripts (keywords beginning "ai_"): each lists the
// units it applies to in "object" ("objects" for the target list) and gives one order or setting to every
// listed unit's navigator controller, at once (no queueing), and the script goes on.
// Entries that name no spawned unit with a navigator controller are skipped. Numbers that are not finite
// count as not given: the default of the parameter applies (for "maxPathDist", the unit's own value stays),
// and the action says so once.
#include "Game/GameMap/Script/actions/ScriptActionTables.h"
#include "SDK/DataStructures/Array.h"

class GameObject;
class NavigatorAIController;
struct BoundingSphere;
struct Vector3;

class AIScriptAction : public ScriptAction
{
  public:
    // The navigator controller of entry i's spawned unit (the unit in *unit); none when the entry is no
    // object definition, has no spawned object, or its actor has no navigator controller.
    static NavigatorAIController* UnitController(ScriptTargetList& list, int i, GameObject** unit = nullptr);
    // A location's position and, for a radius of 0 or less, its scale as the radius.
    static Vector3 LocationPoint(BaseDef* location);
    // "maxPathDist" goes to the controller unless it is 1e37 (keep the unit's own value) or not finite.
    void ApplyMaxPathDist(NavigatorAIController* controller, float maxPathDist);
    // The spheres of every map path of the list, in order.
    static void BuildSpheres(ScriptTargetList& paths, Array<BoundingSphere>& spheres);
    // The value, or the fallback when it is not finite (reported once per action).
    float Finite(float value, float fallback, const char* name);

    bool reportedNonFinite = false;
};

namespace ai_script_actions
{
// Degrees to radians as the option actions take their angles.
constexpr float kDegToRad = 0.017453292f;

// The game object of a "target" parameter when it names an object definition (possibly none); found tells
// whether it did.
GameObject* TargetObject(BaseDef* target, bool& found);
} // namespace ai_script_actions
