/*
 * Breaks a prop's mesh into five pieces with four randomly tilted planes and drops them as physics
 * bodies until their time is up or all have fallen away. The constructor cuts the mesh, centres
 * each piece on its own box and uploads them into one shared pair of buffers. Launch gives the
 * pieces bodies, and Update copies the body transforms back to where both draw passes read them.
 * Visuals register themselves in one global list, and the free functions delete from it, so each
 * must be made with new.
 */
#include "SDK/GFX/GameObjectGibs.h"

#include "SDK/GFX/EffectWorld.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/Graphics/BufferObject/BufferObject.h"
#include "SDK/Graphics/BufferObject/BufferObjectOGL.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/GpuProgram/GpuProgram.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Graphics/VertexBufferType.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/math/Frustum.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/MeshSplit.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cmath>
#include <cstring>

namespace objectgibs_detail
{
constexpr float kPi = 3.14159265358979f;
constexpr float kFallenDepth = 5.0f; // world units below the height grid that count as gone

Array<GameObjectDeathVisualBF*>& Visuals()
{
    static Array<GameObjectDeathVisualBF*> list;
    return list;
}
Array<GameObjectDeathVisualBF::GameObjectCollapsedMeshes>& CollapsedCache()
{
    static Array<GameObjectDeathVisualBF::GameObjectCollapsedMeshes> cache;
    return cache;
}

// Starts a named particle effect pointing up at p; a configuration that is missing skips the effect.
PSystem* SpawnUp(const char* name, const Vector3& p)
{
    PConfig* config = PCfgMgr::GetConfig(name);
    if (!config)
        return nullptr;
    auto* system = new PSystem(config, Vector3(0.0f, 1.0f, 0.0f));
    system->SetPosition(p.x, p.y, p.z);
    return system;
}

// The plane with the normal of yaw and pitch (negated third column of the rotation) through p.
SplitPlane PlaneThrough(float yaw, float pitch, const Vector3& p)
{
    // Yaw pi/2 and pitch 0 give the normal (-1, 0, 0); through a point at x = 3 the distance is
    // then -3. Pitch pi/2 gives (0, 1, 0).
    Vector3 n(-std::cos(pitch) * std::sin(yaw), std::sin(pitch), -std::cos(pitch) * std::cos(yaw));
    n.Normalize();
    SplitPlane plane;
    plane.normal = n;
    plane.distance = Vector3::Dot(n, p);
    return plane;
}
} // namespace objectgibs_detail

using namespace objectgibs_detail;

const Array<GameObjectDeathVisualBF*>& GetObjectGibs() { return Visuals(); }
const Array<GameObjectDeathVisualBF::GameObjectCollapsedMeshes>& GetCollapsedMeshCache() { return CollapsedCache(); }

// Takes position and normal from the first 24 bytes of each source vertex and the uv from its
// layout's offset, so every accepted layout ends up as the same 32-byte vertex. Each failure
// returns before either array is resized, leaving the caller's arrays as they were.
bool GameObjectDeathVisualBF::AppendMeshGeometry(const Mesh& mesh, Array<VertexPosNormalTex>& vertices,
                                                 Array<uint16_t>& indices)
{
    const int layout = mesh.vertexType;
    // Where the uv pair sits in each vertex: layouts 22 and 27 carry a tangent before it.
    int uvOffset = -1;
    if (layout == 3 || layout == 21)
        uvOffset = 24;
    else if (layout == 22 || layout == 27)
        uvOffset = 48;
    if (uvOffset < 0)
    {
        KV_ASSERT_MSG(false, "Expression: 0");
        return false;
    }
    const uint8_t* source = static_cast<const uint8_t*>(mesh.GetVertexData());
    if (!source || !mesh.indices)
        return false;
    const uint32_t stride = GetVertexTypeStride(mesh.vertexType);
    const int first = vertices.Length();
    vertices.SetSize(first + static_cast<int>(mesh.vertexCount));
    for (uint32_t i = 0; i < mesh.vertexCount; ++i)
    {
        VertexPosNormalTex& v = vertices[first + static_cast<int>(i)];
        const uint8_t* in = source + size_t(i) * stride;
        std::memcpy(&v.x, in, 24);
        std::memcpy(&v.u, in + uvOffset, 8);
    }
    const int firstIndex = indices.Length();
    indices.SetSize(firstIndex + static_cast<int>(mesh.indexCount));
    std::memcpy(indices.begin() + firstIndex, mesh.indices, size_t(mesh.indexCount) * 2);
    return true;
}

