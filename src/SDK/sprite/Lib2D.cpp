/*
 * Batches 2D quads into a mapped vertex buffer and plays them back as indexed draws. Between
 * Begin2D and End2D, drawing methods take space with Reserve, write four vertices and count them
 * with Commit. Flush closes the pending quads into a command holding the current clip, texture,
 * blend state and top mask, so a change to one of these has to be preceded by a flush for earlier
 * quads to keep the old value. Submit unmaps the buffer and hands the commands to DrawRun in
 * recorded order. Lines, outlines and 3D quads bypass the batch through DrawImmediate, which
 * submits pending work first.
 */
#include "SDK/sprite/Lib2D.h"

#include "SDK/GameGeneric/GameServices.h"
#include "SDK/Graphics/BufferObject/BufferObjectOGL.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/Debug.h"

#include <cmath>
#include <cstring>

namespace
{
// Slots of the device's built-in programs the runs use.
constexpr int kLib2DProgramPlain = 0;
constexpr int kLib2DProgramTex = 1;
constexpr int kLib2DProgramColor = 3;
constexpr int kLib2DProgramColorTex = 4;
constexpr float kLib2DTwoPi = 6.28318530718f;

// With a buffer bound, the graphics API takes byte offsets in its pointer arguments.
const void* Lib2DOffset(uintptr_t offset) { return reinterpret_cast<const void*>(offset); }

float Lib2DClamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; } // NaN -> 0

// A negative start moves to 0 and shortens the span by as much.
template <typename T> void Lib2DClampStart(T& start, T& length)
{
    // Start -10 with length 50 becomes 0 and 40. The length can end up negative when the whole
    // span lies below 0; callers must treat that as empty.
    if (start < T(0))
    {
        length += start;
        start = T(0);
    }
}

// Untextured vertices at the given points plus the offset, in one colour (the immediate helpers).
void Lib2DColorVertices(VertexPosColorTex* v, const float* xs, const float* ys, int n, const uint8_t color[4], int dx,
                        int dy)
{
    for (int i = 0; i < n; ++i)
    {
        v[i].x = xs[i] + static_cast<float>(dx);
        v[i].y = ys[i] + static_cast<float>(dy);
        v[i].r = color[0];
        v[i].g = color[1];
        v[i].b = color[2];
        v[i].a = color[3];
    }
}

// A cut point of a pie slice on the border of the square [-1, 1]^2 (0 up, clockwise).
void Lib2DPiePoint(float p, float* x, float* y)
{
    // Whole turns are dropped, so 1.25 is handled as 0.25 and gives (1, 0), the middle of the
    // right side. Each branch covers one side of the square, an eighth of a turn either way from
    // its middle, which keeps the tangent within -1 to 1.
    p -= std::floor(p);
    if (p > 0.875f || p <= 0.125f)
    {
        *x = std::tan(kLib2DTwoPi * p);
        *y = -1.0f;
    }
    else if (p <= 0.375f)
    {
        *x = 1.0f;
        *y = std::tan(kLib2DTwoPi * (p - 0.25f));
    }
    else if (p <= 0.625f)
    {
        *x = -std::tan(kLib2DTwoPi * (p - 0.5f));
        *y = 1.0f;
    }
    else
    {
        *x = -1.0f;
        *y = -std::tan(kLib2DTwoPi * (p - 0.75f));
    }
}
} // namespace

CLib2D::CLib2D()
{
    m_vertexBuffer = CreateVertexBuffer("Lib2D", kVertexBufferBytes, true);
    m_clipRect = {0.0f, 0.0f, GetTargetWidth(), GetTargetHeight()};
}

CLib2D::~CLib2D()
{
    // Runs still recorded are discarded, not drawn; the buffer only has to be unmapped before it
    // is deleted.
    if (m_mapped && m_vertexBuffer)
        m_vertexBuffer->Unmap();
    m_mapped = nullptr;
    delete m_vertexBuffer;
}

float CLib2D::GetTargetWidth() const
{
    // The target size is the current viewport's, and 0 without a device. Clip tests and the
    // scissor flip in Flush rely on it.
    Graphics* device = Graphics::GetInstance();
    return device ? static_cast<float>(device->GetViewport().width) : 0.0f;
}

float CLib2D::GetTargetHeight() const
{
    Graphics* device = Graphics::GetInstance();
    return device ? static_cast<float>(device->GetViewport().height) : 0.0f;
}

// ---- mode ----------------------------------------------------------------------------------------------

