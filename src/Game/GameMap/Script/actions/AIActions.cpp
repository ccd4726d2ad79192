/*
 * Turns script actions into orders and settings for the controllers of navigator units. Reset
 * gives an action its defaults, DeclareProperties ties its fields to script names, and Execute
 * checks the values and passes them to each listed unit that has a NavigatorAIController; other
 * entries are passed over. The shared AIScriptAction helpers find the controller, replace numbers
 * that are not finite and build path points. Execute returns CONTINUE in each case, also when a
 * needed target or location is missing and no order goes out. Only finiteness is checked in most
 * numbers, so ranges reach the controller as the script gave them.
 */
#include "Game/GameMap/Script/actions/AIActions.h"

#include "Game/GameObjects/GameAI/NavigatorAI.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "SDK/GameMap/Script/defs/DefinitionPrototypes.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/math/BoundingSphere.h"
#include "SDK/math/Vector3.h"
#include "SDK/utils/Debug.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

namespace
{
// Degrees to radians as the option actions take their angles.
constexpr float kDegToRad = 0.017453292f;
// The "maxPathDist" that keeps the unit's own maximum path distance.
constexpr float kKeepMaxPathDist = 1e37f;

// The game object of a "target" parameter when it names an object definition (possibly none); found tells
// whether it did.
GameObject* TargetObject(BaseDef* target, bool& found)
{
    // Two different outcomes give a null object: no object definition was named, where found is
    // false and the callers that need a target stop, or a definition was named that has no object
    // now, where found is true and the null is passed on with the order.
    ObjectDef* def = target ? target->AsObjectDef() : nullptr;
    found = def != nullptr;
    return def ? def->GetObject() : nullptr;
}
} // namespace

// Goes from list entry to object to actor to controller and gives null as soon as a link is
// missing or the controller is of another class. The object is written to unit before those tests,
// so unit may be set while the result is null; a result that is not null means unit is set as
// well.
NavigatorAIController* AIScriptAction::UnitController(ScriptTargetList& list, int i, GameObject** unit)
{
    GameObject* object = list.GetObject(i);
    if (unit)
        *unit = object;
    GameActor* actor = object ? object->GetActor() : nullptr;
    return actor ? dynamic_cast<NavigatorAIController*>(actor->GetController()) : nullptr;
}

// A missing location yields a default Vector3. The move and patrol orders return before that can
// happen, as they test the location first.
Vector3 AIScriptAction::LocationPoint(BaseDef* location)
{
    return location ? location->GetPosition() : Vector3();
}

// Replaces NaN and both infinities by the fallback and passes every finite value through, negative
// ones included. The caller chooses the fallback, often the field's default from Reset, so that a
// bad number acts like one left out.
float AIScriptAction::Finite(float value, float fallback, const char* name)
{
    if (std::isfinite(value))
        return value;
    // One flag serves all parameters of the action: after the first warning, a second bad value
    // under another name is replaced without a message.
    if (!reportedNonFinite)
    {
        reportedNonFinite = true;
        DebugPrint(DEBUG_PRINT_WARNING, "%s: \"%s\" is no finite number; it counts as not given", GetKeyword(),
                   name);
    }
    return fallback;
}

// Has to be given the raw script value. The keep value is finite and would pass through Finite
// unchanged, so it is matched by exact comparison: once for a value the script set to it and once
// for the result of replacing a bad number. In both cases the controller's own distance stays.
void AIScriptAction::ApplyMaxPathDist(NavigatorAIController* controller, float maxPathDist)
{
    if (maxPathDist == kKeepMaxPathDist)
        return;
    // A value that is no number leaves the unit's own, as the keep value does.
    const float value = Finite(maxPathDist, kKeepMaxPathDist, "maxPathDist");
    if (value != kKeepMaxPathDist)
        controller->SetMaxPathDistance(value);
}

// Passes on only the path definitions, in the order the script lists them. Empty entries and links
// to other kinds of definition are dropped without a message, and the list may end up empty.
void AIScriptAction::BuildSpheres(ScriptTargetList& paths, Array<BoundingSphere>& spheres)
{
    Array<BaseDef*> defs;
    for (int i = 0; i < paths.Count(); ++i)
        if (BaseDef* def = paths.Get(i))
            if (dynamic_cast<MapPathDef*>(def))
                defs.Add(def);
    NavigatorAIController::BuildPathPoints(defs, spheres);
}

// --- navigator orders -----------------------------------------------------------------------------------------

ActionResult SAAI_Navigator_Halt::Execute(TriggerDef*)
{
    // Nothing but the unit list is needed here, so an empty list simply makes the action do
    // nothing.
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
            controller->Halt(-1.0f);
    return ActionResult::CONTINUE;
}

