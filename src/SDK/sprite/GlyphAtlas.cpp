/*
 * Packs glyph bitmaps into one render-target texture that grows as glyphs arrive. AddGlyph takes a
 * place from Allocate, which wraps rows inside the free region and calls Create(true) when the
 * region is full; ExpandToRGBA then widens the bitmap and the result is uploaded at that place.
 * Init must run first, since it sets the region and makes the first target. A replaced target
 * passes from the atlas to a list shared by all atlases, and ReleaseOldAtlasTargets deletes it
 * there.
 */
#include "SDK/sprite/GlyphAtlas.h"

#include "SDK/DataStructures/Array.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/RenderBufferOGL.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Texture/Texture2D.h"

#include <cstdlib>
#include <cstring>

namespace
{
constexpr int32_t kAtlasColorFormat = static_cast<int32_t>(TextureFormat::RGBA8);

Array<RenderBuffer*>& OldAtlasTargets()
{
    static Array<RenderBuffer*> list;
    return list;
}

// Makes `buffer` current again without running its load actions: the atlas is drawn mid-frame, and the
// frame's target must keep what it holds.
void ResumeRenderBuffer(Graphics* device, RenderBuffer* buffer)
{
    if (!buffer)
        return;
    const int32_t color[3] = {buffer->colorLoadActions[0], buffer->colorLoadActions[1], buffer->colorLoadActions[2]};
    const int32_t depth = buffer->depthLoadAction, stencil = buffer->stencilLoadAction;
    // Zeroed for the one BeginRenderPass below; the saved actions go back right after it, so the
    // buffer's next ordinary pass loads as configured.
    for (int32_t& a : buffer->colorLoadActions)
        a = 0;
    buffer->depthLoadAction = buffer->stencilLoadAction = 0;
    device->BeginRenderPass(buffer);
    memcpy(buffer->colorLoadActions, color, sizeof(color));
    buffer->depthLoadAction = depth, buffer->stencilLoadAction = stencil;
}
} // namespace

GlyphAtlas::~GlyphAtlas()
{
    // Only the current target is owned here; targets replaced by growth belong to the shared list.
    delete m_target;
    free(m_pixels);
}

int GlyphAtlas::MaxSize()
{
    return g_GraphicsInfo.maxTextureSize > 0 ? g_GraphicsInfo.maxTextureSize : 4096;
}

bool GlyphAtlas::Init()
{
    m_texWidth = m_texHeight = kStartSize;
    m_gap = kDefaultGap;
    m_regionX = m_regionY = 0;
    m_regionW = m_texWidth, m_regionH = m_texHeight;
    m_usedWidth = m_usedHeight = 0;
    free(m_pixels);
    m_pixelCapacity = kStartPixels;
    m_pixels = static_cast<uint8_t*>(malloc(static_cast<size_t>(m_pixelCapacity) * 4));
    // Not fatal: with capacity 0, ExpandToRGBA starts again from kStartPixels, and realloc on a
    // null pointer allocates afresh.
    if (!m_pixels)
        m_pixelCapacity = 0;
    m_upload = true;
    return Create(false);
}

bool GlyphAtlas::Create(bool grow)
{
    Graphics* device = Graphics::GetInstance();
    const int oldW = m_texWidth, oldH = m_texHeight;
    int newW = oldW, newH = oldH;
    // Sizes run 128x128, 256x128, 256x256, 512x256 and so on.
    if (grow)
        (oldW == oldH ? newW : newH) *= 2;
    // Both failure exits come before any member changes, so the atlas keeps its old target, region
    // and cursor.
    if (newW > MaxSize() || newH > MaxSize() || !device)
        return false;
    RenderBufferOGL* target =
        RenderBufferOGL::Create(newW, newH, ATTACH_TEXTURE, 0, 0, kAtlasColorFormat, FilterState::StdLinear, 0, nullptr);
    if (!target)
        return false;
    // Transparent (the engine's clear colour): a glyph's box must not show around it.
    const float clear[4] = {0, 0, 0, 0};
    target->SetClearColor(clear, 0);
    target->SetColorLoadAction(RENDER_LOAD_CLEAR, 0);
    target->SetColorStoreAction(1, 0);
    RenderBuffer* previous = device->GetCurrentRenderBuffer() ? device->GetCurrentRenderBuffer() : GetMainRenderBuffer();
    device->BeginRenderPass(target);
    if (m_target)
    {
        // Same pixel place, counted from the top: module rectangles keep their coordinates.
        device->CopyColorRegion(m_target, RenderRect{0, 0, oldW, oldH}, target, 0, newH - oldH);
        OldAtlasTargets().Add(m_target);
    }
    ResumeRenderBuffer(device, previous);

    if (grow)
    {
        // The new region starts at the used edge, not the old texture edge, so the unused strip is
        // filled too. With 120 of 128 columns used, growth to 256 gives x 120 and width 136.
        if (newW != oldW)
            m_regionX = m_usedWidth, m_regionY = 0, m_regionW = newW - m_usedWidth, m_regionH = newH;
        else
            m_regionX = 0, m_regionY = m_usedHeight, m_regionW = newW, m_regionH = newH - m_usedHeight;
    }
    m_texWidth = newW, m_texHeight = newH;
    m_target = target;
    // Cursor and m_lowestBottom count from the region's corner, so they restart whenever the
    // region moves.
    m_cursorX = m_cursorY = m_gap;
    m_lowestBottom = 0;
    return true;
}