// The order of steps matters: SplitMesh fills the pieces and resets their transforms,
// ComputeBounds moves the vertices to the piece centre, and only then can CreateBuffers upload
// them.
GameObjectDeathVisualBF::GameObjectDeathVisualBF(const Mesh& mesh)
{
    Visuals().Add(this);
    Array<VertexPosNormalTex> vertices;
    Array<uint16_t> indices;
    AppendMeshGeometry(mesh, vertices, indices);
    const Vector3 half = (mesh.boundsMax - mesh.boundsMin) * 0.5f;
    SplitMesh(vertices, indices, mesh.boundsCentre, half);
    for (BrokenPart& part : m_parts)
        part.ComputeBounds();
    CreateBuffers();
}

GameObjectDeathVisualBF::~GameObjectDeathVisualBF()
{
    Release();
    Visuals().Remove(this);
}

// Cuts one slice after another off the mesh: each pass stores a finished piece and hands the rest
// to the next, so four passes give five pieces. The normals point towards the material still to be
// cut, which is why the positive side carries on. A slice may come out empty, and later steps
// check for that.
void GameObjectDeathVisualBF::SplitMesh(const Array<VertexPosNormalTex>& vertices, const Array<uint16_t>& indices,
                                        const Vector3& c, const Vector3& h)
{
    // These are half extents, so a prop more than 4 units tall is cut into layers from the bottom
    // up. For lower ones the longer ground axis decides, unless a kind forces the choice.
    const bool horizontal = h.y > 2.0f || debrisKind == 4 || debrisKind == 8;
    const bool alongZ = !horizontal && (h.x < h.z || objectKind == 4);
    Array<VertexPosNormalTex> restVertices = vertices;
    Array<uint16_t> restIndices = indices;
    Array<VertexPosNormalTex> positiveVertices;
    Array<uint16_t> positiveIndices;
    for (int k = 1; k <= 4; ++k)
    {
        SplitPlane plane;
        if (horizontal)
        {
            // Heights count up from model y 0, not from the box centre. With h.y = 5 the step is
            // 2, and a random factor of 1 puts the cuts at 2, 4, 6 and 8.
            const float s = 2.0f * h.y / 5.0f;
            const float y = (0.8f + 0.4f * RandomUnit()) * float(k) * s;
            const float t1 = RandomSigned();
            const float t2 = RandomSigned();
            // A pitch of pi/2 points the normal straight up; the random terms lean it, by 22.5
            // degrees (pi/8) for a value of 1.
            plane = PlaneThrough(t1 * kPi / 8.0f, kPi / 2.0f + t2 * kPi / 8.0f, Vector3(0.0f, y, 0.0f));
        }
        else if (alongZ)
        {
            const float s = 2.0f * h.z / 5.0f;
            const float z = c.z + h.z - (0.8f + 0.4f * RandomUnit()) * float(k) * s;
            plane = PlaneThrough(RandomSigned() * kPi / 8.0f, 0.0f, Vector3(0.0f, 0.0f, z));
        }
        else
        {
            // Evenly spaced, with only the tilt random: c.x = 0 and h.x = 5 give cuts at x = 3, 1,
            // -1 and -3.
            const float x = c.x + h.x - float(k) * (2.0f * h.x / 5.0f);
            plane = PlaneThrough(kPi / 2.0f, RandomSigned() * kPi / 8.0f, Vector3(x, 0.0f, 0.0f));
        }
        BrokenPart& piece = m_parts[k - 1];
        SplitMeshByPlane(restVertices, restIndices, plane, positiveVertices, positiveIndices, piece.vertices,
                         piece.indices);
        restVertices = positiveVertices;
        restIndices = positiveIndices;
    }
    m_parts[4].vertices = restVertices;
    m_parts[4].indices = restIndices;
    // ComputeBounds adds the piece centre to this transform, so it has to start as the identity.
    for (BrokenPart& part : m_parts)
        part.transform = Matrix();
}

