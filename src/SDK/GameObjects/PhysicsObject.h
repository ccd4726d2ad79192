#pragma once
// PhysicsObject: a free prop made by a PhysicsObjectDef. Its body takes the definition's mass (0: static)
// and a shape from its model: the bounds box for "box", the model's collision meshes for "mesh" (as
// CreateShapeFromModel). A prop with mass falls and rests under the physics world's step; the object
// follows its body.
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Physics/CollisionBits.h"

class PhysicsObjectDef;

class PhysicsObject : public GameObject
{
public:
    static constexpr uint16_t kBodyGroup = kCollisionBuildings;
    static constexpr uint16_t kDynamicMask = kCollisionEverything;
    static constexpr uint16_t kStaticMask = kCollisionStaticBodyMask;

    explicit PhysicsObject(PhysicsObjectDef* def);
    ~PhysicsObject() override;

    // The base update, then the object takes its moving body's drawn transform.
    void Update() override;
    // Pass 1 only, opaque.
    void Render(int pass) override;
    void RenderCulled() override;
    void CreateModel() override;
    void CreatePhysics() override;

private:
    PhysicsObjectDef* m_physicsDef = nullptr;
};