// Without an object definition as target the units keep the orders they have. If the definition
// has no object at this moment, the order still goes out with a null target.
ActionResult SAAI_Navigator_Follow::Execute(TriggerDef*)
{
    bool found = false;
    GameObject* followed = TargetObject(target, found);
    if (!found)
        return ActionResult::CONTINUE;
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
            controller->Follow(followed, -1.0f);
    return ActionResult::CONTINUE;
}

// The location is tested once before the loop; otherwise the units would be sent to the default
// point of LocationPoint.
ActionResult SAAI_Navigator_Move::Execute(TriggerDef*)
{
    if (!location)
        return ActionResult::CONTINUE;
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
            controller->MoveTo(LocationPoint(location), -1.0f);
    return ActionResult::CONTINUE;
}

// The points are built again for each unit into a list of its own. The path distance is set before
// the order, so it is already in place when the controller receives the points. An empty path does
// not stop the order.
ActionResult SAAI_Navigator_MovePath::Execute(TriggerDef*)
{
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
        {
            ApplyMaxPathDist(controller, maxPathDist);
            Array<BoundingSphere> spheres;
            BuildSpheres(path, spheres);
            controller->MovePaths(spheres, loop, -1.0f);
        }
    return ActionResult::CONTINUE;
}

// Both the centre and, if needed, the radius come from the location, so without one no unit is
// ordered.
ActionResult SAAI_Navigator_Patrol::Execute(TriggerDef*)
{
    if (!location)
        return ActionResult::CONTINUE;
    // The fallback of -1 leads a bad number into the same branch as an unset radius. With a
    // location scale of 40, a radius of 25 stays 25, while -1, 0 or NaN all give 40.
    float r = Finite(radius, -1.0f, "radius");
    if (r <= 0.0f)
        r = location->GetScale();
    // Finite checked only the script's radius; the location's scale is tested here, and a bad one
    // cancels the order for all units.
    if (!std::isfinite(r))
        return ActionResult::CONTINUE;
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
            controller->Patrol(LocationPoint(location), r, -1.0f);
    return ActionResult::CONTINUE;
}

ActionResult SAAI_Navigator_Wander::Execute(TriggerDef*)
{
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
            controller->Wander(-1.0f);
    return ActionResult::CONTINUE;
}

// Works in both directions: the same action with enable false takes the setting away again.
ActionResult SAAI_Navigator_EnableTeamMateEvasion::Execute(TriggerDef*)
{
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
            controller->SetTeamMateEvasion(enable);
    return ActionResult::CONTINUE;
}

// A bad number counts as 0, which is also the default, so it sets the extra radius to 0 and does
// not keep the unit's present one.
ActionResult SAAI_Navigator_AdditionalPathMatchRadius::Execute(TriggerDef*)
{
    const float r = Finite(radius, 0.0f, "radius");
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
            controller->SetAdditionalPathMatchRadius(r);
    return ActionResult::CONTINUE;
}

// --- armed-navigator orders -------------------------------------------------------------------------------------

ActionResult SAAI_ArmedNavigator_AttackTargetOnly::Execute(TriggerDef*)
{
    // A target that names no object definition ends the action before a unit is touched; one whose
    // object is absent goes on as null.
    bool found = false;
    GameObject* attacked = TargetObject(target, found);
    // Weapons here have no line-of-sight switch of their own: "disableLOS" has nothing to change.
    if (!found)
        return ActionResult::CONTINUE;
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
            controller->AttackTargetOnly(attacked, -1.0f);
    return ActionResult::CONTINUE;
}

// The target is optional here, unlike in the attack and follow orders: found is filled in but not
// tested, and a null object is handed on together with a point.
ActionResult SAAI_ArmedNavigator_Defend::Execute(TriggerDef*)
{
    bool found = false;
    GameObject* defended = TargetObject(target, found);
    // These fallbacks repeat the defaults in Reset. Change both together, or a bad number will no
    // longer act like one left out.
    const float attack = Finite(attack_radius, 100.0f, "attack_radius");
    const float retreat = Finite(retreat_radius, 150.0f, "retreat_radius");
    const float minDist = Finite(repos_min_dist, 10.0f, "repos_min_dist");
    const float maxDist = Finite(repos_max_dist, 20.0f, "repos_max_dist");
    // The script gives this angle in degrees and the controller gets radians: 30 becomes about
    // 0.5236.
    const float angle = Finite(repos_angle, 30.0f, "repos_angle") * kDegToRad;
    for (int i = 0; i < object.Count(); ++i)
    {
        // The unit itself is needed beside its controller, because its position may become the
        // point to hold. It can be used without a test once the controller is known to exist.
        GameObject* unit = nullptr;
        NavigatorAIController* controller = UnitController(object, i, &unit);
        if (!controller)
            continue;
        // Without a location the unit holds where it stands.
        const Vector3 point = location ? location->GetPosition() : unit->GetPosition();
        controller->Defend(defended, point, attack, retreat, go_to_target, simple_follow, minDist, maxDist, angle,
                           -1.0f);
    }
    return ActionResult::CONTINUE;
}

