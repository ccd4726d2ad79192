// CSprite: questions about frames, pieces and modules. Sizes and offsets come back times the sprite scale,
// truncated; a frame, piece or module outside the tables answers -1, null or false.
#include "SDK/sprite/Sprite.h"

#include "SDK/utils/Debug.h"

#include <cmath>
#include <cstring>

namespace
{
// The cast cuts towards zero, so 3 at scale 0.5 gives 1 and -3 gives -1, not -2.
int SpriteScaled(float v, float s) { return static_cast<int>(v * s); }
}

// A missing frame counts 0 pieces, so the loops below that run to this count simply do not start.
int CSprite::GetFrameModuleCount(int frame) const
{
    const SpriteFrame* f = FrameAt(frame);
    return f ? f->count : 0;
}

// For a nested piece the number returned is a frame index; GetFrameModuleSubframe tells the two
// kinds apart.
int CSprite::GetFrameModuleIndex(int frame, int k) const
{
    const SpriteFrameModule* p = PieceAt(frame, k);
    return p ? p->module : -1;
}

// The result is true in every case; a bad index shows only through the asserts.
bool CSprite::CheckFrameModuleIndex(int frame, int k) const
{
    KV_ASSERT_MSG(frame < m_header.numFrames, "Expression: frame < m_header.numFrames");
    // FrameAt is asked first so that m_frames is not indexed with a frame outside the table.
    KV_ASSERT_MSG(!FrameAt(frame) || k < m_frames[frame].count, "Expression: index < m_frames[frame].count");
    return true;
}

int CSprite::GetFrameModuleIndexChecked(int frame, int k) const
{
    CheckFrameModuleIndex(frame, k);
    return GetFrameModuleIndex(frame, k);
}

int CSprite::GetFrameModuleSubframe(int frame, int k) const
{
    const SpriteFrameModule* p = PieceAt(frame, k);
    return (p && (p->flags & SPRITE_NESTED_FRAME)) ? p->module : -1;
}

// 0 stands both for a missing piece and for one without flags.
int CSprite::GetFrameModuleFlags(int frame, int k) const
{
    const SpriteFrameModule* p = PieceAt(frame, k);
    return p ? p->flags : 0;
}

int CSprite::GetFrameModuleX(int frame, int k) const
{
    const SpriteFrameModule* p = PieceAt(frame, k);
    return p ? SpriteScaled(p->x, m_scale) : 0;
}

int CSprite::GetFrameModuleY(int frame, int k) const
{
    const SpriteFrameModule* p = PieceAt(frame, k);
    return p ? SpriteScaled(p->y, m_scale) : 0;
}

void CSprite::GetFrameModuleOffset(int frame, int k, int* x, int* y) const
{
    *x = GetFrameModuleX(frame, k);
    *y = GetFrameModuleY(frame, k);
}

// A nested piece answers 0 because its number is a frame index and must not be looked up in
// m_modules; GetFrameModuleRect gives its size. A positive override wins over the module: override
// 0, module width 40 and scale 0.5 give 20.
int CSprite::GetFrameModuleWidth(int frame, int k) const
{
    const SpriteFrameModule* p = PieceAt(frame, k);
    if (!p || (p->flags & SPRITE_NESTED_FRAME))
        return 0;
    return SpriteScaled(p->width > 0 ? p->width : m_modules[p->module].width, m_scale);
}

int CSprite::GetFrameModuleHeight(int frame, int k) const
{
    const SpriteFrameModule* p = PieceAt(frame, k);
    if (!p || (p->flags & SPRITE_NESTED_FRAME))
        return 0;
    return SpriteScaled(p->height > 0 ? p->height : m_modules[p->module].height, m_scale);
}

// The pointer leads into the sprite's own name pool, so the caller must not free it or keep it
// longer than that pool.
const char* CSprite::GetFrameModuleName(int frame, int k) const
{
    const SpriteFrameModule* p = PieceAt(frame, k);
    return (p && p->name >= 0 && m_namePool) ? m_namePool + p->name : nullptr;
}

int CSprite::GetModuleX(int module) const
{
    const SpriteModule* m = ModuleAt(module);
    return m ? SpriteScaled(m->x, m_scale) : 0;
}

int CSprite::GetModuleY(int module) const
{
    const SpriteModule* m = ModuleAt(module);
    return m ? SpriteScaled(m->y, m_scale) : 0;
}

int CSprite::GetModuleWidth(int module) const
{
    const SpriteModule* m = ModuleAt(module);
    return m ? SpriteScaled(m->width, m_scale) : 0;
}

