/*
 * Lays static collision bodies over a generated tunnel, each covering a run of consecutive mesh
 * sections. CreatePhysics rebuilds the chunk list from the definition's mesh, and the two world
 * methods then move the chunks in and out along with whatever the base object holds. The chunk
 * list is the shared state: every entry owns its body and, through it, a shape.
 */
#include "SDK/GameObjects/TubeObject.h"

#include "SDK/GameMap/Script/defs/TunnelDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Physics/PhysicsWorld.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

TubeObject::TubeObject(TunnelDef* def) : GameObject(def), m_source(def) {}

TubeObject::~TubeObject()
{
    RemoveFromPhysicsWorld(nullptr);
    FreeChunks();
}

void TubeObject::FreeChunks()
{
    for (PhysicsBody* body : m_chunks)
    {
        if (!body)
            continue;
        // The body leaves its world before it dies, and its shape is fetched first because only
        // the body knows it.
        body->RemoveFromWorld();
        PhysicsShape* shape = body->GetShape();
        delete body;
        delete shape;
    }
    m_chunks.Clear();
}

void TubeObject::Render(int pass)
{
    if (m_source)
        m_source->RenderEditor(pass);
}

void TubeObject::AddToPhysicsWorld(PhysicsWorld* world)
{
    const bool wasIn = IsInPhysicsWorld();
    GameObject::AddToPhysicsWorld(world);
    // Chunks go in only when the base call changed the state from outside to inside, so a repeated
    // call adds nothing.
    if (wasIn || !IsInPhysicsWorld())
        return;
    GameMode* mode = world ? nullptr : GetCurrentGameMode();
    PhysicsWorld* into = world ? world : (mode ? mode->GetPhysicsWorld() : nullptr);
    for (PhysicsBody* body : m_chunks)
        if (into && body && !body->GetWorld())
            into->AddBody(body);
}

void TubeObject::RemoveFromPhysicsWorld(PhysicsWorld* world)
{
    GameObject::RemoveFromPhysicsWorld(world);
    for (PhysicsBody* body : m_chunks)
        if (body)
            body->RemoveFromWorld();
}

void TubeObject::CreatePhysics()
{
    GameObject::CreatePhysics();
    FreeChunks();
    if (!m_source)
        return;
    m_source->Update();
    const TunnelMesh& mesh = m_source->GetMesh();
    const int sections = mesh.GetSectionCount();
    const int perSection = mesh.GetCollisionTrianglesPerSection();
    if (sections <= 0 || perSection <= 0)
        return;
    const float* vertices = &mesh.GetVertices()->position.x;
    for (int first = 0; first < sections; first += kSectionsPerChunk)
    {
        const int count = sections - first < kSectionsPerChunk ? sections - first : kSectionsPerChunk;
        // All chunks share the whole vertex array and differ only in their index range. With 70
        // sections the counts are 32, 32 and 6; at 10 triangles a section the second chunk starts
        // at index 960.
        PhysicsShape* shape = PhysicsShape::CreateTriangleMesh(
            vertices, int(sizeof(TunnelVertex)), mesh.GetCollisionIndices() + 3 * perSection * first, count * perSection);
        if (!shape)
            continue;
        PhysicsBody* body = new PhysicsBody(0.0f, Matrix(), shape, kBodyGroup, kBodyMask, false);
        if (btRigidBody* rigid = body->GetRigidBody())
            rigid->setContactProcessingThreshold(0.0f);
        body->SetCollisionObject(this);
        m_chunks.Add(body);
    }
}
