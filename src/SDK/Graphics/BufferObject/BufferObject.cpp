/*
 * Provides the bookkeeping shared by buffers: an owned copy of the name, the size rule and the
 * notice to the device on destruction.
 */
#include "SDK/Graphics/BufferObject/BufferObject.h"
#include "SDK/Graphics/Graphics.h"

#include <GL/glew.h>
#include <cstring>

BufferObject* BufferObject::DefaultVertex = nullptr;
BufferObject* BufferObject::DefaultIndex = nullptr;

uint32_t BufferObject::RoundSize(uint32_t size, bool dynamic)
{
    if (!dynamic)
        return size;
    uint32_t rounded = 1;
    // A size of 100 becomes 128. The upper bound stops the shift from wrapping to 0, which would
    // loop forever.
    while (rounded < size && rounded < 0x80000000u)
        rounded <<= 1;
    return rounded;
}

BufferObject::BufferObject(const char* name, int32_t target, uint32_t size, bool dynamic)
    : m_target(target), m_dynamic(dynamic ? 1 : 0), m_size(RoundSize(size, dynamic))
{
    if (name)
    {
        const size_t length = strlen(name);
        m_name = new char[length + 1];
        memcpy(m_name, name, length + 1);
    }
}

BufferObject::~BufferObject()
{
    delete[] m_name;
    if (Graphics* device = Graphics::GetInstance())
        device->OnBufferDestroyed(this);
}

void* BufferObject::Resize(uint32_t newSize)
{
    // Only the recorded size changes here; the virtual MapNext of the derived class provides the
    // storage.
    m_size = RoundSize(newSize, IsDynamic());
    return MapNext();
}

uint32_t BufferObject::GetGLTarget() const
{
    return m_target == BUFFER_TARGET_INDEX ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
}