void CLib2D::Begin2D()
{
    KV_ASSERT(m_2DModeON == false);
    m_2DModeON = true;
    m_texture = nullptr;
    // Dropping the pending indices makes the Flush inside the Submit below return early, so no
    // quad from before this call is recorded.
    m_vertCount = m_indCount = 0;
    m_depth = 0.0f;
    Graphics* device = Graphics::GetInstance();
    const float w = GetTargetWidth(), h = GetTargetHeight();
    if (device)
    {
        // End2D puts this view back. The pixel projection itself goes into the view slot, with y 0
        // at the top edge.
        m_savedView = device->GetViewMatrix();
        m_2DMatrix = Matrix::MakeOrtho(0.0f, w, h, 0.0f, -1000.0f, 1000.0f);
        device->SetViewMatrix(m_2DMatrix);
        device->SetProjectionMatrix(Matrix());
        // Premultiplied colour; the target's alpha stays as it is.
        device->blendState = BlendState::Premultiplied;
        device->depthState = DepthState::WriteOnly;
        device->rasterizerState = RasterizerState::CullNone;
        for (float& c : device->color)
            c = 1.0f;
    }
    NormalizeClip(0.0f, 0.0f, w, h);
    Submit();
}

void CLib2D::End2D()
{
    KV_ASSERT(m_2DModeON == true);
    // Must come before the mode flag is cleared, since Flush asserts that 2D mode is on, and
    // before the view is restored, since the runs are drawn with the 2D matrix.
    Submit();
    if (Graphics* device = Graphics::GetInstance())
    {
        device->SetScissor(device->GetViewport());
        device->SetViewMatrix(m_savedView);
        device->rasterizerState = RasterizerState::CullNone;
        device->blendState = BlendState::Opaque;
    }
    m_2DModeON = false;
}

// ---- quads ---------------------------------------------------------------------------------------------

void CLib2D::SetTexture(Texture2D* texture)
{
    // Flush reads the texture from the device's pending slot, so the old run has to be closed
    // before the slot changes. Setting the same texture again keeps the batch together.
    if (texture != m_texture && m_texture)
        Flush(DRAW_COLOR_TEX);
    m_texture = texture;
    if (Graphics* device = Graphics::GetInstance())
        device->SetPendingTexture(0, texture);
}

void CLib2D::ReapplyTexture()
{
    Graphics* device = Graphics::GetInstance();
    // Puts the batch's own texture back into slot 0 without a flush, for use after other code has
    // changed the slot.
    if (m_texture && device)
        device->SetPendingTexture(0, m_texture);
}

void CLib2D::ColorBytes(const uint8_t in[4], uint8_t out[4]) const
{
    // Factors written directly into m_colorMul are clamped here too: a product above 255 has no byte.
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(static_cast<float>(in[i]) * Lib2DClamp01(m_colorMul[i]));
}

// Returns room for the given number of vertices, or null when there is no buffer or mapping fails;
// callers then record nothing. Nothing counts as written until Commit. The pointer is valid only
// until the next Submit, which unmaps the buffer.
VertexPosColorTex* CLib2D::Reserve(uint32_t vertices)
{
    // A full buffer is played at once and a new mapping started, so a long batch is split without
    // the caller noticing.
    if (m_vertCount + vertices > kMaxVertices)
        Submit();
    if (!m_mapped)
    {
        m_mapped = m_vertexBuffer ? static_cast<VertexPosColorTex*>(m_vertexBuffer->MapNext()) : nullptr;
        m_vertCount = 0;
    }
    return m_mapped ? m_mapped + m_vertCount : nullptr;
}

void CLib2D::Commit(uint32_t vertices, uint32_t indices)
{
    m_vertCount += vertices;
    m_indCount += indices;
}

