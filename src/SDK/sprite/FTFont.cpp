/*
 * Builds a sprite font at run time by rasterising characters with FreeType into a texture atlas,
 * on first request. CreateFromConfig opens the faces, and the first to open also creates the space
 * glyph and a module covering the atlas. PrepareGlyphs must then run on a text before it is drawn:
 * it renders characters the map still lacks, turns each bitmap into a module, a piece and a frame,
 * and records the frame in the map. SyncAtlas finally copies the atlas's current texture and size
 * into the sprite's own fields.
 */
#include "SDK/sprite/FTFont.h"

#include "SDK/sprite/FTFontCfg.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/DiskFolders.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// The library is made by the first font and closed when the program ends.
struct FreeTypeLibrary
{
    FT_Library library = nullptr;
    bool tried = false;
    ~FreeTypeLibrary()
    {
        if (library)
            FT_Done_FreeType(library);
    }
};

FreeTypeLibrary& Library()
{
    static FreeTypeLibrary holder;
    return holder;
}

FT_Library GetLibrary()
{
    FreeTypeLibrary& holder = Library();
    if (!holder.tried)
    {
        // Set before the attempt, so a failed initialisation is not repeated and later calls get
        // null.
        holder.tried = true;
        const FT_Error error = FT_Init_FreeType(&holder.library);
        KV_ASSERT(error == 0);
        if (error != 0)
            holder.library = nullptr;
    }
    return holder.library;
}

constexpr int kGlyphOfSpace = 'A';
} // namespace

CFTFont::CFTFont()
{
    GetLibrary();
    m_atlas.Init();
    m_header.textureWidth = static_cast<uint16_t>(m_atlas.GetWidth());
    m_header.textureHeight = static_cast<uint16_t>(m_atlas.GetHeight());
    m_scale = 1.0f;
    scaleX = scaleY = 1.0f;
    m_loaded = true;
    m_textureReferenced = true; // the atlas owns the texture: drawing must not take references on it
    m_texture = m_atlas.GetTexture();
    m_charMap = static_cast<uint16_t*>(malloc(sizeof(uint16_t) * kCharMapLength));
    // If the allocation fails the length is 0, and PrepareGlyph's range check then turns away
    // every character.
    m_charMapLength = m_charMap ? kCharMapLength : 0;
    for (int i = 0; i < m_charMapLength; ++i)
        m_charMap[i] = kNoGlyph;
}

CFTFont::~CFTFont()
{
    for (int i = 0; i < m_numFaces; ++i)
        FT_Done_Face(static_cast<FT_Face>(m_faces[i]));
    m_numFaces = 0;
    // The atlas deletes its target, and the texture with it.
    m_texture = nullptr;
    m_textureReferenced = false;
}

// Releases nothing and reports success, so the faces, map and atlas stay usable after the call.
bool CFTFont::FreeData(bool)
{
    return true;
}

CFTFont* CFTFont::CreateFromConfig(const FTFontCfg& cfg)
{
    CFTFont* font = new CFTFont();
    font->m_atlas.SetGlyphGap(cfg.border > 0 ? cfg.border : 0);
    for (int i = 0; i < cfg.faces.Length(); ++i)
    {
        const FTFontFaceCfg* face = cfg.faces.items[i];
        // The face count is 1 only right after the first successful AddFace, so that face sets the
        // scale. If entry 0 fails to open and entry 1 opens, entry 1's scale is used.
        if (face && face->path && font->AddFace(face->path, face->size) && font->m_numFaces == 1)
            font->scaleX = face->scaleX, font->scaleY = face->scaleY;
    }
    if (font->m_numFaces == 0)
    {
        delete font;
        return nullptr;
    }
    return font;
}

bool CFTFont::AddFace(const char* fileName, int pixelSize)
{
    KV_ASSERT(m_numFaces < MAX_FACES);
    if (m_numFaces >= MAX_FACES)
        return false;
    FT_Library library = GetLibrary();
    // Only names relative to the data root are accepted, without "..", and the pixel size must be
    // positive.
    if (!library || !fileName || strstr(fileName, "..") || fileName[0] == '/' || pixelSize <= 0)
    {
        KV_ASSERT_MSG(false, "Expression: error == 0");
        return false;
    }
    char path[4096];
    snprintf(path, sizeof(path), "%s/%s", GetDataRoot(), fileName);
    FT_Face face = nullptr;
    FT_Error error = FT_New_Face(library, path, 0, &face);
    KV_ASSERT(error == 0);
    if (error != 0)
        return false;
    // A width of 0 tells FreeType to use the same value as the height.
    error = FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    KV_ASSERT(error == 0);
    if (error != 0)
    {
        // The face is not yet in m_faces, so the destructor would not close it.
        FT_Done_Face(face);
        return false;
    }
    m_faces[m_numFaces++] = face;
    if (m_atlasModule == -1)
    {
        // The space goes first so that its frame precedes those of other characters; PrepareGlyph
        // falls back to frame 0 when rendering fails. The 10 by 10 size of the next module is
        // provisional, as SyncAtlas replaces it at once.
        PrepareGlyph(' ');
        m_atlasModule = AddModule(0, 0, 10, 10);
        SyncAtlas();
    }
    return true;
}

