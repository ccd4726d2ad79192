#pragma once
// The inert object of a spawn point: the game modes read its place and team; it neither updates nor draws.
#include "SDK/GameObjects/GameObject.h"

class SpawnPointDef;

class SpawnPointObject : public GameObject
{
public:
    explicit SpawnPointObject(ObjectDef* def) : GameObject(def) {}

    void Update() override {}
    void Render(int /*pass*/) override {}
};
