/*
 * Builds the static collision body of a rail from its definition's track and leaves updating the
 * track and drawing it to that definition.
 */
#include "SDK/GameObjects/RailObject.h"

#include "SDK/GameMap/Script/defs/RailDef.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"

RailObject::RailObject(RailDef* def) : GameObject(def), m_rail(def) {}

void RailObject::Update()
{
    GameObject::Update();
    if (m_rail)
        m_rail->Update();
}

void RailObject::Render(int pass)
{
    if (m_rail && pass == 1)
        m_rail->DrawRail();
}

void RailObject::Init()
{
    GameObject::Init();
    SetInvulnerable(true);
}

void RailObject::CreatePhysics()
{
    GameObject::CreatePhysics();
    m_meshCount = 0;
    if (!m_rail)
        return;
    // Brings the track up to date first, because the section count, vertices and indices used
    // below are read from it.
    m_rail->Update();
    const int sections = m_rail->GetSectionCount();
    if (sections <= 0)
        return;
    PhysicsShape* compound = PhysicsShape::CreateCompound();
    if (!compound)
        return;
    const float* vertices = &m_rail->GetVertices()->position.x;
    // A section has 6 triangles, so 18 indices. 70 sections give meshes of 32, 32 and 6 sections,
    // starting at indices 0, 576 and 1152.
    for (int first = 0; first < sections; first += kSectionsPerMesh)
    {
        const int count = sections - first < kSectionsPerMesh ? sections - first : kSectionsPerMesh;
        PhysicsShape* mesh = PhysicsShape::CreateTriangleMesh(
            vertices, int(sizeof(VertexPosTex)), m_rail->GetCollisionIndices() + 18 * first, count * 6);
        if (mesh && compound->AddChild(mesh, Matrix()))
            ++m_meshCount;
        else
            delete mesh;
    }
    m_shape = compound;
    m_body = new PhysicsBody(0.0f, Matrix(), compound, kBodyGroup, kBodyMask, false);
    m_body->SetCollisionObject(this);
}
