#pragma once
// The graphics device: every draw of the program goes through the one global instance. The abstract
// class holds what does not depend on the API: the caches of what was last sent to the driver, the
// requested render states, the current buffers, colour, render target and pending textures. Its only
// implementation is GraphicsOGL, made after the GL context exists and destroyed before the context is.
//
// Render states are requested by pointing blendState/depthState/stencilState/rasterizerState at presets;
// they reach the API only through ApplyStates (which program binding calls), compared by identity and
// then field by field. Pending textures of units 0 and 1 wait for ApplyStates as well.
#include "SDK/Graphics/GpuProgram/Uniform.h"
#include "SDK/Graphics/LightManager.h"
#include "SDK/Graphics/RenderBuffer.h"
#include "SDK/Graphics/VertexBufferType.h"
#include "SDK/math/Matrix.h"

#include <cstdint>

class BlendState;
class BufferObject;
class DepthState;
class GpuProgram;
class GraphicsExtensions;
class RasterizerState;
struct LightRecord;
struct Mesh;
struct VertexPosColorTex;
class StencilState;
class Texture2D;

// Primitive kinds of the draw calls.
enum DrawMode : int32_t
{
    DRAW_POINTS = 0,
    DRAW_LINES = 1,
    DRAW_LINE_LOOP = 2,
    DRAW_LINE_STRIP = 3,
    DRAW_TRIANGLES = 4,
    DRAW_TRIANGLE_STRIP = 5,
};

// Pixel formats of ReadPixels (texture format ids).
enum ReadPixelFormat : int32_t
{
    READ_FORMAT_RG16F = 2, // two half floats
    READ_FORMAT_RGBA8 = 6, // four bytes; every other id reads three bytes (RGB)
};

// What one vertex stream was last specified from.
struct VertexStreamCache
{
    const void* pointer = nullptr;
    uint32_t buffer = 0; // GL name of the buffer the pointer is relative to
    VertexBufferType type = VertexBufferType::None;
};

// Captured and restored around code that changes requested states temporarily.
struct DeviceStateSnapshot
{
    BlendState* blend;
    DepthState* depth;
    RasterizerState* rasterizer;
    float color[4];
};

// Draw counters: per frame while someone requests a reset every frame, otherwise accumulating.
struct DrawStatistics
{
    uint32_t drawCalls = 0;
    uint32_t elements = 0;
    uint32_t indexedElements = 0;
    uint32_t triangles = 0;
    bool resetRequested = false;
};
extern DrawStatistics g_DrawStats;

// One transform shared by every vertex of a draw (a single tree, a falling one): the buffer that becomes the
// second stream and four rows given as constant values of the instance attributes att_inst0..3, three rows
// of rotation and scale, then the position (the instance layout of four Vector3).
struct InstanceTransform
{
    BufferObject* buffer = nullptr; // null keeps the current second stream
    Vector3 rows[4];
};

class Graphics
{
public:
    // The device that exists now, or null.
    static Graphics* GetInstance() { return s_instance; }

    Graphics();
    virtual ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // --- programs and start-up (GraphicsPrograms.cpp) ------------------------------------------------------
    // Opens "data/comsh/<api level>_<quality index>.bsh" for the program creations that follow.
    virtual void OpenShaderCache();
    virtual void CloseShaderCache();
    // Whether a texture of that format can be a complete colour render target.
    virtual bool TestRenderToTexture(int32_t /*format*/) { return false; }
    // The start-up step after construction: quality tier, built-in programs and the renderer, the shared
    // quad index buffer. Called once by the code that makes the device.
    void Init();
    void UpdateQualityFlags();
    void CreateDefaultPrograms();
    // Applies the states, makes the program current and writes the current colour into its last
    // parameter (clamped to [0, 1] below tier -1). Returns the program.
    GpuProgram* BindProgram(GpuProgram* program);
    // Rows 0..2 of the transposed model matrix into parameters 0..2 (nothing without a parameter block).
    GpuProgram* SetObjectMatrix(const Matrix& matrix, GpuProgram* program);
    // Uploads the current program's changed uniform blocks (every draw does, just before the draw call).
    static void CommitCurrentProgram();
    // Deletes the renderer, every GPU program and the quad index buffer (the device's destructor).
    void ReleaseDeviceObjects();