// Finds the box of the vertices that the indices use, then shifts all vertices so that its centre
// becomes the origin. Vertices from x = 2 to 6 give centre 4 and half extent 2, and end up from -2
// to 2. Run it once per split: a second pass would find centre 0, and Start would then place the
// piece at the prop's origin.
void GameObjectDeathVisualBF::BrokenPart::ComputeBounds()
{
    Vector3 low(1e37f, 1e37f, 1e37f), high(-1e37f, -1e37f, -1e37f);
    bool any = false;
    for (uint16_t index : indices)
    {
        if (index >= vertices.Length())
            continue;
        const VertexPosNormalTex& v = vertices[index];
        low = Vector3(std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z));
        high = Vector3(std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z));
        any = true;
    }
    if (!any)
        return;
    centre = (low + high) * 0.5f;
    halfExtents = (high - low) * 0.5f;
    radius = halfExtents.Length();
    transform.SetTranslation(transform.GetTranslation() + centre);
    for (VertexPosNormalTex& v : vertices)
    {
        v.x -= centre.x;
        v.y -= centre.y;
        v.z -= centre.z;
    }
}

// Packs the drawable pieces into one vertex and one index buffer, shifting each index by the
// vertices stored before it, so baseVertex stays 0. If the first piece has 40 vertices and 9
// indices, the second starts at index byte 20 and its index 0 is stored as 40.
void GameObjectDeathVisualBF::CreateBuffers()
{
    uint32_t vertexTotal = 0, indexSlots = 0;
    for (const BrokenPart& part : m_parts)
        if (part.vertices.Length() && part.indices.Length())
        {
            vertexTotal += uint32_t(part.vertices.Length());
            // Rounded up to an even count, so each piece's 16-bit indices start on a multiple of 4
            // bytes.
            indexSlots += (uint32_t(part.indices.Length()) + 1u) & ~1u;
        }
    // Rebased 16-bit indices cannot address more vertices than this; such pieces are simulated, not drawn.
    if (!vertexTotal || !indexSlots || vertexTotal > 65535u || !Graphics::GetInstance())
        return;
    m_vertexBuffer = CreateVertexBuffer("Broken Part", vertexTotal * 32, false);
    m_indexBuffer = CreateIndexBuffer("Broken Part", indexSlots * 2, false);
    uint8_t* v = static_cast<uint8_t*>(m_vertexBuffer->MapNext());
    uint8_t* i = static_cast<uint8_t*>(m_indexBuffer->MapNext());
    uint32_t vertexPos = 0, indexPos = 0;
    for (BrokenPart& part : m_parts)
    {
        if (!part.vertices.Length() || !part.indices.Length())
            continue;
        if (v)
            std::memcpy(v + size_t(vertexPos) * 32, part.vertices.begin(), size_t(part.vertices.Length()) * 32);
        part.baseVertex = 0;
        part.firstIndex = static_cast<int>(indexPos);
        if (i)
            for (int k = 0; k < part.indices.Length(); ++k)
            {
                const uint16_t value = static_cast<uint16_t>(part.indices[k] + vertexPos);
                std::memcpy(i + indexPos + size_t(k) * 2, &value, 2);
            }
        indexPos += ((uint32_t(part.indices.Length()) + 1u) & ~1u) * 2;
        vertexPos += uint32_t(part.vertices.Length());
    }
    if (v)
        m_vertexBuffer->Unmap();
    if (i)
        m_indexBuffer->Unmap();
}

