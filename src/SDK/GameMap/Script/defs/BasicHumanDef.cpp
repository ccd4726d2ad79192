#include "SDK/GameMap/Script/defs/BasicHumanDef.h"

#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameObjects/BasicHumanObject.h"

KV_RCLASS_IMPLEMENT(BasicHumanDef, ActorDef)

BasicHumanDef::BasicHumanDef() { BasicHumanDef::Clear(); }

void BasicHumanDef::Clear()
{
    ActorDef::Clear();
    model = nullptr;
    ground = true;
    mass = 10.0f;
    noPhysics = true;
    weapon = 0;
    speed = 0.0f;
    maxSpeed = 20.0f;
    acceleration = 10.0f;
    rotation = 40.0f;
    speedModifier = 1.0f;
}

void BasicHumanDef::CopyTo(ScriptDef* target)
{
    ActorDef::CopyTo(target);
    BasicHumanDef* to = target ? RCast<BasicHumanDef>(target) : nullptr;
    if (!to || to == this)
        return;
    to->noPhysics = noPhysics;
    to->weapon = weapon;
    to->speed = speed;
    to->maxSpeed = maxSpeed;
    to->acceleration = acceleration;
    to->rotation = rotation;
}

void BasicHumanDef::DeclareProperties()
{
    ActorDef::DeclareProperties();
    struct Row
    {
        int kind;
        void* member;
        const char* key;
    };
    const Row rows[] = {{SVT_BOOL, &noPhysics, "NoPhysics"},      {SVT_INT32, &weapon, "weapon"},
                        {SVT_FLOAT, &speed, "speed"},             {SVT_FLOAT, &maxSpeed, "MaxSpeed"},
                        {SVT_FLOAT, &acceleration, "acceleration"}, {SVT_FLOAT, &rotation, "rotation"},
                        {SVT_FLOAT, &speedModifier, "speedModifier"}};
    for (const Row& row : rows)
        if (!AddProperty(row.kind, row.member, row.key))
            return;
}

GameObject* BasicHumanDef::NewGameObject() { return new BasicHumanObject(this); }
