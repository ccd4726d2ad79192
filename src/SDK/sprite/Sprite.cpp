// CSprite: reading and checking .bspr files, textures, attributes, the builders and frame drawing.
#include "SDK/sprite/Sprite.h"

#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FilePath.h"
#include "SDK/utils/FileSystem.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <type_traits>
#include <utility>

namespace
{
// Piece rotations are stored in degrees, while the angles given to the draw methods are in
// radians: 90 becomes about 1.5708.
constexpr float kSpriteDegToRad = 3.14159265358979f / 180.0f;
// Size of the path buffers with the closing zero, so snprintf cuts a path after 511 characters.
constexpr int kSpritePathMax = 512;

// Reads exactly count records of T into a new block; false when the file falls short.
template <typename T> bool SpriteReadBlock(File* file, T*& out, int count)
{
    // An empty table counts as success and leaves out untouched, so its pointer stays null after
    // FreeData and must be read only under its count.
    if (count <= 0)
        return true;
    const int bytes = count * static_cast<int>(sizeof(T));
    // The block is handed to out before the read is judged, so after a short read the caller still
    // has it to free; Load does so through FreeData.
    out = static_cast<T*>(malloc(static_cast<size_t>(bytes)));
    return out && file->Read(out, bytes) == bytes;
}

// A piece's extent along one axis: offset o and size n (art pixels) times k from the origin, or mirrored
// about the origin.
void SpritePieceSpan(float origin, float o, float n, float k, bool mirrored, float* lo, float* hi)
{
    // With origin 100, o 10, n 20 and k 2 the plain span is 120 to 160 and the mirrored one 40 to
    // 80. The two ends trade places in the mirrored case, so lo stays the smaller one while n and
    // k are not negative.
    if (mirrored)
    {
        *lo = origin - (o + n) * k;
        *hi = origin - o * k;
    }
    else
    {
        *lo = origin + o * k;
        *hi = origin + (o + n) * k;
    }
}

// Refuses a leading '/' and two dots in a row anywhere, so "a..b.png" is turned down as well. An
// empty name passes. The name must be zero-terminated, since strstr runs to its end.
bool SpriteFileNameIsSafe(const char* name)
{
    return name[0] != '/' && strstr(name, "..") == nullptr;
}
} // namespace

CSprite::CSprite() = default;

// Frees the tables and gives back the texture reference if the flag says one is held.
CSprite::~CSprite() { CSprite::FreeData(true); }

// ---- loading -------------------------------------------------------------------------------------------

bool CSprite::Load(File* file)
{
    // Fills the members only once the header has proved plausible. The table pointers are
    // overwritten without being freed, so they should be null on entry; LoadFromFile calls
    // FreeData first for this reason.
    SpriteFileHeader header = {};
    if (!file || file->Read(&header, sizeof(header)) != static_cast<int>(sizeof(header)))
        return false;
    const int remaining = file->GetSize() - file->Tell();
    // The announced size is compared with the bytes left before anything is allocated, so a
    // damaged header can't ask for huge blocks. The negative case is tested first because the cast
    // to unsigned would turn it into a very large number.
    if (remaining < 0 || SpriteFileBodySize(header) > static_cast<uint32_t>(remaining))
    {
        DebugLog("\nSPRITE FILE %s: the header announces more than the file holds", file->GetName() ? file->GetName() : "");
        return false;
    }
    m_header = header;
    // The order of the reads is the order of the tables in the file. The first failure stops the
    // chain and leaves the later pointers as they were.
    bool ok = SpriteReadBlock(file, m_modules, header.numModules) &&
              SpriteReadBlock(file, m_frameModules, header.numFrameModules) &&
              SpriteReadBlock(file, m_frames, header.numFrames) &&
              SpriteReadBlock(file, m_animFrames, header.numAnimFrames) &&
              SpriteReadBlock(file, m_anims, header.numAnims) &&
              SpriteReadBlock(file, m_textureName, header.textureNameLength) &&
              SpriteReadBlock(file, m_namePool, header.namePoolLength);
    // Loaded tables are exactly full, so the first Add call on a loaded sprite has to grow its
    // table.
    m_capacity[0] = header.numModules;
    m_capacity[1] = header.numFrameModules;
    m_capacity[2] = header.numFrames;
    m_capacity[3] = header.numAnimFrames;
    m_capacity[4] = header.numAnims;
    // The checks dereference the tables, so they run only if every block was read.
    if (ok && !ValidateTables())
    {
        DebugLog("\nSPRITE FILE %s: refused, an index or name lies outside its table",
                 file->GetName() ? file->GetName() : "");
        ok = false;
    }
    // Clears whatever was read so far, header and capacities included, so a failed load leaves an
    // empty sprite and not a half-filled one.
    if (!ok)
        CSprite::FreeData(false);
    return ok;
}

