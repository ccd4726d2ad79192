/*
 * Runs three script actions against objects that map definitions have spawned: two change trains,
 * the third attaches a tank to a carrier or frees it. DeclareProperties binds script keys to the
 * fields, and Execute later turns the linked definitions into live objects and calls setters on
 * them. The two train actions share TrainAt as their filter, so their loops only deal with entries
 * that have a train. Missing targets are skipped quietly, and script flow continues in either
 * case.
 */
#include "Game/GameMap/Script/actions/TrainActions.h"

#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameObjects/TankObject.h"
#include "SDK/GameMap/Script/defs/TrainDef.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameObjects/TrainObject.h"

namespace train_actions
{
// The train spawned by entry i of the list, or none.
TrainObject* TrainAt(ScriptTargetList& list, int i)
{
    ObjectDef* def = list.GetObjectDef(i);
    // The definition is checked before its object is asked for, so an empty entry or another kind
    // of definition ends here.
    if (!def || !RCast<TrainDef>(def))
        return nullptr;
    GameObject* object = list.GetObject(i);
    // A train definition may have nothing spawned yet, and the cast also gives null for an object
    // that is no train.
    return object ? dynamic_cast<TrainObject*>(object) : nullptr;
}
} // namespace train_actions

// SCRIPT_UNSET marks a number as not given, which lets Execute leave the matching train value as
// it was.
void SATrainPosition::Reset()
{
    obj.Clear();
    acc = SCRIPT_UNSET;
    maxSpd = SCRIPT_UNSET;
    newSpd = SCRIPT_UNSET;
    posOnArc = SCRIPT_UNSET;
}

void SATrainPosition::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &obj.links, "obj");
    AddProperty(SVT_FLOAT, &acc, "acc");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &maxSpd, "maxSpd"))
        v->SetHelp("If acc is positive, this is the maximum speed. If acc is negative, this is the minimum speed.");
    AddProperty(SVT_FLOAT, &newSpd, "newSpd");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &posOnArc, "posOnArc"))
        v->SetRange(0.0f, 1.0f)->SetHelp("Normalized position on the arc in the interval 0.0 - 1.0");
}

ActionResult SATrainPosition::Execute(TriggerDef*)
{
    for (int i = 0; i < obj.Count(); ++i)
    {
        TrainObject* train = train_actions::TrainAt(obj, i);
        if (!train)
            continue;
        // The three settings are tested independently, so a script giving only posOnArc moves the
        // train without touching its acceleration or speed limit.
        if (IsScriptNumberGiven(acc, GetKeyword(), "acc"))
            train->SetAcceleration(acc);
        if (IsScriptNumberGiven(maxSpd, GetKeyword(), "maxSpd"))
            train->SetMaxSpeed(maxSpd);
        if (IsScriptNumberGiven(posOnArc, GetKeyword(), "posOnArc"))
            train->SetPathFraction(posOnArc);
    }
    return ActionResult::CONTINUE;
}

void SADerailTrain::DeclareProperties()
{
    if (ScriptValue* v = AddProperty(SVT_DEFLINKLIST, &obj.links, "obj"))
        v->SetHelp("Derails a train.");
}

ActionResult SADerailTrain::Execute(TriggerDef*)
{
    for (int i = 0; i < obj.Count(); ++i)
        if (TrainObject* train = train_actions::TrainAt(obj, i))
            train->Derail();
    return ActionResult::CONTINUE;
}

void SAAttachTankToTrain::Reset()
{
    tank = nullptr;
    object = nullptr;
    offset = Vector3(0.0f, 1.0f, 0.0f);
}

void SAAttachTankToTrain::DeclareProperties()
{
    description = "Attaches a tank to a train cart with a certain offset";
    AddProperty(SVT_DEFLINK, &tank, "tank");
    if (ScriptValue* v = AddProperty(SVT_DEFLINK, &object, "object"))
        v->SetHelp("Game object to attach to (usually a train wagon). If not specified, the tank is detached of "
                   "whatever it's attached to.");
    AddProperty(SVT_VECTOR3, &offset, "offset");
}

ActionResult SAAttachTankToTrain::Execute(TriggerDef*)
{
    ObjectDef* carrierDef = object ? object->AsObjectDef() : nullptr;
    // The carrier stays null both when "object" is empty and when its definition has spawned
    // nothing; either way AttachTo receives null below and the tank is detached.
    GameObject* carrier = carrierDef ? carrierDef->GetObject() : nullptr;
    ObjectDef* tankDef = tank ? tank->AsObjectDef() : nullptr;
    if (!tankDef || !RCast<TankDef>(tankDef))
        return ActionResult::CONTINUE;
    GameObject* spawned = tankDef->GetObject();
    TankObject* rider = spawned ? spawned->AsTank() : nullptr;
    // A tank never rides on itself.
    if (!rider || rider == carrier)
        return ActionResult::CONTINUE;
    // The fallback repeats the default from Reset, so the two must be changed together.
    const Vector3 at = FiniteScriptVector(offset, Vector3(0.0f, 1.0f, 0.0f), GetKeyword(), "offset");
    rider->AttachTo(carrier, at.x, at.y, at.z);
    return ActionResult::CONTINUE;
}