ActionResult SAAI_ArmedNavigator_FreeKill::Execute(TriggerDef*)
{
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
            controller->FreeKill(-1.0f);
    return ActionResult::CONTINUE;
}

ActionResult SAAI_ArmedNavigator_Guard::Execute(TriggerDef*)
{
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
            controller->Guard(-1.0f);
    return ActionResult::CONTINUE;
}

// Chooses its radius as Patrol does: a positive finite value from the script, otherwise the
// location's scale, and no order at all if that is not finite. The attack and retreat radii are
// separate and have fixed fallbacks.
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

// Needs a location but no target. The two radii are worked out once before the loop, so every unit
// receives the same numbers.
ActionResult SAAI_ArmedNavigator_MoveAggressive::Execute(TriggerDef*)
{
    if (!location)
        return ActionResult::CONTINUE;
    const float attack = Finite(attack_radius, 100.0f, "attack_radius");
    const float retreat = Finite(retreat_radius, 150.0f, "retreat_radius");
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
            controller->MoveToAggr(location->GetPosition(), attack, retreat, go_to_target, -1.0f);
    return ActionResult::CONTINUE;
}

// Gives the path order and then sets two groups of options on the same controller. Since it uses
// the same setters as the MHWSOptions and BMOptions actions, those must run after this one if
// their values are to last.
ActionResult SAAI_ArmedNavigator_MovePathsAggressive::Execute(TriggerDef*)
{
    const float attack = Finite(attack_radius, 100.0f, "attack_radius");
    const float retreat = Finite(retreat_radius, 150.0f, "retreat_radius");
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
        {
            ApplyMaxPathDist(controller, maxPathDist);
            Array<BoundingSphere> spheres;
            BuildSpheres(path, spheres);
            controller->MovePathsAggr(spheres, attack, retreat, loop, go_to_target, -1.0f);
            // A path run brings its own fighting manners, whatever options came before.
            controller->SetMovementHaltWhenShooting(stopToFire, 60.0f, true, 0.5235988f);
            // A single script flag drives both switches that BMOptions sets apart, the one for
            // hitting another and the one for being hit.
            controller->SetBackwardManeuvers(retreatOnHit, retreatOnHit);
        }
    return ActionResult::CONTINUE;
}

// Prepares distance and points like the aggressive path order, but it has no loop or go_to_target
// setting and leaves the halt and backward options of the unit as they are.
ActionResult SAAI_ArmedNavigator_MovePathsEvasive::Execute(TriggerDef*)
{
    const float attack = Finite(attack_radius, 100.0f, "attack_radius");
    const float retreat = Finite(retreat_radius, 150.0f, "retreat_radius");
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
        {
            ApplyMaxPathDist(controller, maxPathDist);
            Array<BoundingSphere> spheres;
            BuildSpheres(path, spheres);
            controller->MovePathsEvasive(spheres, attack, retreat, -1.0f);
        }
    return ActionResult::CONTINUE;
}

// Treats the target as AttackTargetOnly does, so a missing definition sends no order, and adds the
// two radii and go_to_target.
ActionResult SAAI_ArmedNavigator_AttackTargetAggressive::Execute(TriggerDef*)
{
    bool found = false;
    GameObject* attacked = TargetObject(target, found);
    if (!found)
        return ActionResult::CONTINUE;
    const float attack = Finite(attack_radius, 100.0f, "attack_radius");
    const float retreat = Finite(retreat_radius, 150.0f, "retreat_radius");
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
            controller->AttackTargetAggr(attacked, attack, retreat, go_to_target, -1.0f);
    return ActionResult::CONTINUE;
}

// Sets two independent filters, a list of target definitions and a list of allowed classes. Each
// is applied only when it is not empty, so an action that names just classes leaves the unit's
// targets alone and the other way round.
ActionResult SAAI_ArmedNavigator_SetTargetList::Execute(TriggerDef*)
{
    // Collected once and given to every unit. Links that are not object definitions are left out,
    // so a list made up of only such links counts as empty.
    Array<ObjectDef*> listed;
    for (int i = 0; i < targets.Count(); ++i)
        if (ObjectDef* def = targets.GetObjectDef(i))
            listed.Add(def);
    // Fills classIds before the loop. The text is read again at each run, so the ids follow the
    // current value of classAllowed.
    ParseClassList(classAllowed);
    for (int i = 0; i < objects.Count(); ++i)
    {
        NavigatorAIController* controller = UnitController(objects, i);
        if (!controller)
            continue;
        // An empty list keeps the unit's own targets and how it uses them.
        if (!listed.IsEmpty())
        {
            // Active and stand go out together with the targets. With an empty list neither flag
            // reaches the unit, whatever the script set.
            controller->SetTargetListActive(active, stand);
            controller->SetTargetDefs(listed);
        }
        if (!classIds.IsEmpty())
            controller->SetAllowedTargetClasses(&classIds);
    }
    return ActionResult::CONTINUE;
}

