/*
 * Builds OpenGL framebuffers from new or borrowed textures and renderbuffers, resolves one render
 * buffer into another, and runs occlusion queries. The creators bind a new framebuffer, attach to
 * whatever is bound, check completeness, and then either hand the names to a new object or undo
 * their work and return null. Ownership follows sharedFrom: the destructor here releases GL names,
 * then the base destructor deletes textures, and both consult that pointer for borrowed
 * attachments. The GL calls need a current context.
 */
#include "SDK/Graphics/RenderBufferOGL.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/GraphicsOGL.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Texture/Texture2DOGL.h"
#include "SDK/Graphics/Texture/TextureFormat.h"
#include "SDK/utils/Debug.h"

#include <GL/glew.h>

namespace
{
// A new renderbuffer of that storage (multisampled from 2 samples), recorded as the device's bound one.
uint32_t RbNewRenderbuffer(GLenum single, GLenum multi, int32_t samples, int32_t width, int32_t height)
{
    uint32_t name = 0;
    glGenRenderbuffers(1, &name);
    glBindRenderbuffer(GL_RENDERBUFFER, name);
    if (GraphicsOGL* device = dynamic_cast<GraphicsOGL*>(Graphics::GetInstance()))
        device->NoteRenderbufferBound(name);
    if (samples < 2)
        glRenderbufferStorage(GL_RENDERBUFFER, single, width, height);
    else
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, multi, width, height);
    return name;
}

// Attaches mip level 0 to the framebuffer currently bound to GL_FRAMEBUFFER, so bind that first. A
// null texture passes handle 0, which empties the attachment point.
void RbAttachTexture(GLenum attachment, Texture2D* texture)
{
    glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture ? texture->GetHandle() : 0, 0);
}

const char* RbStatusText(GLenum status)
{
    switch (status)
    {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT: return "incomplete attachment";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT: return "missing attachment";
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER: return "incomplete draw buffer";
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER: return "incomplete read buffer";
    case GL_FRAMEBUFFER_UNSUPPORTED: return "unsupported";
    case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE: return "incomplete multisample";
    default: return "incomplete";
    }
}
}

