/*
 * Keeps the API-independent state of the one graphics device: requested and last-applied render
 * states, current buffers, render target, camera and draw counters. The constructor registers the
 * instance and starts the states on presets; later setters mostly record values for the back end
 * to use. Destruction hooks replace pointers to dying buffers, and CommitCameraMatrices turns view
 * and projection into the matrix that programs receive.
 */
#include "SDK/Graphics/Graphics.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/Graphics/BufferObject/BufferObject.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/utils/Debug.h"

Graphics* Graphics::s_instance = nullptr;
Texture2D* Graphics::s_nullTexture = nullptr;
DrawStatistics g_DrawStats;

namespace
{
RenderBuffer* g_gfxMainRenderBuffer = nullptr;
}

RenderBuffer* GetMainRenderBuffer() { return g_gfxMainRenderBuffer; }
void SetMainRenderBuffer(RenderBuffer* buffer) { g_gfxMainRenderBuffer = buffer; }

Graphics::Graphics()
{
    // The presets exist before any device; this makes sure of it even for a device made very early.
    CreateRenderStatePresets();
    KV_ASSERT_MSG(s_instance == nullptr, "a graphics device exists already");
    g_GraphicsInfo = GraphicsInfo();
    s_instance = this;

    for (auto& target : m_colorMasks)
        for (bool& channel : target)
            channel = true;
    // Requested and applied pointers start on the same presets, so comparing them by identity
    // finds no difference until a caller picks another state.
    m_appliedBlend = m_blendFunctionSent = blendState = BlendState::Opaque;
    m_appliedDepth = depthState = DepthState::WriteOnly;
    m_appliedStencil = stencilState = StencilState::Disabled;
    m_appliedRasterizer = rasterizerState = RasterizerState::CullNone;
    m_vertexBuffer = m_secondStreamBuffer = BufferObject::DefaultVertex;
    m_indexBuffer = BufferObject::DefaultIndex;
    m_renderBuffer = GetMainRenderBuffer();
    m_environment = &DefaultLightRecord;
}

Graphics::~Graphics()
{
    // Going back to the shared default frees a record the device owns; the default itself is never
    // deleted.
    ReplaceEnvironment(&DefaultLightRecord);
    delete[] m_boundTextures;
    if (s_instance == this)
        s_instance = nullptr;
}

void Graphics::ReplaceEnvironment(LightRecord* record)
{
    // Without this test, passing the current record again would delete it and then keep the
    // dangling pointer.
    if (record == m_environment)
        return;
    if (m_environment != &DefaultLightRecord)
        delete m_environment;
    m_environment = record ? record : &DefaultLightRecord;
}

Texture2D* Graphics::GetBoundTexture(int32_t unit) const
{
    // While the unit count is still 0 every unit fails this test, so the null array is not read.
    if (unit < 0 || unit >= m_textureUnitCount)
        return nullptr;
    return m_boundTextures[unit];
}

void Graphics::ReadCurrentRenderBuffer(int32_t format, void* destination)
{
    if (!m_renderBuffer)
        return;
    ReadPixels(0, 0, m_renderBuffer->GetWidth(), m_renderBuffer->GetHeight(), format, destination);
}

DeviceStateSnapshot Graphics::CaptureStates() const
{
    // The stencil state is not part of the snapshot, so code that changes it must put it back
    // itself.
    return DeviceStateSnapshot{blendState, depthState, rasterizerState, {color[0], color[1], color[2], color[3]}};
}

void Graphics::RestoreStates(const DeviceStateSnapshot& snapshot)
{
    blendState = snapshot.blend;
    depthState = snapshot.depth;
    rasterizerState = snapshot.rasterizer;
    for (int i = 0; i < 4; ++i)
        color[i] = snapshot.color[i];
}

namespace
{
void GfxStatsResetIfAsked()
{
    if (!g_DrawStats.resetRequested)
        return;
    // The fresh value also clears resetRequested, so one request resets once, just before the next
    // draw is counted.
    g_DrawStats = DrawStatistics();
    FramesPerSecond = 60.0f;
}

void GfxCountTriangles(int32_t mode, int32_t count)
{
    // A strip of 6 vertices adds 4 triangles and a list of 7 adds 2; other modes add none.
    if (mode == DRAW_TRIANGLE_STRIP && count > 2)
        g_DrawStats.triangles += static_cast<uint32_t>(count - 2);
    else if (mode == DRAW_TRIANGLES && count > 0)
        g_DrawStats.triangles += static_cast<uint32_t>(count / 3);
}
}

