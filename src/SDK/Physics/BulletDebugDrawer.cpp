/*
 * Gathers debug lines on the CPU and copies them to a vertex buffer in one go. The line and
 * contact callbacks all reach DrawLine, which appends two vertices to m_lines; UploadLines then
 * copies the whole array. Uploading does not empty the array, so ClearLines has to run between
 * frames or old lines are sent again.
 */
#include "SDK/Physics/BulletDebugDrawer.h"

#include "SDK/Graphics/BufferObject/BufferObjectOGL.h"
#include "SDK/Graphics/Graphics.h"

#include <cstdio>
#include <cstring>

namespace
{
// Initial size of the line buffer (bytes).
constexpr uint32_t kLineBufferSize = 1024;

VertexPosColor Vertex(const btVector3& p, const btVector3& c)
{
    VertexPosColor v;
    v.x = p.x();
    v.y = p.y();
    v.z = p.z();
    // Colour components are expected in 0 to 1; the fraction is cut off, so 0.5 gives 127.5 and is
    // stored as 127.
    v.r = static_cast<uint8_t>(static_cast<int>(c.x() * 255.0f));
    v.g = static_cast<uint8_t>(static_cast<int>(c.y() * 255.0f));
    v.b = static_cast<uint8_t>(static_cast<int>(c.z() * 255.0f));
    v.a = 255;
    return v;
}
}

BulletDebugDrawer::~BulletDebugDrawer()
{
    delete m_buffer;
}

void BulletDebugDrawer::DrawLine(const btVector3& from, const btVector3& to, const btVector3& fromColor,
                                 const btVector3& toColor)
{
    m_lines.Add(Vertex(from, fromColor));
    m_lines.Add(Vertex(to, toColor));
}

void BulletDebugDrawer::drawContactPoint(const btVector3& point, const btVector3& normal, btScalar distance,
                                         int /*lifeTime*/, const btVector3& color)
{
    DrawLine(point, point + normal * distance, color, color);
}

void BulletDebugDrawer::reportErrorWarning(const char* text)
{
    std::printf("%s\n", text);
}

BufferObject* BulletDebugDrawer::UploadLines()
{
    if (!Graphics::GetInstance())
        return nullptr;
    if (!m_buffer)
        m_buffer = CreateVertexBuffer("Debug VBO.", kLineBufferSize, true);
    const uint32_t bytes = static_cast<uint32_t>(m_lines.Length()) * sizeof(VertexPosColor);
    // With no lines the buffer is returned unwritten, so a non-null result does not mean there is
    // something to draw.
    if (bytes == 0)
        return m_buffer;
    // Either branch yields the pointer to write through; Resize is taken only when the lines
    // outgrow the current size.
    void* mapped = bytes > m_buffer->GetSize() ? m_buffer->Resize(bytes) : m_buffer->MapNext();
    if (!mapped)
        return m_buffer;
    std::memcpy(mapped, m_lines.items, bytes);
    m_buffer->Unmap();
    return m_buffer;
}