// Gives -1 for a null or empty name and for a class that cannot be found or made. ParseClassList
// takes ids of 0 and above as valid.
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
    // The instance was made only to read its type id and belongs to this method, unlike a
    // prototype found above, which must not be deleted here.
    delete made;
    return id;
}

// Reads names of letters, digits and underscores separated by commas, with blanks, tabs and line
// breaks allowed around them. "TankDef, BoatDef" gives two ids. In "TankDef BoatDef" the reading
// stops after the first, because no comma follows it. Unknown names are left out and a name given
// twice is added twice.
void SAAI_ArmedNavigator_SetTargetList::ParseClassList(const char* text)
{
    // Cleared before the null test, so an action without a class text ends with no ids and not
    // with those of an earlier run.
    classIds.Clear();
    if (!text)
        return;
    // Static, so one flag is shared by all actions of this class. Its address goes to
    // ReportAssert, and once it is set, bad names are skipped without a report.
    static bool badNameIgnored = false;
    const char* at = text;
    for (;;)
    {
        while (*at == ' ' || *at == '\t' || *at == '\r' || *at == '\n')
            ++at;
        std::string token;
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // above 127 may have.
        while (std::isalnum(static_cast<unsigned char>(*at)) || *at == '_')
            token += *at++;
        // An empty token is no error: a leading or doubled comma is simply passed over.
        if (!token.empty())
        {
            const int id = GetClassIdByName(token.c_str());
            if (id >= 0)
                classIds.Add(id);
            else if (!badNameIgnored)
            {
                char message[160];
                // The token is cut to 100 characters. With the 34 of the text before it and the
                // terminator this takes at most 135 of the 160 bytes.
                std::snprintf(message, sizeof(message), "Warrning Bad Class Name for token %.100s", token.c_str());
                ReportAssert("ERROR", message, __FILE__, __LINE__, &badNameIgnored);
            }
        }
        while (*at == ' ' || *at == '\t' || *at == '\r' || *at == '\n')
            ++at;
        // The end of the text stops the loop here too, as does any character that cannot be part
        // of a name or a separator.
        if (*at != ',')
            break;
        ++at;
    }
}

// --- armed-navigator options ------------------------------------------------------------------------------------

ActionResult SAAI_ArmedNavigator_KTMOptions::Execute(TriggerDef*)
{
    const float angle = Finite(angle_increment, 0.8726646f, "angle_increment") * kDegToRad;
    // From here on the fallbacks equal the defaults in Reset, and the two sets have to be kept in
    // step. The values are settled before the loop, so a bad number is reported without regard to
    // how many units are listed.
    const float minDist = Finite(min_dist, 20.0f, "min_dist");
    const float maxDist = Finite(max_dist, 40.0f, "max_dist");
    const float nextDist = Finite(next_dist, 12.0f, "next_dist");
    const float sleep = Finite(sleep_duration, 6.0f, "sleep_duration");
    const float additional = Finite(additional_max_dist, 20.0f, "additional_max_dist");
    const float probability = Finite(change_dir_probability, 0.03f, "change_dir_probability");
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
            // The setter also starts the manoeuvre afresh (one draw for its turning sign).
            controller->SetKillTargetManeuvers(enabled, angle, minDist, maxDist, nextDist, sleep, additional,
                                               probability);
    return ActionResult::CONTINUE;
}

// Calls the same setter as the aggressive path order, which passes a distance of 60 where the
// default here is 70. Whichever of the two actions runs last decides for the unit.
ActionResult SAAI_ArmedNavigator_MHWSOptions::Execute(TriggerDef*)
{
    const float minDist = Finite(min_dist, 70.0f, "min_dist");
    const float angle = Finite(rotation_angle, 0.5235988f, "rotation_angle") * kDegToRad;
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
            controller->SetMovementHaltWhenShooting(enabled, minDist, rotation_enabled, angle);
    return ActionResult::CONTINUE;
}

// The script's min_dist is the distance at which a destination counts as reached. It is stored as
// a setting on the controller and no movement order is given.
ActionResult SAAI_ArmedNavigator_DFDOptions::Execute(TriggerDef*)
{
    const float distance = Finite(min_dist, 20.0f, "min_dist");
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
            controller->SetDestinationFinishDistance(distance);
    return ActionResult::CONTINUE;
}

// The order of the arguments matters, as both are plain booleans and a swap would compile: first
// the switch for hitting another, then the one for being hit.
ActionResult SAAI_ArmedNavigator_BMOptions::Execute(TriggerDef*)
{
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
            controller->SetBackwardManeuvers(enabled_on_other_hit, enabled_on_self_hit);
    return ActionResult::CONTINUE;
}

