#pragma once
// Settings object held by value in every PhysicsWorld. Its one setting is kept for the world's record
// layout; nothing reads it yet.
#include <cstdint>

class PhysicsConfig
{
public:
    virtual ~PhysicsConfig() = default;
    int32_t value = 0;
};
