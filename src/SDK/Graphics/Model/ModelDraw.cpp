// Drawing a model's meshes from its GPU buffers: with the device's built-in programs (Mesh::Draw, and the
// device's plain batch draw Graphics::DrawVertexBatch), with
// the renderer's material programs (Mesh::RenderPass), with the flat shadow-caster program
// (Mesh::RenderFlat) and with the skinned program (Skin::Draw). Every draw makes the model's buffers
// current first, building them when they are missing.
#include <algorithm>
#include <cstdint>

#include "SDK/Graphics/BufferObject/BufferObject.h"
#include "SDK/Graphics/GpuProgram/GpuProgram.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/VertexBufferType.h"

namespace
{
// The built-in program slot each vertex type draws with in Mesh::Draw; -1 for types it does not draw.
int ModelDrawBuiltinSlot(uint8_t type)
{
    switch (type)
    {
    case 0:
    case 8:
    case 12:
        return 0; // no define; the layout decides how many position floats
    case 2:
        return 1; // "#USE_TEX"
    case 3:
        return 5; // "#USE_NORMAL#USE_TEX"
    case 21:
        return 10; // "#USE_NORMAL#USE_TEX#USE_DUAL_TEX"
    case 22:
        return 6; // "#USE_NORMAL#USE_TEX#USE_TS"
    case 27:
        return 2; // "#USE_TEX#USE_DUAL_TEX"
    default:
        return -1;
    }
}

// The material-set slot of Mesh::RenderPass; -1 for types the material passes do not draw.
int ModelDrawPassSlot(uint8_t type, int pass, int32_t detailMode)
{
    if (type != 0 && type != 2 && type != 3 && type != 8 && type != 21 && type != 22)
        return -1;
    if (pass == 3)
        return PS_EMISSIVE_MATERIAL;
    if (pass == 4)
        return PS_METALLIC_MATERIAL;
    switch (type)
    {
    case 0:
    case 8:
        return PS_MATERIAL;
    case 2:
        return PS_BLENDED_MATERIAL;
    case 22:
        return detailMode == 2 ? PS_TEXTURED_MATERIAL_NMAP : PS_TEXTURED_MATERIAL;
    default:
        return PS_TEXTURED_MATERIAL;
    }
}

// The flat layout covers these types only; anything else (the 16-byte four-float type 12 above all)
// would be read with a stride that does not match its vertices.
bool ModelDrawFlatHandles(uint8_t type)
{
    switch (type)
    {
    case 0:
    case 2:
    case 3:
    case 8:
    case 21:
    case 22:
    case 27:
        return true;
    default:
        return false;
    }
}

// Makes the owning model's buffers current; false when the mesh has nothing to draw.
bool ModelDrawUseBuffers(Graphics* device, const Mesh& mesh)
{
    Model* model = mesh.model;
    if (!model || mesh.indexCount == 0)
        return false;
    if (model->vertexBuffer == BufferObject::DefaultVertex)
        model->CreateBuffers();
    device->SetCurrentBuffer(model->vertexBuffer);
    device->SetCurrentBuffer(model->indexBuffer);
    return true;
}

const void* ModelDrawOffset(uintptr_t offset)
{
    return reinterpret_cast<const void*>(offset);
}

void ModelDrawIndexed(Graphics* device, const Mesh& mesh)
{
    device->DrawIndexed16(mesh.primitive, ModelDrawOffset(mesh.indexOffset), static_cast<int32_t>(mesh.indexCount));
}

// The mesh-material texture for unit 0: the null texture stands for none.
Texture2D* ModelDrawTexture(const Mesh& mesh)
{
    Texture2D* texture = mesh.material ? mesh.material->texture : nullptr;
    return texture ? texture : Graphics::NullTexture();
}
} // namespace

void Mesh::Draw(const Matrix& matrix) const
{
    Graphics* device = Graphics::GetInstance();
    const int slot = ModelDrawBuiltinSlot(vertexType);
    if (!device || slot < 0 || !device->programs[slot] || !ModelDrawUseBuffers(device, *this))
        return;
    device->SetObjectMatrix(matrix, device->BindProgram(device->programs[slot]));
    device->SetVertices(static_cast<VertexBufferType>(vertexType), ModelDrawOffset(vertexOffset));
    ModelDrawIndexed(device, *this);
}

// The device's batch draw lives beside the mesh draws: it takes the mesh's place in its model's buffers.
void Graphics::DrawVertexBatch(const Mesh& mesh, const Matrix& world)
{
    const VertexBufferType type = static_cast<VertexBufferType>(mesh.vertexType);
    if (!IsBatchVertexType(type) || !programs[kProgramPlain] || !ModelDrawUseBuffers(this, mesh))
        return;
    DrawIndexedWithTransform(type, mesh.primitive, ModelDrawOffset(mesh.vertexOffset), ModelDrawOffset(mesh.indexOffset),
                             static_cast<int32_t>(mesh.indexCount), world);
}

void Mesh::DrawFlat(const Matrix& world) const
{
    Graphics* device = Graphics::GetInstance();
    if (device && indexCount > 0)
        device->DrawVertexBatch(*this, world);
}