// Start reads m_world, so it is set first. Until the state leaves STATE_BUILT, Update and Render
// return at once.
void GameObjectDeathVisualBF::Launch(const Matrix& world)
{
    m_world = world;
    Start();
    m_state = STATE_RUNNING;
}

// Puts each non-empty piece back at its place in the prop and gives it dust, a box body and a
// push. If the shape cannot be made, the piece keeps its dust but gets no body.
void GameObjectDeathVisualBF::Start()
{
    m_elapsed = 0.0f;
    PhysicsWorld* physics = GetEffectPhysicsWorld();
    for (BrokenPart& part : m_parts)
    {
        if (!part.indices.Length())
            continue;
        Matrix local;
        local.InitTranslationV(part.centre);
        part.transform = local;
        const Matrix pieceWorld = Matrix::Multiply(m_world, local);
        const Vector3 p = pieceWorld.GetTranslation();

        PSystem* dust = nullptr;
        // Only the default dust is scaled. centre.y + halfExtents.y is the top of the piece above
        // the model origin, so centre 3 and half height 1 give a scale of 0.4.
        if (debrisKind == 5)
            dust = SpawnUp("env_debris_s.psc", p + part.halfExtents);
        else if (debrisKind == 2)
            dust = SpawnUp("env_debris_concrete.psc", p);
        else if ((dust = SpawnUp("env_dust_break.psc", p)) != nullptr)
            dust->SetSizeScale((part.halfExtents.y + part.centre.y) * 0.1f);
        if (dust)
            AddEffect(dust);

        // The body is the drawn piece's own box: half extents widened by the centre would reach far outside
        // the piece (and turn negative for pieces on the negative side of the prop).
        part.shape = PhysicsShape::CreateBox(part.halfExtents);
        if (!part.shape)
            continue;
        part.body = new PhysicsBody(0.1f, pieceWorld, part.shape, kBrokenPartGroup, kBrokenPartMask, false);
        part.body->SetFriction(200.0f);
        // Bullet puts resting bodies to sleep; this state keeps the piece simulated. A body whose
        // simulation is disabled stays that way.
        if (btRigidBody* rigid = part.body->GetRigidBody())
        {
            const int state = rigid->getActivationState();
            if (state != DISABLE_DEACTIVATION && state != DISABLE_SIMULATION)
                rigid->setActivationState(DISABLE_DEACTIVATION);
        }
        if (physics)
            physics->AddBody(part.body);

        if (debrisKind == 4)
            continue;
        Vector3 impulse;
        if (objectKind == 4)
            impulse = Vector3(RandomRange(-1.0f, 1.0f), RandomRange(0.0f, 1.0f), RandomRange(-1.0f, 1.0f));
        else if (part.halfExtents.y + part.halfExtents.z > 10.0f)
            impulse = Vector3(RandomRange(-5.0f, 5.0f), RandomRange(0.0f, 0.4f), RandomRange(-5.0f, 5.0f));
        else
            impulse = Vector3(RandomRange(-1.0f, 1.0f), RandomRange(0.0f, 0.4f), RandomRange(-1.0f, 1.0f));
        part.body->ApplyCentralImpulse(impulse);
        // The spin axis follows the push. A zero push leaves a zero axis and so no spin, which
        // avoids normalizing a zero vector.
        Vector3 axis = impulse;
        if (axis.LengthSquared() > 0.0f)
            axis.Normalize();
        part.body->ApplyTorqueImpulse(axis * RandomRange(0.01f, 0.3f));
    }
}