int CSprite::GetModuleHeight(int module) const
{
    const SpriteModule* m = ModuleAt(module);
    return m ? SpriteScaled(m->height, m_scale) : 0;
}

// Returns the first match. Nested pieces are passed over since their frame index could equal the
// module number by chance.
int CSprite::FindFrameModuleByModule(int frame, int module) const
{
    for (int k = 0; k < GetFrameModuleCount(frame); ++k)
    {
        const SpriteFrameModule* p = PieceAt(frame, k);
        if (!(p->flags & SPRITE_NESTED_FRAME) && p->module == module)
            return k;
    }
    return -1;
}

// -1 means not found, but it is also a possible offset, for example x = -1 at scale 1. Where that
// matters, ask FindFrameModuleByModule first.
int CSprite::GetFrameModuleXByModule(int frame, int module) const
{
    const int k = FindFrameModuleByModule(frame, module);
    return k < 0 ? -1 : GetFrameModuleX(frame, k);
}

int CSprite::GetFrameModuleYByModule(int frame, int module) const
{
    const int k = FindFrameModuleByModule(frame, module);
    return k < 0 ? -1 : GetFrameModuleY(frame, k);
}

int CSprite::GetFrameModuleWidthByModule(int frame, int module) const
{
    const int k = FindFrameModuleByModule(frame, module);
    return k < 0 ? -1 : GetFrameModuleWidth(frame, k);
}

int CSprite::GetFrameModuleHeightByModule(int frame, int module) const
{
    const int k = FindFrameModuleByModule(frame, module);
    return k < 0 ? -1 : GetFrameModuleHeight(frame, k);
}

int CSprite::FindFrameModuleByName(int frame, const char* name) const
{
    if (!name)
        return -1;
    // Runs backwards, so of several pieces with the same name the last one wins, while the search
    // by module takes the first.
    for (int k = GetFrameModuleCount(frame) - 1; k >= 0; --k)
    {
        const char* n = GetFrameModuleName(frame, k);
        if (n && strcmp(n, name) == 0)
            return k;
    }
    return -1;
}

// Gives the piece's module number (a frame index if nested), not its position k in the frame.
int CSprite::GetFrameModuleIndexByName(int frame, const char* name) const
{
    const int k = FindFrameModuleByName(frame, name);
    return k < 0 ? -1 : GetFrameModuleIndex(frame, k);
}

// The caller owns the returned array and must delete it. It is empty, not null, when name is null
// or nothing matches, and lists the pieces in ascending order.
Array<int>* CSprite::FindFrameModulesByName(int frame, const char* name) const
{
    Array<int>* found = new Array<int>();
    for (int k = 0; name && k < GetFrameModuleCount(frame); ++k)
    {
        const char* n = GetFrameModuleName(frame, k);
        if (n && strcmp(n, name) == 0)
            found->Add(k);
    }
    return found;
}

// The rectangle is relative to the frame origin. The piece's own rotation is not taken into
// account.
bool CSprite::GetFrameModuleRect(int frame, int k, Rect* out)
{
    const SpriteFrameModule* p = PieceAt(frame, k);
    if (!p || !out)
        return false;
    out->x = SpriteScaled(p->x, m_scale);
    out->y = SpriteScaled(p->y, m_scale);
    if (p->flags & SPRITE_NESTED_FRAME)
        GetFrameSize(p->module, &out->w, &out->h);
    else
    {
        out->w = GetFrameModuleWidth(frame, k);
        out->h = GetFrameModuleHeight(frame, k);
    }
    return true;
}

bool CSprite::GetFrameModuleRectByName(int frame, const char* name, Rect* out)
{
    const int k = FindFrameModuleByName(frame, name);
    return k >= 0 && GetFrameModuleRect(frame, k, out);
}

// The corner comes from the module's place in the texture, but the size is the piece's and follows
// its overrides. Everything is multiplied by the sprite scale, so these are not raw texture
// pixels.
bool CSprite::GetFrameModuleAtlasRect(int frame, int k, Rect* out) const
{
    const SpriteFrameModule* p = PieceAt(frame, k);
    if (!p || !out || (p->flags & SPRITE_NESTED_FRAME))
        return false;
    out->x = GetModuleX(p->module);
    out->y = GetModuleY(p->module);
    out->w = GetFrameModuleWidth(frame, k);
    out->h = GetFrameModuleHeight(frame, k);
    return true;
}