// Here c.w and c.h are the right and bottom edges, not sizes. Corners go out as top-left,
// bottom-left, top-right, bottom-right, the order DrawGradientRect relies on when it recolours
// them.
void CLib2D::DrawQuadCorners(float pivotX, float pivotY, const TQuad& c, float angle, const Transform2D* transform)
{
    VertexPosColorTex v[4];
    const float xs[4] = {c.x, c.x, c.w, c.w};
    const float ys[4] = {c.y, c.h, c.y, c.h};
    const float us[4] = {c.tu0, c.tu0, c.tu1, c.tu1};
    // Texture v is flipped because quads count it from the top while the stored image starts with
    // its bottom row.
    const float vs[4] = {1.0f - c.tv0, 1.0f - c.tv1, 1.0f - c.tv0, 1.0f - c.tv1};
    uint8_t color[4];
    ColorBytes(c.color, color);
    const float cs = angle != 0.0f ? std::cos(angle) : 1.0f;
    const float sn = angle != 0.0f ? std::sin(angle) : 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        float x = xs[i], y = ys[i];
        // Rotation is in radians about the pivot, in the same coordinates as the quad, before
        // transform, offset and scale. Since y runs down, a positive angle turns clockwise on
        // screen.
        if (angle != 0.0f)
        {
            const float dx = x - pivotX, dy = y - pivotY;
            x = pivotX + dx * cs - dy * sn;
            y = pivotY + dx * sn + dy * cs;
        }
        if (transform)
            transform->TransformPoint(x, y, &x, &y);
        // The offset is scaled too: x 10 with offset 5 and scale 2 ends at 30.
        v[i].x = (x + static_cast<float>(m_offsetX)) * m_scaleX;
        v[i].y = (y + static_cast<float>(m_offsetY)) * m_scaleY;
        v[i].z = m_depth;
        v[i].r = color[0];
        v[i].g = color[1];
        v[i].b = color[2];
        v[i].a = color[3];
        v[i].u = us[i];
        v[i].v = vs[i];
    }
    // Successive quads get successive depths; Flush sets the depth back to 0 for the next run.
    m_depth += kDepthStep;
    VertexPosColorTex* out = Reserve(4);
    if (!out)
        return;
    memcpy(out, v, sizeof(v));
    Commit(4, 6);
}

void CLib2D::DrawQuad(float pivotX, float pivotY, const TQuad& q, float angle, const Transform2D* transform)
{
    TQuad corners = q;
    // Sizes become edges: x 10 with width 30 gives a right edge of 40.
    corners.w = q.x + q.w;
    corners.h = q.y + q.h;
    DrawQuadCorners(pivotX, pivotY, corners, angle, transform);
}

// Takes finished vertices: offset, scale and colour multiplier are not applied, and only z is
// replaced by the batch's current depth.
void CLib2D::DrawQuadVertices(const VertexPosColorTex vertices[4])
{
    VertexPosColorTex* out = Reserve(4);
    if (!out)
        return;
    for (int i = 0; i < 4; ++i)
    {
        out[i] = vertices[i];
        out[i].z = m_depth;
    }
    Commit(4, 6);
}

void CLib2D::DrawTexturedQuad(Texture2D* texture, const TQuad& quad, bool fullTexture)
{
    SetTexture(texture);
    TQuad q = quad;
    if (fullTexture)
    {
        // The whole image in plain white, ignoring the quad's own coordinates and colour; the
        // colour multiplier still applies in ColorBytes.
        q.tu0 = q.tv0 = 0.0f;
        q.tu1 = q.tv1 = 1.0f;
        memset(q.color, 255, sizeof(q.color));
    }
    DrawQuad(0.0f, 0.0f, q, 0.0f, nullptr);
}

// Draws the part of a rectangle between two angles, given in turns with 0 up and clockwise. The
// outline is the rectangle, not a circle, so the span is also cut where it passes a corner. From 0
// to 0.25 the cuts are 0, 0.125 and 0.25, giving two triangles: top middle to top-right corner,
// then on to the middle of the right side.
void CLib2D::DrawPieSlice(float a1, float a2, const TQuad& rect)
{
    KV_ASSERT(a1 <= a2);
    KV_ASSERT_MSG(rect.w == rect.h, "Expression: rect->w == rect->h");
    // The finite test also protects the loops below, which would never end on an infinite angle.
    if (!(a1 < a2) || !std::isfinite(a1) || !std::isfinite(a2))
        return;
    // Both angles move by whole turns, so the span keeps its length: -0.25 to 0.25 becomes 0.75 to
    // 1.25.
    while (a1 < 0.0f)
    {
        a1 += 1.0f;
        a2 += 1.0f;
    }
    while (a1 >= 1.0f)
    {
        a1 -= 1.0f;
        a2 -= 1.0f;
    }
    float cuts[kPieMaxPoints + 1];
    int n = 0;
    float g = 0.125f;
    while (g < a1)
        g += 0.25f;
    if (g > 1.0f)
        g = 1.0f;
    // A start within 0.001 of the next cut is left out, since the loop adds that cut anyway and
    // the slice between them would be a sliver.
    if (std::fabs(a1 - g) > 0.001f)
        cuts[n++] = a1;
    // The point lists hold 31 cut points (seven turns); a longer span is cut there.
    for (; g < a2 && n < kPieMaxPoints; g += 0.25f)
        cuts[n++] = g;
    // The end is added unless the last cut already lies within 0.001 of it.
    if (n < kPieMaxPoints && (n == 0 || a2 > cuts[n - 1] + 0.001f))
        cuts[n++] = a2;

    uint8_t color[4];
    ColorBytes(rect.color, color);
    const float hw = rect.w * 0.5f, hh = rect.h * 0.5f;
    auto vertex = [&](float X, float Y) {
        VertexPosColorTex v;
        v.x = rect.x + hw + X * hw;
        v.y = rect.y + hh + Y * hh;
        v.z = m_depth;
        v.r = color[0];
        v.g = color[1];
        v.b = color[2];
        v.a = color[3];
        // X from -1 to 1 maps to tu0 to tu1, so the centre vertex samples the middle of the
        // texture rectangle.
        v.u = rect.tu0 + (rect.tu1 - rect.tu0) * 0.5f * (1.0f + X);
        v.v = 1.0f - (rect.tv0 + (rect.tv1 - rect.tv0) * 0.5f * (1.0f + Y));
        return v;
    };
    for (int k = 0; k + 1 < n; ++k)
    {
        float x0, y0, x1, y1;
        Lib2DPiePoint(cuts[k], &x0, &y0);
        Lib2DPiePoint(cuts[k + 1], &x1, &y1);
        VertexPosColorTex* out = Reserve(4);
        if (!out)
            return;
        out[0] = vertex(0.0f, 0.0f);
        out[1] = vertex(x0, y0);
        out[2] = vertex(x1, y1);
        // The third point is repeated to make a triangle fit the four-vertex layout of the shared
        // quad index buffer; the other triangle has no area.
        out[3] = out[2];
        Commit(4, 6);
    }
}

