#include "SDK/GameMap/Script/defs/BasicHumanDef.h"

#include "SDK/GameObjects/BasicHumanObject.h"

KV_RCLASS_IMPLEMENT(BasicHumanDef, ActorDef)

BasicHumanDef::BasicHumanDef()
{
    ground = true;
    mass = 10.0f;
}

GameObject* BasicHumanDef::NewGameObject() { return new BasicHumanObject(this); }
