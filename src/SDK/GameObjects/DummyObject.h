#pragma once
// A game object that does nothing by itself: it neither updates nor draws; everything else is the base's.
// Scripts and the game place it where an object is needed as a marker or a link target.
#include "SDK/GameObjects/GameObject.h"

class DummyObject : public GameObject
{
public:
    DummyObject() = default;
    explicit DummyObject(ObjectDef* def) : GameObject(def) {}

    void Update() override {}
    void Render(int /*pass*/) override {}
};
