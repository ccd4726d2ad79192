#pragma once
// EnvObject: one environment object of a map (a prop placed from the environment definitions), reduced to
// what the physics records need: its index in the game mode's environment list and its body. The world
// environment's objects grow from here.
#include "SDK/Physics/CollisionObject.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class PhysicsBody;
class Weapon;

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
    const Vector3& GetPosition() const { return m_position; }
    void SetPosition(const Vector3& p) { m_position = p; }
    // Struck by a shot's impact near it (EnvObjects::ApplySplash); the prop kinds break, tip or shake.
    virtual void OnSplash(const Vector3& /*point*/, Weapon* /*weapon*/) {}

private:
    int32_t m_index = -1;
    PhysicsBody* m_body = nullptr;
    bool m_debugFlag = false;
    Vector3 m_position;
};
