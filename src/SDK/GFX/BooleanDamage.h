#pragma once
// BooleanDamage: a breakable prop model, reduced to what the physics records need: its 32-bit id and its
// body, and the lookup by id. Every live model is listed from construction to destruction.
#include "SDK/Physics/CollisionObject.h"

#include <cstdint>

class PhysicsBody;

class BooleanDamage : public CollisionObject
{
public:
    explicit BooleanDamage(uint32_t id);
    ~BooleanDamage() override;
    BooleanDamage(const BooleanDamage&) = delete;
    BooleanDamage& operator=(const BooleanDamage&) = delete;

    BooleanDamage* AsBooleanDamage() override { return this; }
    uint32_t GetId() const { return m_id; }
    PhysicsBody* GetPhysicsBody() const { return m_body; }
    // Not owned.
    void SetPhysicsBody(PhysicsBody* body) { m_body = body; }

private:
    uint32_t m_id;
    PhysicsBody* m_body = nullptr;
};

// The live model with that id (the first made when several share it), or null.
BooleanDamage* FindBooleanDamage(uint32_t id);
