#pragma once
// CFTFont: a font whose glyphs are rendered on demand from up to four TrueType/OpenType faces through
// FreeType and packed into a growing GlyphAtlas. Every glyph becomes an ordinary module, frame module and
// frame of the sprite, so the bitmap-font text engine lays it out unchanged. PrepareGlyphs (called before
// every layout) renders the characters not seen yet: each comes from the first face, in the order added,
// that has it. The first face added makes the space frame 0 with the box of an 'A' (module 0, the line
// height reference). Glyphs are never dropped; FreeData keeps them. Faces are closed with their font; the
// FreeType library is made by the first font and closed at exit. Main thread only; needs the device.
#include "SDK/sprite/Font.h"
#include "SDK/sprite/GlyphAtlas.h"

#include <cstdint>

class FTFontCfg;

class CFTFont : public CFont
{
public:
    static constexpr int MAX_FACES = 4;
    static constexpr int kCharMapLength = 65535; // every UTF-16 unit but 0xFFFF

    CFTFont();
    ~CFTFont() override;

    // Keeps the glyphs and the atlas: they cannot be read again from a file.
    bool FreeData(bool releaseTexture) override;
    void PrepareGlyphs(const char16_t* text, int begin, int end) override;

    // A font from its description: `border` becomes the atlas's glyph gap, each face is added with its pixel
    // size in order, and the first face's scaleX/scaleY become the font's scale. Null when no face opens.
    static CFTFont* CreateFromConfig(const FTFontCfg& cfg);

    // fileName is relative to the data root. False (reported) for a fifth face, a name with "..", or a file
    // FreeType cannot open or size.
    bool AddFace(const char* fileName, int pixelSize);
    void PrepareGlyph(int character);
    // The new frame, -1 when FreeType fails.
    int RenderGlyph(int face, uint32_t glyphIndex);

    int GetFaceCount() const { return m_numFaces; }
    GlyphAtlas& GetAtlas() { return m_atlas; }
    int GetAtlasModule() const { return m_atlasModule; }

private:
    // Texture, size in the header and the whole-atlas module follow the atlas after it may have grown.
    void SyncAtlas();

    GlyphAtlas m_atlas;
    void* m_faces[MAX_FACES] = {}; // FT_Face
    int32_t m_numFaces = 0;
    int32_t m_atlasModule = -1;
};
