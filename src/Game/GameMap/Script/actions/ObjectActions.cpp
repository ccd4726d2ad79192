/*
 * Carries out the script actions that change objects, teams and player control on the map. Reset
 * puts an action's parameters at their defaults, DeclareProperties registers the fields by address
 * under their script names, and Execute applies them in a single call that returns CONTINUE
 * whatever it found to do. Target lists hold map definitions, and a definition may have no live
 * object at that moment, so the loops skip such entries or, in some actions, write to the
 * definition instead. Execute leaves the script parameters as they are, so an action can run again
 * with the same values. Actions that need the current game mode change nothing without one.
 */
#include "Game/GameMap/Script/actions/ObjectActions.h"
#include "Game/GameMap/Script/defs/BoatDef.h"
#include "Game/GameMap/Script/defs/GroundVehicleDef.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "SDK/GameMap/Script/defs/TrainDef.h"
#include "SDK/GameObjects/TrainObject.h"
#include "SDK/utils/Debug.h"

#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GroundAssets/MapFactory.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/OutlineObjectModule.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Quaternion.h"

#include <cmath>

// With these defaults an action that names only obj sets the life of its targets to 0: relative is
// off, and 0 as a share of the maximum is still 0.
void SASetLife::Reset()
{
    obj.Clear();
    life = 0.0f;
    relative = false;
    withDamage = true;
    asPercent = true;
    silent = false;
}

// The quoted names are the ones registered for scripts and need not match the fields. Help is
// attached only when AddProperty hands back a value.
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

// Either sets the life outright or, when relative, heals or damages by the amount, depending on
// the sign of life.
ActionResult SASetLife::Execute(TriggerDef*)
{
    // A life that is no number counts as not given: no object takes it.
    if (!std::isfinite(life))
    {
        // The flag is static, so one warning covers every setlife action for as long as the
        // program runs.
        static bool reported = false;
        if (!reported)
        {
            reported = true;
            DebugPrint(DEBUG_PRINT_WARNING, "setlife: the life is no finite number; it counts as not given");
        }
        return ActionResult::CONTINUE;
    }
    for (int i = 0; i < obj.Count(); ++i)
    {
        GameObject* object = obj.GetObject(i);
        if (!object)
            continue;
        // With asPercent, life is a fraction and not a number out of 100: 0.5 on an object with a
        // maximum of 200 gives 100. The amount is worked out per object, so one action can give
        // different amounts to different targets.
        const float amount = asPercent ? life * object->GetMaxLife() : life;
        if (!relative)
        {
            object->SetLife(amount);
            continue;
        }
        // silent takes the hits information off the object for the length of the change. The
        // pointer has to be kept here, because it is put back afterwards; without that the object
        // would stay without it for later hits too.
        ObjectHitsInformation* hits = object->GetHitsInformation();
        if (silent)
            object->SetHitsInformation(nullptr);
        // The sign of life picks the call, and ApplyDamage gets a positive amount. For example,
        // life -0.25 with asPercent and a maximum of 200 gives -50, which becomes 50 damage.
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

// silent moves the object straight to the removed state and leaves its life alone. Otherwise the
// life is set to 0, through the same call as a setlife action with life 0.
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

// The setting exists only on GameModeKelvo. In another game mode the cast gives null and the
// action passes without effect.
ActionResult SAIncapRespawn::Execute(TriggerDef*)
{
    if (GameMode* mode = GetCurrentGameMode())
        if (GameModeKelvo* kelvo = dynamic_cast<GameModeKelvo*>(mode))
            kelvo->SetIncapacitatedRespawn(state);
    return ActionResult::CONTINUE;
}

namespace
{
// The rows need not be in order of value. NEUTRAL shares the value 0 with the closing row, so only
// the null name tells the end of the table.
const ScriptEnumName kAllianceTypes[] = {{1, "ALLIED"}, {2, "ENEMY"}, {0, "NEUTRAL"}, {0, nullptr}};
// These values are the cases that SAInvincible::Execute switches on, so both have to change
// together.
const ScriptEnumName kInvincibleGroups[] = {{0, "SINGLE"}, {1, "ALL"}, {2, "MY_TEAM"}, {3, "ENEMY_TEAM"}, {0, nullptr}};
} // namespace

// The teams start at -1, so a script has to name both. The relation starts as ALLIED and goes both
// ways.
void SAAlliance::Reset()
{
    t1 = -1;
    t2 = -1;
    type = 1;
    both = true;
}

void SAAlliance::DeclareProperties()
{
    if (ScriptValue* v = AddProperty(SVT_INT32, &t1, "t1"))
        v->SetEnum(kScriptTeams);
    if (ScriptValue* v = AddProperty(SVT_INT32, &t2, "t2"))
        v->SetEnum(kScriptTeams);
    if (ScriptValue* v = AddProperty(SVT_INT32, &type, "type"))
        v->SetEnum(kAllianceTypes);
    if (ScriptValue* v = AddProperty(SVT_BOOL, &both, "both"))
        v->SetHelp(
            "If true, both directions will be set. If false, then only t1 will consider this. Use it for asymetrical "
            "alliances (t1 betrays t2 and consideres them enemies but t2 doesn't know and consideres t1 allies).");
}

void SASpawn::Reset()
{
    obj.Clear();
}

void SASpawn::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &obj.links, "obj");
}