void Model::DrawFlat(const Matrix& world)
{
    Graphics* device = Graphics::GetInstance();
    if (!device || !meshes)
        return;
    for (uint32_t i = 0; i < meshCount; ++i)
    {
        const Mesh& mesh = meshes[i];
        Matrix local;
        mesh.GetModelMatrix(local);
        device->BindTexture(mesh.material ? mesh.GetTexture() : nullptr, 0);
        if (!mesh.hidden)
            mesh.DrawFlat(Matrix::Multiply(local, world));
    }
}

void Mesh::RenderPass(const Matrix& matrix, int pass) const
{
    Graphics* device = Graphics::GetInstance();
    GraphicsExtensions* renderer = device ? device->renderer : nullptr;
    if (!renderer || !renderer->currentSet)
        return;
    const int slot = ModelDrawPassSlot(vertexType, pass, *renderer->materialDetailMode);
    GpuProgram* program = slot >= 0 ? renderer->currentSet->slots[slot] : nullptr;
    if (!program || !ModelDrawUseBuffers(device, *this))
        return;
    renderer->UseProgram(program);
    device->SetObjectMatrix(matrix, program);
    device->SetVertices(static_cast<VertexBufferType>(vertexType), ModelDrawOffset(vertexOffset));
    ModelDrawIndexed(device, *this);
}

// Commits the camera and the states, makes the flat program current and gives it the object matrix. The
// flat programs project with the frame's view-projection themselves, so the object rows carry the world
// alone (a product with the view-projection here would project twice under any camera but the identity).
void ModelDrawFlatProgram(Graphics* device, GpuProgram* program, const Matrix& matrix)
{
    device->CommitCameraMatrices();
    device->ApplyStates();
    program->Use();
    device->SetObjectMatrix(matrix, program);
}

void Mesh::RenderFlat(const Matrix& matrix) const
{
    Graphics* device = Graphics::GetInstance();
    GraphicsExtensions* renderer = device ? device->renderer : nullptr;
    GpuProgram* program = renderer ? renderer->shadowCasters[0] : nullptr;
    if (!program || !ModelDrawFlatHandles(vertexType) || !ModelDrawUseBuffers(device, *this))
        return;
    ModelDrawFlatProgram(device, program, matrix);
    device->SetVertices(static_cast<VertexBufferType>(vertexType), ModelDrawOffset(vertexOffset));
    ModelDrawIndexed(device, *this);
}

void Mesh::BindAndDraw() const
{
    const uint32_t whole[2] = {0, indexCount};
    BindAndDrawRanges(whole, 1);
}

void Mesh::BindAndDrawRanges(const uint32_t* ranges, int pairs) const
{
    Graphics* device = Graphics::GetInstance();
    if (!device || !ranges || pairs <= 0)
        return;
    switch (vertexType)
    {
    case 0:
    case 2:
    case 3:
    case 8:
    case 12:
    case 22:
        break;
    default:
        return;
    }
    if (!ModelDrawUseBuffers(device, *this))
        return;
    device->SetVertices(static_cast<VertexBufferType>(vertexType), ModelDrawOffset(vertexOffset));
    for (int i = 0; i < pairs; ++i)
    {
        const uint32_t first = ranges[2 * i], count = ranges[2 * i + 1];
        // Ranges past the mesh's own indices would draw its neighbours' in the shared buffer.
        if (first >= indexCount || count == 0)
            continue;
        device->DrawIndexed16(primitive, ModelDrawOffset(uintptr_t(indexOffset) + 2u * first),
                              int32_t(std::min(count, indexCount - first)));
    }
}

namespace
{
// Builds the model's GPU buffers when they are still the placeholders; false without a model or device.
bool ModelDrawEnsureBuffers(const Mesh& mesh)
{
    if (!mesh.model || !Graphics::GetInstance())
        return false;
    if (mesh.model->vertexBuffer == BufferObject::DefaultVertex || !mesh.model->vertexBuffer)
        mesh.model->CreateBuffers();
    return true;
}
} // namespace

uint32_t Mesh::GetIndices() const
{
    if (ModelDrawEnsureBuffers(*this))
        Graphics::GetInstance()->SetCurrentBuffer(model->indexBuffer);
    return indexOffset;
}

uint32_t Mesh::BindVertices() const
{
    if (ModelDrawEnsureBuffers(*this))
        Graphics::GetInstance()->SetCurrentBuffer(model->vertexBuffer);
    return vertexOffset;
}

// The textured built-in program through the device's textured batch draw, from the model's buffers.
void Mesh::DrawWithProgram(const Matrix& world) const
{
    Graphics* device = Graphics::GetInstance();
    const VertexBufferType type = static_cast<VertexBufferType>(vertexType);
    if (!device || indexCount == 0 || !Graphics::IsBatchVertexType(type) || !model)
        return;
    const uint32_t indices = GetIndices();
    const uint32_t vertices = BindVertices();
    device->DrawIndexedTextured(type, primitive, ModelDrawOffset(vertices), ModelDrawOffset(indices),
                                static_cast<int32_t>(indexCount), world);
}

