#pragma once
// The definition of an object that an actor controls: its "actor_ID" (-1 to 23; 0 names the primary
// actor) and the integer value copied into the object.
#include "SDK/GameMap/Script/defs/ObjectDef.h"

class ActorDef : public ObjectDef
{
    KV_RCLASS_DECLARE(ActorDef, ObjectDef)

    ActorDef* AsActorDef() override { return this; }

    int32_t actorId = -1;       // "actor_ID"
    int32_t actorValue = 1500;  // copied into the object as its actor value
    uint8_t flags = 0;          // bit 0 tested by the actors
    int32_t rank = 0;           // "rank"
    int32_t actorValueB = 1500; // the second integer value
    int64_t uid = 0;            // the actor's unique id
    int32_t aiValues[3] = {};
    uint32_t options = 0;       // the player's option bits while the player drives it
};