// Sets a time limit only; it neither picks nor drops a target by itself.
ActionResult SAAI_ArmedNavigator_KTLAOptions::Execute(TriggerDef*)
{
    const float seconds = Finite(duration, 30.0f, "duration");
    for (int i = 0; i < object.Count(); ++i)
        if (NavigatorAIController* controller = UnitController(object, i))
            controller->SetKillTargetLeaveAlone(seconds);
    return ActionResult::CONTINUE;
}

// Halt has no settings besides its units, so clearing the list is the whole default state, and
// running it then has no effect.
void SAAI_Navigator_Halt::Reset()
{
    object.Clear();
}

// Registers the address of the list's inner links while Execute reads them through the list.
// AddProperty may return null, which is why each help text is set behind a test. The name given
// here is the one scripts use, so changing it would break existing maps.
void SAAI_Navigator_Halt::DeclareProperties()
{
    description = "AI action : halt.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects which will halt.");
}

// The null target is a working default: Execute sees that no definition is named and leaves the
// units alone.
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
    // A single link, so one action can give only one target to all its units. Execute accepts an
    // object definition here and ignores other kinds.
    if (ScriptValue* v = AddProperty(SVT_DEFLINK, &target, "target"))
        v->SetHelp("The target to follow.");
}

// With the location back at null, Execute returns before it reaches a unit.
void SAAI_Navigator_Move::Reset()
{
    object.Clear();
    location = nullptr;
}

void SAAI_Navigator_Move::DeclareProperties()
{
    description = "AI action : move.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects which will move.");
    // Only the position of the location is used for this order, not its scale.
    if (ScriptValue* v = AddProperty(SVT_DEFLINK, &location, "location"))
        v->SetHelp("The location to move toward.");
}

// The default of 1 is a real value and not the keep value, so a script that leaves maxPathDist out
// still changes the unit's distance to 1.
void SAAI_Navigator_MovePath::Reset()
{
    object.Clear();
    path.Clear();
    loop = false;
    maxPathDist = 1.0f;
}

void SAAI_Navigator_MovePath::DeclareProperties()
{
    description = "AI action : move path.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects which will follow the path.");
    // The list takes links of any kind, but BuildSpheres uses only those to path definitions.
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &path.links, "path"))
        v->SetHelp("The paths on which the objects will move.");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &loop, "loop"))
        v->SetHelp("Loop across the paths.");
    // Giving 1e37 leaves the unit's present distance alone, and so does a number that is not
    // finite.
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &maxPathDist, "maxPathDist"))
        v->SetHelp("Maximum distance from the center of the path, will add a bit of noise to the movement");
}

// The -1 marks the radius as not given; Execute then takes the scale of the location.
void SAAI_Navigator_Patrol::Reset()
{
    object.Clear();
    location = nullptr;
    radius = -1.0f;
}

void SAAI_Navigator_Patrol::DeclareProperties()
{
    description = "AI action : patrol.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects which will patrol.");
    // Needed for the order, and its scale counts only when the radius below is not positive.
    if (ScriptValue* v = AddProperty(SVT_DEFLINK, &location, "location"))
        v->SetHelp("The location and size around which to patrol.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &radius, "radius"))
        v->SetHelp("The radius, if the size specified above isn't desired.");
}

void SAAI_Navigator_Wander::Reset()
{
    object.Clear();
}

void SAAI_Navigator_Wander::DeclareProperties()
{
    description = "AI action : wander.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects which will wander.");
}

// A null target keeps Execute from sending the order, so a freshly reset action does nothing.
void SAAI_ArmedNavigator_AttackTargetOnly::Reset()
{
    object.Clear();
    target = nullptr;
    disableLOS = false;
}

void SAAI_ArmedNavigator_AttackTargetOnly::DeclareProperties()
{
    description = "AI action : attacktargetonly.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects which will attack the target.");
    if (ScriptValue* v = AddProperty(SVT_DEFLINK, &target, "target"))
        v->SetHelp("The target to kill.");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &disableLOS, "disableLOS"))
        v->SetHelp("Disable Line of sight test for source objects");
}

// Target and location may both stay null: each unit is then told to defend the place where it
// stands at the moment the action runs.
void SAAI_ArmedNavigator_Defend::Reset()
{
    object.Clear();
    target = nullptr;
    location = nullptr;
    attack_radius = 100.0f;
    retreat_radius = 150.0f;
    // Both flags are on by default, so a script has to give false to get the other behaviour that
    // the help texts describe.
    go_to_target = true;
    simple_follow = true;
    repos_min_dist = 10.0f;
    repos_max_dist = 20.0f;
    // Held in degrees, as the script gives it. Execute converts it on the way to the controller
    // and leaves the field unchanged, so repeated runs give the same angle.
    repos_angle = 30.0f;
}