// Checks once, at load, the indices that the draw methods later use without a test of their own. A
// new field that serves as an index or offset needs its check here too. Records made by the Add
// methods do not pass through it.
bool CSprite::ValidateTables() const
{
    const SpriteFileHeader& h = m_header;
    // The sheet size is the divisor for texture coordinates, so a sprite with modules must have
    // one.
    if (h.numModules > 0 && (h.textureWidth == 0 || h.textureHeight == 0))
        return false;
    // The closing zero is tested first, because the name check reads the text up to that zero.
    if (h.textureNameLength > 0 && (m_textureName[h.textureNameLength - 1] != 0 || !SpriteFileNameIsSafe(m_textureName)))
        return false;
    // With a zero as the last byte, an offset below the pool length leads to a string that ends
    // inside the pool.
    if (h.namePoolLength > 0 && m_namePool[h.namePoolLength - 1] != 0)
        return false;
    for (int i = 0; i < h.numModules; ++i)
        if (m_modules[i].width < 0 || m_modules[i].height < 0)
            return false;
    for (int i = 0; i < h.numFrameModules; ++i)
    {
        const SpriteFrameModule& p = m_frameModules[i];
        // The flag decides what the module field means: an index into the frames for a nested
        // piece, into the modules for a plain one.
        const int limit = (p.flags & SPRITE_NESTED_FRAME) ? h.numFrames : h.numModules;
        // A negative name passes and stands for no name; AddFrameModule writes -1. A rotation that
        // is NaN or infinite is refused, as it would spread into the quad's angle.
        if (p.module < 0 || p.module >= limit || p.name >= static_cast<int>(h.namePoolLength) ||
            !std::isfinite(p.rotation))
            return false;
    }
    // The piece range must end inside the table: first 6 with count 3 needs at least 9 frame
    // modules. An empty frame passes, even when first equals the table's length.
    for (int i = 0; i < h.numFrames; ++i)
        if (m_frames[i].first < 0 || m_frames[i].count < 0 || m_frames[i].first + m_frames[i].count > h.numFrameModules)
            return false;
    for (int i = 0; i < h.numAnimFrames; ++i)
        if (m_animFrames[i].frame < 0 || m_animFrames[i].frame >= h.numFrames)
            return false;
    for (int i = 0; i < h.numAnims; ++i)
        if (m_anims[i].first < 0 || m_anims[i].count < 0 || m_anims[i].first + m_anims[i].count > h.numAnimFrames)
            return false;
    // Has to come last, since it follows first, count and module without testing them again.
    return FramesDrawWithinBound();
}

bool CSprite::FramesDrawWithinBound() const
{
    // Pieces one draw (or measure) of each frame visits, nested frames followed as drawing follows them:
    // work[d][f] counts frame f drawn at nesting depth d, filled from the deepest depth up. Depth bounds the
    // nesting, not its breadth: a few frames that each hold one another many times would multiply.
    const int frames = m_header.numFrames;
    // Two rows are enough, because a depth needs only the counts of the depth just below it.
    std::vector<int64_t> below(static_cast<size_t>(frames), 0), here(static_cast<size_t>(frames), 0);
    // Frames may hold themselves, directly or in a ring, as depth ends the chain. A frame whose
    // only piece is itself counts 1 at the deepest level, then 2, then 3. With two such pieces it
    // counts 2, 6, 14, 30, which is the growth the limit catches.
    for (int depth = kSpriteMaxNesting; depth >= 0; --depth)
    {
        for (int f = 0; f < frames; ++f)
        {
            int64_t work = 0;
            const SpriteFrame& frame = m_frames[f];
            // Stopping as soon as the limit is passed keeps the sum small: each value in below is
            // itself within the limit, so the 64-bit total can't overflow.
            for (int k = 0; k < frame.count && work <= kSpriteMaxFrameWork; ++k)
            {
                const SpriteFrameModule& p = m_frameModules[frame.first + k];
                work += 1;
                // At the deepest level a nested piece costs only its own visit, matching
                // DrawFrameNested, which returns at once beyond kSpriteMaxNesting.
                if ((p.flags & SPRITE_NESTED_FRAME) && depth < kSpriteMaxNesting)
                    work += below[static_cast<size_t>(p.module)];
            }
            if (work > kSpriteMaxFrameWork)
            {
                DebugLog("\nSPRITE FILE: frame %d visits more than %d pieces", f, kSpriteMaxFrameWork);
                return false;
            }
            here[static_cast<size_t>(f)] = work;
        }
        // The row just filled becomes the one below for the next pass. The other row needs no
        // clearing, because each of its entries is written again.
        below.swap(here);
    }
    return true;
}

// Returns the sprite to its empty state and can be called repeatedly, as free accepts null and the
// pointers are cleared. With releaseTexture false the texture pointer is still dropped, but its
// reference count is left alone. The result is true in every case.
bool CSprite::FreeData(bool releaseTexture)
{
    free(m_modules);
    free(m_frameModules);
    free(m_frames);
    free(m_animFrames);
    free(m_anims);
    free(m_textureName);
    free(m_namePool);
    m_modules = nullptr;
    m_frameModules = nullptr;
    m_frames = nullptr;
    m_animFrames = nullptr;
    m_anims = nullptr;
    m_textureName = nullptr;
    m_namePool = nullptr;
    m_header = SpriteFileHeader{};
    // Capacities must fall to zero together with the pointers; otherwise GrowRecords would report
    // room in a table that is gone.
    memset(m_capacity, 0, sizeof(m_capacity));
    if (releaseTexture && m_texture && m_textureReferenced)
        m_texture->ReleaseReference();
    m_texture = nullptr;
    m_textureReferenced = false;
    m_loaded = false;
    return true;
}

// Puts the sheet's name in the folder of the .bspr: "data/ui/menu.bspr" with the name "menu.png"
// gives "data/ui/menu.png". Load must have run first, since the name comes from the file. Kind 1
// ignores both and takes a fixed path.
void CSprite::ComposeTexturePath(const char* path, char* texturePath, size_t capacity) const
{
    char folder[kSpritePathMax] = {};
    snprintf(folder, sizeof(folder), "%s", path);
    char* slash = strrchr(folder, '/');
    if (slash)
        *slash = 0;
    else
        folder[0] = 0;
    // A .bspr without a folder has its texture beside it: the name alone (a leading '/' would make the
    // path absolute, which the file system refuses).
    snprintf(texturePath, capacity, slash ? "%s/%s" : "%s%s", folder, m_textureName ? m_textureName : "");
    if (m_kind == 1)
    {
        // The effects sheet follows the texture quality: full, 1024 or 512 pixels.
        static const char* const fxFiles[3] = {"data/FX/fx.png", "data/FX/fx1024.png", "data/FX/fx512.png"};
        // Clamped to the three entries: -1 picks the first, 5 picks the last.
        const int q = TextureSkipLevels < 0 ? 0 : (TextureSkipLevels > 2 ? 2 : TextureSkipLevels);
        snprintf(texturePath, capacity, "%s", fxFiles[q]);
    }
    const size_t n = strlen(texturePath);
    // Only the last two characters change, so "menu.png" becomes "menu.pvr" and the length stays
    // the same.
    if (m_pvr && n >= 2)
    {
        texturePath[n - 2] = 'v';
        texturePath[n - 1] = 'r';
    }
}