RenderBufferOGL* RenderBufferOGL::Create(int32_t width, int32_t height, int32_t colorMode, int32_t depthMode,
                                         int32_t stencilMode, int32_t colorFormat, FilterState* filter,
                                         int32_t samples, RenderBuffer* shareFrom, bool color1Enabled,
                                         int32_t color1Format, bool color2Enabled, int32_t color2Format)
{
    RenderBufferOGL* share = shareFrom ? shareFrom->GetOGL() : nullptr;
    uint32_t fb = 0;
    glGenFramebuffers(1, &fb);
    // Stays bound on success, so callers must rebind whatever they draw to next.
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    uint32_t mask = 0;
    Texture2D *c0 = nullptr, *c1 = nullptr, *c2 = nullptr, *depth = nullptr, *depthStencil = nullptr;
    uint32_t colorRb = 0, depthRb = 0, depthStencilRb = 0;
    bool ownC0 = false;

    if (colorMode == ATTACH_NONE)
    {
        // Desktop GL can report a framebuffer as incomplete when its draw or read buffer names an
        // empty attachment, so a target without colour turns both off. The extra colour flags are
        // ignored here.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    }
    else
    {
        mask |= RENDER_MASK_COLOR;
        if (colorMode == ATTACH_TEXTURE)
        {
            c0 = CreateTexture(static_cast<TextureFormat>(colorFormat), width, height, filter);
            // Lets the failure path delete this texture while leaving a borrowed colour texture
            // alone.
            ownC0 = true;
            RbAttachTexture(GL_COLOR_ATTACHMENT0, c0);
        }
        else if (colorMode == ATTACH_SHARED_COLOR)
        {
            c0 = shareFrom ? shareFrom->color0 : nullptr;
            RbAttachTexture(GL_COLOR_ATTACHMENT0, c0);
        }
        else
        {
            colorRb = RbNewRenderbuffer(GL_RGBA8, GL_RGBA, samples, width, height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb);
        }
        if (color1Enabled)
        {
            c1 = CreateTexture(static_cast<TextureFormat>(color1Format), width, height, filter);
            RbAttachTexture(GL_COLOR_ATTACHMENT1, c1);
        }
        if (color2Enabled)
        {
            c2 = CreateTexture(static_cast<TextureFormat>(color2Format), width, height, filter);
            RbAttachTexture(GL_COLOR_ATTACHMENT2, c2);
        }
        // A new framebuffer already draws to attachment 0, so the list is set just for more: with
        // colour 1 enabled, n is 2 and attachments 0 and 1 are drawn.
        const int n = 1 + (color1Enabled ? 1 : 0) + (color2Enabled ? 1 : 0);
        if (n > 1)
        {
            const GLenum buffers[3] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2};
            glDrawBuffers(n, buffers);
        }
    }

    if (depthMode != 0)
    {
        if (stencilMode == 0)
        {
            mask |= RENDER_MASK_DEPTH;
            if (depthMode == 1)
            {
                depth = shareFrom ? shareFrom->depthTexture : CreateTexture(TextureFormat::DEPTH24, width, height, FilterState::Nearest);
                RbAttachTexture(GL_DEPTH_ATTACHMENT, depth);
            }
            else
            {
                depthRb = share ? share->depthRenderbuffer
                                : RbNewRenderbuffer(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT24, samples, width, height);
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb);
            }
        }
        else
        {
            mask |= RENDER_MASK_DEPTH | RENDER_MASK_STENCIL;
            if (depthMode == 1)
            {
                depth = shareFrom ? shareFrom->depthTexture
                                  : CreateTexture(TextureFormat::DEPTH24_STENCIL8_2, width, height, FilterState::Nearest);
                // The same pointer fills both slots because one packed texture holds depth and
                // stencil; the base destructor compares the slots before deleting.
                depthStencil = depth;
                RbAttachTexture(GL_DEPTH_ATTACHMENT, depth);
                RbAttachTexture(GL_STENCIL_ATTACHMENT, depth);
            }
            else
            {
                depthRb = share ? share->depthRenderbuffer
                                : RbNewRenderbuffer(GL_DEPTH24_STENCIL8, GL_DEPTH24_STENCIL8, samples, width, height);
                // One packed renderbuffer serves both points; the destructor relies on the equal
                // names to delete it once.
                depthStencilRb = depthRb;
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb);
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb);
            }
        }
    }

    // An incomplete framebuffer would draw nothing and read garbage: report it and make nothing.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
    {
        DebugLog("\nRender buffer %dx%d (colour %d format %d, depth %d, stencil %d, %d samples) is %s (0x%x)", width,
                 height, colorMode, colorFormat, depthMode, stencilMode, samples, RbStatusText(status), status);
        // Undoes this call's own work: the colour renderbuffer and colours 1 and 2 are new
        // whenever they exist, while depth and colour 0 go only if they were not borrowed.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fb);
        if (colorRb)
            glDeleteRenderbuffers(1, &colorRb);
        if (!share && depthRb)
            glDeleteRenderbuffers(1, &depthRb);
        if (ownC0)
            delete c0;
        delete c1;
        delete c2;
        if (!shareFrom && depth)
            delete depth;
        return nullptr;
    }

    RenderBufferOGL* buffer = new RenderBufferOGL(width, height, mask, fb, c0, depth, depthStencil, c1, c2);
    buffer->colorRenderbuffer = colorRb;
    buffer->depthRenderbuffer = depthRb;
    buffer->depthStencilRenderbuffer = depthStencilRb;
    // Must be set whenever something was borrowed: both destructors read it to decide what to
    // leave alone.
    buffer->sharedFrom = shareFrom;
    return buffer;
}

RenderBufferOGL* RenderBufferOGL::CreateSharingDepth(int32_t colorFormat, RenderBuffer* source,
                                                     FilterState* filter, bool withStencil)
{
    if (!source)
        return nullptr;
    // Ends as 0 for a source without depth, 1 if its depth is a texture and 2 if not, so Create
    // borrows the depth in the form the source holds it.
    int32_t depthMode = 0;
    if (source->HasDepth())
        depthMode = source->depthTexture ? 1 : 2;
    // Stencil needs both the request and a source that has it; Create ignores it when depthMode is
    // 0.
    const int32_t stencilMode = (withStencil && source->HasStencil()) ? 1 : 0;
    return Create(source->GetWidth(), source->GetHeight(), ATTACH_TEXTURE, depthMode, stencilMode, colorFormat,
                  filter ? filter : FilterState::Linear, 1, source);
}