// The transform is copied even after landing, since the draw passes read it; the landing dust
// comes once per piece. With ground at 3, a piece lands below 3.1 and the dust starts at 3.2. A
// ground height of 0 can also mean no terrain, so no landing is detected there.
void GameObjectDeathVisualBF::UpdatePart(BrokenPart& part)
{
    if (part.body)
        part.body->GetTransform(part.transform);
    if (part.landed)
        return;
    const Vector3 p = part.transform.GetTranslation();
    const float g = GetEffectGroundHeight(p.x, p.z);
    if (p.y < g + 0.1f && g > 0.0001f)
    {
        part.landed = 1;
        if (PSystem* dust = SpawnUp("env_dust.psc", Vector3(p.x, g + 0.2f, p.z)))
        {
            dust->SetSizeScale((part.halfExtents.y + part.centre.y) * 0.3f);
            AddEffect(dust);
        }
    }
}

void GameObjectDeathVisualBF::Update(float dt)
{
    if (m_state == STATE_BUILT)
        return;
    // Counted anew on each call, so all pieces must be below the limit in the same update.
    int fallen = 0;
    if (m_state == STATE_RUNNING)
    {
        for (BrokenPart& part : m_parts)
        {
            UpdatePart(part);
            const Vector3 p = part.transform.GetTranslation();
            if (p.y < GetEffectGridHeight(p.x, p.z) - kFallenDepth)
                ++fallen;
        }
        // The bodies now supply piece transforms in world space, so the launch placement is no
        // longer needed.
        m_world = Matrix();
    }
    m_elapsed += dt;
    if (m_elapsed > kDeathVisualLifetime || fallen == kBrokenPartCount)
        m_state = STATE_FINISHED;
}

// Draws 32-byte vertices from the buffers currently bound, so the caller binds both first. The
// offsets into them are passed as pointers, the index one already in bytes. Without a
// textured-material program in the current set it draws nothing.
void DrawDefaultLitIndexed(int baseVertex, int firstIndexByte, int indexCount, const Matrix& transform)
{
    Graphics* device = Graphics::GetInstance();
    GraphicsExtensions* renderer = device ? device->renderer : nullptr;
    GpuProgram* program = renderer && renderer->currentSet ? renderer->currentSet->slots[PS_TEXTURED_MATERIAL] : nullptr;
    if (!program)
        return;
    renderer->UseProgram(program);
    device->SetObjectMatrix(transform, program);
    device->SetVertices(VertexBufferType::PosNormalTex, reinterpret_cast<const void*>(uintptr_t(baseVertex) * 32u));
    device->DrawIndexed16(MESH_PRIMITIVE_TRIANGLES, reinterpret_cast<const void*>(uintptr_t(firstIndexByte)),
                          indexCount);
}

void GameObjectDeathVisualBF::Render()
{
    Graphics* device = Graphics::GetInstance();
    if (!device || m_state == STATE_BUILT || !HasBuffers())
        return;
    if (m_texture)
        device->BindTexture(m_texture, 0);
    device->rasterizerState = RasterizerState::CullBack;
    device->blendState = BlendState::Opaque;
    device->depthState = DepthState::TestWriteLess;
    device->SetCurrentBuffer(m_vertexBuffer);
    device->SetCurrentBuffer(m_indexBuffer);
    for (const BrokenPart& part : m_parts)
        if (part.indices.Length() && part.vertices.Length())
            DrawDefaultLitIndexed(part.baseVertex, part.firstIndex, part.indices.Length(), part.transform);
}

