/*
 * Gives two kinds of map path their behaviour. One differs from a plain path only in the game
 * object it makes; the other carries four traffic values that Clear resets, CopyTo hands on and
 * DeclareProperties exposes as script keys. Each of those three runs a base version first.
 */
#include "SDK/GameMap/Script/defs/RacePathMarkingsDef.h"
#include "SDK/GameMap/Script/defs/TrafficPathDef.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameObjects/RacePathMarkingsObject.h"

KV_RCLASS_IMPLEMENT(RacePathMarkingsDef, MapPathDef)
KV_RCLASS_IMPLEMENT(TrafficPathDef, MapPathDef)

const ScriptEnumName kTrafficTypeNames[] = {{0, "Air"}, {1, "Road"}, {2, "Water"}, {0, nullptr}};

bool TrafficPathDef::s_renderTraffic = true;

GameObject* RacePathMarkingsDef::NewGameObject() { return new RacePathMarkingsObject(this); }

TrafficPathDef::TrafficPathDef() { TrafficPathDef::Clear(); }

void TrafficPathDef::CopyTo(ScriptDef* target)
{
    // The object values, then the traffic's own; the loop flag stays the copy's.
    ObjectDef::CopyTo(target);
    TrafficPathDef* to = target ? RCast<TrafficPathDef>(target) : nullptr;
    // A target of another class has received the object values by now and takes nothing more.
    if (!to || to == this)
        return;
    to->type = type;
    to->subtype = subtype;
    to->maxSpeed = maxSpeed;
    to->avgDistance = avgDistance;
}

void TrafficPathDef::Clear()
{
    MapPathDef::Clear();
    type = TRAFFIC_ROAD;
    subtype = 0;
    maxSpeed = 125.0f;
    avgDistance = 400.0f;
}

void TrafficPathDef::DeclareProperties()
{
    MapPathDef::DeclareProperties();
    ScriptValue* v = AddProperty(SVT_INT32, &type, "type");
    // No record means the shared pool is used up, so declaring stops; keys added before this stay
    // in the list.
    if (!v)
        return;
    v->SetEnum(kTrafficTypeNames);
    if (!AddProperty(SVT_INT32, &subtype, "subtype"))
        return;
    if (!(v = AddProperty(SVT_FLOAT, &maxSpeed, "max_speed")))
        return;
    v->SetRange(0.1f, 1000.0f);
    if ((v = AddProperty(SVT_FLOAT, &avgDistance, "avg_distance")))
        v->SetRange(10.0f, 5000.0f);
}

// The member is static, so one value serves every traffic path.
void TrafficPathDef::DeclareClassSettings() { AddProperty(SVT_BOOL, &s_renderTraffic, "render_traffic"); }