void CLib2D::FillRect(float x, float y, float w, float h, uint8_t r, uint8_t g, uint8_t b, uint8_t a, bool batched)
{
    // Unbatched, the rectangle gets a run of its own: earlier quads are closed as textured, then
    // this one as colour only. Batched, it joins the pending run and is drawn with whatever kind
    // that run is flushed as.
    if (!batched)
        Flush(DRAW_COLOR_TEX);
    TQuad q = {x, y, w, h, 0.0f, 0.0f, 0.0f, 0.0f, {r, g, b, a}};
    DrawQuad(0.0f, 0.0f, q, 0.0f, nullptr);
    if (!batched)
        Flush(DRAW_COLOR);
}

void CLib2D::DrawGradientRect(float x, float y, float w, float h, const uint8_t colorA[4], const uint8_t colorB[4],
                              bool horizontal)
{
    Flush(DRAW_COLOR_TEX);
    TQuad q = {x, y, w, h, 0.0f, 0.0f, 0.0f, 0.0f, {colorA[0], colorA[1], colorA[2], colorA[3]}};
    DrawQuad(0.0f, 0.0f, q, 0.0f, nullptr);
    // The quad is recoloured in mapped memory, so this must happen before the Flush below and only
    // if DrawQuad really wrote it; after a failed mapping m_mapped is null.
    if (m_indCount >= 6 && m_mapped && m_vertCount >= 4)
    {
        uint8_t b[4];
        ColorBytes(colorB, b);
        VertexPosColorTex* v = m_mapped + m_vertCount - 4; // top-left, bottom-left, top-right, bottom-right
        // Horizontal gradients recolour the two right corners (2 and 3), vertical ones the two
        // bottom corners (1 and 3).
        const int other[2] = {horizontal ? 2 : 1, 3};
        for (int i : other)
        {
            v[i].r = b[0];
            v[i].g = b[1];
            v[i].b = b[2];
            v[i].a = b[3];
        }
    }
    Flush(DRAW_COLOR);
}

// Handles only upright and level lines: when x0 differs from x1 the bar is level at y0 and y1 is
// not used. Thickness extends right or down from the given coordinates.
void CLib2D::DrawLineShadowed(float x0, float y0, float x1, float y1, float thickness, const uint8_t color[4],
                              bool shadow)
{
    auto bar = [&](float dx, float dy, const uint8_t c[4]) {
        if (x0 == x1)
            FillRect(x0 + dx, std::fmin(y0, y1) + dy, thickness, std::fabs(y1 - y0), c[0], c[1], c[2], c[3], false);
        else
            FillRect(std::fmin(x0, x1) + dx, y0 + dy, std::fabs(x1 - x0), thickness, c[0], c[1], c[2], c[3], false);
    };
    if (shadow)
    {
        const uint8_t dark[4] = {10, 10, 10, 255};
        // Half the thickness in whole pixels: 5 gives a shift of 2, while 1 gives 0 and the line
        // covers its shadow completely.
        const float d = static_cast<float>(static_cast<int>(thickness) / 2);
        bar(d, d, dark);
    }
    bar(0.0f, 0.0f, color);
}

