#pragma once
// The game-object base, reduced to what the controls and the physics need: the control handler that
// receives the player's actions through the actor, the airplane query, and the physics faces (contact
// listener, hit identity by CollisionObject, object id and body).
#include "SDK/Physics/CollisionListener.h"
#include "SDK/Physics/CollisionObject.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class GameAction;
class AirplaneObject;
class PhysicsBody;
class TankObject;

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
    // The object as a tank, or null for every other kind.
    virtual TankObject* AsTank() { return nullptr; }
    // The half extent of the model's bounds; false when the object has no bounds.
    virtual bool GetModelBounds(Vector3& /*extent*/) const { return false; }
    // Stops the object's movement (the camera's return from a scripted view).
    virtual void StopMovement() {}
    GameObject* AsGameObject() override { return this; }

    // World matrix: axes in rows 0 to 2, position in elements 12 to 14.
    virtual const Matrix& GetTransform() const { return m_transform; }
    void SetTransform(const Matrix& transform) { m_transform = transform; }
    void GetPositionCopy(Vector3& out) const { out = Vector3(m_transform[12], m_transform[13], m_transform[14]); }
    // Chase-camera offsets: y the height above the object, z the distance behind it (world units).
    virtual Vector3 GetCameraOffsets() const { return Vector3(0.0f, 4.0f, 12.0f); }

    uint16_t GetId() const { return m_id; }
    void SetId(uint16_t id) { m_id = id; }
    // The object's main body (owned by the object's physics), or null.
    PhysicsBody* GetPhysicsBody() const { return m_physicsBody; }
    void SetPhysicsBody(PhysicsBody* body) { m_physicsBody = body; }

protected:
    Matrix m_transform;
    uint16_t m_id = 0;
    PhysicsBody* m_physicsBody = nullptr;
};
