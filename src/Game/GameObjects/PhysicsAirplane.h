#pragma once
// PhysicsAirplane: an airplane's presence in the physics world. Airplanes fly by their own code; this is one
// kinematic body, moved to the airplane's transform every step, that rays and contact detection see but
// that never pushes anything and never meets the terrain. Every airplane uses the hull of the one shared
// collision model; without it, a sphere of the airplane model's size.
//
// Ownership: shape and body are the airplane's; the owner adds the body to the world and takes it out
// before deleting this.
#include "SDK/DataStructures/Array.h"
#include "SDK/Physics/CollisionBits.h"
#include "SDK/math/Matrix.h"

#include <cstdint>

class Model;
class PhysicsBody;
class PhysicsShape;

// The collision model every airplane shares, and its mesh.
constexpr const char* kAirplaneCollisionModel = "data/models/airplanes/plane_col.POD";
constexpr const char* kAirplaneCollisionMesh = "body_collision";
// Collision group and mask: a vehicle that meets everything but the terrain (it flies over it).
constexpr uint16_t kAirplaneGroup = kCollisionVehicles;
constexpr uint16_t kAirplaneMask = kCollisionAirplaneMask;

class PhysicsAirplane
{
public:
    PhysicsAirplane(float mass, const Matrix& transform, Model* airplaneModel);
    virtual ~PhysicsAirplane();
    PhysicsAirplane(const PhysicsAirplane&) = delete;
    PhysicsAirplane& operator=(const PhysicsAirplane&) = delete;

    virtual void HookA(void*) {}
    // The body is at this pose from the next physics step on.
    virtual void SetTransform(const Matrix& transform);

    PhysicsBody* GetBody() const { return m_body; }
    PhysicsShape* GetShape() const { return m_shape; }

private:
    Array<PhysicsShape*> m_shapes;
    PhysicsBody* m_body = nullptr;
    PhysicsShape* m_shape = nullptr;
};