// Draws at once instead of recording. The vertices must fit in one mapping of the shared buffer,
// as there is no check on count. A triangle strip uses the texture program, other modes the colour
// program.
void CLib2D::DrawImmediate(const VertexPosColorTex* vertices, int count, int32_t mode)
{
    Graphics* device = Graphics::GetInstance();
    if (!device || !m_vertexBuffer)
        return;
    // In 2D mode what is recorded goes first; outside it (world quads) nothing is recorded.
    if (m_2DModeON)
        Submit();
    auto* out = static_cast<VertexPosColorTex*>(m_vertexBuffer->MapNext());
    if (!out)
        return;
    memcpy(out, vertices, sizeof(VertexPosColorTex) * static_cast<size_t>(count));
    m_vertexBuffer->Unmap();
    device->SetCurrentBuffer(m_vertexBuffer);
    const int slot = mode == DRAW_TRIANGLE_STRIP ? kLib2DProgramTex : kLib2DProgramColor;
    device->SetObjectMatrix(Matrix(), device->BindProgram(device->programs[slot]));
    device->SetVertices(VertexBufferType::PosColorTex, Lib2DOffset(0));
    device->DrawArrays(mode, count);
}

void CLib2D::DrawLine(float x0, float y0, float x1, float y1, const uint8_t color[4])
{
    VertexPosColorTex v[2];
    const float xs[2] = {x0, x1}, ys[2] = {y0, y1};
    Lib2DColorVertices(v, xs, ys, 2, color, m_offsetX, m_offsetY);
    DrawImmediate(v, 2, DRAW_LINES);
}

void CLib2D::DrawRectOutline(float x, float y, float w, float h, const uint8_t color[4])
{
    VertexPosColorTex v[4];
    // The corners go round the rectangle, so the line loop closes the left side by itself.
    const float xs[4] = {x, x + w, x + w, x}, ys[4] = {y, y, y + h, y + h};
    Lib2DColorVertices(v, xs, ys, 4, color, m_offsetX, m_offsetY);
    DrawImmediate(v, 4, DRAW_LINE_LOOP);
}

void CLib2D::DrawQuad3D(float width, float height, const float p[3], const float texRect[4], const float a[3],
                        const float b[3])
{
    Graphics* device = Graphics::GetInstance();
    if (!device)
        return;
    // The quad is centred on p and reaches half the width along a and half the height along b.
    // Both axes must have length 1 for the size to come out as given.
    const float ha = width * 0.5f, hb = height * 0.5f;
    const float sa[4] = {-1, -1, 1, 1}, sb[4] = {-1, 1, -1, 1};
    const float us[4] = {texRect[0], texRect[0], texRect[2], texRect[2]};
    const float vs[4] = {texRect[3], texRect[1], texRect[3], texRect[1]};
    VertexPosColorTex v[4];
    for (int i = 0; i < 4; ++i)
    {
        v[i].x = p[0] + sa[i] * ha * a[0] + sb[i] * hb * b[0];
        v[i].y = p[1] + sa[i] * ha * a[1] + sb[i] * hb * b[1];
        v[i].z = p[2] + sa[i] * ha * a[2] + sb[i] * hb * b[2];
        v[i].r = v[i].g = v[i].b = v[i].a = 255;
        v[i].u = us[i];
        v[i].v = vs[i];
    }
    // These device states are left set after the draw. No texture is chosen here, so the one
    // pending on the device is sampled.
    device->blendState = BlendState::Premultiplied;
    device->rasterizerState = RasterizerState::CullNone;
    for (float& c : device->color)
        c = 1.0f;
    DrawImmediate(v, 4, DRAW_TRIANGLE_STRIP);
}

// ---- runs ----------------------------------------------------------------------------------------------

