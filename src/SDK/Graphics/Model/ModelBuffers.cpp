// Packing a model's meshes into one vertex and one index buffer: one region per vertex type (types 0, 2, 3,
// 21, 22, 12, 27, 8, then the skin streams), each region in runs that 16-bit indices plus a mesh's base
// vertex can address; every mesh's indices start on a 4-byte boundary.
#include <cstring>

#include "SDK/Graphics/BufferObject/BufferObjectOGL.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/utils/Debug.h"

namespace
{
constexpr uint8_t kModelRegionTypes[8] = {0, 2, 3, 21, 22, 12, 27, 8};

int ModelRegionOf(uint8_t type)
{
    for (int r = 0; r < 8; ++r)
        if (kModelRegionTypes[r] == type)
            return r;
    return -1;
}

struct ModelRunCursor
{
    uint32_t pos = 0;      // next write offset in the buffer
    uint32_t runStart = 0; // offset of the current run
    // Places count records of stride bytes; returns the base vertex inside the run.
    uint32_t Place(uint32_t count, uint32_t stride)
    {
        uint32_t base = (pos - runStart) / stride;
        if (base > 65535u - count)
        {
            runStart = pos;
            base = 0;
        }
        return base;
    }
};
} // namespace

bool Model::PackBuffers(uint8_t* vertexDst, uint32_t vertexCap, uint8_t* indexDst, uint32_t indexCap,
                        bool releaseSkinStreams)
{
    uint64_t regionSize[9] = {};
    uint64_t indexNeed = 0;
    for (uint32_t i = 0; i < meshCount; ++i)
    {
        const Mesh& m = meshes[i];
        const int r = ModelRegionOf(m.vertexType);
        if (r >= 0 && m.vertices)
            regionSize[r] += uint64_t(GetVertexTypeStride(m.vertexType)) * m.vertexCount;
        if (m.indices)
            indexNeed += uint64_t((m.indexCount + 1) & ~1u) * 2;
    }
    for (const Skin* s : skins)
        if (s->stream && s->stream->data)
            regionSize[8] += uint64_t(SKIN_STREAM_STRIDE) * uint32_t(s->vertexCount);
    uint64_t total = 0;
    ModelRunCursor cursor[9];
    for (int r = 0; r < 9; ++r)
    {
        cursor[r].pos = cursor[r].runStart = static_cast<uint32_t>(total);
        total += regionSize[r];
    }
    // A vertex count beyond 65535 in one mesh cannot be addressed by 16-bit indices at all.
    if (total > vertexCap || indexNeed > indexCap)
        return false;
    for (uint32_t i = 0; i < meshCount; ++i)
        if (meshes[i].vertexCount > 65535)
            return false;

    uint32_t indexPos = 0;
    for (uint32_t i = 0; i < meshCount; ++i)
    {
        Mesh& m = meshes[i];
        const int r = ModelRegionOf(m.vertexType);
        uint32_t base = 0;
        if (r >= 0 && m.vertices)
        {
            const uint32_t stride = GetVertexTypeStride(m.vertexType);
            ModelRunCursor& c = cursor[r];
            base = c.Place(m.vertexCount, stride);
            if (vertexDst)
                std::memcpy(vertexDst + c.pos, m.vertices, size_t(stride) * m.vertexCount);
            m.vertexOffset = m.skinned ? c.pos : c.runStart;
            if (m.skinned)
                base = 0;
            c.pos += stride * m.vertexCount;
        }
        m.baseVertex = static_cast<uint16_t>(base);
        m.indexOffset = indexPos;
        if (!m.indices)
            continue;
        for (uint32_t k = 0; k < m.indexCount; ++k)
        {
            const uint16_t v = m.skinned ? m.indices[k] : static_cast<uint16_t>(m.indices[k] + base);
            if (indexDst)
                std::memcpy(indexDst + indexPos + k * 2, &v, 2);
        }
        indexPos += m.indexCount * 2;
        if (m.indexCount & 1u)
        {
            if (indexDst)
                std::memset(indexDst + indexPos, 0, 2);
            indexPos += 2;
        }
        if (m.vertexType == 12 && base)
            for (uint32_t k = 0; k < m.indexCount; ++k)
                m.indices[k] = static_cast<uint16_t>(m.indices[k] + base);
    }
    for (Skin* s : skins)
    {
        if (!s->stream || !s->stream->data)
            continue;
        ModelRunCursor& c = cursor[8];
        const uint32_t count = static_cast<uint32_t>(s->vertexCount);
        c.Place(count, SKIN_STREAM_STRIDE);
        if (vertexDst)
            std::memcpy(vertexDst + c.pos, s->stream->data, size_t(count) * SKIN_STREAM_STRIDE);
        s->stream->offset = c.pos;
        c.pos += count * SKIN_STREAM_STRIDE;
        if (releaseSkinStreams)
        {
            delete[] s->stream->data;
            s->stream->data = nullptr;
        }
    }
    return true;
}

namespace
{
// A model buffer of at least one 4-byte word: a model without indices still gets a real (empty) buffer.
BufferObject* ModelBufferCreate(int32_t target, uint32_t bytes)
{
    const uint32_t size = bytes ? bytes : 4u;
    return target == BUFFER_TARGET_VERTEX ? CreateVertexBuffer("mdl", size, false) : CreateIndexBuffer("mdl", size, false);
}

void ModelBufferFree(BufferObject*& buffer, BufferObject* placeholder)
{
    if (buffer && buffer != placeholder)
        delete buffer;
    buffer = placeholder;
}
} // namespace

void Model::CreateBuffers()
{
    if (vertexBuffer != BufferObject::DefaultVertex)
        return;
    RestoreSourceData();
    KV_ASSERT_MSG(vertexBytes % 4 == 0 && indexBytes % 4 == 0,
                  "Expression: sizeVertices % 4 == 0 && sizeIndices % 4 == 0");
    BufferObject* vb = ModelBufferCreate(BUFFER_TARGET_VERTEX, vertexBytes);
    BufferObject* ib = ModelBufferCreate(BUFFER_TARGET_INDEX, indexBytes);
    uint8_t* v = static_cast<uint8_t*>(vb->MapNext());
    uint8_t* i = static_cast<uint8_t*>(ib->MapNext());
    // Only when both maps succeeded is anything written; otherwise just the offsets are laid out and the
    // skin streams stay on the CPU side, so nothing is lost.
    const bool mapped = v && i;
    if (!PackBuffers(mapped ? v : nullptr, vertexBytes, mapped ? i : nullptr, indexBytes, mapped))
        DebugLog("\nModel %s does not fit its buffers", fileName ? fileName : "");
    if (v)
        vb->Unmap();
    if (i)
        ib->Unmap();
    vertexBuffer = vb;
    indexBuffer = ib;
}

void Model::ReleaseBuffers()
{
    ModelBufferFree(vertexBuffer, BufferObject::DefaultVertex);
    ModelBufferFree(indexBuffer, BufferObject::DefaultIndex);
}