void SAAI_ArmedNavigator_Defend::DeclareProperties()
{
    description = "AI action : defend.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects which will defend the target.");
    if (ScriptValue* v = AddProperty(SVT_DEFLINK, &target, "target"))
        v->SetHelp("The target to defend.");
    // May be left out. If it is given, its position is used even when a target is named, and the
    // controller receives both.
    if (ScriptValue* v = AddProperty(SVT_DEFLINK, &location, "location"))
        v->SetHelp("The location to defend.");
    // Execute does not compare this with the retreat radius, so keeping the retreat radius the
    // larger of the two, as in the defaults 100 and 150, is up to the script.
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &attack_radius, "attack_radius"))
        v->SetHelp("The attack radius, specifies the radius around the defended object to attack any object.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &retreat_radius, "retreat_radius"))
        v->SetHelp("The retreat radius, specifies the radius when to stop attacking an engaged object.");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &go_to_target, "go_to_target"))
        v->SetHelp("If true, it will go towards the target to kill it, else it will just move along it's path and "
                   "attack when he has the chance.");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &simple_follow, "simple_follow"))
        v->SetHelp("If true, it will just follow the defended target, otherwise it will stay in front of it.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &repos_min_dist, "repos_min_dist"))
        v->SetHelp("The minimum distance from the defended object to sit.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &repos_max_dist, "repos_max_dist"))
        v->SetHelp("The maximum distance from the defended object to sit.");
    // In degrees; the default 30 reaches the controller as about 0.5236 radians.
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &repos_angle, "repos_angle"))
        v->SetHelp("The forward angle in front of the defended object.");
}

void SAAI_ArmedNavigator_FreeKill::Reset()
{
    object.Clear();
}

void SAAI_ArmedNavigator_FreeKill::DeclareProperties()
{
    description = "AI action : freekill.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects which will free kill.");
}

void SAAI_ArmedNavigator_Guard::Reset()
{
    object.Clear();
}

void SAAI_ArmedNavigator_Guard::DeclareProperties()
{
    description = "AI action : guard.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects which will guard.");
}

// Roaming needs a location, so the null set here makes the action idle until a script names one.
// The radius of -1 asks for the location's scale, as in Patrol.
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
    // Zero and negative values have the same effect as leaving it out.
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &radius, "radius"))
        v->SetHelp("The radius, if the size specified above isn't desired.");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &go_to_target, "go_to_target"))
        v->SetHelp("If true, it will go towards the target to kill it, else it will just move along it's path and "
                   "attack when he has the chance.");
}

// The same radii as in the other aggressive orders. They are written again as fallbacks in
// Execute, which has to follow any change made here.
void SAAI_ArmedNavigator_MoveAggressive::Reset()
{
    object.Clear();
    location = nullptr;
    attack_radius = 100.0f;
    retreat_radius = 150.0f;
    go_to_target = true;
}

void SAAI_ArmedNavigator_MoveAggressive::DeclareProperties()
{
    description = "AI action : move aggressive.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects which will move.");
    if (ScriptValue* v = AddProperty(SVT_DEFLINK, &location, "location"))
        v->SetHelp("The location to move toward.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &attack_radius, "attack_radius"))
        v->SetHelp("The attack radius, specifies the radius around the last position of the objects while moving.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &retreat_radius, "retreat_radius"))
        v->SetHelp("The retreat radius, specifies the radius when to stop attacking an engaged object.");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &go_to_target, "go_to_target"))
        v->SetHelp("If true, it will go towards the target to kill it, else it will just move along it's path and "
                   "attack when he has the chance.");
}

// Because stopToFire and retreatOnHit start as false, a path order that does not mention them
// turns halting and backward movement off for its units, even if an options action had turned them
// on.
void SAAI_ArmedNavigator_MovePathsAggressive::Reset()
{
    object.Clear();
    path.Clear();
    attack_radius = 100.0f;
    retreat_radius = 150.0f;
    loop = false;
    go_to_target = true;
    maxPathDist = 1.0f;
    stopToFire = false;
    retreatOnHit = false;
}

void SAAI_ArmedNavigator_MovePathsAggressive::DeclareProperties()
{
    description = "AI action : move path aggressive.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects which will follow the path.");
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &path.links, "path"))
        v->SetHelp("The paths on which the objects will move.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &attack_radius, "attack_radius"))
        v->SetHelp("The attack radius, specifies the radius around the last position of the objects while moving.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &retreat_radius, "retreat_radius"))
        v->SetHelp("The retreat radius, specifies the radius when to stop attacking an engaged object.");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &loop, "loop"))
        v->SetHelp("Loop across the paths.");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &go_to_target, "go_to_target"))
        v->SetHelp("If true, it will go towards the target to kill it, else it will just move along it's path and "
                   "attack when he has the chance.");
    // Applied before the points are handed over. The default 1 replaces the unit's own value; 1e37
    // keeps it.
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &maxPathDist, "maxPathDist"))
        v->SetHelp("Maximum distance from the center of the path, will add a bit of noise to the movement");
    // Only the on and off switch comes from the script. The distance of 60, the allowed rotation
    // and its angle of 30 degrees are fixed in Execute.
    if (ScriptValue* v = AddProperty(SVT_BOOL, &stopToFire, "stopToFire"))
        v->SetHelp("Allow the AI to stop on the path to fire at enemies");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &retreatOnHit, "retreatOnHit"))
        v->SetHelp("Allow the ai to perform a backwards movement when hit by enemies");
}