void Graphics::CountIndexedDraw(int32_t mode, int32_t count)
{
    GfxStatsResetIfAsked();
    ++g_DrawStats.drawCalls;
    if (count > 0)
    {
        g_DrawStats.elements += static_cast<uint32_t>(count);
        g_DrawStats.indexedElements += static_cast<uint32_t>(count);
    }
    GfxCountTriangles(mode, count);
}

void Graphics::CountMarkedDraw()
{
    if (stencilState && stencilState->marksBit0)
        ++markedDraws;
}

void Graphics::CountArrayDraw(int32_t mode, int32_t count)
{
    GfxStatsResetIfAsked();
    ++g_DrawStats.drawCalls;
    if (count > 0)
        g_DrawStats.elements += static_cast<uint32_t>(count);
    GfxCountTriangles(mode, count);
}

void Graphics::SetProgramAttributes(uint32_t mask, uint32_t highestLocation)
{
    m_programAttribMask = mask | 1u; // location 0 is always enabled
    m_programAttribHighest = highestLocation;
}

void Graphics::SetCurrentBuffer(BufferObject* buffer)
{
    if (!buffer)
        return;
    // A vertex buffer takes over both streams, so a separate second stream must be set after this
    // call.
    if (buffer->GetTarget() == BUFFER_TARGET_INDEX)
        m_indexBuffer = buffer;
    else
        m_vertexBuffer = m_secondStreamBuffer = buffer;
}

void Graphics::SetSecondStreamBuffer(BufferObject* buffer)
{
    if (buffer && buffer->GetTarget() == BUFFER_TARGET_VERTEX)
        m_secondStreamBuffer = buffer;
}

void Graphics::SetInstanceTransform(const InstanceTransform& instance)
{
    // A null or non-vertex buffer leaves the second stream as it was; the rows are sent either
    // way.
    SetSecondStreamBuffer(instance.buffer);
    SetInstanceConstant(VertexBufferType::InstVec3x4, instance.rows);
}

void Graphics::OnBufferDestroyed(BufferObject* buffer)
{
    // One vertex buffer can fill both stream slots, so each slot is tested on its own.
    if (m_vertexBuffer == buffer)
        m_vertexBuffer = BufferObject::DefaultVertex;
    if (m_secondStreamBuffer == buffer)
        m_secondStreamBuffer = BufferObject::DefaultVertex;
    if (m_indexBuffer == buffer)
        m_indexBuffer = BufferObject::DefaultIndex;
}

void Graphics::OnRenderBufferDestroyed(RenderBuffer* buffer)
{
    // The main buffer is the fallback unless it is the one being destroyed; then the current
    // buffer becomes null, which ReadCurrentRenderBuffer accepts.
    if (m_renderBuffer == buffer)
        m_renderBuffer = GetMainRenderBuffer() == buffer ? nullptr : GetMainRenderBuffer();
}

void Graphics::SetViewMatrix(const Matrix& view)
{
    m_view = view;
    ++m_cameraChangeCount;
    m_cameraDirty = true;
}

void Graphics::SetProjectionMatrix(const Matrix& projection)
{
    m_projection = projection;
    ++m_cameraChangeCount;
    m_cameraDirty = true;
}

void Graphics::CommitCameraMatrices()
{
    if (!m_cameraDirty)
        return;
    m_cameraDirty = false;
    const Matrix product = Matrix::Multiply(m_projection, m_view);
    bool same = true;
    for (int i = 0; i < 16 && same; ++i)
        same = product.m[i] == m_projView.m[i];
    // Setting a matrix to the value it already had still marks the camera dirty, but it ends here:
    // neither the product's counter nor the frame block's moves, so programs see no change to
    // upload.
    if (same)
        return;
    m_projView = product;
    ++m_projViewChangeCount;
    // The programs read the product transposed (four rows of vec4) from the frame block.
    Matrix::Transpose(product, *frameData.pvMatT.GetForWrite());
}