// SCRIPT_UNSET marks a value as not given, which keeps 0 usable as a real speed. reportedNonFinite
// is not put back here, so a reset does not bring the warning again.
void SASpeed::Reset()
{
    obj.Clear();
    acc = SCRIPT_UNSET;
    maxSpd = SCRIPT_UNSET;
    newSpd = SCRIPT_UNSET;
}

void SASpeed::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &obj.links, "obj");
    AddProperty(SVT_FLOAT, &acc, "acc");
    AddProperty(SVT_FLOAT, &maxSpd, "maxSpd");
    AddProperty(SVT_FLOAT, &newSpd, "newSpd");
}

void SATeam::Reset()
{
    obj.Clear();
    team = 0;
    mapObj = false;
}

void SATeam::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &obj.links, "obj");
    if (ScriptValue* v = AddProperty(SVT_INT32, &team, "team"))
        v->SetEnum(kScriptTeams);
    if (ScriptValue* v = AddProperty(SVT_BOOL, &mapObj, "mapObj"))
        v->SetHelp(
            "If false, only the spawned object will be affected (nothing will happen if it's dead or not spawned). If "
            "true, the map object will be also affected (use this if you need to set the team before spawning).");
}

// SCRIPT_UNSET marks rawPos and rotation as not given, so that the origin and a rotation of zero
// stay usable. The offset needs no such mark, since zero adds nothing.
void SAForceObjectPosition::Reset()
{
    obj.Clear();
    rawPos = Vector3(SCRIPT_UNSET, SCRIPT_UNSET, SCRIPT_UNSET);
    objPos = nullptr;
    offset = Vector3(0.0f, 0.0f, 0.0f);
    rotation = Vector3(SCRIPT_UNSET, SCRIPT_UNSET, SCRIPT_UNSET);
}

void SAForceObjectPosition::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &obj.links, "obj");
    AddProperty(SVT_VECTOR3, &rawPos, "rawPos");
    AddProperty(SVT_DEFLINK, &objPos, "objPos");
    AddProperty(SVT_VECTOR3, &offset, "offset");
    AddProperty(SVT_VECTOR3, &rotation, "rotation");
}

void SAToggleAI::Reset()
{
    obj.Clear();
    enable = true;
}

void SAToggleAI::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &obj.links, "obj");
    AddProperty(SVT_BOOL, &enable, "enable");
}

void SAToggleControl::Reset()
{
    obj.Clear();
    enable = true;
    stop = false;
}

void SAToggleControl::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &obj.links, "obj");
    AddProperty(SVT_BOOL, &enable, "enable");
    AddProperty(SVT_BOOL, &stop, "stop");
}

void SAChangeVehicle::Reset()
{
    object = nullptr;
    disable = true;
    instant = false;
}

void SAChangeVehicle::DeclareProperties()
{
    AddProperty(SVT_DEFLINK, &object, "object");
    AddProperty(SVT_BOOL, &disable, "disable");
    AddProperty(SVT_BOOL, &instant, "instant");
}