bool GlyphAtlas::Allocate(int w, int h, int* outX, int* outY)
{
    if (w < 0 || h < 0)
        return false;
    for (;;)
    {
        // With gap 4 and region width 128, glyphs of 20x24 land at x 4, 28, 52, 76 and 100. The
        // sixth would need 124 + 4 + 20 = 148, so it wraps to x 4, y 4 + 28 = 32.
        if (m_cursorX + m_gap + w > m_regionW)
        {
            m_cursorX = m_gap;
            m_cursorY = m_gap + m_lowestBottom;
        }
        if (m_cursorX + m_gap + w <= m_regionW && m_cursorY + m_gap + h <= m_regionH)
            break;
        // Grown as often as the glyph needs, not once: a large glyph would otherwise overrun the region.
        if (!Create(true))
            return false;
    }
    const int x = m_regionX + m_cursorX, y = m_regionY + m_cursorY;
    m_cursorX += w + m_gap;
    m_lowestBottom = m_lowestBottom > m_cursorY + h ? m_lowestBottom : m_cursorY + h;
    // The used extents are texture coordinates, unlike m_lowestBottom, because Create places the
    // next region by them.
    m_usedWidth = m_usedWidth > x + w ? m_usedWidth : x + w;
    m_usedHeight = m_usedHeight > y + h ? m_usedHeight : y + h;
    *outX = x, *outY = y;
    return true;
}

bool GlyphAtlas::ExpandToRGBA(const uint8_t* coverage, int w, int h)
{
    const int need = w * h;
    if (need > m_pixelCapacity)
    {
        int capacity = m_pixelCapacity > 0 ? m_pixelCapacity : kStartPixels;
        // Doubling from 1024, a need of 3000 pixels gives 4096.
        while (capacity < need)
            capacity *= 2;
        uint8_t* p = static_cast<uint8_t*>(realloc(m_pixels, static_cast<size_t>(capacity) * 4));
        // A failed realloc leaves the old block valid, so m_pixels and its capacity stay as they
        // were.
        if (!p)
            return false;
        m_pixels = p, m_pixelCapacity = capacity;
    }
    for (int row = 0; row < h; ++row)
    {
        const uint8_t* src = coverage + static_cast<size_t>(h - 1 - row) * w;
        uint8_t* dst = m_pixels + static_cast<size_t>(row) * w * 4;
        for (int i = 0; i < w; ++i)
            memset(dst + i * 4, src[i], 4);
    }
    return true;
}

bool GlyphAtlas::AddGlyph(const uint8_t* coverage, int w, int h, int* outX, int* outY)
{
    if (!Allocate(w, h, outX, outY))
        return false;
    if (!m_upload || w == 0 || h == 0 || !coverage)
        return true;
    Texture2D* texture = GetTexture();
    if (!texture || !ExpandToRGBA(coverage, w, h))
        return true; // the glyph keeps its place and draws empty
    // y is flipped to count from the bottom: in a texture 128 high, a glyph at y 4 with height 20
    // is uploaded at 104.
    texture->UploadRegion(0, 0, *outX, m_texHeight - *outY - h, static_cast<uint32_t>(w), static_cast<uint32_t>(h),
                          static_cast<uint32_t>(w * h * 4), m_pixels);
    return true;
}

Texture2D* GlyphAtlas::GetTexture() const
{
    return m_target ? m_target->color0 : nullptr;
}

void GlyphAtlas::SetGlyphGap(int gap)
{
    m_gap = gap;
    // The cursor only moves forward, so glyphs already placed are not overlapped; the new gap
    // applies from the next allocation.
    m_cursorX = m_cursorX > gap ? m_cursorX : gap;
    m_cursorY = m_cursorY > gap ? m_cursorY : gap;
}

void ReleaseOldAtlasTargets()
{
    for (RenderBuffer* target : OldAtlasTargets())
        delete target;
    // Emptied along with the deletes, so a second call finds no dangling pointers.
    OldAtlasTargets().Free();
}

int GetOldAtlasTargetCount()
{
    return OldAtlasTargets().Length();
}
