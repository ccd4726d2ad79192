#pragma once
// A GPU vertex or index buffer as the device sees it. This base class is also the placeholder for client
// memory: its handle is 0, so binding it unbinds the target and vertex and index pointers given to the
// device are plain addresses. The OpenGL form (with its ring of GL buffers) derives from it.
// Every buffer registers in ManagedArray<BufferObject,4096>.
#include "SDK/DataStructures/ManagedArray.h"

#include <cstdint>

enum BufferTarget : int32_t
{
    BUFFER_TARGET_VERTEX = 0, // GL_ARRAY_BUFFER
    BUFFER_TARGET_INDEX = 1,  // GL_ELEMENT_ARRAY_BUFFER
};

class BufferObject : public ManagedArray<BufferObject, 4096>
{
public:
    // Copies the name; a dynamic buffer's size is rounded up to a power of two (0 counts as 1).
    BufferObject(const char* name, int32_t target, uint32_t size, bool dynamic);
    // Leaves the device's current buffers pointing at the placeholders when it was one of them.
    ~BufferObject() override;
    BufferObject(const BufferObject&) = delete;
    BufferObject& operator=(const BufferObject&) = delete;

    virtual uint32_t GetHandle() const { return 0; }
    virtual uint32_t GetMemorySize() const { return 0; }
    virtual void* MapRead() { return nullptr; }
    virtual void* Resize(uint32_t newSize);
    virtual void* MapNext() { return nullptr; }
    virtual void* MapWrite(uint32_t /*offset*/) { return nullptr; }
    virtual void Unmap() {}

    const char* GetName() const { return m_name; }
    int32_t GetTarget() const { return m_target; }
    uint32_t GetSize() const { return m_size; }
    bool IsDynamic() const { return m_dynamic != 0; }
    // GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER.
    uint32_t GetGLTarget() const;

    // The "Default" placeholders made at start-up (vertex and index).
    static BufferObject* DefaultVertex;
    static BufferObject* DefaultIndex;

protected:
    static uint32_t RoundSize(uint32_t size, bool dynamic);

    char* m_name = nullptr;
    int32_t m_target;
    int32_t m_dynamic;
    uint32_t m_size;
};