void CLib2D::Flush(int32_t kind)
{
    KV_ASSERT(m_2DModeON == true);
    KV_ASSERT(m_vertCount >= ((m_indCount / 3) << 1));
    if (m_indCount == 0)
        return;
    // Six indices stand for four vertices. With 12 vertices in the buffer and 12 indices pending,
    // the run owns the last 8 and starts at vertex 4.
    const uint32_t quadsVertices = (m_indCount / 3) * 2;
    const uint32_t indexCount = m_indCount;
    // Reset before the early exits below, so a dropped run cannot leak its indices into the next
    // one.
    m_indCount = 0;
    m_depth = 0.0f;
    // A run claiming more quads than were written would draw vertices of another mapping: drop it.
    if (m_vertCount < quadsVertices)
        return;
    Graphics* device = Graphics::GetInstance();
    TDrawCmd cmd = {};
    cmd.vertexOffset = (m_vertCount - quadsVertices) * static_cast<uint32_t>(sizeof(VertexPosColorTex));
    cmd.indexCount = indexCount;
    cmd.kind = kind;
    const float tw = GetTargetWidth(), th = GetTargetHeight();
    // A clip equal to the full target needs no scissor test.
    if (m_clipRect.x == 0.0f && m_clipRect.y == 0.0f && m_clipRect.w == tw && m_clipRect.h == th)
    {
        cmd.rasterizer = RasterizerState::CullNone;
    }
    else
    {
        cmd.rasterizer = RasterizerState::CullNoneScissor;
        int32_t x = static_cast<int32_t>(m_clipRect.x);
        // The scissor counts y from the bottom: on a target 720 high, a clip at y 100 with height
        // 200 starts at 420.
        int32_t y = static_cast<int32_t>(th - m_clipRect.y - m_clipRect.h);
        int32_t w = static_cast<int32_t>(m_clipRect.w);
        int32_t h = static_cast<int32_t>(m_clipRect.h);
        Lib2DClampStart(x, w);
        Lib2DClampStart(y, h);
        if (w > static_cast<int32_t>(tw) - x)
            w = static_cast<int32_t>(tw) - x;
        if (h > static_cast<int32_t>(th) - y)
            h = static_cast<int32_t>(th) - y;
        // Nothing of the clip lies on the target, so the run is dropped. Its vertices stay counted
        // and their space is not reused until the next mapping.
        if (w <= 0 || h <= 0)
            return;
        cmd.scissor[0] = x;
        cmd.scissor[1] = y;
        cmd.scissor[2] = w;
        cmd.scissor[3] = h;
    }
    cmd.blend = device ? device->blendState : nullptr;
    cmd.texture = device ? device->GetPendingTexture(0) : nullptr;
    if (m_maskingStack.Length() > 0)
        cmd.mask = m_maskingStack.Last();
    else
        cmd.mask.texture = nullptr;
    m_drawCmds.Add(cmd);
}

void CLib2D::Submit()
{
    // Must precede the unmap block, which zeroes the vertex count that Flush computes its offset
    // from.
    Flush(DRAW_COLOR_TEX);
    if (m_mapped)
    {
        m_vertexBuffer->Unmap();
        m_mapped = nullptr;
        m_vertCount = 0;
    }
    Graphics* device = Graphics::GetInstance();
    if (m_drawCmds.Length() == 0 || !device)
    {
        // Without a device the commands are thrown away, so they do not pile up.
        m_drawCmds.Clear();
        return;
    }
    ++m_submitCount;
    // DrawRun overwrites the pending texture and blend state. Both are restored at the end because
    // the next Flush reads them from the device as the caller's choice.
    Texture2D* savedTexture = device->GetPendingTexture(0);
    BlendState* savedBlend = device->blendState;
    device->SetCurrentBuffer(m_vertexBuffer);
    device->SetCurrentBuffer(g_QuadIndexBuffer);
    for (const TDrawCmd& cmd : m_drawCmds)
        if (cmd.indexCount > 0)
            DrawRun(cmd);
    m_drawCmds.Clear();
    device->SetPendingTexture(0, savedTexture);
    device->blendState = savedBlend;
}