    // --- vertex layouts --------------------------------------------------------------------------------
    // Specifies the attributes of `type` from `vertices` (client memory, or an offset into the current
    // vertex buffer). Returns false when that layout was already in place and nothing was sent.
    virtual bool SetVertices(VertexBufferType type, const void* vertices) = 0;
    // The skinned layout: positions, normals and uvs from streamA, bone indices and weights from streamB.
    virtual bool SetSkinnedVertices(const void* streamA, const void* streamB) = 0;
    // One float per vertex into the bone-index attribute, from the current second-stream buffer.
    virtual bool SetSecondStreamFloat(const void* values) = 0;
    // Four floats per instance into the first instance attribute (the four-float layout as an instance
    // stream), from the current second-stream buffer.
    virtual bool SetInstanceVec4(const void* values) = 0;
    // One value of an instance layout (28, 29, 33, 12 or 20) for every instance of the next draws.
    virtual void SetInstanceConstant(VertexBufferType type, const void* value) = 0;

    // --- draws -----------------------------------------------------------------------------------------
    virtual void DrawIndexed16(int32_t mode, const void* indices, int32_t count) = 0;
    virtual void DrawIndexed16Instanced(int32_t mode, const void* indices, int32_t count, int32_t instances) = 0;
    virtual void DrawIndexed32(int32_t mode, const void* indices, int32_t count) = 0;
    virtual void DrawIndexed32Instanced(int32_t mode, const void* indices, int32_t count, int32_t instances) = 0;
    virtual void DrawArrays(int32_t mode, int32_t count) = 0;
    virtual void DrawArraysInstanced(int32_t mode, int32_t count, int32_t instances) = 0;