void CFTFont::PrepareGlyph(int c)
{
    // A character already mapped returns here, so each is rendered at most once, even if it ended
    // on the fallback frame.
    if (c <= 31 || c >= m_charMapLength || m_charMap[c] != kNoGlyph || m_numFaces == 0)
        return;
    const int wanted = c == ' ' ? kGlyphOfSpace : c;
    int face = -1;
    FT_UInt index = 0;
    for (int i = 0; i < m_numFaces && face < 0; ++i)
    {
        // FreeType returns index 0 for a character the face lacks, so the search moves on: one
        // missing from face 0 but present in face 1 uses face 1.
        index = FT_Get_Char_Index(static_cast<FT_Face>(m_faces[i]), static_cast<FT_ULong>(wanted));
        face = index != 0 ? i : -1;
    }
    if (face < 0)
    {
        KV_ASSERT_MSG(false, "Expression: 0");
        face = 0, index = 0; // the first face's missing-glyph shape
    }
    // The space reserves the box of an 'A' and stays transparent.
    m_atlas.SetUpload(c != ' ');
    const int frame = RenderGlyph(face, index);
    m_atlas.SetUpload(true);
    m_charMap[c] = static_cast<uint16_t>(frame >= 0 ? frame : 0);
}

void CFTFont::PrepareGlyphs(const char16_t* text, int begin, int end)
{
    if (!text || !m_charMap)
        return;
    // The end is exclusive, and a terminator before it stops the loop early.
    for (int i = begin; i < end && text[i]; ++i)
        PrepareGlyph(text[i]);
    SyncAtlas();
}

int CFTFont::RenderGlyph(int face, uint32_t glyphIndex)
{
    if (face < 0 || face >= m_numFaces)
        return -1;
    FT_Face f = static_cast<FT_Face>(m_faces[face]);
    FT_Error error = FT_Load_Glyph(f, glyphIndex, 0);
    KV_ASSERT(error == 0);
    if (error != 0)
        return -1;
    error = FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL);
    KV_ASSERT(error == 0);
    if (error != 0)
        return -1;
    const FT_Bitmap& bitmap = f->glyph->bitmap;
    const int w = static_cast<int>(bitmap.width), h = static_cast<int>(bitmap.rows);
    // Rows with padding are packed first: the atlas reads rows of exactly w bytes.
    const uint8_t* rows = bitmap.buffer;
    uint8_t* packed = nullptr;
    if (bitmap.pitch != w && w > 0 && h > 0 && bitmap.buffer)
    {
        // With w 5 and pitch 8, rows starting at bytes 0, 8 and 16 are copied to 0, 5 and 10.
        packed = static_cast<uint8_t*>(malloc(static_cast<size_t>(w) * h));
        if (!packed)
            return -1;
        const int pitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
        for (int r = 0; r < h; ++r)
            memcpy(packed + static_cast<size_t>(r) * w, bitmap.buffer + static_cast<size_t>(r) * pitch, w);
        rows = packed;
    }
    int x = 0, y = 0;
    const bool placed = m_atlas.AddGlyph(rows, w, h, &x, &y);
    free(packed);
    if (!placed)
        return -1; // larger than the largest texture: the character draws as a space
    const int module = AddModule(x, y, w, h);
    // bitmap_top is the height of the top row above the baseline, and negating it puts the
    // baseline at y 0: a value of 12 places the piece at -12.
    const int piece = module >= 0 ? AddFrameModule(module, 0, -f->glyph->bitmap_top) : -1;
    return piece >= 0 ? AddFrame(piece) : -1;
}

void CFTFont::SyncAtlas()
{
    m_texture = m_atlas.GetTexture();
    m_header.textureWidth = static_cast<uint16_t>(m_atlas.GetWidth());
    m_header.textureHeight = static_cast<uint16_t>(m_atlas.GetHeight());
    // During the first PrepareGlyph the atlas module does not exist yet, hence the index check.
    if (m_atlasModule >= 0 && m_atlasModule < m_header.numModules)
    {
        m_modules[m_atlasModule].width = static_cast<int16_t>(m_atlas.GetWidth());
        m_modules[m_atlasModule].height = static_cast<int16_t>(m_atlas.GetHeight());
    }
}
