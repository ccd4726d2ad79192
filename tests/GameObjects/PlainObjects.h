#pragma once
// Game objects with no behaviour of their own: a def that makes plain objects, and an object that counts the
// times it is destroyed.
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameObjects/GameObject.h"

struct PlainDef : ObjectDef
{
    GameObject* NewGameObject() override { return new GameObject(this); }
};

struct Probe : GameObject
{
    void OnDestroyed(int) override { ++destroyedCalls; }
    int destroyedCalls = 0;
};