// Has fewer fields than the aggressive path order: no loop, no go_to_target and no fighting
// options, matching the shorter call in Execute.
void SAAI_ArmedNavigator_MovePathsEvasive::Reset()
{
    object.Clear();
    path.Clear();
    attack_radius = 100.0f;
    retreat_radius = 150.0f;
    maxPathDist = 1.0f;
}

void SAAI_ArmedNavigator_MovePathsEvasive::DeclareProperties()
{
    description = "AI action : move path evasive.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects which will follow the path.");
    // Several paths may be linked. Their order in the list is the order in which BuildSpheres
    // collects them.
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &path.links, "path"))
        v->SetHelp("The paths on which the objects will move.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &attack_radius, "attack_radius"))
        v->SetHelp("The attack radius, specifies the radius around the last position of the objects while moving.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &retreat_radius, "retreat_radius"))
        v->SetHelp("The retreat radius, specifies the radius when to stop attacking an engaged object.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &maxPathDist, "maxPathDist"))
        v->SetHelp("Maximum distance from the center of the path, will add a bit of noise to the movement");
}

// Without a target the action stays idle, so unlike Defend it has no use as an order for a place.
void SAAI_ArmedNavigator_AttackTargetAggressive::Reset()
{
    object.Clear();
    target = nullptr;
    attack_radius = 100.0f;
    retreat_radius = 150.0f;
    go_to_target = true;
}

void SAAI_ArmedNavigator_AttackTargetAggressive::DeclareProperties()
{
    description = "AI action : attack target aggressive.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects which will attack the target.");
    if (ScriptValue* v = AddProperty(SVT_DEFLINK, &target, "target"))
        v->SetHelp("The target which gets attacked.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &attack_radius, "attack_radius"))
        v->SetHelp("The attack radius, specifies the radius around the objects to attack any object.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &retreat_radius, "retreat_radius"))
        v->SetHelp("The retreat radius, specifies the radius when to stop attacking an engaged object.");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &go_to_target, "go_to_target"))
        v->SetHelp("If true, it will go towards the target to kill it, else it will just move along it's path and "
                   "attack when he has the chance.");
}

// On by default, so an action that names only its units switches the evasion on; switching it off
// takes an explicit false.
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

// After a reset both the target list and the class text are empty, so Execute leaves the units'
// filters as they are. classIds is not cleared here, as ParseClassList does that at the start of
// each run.
void SAAI_ArmedNavigator_SetTargetList::Reset()
{
    objects.Clear();
    targets.Clear();
    active = true;
    stand = true;
    // The text belongs to the action and is freed as an array, so whatever stores it must allocate
    // it with new[]. delete[] accepts null, and setting the pointer to null afterwards keeps a
    // second Reset from freeing the same text twice.
    delete[] classAllowed;
    classAllowed = nullptr;
    disableLOS = false;
}

void SAAI_ArmedNavigator_SetTargetList::DeclareProperties()
{
    description = "AI action : filter the list of targets it will attack.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &objects.links, "objects"))
        v->SetHelp("The objects to which will set the target list.");
    // Only links to object definitions count. If none remain, active and stand have no effect
    // either.
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &targets.links, "targets"))
        v->SetHelp("The target list.");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &active, "active"))
        v->SetHelp("Use the target list.");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &stand, "stand"))
        v->SetHelp("Stands still when all the targets are dead.");
    // Registers the address of the pointer itself, not of a buffer. The names are separated by
    // commas and resolved only when the action runs, so a misspelt class shows up then and not
    // when the script is loaded.
    if (ScriptValue* v = AddProperty(SVT_STRING, &classAllowed, "classAllowed"))
        v->SetHelp("List of allowed classes to target. DONT FORGET QUOTATION MARKS \"!!!!Example: \"AirplaneDef, "
                   "TankDef, GroundVehicleDef\" Default:\"TankDef,GroundVehicleDef,GroundCanonDef,BoatDef\"");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &disableLOS, "disableLOS"))
        v->SetHelp("Disable Line of sight test for source objects");
}

// Enabled is true here, so an action that names just its units turns the manoeuvres on with these
// distances. Running it again also starts them afresh, as the setter does that on each call.
void SAAI_ArmedNavigator_KTMOptions::Reset()
{
    object.Clear();
    enabled = true;
    angle_increment = 0.8726646f;
    min_dist = 20.0f;
    max_dist = 40.0f;
    next_dist = 12.0f;
    sleep_duration = 6.0f;
    additional_max_dist = 20.0f;
    change_dir_probability = 0.03f;
}