// Tells which texture file a later load of this sprite would read, writing its path to out. It has
// to load the tables to learn the name, so the sprite's data is changed by the call. False can
// also mean that there is nothing left to read.
bool CSprite::FindSheetTextureFile(const char* path, bool pvrFlag, char* out, int capacity)
{
    if (!path || !out || capacity <= 0)
        return false;
    m_pvr = pvrFlag;
    File* file = FileSystem::Open(path);
    if (!file)
        return false;
    const bool ok = Load(file);
    file->Close();
    delete file;
    // Kind 1 needs no name in the file, because ComposeTexturePath supplies its path.
    if (!ok || !(m_kind == 1 || (m_textureName && m_textureName[0])))
        return false;
    char texturePath[kSpritePathMax] = {};
    ComposeTexturePath(path, texturePath, sizeof(texturePath));
    // A texture already resident is not read again by the load.
    char base[kSpritePathMax];
    // Resident textures are looked up by path without extension, so the .png and .pvr forms of a
    // sheet count as the same one.
    RemoveFileExtension(texturePath, base, sizeof(base));
    if (const Texture2D* resident = FindTexture(base); resident && resident->handle)
        return false;
    return FindTextureFileFor(texturePath, out, capacity) != nullptr;
}

// Clears the sprite, reads the tables, then fetches the sheet. On failure the sprite stays empty,
// though the new scale and flags are kept.
bool CSprite::LoadFromFile(const char* path, float scale, bool pvrFlag, bool lowFlag)
{
    // Set before the path is composed, which depends on it for the extension.
    m_pvr = pvrFlag;
    m_low = lowFlag;
    FreeData(false);
    m_scale = scale;
    scaleX = scaleY = 1.0f;
    if (!path)
        return false;
    File* file = FileSystem::Open(path);
    if (!file)
        return false;
    const bool ok = Load(file);
    // Closed and deleted before the result is looked at, so the failing path doesn't leak the
    // file.
    file->Close();
    delete file;
    if (!ok)
        return false;

    char texturePath[kSpritePathMax] = {};
    // Must run before TextureSkipLevels is set to 0 below, because the choice among the three
    // effects sheets reads the real quality setting.
    ComposeTexturePath(path, texturePath, sizeof(texturePath));
    const bool hasName = m_kind == 1 || (m_textureName && m_textureName[0]);
    if (!m_texture && hasName)
    {
        // Sprite sheets always load at full resolution.
        const int32_t saved = TextureSkipLevels;
        // The setting is global, so it is put back right after the load; other textures would
        // otherwise lose their reduced size.
        TextureSkipLevels = 0;
        Texture2D* texture = LoadTexture(texturePath, FilterState::StdLinear, WrapState::Clamp, false);
        TextureSkipLevels = saved;
        // The reference is taken here and recorded by m_textureReferenced below, so that
        // BindForDraw doesn't count a second one.
        if (texture)
            texture->AddReference();
        m_texture = texture;
    }
    if (m_texture)
    {
        m_texture->EnsureLoaded();
        m_textureReferenced = true;
        // Remembered so that RestoreTexture can return to it after SetTexture has put another in
        // its place.
        m_loadTexture = m_texture;
    }
    // A missing texture is no failure: the tables are in place, so the frames can still be
    // measured.
    m_loaded = true;
    return true;
}

// Makes a sprite to be filled by the Add methods. The caller owns the result. The five numbers
// only reserve space; the counts in the header start at zero and rise with each Add.
CSprite* CSprite::CreateEmpty(Texture2D* texture, float scale, int numModules, int numFrameModules, int numFrames,
                              int numAnimFrames, int numAnims)
{
    CSprite* s = new CSprite();
    // Without a loaded header the sheet size comes from the texture, so that module rectangles
    // turn into correct texture coordinates.
    if (texture)
    {
        s->m_header.textureWidth = static_cast<uint16_t>(texture->width);
        s->m_header.textureHeight = static_cast<uint16_t>(texture->height);
    }
    s->m_scale = scale;
    s->m_texture = texture;
    // Set without AddReference, so BindForDraw takes none either, and a later release gives back
    // one that was counted before this call.
    s->m_textureReferenced = true;
    s->m_loaded = true;
    // A capacity is nonzero only when its block exists. If calloc fails it becomes 0, and the
    // first Add tries again from a null pointer.
    auto alloc = [](auto*& p, int n, int& cap) {
        using T = std::remove_reference_t<decltype(*p)>;
        cap = n > 0 ? n : 0;
        p = cap ? static_cast<T*>(calloc(static_cast<size_t>(cap), sizeof(T))) : nullptr;
        if (!p)
            cap = 0;
    };
    alloc(s->m_modules, numModules, s->m_capacity[0]);
    alloc(s->m_frameModules, numFrameModules, s->m_capacity[1]);
    alloc(s->m_frames, numFrames, s->m_capacity[2]);
    alloc(s->m_animFrames, numAnimFrames, s->m_capacity[3]);
    alloc(s->m_anims, numAnims, s->m_capacity[4]);
    return s;
}

// Makes room for one more record at index count. Growing may move the table, so pointers obtained
// from FrameAt, PieceAt or ModuleAt must not be kept across an Add call.
template <typename T> bool CSprite::GrowRecords(T*& records, int count, int& capacity)
{
    if (count < capacity)
        return true;
    if (count >= 0x7FFF)
        return false; // counts are 16-bit in the file and the header
    // Doubles, but to no less than 16: 0 and 5 both become 16, and 20 becomes 40.
    const int grown = capacity * 2 > 16 ? capacity * 2 : 16;
    // The result goes into p first, because a failing realloc returns null while the old block
    // stays valid and must not be lost. Added space is not zeroed, so callers write whole records.
    T* p = static_cast<T*>(realloc(records, static_cast<size_t>(grown) * sizeof(T)));
    if (!p)
        return false;
    records = p;
    capacity = grown;
    return true;
}

