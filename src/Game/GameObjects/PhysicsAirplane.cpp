/*
 * Gives an airplane a kinematic body that shows up in contact detection but takes no contact
 * response. The constructor turns the shared collision mesh into a hull, or falls back to a
 * sphere, and builds the body on it; the owner then adds that body to a world. Each new pose goes
 * in through the body's motion state.
 */
#include "Game/GameObjects/PhysicsAirplane.h"

#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <btBulletDynamicsCommon.h>

namespace
{
PhysicsShape* SharedAirplaneHull()
{
    Model* model = LoadModel(kAirplaneCollisionModel);
    if (!model)
        return nullptr;
    // Without a device (a server, the headless tests) there is no GL to make buffers with; the hull needs
    // only the source data.
    if (Graphics::GetInstance())
        model->CreateBuffers();
    Mesh* mesh = model->FindMesh(kAirplaneCollisionMesh);
    if (!mesh)
        return nullptr;
    // Must run before the vertex pointer and count are tested: the hull is built from the source
    // data.
    model->RestoreSourceData();
    if (!mesh->vertices || mesh->vertexCount == 0)
        return nullptr;
    return PhysicsShape::CreateConvexHull(static_cast<const float*>(mesh->vertices), int(mesh->vertexCount),
                                          int(GetVertexTypeStride(mesh->vertexType)));
}
} // namespace

PhysicsAirplane::PhysicsAirplane(float mass, const Matrix& transform, Model* airplaneModel)
{
    m_shape = SharedAirplaneHull();
    // A bounds radius of 8 gives a sphere of radius 4; without a model the radius is 0.5.
    if (!m_shape)
        m_shape = PhysicsShape::CreateSphere(airplaneModel ? 0.5f * airplaneModel->boundsRadius : 0.5f);
    m_shapes.Add(m_shape);

    m_body = new PhysicsBody(mass, transform, m_shape, kAirplaneGroup, kAirplaneMask, true);
    m_body->SetCollisionFlags(m_body->GetCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    m_body->GetRigidBody()->setContactProcessingThreshold(0.0f);
}

PhysicsAirplane::~PhysicsAirplane()
{
    // The world must let go of the body before shape and body are freed.
    if (m_body && m_body->GetWorld())
        m_body->GetWorld()->RemoveBody(m_body);
    delete m_shape;
    m_shape = nullptr;
    delete m_body;
    m_body = nullptr;
    m_shapes.Clear();
}

void PhysicsAirplane::SetTransform(const Matrix& transform)
{
    m_body->SetMotionStateTransform(transform);
}