// invincible starts as false, so an action that leaves it out takes invulnerability away.
void SAInvincible::Reset()
{
    obj.Clear();
    invincible = false;
    grouptype = 0;
}

void SAInvincible::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &obj.links, "obj");
    AddProperty(SVT_BOOL, &invincible, "invincible");
    if (ScriptValue* v = AddProperty(SVT_INT32, &grouptype, "grouptype"))
        v->SetEnum(kInvincibleGroups);
}

// Both flags are written on each run. A script that gives only one of them therefore also switches
// the other on.
void SAHUDInfo::Reset()
{
    obj.Clear();
    showOnHud = true;
    showOnMap = true;
}

void SAHUDInfo::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &obj.links, "obj");
    AddProperty(SVT_BOOL, &showOnHud, "showOnHud");
    AddProperty(SVT_BOOL, &showOnMap, "showOnMap");
}

void SASetControl::Reset()
{
    obj.Clear();
    control = Vector2(0.0f, 0.0f);
    overrideControl = true;
    fire = false;
    overridefire = false;
}

// The script name of overrideControl is "override".
void SASetControl::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &obj.links, "obj");
    AddProperty(SVT_VECTOR2, &control, "control");
    AddProperty(SVT_BOOL, &overrideControl, "override");
    AddProperty(SVT_BOOL, &fire, "fire");
    AddProperty(SVT_BOOL, &overridefire, "overridefire");
}


// --- object and team actions ------------------------------------------------------------------------------------

ActionResult SAAlliance::Execute(TriggerDef*)
{
    GameMode* mode = GetCurrentGameMode();
    if (GameTeamList* teams = mode ? mode->GetTeamList() : nullptr)
        teams->SetRelation(t1, t2, type, both); // ids outside the table are reported there and change nothing
    return ActionResult::CONTINUE;
}

// Works on the definitions, because the objects are only made here.
ActionResult SASpawn::Execute(TriggerDef*)
{
    GameMode* mode = GetCurrentGameMode();
    if (!mode)
        return ActionResult::CONTINUE;
    for (int i = 0; i < obj.Count(); ++i)
        if (ObjectDef* def = obj.GetObjectDef(i))
            mode->CreateObject(def, nullptr);
    return ActionResult::CONTINUE;
}

// The live object and the map definition are changed separately. Without mapObj, a target that has
// not been spawned is left as it was; with it, the definition takes the team even when there is no
// object yet.
ActionResult SATeam::Execute(TriggerDef*)
{
    for (int i = 0; i < obj.Count(); ++i)
    {
        ObjectDef* def = obj.GetObjectDef(i);
        if (!def)
            continue;
        if (GameObject* object = def->GetObject())
        {
            object->SetTeam(team);
            // The outline works out its colours again for the new side.
            if (OutlineObjectModule* outline = object->GetOutlineModule())
                outline->Reset();
        }
        if (mapObj)
            def->SetTeam(team);
    }
    return ActionResult::CONTINUE;
}

