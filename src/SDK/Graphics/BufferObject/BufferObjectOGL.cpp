/*
 * Keeps GL buffer names in a ring and hands out mapped pointers to the current entry. MapNext is
 * the one step that advances the ring, creates names and specifies storage, so it has to run
 * before MapRead or MapWrite can return anything but null. Unmap acts on the current entry, so a
 * mapping must be closed before MapNext moves on. The creation functions wrap the constructor, and
 * the shared quad indices are written through the same map and unmap path.
 */
#include "SDK/Graphics/BufferObject/BufferObjectOGL.h"
#include "SDK/Graphics/GraphicsOGL.h"
#include "SDK/utils/Debug.h"

#include <GL/glew.h>
#include <cstring>

BufferObject* g_QuadIndexBuffer = nullptr;

// The ring starts at its last entry so that the first MapNext lands on entry 0: for a dynamic
// buffer, (2 + 1) % 3 = 0.
BufferObjectOGL::BufferObjectOGL(const char* name, int32_t target, const void* data, uint32_t size, bool dynamic)
    : BufferObject(name, target, size, dynamic), m_ringLength(dynamic ? 3 : 1), m_current(m_ringLength - 1),
      m_ring(new RingEntry[m_ringLength])
{
    KV_ASSERT_MSG(size > 0, "Expression: size > 0");
    if (!data || size == 0)
        return;
    if (void* mapped = MapNext())
    {
        // Copies the caller's size, not m_size, which may have been rounded up past the end of the
        // data.
        memcpy(mapped, data, size);
        Unmap();
    }
}

BufferObjectOGL::~BufferObjectOGL()
{
    // The cast gives null when there is no device or it is not the OpenGL one; the names are then
    // deleted without telling anybody.
    GraphicsOGL* device = dynamic_cast<GraphicsOGL*>(Graphics::GetInstance());
    for (int32_t i = 0; i < m_ringLength; ++i)
    {
        const uint32_t name = m_ring[i].name;
        if (!name)
            continue;
        glDeleteBuffers(1, &name);
        if (device)
            device->OnBufferNameDeleted(name);
    }
    delete[] m_ring;
}

uint32_t BufferObjectOGL::GetMemorySize() const
{
    uint32_t total = 0;
    for (int32_t i = 0; i < m_ringLength; ++i)
        total += m_ring[i].allocated;
    return total;
}

void BufferObjectOGL::BindCurrent()
{
    // Through the device's cache when there is a device, so its record of bound names stays true.
    if (Graphics* device = Graphics::GetInstance())
        device->BindBuffer(this);
    else
        glBindBuffer(GetGLTarget(), GetHandle());
}

void* BufferObjectOGL::MapRead()
{
    if (!GetHandle())
        return nullptr;
    BindCurrent();
    return glMapBuffer(GetGLTarget(), GL_READ_ONLY);
}

void* BufferObjectOGL::MapNext()
{
    // A static buffer has a ring of one, so this stays at entry 0 and the same storage is mapped
    // again.
    m_current = (m_current + 1) % m_ringLength;
    RingEntry& entry = m_ring[m_current];
    if (!entry.name)
        glGenBuffers(1, &entry.name);
    BindCurrent();
    // Compared per entry, so after a Resize each entry grows only when its own turn comes. A
    // smaller size keeps the larger storage.
    if (entry.allocated < m_size)
    {
        entry.allocated = m_size;
        glBufferData(GetGLTarget(), m_size, nullptr, IsDynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    }
    void* mapped = glMapBuffer(GetGLTarget(), GL_WRITE_ONLY);
    if (!mapped)
        DebugLog("\nBuffer %s (%u bytes) could not be mapped", m_name ? m_name : "", m_size);
    return mapped;
}

void* BufferObjectOGL::MapWrite(uint32_t offset)
{
    if (!GetHandle())
        return nullptr;
    BindCurrent();
    uint8_t* mapped = static_cast<uint8_t*>(glMapBuffer(GetGLTarget(), GL_WRITE_ONLY));
    if (!mapped)
    {
        DebugLog("\nBuffer %s could not be mapped", m_name ? m_name : "");
        return nullptr;
    }
    return mapped + offset;
}

void BufferObjectOGL::Unmap()
{
    if (!GetHandle())
        return;
    // Bound again because another buffer may have taken the target since the mapping was made.
    BindCurrent();
    glUnmapBuffer(GetGLTarget());
}

BufferObject* CreateBufferObject(int32_t target, const char* name, const void* data, uint32_t size, bool dynamic)
{
    return new BufferObjectOGL(name, target, data, size, dynamic);
}

BufferObject* CreateVertexBuffer(const char* name, uint32_t size, bool dynamic)
{
    return CreateBufferObject(BUFFER_TARGET_VERTEX, name, nullptr, size, dynamic);
}

BufferObject* CreateIndexBuffer(const char* name, uint32_t size, bool dynamic)
{
    return CreateBufferObject(BUFFER_TARGET_INDEX, name, nullptr, size, dynamic);
}

BufferObject* CreateSmoothLineVertexBuffer(const void* data, uint32_t size)
{
    return CreateBufferObject(BUFFER_TARGET_VERTEX, "SmoothLineV", data, size, false);
}

BufferObject* CreateSmoothLineIndexBuffer(const void* data, uint32_t size)
{
    return CreateBufferObject(BUFFER_TARGET_INDEX, "SmoothLineI", data, size, false);
}

void CreateQuadIndexBuffer()
{
    // Frees the buffer of an earlier call, so that calling this again does not leak it.
    DestroyQuadIndexBuffer();
    constexpr uint32_t kBytes = kQuadIndexBufferQuads * 6 * sizeof(uint16_t);
    static_assert(kBytes == 196608);
    BufferObject* buffer = CreateBufferObject(BUFFER_TARGET_INDEX, "Quads", nullptr, kBytes, false);
    // No data went to the constructor, so this first MapNext is what creates the GL buffer and its
    // storage.
    uint16_t* indices = static_cast<uint16_t*>(buffer->MapNext());
    if (indices)
    {
        for (uint32_t k = 0; k < kQuadIndexBufferQuads; ++k)
        {
            // The last quad, k = 16383, starts at 65532 and ends at index 65535, the largest a
            // 16-bit index can hold; more quads would wrap.
            const uint16_t b = static_cast<uint16_t>(4 * k);
            uint16_t* q = indices + 6 * k;
            q[0] = b;
            q[1] = static_cast<uint16_t>(b + 1);
            q[2] = static_cast<uint16_t>(b + 2);
            q[3] = static_cast<uint16_t>(b + 1);
            q[4] = static_cast<uint16_t>(b + 2);
            q[5] = static_cast<uint16_t>(b + 3);
        }
        buffer->Unmap();
    }
    g_QuadIndexBuffer = buffer;
}

void DestroyQuadIndexBuffer()
{
    delete g_QuadIndexBuffer;
    g_QuadIndexBuffer = nullptr;
}
