/*
 * Keeps an overlay with a rounded hole as a grid of vertices, moves it between targets and draws
 * it. MoveTo stores start and target; Update advances the time, blends centre, size and band,
 * rebuilds the grid in memory and copies it to the shared buffers when they exist. Render uploads
 * nothing: it draws what the last rebuild left in those buffers or, without them, sends the grid
 * in memory through the 2D batch. A new target therefore shows after the next Update.
 */
#include "Game/GameHUD/HudHighlight.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/Graphics/BufferObject/BufferObjectOGL.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/math/Matrix.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/sprite/Lib2D.h"

#include <algorithm>
#include <cstring>

namespace hud_highlight_detail
{
// The API level whose device has no buffers of its own.
constexpr int32_t kNoBufferApiLevel = 3;
// No overlay owns these: the destructor leaves them alone, and they live until DestroyBuffers.
BufferObject* g_vertexBuffer = nullptr; // shared by every overlay
BufferObject* g_indexBuffer = nullptr;
} // namespace hud_highlight_detail

void HudHighlight::CreateBuffers()
{
    namespace d = hud_highlight_detail;
    if (!Graphics::GetInstance() || g_GraphicsInfo.apiLevel == d::kNoBufferApiLevel)
        return;
    if (!d::g_vertexBuffer)
        d::g_vertexBuffer = CreateVertexBuffer("HUDHIGHLIGHT", VERTEX_BUFFER_BYTES, true);
    if (!d::g_indexBuffer)
        d::g_indexBuffer = CreateIndexBuffer("HUDHIGHLIGHT", INDEX_BUFFER_BYTES, true);
}

void HudHighlight::DestroyBuffers()
{
    namespace d = hud_highlight_detail;
    delete d::g_vertexBuffer;
    delete d::g_indexBuffer;
    // With null pointers HasBuffers turns false, so overlays still alive go over to the 2D batch,
    // and CreateBuffers can make new ones.
    d::g_vertexBuffer = d::g_indexBuffer = nullptr;
}

bool HudHighlight::HasBuffers() { return hud_highlight_detail::g_vertexBuffer && hud_highlight_detail::g_indexBuffer; }

HudHighlight::HudHighlight()
{
    mask = LoadTexture("data/sprites/highlightmask.png", FilterState::Linear, WrapState::Clamp, false);
    // Forced, because no move runs yet and an unforced call would return before filling the
    // arrays.
    Update(true);
}

HudHighlight::~HudHighlight()
{
    if (mask)
        mask->Release();
}

void HudHighlight::MoveTo(float centreX, float centreY, float width, float height, float bandX, float bandY)
{
    // Starts from the current values, not the old target, so a move begun halfway through another
    // one carries on without a jump.
    fromCentre = centre;
    fromSize = size;
    fromBand = band;
    toCentre = Vector2(centreX, centreY);
    toSize = Vector2(width, height);
    toBand = Vector2(bandX, bandY);
    duration = MOVE_TIME;
    elapsed = 0.0f;
}

void HudHighlight::Complete()
{
    // Equal non-zero times make Update see a move that is over: it sets both to 0 and leaves f at
    // 1, which is the target.
    duration = elapsed = 1.0f;
    Update(false);
}