// Moves or turns each target. A live object takes the change itself and its definition stays
// untouched; a target without an object has its definition changed instead.
ActionResult SAForceObjectPosition::Execute(TriggerDef*)
{
    // The offset is added to this copy and not to rawPos, so repeated runs do not add up: rawPos
    // (10, 0, 0) with offset (0, 5, 0) gives (10, 5, 0) each time.
    Vector3 position = rawPos;
    if (objPos)
    {
        // objPos takes the place of rawPos. Its live object is asked first, because that may have
        // moved away from where the map put it; the map position serves when there is no object.
        ObjectDef* source = objPos->AsObjectDef();
        GameObject* sourceObject = source ? source->GetObject() : nullptr;
        position = sourceObject ? sourceObject->GetPosition() : objPos->GetPosition();
    }
    // Numbers that are no number count as not given: no transform takes them.
    const bool hasPosition = position.x != SCRIPT_UNSET && std::isfinite(position.x) && std::isfinite(position.y) &&
                             std::isfinite(position.z) && std::isfinite(offset.x) && std::isfinite(offset.y) &&
                             std::isfinite(offset.z);
    // Position and rotation are judged apart, so one can be applied without the other. The x of
    // the position and the y of the rotation alone tell whether the vector was given.
    const bool hasRotation = rotation.y != SCRIPT_UNSET && std::isfinite(rotation.x) &&
                             std::isfinite(rotation.y) && std::isfinite(rotation.z);
    if (hasPosition)
        position = position + offset;
    // All targets get the same position and rotation; nothing spreads them out.
    for (int i = 0; i < obj.Count(); ++i)
    {
        ObjectDef* def = obj.GetObjectDef(i);
        if (!def)
            continue;
        GameObject* object = def->GetObject();
        if (hasPosition)
        {
            if (object)
                object->SetPosition(position);
            else
                def->SetPosition(position);
        }
        if (hasRotation)
        {
            if (object)
            {
                // Degrees to radians: 90 becomes about 1.5708. FromEuler takes the y angle first,
                // then x, then z, so the arguments are not in the order of the vector.
                const float k = 0.017453292f;
                const Quaternion q = Quaternion::FromEuler(rotation.y * k, rotation.x * k, rotation.z * k);
                // Without a position of its own the object turns where it stands.
                object->SetTransform(MakeRotationTranslationMatrix(q, hasPosition ? position : object->GetPosition()));
            }
            else
                def->SetRotation(rotation);
        }
    }
    return ActionResult::CONTINUE;
}

// An actor that already has an AI just has it switched. One without gets set up through the map
// factory when enabling, and needs nothing when disabling.
ActionResult SAToggleAI::Execute(TriggerDef*)
{
    GameMode* mode = GetCurrentGameMode();
    for (int i = 0; i < obj.Count(); ++i)
    {
        ObjectDef* def = obj.GetObjectDef(i);
        GameObject* object = def ? def->GetObject() : nullptr;
        GameActor* actor = object ? object->GetActor() : nullptr;
        if (!actor)
            continue;
        if (GameAI* ai = actor->GetAI())
            ai->SetEnabled(enable);
        else if (enable && mode && mode->GetMapFactory())
            mode->GetMapFactory()->SetupActor(actor, 0.4f); // as a new computer unit's actor is set up
    }
    return ActionResult::CONTINUE;
}

// Puts the player in the target vehicle, making it first when it has no live object and enabling
// it when it is disabled, so that the switch gets a usable one.
ActionResult SAChangeVehicle::Execute(TriggerDef*)
{
    GameMode* mode = GetCurrentGameMode();
    ObjectDef* def = object ? object->AsObjectDef() : nullptr;
    if (!mode || !def)
        return ActionResult::CONTINUE;
    GameObject* vehicle = def->GetObject();
    if (!vehicle)
        vehicle = mode->CreateObject(def, nullptr);
    if (!vehicle)
        return ActionResult::CONTINUE;
    if (!vehicle->IsEnabled())
        mode->EnableObject(vehicle);
    // The current vehicle has to be read before the switch, as afterwards the player's actor no
    // longer leads to the one left behind.
    GameActor* player = mode->GetPlayerActor();
    GameObject* previous = player ? player->GetObject() : nullptr;
    // instant: the camera goes to the new vehicle at once, without its move over.
    mode->SwitchPlayerTo(vehicle, instant);
    // The comparison keeps the action from disabling the vehicle the player is in when the target
    // is the one already driven.
    if (disable && previous && previous != vehicle)
        mode->DisableObject(previous);
    return ActionResult::CONTINUE;
}

// Only SINGLE uses the target list; the other groups go through the game mode's objects. It is a
// single pass, so objects made later are not reached.
ActionResult SAInvincible::Execute(TriggerDef*)
{
    GameMode* mode = GetCurrentGameMode();
    switch (grouptype)
    {
    case 0:
        for (int i = 0; i < obj.Count(); ++i)
            if (GameObject* object = obj.GetObject(i))
                // Objects of 100 life or more were made invulnerable as they were made; they keep it.
                if (object->GetLife() < 100.0f)
                    object->SetInvulnerable(invincible);
        break;
    case 1:
        if (mode)
            for (GameObject* object : mode->GetObjects())
                if (object)
                    object->SetInvulnerable(invincible);
        break;
    case 2:
    case 3:
    {
        GameActor* player = mode ? mode->GetPlayerActor() : nullptr;
        GameObject* self = player ? player->GetObject() : nullptr;
        if (!self)
            break;
        // MY_TEAM takes every object that IsEnemy denies, which is wider than one team: whatever
        // does not count as an enemy of the player's object is included.
        const bool enemies = grouptype == 3;
        // mode needs no test of its own here, since self can only be found through it.
        for (GameObject* object : mode->GetObjects())
            if (object && self->IsEnemy(object) == enemies)
                object->SetInvulnerable(invincible);
        break;
    }
    default:
        break;
    }
    return ActionResult::CONTINUE;
}