    // --- bindings and state ----------------------------------------------------------------------------
    virtual void BindBuffer(BufferObject* buffer) = 0;
    // Binds at once on that unit (null stands for the null texture); unit 0 stays the active unit. On units 0
    // and 1 the texture also becomes the pending one, so the next ApplyStates keeps it.
    virtual void BindTexture(Texture2D* texture, int32_t unit) = 0;
    // Sends the requested render states and the pending textures of units 0 and 1.
    virtual void ApplyStates() = 0;
    // Removes a texture that is being destroyed from every cache and binding.
    virtual void ForgetTexture(Texture2D* texture) = 0;
    virtual void SetViewport(const RenderRect& rect) = 0;
    virtual void SetScissor(const RenderRect& rect) = 0;
    virtual void SetColorMask(bool r, bool g, bool b, bool a, int32_t target) = 0;
    virtual void SetAlphaToCoverage(bool on) = 0;
    virtual void SetLineWidth(float width) = 0;
    virtual void SetPointSize(float size) = 0;
    virtual void SetMultisample(bool on) = 0;
    // Makes the buffer current and performs its load actions (clears).
    virtual void BeginRenderPass(RenderBuffer* buffer) = 0;
    virtual void BindRenderbuffer(RenderBuffer* buffer) = 0;
    virtual void NotifyResourcesChanged() = 0;
    // (0, 0) switches polygon offset off.
    virtual void SetPolygonOffset(float factor, float units) = 0;
    virtual void ResetPolygonOffset() { SetPolygonOffset(0.0f, 0.0f); }
    virtual void Reserved() = 0;
    // Waits for the GPU; returns the clock's reading in seconds.
    virtual float Finish() = 0;
    // Hands what was submitted so far to the GPU without waiting (nothing on a device without one).
    virtual void Flush() {}
    // Copies the current render buffer into `destination` (mask: colour/depth/stencil bits) and makes
    // `destination` current.
    virtual void BlitToRenderBuffer(RenderBuffer* destination, uint32_t mask) = 0;
    // Copies the colour pixels of `from` in source (origin bottom left) to (x, y) of destination, same size.
    // The current render buffer and viewport stay as they are. Nothing without GL.
    virtual void CopyColorRegion(RenderBuffer* source, const RenderRect& from, RenderBuffer* destination, int32_t x,
                                 int32_t y)
    {
        (void)source, (void)from, (void)destination, (void)x, (void)y;
    }
    virtual void CopyFramebufferToTexture(Texture2D* texture, const float origin[2]) = 0;
    // Reads a rectangle of the current framebuffer (READ_FORMAT_* decides the layout).
    virtual void ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, int32_t format,
                            void* destination) = 0;
    // Units 0 and 1 wait for ApplyStates; other units bind at once.
    virtual void SetPendingTexture(int32_t unit, Texture2D* texture) = 0;

    // --- draws with the built-in programs (GraphicsDraws.cpp) -------------------------------------------
    // Mesh 0 of the screen-quad model (the full-screen triangle) with the current program.
    void DrawScreenQuad();
    // Another mesh of the screen-quad model (1..3 at fixed depths, 4 the centre fan).
    void DrawScreenQuadMesh(int meshIndex);
    // A triangle strip of `count` vertices (client memory, or an offset into the current vertex buffer)
    // with the "#USE_COLOR#USE_TEX" program and the identity as object matrix.
    void DrawColorTexStrip(const VertexPosColorTex* vertices, int32_t count);
    // A mesh's indices from its model's GPU buffers (made when missing) with the first built-in program,
    // `world` as object matrix and the current colour. Vertex types 0, 2, 3, 12, 21 and 22 only; a mesh of
    // another type, without indices or without a model draws nothing.
    void DrawVertexBatch(const Mesh& mesh, const Matrix& world);
    // count vertices from vertex first of the bound vertex buffer (positions, three floats each) with the
    // plain built-in program, `world` as object matrix and the current colour; mode a DrawMode. Nothing is
    // drawn with the placeholder vertex buffer current or for a range past the buffer's end.
    void DrawArraysWithMatrix(int32_t mode, int32_t first, int32_t count, const Matrix& world);
    // The vertex types of the batch draws: 0, 2, 3, 12, 21 and 22.
    static bool IsBatchVertexType(VertexBufferType type);
    // The first built-in program with `world` as object matrix, the layout of `type` from `vertices`, then
    // DrawIndexed16 (mode, indices, count): DrawVertexBatch's step for each of its six vertex types; other
    // types draw nothing.
    void DrawIndexedWithTransform(VertexBufferType type, int32_t mode, const void* vertices, const void* indices,
                                  int32_t count, const Matrix& world);
    // The coloured built-in program ("#USE_COLOR") with `world` as object matrix, layout 1 from `vertices`,
    // then DrawIndexed16 (mode, indices, count). Vertices and indices are offsets into the current buffers
    // (plain addresses while the placeholders are current).
    void DrawIndexedPosColor(int32_t mode, const void* vertices, const void* indices, int32_t count,
                             const Matrix& world);
    // The instanced coloured built-in program ("#USE_INST#USE_COLOR"): layout 1 from streams[0] in the
    // current vertex buffer, the instance layout 28 from streams[1] in the second-stream buffer, then
    // `count` indices from the start of the current index buffer, `instances` times.
    void DrawIndexedInstancedPosColor(int32_t mode, const void* const streams[2], int32_t count, int32_t instances);
    // The textured built-in program ("#USE_TEX") with `world` as object matrix, the layout of `type`, then
    // DrawIndexed16: DrawIndexedWithTransform's twin, for the same six vertex types.
    void DrawIndexedTextured(VertexBufferType type, int32_t mode, const void* vertices, const void* indices,
                             int32_t count, const Matrix& world);
    // The coloured textured program ("#USE_COLOR#USE_TEX") with `world` as object matrix, layout 4
    // (VertexPosColorTex, 24 bytes) from `vertices`, then DrawIndexed16 (mode, indices, count).
    void DrawIndexedColorTex(int32_t mode, const void* vertices, const void* indices, int32_t count,
                             const Matrix& world);
    void DrawIndexedPosTex(int32_t mode, const void* vertices, const void* indices, int32_t count, const Matrix& world)
    {
        DrawIndexedTextured(VertexBufferType::PosTex, mode, vertices, indices, count, world);
    }
    // `count` position-only vertices (layout 0, client memory or an offset into the current vertex buffer)
    // with the plain built-in program, `world` as object matrix and the current colour.
    void DrawPosArrays(int32_t mode, const void* vertices, int32_t count, const Matrix& world);
    // A triangle strip of `count` VertexPosTex (layout 2) with the textured built-in program ("#USE_TEX",
    // tinted by the current colour) and `world` as object matrix.
    void DrawStripPosTex(const void* vertices, int32_t count, const Matrix& world);
    // Indexed triangles of VertexPosColorTex (layout 4) with the coloured textured built-in program and
    // `world` as object matrix.
    void DrawWithTransform(const void* vertices, const void* indices, int32_t count, const Matrix& world);
    // Quad corners of layout 10 (Pos2DTex, 16 bytes) from `corners` in the current vertex buffer and one
    // Vector4 per instance (att_inst0) from `instances` in the second-stream buffer.
    void SetQuadInstanceStreams(const void* corners, const void* instances);
    // Debugging aid (no draw calls it): whether the current program reads, among locations 1 to 4, an
    // attribute that the main stream's vertex type lacks. A mismatch, or a type the check does not know,
    // is logged and reported as an assertion; the result is false then.
    bool DebugCheckVertexType() const;
    // The renderer's environment record (sun direction, then the sun colour three times); the default
    // record at start. The device owns a replacement and frees the one it replaces (never the default).
    LightRecord* GetEnvironment() const { return m_environment; }
    void ReplaceEnvironment(LightRecord* record);

    // --- camera ----------------------------------------------------------------------------------------
    // Copy the matrix, count a camera change and mark the camera dirty (even when the value is the same).
    void SetViewMatrix(const Matrix& view);
    void SetProjectionMatrix(const Matrix& projection);
    // When dirty: the product projection * view; a product equal element by element to the last one
    // changes nothing, another one is stored and its change count (what the frame uniforms watch) grows.
    void CommitCameraMatrices();
    const Matrix& GetViewMatrix() const { return m_view; }
    const Matrix& GetProjectionMatrix() const { return m_projection; }
    const Matrix& GetProjViewMatrix() const { return m_projView; }
    uint32_t GetCameraChangeCount() const { return m_cameraChangeCount; }
    uint32_t GetProjViewChangeCount() const { return m_projViewChangeCount; }

    // --- non-virtual helpers ---------------------------------------------------------------------------
    // ReadPixels of the whole current render buffer.
    void ReadCurrentRenderBuffer(int32_t format, void* destination);
    DeviceStateSnapshot CaptureStates() const;
    void RestoreStates(const DeviceStateSnapshot& snapshot);
    static void CountIndexedDraw(int32_t mode, int32_t count);
    static void CountArrayDraw(int32_t mode, int32_t count);
    // Counts in markedDraws a draw whose stencil state can set bit 0: the object mark, and the tunnel mouths'
    // value 1 (the back ends call it with each draw).
    void CountMarkedDraw();
    // The attribute arrays the current program reads (bit i = location i) and its highest location;
    // set by the GPU program when it becomes current and matched by UpdateVertexAttribArrays before draws.
    void SetProgramAttributes(uint32_t mask, uint32_t highestLocation);
    virtual void UpdateVertexAttribArrays() = 0;

    // An index buffer becomes the current index buffer; a vertex buffer the current vertex buffer and
    // second-stream buffer. Null restores the placeholder of that kind.
    void SetCurrentBuffer(BufferObject* buffer);
    void SetSecondStreamBuffer(BufferObject* buffer);
    // The instance's buffer as the second stream, then its four rows as the constant values of att_inst0..3
    // (through SetInstanceConstant's four-Vector3 layout, so every device takes them the same way). Programs
    // read the constants only in their attribute set without instance streams.
    void SetInstanceTransform(const InstanceTransform& instance);
    BufferObject* GetCurrentVertexBuffer() const { return m_vertexBuffer; }
    BufferObject* GetCurrentIndexBuffer() const { return m_indexBuffer; }
    BufferObject* GetSecondStreamBuffer() const { return m_secondStreamBuffer; }
    RenderBuffer* GetCurrentRenderBuffer() const { return m_renderBuffer; }
    Texture2D* GetBoundTexture(int32_t unit) const;
    // What units 0 and 1 will get at the next ApplyStates (null for other units).
    Texture2D* GetPendingTexture(int32_t unit) const { return (unit == 0 || unit == 1) ? m_pendingTextures[unit] : nullptr; }
    const RenderRect& GetViewport() const { return m_viewport; }
    uint32_t GetBoundRenderbufferName() const { return m_boundRenderbuffer; }
    // For code that binds a framebuffer itself (resolves): records it as the current render buffer.
    void MakeRenderBufferCurrent(RenderBuffer* buffer) { m_renderBuffer = buffer; }
    int32_t GetTextureUnitCount() const { return m_textureUnitCount; }

    // Called by destructors so that no cache keeps a dangling pointer.
    void OnBufferDestroyed(BufferObject* buffer);
    void OnRenderBufferDestroyed(RenderBuffer* buffer);

    // The null texture (no GL name): what a null texture handle stands for. Made by the first device and kept
    // by every later one, so the same object stands for "none" across devices.
    static Texture2D* NullTexture() { return s_nullTexture; }

    // Requested render states, written directly by callers.
    BlendState* blendState;
    DepthState* depthState;
    StencilState* stencilState;
    RasterizerState* rasterizerState;
    // Draws that could set stencil bit 0 since the deferred geometry pass began: a frame that marked nothing
    // skips the vegetation lighting pass, whose stencil test would pass nowhere.
    uint32_t markedDraws = 0;
    // The current colour (1, 1, 1, 1 at start), uploaded when a program is bound.
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Make textures resident before they are bound.
    bool ensureTexturesLoaded = true;
    // The shading-mode word: 0 normally; the shown tanks set 2 while they draw their parts.
    uint32_t shadingMode = 0;

    // Uniform blocks every program may read.
    SceneData sceneData;
    FrameData frameData;
    // The dynamic lights (their volumes exist on the deferred path only).
    LightManager lightManager;
    // The renderer, made by CreateDefaultPrograms (null before).
    GraphicsExtensions* renderer = nullptr;
    // The built-in programs in their slots (26 programs in 28 slots; a failed creation stays null).
    static constexpr int kBuiltinProgramSlots = 28;
    static constexpr int kProgramPlain = 0;    // no define: position only, the current colour
    static constexpr int kProgramTextured = 1;        // "#USE_TEX"
    static constexpr int kProgramColor = 3;           // "#USE_COLOR"
    static constexpr int kProgramColorTex = 4;        // "#USE_COLOR#USE_TEX"
    static constexpr int kProgramInstancedColor = 17; // "#USE_INST#USE_COLOR"
    GpuProgram* programs[kBuiltinProgramSlots] = {};