void GameObjectDeathVisualBF::RenderShadow(const Frustum& frustum)
{
    Graphics* device = Graphics::GetInstance();
    GraphicsExtensions* renderer = device ? device->renderer : nullptr;
    GpuProgram* program = renderer ? renderer->shadowCasters[0] : nullptr;
    if (!program || !HasBuffers())
        return;
    device->SetCurrentBuffer(m_vertexBuffer);
    device->SetCurrentBuffer(m_indexBuffer);
    for (const BrokenPart& part : m_parts)
    {
        if (!part.indices.Length() || !part.vertices.Length())
            continue;
        const Vector3 centre = part.transform.GetTranslation();
        // Tests a sphere against the six planes; its radius is the half diagonal of the piece's
        // box, so it holds for any rotation. With radius 2, a plane value of -1.5 still draws the
        // piece and -3 skips it.
        bool inside = true;
        for (int k = 0; k < 6 && inside; ++k)
        {
            const Vector4& plane = frustum.GetPlane(k);
            inside = plane.x * centre.x + plane.y * centre.y + plane.z * centre.z + plane.w >= -part.radius;
        }
        if (!inside)
            continue;
        device->CommitCameraMatrices();
        device->ApplyStates();
        program->Use();
        device->SetObjectMatrix(part.transform, program);
        device->SetVertices(VertexBufferType::PosNormalTex, reinterpret_cast<const void*>(uintptr_t(part.baseVertex) * 32u));
        device->DrawIndexed16(MESH_PRIMITIVE_TRIANGLES, reinterpret_cast<const void*>(uintptr_t(part.firstIndex)),
                              part.indices.Length());
    }
}

void GameObjectDeathVisualBF::Release()
{
    delete m_vertexBuffer;
    delete m_indexBuffer;
    m_vertexBuffer = nullptr;
    m_indexBuffer = nullptr;
    for (BrokenPart& part : m_parts)
    {
        // The body leaves its world before it is deleted, and the shape goes after the body that
        // refers to it. Clearing the pointers lets Release run again without deleting twice.
        if (part.body)
        {
            // The world the body joined, whichever mode is current now (unloads run while another may be).
            if (PhysicsWorld* physics = part.body->GetWorld())
                physics->RemoveBody(part.body);
            delete part.body;
            part.body = nullptr;
        }
        delete part.shape;
        part.shape = nullptr;
    }
}

void UpdateObjectGibs()
{
    Array<GameObjectDeathVisualBF*>& list = Visuals();
    // At most one finished visual is deleted per call, because the deletion shifts the list under
    // the index. Others that have finished wait for later calls and are still drawn meanwhile.
    for (int i = 0; i < list.Length(); ++i)
        if (list[i]->GetState() == GameObjectDeathVisualBF::STATE_FINISHED)
        {
            // The destructor closes the gap, keeping the order.
            delete list[i];
            break;
        }
    for (GameObjectDeathVisualBF* visual : list)
        visual->Update(FrameTime);
}

void RenderObjectGibs()
{
    Graphics* device = Graphics::GetInstance();
    if (!device || Visuals().IsEmpty())
        return;
    // The pass draws with the scene camera if there is one, otherwise with the matrices already
    // set. States and both matrices are put back at the end for whatever draws next.
    const DeviceStateSnapshot saved = device->CaptureStates();
    const Matrix view = device->GetViewMatrix();
    const Matrix projection = device->GetProjectionMatrix();
    if (Scene* scene = GetScene(); scene && scene->camera)
    {
        device->SetViewMatrix(scene->camera->view);
        device->SetProjectionMatrix(scene->projection);
    }
    for (GameObjectDeathVisualBF* visual : Visuals())
        visual->Render();
    device->RestoreStates(saved);
    device->SetViewMatrix(view);
    device->SetProjectionMatrix(projection);
}

void RenderObjectGibsShadow(const Frustum& frustum)
{
    Graphics* device = Graphics::GetInstance();
    if (!device || Visuals().IsEmpty())
        return;
    // Unlike the colour pass, this one draws with the view and projection the caller has set, so
    // only the states need restoring.
    const DeviceStateSnapshot saved = device->CaptureStates();
    device->rasterizerState = RasterizerState::CullBack;
    device->blendState = BlendState::Opaque;
    device->depthState = DepthState::TestWriteLess;
    for (GameObjectDeathVisualBF* visual : Visuals())
        visual->RenderShadow(frustum);
    device->RestoreStates(saved);
}

void ClearObjectGibs()
{
    Array<GameObjectDeathVisualBF*>& list = Visuals();
    // Each destructor takes its visual off the list, which is what ends this loop.
    while (!list.IsEmpty())
        delete list[list.Length() - 1];
    CollapsedCache().Clear();
}
