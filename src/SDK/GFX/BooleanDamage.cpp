/*
 * Lets a map prop be shot to pieces: it takes over the prop's placement and collision, and draws
 * and collides with a set of layers cut from a second, destructible model. Construction copies
 * each tagged mesh's vertices and indices to the CPU. ApplyHit then drops triangles from those
 * copies and replaces the affected collision shapes, and the next near draw uploads the remaining
 * indices. Update must run before drawing, since it picks between the layers, the intact model and
 * nothing by camera distance. Replaced shapes wait in pending lists until Update or the destructor
 * deletes them. Every object sits in one global list, which the free functions at the end walk.
 */
#include "SDK/GFX/BooleanDamage.h"

#include "SDK/GFX/EffectWorld.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/Graphics/BufferObject/BufferObject.h"
#include "SDK/Graphics/BufferObject/BufferObjectOGL.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/GpuProgram/GpuProgram.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Graphics/VertexBufferType.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/math/Frustum.h"
#include "SDK/utils/Misc.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace booleandamage_detail
{
Array<BooleanDamage*>& LiveList()
{
    // Built on first use, so an object constructed during static start-up can already register
    // itself.
    static Array<BooleanDamage*> list;
    return list;
}

// The layouts a hit cuts (positions first in each) and the layouts drawn.
bool IsCutLayout(int layout)
{
    return layout == 0 || layout == 3 || layout == 16 || layout == 21 || layout == 22;
}
// Layout 0 can be cut but not drawn: when the first layer has it, hits still change the collision
// while DrawLayers returns at once.
bool IsDrawnLayout(int layout)
{
    return layout == 3 || layout == 16 || layout == 21 || layout == 22;
}

// floor(v x 100) as int32, clamped first: a prop far outside the int32 range (or a NaN) must not make the
// conversion undefined.
int32_t KeyComponent(float v)
{
    // Floor rounds towards minus infinity, so 1.239 gives 123 and -0.001 gives -1. Double holds
    // both int32 limits exactly, which the comparisons below rely on.
    const double scaled = std::floor(double(v) * 100.0);
    // Only a NaN differs from itself.
    if (!(scaled == scaled))
        return 0;
    if (scaled >= 2147483647.0)
        return INT32_MAX;
    if (scaled <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(scaled);
}

// Case-sensitive; a missing name matches nothing, so callers may pass null straight through.
bool NameHas(const char* name, const char* part) { return name && std::strstr(name, part) != nullptr; }

// Takes the first source that is set: material name, then texture path, then the texture's own
// file name. A null result is fine for NameHas.
const char* TextureNameOf(const Mesh& mesh)
{
    if (!mesh.material)
        return nullptr;
    if (mesh.material->name)
        return mesh.material->name;
    if (mesh.material->texturePath)
        return mesh.material->texturePath;
    return mesh.material->texture ? mesh.material->texture->GetFileName() : nullptr;
}

GpuProgram* LitProgramFor(int materialFlag)
{
    // The current set is looked up on each call, so a change of set reaches the next draw. Flags
    // other than 3 and 4 get the textured program.
    Graphics* device = Graphics::GetInstance();
    GraphicsExtensions* renderer = device ? device->renderer : nullptr;
    if (!renderer || !renderer->currentSet)
        return nullptr;
    const int slot = materialFlag == 3 ? PS_EMISSIVE_MATERIAL
                     : materialFlag == 4 ? PS_METALLIC_MATERIAL
                                         : PS_TEXTURED_MATERIAL;
    return renderer->currentSet->slots[slot];
}
} // namespace booleandamage_detail

using namespace booleandamage_detail;

// Derives the destructible model's path from the prop's. "a/models/b/models/c.pod" becomes
// "a/models/b/models_destroy/c_destroy.POD"; with fewer than two "/models/" parts only the ending
// changes. An empty result means there is no such path, and the constructor then loads nothing.
std::string MakeDestroyModelPath(const char* name)
{
    if (!name)
        return std::string();
    const size_t length = std::strlen(name);
    if (length > 511)
        return std::string();
    std::string path;
    const char* first = std::strstr(name, "/models/");
    // Starting one character on lets the two matches share a slash, as in "/models/models/".
    const char* second = first ? std::strstr(first + 1, "/models/") : nullptr;
    if (second)
        path = std::string(name, size_t(second - name)) + "/models_destroy/" + std::string(second + 8);
    else
        path = name;
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return std::string();
    path.resize(dot);
    path += "_destroy.POD";
    // Checked again because the new folder name and the ending can make the path longer than the
    // name that passed the first check.
    if (path.size() > 511)
        return std::string();
    return path;
}

// Identifies a prop by its position in hundredths of a unit and its model's file name. Two props
// with the same model in the same hundredth cell get the same key.
uint32_t BooleanDamage::ComputeKey(const Matrix& world, const char* modelFileName)
{
    // Sized for the longest case: 12 position bytes, 511 name characters and the closing zero make
    // 524.
    uint8_t bytes[12 + 512];
    const Vector3 t = world.GetTranslation();
    const int32_t parts[3] = {KeyComponent(t.x), KeyComponent(t.y), KeyComponent(t.z)};
    // Shifts write the low byte first whatever the machine's byte order: 258 becomes 2, 1, 0, 0.
    // The unsigned cast keeps the shift well defined for negative parts.
    for (int i = 0; i < 3; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + b] = static_cast<uint8_t>(static_cast<uint32_t>(parts[i]) >> (8 * b));
    size_t n = 12;
    // A null name hashes like an empty one, and only the first 511 characters of a long name
    // count.
    const size_t nameLength = modelFileName ? std::min<size_t>(std::strlen(modelFileName), 511) : 0;
    if (nameLength)
        std::memcpy(bytes + n, modelFileName, nameLength);
    n += nameLength;
    bytes[n++] = 0;
    return HashBytes(bytes, static_cast<int>(n));
}

uint32_t BooleanDamage::ComputeKey() const
{
    // Uses the fixed placement rather than m_renderTransform, whose height Update keeps changing;
    // otherwise the key would drift.
    return ComputeKey(m_worldTransform, m_propModel ? m_propFileName.c_str() : nullptr);
}

// A bare record: it joins the list so that FindBooleanDamage can find it, but gets no layers, so
// both render methods return early for it.
BooleanDamage::BooleanDamage(uint32_t key) : m_key(key) { LiveList().Add(this); }

// Replaces a prop. The order matters: bounds are read from the prop's body before that body leaves
// its world, and the key is computed once placement and file name are set. A null prop gives an
// object without layers.
BooleanDamage::BooleanDamage(EnvObject* prop) : m_standIn(true)
{
    if (prop && prop->HasPlacement())
        m_worldTransform = prop->GetPlacement();
    m_renderTransform = m_worldTransform;
    // The height offset goes into the drawn matrix only; collision, hits and the key use the plain
    // placement.
    if (prop)
        m_renderTransform.m[13] += prop->GetHeightOffset();
    // ApplyHit needs the inverse to bring world hit points into the space of the copied vertices.
    Matrix::GetInverse(m_worldTransform, m_inverseWorld);
    m_propModel = prop ? prop->GetModel() : nullptr;
    if (m_propModel)
        m_propFileName = m_propModel->fileName;

    PhysicsBody* propBody = prop ? prop->GetPhysicsBody() : nullptr;
    if (propBody)
    {
        PhysicsShape::LocalBounds bounds;
        propBody->GetWorldBounds(bounds);
        m_boundsCentre = bounds.centre;
        m_boundsHalf = bounds.halfExtents;
    }
    else
    {
        m_boundsCentre = m_worldTransform.GetTranslation();
    }
    m_largestHalfExtent = std::max(m_boundsHalf.x, std::max(m_boundsHalf.y, m_boundsHalf.z));
    // With half extents (1, 2, 3) the far limit is 300 or the environment's far distance if that
    // is less. The near limit is at most half the far limit, so 150 here.
    m_farLimit = std::min(100.0f * m_largestHalfExtent, GetEnvFarDistance());
    m_nearLimit = std::min(0.5f * m_farLimit, GetEnvLodDistance());
    m_key = ComputeKey();

    m_destroyPath = MakeDestroyModelPath(m_propModel ? m_propFileName.c_str() : nullptr);
    // The index buffer must exist before the AddLayer calls below, because cuttable layers copy
    // its pointer. Without a device it stays absent, and hits still work on the CPU copies.
    Graphics* device = Graphics::GetInstance();
    if (device)
        m_indexBuffer = CreateIndexBuffer("Boolean Damage", 64, false);
    m_destroyModel = m_destroyPath.empty() ? nullptr : LoadModel(m_destroyPath.c_str());
    if (m_destroyModel)
    {
        // Our own reference, given back by Release in the destructor; fixed layers borrow the
        // model's index buffer until then.
        m_destroyModel->AddRef();
        if (device)
            m_destroyModel->CreateBuffers();
        m_vertexBuffer = m_destroyModel->vertexBuffer;
        for (uint32_t i = 0; i < m_destroyModel->meshCount; ++i)
        {
            Mesh& mesh = m_destroyModel->meshes[i];
            // Cutting and collision both need CPU vertices and indices, so a mesh lacking either
            // cannot become a layer.
            if (!mesh.indexCount || !mesh.vertexCount || !mesh.GetVertexData() || !mesh.indices)
                continue;
            // The tag in the mesh name scales the hit radius: a hit of radius 2 reaches 1.0 in a
            // soft layer, 0.5 in a hard one and removes nothing from an off one. The first
            // matching tag wins, and an untagged mesh gets no layer.
            const char* name = mesh.name;
            if (NameHas(name, "dmg_soft"))
                AddLayer(mesh, 0.5f);
            else if (NameHas(name, "dmg_hard"))
                AddLayer(mesh, 0.25f);
            else if (NameHas(name, "dmg_off"))
                AddLayer(mesh, 0.0f);
        }
        // Layers sharing an index buffer lie together, so draws switch buffers as seldom as possible.
        std::stable_sort(m_layers.begin(), m_layers.end(), [](const DestructionLayer_t* a, const DestructionLayer_t* b) {
            // std::less orders unrelated pointers consistently, which the plain operator does not
            // promise.
            return std::less<const void*>()(a->indexBuffer, b->indexBuffer);
        });
    }

    if (propBody)
        if (PhysicsWorld* world = propBody->GetWorld())
            world->RemoveBody(propBody);
    LiveList().Add(this);
    // Makes the first DrawLayers fill the index buffer. The object stays undrawn until Update has
    // set its distance state.
    m_indexDirty = 1;
    m_visible = 0;
    m_lodState = 0;
}

// Turns one mesh into a layer that owns copies of its vertices and indices; the destructor frees
// them. A damageFactor of 0 makes the layer fixed: hits pass it by, but it still draws and
// collides.
void BooleanDamage::AddLayer(Mesh& mesh, float damageFactor)
{
    const uint32_t stride = GetVertexTypeStride(mesh.vertexType);
    const void* source = mesh.GetVertexData();
    if (!stride || !source)
        return;
    // A cut index plus the base vertex must still fit 16 bits; such a layer stays whole rather than drawing
    // the wrong vertices.
    if (damageFactor > 0.0f && uint32_t(mesh.baseVertex) + mesh.vertexCount - 1 > 65535u)
        damageFactor = 0.0f;
    auto* layer = new DestructionLayer_t();
    layer->vertexLayout = mesh.vertexType;
    layer->baseVertex = mesh.baseVertex;
    layer->vertexCount = mesh.vertexCount;
    layer->vertexStride = stride;
    // Keeps whole triangles only: 100 indices count as 99.
    layer->indexCount = static_cast<int>(mesh.indexCount / 3 * 3);
    // Our own copy of the vertices: the destroy model may drop its source data while the prop is still cut.
    layer->vertexData = new uint8_t[size_t(stride) * mesh.vertexCount];
    std::memcpy(layer->vertexData, source, size_t(stride) * mesh.vertexCount);
    layer->vertexSource = mesh.vertexOffset;
    layer->texture = mesh.GetTexture();
    // The later test wins, so a "_metal" mesh with an "_em" texture ends with 4.
    layer->materialFlag = 1;
    if (NameHas(TextureNameOf(mesh), "_em"))
        layer->materialFlag = 3;
    if (NameHas(mesh.name, "_metal"))
        layer->materialFlag = 4;
    layer->damageFactor = damageFactor;
    // Fixed layers keep a copy too (their collision shape lives over it); they draw from the model's buffer.
    layer->indexData = new uint16_t[mesh.indexCount ? mesh.indexCount : 1];
    std::memcpy(layer->indexData, mesh.indices, size_t(mesh.indexCount) * 2);
    // Indices naming a vertex the mesh lacks would read past the copy: such triangles are dropped.
    for (int i = 0; i < layer->indexCount;)
    {
        const uint16_t* t = layer->indexData + i;
        if (t[0] < layer->vertexCount && t[1] < layer->vertexCount && t[2] < layer->vertexCount)
        {
            i += 3;
            continue;
        }
        // The last triangle fills the gap and i stays put, so the moved triangle is checked as
        // well.
        layer->indexCount -= 3;
        std::memcpy(layer->indexData + i, layer->indexData + layer->indexCount, 6);
    }
    if (damageFactor > 0.0f)
    {
        // Cuttable layers share one buffer, and RebuildIndexBuffer assigns their real start there.
        // Fixed layers keep the mesh's own place in the model's buffer.
        layer->cuttable = true;
        layer->indexBuffer = m_indexBuffer;
        layer->firstIndex = 0;
    }
    else
    {
        layer->cuttable = false;
        layer->indexBuffer = m_destroyModel ? m_destroyModel->indexBuffer : nullptr;
        layer->firstIndex = static_cast<int>(mesh.indexOffset);
    }
    m_layers.Add(layer);
}

int BooleanDamage::GetSurfaceKind() { return m_propModel ? m_propModel->GetSurfaceKind() : 2; }

// Removes each triangle with at least one corner inside the scaled sphere around p, which must be
// in model space. A sphere touching only the middle of a large triangle leaves it alone. True
// tells ApplyHit that the layer's collision shape is out of date.
bool BooleanDamage::CutLayer(DestructionLayer_t& layer, float radius, const Vector3& p)
{
    if (!layer.cuttable || layer.indexCount <= 0)
        return false;
    const float r = radius * layer.damageFactor;
    // Squared distances avoid a root: radius 2 with factor 0.25 gives r 0.5 and r2 0.25. A corner
    // exactly at distance r stays.
    const float r2 = r * r;
    const uint8_t* vertices = layer.vertexData;
    const uint32_t stride = layer.vertexStride;
    auto within = [&](uint16_t index) {
        float v[3];
        // Reads the position as the first three floats of a vertex, which is why ApplyHit checks
        // the layout first; memcpy makes no demand on alignment.
        std::memcpy(v, vertices + size_t(index) * stride, sizeof(v));
        const float dx = v[0] - p.x, dy = v[1] - p.y, dz = v[2] - p.z;
        return dx * dx + dy * dy + dz * dz < r2;
    };
    bool removed = false;
    uint16_t* indices = layer.indexData;
    // With 12 indices and a hit on the triangle at 3, the count falls to 9, indices 9 to 11 move
    // to 3 to 5, and i stays 3.
    for (int i = 0; i < layer.indexCount;)
    {
        if (within(indices[i]) || within(indices[i + 1]) || within(indices[i + 2]))
        {
            // The last triangle takes this place and is tested next.
            layer.indexCount -= 3;
            std::memcpy(indices + i, indices + layer.indexCount, 6);
            removed = true;
            continue;
        }
        i += 3;
    }
    return removed;
}

// Retires a shape without deleting it yet. It leaves the compound first, so the compound never
// holds a child that DeletePending has freed. Null is accepted because a layer may have no shape.
void BooleanDamage::QueueShape(PhysicsShape* shape)
{
    if (!shape)
        return;
    if (m_compound && shape->GetParent() == m_compound)
        m_compound->RemoveChild(shape);
    m_pendingShapes.Add(shape);
}

void BooleanDamage::RebuildLayerShape(DestructionLayer_t& layer)
{
    // An existing shape still matches its layer, so only layers that were just cut, or never had a
    // shape, get a new one. A layer cut away entirely gets none.
    if (layer.indexCount <= 0 || layer.shape)
        return;
    layer.shape = PhysicsShape::CreateTriangleMesh(reinterpret_cast<const float*>(layer.vertexData),
                                                   static_cast<int>(layer.vertexStride), layer.indexData,
                                                   layer.indexCount / 3);
    // On the first hit there is no compound yet, and EnsureBody attaches the shape instead.
    // Identity fits because the vertices are in model space and the body carries the placement.
    if (layer.shape && m_compound)
        m_compound->AddChild(layer.shape, Matrix::Identity);
}

// Creates the compound and body once; later hits only exchange the compound's children. It runs
// after the layer shapes are rebuilt so that it can collect them.
void BooleanDamage::EnsureBody()
{
    if (!m_compound)
        m_compound = PhysicsShape::CreateCompound();
    if (!m_compound)
        return;
    // Picks up shapes built before the compound existed; those already attached are skipped by the
    // parent test.
    for (DestructionLayer_t* layer : m_layers)
        if (layer->shape && layer->shape->GetParent() != m_compound)
            m_compound->AddChild(layer->shape, Matrix::Identity);
    if (m_body)
        return;
    m_body = new PhysicsBody(0.0f, m_worldTransform, m_compound, kBooleanDamageGroup, kBooleanDamageMask, false);
    // Ownership makes DestroyBody queue the body for deletion rather than just forget it.
    m_ownsBody = true;
    if (btRigidBody* rigid = m_body->GetRigidBody())
        rigid->setCollisionFlags(rigid->getCollisionFlags() & ~0x20);
    m_body->SetCollisionObject(this);
    if (PhysicsWorld* world = GetEffectPhysicsWorld())
        world->AddBody(m_body);
}

// Applies one hit and returns true if any layer lost a triangle. Even a miss builds the missing
// shapes and the body.
bool BooleanDamage::ApplyHit(float radius, const Vector3& worldPoint)
{
    bool result = false;
    const Vector3 p = m_inverseWorld.TransformPoint(worldPoint);
    // The first layer's layout decides for all of them; if it cannot be cut, the hit removes
    // nothing.
    const bool cut = !m_layers.IsEmpty() && IsCutLayout(m_layers[0]->vertexLayout);
    for (DestructionLayer_t* layer : m_layers)
    {
        if (cut && CutLayer(*layer, radius, p))
        {
            // The old shape must be queued and cleared before RebuildLayerShape, which does
            // nothing while a shape is set.
            QueueShape(layer->shape);
            layer->shape = nullptr;
            m_indexDirty = 1;
            result = true;
        }
        RebuildLayerShape(*layer);
    }
    EnsureBody();
    return result;
}

// Packs the cuttable layers' remaining indices into the shared buffer. Layers of 9 and 6 indices
// take 10 + 6 = 16 slots, or 32 bytes, and start at bytes 0 and 20. Rounding to even counts keeps
// each start on a multiple of four bytes.
bool BooleanDamage::RebuildIndexBuffer()
{
    m_indexDirty = 0;
    uint32_t total = 0;
    for (const DestructionLayer_t* layer : m_layers)
        if (layer->cuttable)
            total += (uint32_t(layer->indexCount) + 1u) & ~1u;
    if (total == 0 || !m_indexBuffer)
        return false;
    uint8_t* mapped = static_cast<uint8_t*>(m_indexBuffer->Resize(total * 2));
    if (!mapped)
        return false;
    uint32_t offset = 0;
    for (DestructionLayer_t* layer : m_layers)
    {
        if (!layer->cuttable)
            continue;
        // This is a byte offset, not an index count; DrawLayers passes it on as the draw's buffer
        // offset.
        layer->firstIndex = static_cast<int>(offset);
        uint16_t* out = reinterpret_cast<uint16_t*>(mapped + offset);
        // The base vertex is folded in here: index 10 with base 4000 is stored as 4010. AddLayer
        // made layers whose sum could pass 65535 fixed, so the cast loses nothing.
        for (int i = 0; i < layer->indexCount; ++i)
            out[i] = static_cast<uint16_t>(layer->indexData[i] + layer->baseVertex);
        offset += ((uint32_t(layer->indexCount) + 1u) & ~1u) * 2;
    }
    m_indexBuffer->Unmap();
    return true;
}

// Frees what hits and DestroyBody retired. Walking backwards deletes the compound, which
// DestroyBody queues last, before the layer shapes queued ahead of it.
void BooleanDamage::DeletePending()
{
    for (int i = m_pendingBodies.Length() - 1; i >= 0; --i)
        delete m_pendingBodies[i];
    m_pendingBodies.Clear();
    for (int i = m_pendingShapes.Length() - 1; i >= 0; --i)
        delete m_pendingShapes[i];
    m_pendingShapes.Clear();
}

void BooleanDamage::Update(float dt, const Vector3& camera, float distanceScale, const Frustum* frustum)
{
    DeletePending();
    // The scaled camera distance less the object's size: distance 50, scale 1 and half extent 3
    // give 47. With limits 150 and 300 that is state 1 (layers); 200 gives 2 (intact model) and
    // 301 gives 0 (nothing).
    const float g = Vector3::Distance(camera, m_boundsCentre) * distanceScale - m_largestHalfExtent;
    // The drawn height eases towards a small lift that grows with distance, 0.047 at g = 47 and
    // none at or below zero. Each call covers a dt share of the remaining gap; the collision body
    // does not move.
    const float target = m_worldTransform.m[13] + std::max(0.001f * g, 0.0f);
    m_renderTransform.m[13] += (target - m_renderTransform.m[13]) * dt;
    m_lodState = g > m_farLimit ? 0 : (g > m_nearLimit ? 2 : 1);
    m_visible = m_lodState != 0 && (!frustum || frustum->IntersectsBoxPoints(m_boundsCentre, m_boundsHalf));
}

// Draws the layers from the destructible model's vertex buffer, with lit programs or, for
// depthOnly, one shadow program for all of them.
void BooleanDamage::DrawLayers(bool depthOnly)
{
    Graphics* device = Graphics::GetInstance();
    GraphicsExtensions* renderer = device ? device->renderer : nullptr;
    if (!renderer || m_layers.IsEmpty() || !IsDrawnLayout(m_layers[0]->vertexLayout))
        return;
    // Uploading only here means several hits between two draws cost one rebuild.
    if (m_indexDirty)
        RebuildIndexBuffer();
    device->SetCurrentBuffer(m_vertexBuffer);
    for (DestructionLayer_t* layer : m_layers)
    {
        // A layer cut down to nothing has no range to draw.
        if (layer->indexCount <= 0 || !layer->indexBuffer)
            continue;
        GpuProgram* program = depthOnly ? renderer->shadowCasters[0] : LitProgramFor(layer->materialFlag);
        if (!program)
            continue;
        if (!depthOnly)
            device->BindTexture(layer->texture, 0);
        device->SetCurrentBuffer(layer->indexBuffer);
        if (depthOnly)
        {
            device->CommitCameraMatrices();
            device->ApplyStates();
            program->Use();
        }
        else
        {
            renderer->UseProgram(program);
        }
        device->SetObjectMatrix(m_renderTransform, program);
        device->SetVertices(static_cast<VertexBufferType>(layer->vertexLayout),
                            reinterpret_cast<const void*>(uintptr_t(layer->vertexSource)));
        device->DrawIndexed16(MESH_PRIMITIVE_TRIANGLES, reinterpret_cast<const void*>(uintptr_t(layer->firstIndex)),
                              layer->indexCount);
    }
}

// Draws the prop's intact model for the farther distance state, so holes are not seen from there.
// It uses m_renderTransform, so it follows the same height easing as the layers.
void BooleanDamage::DrawPropModel(bool depthOnly)
{
    Model* model = m_propModel ? m_propModel->model : nullptr;
    if (!model || !model->meshes)
        return;
    for (uint32_t i = 0; i < model->meshCount; ++i)
    {
        const Mesh& mesh = model->meshes[i];
        if (mesh.hidden)
            continue;
        Matrix local;
        mesh.GetModelMatrix(local);
        const Matrix world = Matrix::Multiply(m_renderTransform, local);
        if (depthOnly)
        {
            mesh.RenderFlat(world);
        }
        else
        {
            if (Graphics* device = Graphics::GetInstance())
                device->BindTexture(mesh.GetTexture(), 0);
            mesh.RenderPass(world, 0);
        }
    }
}

// Overwrites the device's blend, depth and rasterizer states without restoring them;
// RenderBooleanDamages saves them around the whole walk.
void BooleanDamage::Render()
{
    Graphics* device = Graphics::GetInstance();
    if (!device || m_layers.IsEmpty() || !m_visible)
        return;
    device->blendState = BlendState::Opaque;
    device->depthState = DepthState::TestWriteLess;
    if (m_lodState == 1)
    {
        // Two-sided: the holes show the inner faces.
        device->rasterizerState = RasterizerState::CullNone;
        DrawLayers(false);
    }
    else if (m_lodState == 2)
    {
        device->rasterizerState = RasterizerState::CullBack;
        DrawPropModel(false);
    }
}

void BooleanDamage::RenderShadow(const Frustum& frustum)
{
    Graphics* device = Graphics::GetInstance();
    // Tests the frustum passed in and not m_visible, so an object outside the camera's view can
    // still cast a shadow into it.
    if (!device || m_layers.IsEmpty() || m_lodState == 0 || !frustum.IntersectsBoxPoints(m_boundsCentre, m_boundsHalf))
        return;
    device->blendState = BlendState::Opaque;
    device->depthState = DepthState::TestWriteLess;
    device->rasterizerState = RasterizerState::CullFront;
    // State 0 has returned above, so the other branch is state 2, the intact model.
    if (m_lodState == 1)
        DrawLayers(true);
    else
        DrawPropModel(true);
}

// Takes the body out of its world at once but leaves the deletion to DeletePending. Every pointer
// is cleared, so a second call does nothing.
void BooleanDamage::DestroyBody()
{
    if (m_body && m_ownsBody)
    {
        if (PhysicsWorld* world = m_body->GetWorld())
            world->RemoveBody(m_body);
        m_pendingBodies.Add(m_body);
    }
    m_body = nullptr;
    m_ownsBody = false;
    if (m_compound)
        m_pendingShapes.Add(m_compound);
    m_compound = nullptr;
}

BooleanDamage::~BooleanDamage()
{
    // Leaves the list first, so a lookup cannot find a half-destroyed object.
    LiveList().Remove(this);
    for (DestructionLayer_t* layer : m_layers)
    {
        // Runs while m_compound is still set, so QueueShape can detach each shape; DestroyBody
        // retires the compound only afterwards.
        QueueShape(layer->shape);
        delete[] layer->indexData;
        delete[] layer->vertexData;
        delete layer;
    }
    m_layers.Clear();
    DestroyBody();
    // Bodies go before the shapes they stand on.
    DeletePending();
    delete m_indexBuffer;
    m_indexBuffer = nullptr;
    if (m_destroyModel)
        m_destroyModel->Release();
}

// A linear search; if several objects share a key, the first in the list is returned.
BooleanDamage* FindBooleanDamage(uint32_t key)
{
    for (BooleanDamage* object : LiveList())
        if (object->GetKey() == key)
            return object;
    return nullptr;
}

// This is the live list, not a copy: it changes whenever an object is created or destroyed, even
// during a caller's walk.
const Array<BooleanDamage*>& GetBooleanDamages() { return LiveList(); }

void UpdateBooleanDamages()
{
    Scene* scene = GetScene();
    // Without a scene, distances are measured from the origin at scale 1 and nothing is culled by
    // view.
    const Vector3 eye = scene && scene->camera ? scene->camera->position : Vector3::Zero;
    const float scale = scene ? scene->detailScale : 1.0f;
    const Frustum* frustum = scene ? &scene->frustum : nullptr;
    for (BooleanDamage* object : LiveList())
        object->Update(FrameTime, eye, scale, frustum);
}

void RenderBooleanDamages()
{
    Graphics* device = Graphics::GetInstance();
    if (!device || LiveList().IsEmpty())
        return;
    // One snapshot covers all objects, since each Render sets the states it needs itself.
    const DeviceStateSnapshot saved = device->CaptureStates();
    for (BooleanDamage* object : LiveList())
        object->Render();
    device->RestoreStates(saved);
}

void RenderBooleanDamagesShadow(const Frustum& frustum)
{
    Graphics* device = Graphics::GetInstance();
    if (!device || LiveList().IsEmpty())
        return;
    const DeviceStateSnapshot saved = device->CaptureStates();
    for (BooleanDamage* object : LiveList())
        object->RenderShadow(frustum);
    device->RestoreStates(saved);
}

void ClearBooleanDamages()
{
    // Each destructor takes itself out of the list. Bare key records belong to whoever made them (the
    // physics records' tests hold them as members): they stay.
    Array<BooleanDamage*>& list = LiveList();
    // Goes backwards because each delete shrinks the list, and removing an entry near the end
    // leaves the lower indices still to be visited in place.
    for (int i = list.Length() - 1; i >= 0; --i)
        if (list[i]->IsStandIn())
            delete list[i];
}