namespace
{
// The skinned mesh's buffers current and its stream on the GPU; false when it cannot be drawn.
bool ModelDrawSkinReady(Graphics* device, const Skin& skin)
{
    if (!device || !skin.mesh || skin.mesh->vertexType != 3 || !skin.stream)
        return false;
    if (!ModelDrawUseBuffers(device, *skin.mesh))
        return false;
    // The stream must be in the vertex buffer: a CPU-side stream (a failed upload) has no GPU offset.
    return skin.stream->data == nullptr;
}

void ModelDrawSkinBones(GpuProgram* program, const SkinStream& stream, const Matrix3x4* bones, int paletteCount)
{
    // A binding may name more bones than the palette holds: only the palette's entries go up.
    const int count = stream.boneCount < paletteCount ? stream.boneCount : paletteCount;
    if (bones && count > 0)
        program->SetBoneMatrices(bones, count);
}

void ModelDrawSkinStreams(Graphics* device, const Skin& skin)
{
    device->SetSecondStreamBuffer(skin.mesh->model->vertexBuffer);
    device->SetSkinnedVertices(ModelDrawOffset(skin.mesh->vertexOffset), ModelDrawOffset(skin.stream->offset));
    ModelDrawIndexed(device, *skin.mesh);
}
} // namespace

void Skin::DrawWithProgram(GpuProgram* program, bool viaRenderer, const Matrix& matrix, const Matrix3x4* bones,
                           int paletteCount) const
{
    Graphics* device = Graphics::GetInstance();
    if (!program || !bones || !ModelDrawSkinReady(device, *this))
        return;
    if (viaRenderer && device->renderer)
        device->renderer->UseProgram(program);
    else
        device->BindProgram(program);
    ModelDrawSkinBones(program, *stream, bones, paletteCount);
    UniformData<Vector4>* params = program->GetParams();
    if (params && params->GetCapacity() >= 3)
        device->SetObjectMatrix(matrix, program);
    ModelDrawSkinStreams(device, *this);
}

void Skin::DrawFlat(const Matrix& matrix, const Matrix3x4* bones, int paletteCount) const
{
    Graphics* device = Graphics::GetInstance();
    GraphicsExtensions* renderer = device ? device->renderer : nullptr;
    GpuProgram* program = renderer ? renderer->shadowCasters[1] : nullptr;
    if (!program || !bones || !ModelDrawSkinReady(device, *this))
        return;
    ModelDrawFlatProgram(device, program, matrix);
    ModelDrawSkinBones(program, *stream, bones, paletteCount);
    ModelDrawSkinStreams(device, *this);
}

void Skin::Draw(const Matrix& matrix) const
{
    Graphics* device = Graphics::GetInstance();
    GraphicsExtensions* renderer = device ? device->renderer : nullptr;
    GpuProgram* program = renderer && renderer->currentSet ? renderer->currentSet->slots[PS_SKINNED] : nullptr;
    if (!stream)
        return;
    const int count = mesh && mesh->model ? mesh->model->limbs.Length() : 0;
    DrawWithProgram(program, true, matrix, stream->palette, count);
}

// Walks the meshes in order: each binds its texture (hidden ones too, as the draw order expects) and,
// unless hidden, is drawn by `draw` with world * its own transform.
template <typename DrawMesh> void ModelDrawMeshes(const Model& model, const Matrix& world, DrawMesh draw)
{
    Graphics* device = Graphics::GetInstance();
    if (!device)
        return;
    for (uint32_t i = 0; i < model.meshCount; ++i)
    {
        const Mesh& mesh = model.meshes[i];
        Matrix product;
        Matrix::Multiply(world, mesh.transform, product);
        device->SetPendingTexture(0, ModelDrawTexture(mesh));
        if (!mesh.hidden)
            draw(mesh, product);
    }
}

void Model::Render(const Matrix& world)
{
    ModelDrawMeshes(*this, world, [](const Mesh& mesh, const Matrix& product) { mesh.RenderPass(product, 1); });
}

void Model::RenderWithCurrentProgram(const Matrix& world)
{
    ModelDrawMeshes(*this, world, [](const Mesh& mesh, const Matrix& product) { mesh.Draw(product); });
}

void Model::RenderWithDrawVertexBatch(const Matrix& world)
{
    Graphics* device = Graphics::GetInstance();
    ModelDrawMeshes(*this, world, [device](const Mesh& mesh, const Matrix& product) {
        device->DrawVertexBatch(mesh, product);
    });
}

void Model::RenderSkins(const Matrix& world)
{
    Graphics* device = Graphics::GetInstance();
    if (!device)
        return;
    for (int s = 0; s < skins.Length(); ++s)
    {
        const Skin* skin = skins[s];
        if (!skin || !skin->mesh)
            continue;
        Matrix product;
        Matrix::Multiply(world, skin->mesh->transform, product);
        device->SetPendingTexture(0, skin->mesh->material ? skin->mesh->material->texture : nullptr);
        skin->Draw(product);
    }
}
