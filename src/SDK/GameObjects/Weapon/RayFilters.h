#pragma once
// The ray-test filters of shots and aiming tests. The base handler (accept everything) lives with the
// physics world; IgnoreTargetTest keeps a shot from meeting its shooter; TrajectorySelfTest is the same rule
// for the aiming AI's line-of-fire test, a class of its own so either can change alone.
#include "SDK/GameObjects/Weapon/IgnoreTargetTest.h"

class TrajectorySelfTest : public RayTestCollisionTestAcceptHandler
{
public:
    explicit TrajectorySelfTest(GameObject* self) : m_self(self) {}
    bool Accept(PhysicsBody* body) override { return body && (!m_self || body->AsGameObject() != m_self); }

private:
    GameObject* m_self;
};
