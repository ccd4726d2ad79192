#pragma once
// CLib2D: the engine's one 2D drawing service. Quads (pixels of the current render target, origin top
// left, y down) are written into one mapped dynamic vertex buffer of 4,096 vertices and cut into draw runs
// whenever the texture, the clip rectangle, the mask or the program changes; runs are recorded with the
// device state they need and drawn in order, through the shared "Quads" index buffer, when the buffer is
// full or the 2D mode ends (Submit). A clip stack (scissor rectangles) and a mask stack (the renderer's
// masking programs) sit beside it.
//
// One instance (Singleton), made by the game's rendering start-up and kept until the device goes; main
// thread only. Adding a quad never allocates: runs are one record each in a list that keeps its capacity.
// Misuse (Begin2D twice, a pie slice with a1 > a2, popping an empty mask stack) is reported once per site
// and then guarded: nothing is drawn or changed where going on would be wrong.
#include "SDK/DataStructures/Array.h"
#include "SDK/DataStructures/Singleton.h"
#include "SDK/Graphics/VertexTypes.h"
#include "SDK/math/Matrix.h"
#include "SDK/sprite/Transform2D.h"

#include <cstdint>

class BlendState;
class BufferObject;
class RasterizerState;
class Texture2D;

class CLib2D : public Singleton<CLib2D>
{
public:
    // The program a run is drawn with.
    enum DrawKind : int32_t
    {
        DRAW_PLAIN = 0,     // the device's plain program (position only)
        DRAW_COLOR = 1,     // "#USE_COLOR": vertex colour, no texture
        DRAW_TEX = 2,       // "#USE_TEX": texture, no vertex colour
        DRAW_NOTHING = 3,   // recorded, never drawn
        DRAW_COLOR_TEX = 4, // vertex colour times texture (masked or UV-skewed when those are on)
    };

    struct TQuad
    {
        float x, y, w, h;         // pixels
        float tu0, tv0, tu1, tv1; // texture coordinates of the top-left and bottom-right corners
        uint8_t color[4];         // r, g, b, a
    };

    struct TClipInfo
    {
        float x, y, w, h;
    };

    struct MaskInfo_t
    {
        int32_t kind;            // the masking program: 0 cuts the mask's shape out, 1 keeps it
        float rect[4];           // mask rectangle x, y, w, h in pixels of the target
        float rect2[4];          // the part of the mask texture spread over it: u, v, width, height
        Texture2D* texture;      // not owned; null = no mask
        float texCoords[2];      // an offset added to the mask texture coordinates
    };

    struct TDrawCmd
    {
        BlendState* blend;
        RasterizerState* rasterizer; // the no-scissor or the scissor preset
        Texture2D* texture;          // texture slot 0 when the run was closed
        uint32_t vertexOffset;       // bytes into the vertex buffer
        int32_t scissor[4];          // x, y, w, h in device pixels, origin bottom left
        MaskInfo_t mask;
        int32_t kind;                // DrawKind
        uint32_t indexCount;
    };

    static constexpr uint32_t kMaxVertices = 4096;
    static constexpr uint32_t kVertexBufferBytes = kMaxVertices * sizeof(VertexPosColorTex); // 98,304
    static constexpr float kDepthStep = 0.00001f;
    // Cut points of a pie slice: the centre takes one of the 32 slots of the point lists.
    static constexpr int kPieMaxPoints = 31;

    // Needs the device (its viewport gives the target size); makes the "Lib2D" vertex buffer.
    CLib2D();
    ~CLib2D() override;

    // --- mode --------------------------------------------------------------------------------------------
    void Begin2D();
    void End2D();
    bool Is2DMode() const { return m_2DModeON; }

    // --- quads (add to the open run; none draws at once) -------------------------------------------------
    void SetTexture(Texture2D* texture);
    void ReapplyTexture();
    Texture2D* GetTexture() const { return m_texture; }
    // angle in radians about the pivot; transform may be null.
    void DrawQuad(float pivotX, float pivotY, const TQuad& quad, float angle, const Transform2D* transform);
    // The rectangle as corners: quad.x, quad.y = x0, y0 and quad.w, quad.h = x1, y1.
    void DrawQuadCorners(float pivotX, float pivotY, const TQuad& corners, float angle, const Transform2D* transform);
    // Top-left, bottom-left, top-right, bottom-right; their z becomes the current depth.
    void DrawQuadVertices(const VertexPosColorTex vertices[4]);
    void DrawTexturedQuad(Texture2D* texture, const TQuad& quad, bool fullTexture);
    // Angles in turns, 0 up, clockwise; rect.w should equal rect.h.
    void DrawPieSlice(float a1, float a2, const TQuad& rect);
    void FillRect(float x, float y, float w, float h, uint8_t r, uint8_t g, uint8_t b, uint8_t a, bool batched);
    void FillRectAlone(float x, float y, float w, float h, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        FillRect(x, y, w, h, r, g, b, a, false);
    }
    void DrawGradientRect(float x, float y, float w, float h, const uint8_t colorA[4], const uint8_t colorB[4],
                          bool horizontal);
    void DrawLineShadowed(float x0, float y0, float x1, float y1, float thickness, const uint8_t color[4], bool shadow);
    // Immediate helpers: submit what is recorded, then draw at once with the "#USE_COLOR" program.
    void DrawLine(float x0, float y0, float x1, float y1, const uint8_t color[4]);
    void DrawRectOutline(float x, float y, float w, float h, const uint8_t color[4]);
    // One textured quad in world space with the current camera, drawn at once.
    void DrawQuad3D(float width, float height, const float position[3], const float texRect[4], const float axisA[3],
                    const float axisB[3]);