// Returns the new module's index, or -1 when the table can't grow. Position and size are in sheet
// pixels and are stored in 16 bits.
int CSprite::AddModule(int x, int y, int w, int h)
{
    if (!GrowRecords(m_modules, m_header.numModules, m_capacity[0]))
        return -1;
    SpriteModule m = {};
    m.x = static_cast<int16_t>(x), m.y = static_cast<int16_t>(y);
    m.width = static_cast<int16_t>(w), m.height = static_cast<int16_t>(h);
    m_modules[m_header.numModules] = m;
    return m_header.numModules++;
}

// The module index is not checked here. DrawFrameNested reads m_modules with it, so the module
// must exist by the time the frame is drawn.
int CSprite::AddFrameModule(int module, int /*x*/, int y)
{
    if (!GrowRecords(m_frameModules, m_header.numFrameModules, m_capacity[1]))
        return -1;
    SpriteFrameModule p = {};
    p.module = static_cast<int16_t>(module);
    p.y = static_cast<int16_t>(y); // the x offset is always 0 for built pieces
    // Zero would be a valid offset into the name pool, so the absence of a name has to be written
    // out.
    p.name = -1;
    m_frameModules[m_header.numFrameModules] = p;
    return m_header.numFrameModules++;
}

int CSprite::AddFrame(int firstFrameModule)
{
    if (firstFrameModule < 0 || !GrowRecords(m_frames, m_header.numFrames, m_capacity[2]))
        return -1;
    // A built frame holds exactly one piece, the one at firstFrameModule.
    m_frames[m_header.numFrames] = SpriteFrame{static_cast<int16_t>(firstFrameModule), 1};
    return m_header.numFrames++;
}

// The offset is in art pixels and is scaled on drawing; duration counts ticks, which
// SpriteAnimPlayer multiplies by its tickLength.
int CSprite::AddAnimFrame(int frame, int x, int y, int duration)
{
    if (!GrowRecords(m_animFrames, m_header.numAnimFrames, m_capacity[3]))
        return -1;
    m_animFrames[m_header.numAnimFrames] = SpriteAnimFrame{static_cast<int16_t>(frame), static_cast<int16_t>(x),
                                                           static_cast<int16_t>(y), static_cast<int16_t>(duration), 0};
    return m_header.numAnimFrames++;
}

// The range is stored as given. DrawAnimFrame checks only against count, so the animation frames
// from first to first + count - 1 must exist before the animation is drawn.
int CSprite::AddAnim(int first, int count)
{
    if (!GrowRecords(m_anims, m_header.numAnims, m_capacity[4]))
        return -1;
    m_anims[m_header.numAnims] = SpriteAnim{static_cast<int16_t>(first), static_cast<int16_t>(count)};
    return m_header.numAnims++;
}

// ---- textures ------------------------------------------------------------------------------------------

void CSprite::ReleaseTexture()
{
    // Gives back the reference but keeps the pointer, so the next BindForDraw can load the texture
    // again and take a new reference.
    if (m_texture && m_textureReferenced)
        m_texture->ReleaseReference();
    m_textureReferenced = false;
}

void CSprite::SetTexture(Texture2D* texture)
{
    // The old texture loses its reference only if one is held. None is added for the new one,
    // although the flag is set for it.
    if (m_texture && m_textureReferenced)
        m_texture->ReleaseReference();
    m_texture = texture;
    m_textureReferenced = texture != nullptr;
}

void CSprite::RestoreTexture()
{
    if (m_texture && m_textureReferenced && m_texture != m_loadTexture)
        m_texture->ReleaseReference();
    m_texture = m_loadTexture;
    // Cleared so that BindForDraw makes sure the texture is loaded and takes a reference for it.
    m_textureReferenced = false;
    BindForDraw();
}

void CSprite::ReplaceTextureUnreferenced(Texture2D* texture)
{
    // Passing the texture already in use changes nothing.
    if (m_texture && m_texture != texture)
        m_texture->Release();
    m_texture = texture;
}

void CSprite::BindForDraw()
{
    // The reference is taken on the first use and not on each draw; the flag keeps the count from
    // climbing with every quad.
    if (m_texture && !m_textureReferenced)
    {
        m_texture->EnsureLoaded();
        m_texture->AddReference();
        m_textureReferenced = true;
    }
    // Outside 2D mode the library is left alone; DrawModuleInWorld hands the texture to the device
    // itself.
    if (CLib2D* lib = CLib2D::GetInstance(); lib && lib->Is2DMode())
        lib->SetTexture(m_texture);
}

// ---- attributes ----------------------------------------------------------------------------------------

void CSprite::SetColor(const uint8_t rgba[4]) { memcpy(m_color, rgba, 4); }
void CSprite::SetTint(const uint8_t rgba[4]) { memcpy(m_tint, rgba, 4); }

