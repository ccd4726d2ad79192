#pragma once
// The game-object base, reduced to what the controls and the physics need: the control handler that
// receives the player's actions through the actor, the airplane query, and the physics faces (contact
// listener, hit identity by CollisionObject, object id and body).
#include "SDK/Physics/CollisionListener.h"
#include "SDK/Physics/CollisionObject.h"

#include <cstdint>

class GameAction;
class AirplaneObject;
class PhysicsBody;

// Object ids name objects in match messages; they stay below this.
constexpr uint16_t MAX_GAMEOBJECT_ID = 1024;

class GameObject : public CollisionListener, public CollisionObject
{
public:
    ~GameObject() override = default;
    // The player's actions; true when handled. The base takes every action.
    virtual bool HandleControlEvent(GameAction& /*action*/) { return true; }
    // The object as an airplane, or null for every other kind.
    virtual AirplaneObject* AsAirplane() { return nullptr; }
    GameObject* AsGameObject() override { return this; }

    uint16_t GetId() const { return m_id; }
    void SetId(uint16_t id) { m_id = id; }
    // The object's main body (owned by the object's physics), or null.
    PhysicsBody* GetPhysicsBody() const { return m_physicsBody; }
    void SetPhysicsBody(PhysicsBody* body) { m_physicsBody = body; }

protected:
    uint16_t m_id = 0;
    PhysicsBody* m_physicsBody = nullptr;
};