    // --- runs --------------------------------------------------------------------------------------------
    void Flush(int32_t kind);
    void Submit();

    // --- clipping ----------------------------------------------------------------------------------------
    void SetClipRect(float x, float y, float w, float h);
    void ResetClip();
    void IntersectClip(float x, float y, float w, float h);
    void GetClipRect(int* x, int* y, int* w, int* h) const;
    void GetClipRectF(float* x, float* y, float* w, float* h) const;
    void PushClip();
    void PopClip();

    // --- masking -----------------------------------------------------------------------------------------
    void PushMask();
    void SetMaskRect(float x, float y, float w, float h);
    void SetMaskTexRect(float u, float v, float w, float h);
    void SetMaskTexture(Texture2D* texture);
    void SetMaskTexCoords(float s, float t);
    void PopMask();

    // --- other setters -----------------------------------------------------------------------------------
    // Factors are clamped to 0..1: a larger product would not fit a colour byte.
    void SetColorMul(float r, float g, float b, float a);
    void SetColorMulAll(float v) { SetColorMul(v, v, v, v); }
    void SetScale(float sx, float sy)
    {
        m_scaleX = sx;
        m_scaleY = sy;
    }
    void AddOffset(int dx, int dy)
    {
        m_offsetX += dx;
        m_offsetY += dy;
    }
    void ResetOffset() { m_offsetX = m_offsetY = 0; }
    void SetUVSkew(bool on, float a = 0.0f, float b = 0.0f, float c = 0.0f, float d = 0.0f);

    // Target size from the device's current viewport.
    float GetTargetWidth() const;
    float GetTargetHeight() const;

    // State for tests and tools.
    const Array<TDrawCmd>& GetDrawCmds() const { return m_drawCmds; }
    uint32_t GetVertCount() const { return m_vertCount; }
    uint32_t GetIndCount() const { return m_indCount; }
    uint32_t GetSubmitCount() const { return m_submitCount; }
    const VertexPosColorTex* GetMappedVertices() const { return m_mapped; }
    float GetDepth() const { return m_depth; }

    // Fields callers write directly.
    float m_colorMul[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    TClipInfo m_clipRect = {0, 0, 0, 0};
    float m_uvSkew[4] = {0, 0, 0, 0};
    bool m_uvSkewOn = false;

private:
    // Room for `vertices` more: submits a full buffer and maps a fresh one. Null when no mapping is had.
    VertexPosColorTex* Reserve(uint32_t vertices);
    void Commit(uint32_t vertices, uint32_t indices);
    void NormalizeClip(float x, float y, float w, float h);
    void ColorBytes(const uint8_t in[4], uint8_t out[4]) const;
    void DrawRun(const TDrawCmd& cmd);
    void DrawImmediate(const VertexPosColorTex* vertices, int count, int32_t mode);
    bool MaskStackUsable(bool ok);

    Array<TDrawCmd> m_drawCmds;
    VertexPosColorTex* m_mapped = nullptr;
    BufferObject* m_vertexBuffer = nullptr;
    uint32_t m_vertCount = 0;
    uint32_t m_indCount = 0;
    float m_depth = 0.0f;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    int32_t m_offsetX = 0;
    int32_t m_offsetY = 0;
    Texture2D* m_texture = nullptr;
    Matrix m_savedView;
    Matrix m_2DMatrix;
    Array<TClipInfo> m_clipStack;
    bool m_2DModeON = false;
    Array<MaskInfo_t> m_maskingStack;
    uint32_t m_submitCount = 0;
};

// A 2D pass for one scope that opens only when none is open: a menu frame's own marks are drawn inside the
// screen's pass, and a pass opened again inside it would end that pass at the scope's end.
class Lib2DScope
{
public:
    explicit Lib2DScope(CLib2D* lib) : lib(lib), opened(lib && !lib->Is2DMode())
    {
        if (opened)
            lib->Begin2D();
    }
    ~Lib2DScope()
    {
        if (opened)
            lib->End2D();
    }
    Lib2DScope(const Lib2DScope&) = delete;
    Lib2DScope& operator=(const Lib2DScope&) = delete;

private:
    CLib2D* lib;
    bool opened;
};

// The game's rendering start-up makes the instance (once a device exists) and installs the frame reset.
void CreateLib2D();
void DestroyLib2D();
// Start of every frame: colour factors back to 1 and the UV skew off.
void BeginFrame2D();
// The game's rendering start-up for the 2D layer: the instance, the sprite and font tables.
void InitializeGameRendering2D();
// The restart pass's end: tables and instance go before the device does.
void ShutdownGameRendering2D();
