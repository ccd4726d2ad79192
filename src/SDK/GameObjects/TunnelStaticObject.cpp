/*
 * Gives a tunnel its bodies, mouth triggers and drawing from one of two sources, chosen in
 * CreatePhysics: a definition that generates the surface, or named meshes in a model. From then on
 * m_tunnel, set only for the generated kind, steers visibility and drawing. A contact runs from
 * OnCollisionBegin through GetTriggerKind to ApplyTrigger, which edits the terrain bit in the
 * touching body's mask; shots ask through ShotTriggerKind and change their own mask. CreateModel
 * has to come before CreatePhysics, because a modelled piece looks up its meshes in m_model.
 */
#include "SDK/GameObjects/TunnelStaticObject.h"

#include "SDK/GameMap/Script/defs/TunnelDef.h"
#include "SDK/GameMap/Script/defs/TunnelStaticDef.h"
#include "SDK/Graphics/BufferObject/BufferObject.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Graphics/VertexBufferType.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Physics/PhysicsWorld.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

namespace tunnel_object
{
// A body that reports contacts and pushes nothing.
void MakeSensor(PhysicsBody* body)
{
    // The flag is added to those already set, so the body stays static; Bullet still detects its
    // contacts but solves no forces for them.
    body->SetCollisionFlags(body->GetCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
}

// Fewer than three indices cannot form a triangle, so such a mesh counts as absent.
bool HasTriangles(const Mesh* mesh) { return mesh && mesh->indices && mesh->indexCount >= 3; }
} // namespace tunnel_object

TunnelStaticObject::TunnelStaticObject(TunnelStaticDef* def) : GameObject(def) {}

void TunnelStaticObject::Init()
{
    GameObject::Init();
    // These pointers are dropped without deleting: the meshes belong to the model, and the
    // triggers are also held in m_extraBodies.
    m_tunnel = nullptr;
    m_generated = nullptr;
    m_renderMesh = nullptr;
    m_stencilMesh = nullptr;
    m_entryMesh = nullptr;
    m_exitMesh = nullptr;
    m_entryTrigger = nullptr;
    m_exitTrigger = nullptr;
    m_chunkCount = 0;
}

void TunnelStaticObject::CreateModel()
{
    ObjectDef* def = GetDefinition();
    // The model is the definition's own pointer, not a copy. Without one, CreatePhysics finds no
    // meshes and builds none of the modelled bodies.
    m_model = def ? def->model : nullptr;
    m_objectModel = nullptr;
    if (m_model)
        m_model->LoadTextures(FilterTrilinear, WrapRepeat);
}

// Builds a mouth trigger from a model mesh, placed by the object's transform. A null result simply
// means that this mouth switches nothing.
PhysicsBody* TunnelStaticObject::MakeTrigger(const Mesh* mesh)
{
    if (!tunnel_object::HasTriangles(mesh))
        return nullptr;
    PhysicsShape* shape = PhysicsShape::CreateFromMesh(const_cast<Mesh*>(mesh));
    if (!shape)
        return nullptr;
    PhysicsBody* body = new PhysicsBody(0.0f, m_transform, shape, kTriggerGroup, kTriggerMask, false);
    tunnel_object::MakeSensor(body);
    body->SetCollisionObject(this);
    // The collision object tells ShotTriggerKind whose body was hit; the listener is what a
    // trigger has beyond the other bodies made here, as it must react to contacts.
    body->SetCollisionListener(this);
    m_extraBodies.Add(body);
    return body;
}

// The counterpart of MakeTrigger for a generated tunnel. The cap points are already in world
// coordinates, so the body gets an identity matrix. An empty cap has no indices and yields no
// trigger.
PhysicsBody* TunnelStaticObject::MakeCapTrigger(const void* points, int pointCount, const uint16_t* indices,
                                                int indexCount)
{
    if (!points || !indices || indexCount < 3)
        return nullptr;
    PhysicsShape* shape =
        PhysicsShape::CreateFromIndexedVertices(points, int(sizeof(Vector3)), indices, indexCount, pointCount);
    if (!shape)
        return nullptr;
    PhysicsBody* body = new PhysicsBody(0.0f, Matrix(), shape, kTriggerGroup, kTriggerMask, false);
    tunnel_object::MakeSensor(body);
    body->SetCollisionObject(this);
    body->SetCollisionListener(this);
    m_extraBodies.Add(body);
    return body;
}

void TunnelStaticObject::CreatePhysics()
{
    GameObject::CreatePhysics();
    m_entryTrigger = nullptr;
    m_exitTrigger = nullptr;
    m_chunkCount = 0;
    ObjectDef* def = GetDefinition();
    // The cast gives null for a definition that is not a TunnelDef, which selects the modelled
    // branch further down.
    m_tunnel = def ? RCast<TunnelDef>(def) : nullptr;
    if (m_tunnel)
    {
        // The definition is updated before its mesh and caps are read, so the bodies are built
        // from its result.
        m_tunnel->Update();
        const TunnelMesh& mesh = m_tunnel->GetMesh();
        m_generated = &mesh;
        // The generated vertices are world coordinates. The object's own placement is reset to
        // identity, as applying it too would shift the tunnel a second time.
        m_transform = Matrix();
        m_position = Vector3();
        const int sections = mesh.GetSectionCount();
        const int perSection = mesh.GetCollisionTrianglesPerSection();
        if (sections > 0 && perSection > 0)
        {
            PhysicsShape* compound = PhysicsShape::CreateCompound();
            const float* vertices = &mesh.GetVertices()->position.x;
            // With 100 sections the chunks hold 32, 32, 32 and 4, so m_chunkCount can reach 4.
            // Each chunk's indices begin 3 * perSection * first entries into the shared index
            // array. Without a compound the loop does not run at all.
            for (int first = 0; compound && first < sections; first += kSectionsPerChunk)
            {
                const int count = sections - first < kSectionsPerChunk ? sections - first : kSectionsPerChunk;
                PhysicsShape* chunk =
                    PhysicsShape::CreateTriangleMesh(vertices, int(sizeof(TunnelVertex)),
                                                     mesh.GetCollisionIndices() + 3 * perSection * first,
                                                     count * perSection);
                // A chunk the compound accepts is left to it; a refused one is deleted here.
                // Deleting a null chunk does nothing.
                if (chunk && compound->AddChild(chunk, Matrix()))
                    ++m_chunkCount;
                else
                    delete chunk;
            }
            if (compound)
            {
                m_shape = compound;
                m_body = new PhysicsBody(0.0f, Matrix(), compound, kBodyGroup, kBodyMask, false);
                // With a threshold of 0 Bullet's solver skips contact points whose shapes are
                // still apart, so a body near a seam between triangles is not pushed before it
                // touches.
                if (btRigidBody* rigid = m_body->GetRigidBody())
                    rigid->setContactProcessingThreshold(0.0f);
                m_body->SetCollisionObject(this);
            }
        }
        const TunnelCapMeshes& caps = m_tunnel->GetCaps();
        m_entryTrigger = MakeCapTrigger(caps.colStart.data(), int(caps.colStart.size()), caps.colStartIndices.data(),
                                        int(caps.colStartIndices.size()));
        m_exitTrigger = MakeCapTrigger(caps.colEnd.data(), int(caps.colEnd.size()), caps.colEndIndices.data(),
                                       int(caps.colEndIndices.size()));
        return;
    }

    m_generated = nullptr;
    m_renderMesh = m_model ? m_model->FindMesh("render") : nullptr;
    m_stencilMesh = m_model ? m_model->FindMesh("stencil") : nullptr;
    m_entryMesh = m_model ? m_model->FindMesh("col_start") : nullptr;
    m_exitMesh = m_model ? m_model->FindMesh("col_end") : nullptr;
    // The mesh name is spelled with one "l" and has to match the model exactly. This body gets no
    // listener, and GetTriggerKind answers none for it.
    if (Mesh* inner = m_model ? m_model->FindMesh("colision") : nullptr)
    {
        if (PhysicsShape* shape = PhysicsShape::CreateFromMesh(inner))
        {
            m_secondBody = new PhysicsBody(0.0f, m_transform, shape, kInnerGroup, kInnerMask, false);
            tunnel_object::MakeSensor(m_secondBody);
            m_secondBody->SetCollisionObject(this);
        }
    }
    // Without a "render" mesh the piece has no main body (and no inside to draw).
    if (tunnel_object::HasTriangles(m_renderMesh))
    {
        if (PhysicsShape* shape = PhysicsShape::CreateFromMesh(m_renderMesh))
        {
            m_shape = shape;
            m_body = new PhysicsBody(0.0f, m_transform, shape, kBodyGroup, kBodyMask, false);
            m_body->SetCollisionObject(this);
        }
    }
    m_entryTrigger = MakeTrigger(m_entryMesh);
    m_exitTrigger = MakeTrigger(m_exitMesh);
}

ShotTunnels::TriggerKind TunnelStaticObject::GetTriggerKind(const CollisionBody* body) const
{
    // A mouth without a trigger is stored as null, so a null body has to be turned away first or
    // it would match that mouth.
    if (!body)
        return ShotTunnels::TRIGGER_NONE;
    if (body == m_entryTrigger)
        return ShotTunnels::TRIGGER_START;
    if (body == m_exitTrigger)
        return ShotTunnels::TRIGGER_END;
    return ShotTunnels::TRIGGER_NONE;
}

// Setting the bit is idempotent: a body that already has the wanted mask is left alone. This
// matters because the end of a contact calls the same code as its beginning. If the terrain bit
// were 0x0004, the exit would turn 0x00FF into 0x00FB, a second touch would change nothing, and
// the entry would restore 0x00FF.
void TunnelStaticObject::ApplyTrigger(ShotTunnels::TriggerKind kind, PhysicsBody* body)
{
    if (!body || kind == ShotTunnels::TRIGGER_NONE)
        return;
    const uint16_t mask = body->GetCollisionMask();
    const bool hasTerrain = (mask & kTerrainGroup) != 0;
    uint16_t wanted = mask;
    if (kind == ShotTunnels::TRIGGER_START && !hasTerrain)
        wanted = uint16_t(mask | kTerrainGroup);
    else if (kind == ShotTunnels::TRIGGER_END && hasTerrain)
        wanted = uint16_t(mask & ~kTerrainGroup);
    if (wanted == mask)
        return;
    if (PhysicsWorld* world = body->GetWorld())
        world->SetBodyMask(body, wanted);
    else
        body->SetCollisionMaskValue(wanted);
}

// Null at any stage, or an object that is not a tunnel, ends in TRIGGER_NONE, so callers can pass
// a ray's result unchecked.
ShotTunnels::TriggerKind TunnelStaticObject::ShotTriggerKind(CollisionObject* object, CollisionBody* body)
{
    GameObject* owner = object ? object->AsGameObject() : nullptr;
    TunnelStaticObject* tunnel = owner ? owner->AsTunnelStatic() : nullptr;
    return tunnel ? tunnel->GetTriggerKind(body) : ShotTunnels::TRIGGER_NONE;
}

void TunnelStaticObject::OnCollisionBegin(PhysicsCollisionInfo& info)
{
    // Only body A is compared with the triggers, so the tunnel's own body has to be the A side of
    // the info.
    const ShotTunnels::TriggerKind kind = GetTriggerKind(info.GetBodyA());
    CollisionBody* other = info.GetBodyB();
    if (kind == ShotTunnels::TRIGGER_NONE || !other)
        return;
    GameObject* object = other->AsGameObject();
    // Bodies without a game object keep their mask, and so do the tunnel's own.
    if (!object || object == this)
        return;
    ApplyTrigger(kind, other->GetPhysicsBody());
}

void TunnelStaticObject::UpdateVisibility()
{
    // The generated surface spans the whole path: its position says nothing about how far it is.
    if (m_tunnel)
        m_lodLevel = 0;
    else
        GameObject::UpdateVisibility();
}

void TunnelStaticObject::Render(int pass)
{
    // A modelled piece draws nothing here; its inside comes from DrawInterior alone.
    if (m_tunnel && (pass == 0 || pass == 1))
        m_tunnel->RenderEditor(pass);
}

void TunnelStaticObject::DrawStencil()
{
    Graphics* device = Graphics::GetInstance();
    if (!device)
        return;
    if (m_tunnel)
    {
        const TunnelCapMeshes& caps = m_tunnel->GetCaps();
        if (caps.stencilIndices.empty())
            return;
        // The cap arrays are drawn straight from memory, so the default buffers replace whichever
        // were current. The points are world coordinates, hence the identity matrix.
        device->SetCurrentBuffer(BufferObject::DefaultVertex);
        device->SetCurrentBuffer(BufferObject::DefaultIndex);
        device->DrawIndexedWithTransform(VertexBufferType::Pos, DRAW_TRIANGLES, caps.stencil.data(),
                                         caps.stencilIndices.data(), int32_t(caps.stencilIndices.size()), Matrix());
        return;
    }
    if (!tunnel_object::HasTriangles(m_stencilMesh))
        return;
    Matrix local;
    m_stencilMesh->GetModelMatrix(local);
    // The mesh's own matrix within the model applies first, then the object's world transform.
    m_stencilMesh->Draw(Matrix::Multiply(local, m_transform));
}

void TunnelStaticObject::DrawInterior()
{
    if (m_tunnel)
    {
        m_tunnel->RenderEditor(1);
        return;
    }
    Graphics* device = Graphics::GetInstance();
    if (!device || !tunnel_object::HasTriangles(m_renderMesh))
        return;
    // A mesh without a material sets a null texture rather than keeping the one from an earlier
    // draw.
    device->SetPendingTexture(0, m_renderMesh->material ? m_renderMesh->GetTexture() : nullptr);
    Matrix local;
    m_renderMesh->GetModelMatrix(local);
    m_renderMesh->DrawWithProgram(Matrix::Multiply(local, m_transform));
}