void SAAI_ArmedNavigator_KTMOptions::DeclareProperties()
{
    description = "AI options : kill target maneuvers.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects to which the kill target maneuvers options will apply.");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &enabled, "enabled"))
        v->SetHelp("When enabled, the object will move around it's target.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &angle_increment, "angle_increment"))
        v->SetHelp("The step angle to choose when rotating around target.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &min_dist, "min_dist"))
        v->SetHelp("The minimum distance to keep away from the target.");
    // Not compared with min_dist in Execute; the defaults 20 and 40 show the intended order.
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &max_dist, "max_dist"))
        v->SetHelp("The maximum distance to keep away from the target");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &next_dist, "next_dist"))
        v->SetHelp("The distance to the destination target, when it will choose another point.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &sleep_duration, "sleep_duration"))
        v->SetHelp("The time duration it will stay after each move.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &additional_max_dist, "additional_max_dist"))
        v->SetHelp("Additional distance which will be added to the max_dist to trigger the maneuvers.");
    // Handed on without a limit to the range 0 to 1. The default 0.03 stands for a chance of 3 in
    // 100.
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &change_dir_probability, "change_dir_probability"))
        v->SetHelp("The probability to change it's moving direction every second.");
}

// Both switches begin as true, so the action in its plain form turns halting and rotation on.
// Switching halting off needs enabled set to false; the other values are still passed along then.
void SAAI_ArmedNavigator_MHWSOptions::Reset()
{
    object.Clear();
    enabled = true;
    min_dist = 70.0f;
    rotation_enabled = true;
    rotation_angle = 0.5235988f;
}

void SAAI_ArmedNavigator_MHWSOptions::DeclareProperties()
{
    description = "AI options : movement halt when shooting.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects to which the movement halt when shooting options will apply.");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &enabled, "enabled"))
        v->SetHelp("If enabled, the object will halt. If disabled, the object will never halt when shooting.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &min_dist, "min_dist"))
        v->SetHelp("The minimum distance from the target when it will halt to shoot.");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &rotation_enabled, "rotation_enabled"))
        v->SetHelp("Enables weather it will rotate to take less damage.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &rotation_angle, "rotation_angle"))
        v->SetHelp("The maximum rotation angle to make.");
}

// The one number besides the units repeats the fallback of 20 in Execute.
void SAAI_ArmedNavigator_DFDOptions::Reset()
{
    object.Clear();
    min_dist = 20.0f;
}

void SAAI_ArmedNavigator_DFDOptions::DeclareProperties()
{
    description = "AI options : destination finish distance.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects to which the destination finish distance options will apply.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &min_dist, "min_dist"))
        v->SetHelp("The minimum distance from the destination when it will consider to be at the destination.");
}

// Both switches are on by default, so a script that wants only one of the two reactions has to
// turn the other off by name.
void SAAI_ArmedNavigator_BMOptions::Reset()
{
    object.Clear();
    enabled_on_other_hit = true;
    enabled_on_self_hit = true;
}

void SAAI_ArmedNavigator_BMOptions::DeclareProperties()
{
    description = "AI options : backward maneuvers.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects to which the backward maneuvers options will apply.");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &enabled_on_other_hit, "enabled_on_other_hit"))
        v->SetHelp("When enabled, the object will move backward he hits someone (with the weapon).");
    if (ScriptValue* v = AddProperty(SVT_BOOL, &enabled_on_self_hit, "enabled_on_self_hit"))
        v->SetHelp("When enabled, the object will move backward he is hit (or nearby) by someone (with the weapon).");
}

// The default of 30 is also what Execute uses for a number that is not finite.
void SAAI_ArmedNavigator_KTLAOptions::Reset()
{
    object.Clear();
    duration = 30.0f;
}

void SAAI_ArmedNavigator_KTLAOptions::DeclareProperties()
{
    description = "AI options : kill target leave alone.";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects to which the kill target leave alone duration option will apply.");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &duration, "duration"))
        v->SetHelp("The time length after it will stop attacking a target.");
}

// Running the action with only its units named sets their extra radius back to 0, which makes it a
// way to undo an earlier one.
void SAAI_Navigator_AdditionalPathMatchRadius::Reset()
{
    object.Clear();
    radius = 0.0f;
}

void SAAI_Navigator_AdditionalPathMatchRadius::DeclareProperties()
{
    description = "AI action : additional path match radius in Navigator AI (steering).";
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &object.links, "object"))
        v->SetHelp("The objects to which the radius will be changed.");
    // Replaces the previous extra radius and is not added to it from run to run, as the action
    // passes the plain value each time.
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &radius, "radius"))
        v->SetHelp("The new radius.");
}
