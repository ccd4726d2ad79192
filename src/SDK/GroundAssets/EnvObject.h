#pragma once
// EnvObject: one environment object of a map (a prop placed from the environment definitions), reduced to
// what the physics records need: its index in the game mode's environment list and its body. The world
// environment's objects grow from here.
#include "SDK/Physics/CollisionObject.h"

#include <cstdint>

class PhysicsBody;

class EnvObject : public CollisionObject
{
public:
    EnvObject* AsEnvObject() override { return this; }

    int32_t GetIndex() const { return m_index; }
    void SetIndex(int32_t index) { m_index = index; }
    PhysicsBody* GetPhysicsBody() const { return m_body; }
    // Not owned.
    void SetPhysicsBody(PhysicsBody* body) { m_body = body; }
    // Contacts with a flagged object are written to the log (map debugging).
    bool IsDebugFlagged() const { return m_debugFlag; }
    void SetDebugFlagged(bool on) { m_debugFlag = on; }

private:
    int32_t m_index = -1;
    PhysicsBody* m_body = nullptr;
    bool m_debugFlag = false;
};
