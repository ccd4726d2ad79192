#pragma once
// Receiver of one body's contact calls. The contact manager calls begin once when a contact appears,
// continue after every later step while it lasts, and end once when it is gone or a body left the world.
class PhysicsCollisionInfo;

class CollisionListener
{
public:
    virtual void OnCollisionBegin(PhysicsCollisionInfo& /*info*/) {}
    virtual void OnCollisionContinue(PhysicsCollisionInfo& /*info*/) {}
    virtual void OnCollisionEnd(PhysicsCollisionInfo& /*info*/) {}
    virtual ~CollisionListener() = default;
};