// Plays one command. A mask takes precedence over UV skew, and both apply to textured colour runs
// only; other kinds use a built-in program directly.
void CLib2D::DrawRun(const TDrawCmd& cmd)
{
    Graphics* device = Graphics::GetInstance();
    device->SetPendingTexture(0, cmd.texture);
    device->rasterizerState = cmd.rasterizer;
    device->blendState = cmd.blend ? cmd.blend : BlendState::Premultiplied;
    if (cmd.rasterizer && cmd.rasterizer->scissorEnabled)
        device->SetScissor(RenderRect{cmd.scissor[0], cmd.scissor[1], cmd.scissor[2], cmd.scissor[3]});
    const void* vertices = Lib2DOffset(cmd.vertexOffset);
    const int32_t count = static_cast<int32_t>(cmd.indexCount);
    int slot = -1;
    switch (cmd.kind)
    {
    case DRAW_PLAIN:
        slot = kLib2DProgramPlain;
        break;
    case DRAW_COLOR:
        slot = kLib2DProgramColor;
        break;
    case DRAW_TEX:
        slot = kLib2DProgramTex;
        break;
    case DRAW_COLOR_TEX:
        if (cmd.mask.texture && device->renderer)
        {
            device->SetPendingTexture(1, cmd.mask.texture);
            const Vector4 a(cmd.mask.rect[0], cmd.mask.rect[1], cmd.mask.rect[2], cmd.mask.rect[3]);
            const Vector4 b(cmd.mask.rect2[0], cmd.mask.rect2[1], cmd.mask.rect2[2], cmd.mask.rect2[3]);
            const Vector4 c(cmd.mask.texCoords[0], cmd.mask.texCoords[1], 0.0f, 0.0f);
            device->renderer->DrawTexturedBatch(vertices, count, cmd.mask.kind == 0 ? 0 : 1, a, b, c);
            return;
        }
        if (m_uvSkewOn && device->renderer)
        {
            device->renderer->DrawSkewedBatch(vertices, count,
                                              Vector4(m_uvSkew[0], m_uvSkew[1], m_uvSkew[2], m_uvSkew[3]));
            return;
        }
        slot = kLib2DProgramColorTex;
        break;
    default:
        return; // DRAW_NOTHING and unknown kinds
    }
    GpuProgram* program = device->programs[slot];
    if (!program)
        return;
    device->SetObjectMatrix(Matrix(), device->BindProgram(program));
    device->SetVertices(VertexBufferType::PosColorTex, vertices);
    // Indices start at 0 for each run because the vertex pointer above already begins at the run's
    // first vertex.
    device->DrawIndexed16(DRAW_TRIANGLES, Lib2DOffset(0), count);
}

// ---- clipping ------------------------------------------------------------------------------------------

void CLib2D::NormalizeClip(float x, float y, float w, float h)
{
    // A negative size is measured backwards: x 100 with width -30 becomes x 70, width 30. A
    // rectangle wholly left of or above the target keeps a negative size after clamping, which
    // Flush treats as empty.
    if (w < 0.0f)
    {
        x += w;
        w = -w;
    }
    if (h < 0.0f)
    {
        y += h;
        h = -h;
    }
    Lib2DClampStart(x, w);
    Lib2DClampStart(y, h);
    m_clipRect = {x, y, w, h};
}

void CLib2D::SetClipRect(float x, float y, float w, float h)
{
    // Pending quads were drawn under the old clip, so they are closed before it changes.
    Flush(DRAW_COLOR_TEX);
    NormalizeClip(x, y, w, h);
}

void CLib2D::ResetClip() { SetClipRect(0.0f, 0.0f, GetTargetWidth(), GetTargetHeight()); }

void CLib2D::IntersectClip(float x, float y, float w, float h)
{
    Flush(DRAW_COLOR_TEX);
    const TClipInfo& c = m_clipRect;
    auto overlaps = [](float a0, float a1, float b0, float b1) {
        return (a0 >= b0 && a0 <= b1) || (a1 >= b0 && a1 <= b1) || (b0 >= a0 && b0 <= a1) || (b1 >= a0 && b1 <= a1);
    };
    if (!overlaps(x, x + w, c.x, c.x + c.w) || !overlaps(y, y + h, c.y, c.y + c.h))
    {
        // An empty clip makes Flush drop each run until the clip is set again.
        m_clipRect = {0.0f, 0.0f, 0.0f, 0.0f};
        return;
    }
    // Edges are cut to whole pixels before the size is taken: a clip of 0 to 100 met by x 50.7,
    // width 80 gives left 50, right 100, width 50. All four are computed before the assignment
    // because c refers to m_clipRect itself.
    const float left = std::trunc(std::fmax(x, c.x));
    const float top = std::trunc(std::fmax(y, c.y));
    const float right = std::trunc(std::fmin(c.x + c.w, x + w));
    const float bottom = std::trunc(std::fmin(c.y + c.h, y + h));
    m_clipRect = {left, top, right - left, bottom - top};
}

void CLib2D::GetClipRect(int* x, int* y, int* w, int* h) const
{
    *x = static_cast<int>(m_clipRect.x);
    *y = static_cast<int>(m_clipRect.y);
    *w = static_cast<int>(m_clipRect.w);
    *h = static_cast<int>(m_clipRect.h);
}

void CLib2D::GetClipRectF(float* x, float* y, float* w, float* h) const
{
    *x = m_clipRect.x;
    *y = m_clipRect.y;
    *w = m_clipRect.w;
    *h = m_clipRect.h;
}

// Saves the clip without changing it, so no flush is needed.
void CLib2D::PushClip() { m_clipStack.Add(m_clipRect); }