// The lowest byte is the first component: 0x80FF4020 gives 0x20, 0x40, 0xFF, 0x80. Shifting
// instead of copying makes this independent of byte order.
void CSprite::SetColorU32(uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        m_color[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t CSprite::GetColorU32() const
{
    // The casts come before the shifts because a plain int would overflow when a component of 128
    // or more moves up by 24 bits.
    return uint32_t(m_color[0]) | uint32_t(m_color[1]) << 8 | uint32_t(m_color[2]) << 16 | uint32_t(m_color[3]) << 24;
}

void CSprite::GetColor(uint8_t out[4]) const { memcpy(out, m_color, 4); }

// Scales all four components, alpha included. A negative or NaN factor counts as 0, and results
// stop at 255: 200 times 1.5 gives 255. Fractions are cut off, so 101 times 0.5 gives 50 and the
// inverse factor doesn't bring the old value back.
void CSprite::MultiplyColor(float factor)
{
    const float f = factor > 0.0f ? factor : 0.0f;
    for (uint8_t& c : m_color)
    {
        const float v = static_cast<float>(c) * f;
        c = static_cast<uint8_t>(v < 255.0f ? v : 255.0f);
    }
}

// Saves colour, tint and the two public scales. m_scale, the hidden lists and the transform are
// not part of it.
void CSprite::PushAttributes()
{
    TAttr a;
    memcpy(a.color, m_color, 4);
    memcpy(a.tint, m_tint, 4);
    a.scaleX = scaleX;
    a.scaleY = scaleY;
    m_attrStack.Add(a);
}

void CSprite::PopAttributes()
{
    // A pop without a push leaves the attributes as they are.
    if (m_attrStack.Length() == 0)
        return;
    const TAttr a = m_attrStack.Pop();
    memcpy(m_color, a.color, 4);
    memcpy(m_tint, a.tint, 4);
    scaleX = a.scaleX;
    scaleY = a.scaleY;
}

void CSprite::CheckPushPopAttributesIntegrity()
{
    // To be called where each push should have met its pop; anything still on the stack is
    // reported.
    if (m_attrStack.Length() == 0)
        return;
    OutputDebugText("\nCheckPushPopAttributesIntegrity: Leak detected");
    KV_ASSERT(false);
}

// ---- records -------------------------------------------------------------------------------------------

bool CSprite::CheckFrame(int frame, bool* once) const
{
    const bool ok = frame >= 0 && frame < m_header.numFrames && m_frames;
    if (!ok)
    {
        // once belongs to the calling method, so each place reports on its own and a bad index in
        // a draw loop doesn't report every time. ReportAssert receives the pointer so that it can
        // set the flag.
        if (!*once && ReportAssert("RANGE ERROR", "0 <= frame < m_header.numFrames", __FILE__, __LINE__, once))
            DebugBreakHere();
        if (frame > m_header.numFrames)
            DebugLog("\nFRAME OVERFLOW IN %d vs %d %s\n", frame, m_header.numFrames, m_textureName ? m_textureName : "");
    }
    return ok;
}

bool CSprite::CheckModule(int module, bool* once) const
{
    const bool ok = module >= 0 && module < m_header.numModules && m_modules;
    if (!ok && !*once && ReportAssert("RANGE ERROR", "0 <= module < m_header.numModules", __FILE__, __LINE__, once))
        DebugBreakHere();
    return ok;
}

const SpriteFrame* CSprite::FrameAt(int frame) const
{
    // The quiet counterpart of CheckFrame: a bad index gives null and no report.
    return (frame >= 0 && frame < m_header.numFrames && m_frames) ? &m_frames[frame] : nullptr;
}

const SpriteFrameModule* CSprite::PieceAt(int frame, int k) const
{
    const SpriteFrame* f = FrameAt(frame);
    if (!f || k < 0 || k >= f->count)
        return nullptr;
    const int index = f->first + k;
    // Checked against the table as well as the frame's count, since a frame made by AddFrame may
    // name a piece that doesn't exist.
    return (index >= 0 && index < m_header.numFrameModules) ? &m_frameModules[index] : nullptr;
}

const SpriteModule* CSprite::ModuleAt(int module) const
{
    return (module >= 0 && module < m_header.numModules && m_modules) ? &m_modules[module] : nullptr;
}

// ---- drawing -------------------------------------------------------------------------------------------

void CSprite::QuadColor(uint8_t out[4]) const
{
    // A tint of 255 leaves the colour unchanged; tint 128 on colour 200 gives 100, the fraction
    // being cut off.
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(static_cast<float>(m_tint[i]) * static_cast<float>(m_color[i]) / 255.0f);
}

void CSprite::ModuleTexCoords(const SpriteModule& m, int flags, float uv[4]) const
{
    // Falls back to 1 so that a sprite without a sheet size doesn't divide by zero.
    const float tw = m_header.textureWidth ? m_header.textureWidth : 1.0f;
    const float th = m_header.textureHeight ? m_header.textureHeight : 1.0f;
    uv[0] = m.x / tw;
    uv[1] = m.y / th;
    uv[2] = (m.x + m.width) / tw;
    uv[3] = (m.y + m.height) / th;
    // Mirroring swaps the texture edges and leaves the quad in place: x 64 and width 32 on a 256
    // pixel sheet give 0.25 to 0.375, mirrored 0.375 to 0.25.
    if (flags & SPRITE_FLIP_X)
        std::swap(uv[0], uv[2]);
    if (flags & SPRITE_FLIP_Y)
        std::swap(uv[1], uv[3]);
}

void CSprite::GrowMeasure(float left, float top, float right, float bottom)
{
    m_measureBox[0] = std::fmin(m_measureBox[0], left);
    m_measureBox[1] = std::fmin(m_measureBox[1], top);
    m_measureBox[2] = std::fmax(m_measureBox[2], right);
    m_measureBox[3] = std::fmax(m_measureBox[3], bottom);
}

void CSprite::DrawFrame(float x, float y, int frame, float angle, int flags, bool recurse, bool snapNear, bool snapFar)
{
    DrawFrameNested(x, y, frame, angle, flags, recurse, snapNear, snapFar, 0);
}

void CSprite::DrawFrameNested(float x, float y, int frame, float angle, int flags, bool recurse, bool snapNear,
                              bool snapFar, int depth)
{
    static bool once = false;
    // The depth test is what ends a frame that contains itself.
    if (!CheckFrame(frame, &once) || depth > kSpriteMaxNesting)
        return;
    const SpriteFrame& f = m_frames[frame];
    const float s = m_scale;
    // Runs from last to first, so the frame's first piece is submitted last.
    for (int k = f.count - 1; k >= 0; --k)
    {
        const SpriteFrameModule& p = m_frameModules[f.first + k];
        const bool nested = (p.flags & SPRITE_NESTED_FRAME) != 0;
        // The first list holds module indices, so it can't be applied to a nested piece, whose
        // module field is a frame. The second holds positions within a frame and therefore also
        // acts on the same position inside nested frames.
        if ((!nested && m_hiddenModules.Contains(p.module)) || m_hiddenFrameModules.Contains(k))
            continue;
        float w = 0.0f, h = 0.0f;
        // A nested piece keeps size zero, which shrinks its span to the single point where the
        // nested frame has its origin.
        if (!nested)
        {
            const SpriteModule& m = m_modules[p.module];
            w = p.width > 0 ? p.width : m.width;
            h = p.height > 0 ? p.height : m.height;
        }
        // Mirroring by the call toggles the piece's own mirror flags.
        const int pieceFlags = p.flags ^ (flags & (SPRITE_FLIP_X | SPRITE_FLIP_Y));
        float left, right, top, bottom;
        // The side is chosen by the call's flags alone; the piece's own flags affect just its
        // texture. At scale 1, x 100, offset 10 and width 20 it covers 110 to 130, or 70 to 90
        // when mirrored.
        SpritePieceSpan(x, p.x, w, s * scaleX, (flags & SPRITE_FLIP_X) != 0, &left, &right);
        SpritePieceSpan(y, p.y, h, s * scaleY, (flags & SPRITE_FLIP_Y) != 0, &top, &bottom);
        if (snapNear)
        {
            left = std::floor(left);
            top = std::floor(top);
        }
        if (snapFar)
        {
            right = std::floor(right);
            bottom = std::floor(bottom);
        }
        // A piece without rotation turns with the whole frame, about the frame's origin. A piece
        // with its own turns about its centre, and its angle replaces the caller's instead of
        // adding to it.
        float pivotX = x, pivotY = y, a = angle;
        if (p.rotation != 0.0f)
        {
            float r = p.rotation;
            // One mirror reverses the sense of rotation; two cancel out.
            if (flags & SPRITE_FLIP_X)
                r = -r;
            if (flags & SPRITE_FLIP_Y)
                r = -r;
            pivotX = (left + right) * 0.5f;
            pivotY = (top + bottom) * 0.5f;
            a = r * kSpriteDegToRad;
        }
        // The nested frame receives the call's flags and not pieceFlags, so mirror flags on the
        // nesting piece itself have no effect. Its origin is the piece's corner, which is also the
        // centre of any turn.
        if (nested)
        {
            if (recurse)
                DrawFrameNested(left, top, p.module, a, flags, recurse, snapNear, snapFar, depth + 1);
            continue;
        }
        DrawModuleInRect(p.module, left, top, right, bottom, pivotX, pivotY, a, pieceFlags);
    }
}

// Draws only plain pieces, at their modules' natural size; a size set on the piece is ignored
// here, unlike in DrawFrameNested.
void CSprite::DrawFrameFiltered(float x, float y, int frame, float angle, int flags, int minHeight, int maxHeight)
{
    static bool once = false;
    if (!CheckFrame(frame, &once))
        return;
    const SpriteFrame& f = m_frames[frame];
    const float s = m_scale;
    for (int k = f.count - 1; k >= 0; --k)
    {
        const SpriteFrameModule& p = m_frameModules[f.first + k];
        if ((p.flags & SPRITE_NESTED_FRAME) || m_hiddenModules.Contains(p.module) || m_hiddenFrameModules.Contains(k))
            continue;
        const SpriteModule& m = m_modules[p.module];
        // A negative bound switches the filter off. The height includes m_scale but not scaleY,
        // and both bounds are inclusive: height 40 at scale 0.5 is 20 and passes 10 to 20.
        if (minHeight >= 0 && maxHeight >= 0)
        {
            const float mh = m.height * s;
            if (mh < minHeight || mh > maxHeight)
                continue;
        }
        const float w = m.width * s * scaleX, h = m.height * s * scaleY;
        const int pieceFlags = p.flags ^ (flags & (SPRITE_FLIP_X | SPRITE_FLIP_Y));
        float px, py, unused;
        // Only the near corner is needed, as DrawModuleEx works out the far one from the module's
        // size.
        SpritePieceSpan(x, p.x, m.width, s * scaleX, (flags & SPRITE_FLIP_X) != 0, &px, &unused);
        SpritePieceSpan(y, p.y, m.height, s * scaleY, (flags & SPRITE_FLIP_Y) != 0, &py, &unused);
        float pivotX = x, pivotY = y, a = angle;
        if (p.rotation != 0.0f)
        {
            const float r = p.rotation * ((flags & SPRITE_FLIP_X) ? -1.0f : 1.0f) * ((flags & SPRITE_FLIP_Y) ? -1.0f : 1.0f);
            pivotX = px + w * 0.5f;
            pivotY = py + h * 0.5f;
            a = r * kSpriteDegToRad;
        }
        DrawModuleEx(px, py, p.module, pivotX, pivotY, a, pieceFlags, 0, 0);
    }
}

void CSprite::DrawAnimFrame(int anim, int k, float x, float y)
{
    if (anim < 0 || anim >= m_header.numAnims || !m_anims)
        return;
    const SpriteAnim& a = m_anims[anim];
    if (k < 0 || k >= a.count)
        return;
    const SpriteAnimFrame& af = m_animFrames[a.first + k];
    // The offset gets the same scale as the pieces. Recursion is off, so nested frames are left
    // out, and both corners are snapped to whole units.
    DrawFrame(x + af.x * m_scale * scaleX, y + af.y * m_scale * scaleY, af.frame, 0.0f, 0, false, true, true);
}

void CSprite::PutModuleQuad(int module, float x0, float y0, float x1, float y1, int texFlags, const uint8_t color[4],
                            float pivotX, float pivotY, float angle)
{
    // Comes before the library is asked for, so measuring also works outside 2D mode. The box
    // takes the unrotated rectangle; the angle doesn't enter.
    if (m_measureMode)
    {
        GrowMeasure(x0, y0, x1, y1);
        return;
    }
    CLib2D* lib = CLib2D::GetInstance();
    if (!lib || !lib->Is2DMode())
        return;
    CLib2D::TQuad q;
    // For DrawQuadCorners w and h carry the right and bottom edges, not a size as in
    // DrawModuleArc.
    q.x = x0, q.y = y0, q.w = x1, q.h = y1;
    float uv[4];
    ModuleTexCoords(m_modules[module], texFlags, uv);
    q.tu0 = uv[0], q.tv0 = uv[1], q.tu1 = uv[2], q.tv1 = uv[3];
    memcpy(q.color, color, 4);
    BindForDraw();
    lib->DrawQuadCorners(pivotX, pivotY, q, angle, m_useTransform ? &m_transform : nullptr);
}

void CSprite::DrawModuleInRect(int module, float left, float top, float right, float bottom, float pivotX,
                               float pivotY, float angle, int flags)
{
    static bool once = false;
    if (!CheckModule(module, &once))
        return;
    // Snapping can bring both edges to one value: 10.2 and 10.8 both become 10, and the quad then
    // covers 10 to 11. Measuring keeps the true, empty extent.
    if (!m_measureMode)
    {
        // A rectangle of no width or height still draws one unit.
        if (right == left)
            right = left + 1.0f;
        if (bottom == top)
            bottom = top + 1.0f;
    }
    uint8_t color[4];
    QuadColor(color);
    PutModuleQuad(module, left, top, right, bottom, flags, color, pivotX, pivotY, angle);
}

void CSprite::DrawModuleEx(float x, float y, int module, float pivotX, float pivotY, float angle, int flags,
                           float width, float height)
{
    static bool once = false;
    if (!CheckModule(module, &once))
        return;
    const SpriteModule& m = m_modules[module];
    const float s = m_scale;
    // Measuring counts the natural size, whatever size is asked for.
    if (width <= 0.0f || m_measureMode)
        width = m.width;
    if (height <= 0.0f || m_measureMode)
        height = m.height;
    uint8_t color[4];
    QuadColor(color);
    PutModuleQuad(module, x, y, x + width * s * scaleX, y + height * s * scaleY, flags, color, pivotX, pivotY, angle);
}

void CSprite::DrawModuleCentered(int module, float x, float y, float angle)
{
    const SpriteModule* m = ModuleAt(module);
    // A bad index gives size 0 here and is then reported by DrawModuleEx.
    const float w = m ? m->width * m_scale * scaleX : 0.0f, h = m ? m->height * m_scale * scaleY : 0.0f;
    DrawModuleEx(x - w * 0.5f, y - h * 0.5f, module, x, y, angle, 0, 0, 0);
}

void CSprite::DrawModuleArc(int module, float x, float y, float start, float end)
{
    static bool once = false;
    if (!CheckModule(module, &once))
        return;
    const SpriteModule& m = m_modules[module];
    CLib2D::TQuad q;
    q.x = x, q.y = y, q.w = m.width * m_scale * scaleX, q.h = m.height * m_scale * scaleY;
    if (m_measureMode)
    {
        // Counts the module's full rectangle, however small the slice.
        GrowMeasure(x, y, x + q.w, y + q.h);
        return;
    }
    CLib2D* lib = CLib2D::GetInstance();
    if (!lib || !lib->Is2DMode())
        return;
    float uv[4];
    ModuleTexCoords(m, 0, uv);
    q.tu0 = uv[0], q.tv0 = uv[1], q.tu1 = uv[2], q.tv1 = uv[3];
    // Takes the plain colour; the tint is not applied, unlike in the other 2D draws.
    memcpy(q.color, m_color, 4);
    BindForDraw();
    lib->DrawPieSlice(start, end, q);
}

// Width and height are final screen sizes: neither m_scale nor scaleX and scaleY is applied.
// Nothing is added to a running measurement.
void CSprite::DrawModuleQuarterTurn(int module, int x, int y, int width, int height, int flags)
{
    static bool once = false;
    if (!CheckModule(module, &once) || m_measureMode)
        return;
    CLib2D* lib = CLib2D::GetInstance();
    if (!lib || !lib->Is2DMode())
        return;
    CLib2D::TQuad q;
    q.x = static_cast<float>(x), q.y = static_cast<float>(y), q.w = static_cast<float>(width);
    q.h = static_cast<float>(height);
    float uv[4];
    ModuleTexCoords(m_modules[module], 0, uv);
    q.tu0 = uv[0], q.tv0 = uv[1], q.tu1 = uv[2], q.tv1 = uv[3];
    QuadColor(q.color);
    BindForDraw();
    constexpr float kQuarter = 1.5707963f;
    // Tested first, so it wins when both bits are set. The quad is moved up by its height, then
    // turned a quarter about (x, y).
    if (flags & 4)
    {
        q.y -= static_cast<float>(height);
        lib->DrawQuad(static_cast<float>(x), static_cast<float>(y), q, kQuarter, nullptr);
    }
    else if (flags & 8)
    {
        lib->DrawQuad(static_cast<float>(x + width), static_cast<float>(y + width), q, 3.0f * kQuarter, nullptr);
    }
    else
    {
        // At angle 0 the pivot has no influence.
        lib->DrawQuad(0.0f, 0.0f, q, 0.0f, nullptr);
    }
}

// Works without 2D mode. Position, size and axes are passed on unscaled, and neither colour nor
// tint takes part.
void CSprite::DrawModuleInWorld(const float position[3], int module, const float size[2], const float axisA[3],
                                const float axisB[3])
{
    static bool once = false;
    CLib2D* lib = CLib2D::GetInstance();
    if (!CheckModule(module, &once) || !lib)
        return;
    float uv[4];
    ModuleTexCoords(m_modules[module], 0, uv);
    // The vertical coordinate runs the other way for world quads, so 0.25 becomes 0.75.
    const float rect[4] = {uv[0], 1.0f - uv[1], uv[2], 1.0f - uv[3]};
    BindForDraw();
    // World quads are drawn at once, outside the 2D batch: the texture goes straight to the device.
    if (Graphics* device = Graphics::GetInstance())
        device->SetPendingTexture(0, m_texture);
    lib->DrawQuad3D(size[0], size[1], position, rect, axisA, axisB);
}

// ---- measuring -----------------------------------------------------------------------------------------

void CSprite::BeginMeasure()
{
    m_measureMode = true;
    // The box starts inside out, so the first rectangle sets all four sides. This holds for
    // coordinates between -10000 and 10000.
    m_measureBox[0] = m_measureBox[1] = 10000.0f;
    m_measureBox[2] = m_measureBox[3] = -10000.0f;
}

void CSprite::EndMeasureF(float* w, float* h)
{
    m_measureMode = false;
    float mw = m_measureBox[2] - m_measureBox[0];
    float mh = m_measureBox[3] - m_measureBox[1];
    // If nothing was drawn the box is still inside out and both sizes become 0. A box without
    // width also reports no height, whereas one without height keeps its width.
    if (m_measureBox[0] >= m_measureBox[2] || mh < 0.0f)
        mw = mh = 0.0f;
    if (w)
        *w = mw;
    if (h)
        *h = mh;
}

void CSprite::EndMeasure(int* w, int* h)
{
    float fw, fh;
    EndMeasureF(&fw, &fh);
    if (w)
        *w = static_cast<int>(fw);
    if (h)
        *h = static_cast<int>(fh);
}

void CSprite::MeasureFrame(float x, float y, int frame, bool recurse, bool snap, float* w, float* h, float* left,
                           float* top)
{
    // Saves the state of a measurement already under way, so a frame can be measured between
    // BeginMeasure and EndMeasure without disturbing the outer box.
    const bool outerMode = m_measureMode;
    float outerBox[4];
    memcpy(outerBox, m_measureBox, sizeof(outerBox));
    BeginMeasure();
    DrawFrame(x, y, frame, 0.0f, 0, recurse, snap, snap);
    // Read before the outer box is put back. If nothing was drawn this is the starting value
    // 10000, which GetFrameBounds replaces.
    if (left)
        *left = m_measureBox[0];
    if (top)
        *top = m_measureBox[1];
    EndMeasureF(w, h);
    m_measureMode = outerMode;
    memcpy(m_measureBox, outerBox, sizeof(outerBox));
}

void CSprite::GetFrameSize(int frame, int* w, int* h)
{
    float fw = 0.0f, fh = 0.0f;
    // Includes nested frames and snaps the edges, so the conversions to int lose nothing.
    MeasureFrame(0.0f, 0.0f, frame, true, true, &fw, &fh, nullptr, nullptr);
    *w = static_cast<int>(fw);
    *h = static_cast<int>(fh);
}

void CSprite::GetFrameSizeF(int frame, float* w, float* h) { MeasureFrame(0.0f, 0.0f, frame, true, false, w, h, nullptr, nullptr); }

void CSprite::GetFrameSizeSnapped(int frame, float* w, float* h)
{
    // Leaves nested frames out, as DrawAnimFrame does.
    MeasureFrame(0.0f, 0.0f, frame, false, true, w, h, nullptr, nullptr);
}

void CSprite::GetFrameBounds(float x, float y, int frame, int* left, int* top, int* w, int* h)
{
    float fw = 0.0f, fh = 0.0f, minX = 0.0f, minY = 0.0f;
    MeasureFrame(x, y, frame, true, true, &fw, &fh, &minX, &minY);
    *w = static_cast<int>(fw);
    *h = static_cast<int>(fh);
    *left = *w > 0 ? static_cast<int>(minX) : static_cast<int>(x);
    *top = *w > 0 ? static_cast<int>(minY) : static_cast<int>(y);
}

// ---- the animation player ------------------------------------------------------------------------------

void SpriteAnimPlayer::Play(int anim, bool looping)
{
    // Starts from the first frame even when the same animation is already set.
    animation = anim;
    frame = 0;
    elapsed = 0.0f;
    loop = looping;
}

int SpriteAnimPlayer::GetFrameDuration(int anim, int k)
{
    // The sprite is looked up by its id on each use, so the player holds no pointer that could
    // outlive it.
    CSprite* sprite = GetSprite(spriteId, false, false);
    return sprite ? sprite->GetAnimFrameDuration(anim, k) : 0;
}

void SpriteAnimPlayer::Update(float dt)
{
    if (!playing)
        return;
    elapsed += dt;
    CSprite* sprite = GetSprite(spriteId, false, false);
    const int count = sprite ? sprite->GetAnimFrameCount(animation) : 0;
    if (count <= 0)
        return;
    // With duration 3 and tickLength 0.1 the frame lasts 0.3 in the unit of dt. A duration of 0
    // moves on at each update.
    if (elapsed >= static_cast<float>(GetFrameDuration(animation, frame)) * tickLength)
    {
        // Time beyond the frame's end is dropped, so one update advances by at most one frame,
        // however large dt is.
        elapsed = 0.0f;
        if (++frame >= count)
        {
            if (loop)
                frame = 0;
            else
            {
                // Stays on the last frame, so Draw goes on showing it after the animation has
                // ended.
                frame = count - 1;
                playing = false;
            }
        }
    }
}

void SpriteAnimPlayer::Draw(float x, float y)
{
    // DrawAnimFrame checks both indices, so an animation the sprite doesn't have draws nothing.
    if (CSprite* sprite = GetSprite(spriteId, false, false))
        sprite->DrawAnimFrame(animation, frame, x, y);
}
