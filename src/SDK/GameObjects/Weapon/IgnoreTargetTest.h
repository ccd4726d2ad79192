#pragma once
// IgnoreTargetTest: the ray-test filter that keeps a shot or a sight line from meeting its own object. It
// refuses a missing body and the bodies of the held object; bodies of other objects and of no object pass.
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsWorld.h"

class GameObject;

class IgnoreTargetTest : public RayTestCollisionTestAcceptHandler
{
public:
    explicit IgnoreTargetTest(GameObject* ignored) : m_ignored(ignored) {}
    bool Accept(PhysicsBody* body) override { return body && (!m_ignored || body->AsGameObject() != m_ignored); }

private:
    GameObject* m_ignored;
};
