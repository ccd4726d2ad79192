#pragma once
// The OpenGL buffer. A static buffer owns one GL buffer; a dynamic one owns a ring of three and moves to
// the next every time it is filled again (MapNext), so the CPU never writes a buffer the GPU may still be
// reading. Data goes in and out through mapping only. Storage of a ring entry is specified when it is
// first used and again only when the buffer has grown. Main thread only (the GL context's thread).
#include "SDK/Graphics/BufferObject/BufferObject.h"

class BufferObjectOGL : public BufferObject
{
public:
    // With initial data, `size` bytes of it are written through MapNext/Unmap. A size of 0 is reported.
    BufferObjectOGL(const char* name, int32_t target, const void* data, uint32_t size, bool dynamic);
    // Deletes the GL buffers; a name the device records as bound is replaced by the placeholder's, and
    // vertex stream caches that refer to it are emptied.
    ~BufferObjectOGL() override;

    uint32_t GetHandle() const override { return m_ring[m_current].name; }
    uint32_t GetMemorySize() const override;
    void* MapRead() override;
    void* MapNext() override;
    void* MapWrite(uint32_t offset) override;
    void Unmap() override;

    int32_t GetRingLength() const { return m_ringLength; }
    int32_t GetRingIndex() const { return m_current; }

private:
    struct RingEntry
    {
        uint32_t name = 0;
        uint32_t allocated = 0;
    };
    void BindCurrent();

    int32_t m_ringLength;
    int32_t m_current;
    RingEntry* m_ring;
};

// New OpenGL buffers (data may be null).
BufferObject* CreateBufferObject(int32_t target, const char* name, const void* data, uint32_t size, bool dynamic);
BufferObject* CreateVertexBuffer(const char* name, uint32_t size, bool dynamic);
BufferObject* CreateIndexBuffer(const char* name, uint32_t size, bool dynamic);
BufferObject* CreateSmoothLineVertexBuffer(const void* data, uint32_t size);
BufferObject* CreateSmoothLineIndexBuffer(const void* data, uint32_t size);

// The shared "Quads" index buffer: 16384 quads of six 16-bit indices (b, b+1, b+2, b+1, b+2, b+3 with
// b = 4k). Made by Graphics::Init; null before.
constexpr uint32_t kQuadIndexBufferQuads = 16384;
extern BufferObject* g_QuadIndexBuffer;
void CreateQuadIndexBuffer();
void DestroyQuadIndexBuffer();

// Sum of GetMemorySize over every live buffer.
uint32_t GetTotalBufferMemory();
