#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPart.h"

#include "SDK/Graphics/Model/Model.h"
#include "SDK/Physics/PhysicsShape.h"

#include <cstring>

TankAsmPart::TankAsmPart(TankAsmPartKind kind, Model* model, const Matrix& placement, const Matrix& bind,
                         bool hasConfig)
    : m_kind(kind), m_model(model), m_hasConfig(hasConfig)
{
    m_matrices[1] = placement;
    m_matrices[2] = bind;
    if (kind != TankAsmPartKind::Tracks || !model)
        return;
    for (uint32_t i = 0; i < model->meshCount; ++i)
    {
        Mesh* mesh = &model->meshes[i];
        if (!mesh->name || std::strncmp(mesh->name, kTankRoadWheelPrefix, std::strlen(kTankRoadWheelPrefix)) != 0)
            continue;
        AsmMesh* node = new AsmMesh();
        node->localMatrix = mesh->transform;
        node->mainMesh = mesh;
        node->variants[0][0] = mesh;
        node->UpdateMatrix();
        m_roadWheels.Add(node);
        if (m_roadWheels.Length() == 1)
            m_roadWheelRadius = (mesh->boundsMax.y - mesh->boundsMin.y) * 0.5f;
    }
}

TankAsmPart::~TankAsmPart()
{
    for (TankAsmPart* child : m_children)
        delete child;
    // The shape's destruction takes it out of any compound it still sits in.
    delete m_shape;
    for (AsmMesh* node : m_roadWheels)
        delete node;
}

Matrix* TankAsmPart::GetMatrixPtr(int kind)
{
    if (kind < 1 || kind > 4)
        return nullptr;
    return &m_matrices[kind - 1];
}

bool TankAsmPart::SetMatrix(int kind, const Matrix& matrix)
{
    Matrix* target = GetMatrixPtr(kind);
    if (!target)
        return false;
    *target = matrix;
    return true;
}

void TankAsmPart::AddChild(TankAsmPart* child)
{
    if (!child || child == this || child->m_parent)
        return;
    child->m_parent = this;
    m_children.Add(child);
}

void TankAsmPart::UpdateRecursive()
{
    for (TankAsmPart* child : m_children)
    {
        // The local animation first, then the bind into this part, then this part's world.
        child->m_matrices[0] = Matrix::Multiply(m_matrices[0], Matrix::Multiply(child->m_matrices[2], child->m_matrices[3]));
        child->Update();
        child->UpdateRecursive();
    }
}

void TankAsmPart::Render(int pass)
{
    if (pass == 0 && m_model)
        m_model->Render(m_matrices[0]);
}

void TankAsmPart::PrepareModel(bool withChildren)
{
    m_prepared = m_model != nullptr;
    if (withChildren)
        for (TankAsmPart* child : m_children)
            child->PrepareModel(true);
}

void TankAsmPart::RefreshModel(bool withChildren)
{
    if (withChildren)
        for (TankAsmPart* child : m_children)
            child->RefreshModel(true);
}

TankAsmPart::Bounds TankAsmPart::GetModelBounds() const
{
    if (!m_model)
        return {};
    return {(m_model->boundsMin + m_model->boundsMax) * 0.5f, (m_model->boundsMax - m_model->boundsMin) * 0.5f};
}

TankAsmPart::Bounds TankAsmPart::GetShapeTransform()
{
    if (!m_shape)
        return GetModelBounds();
    const PhysicsShape::LocalBounds& b = m_shape->GetLocalBounds();
    return {b.centre, b.halfExtents};
}

PhysicsShape* TankAsmPart::CreateCollisionShape()
{
    if (!m_shape && m_hasConfig && m_model)
        m_shape = PhysicsShape::CreateConvexHullFromModel(m_model, kTankCollisionMeshPrefix);
    return m_shape;
}

bool TankAsmPart::HandleEvent(int event, void* argument)
{
    if (event != kTankAsmEventRoadWheels || m_kind != TankAsmPartKind::Tracks || !argument)
        return false;
    Array<AsmMesh*>& out = *static_cast<Array<AsmMesh*>*>(argument);
    for (AsmMesh* node : m_roadWheels)
        out.Add(node);
    return true;
}
