#pragma once
// PhysicsGibsModel: the render model of a breakable structure (the animated buildings make one from their
// definition's model, update it with the object's matrix every step and draw it). Parts, in order:
//   role 0 the intact look: high "oh_0_intact", low "ol_0" (the root part; not physical);
//   role 1 the standing ruin: damaged "oh_0";   role 2 the broken-off piece: damaged "dmg_off";
//   role 3 loose debris: one damaged part per mesh whose name begins with "gibs".
// Before the break nothing has a body and the parts keep their rest transforms. CreatePartBodies breaks it:
// every part takes its damaged mesh; each physical part with a mesh that makes a shape gets a body (static
// for the ruin and the piece, mass 100 for debris, which is thrown along the direction and spun); a part
// whose mesh gives no shape gets no body. Broken, the model draws in world space (the bodies carry it). A
// model without "oh_0_intact" loads as the plain model (every mesh a part) and never breaks into pieces.
#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/Physics/CollisionBits.h"

class PhysicsGibsModel : public GameObjectModel
{
public:
    enum PartRole
    {
        ROLE_INTACT = 0,
        ROLE_RUIN = 1,
        ROLE_BROKEN_OFF = 2,
        ROLE_DEBRIS = 3,
    };
    static constexpr float kDebrisMass = 100.0f;
    static constexpr uint16_t kGibsGroup = kCollisionParts;
    static constexpr uint16_t kGibsMask = uint16_t(kCollisionParts | kCollisionSightMask);
    static constexpr float kDebrisSpin = 500.0f; // torque impulse on each axis
    static constexpr float kLinearDamping = 0.8f;
    static constexpr float kAngularDamping = 0.5f;

    ~PhysicsGibsModel() override;
    void Load(Model* newModel) override;
    void Update(const Matrix& worldMatrix) override;
    void Render(const Matrix& worldMatrix, int kind) override;
    void CreatePartBodies(const Matrix& worldMatrix, const Vector3& direction, float impulse) override;

    bool IsBroken() const { return m_broken; }
    // The role of the part at that place in the parts list (-1 past it).
    int GetPartRole(int index) const { return index >= 0 && index < m_roles.Length() ? m_roles[index] : -1; }

private:
    ModelPart* AddRolePart(Mesh* high, Mesh* low, Mesh* damaged, int role);
    void DeleteBodies();

    Array<int> m_roles; // parallel to parts
    bool m_broken = false;
};