ActionResult SAHUDInfo::Execute(TriggerDef*)
{
    for (int i = 0; i < obj.Count(); ++i)
        if (GameObject* object = obj.GetObject(i))
            object->SetDisplayFlags(showOnHud, showOnMap);
    return ActionResult::CONTINUE;
}

// What applies depends on the kind of definition: trains take acc and maxSpd, ground vehicles and
// boats take newSpd and maxSpd. Values that do not fit the kind are passed over silently.
ActionResult SASpeed::Execute(TriggerDef*)
{
    // Each value is taken only when given; one that is no number counts as not given.
    auto given = [this](float value) {
        // This test comes first, so a value left out never causes the warning.
        if (value == SCRIPT_UNSET)
            return false;
        if (std::isfinite(value))
            return true;
        if (!reportedNonFinite)
        {
            // The flag belongs to the action, so each speed action warns once, however many of its
            // values are bad or however often it runs.
            reportedNonFinite = true;
            DebugPrint(DEBUG_PRINT_WARNING, "speed: a value is no finite number; it counts as not given");
        }
        return false;
    };
    // The values are judged once ahead of the loop, as they are the same for all targets.
    const bool hasAcc = given(acc);
    const bool hasMax = given(maxSpd);
    const bool hasNew = given(newSpd);
    for (int i = 0; i < obj.Count(); ++i)
    {
        ObjectDef* def = obj.GetObjectDef(i);
        GameObject* object = def ? def->GetObject() : nullptr;
        if (!object)
            continue;
        if (dynamic_cast<TrainDef*>(def))
        {
            if (hasAcc)
                if (auto* train = dynamic_cast<TrainObject*>(object))
                    train->SetAcceleration(acc);
            if (hasMax)
                object->SetMaxSpeed(maxSpd);
        }
        else if (dynamic_cast<GroundVehicleDef*>(def) || dynamic_cast<BoatDef*>(def))
        {
            // Ground vehicles here drive at the speed they are given; they keep no acceleration of their own.
            if (hasNew)
                object->SetSpeed(newSpd);
            if (hasMax)
                object->SetMaxSpeed(maxSpd);
        }
        // Airplanes fly on their paths without a computer pilot whose speed could be set.
    }
    return ActionResult::CONTINUE;
}

// stop works independently of enable, so a script can halt an object and still leave its input on.
ActionResult SAToggleControl::Execute(TriggerDef*)
{
    for (int i = 0; i < obj.Count(); ++i)
        if (GameObject* object = obj.GetObject(i))
        {
            object->SetInputEnabled(enable);
            if (stop)
                object->StopMovement();
        }
    return ActionResult::CONTINUE;
}

// A control vector that is not finite ends the whole action, so the fire settings are not applied
// either.
ActionResult SASetControl::Execute(TriggerDef*)
{
    // A control vector that is no number counts as not given: nothing drives by it.
    if (!std::isfinite(control.x) || !std::isfinite(control.y))
    {
        // Shared by all setcontrol actions: only the first bad vector is reported.
        static bool reported = false;
        if (!reported)
        {
            reported = true;
            DebugPrint(DEBUG_PRINT_WARNING, "setcontrol: the control vector is no finite number; it counts as not given");
        }
        return ActionResult::CONTINUE;
    }
    for (int i = 0; i < obj.Count(); ++i)
        if (GameObject* object = obj.GetObject(i))
            object->SetControlOverride(control, overrideControl, fire, overridefire);
    return ActionResult::CONTINUE;
}
