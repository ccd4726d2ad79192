#pragma once
// GlyphAtlas: the texture a font rendered on demand packs its glyphs into. Glyphs fill rows left to right
// in a free region; when a glyph does not fit, the texture doubles (the width when square, else the
// height), the old image is drawn into the same pixel place of the new one, and filling goes on in the new
// part. Module rectangles count y from the top of the image; the texture is stored bottom row first, as
// every sprite texture is. Replaced render targets wait in a global list until ReleaseOldAtlasTargets,
// since draws already recorded may still sample them. Main thread only; needs the graphics device.
#include <cstdint>

class RenderBuffer;
class Texture2D;

class GlyphAtlas
{
public:
    static constexpr int kStartSize = 128;   // pixels, both sides
    static constexpr int kDefaultGap = 4;    // pixels between glyphs and at the region's edges
    static constexpr int kStartPixels = 1024; // capacity of the upload buffer in pixels

    GlyphAtlas() = default;
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    bool Init();
    // Makes the render target of the current size; with grow, doubles the size first and copies the old
    // image. False when no target can be made (the old one is then kept).
    bool Create(bool grow);
    // Finds room for w x h pixels, growing as often as needed up to the device's largest texture. False
    // when the glyph cannot fit even then.
    bool Allocate(int w, int h, int* outX, int* outY);
    // Allocates and, while uploading is on, uploads an 8-bit coverage bitmap (rows of w bytes).
    bool AddGlyph(const uint8_t* coverage, int w, int h, int* outX, int* outY);
    // Coverage -> RGBA (all four channels = coverage), rows reversed, into the pixel buffer.
    bool ExpandToRGBA(const uint8_t* coverage, int w, int h);
    Texture2D* GetTexture() const;
    RenderBuffer* GetTarget() const { return m_target; }
    void SetGlyphGap(int gap);

    int GetWidth() const { return m_texWidth; }
    int GetHeight() const { return m_texHeight; }
    void SetUpload(bool on) { m_upload = on; }
    const uint8_t* GetPixels() const { return m_pixels; }
    void GetFreeRegion(int out[4]) const
    {
        out[0] = m_regionX, out[1] = m_regionY, out[2] = m_regionW, out[3] = m_regionH;
    }

    // Largest side the atlas may grow to: the device's texture limit (4096 when unknown).
    static int MaxSize();

private:
    int m_regionX = 0, m_regionY = 0, m_regionW = 0, m_regionH = 0;
    int m_cursorX = 0, m_cursorY = 0;
    int m_lowestBottom = 0;
    int m_usedWidth = 0, m_usedHeight = 0;
    int m_gap = kDefaultGap;
    int m_texWidth = kStartSize, m_texHeight = kStartSize;
    uint8_t* m_pixels = nullptr;
    int m_pixelCapacity = 0;
    RenderBuffer* m_target = nullptr;
    bool m_upload = true;
};

// Deletes every render target a grown atlas left behind and empties the list.
void ReleaseOldAtlasTargets();
int GetOldAtlasTargetCount();
