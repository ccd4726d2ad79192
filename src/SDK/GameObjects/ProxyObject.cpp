/*
 * Passes updating and drawing through to a definition that does both itself, and gives a terrain
 * mesh a static body and constant full detail.
 */
#include "SDK/GameObjects/ProxyObject.h"

#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

Model* ProxyObject::TerrainMeshModel() const
{
    // By name: terrain meshes are defined by the game layer.
    if (!m_def || !m_def->IsKindOfName("TerrainMeshDef"))
        return nullptr;
    return m_def->model;
}

void ProxyObject::UpdateVisibility()
{
    // The base may choose another detail level, so the override has to come after it.
    GameObject::UpdateVisibility();
    if (TerrainMeshModel())
        m_lodLevel = 0;
}

void ProxyObject::Update()
{
    if (forwardUpdate && m_def)
        m_def->Update();
}

void ProxyObject::Render(int pass)
{
    if (forwardRender && m_def)
        m_def->RenderEditor(pass);
}

void ProxyObject::CreatePhysics()
{
    GameObject::CreatePhysics();
    Model* model = TerrainMeshModel();
    if (!model || !model->meshes || model->meshCount == 0)
        return;
    PhysicsShape* shape = PhysicsShape::CreateFromMesh(&model->meshes[0]);
    if (!shape)
        return;
    PhysicsBody* body = new PhysicsBody(0.0f, m_transform, shape, kBodyGroup, kBodyMask, false);
    // With a threshold of zero Bullet solves contact points that touch or overlap, not those still
    // slightly apart.
    body->GetRigidBody()->setContactProcessingThreshold(0.0f);
    body->SetCollisionObject(this);
    m_shape = shape;
    m_body = body;
}
