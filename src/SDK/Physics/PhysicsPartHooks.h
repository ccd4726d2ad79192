#pragma once
// How the physics records name the part of a tank that was hit, without the engine knowing tanks: the tank
// code installs two hooks. Without hooks (or for objects that are no tank) every hit is part 255.
#include <cstdint>

class btCollisionShape;
class GameObject;

// "No part" in a record's part byte.
constexpr uint8_t kNoPartByte = 255;
// Highest part byte a record may carry; bytes above name no part.
constexpr uint8_t kMaxPartByte = 127;

struct PhysicsPartHooks
{
    // The part byte of the shape user record on this object, or kNoPartByte when the object is no tank or
    // the record no part of it.
    uint8_t (*partOfShapeUser)(GameObject* object, void* shapeUser) = nullptr;
    // The library shape of this object's part with that byte (0..kMaxPartByte); null when none.
    btCollisionShape* (*shapeOfPart)(GameObject* object, uint8_t part) = nullptr;
};

// Installed once by the tank code; tests install their own and reset them.
void SetPhysicsPartHooks(const PhysicsPartHooks& hooks);
const PhysicsPartHooks& GetPhysicsPartHooks();
void ResetPhysicsPartHooks();