// lastK is included, and pieces that do not exist are skipped. Pieces at x 10 with width 20 and at
// x -5 with width 10 give x = -5 and w = 30 - (-5) = 35.
bool CSprite::GetFrameModulesBounds(int frame, int firstK, int lastK, Rect* out)
{
    // The limits start inside out, so the first rectangle replaces them; if none is found, minX
    // stays above maxX and the answer is false.
    int minX = 100000, minY = 100000, maxX = -100000, maxY = -100000;
    Rect r;
    for (int k = firstK; k <= lastK; ++k)
    {
        if (!GetFrameModuleRect(frame, k, &r))
            continue;
        minX = r.x < minX ? r.x : minX;
        minY = r.y < minY ? r.y : minY;
        maxX = r.x + r.w > maxX ? r.x + r.w : maxX;
        maxY = r.y + r.h > maxY ? r.y + r.h : maxY;
    }
    if (!out || minX > maxX)
        return false;
    *out = Rect{minX, minY, maxX - minX, maxY - minY};
    return true;
}

void CSprite::GetFrameMinOffset(int frame, float* x, float* y) const
{
    // The start value is also a ceiling: a frame without pieces, or with every offset above 1000,
    // answers 1000 times the scale. The result is not truncated, and a nested piece counts by its
    // own offset, not by its contents.
    float mx = 1000.0f, my = 1000.0f;
    for (int k = 0; k < GetFrameModuleCount(frame); ++k)
    {
        const SpriteFrameModule* p = PieceAt(frame, k);
        mx = p->x < mx ? p->x : mx;
        my = p->y < my ? p->y : my;
    }
    *x = mx * m_scale;
    *y = my * m_scale;
}

// The point is relative to the frame origin, in units that include scaleX and scaleY. The module's
// own size is tested, not an override, and the edges count as hits. Piece x 10, module width 20,
// m_scale 0.5 and scaleX 2 cover 10 to 30. A negative scaleX puts right before left, so nothing is
// hit.
bool CSprite::HitTestFrame(int frame, float x, float y) const
{
    for (int k = 0; k < GetFrameModuleCount(frame); ++k)
    {
        const SpriteFrameModule* p = PieceAt(frame, k);
        if (p->flags & SPRITE_NESTED_FRAME)
            continue;
        const SpriteModule& m = m_modules[p->module];
        const float left = p->x * m_scale * scaleX, top = p->y * m_scale * scaleY;
        const float right = left + m.width * m_scale * scaleX, bottom = top + m.height * m_scale * scaleY;
        if (x >= left && x <= right && y >= top && y <= bottom)
            return true;
    }
    return false;
}

bool CSprite::GetModuleUV(int module, float* u0, float* v0, float* u1, float* v1, float* aspect) const
{
    const SpriteModule* m = ModuleAt(module);
    // On false the outputs are left untouched, so the caller must look at the result before using
    // them.
    if (!m)
        return false;
    float uv[4];
    ModuleTexCoords(*m, 0, uv);
    *u0 = uv[0], *v0 = uv[1], *u1 = uv[2], *v1 = uv[3];
    *aspect = m->height != 0 ? static_cast<float>(m->width) / static_cast<float>(m->height) : 1.0f;
    return true;
}

// The first piece that is not nested stands for the whole frame; a frame made only of nested
// pieces answers false.
bool CSprite::GetFrameUV(int frame, float* u0, float* v0, float* u1, float* v1, float* aspect) const
{
    for (int k = 0; k < GetFrameModuleCount(frame); ++k)
    {
        const SpriteFrameModule* p = PieceAt(frame, k);
        if (!(p->flags & SPRITE_NESTED_FRAME))
            return GetModuleUV(p->module, u0, v0, u1, v1, aspect);
    }
    return false;
}

int CSprite::GetAnimFrameCount(int anim) const
{
    return (anim >= 0 && anim < m_header.numAnims && m_anims) ? m_anims[anim].count : 0;
}

int CSprite::GetAnimFrameDuration(int anim, int k) const
{
    // This also rejects a bad anim, whose count is 0, before m_anims is indexed.
    if (k < 0 || k >= GetAnimFrameCount(anim))
        return 0;
    return m_animFrames[m_anims[anim].first + k].duration;
}

bool CSprite::GetAnimUV(float fraction, int anim, float* u0, float* v0, float* u1, float* v1, float* aspect) const
{
    const int count = GetAnimFrameCount(anim);
    if (count <= 0)
        return false;
    // Every frame gets an equal share of 0..1 whatever its duration. With 4 frames, 0.5 picks
    // frame 2, and 1.0 gives 4, which the next line brings back to 3.
    int k = static_cast<int>(static_cast<float>(count) * fraction);
    k = k < 0 ? 0 : (k >= count ? count - 1 : k);
    return GetFrameUV(m_animFrames[m_anims[anim].first + k].frame, u0, v0, u1, v1, aspect);
}
