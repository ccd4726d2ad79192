#pragma once
// The OpenGL device. Every binding and every piece of fixed-function state is remembered in the caches
// of Graphics and sent to the driver only when it differs from what was sent last. Invariants between
// operations: texture unit 0 is the active unit; one vertex array object stays bound with attribute 0
// enabled; the driver's bindings and states are exactly those the caches record.
// Code that calls GL directly for these states must update the same caches.
#include "SDK/Graphics/Graphics.h"

// Compressed texture formats the driver lists (S3TC is taken as always there; PVRTC RGB and ASTC never).
struct CompressedFormatSupport
{
    bool dxt1Rgb = false;
    bool dxt1Rgba = false;
    bool dxt3 = false;
    bool dxt5 = false;
    bool atcInterpolatedAlpha = false;
    bool atcRgb = false;
    bool atcExplicitAlpha = false;
    bool pvrtcRgb4 = false;
    bool pvrtcRgb2 = false;
    bool pvrtcRgba4 = false;
    bool pvrtcRgba2 = false;
    bool etc2 = false;
    bool astc = false;
};

class GraphicsOGL : public Graphics
{
public:
    // Needs a current GL context with the function table loaded (LoadGLFunctions).
    GraphicsOGL();
    ~GraphicsOGL() override;

    bool SetVertices(VertexBufferType type, const void* vertices) override;
    bool SetSkinnedVertices(const void* streamA, const void* streamB) override;
    bool SetSecondStreamFloat(const void* values) override;
    bool SetInstanceVec4(const void* values) override;
    void SetInstanceConstant(VertexBufferType type, const void* value) override;

    void DrawIndexed16(int32_t mode, const void* indices, int32_t count) override;
    void DrawIndexed16Instanced(int32_t mode, const void* indices, int32_t count, int32_t instances) override;
    void DrawIndexed32(int32_t mode, const void* indices, int32_t count) override;
    void DrawIndexed32Instanced(int32_t mode, const void* indices, int32_t count, int32_t instances) override;
    void DrawArrays(int32_t mode, int32_t count) override;
    void DrawArraysInstanced(int32_t mode, int32_t count, int32_t instances) override;

    void BindBuffer(BufferObject* buffer) override;
    void BindTexture(Texture2D* texture, int32_t unit) override;
    void ApplyStates() override;
    void ForgetTexture(Texture2D* texture) override;
    void SetViewport(const RenderRect& rect) override;
    void SetScissor(const RenderRect& rect) override;
    void SetColorMask(bool r, bool g, bool b, bool a, int32_t target) override;
    void SetAlphaToCoverage(bool on) override;
    void SetLineWidth(float) override {}
    void SetPointSize(float) override {}
    void SetMultisample(bool on) override;
    void BeginRenderPass(RenderBuffer* buffer) override;
    void BindRenderbuffer(RenderBuffer* buffer) override;
    void NotifyResourcesChanged() override {}
    void SetPolygonOffset(float factor, float units) override;
    void Reserved() override {}
    float Finish() override;
    void Flush() override;
    void BlitToRenderBuffer(RenderBuffer* destination, uint32_t mask) override;
    void CopyColorRegion(RenderBuffer* source, const RenderRect& from, RenderBuffer* destination, int32_t x,
                         int32_t y) override;
    void CopyFramebufferToTexture(Texture2D* texture, const float origin[2]) override;
    void ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, int32_t format,
                    void* destination) override;
    void SetPendingTexture(int32_t unit, Texture2D* texture) override;
    void UpdateVertexAttribArrays() override;
    bool TestRenderToTexture(int32_t format) override;

    // Records a renderbuffer bound by code that creates render targets (so the cache stays true).
    void NoteRenderbufferBound(uint32_t name) { m_boundRenderbuffer = name; }
    // Records a GL buffer bound directly on a target (0 vertex, 1 index).
    void NoteBufferBound(int32_t target, uint32_t name);
    // A GL buffer was deleted: a binding recorded for it falls back to the placeholder (name 0) and the
    // vertex stream caches that refer to it are emptied.
    void OnBufferNameDeleted(uint32_t name);

    // Driver limits and strings read at creation.
    float maxAnisotropy = 1.0f;
    int32_t maxTextureSize = 0;
    int32_t maxVertexTextureUnits = 0;
    const char* rendererName = "Unknown";
    const char* versionName = "Unknown";
    const char* vendorName = "Unknown";
    const char* extensionsText = "Unknown";
    bool occlusionQueries = true;
    CompressedFormatSupport compressedFormats;

private:
    // The one indexed draw: index type GL_UNSIGNED_SHORT or GL_UNSIGNED_INT; fewer than two instances
    // is a plain draw.
    void DrawIndexedOfType(int32_t mode, const void* indices, int32_t count, int32_t instances, uint32_t indexType);
    void ApplyBlend();
    void ApplyDepth();
    void ApplyStencil();
    void ApplyRasterizer();
    void ApplyPendingTexture(int32_t unit);
    void BindBufferName(int32_t target, uint32_t name);
    void SpecifyLayout(const VertexLayout& layout, const uint8_t* base);
    void ReplaceAnisotropicFilters();
    void ReadCompressedFormats();
    // The driver strings, limits and compressed formats read above, copied into the global GraphicsInfo.
    void ReadCapabilities();

    uint32_t m_vertexArray = 0;
    bool m_polygonOffsetEnabled = false;
    bool m_srgbWriteEnabled = false;
};

// Drains GL errors into the log (a debugging aid, never called on the normal path).
void CheckGLErrors();