RenderBufferOGL* RenderBufferOGL::CreateColorView(RenderBuffer* source)
{
    if (!source || !source->color0)
        return nullptr;
    uint32_t fb = 0;
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    RbAttachTexture(GL_COLOR_ATTACHMENT0, source->color0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
    {
        DebugLog("\nColour view of a %dx%d render buffer is %s (0x%x)", source->GetWidth(), source->GetHeight(),
                 RbStatusText(status), status);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fb);
        return nullptr;
    }
    RenderBufferOGL* view =
        new RenderBufferOGL(source->GetWidth(), source->GetHeight(), RENDER_MASK_COLOR, fb, source->color0, nullptr,
                            nullptr, nullptr, nullptr);
    // Makes the base destructor find the same colour 0 in the source and keep the texture; the
    // view takes just its framebuffer with it.
    view->sharedFrom = source;
    return view;
}

RenderBufferOGL::~RenderBufferOGL()
{
    if (framebuffer)
    {
        // A framebuffer being deleted must not stay bound as anyone's target.
        glDeleteFramebuffers(1, &framebuffer);
    }
    GraphicsOGL* device = dynamic_cast<GraphicsOGL*>(Graphics::GetInstance());
    // Deleting a bound renderbuffer makes GL bind 0, and GL may hand the name out again, so the
    // device's record must not keep it. The members still hold the old names after deletion, which
    // lets them be compared.
    auto forget = [device](uint32_t name) {
        if (device && device->GetBoundRenderbufferName() == name)
            device->NoteRenderbufferBound(0);
    };
    if (colorRenderbuffer)
    {
        glDeleteRenderbuffers(1, &colorRenderbuffer);
        forget(colorRenderbuffer);
    }
    if (!sharedFrom)
    {
        if (depthRenderbuffer)
        {
            glDeleteRenderbuffers(1, &depthRenderbuffer);
            forget(depthRenderbuffer);
        }
        if (depthStencilRenderbuffer && depthStencilRenderbuffer != depthRenderbuffer)
        {
            glDeleteRenderbuffers(1, &depthStencilRenderbuffer);
            forget(depthStencilRenderbuffer);
        }
    }
}

void RenderBufferOGL::ResolveFrom()
{
    Graphics* device = Graphics::GetInstance();
    RenderBuffer* source = device ? device->GetCurrentRenderBuffer() : nullptr;
    if (!device || !source)
        return;
    // Only the draw side is bound here, so the current render buffer must already be the read
    // framebuffer when this is called.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    // The mask keeps the bits both buffers have: 0x4100 against 0x4000 copies just colour. GL
    // requires GL_NEAREST once depth or stencil is copied.
    glBlitFramebuffer(0, 0, source->GetWidth(), source->GetHeight(), 0, 0, GetWidth(), GetHeight(),
                      (source->clearMask & clearMask) & 0xFFFFu, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    device->MakeRenderBufferCurrent(this);
    device->SetViewport(rect);
}

// --- occlusion queries ---------------------------------------------------------------------------------

OcclusionQueryOGL* OcclusionQueryOGL::Create()
{
    if (!g_GraphicsInfo.occlusionQueries)
        return nullptr;
    OcclusionQueryOGL* q = new OcclusionQueryOGL();
    glGenQueries(1, &q->query);
    return q;
}

OcclusionQueryOGL::~OcclusionQueryOGL()
{
    if (query)
        glDeleteQueries(1, &query);
}

// Call Begin and End in pairs, since End also counts the idle ones: pair 1 issues the query, pairs
// 2 and 3 just advance phase, and pair 4 reads the result and issues again.
void OcclusionQueryOGL::Begin()
{
    if (phase != 0)
        return;
    // Before the first issue there is no query to read, and asking GL for its result would be an
    // error.
    if (result == -1)
        result = -2;
    else
    {
        GLuint value = 0;
        // Waits if the GPU has not finished; the idle pairs in between make that less likely.
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &value);
        result = value ? 1 : 0;
    }
    glBeginQuery(GL_ANY_SAMPLES_PASSED, query);
}

void OcclusionQueryOGL::End()
{
    // Tests phase before advancing it, so the query ends in the same pair that began it.
    if (phase == 0)
        glEndQuery(GL_ANY_SAMPLES_PASSED);
    phase = (phase + 1) % 3;
}