protected:
    // The batch draws' body: built-in program `slot`, `world` as object matrix, the layout, DrawIndexed16.
    void DrawIndexedWithProgram(int slot, VertexBufferType type, int32_t mode, const void* vertices,
                                const void* indices, int32_t count, const Matrix& world);

    static Graphics* s_instance;
    static Texture2D* s_nullTexture;

    // Caches of what the driver has now.
    bool m_colorMasks[3][4];
    uint32_t m_boundRenderbuffer = 0;
    BlendState* m_appliedBlend;
    BlendState* m_blendFunctionSent; // the state whose blend function was last sent
    DepthState* m_appliedDepth;
    StencilState* m_appliedStencil;
    RasterizerState* m_appliedRasterizer;
    Texture2D** m_boundTextures = nullptr; // one per texture unit
    int32_t m_textureUnitCount = 0;
    VertexStreamCache m_streams[2];
    uint32_t m_enabledAttribMask = 0;
    uint32_t m_enabledAttribHighest = 0;
    uint32_t m_programAttribMask = 1;
    uint32_t m_programAttribHighest = 0;
    uint16_t m_cullFace = 0; // CULL_BACK
    uint32_t m_boundBuffers[2] = {0, 0}; // [0] vertex, [1] index
    float m_polygonOffset[2] = {0.0f, 0.0f};
    RenderRect m_viewport;
    RenderRect m_scissor;
    RenderBuffer* m_renderBuffer = nullptr;
    BufferObject* m_vertexBuffer;
    BufferObject* m_indexBuffer;
    BufferObject* m_secondStreamBuffer;
    Texture2D* m_pendingTextures[2] = {nullptr, nullptr};
    LightRecord* m_environment;
    Matrix m_projection;
    Matrix m_view;
    Matrix m_projView;
    uint32_t m_cameraChangeCount = 0;
    uint32_t m_projViewChangeCount = 0;
    bool m_cameraDirty = false;
};

// The window's own framebuffer at the window's size (made on every size message), or null.
RenderBuffer* GetMainRenderBuffer();
void SetMainRenderBuffer(RenderBuffer* buffer);