void HudHighlight::Update(bool force)
{
    if (duration == 0.0f && !force)
        return;
    float f = 1.0f;
    if (duration != 0.0f)
    {
        // 0.15 s into a 0.6 s move gives f = 0.25. In the last step both times go to 0 while f
        // stays 1, so the hole lands exactly on its target and the mesh is still rebuilt.
        elapsed += FrameTime;
        if (elapsed >= duration)
            elapsed = duration = 0.0f;
        else
            f = elapsed / duration;
    }
    f = std::clamp(f, 0.0f, 1.0f);
    centre = Vector2::Lerp(fromCentre, toCentre, f);
    size = Vector2::Lerp(fromSize, toSize, f);
    band = Vector2::Lerp(fromBand, toBand, f);
    // Columns and rows: band edge, corner start, straight edge start and end, corner end, band edge.
    const float r = std::min(size.x, size.y) / 2.0f;
    // The shorter side has no straight part: 200 x 100 gives r = 50, hx = 50 and hy = 0, so the
    // middle row of cells has no height.
    const float hx = (size.x - 2.0f * r) / 2.0f, hy = (size.y - 2.0f * r) / 2.0f;
    const float cols[6] = {centre.x - hx - r - band.x, centre.x - hx - r, centre.x - hx,
                           centre.x + hx,              centre.x + hx + r, centre.x + hx + r + band.x};
    const float rows[6] = {centre.y - hy - r - band.y, centre.y - hy - r, centre.y - hy,
                           centre.y + hy,              centre.y + hy + r, centre.y + hy + r + band.y};
    // Equal neighbours stretch one line of the mask over a cell, across the bands and along the
    // straight edges. The corner cells take a half each way, so the corners stay round at every
    // size.
    const float uv[6] = {0.0f, 0.0f, 0.5f, 0.5f, 1.0f, 1.0f};
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 6; ++col)
        {
            VertexPosColorTex& v = vertices[row * 6 + col];
            v.x = cols[col];
            v.y = rows[row];
            v.z = 0.0f;
            v.r = v.g = v.b = 0;
            v.a = 255;
            v.u = uv[col];
            v.v = uv[row];
        }
    int n = 0;
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 5; ++col)
        {
            const uint16_t k = uint16_t(row * 6 + col);
            // The last cell has k = 28, so the highest index is k + 7 = 35, the last vertex.
            const uint16_t cell[6] = {k, uint16_t(k + 6), uint16_t(k + 7), uint16_t(k + 1), k, uint16_t(k + 7)};
            for (uint16_t i : cell)
                indices[n++] = i;
        }
    if (!HasBuffers())
        return;
    if (void* out = hud_highlight_detail::g_vertexBuffer->MapNext())
    {
        std::memcpy(out, vertices, sizeof(vertices));
        hud_highlight_detail::g_vertexBuffer->Unmap();
    }
    if (void* out = hud_highlight_detail::g_indexBuffer->MapNext())
    {
        std::memcpy(out, indices, sizeof(indices));
        hud_highlight_detail::g_indexBuffer->Unmap();
    }
}

void HudHighlight::Render()
{
    CLib2D* lib = CLib2D::GetInstance();
    if (!lib)
        return;
    if (!lib->Is2DMode())
        lib->Begin2D();
    lib->Flush(CLib2D::DRAW_COLOR_TEX);
    Graphics* device = Graphics::GetInstance();
    if (device && HasBuffers())
    {
        // The mesh from the shared buffers, over whatever the 2D batch held, with no clip.
        lib->PushClip();
        lib->Submit();
        lib->SetClipRect(0.0f, 0.0f, lib->GetTargetWidth(), lib->GetTargetHeight());
        Texture2D* previousTexture = device->GetPendingTexture(0);
        BlendState* previousBlend = device->blendState;
        device->SetPendingTexture(0, mask);
        // The four channels are scaled by alpha, as SetColorMul does in the 2D path, and go back
        // to 1 after the draw so that later drawing is not faded.
        for (float& c : device->color)
            c = alpha;
        device->blendState = BlendState::AlphaBlend;
        device->depthState = DepthState::WriteOnly;
        device->rasterizerState = RasterizerState::CullNone;
        device->SetCurrentBuffer(hud_highlight_detail::g_vertexBuffer);
        device->SetCurrentBuffer(hud_highlight_detail::g_indexBuffer);
        device->DrawWithTransform(nullptr, nullptr, INDEX_COUNT, Matrix::Identity);
        for (float& c : device->color)
            c = 1.0f;
        device->blendState = previousBlend;
        device->SetPendingTexture(0, previousTexture);
        lib->PopClip();
        return;
    }
    Texture2D* previous = lib->GetTexture();
    lib->SetTexture(mask);
    lib->SetColorMul(alpha, alpha, alpha, alpha);
    // The 2D batch takes the mesh as its 25 cells, each a quad of four of the 36 vertices.
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 5; ++col)
        {
            const int k = row * 6 + col;
            const VertexPosColorTex quad[4] = {vertices[k], vertices[k + 6], vertices[k + 1], vertices[k + 7]};
            lib->DrawQuadVertices(quad);
        }
    // The cells are sent out before the multiplier and the texture are put back.
    lib->Flush(CLib2D::DRAW_COLOR_TEX);
    lib->SetColorMulAll(1.0f);
    lib->SetTexture(previous);
}