void CLib2D::PopClip()
{
    if (m_clipStack.Length() > 0)
    {
        const TClipInfo c = m_clipStack.Pop();
        // Goes through SetClipRect so that quads drawn under the inner clip are flushed with it.
        // An unmatched pop falls back to the full target.
        SetClipRect(c.x, c.y, c.w, c.h);
    }
    else
    {
        ResetClip();
    }
}

// ---- masking -------------------------------------------------------------------------------------------

bool CLib2D::MaskStackUsable(bool ok)
{
    // Passes the condition back so that callers also skip their work in builds where the assertion
    // does not stop.
    KV_ASSERT_MSG(ok, "Expression: maskingStack.Length() > 0");
    return ok;
}

void CLib2D::PushMask()
{
    // Earlier quads must be closed under the previous mask, because Flush copies whatever is on
    // top of the stack. Only the top entry is used; nested masks do not combine.
    Flush(DRAW_COLOR_TEX);
    MaskInfo_t m = {};
    m.kind = 1;
    m.rect2[2] = m.rect2[3] = 1.0f;
    m.texture = Graphics::NullTexture();
    m_maskingStack.Add(m);
}

// This and the other mask setters change the top entry without a flush. Set a mask up right after
// PushMask, before drawing, or quads already pending will take the new values.
void CLib2D::SetMaskRect(float x, float y, float w, float h)
{
    if (!MaskStackUsable(m_maskingStack.Length() > 0))
        return;
    float* r = m_maskingStack.Last().rect;
    r[0] = x, r[1] = y, r[2] = w, r[3] = h;
}

void CLib2D::SetMaskTexRect(float u, float v, float w, float h)
{
    if (!MaskStackUsable(m_maskingStack.Length() > 0))
        return;
    float* r = m_maskingStack.Last().rect2;
    r[0] = u, r[1] = v, r[2] = w, r[3] = h;
}

void CLib2D::SetMaskTexture(Texture2D* texture)
{
    // A null texture turns masking off for the runs flushed under this entry, since DrawRun tests
    // the texture.
    if (MaskStackUsable(m_maskingStack.Length() > 0))
        m_maskingStack.Last().texture = texture;
}

void CLib2D::SetMaskTexCoords(float s, float t)
{
    if (!MaskStackUsable(m_maskingStack.Length() > 0))
        return;
    m_maskingStack.Last().texCoords[0] = s;
    m_maskingStack.Last().texCoords[1] = t;
}

void CLib2D::PopMask()
{
    if (!MaskStackUsable(m_maskingStack.Length() > 0))
        return;
    // The flush has to come before the pop so that quads drawn under the mask still carry it.
    Flush(DRAW_COLOR_TEX);
    m_maskingStack.Pop();
}

// ---- setters -------------------------------------------------------------------------------------------

void CLib2D::SetColorMul(float r, float g, float b, float a)
{
    // No flush is needed: the factors are baked into the vertex colours as quads are recorded, so
    // earlier ones keep theirs.
    m_colorMul[0] = Lib2DClamp01(r);
    m_colorMul[1] = Lib2DClamp01(g);
    m_colorMul[2] = Lib2DClamp01(b);
    m_colorMul[3] = Lib2DClamp01(a);
}

void CLib2D::SetUVSkew(bool on, float a, float b, float c, float d)
{
    // DrawRun reads these values when a run is played, not when it is recorded, so they apply to
    // the whole of the next Submit.
    m_uvSkewOn = on;
    m_uvSkew[0] = a, m_uvSkew[1] = b, m_uvSkew[2] = c, m_uvSkew[3] = d;
}

// ---- the instance --------------------------------------------------------------------------------------

void CreateLib2D()
{
    // Calling this again creates no second object. The pointer is not kept here; other code
    // reaches the object through GetInstance.
    if (!CLib2D::GetInstance() && Graphics::GetInstance())
        new CLib2D();
    // The hook is set even if no object was made, which is fine because BeginFrame2D checks for
    // one.
    GetGameServiceHooks().beginFrame2D = BeginFrame2D;
}

void DestroyLib2D() { delete CLib2D::GetInstance(); }

void BeginFrame2D()
{
    if (CLib2D* lib = CLib2D::GetInstance())
    {
        // Colour multiplier and skew outlive End2D, so they are reset here to keep one frame's
        // settings out of the next.
        lib->SetColorMulAll(1.0f);
        lib->SetUVSkew(false);
    }
}

void InitializeGameRendering2D()
{
    CreateLib2D();
    CreateSpriteTables();
}

void ShutdownGameRendering2D()
{
    // Tears down in the reverse order of InitializeGameRendering2D.
    DestroySpriteTables();
    DestroyLib2D();
}
