// The OpenGL device's capability reading, its render-to-texture test and the bookkeeping when GL
// buffers go away.
#include "SDK/Graphics/GLFunctions.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/GraphicsOGL.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Texture/Texture2DOGL.h"
#include "SDK/Graphics/Texture/TextureFormat.h"


// Copies the limits this device already holds into g_GraphicsInfo; nothing is asked of GL here, so
// the members must have been filled before the call.
void GraphicsOGL::ReadCapabilities()
{
    GraphicsInfo& info = g_GraphicsInfo;
    info.vendor = vendorName;
    info.renderer = rendererName;
    info.version = versionName;
    info.extensions = extensionsText;
    info.maxAnisotropy = maxAnisotropy;
    // Derived from the renderer name as well as the reported maximum, so it can differ from the
    // raw value kept in maxAnisotropy.
    info.anisotropyLimit = TextureAnisotropyLimit(rendererName, maxAnisotropy);
    info.maxTextureSize = maxTextureSize;
    info.vertexTextureUnits = maxVertexTextureUnits;
    info.textureUnits = m_textureUnitCount;
    info.occlusionQueries = occlusionQueries;
    const CompressedFormatSupport& f = compressedFormats;
    info.dxt1Rgb = f.dxt1Rgb;
    info.dxt1Rgba = f.dxt1Rgba;
    info.dxt3 = f.dxt3;
    info.dxt5 = f.dxt5;
    info.atcRgb = f.atcRgb;
    info.atcExplicitAlpha = f.atcExplicitAlpha;
    info.atcInterpolatedAlpha = f.atcInterpolatedAlpha;
    info.pvrtcRgb2 = f.pvrtcRgb2;
    info.pvrtcRgb4 = f.pvrtcRgb4;
    info.pvrtcRgba2 = f.pvrtcRgba2;
    info.pvrtcRgba4 = f.pvrtcRgba4;
    info.etc2 = f.etc2;
    info.astc = f.astc;
}

// Tries the format for real: a 64 by 64 texture is attached to a temporary framebuffer and the
// driver's completeness status is the answer.
bool GraphicsOGL::TestRenderToTexture(int32_t format)
{
    Texture2D* texture = CreateTexture(static_cast<TextureFormat>(format), 64, 64, FilterState::Nearest);
    if (!texture)
        return false;
    GLuint fb = 0;
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->GetHandle(), 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fb);
    delete texture;
    // The raw GL binds above went past the device's own record of the current target, so the
    // record is set to the main buffer again.
    m_renderBuffer = GetMainRenderBuffer();
    return status == GL_FRAMEBUFFER_COMPLETE;
}

// GL may hand a deleted name out again, and a stale cache entry would then take the new buffer for
// the one already bound.
void GraphicsOGL::OnBufferNameDeleted(uint32_t name)
{
    // Zero marks an empty slot and would match each unused one.
    if (!name)
        return;
    for (int slot = 0; slot < 2; ++slot)
        if (m_boundBuffers[slot] == name)
        {
            gl.BindBuffer(slot ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER, 0);
            m_boundBuffers[slot] = 0;
        }
    for (VertexStreamCache& stream : m_streams)
        if (stream.buffer == name)
            stream = VertexStreamCache();
}
