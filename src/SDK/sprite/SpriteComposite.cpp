// CSprite: shapes built from pieces of a sheet at any size: nine-piece frames (stretched or tiled), panels
// of nine whole frames, three-piece bars and rows of frames, connectors. A nine-piece frame's first nine
// pieces are top-left, top, top-right, left, centre, right, bottom-left, bottom, bottom-right.
// A tile size of zero (an empty module) draws nothing for that span: there is nothing to divide by.
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"

#include "SDK/utils/Debug.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace
{
// DrawNineSliceTiled uses this frame and no other, so a sheet with fewer than 173 frames, or with
// fewer than nine pieces in this one, gets no panel from it.
constexpr int kNineSliceFrame = 172;
// A span is split into at most this many tiles (a tiny tile over a huge span is a data error).
constexpr int kMaxTiles = 4096;

// These values index the pieces of a nine-piece frame as well as the frame and size arrays of a
// nine-frame set, so their order is part of the data layout and cannot be changed here alone.
enum NinePiece
{
    NINE_TL = 0, NINE_T, NINE_TR, NINE_L, NINE_C, NINE_R, NINE_BL, NINE_B, NINE_BR,
};

// n = ceil(length / tile), 0 when either is not positive or the count is absurd.
int CompositeTileCount(float length, float tile)
{
    // Written as negated comparisons so that a NaN size is refused along with zero and negative
    // ones.
    if (!(tile > 0.0f) || !(length > 0.0f))
        return 0;
    // Length 100 with tile 30 gives ceil(3.33) = 4. The limit is tested while the count is still a
    // float, so a huge or infinite quotient never reaches the cast to int. An absurd count yields
    // 0 tiles, not a capped number.
    const float n = std::ceil(length / tile);
    return n > kMaxTiles ? 0 : static_cast<int>(n);
}

// A silent test, unlike CheckFrame: the composites accept -1 for a piece the caller leaves out,
// and that must not be reported as a range error.
bool CompositeHasFrame(const CSprite& s, int frame) { return frame >= 0 && frame < s.GetFrameCount(); }

// A whole frame at (x, y) as the composites draw it; nothing for an omitted (-1) or missing frame.
void CompositeDrawAt(CSprite& s, int frame, float x, float y)
{
    if (CompositeHasFrame(s, frame))
        s.DrawFrame(x, y, frame, 0.0f, 0, false, true, true);
}

// Restores one scale attribute when the bar is done.
struct ScaleGuard
{
    // The bars also read saved as the base for their scale sums, because the field itself changes
    // from tile to tile.
    float* field;
    float saved;
    explicit ScaleGuard(float* f) : field(f), saved(*f) {}
    ~ScaleGuard() { *field = saved; }
};
} // namespace

// Corners keep their own size and piece offsets, while the four edges and the centre are each one
// quad stretched over what is left between them. Piece offsets move the corners only; the edges
// are laid out from the corner sizes.
void CSprite::DrawFrameStretched(int frame, int x, int y, int width, int height)
{
    // Each composite keeps its own flag, handed to the range check, so a bad frame in one does not
    // use up the report of another.
    static bool once = false;
    if (!CheckFrame(frame, &once) || m_frames[frame].count < 9)
        return;
    const float s = m_scale;
    const SpriteFrameModule* p = &m_frameModules[m_frames[frame].first];
    for (int i = 0; i < 9; ++i)
        if (p[i].flags & SPRITE_NESTED_FRAME)
            return; // a nested piece has no module to stretch
    float cw[9], ch[9];
    for (int i = 0; i < 9; ++i)
    {
        // The module number is used without a check of its own, which relies on the tables having
        // been validated at load. Only pieces without the nested flag get here.
        const SpriteModule& m = m_modules[p[i].module];
        cw[i] = m.width * s * scaleX;
        ch[i] = m.height * s * scaleY;
        // A quarter turn exchanges the sides of the cell. The swap comes after scaling, so each
        // side keeps the factor of its original axis. Only the exact values 90 and 270 count.
        if (p[i].rotation == 90.0f || p[i].rotation == 270.0f)
            std::swap(cw[i], ch[i]);
    }
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float fw = static_cast<float>(width), fh = static_cast<float>(height);
    auto corner = [&](int i, float cx, float cy) {
        DrawModuleEx(cx, cy, p[i].module, fx, fy, 0.0f, p[i].flags, 0.0f, 0.0f);
    };
    // Right and bottom corners subtract their own size so that they end on the far edge: x 10,
    // width 200 and a top-right piece 16 wide with no offset put it at 194, ending at 210.
    corner(NINE_TL, fx + p[NINE_TL].x * s * scaleX, fy + p[NINE_TL].y * s * scaleY);
    corner(NINE_TR, fx + fw + p[NINE_TR].x * s * scaleX - cw[NINE_TR], fy + p[NINE_TR].y * s * scaleY);
    corner(NINE_BL, fx + p[NINE_BL].x * s * scaleX, fy + fh + p[NINE_BL].y * s * scaleY - ch[NINE_BL]);
    corner(NINE_BR, fx + fw + p[NINE_BR].x * s * scaleX - cw[NINE_BR], fy + fh + p[NINE_BR].y * s * scaleY - ch[NINE_BR]);

    // Edges and centre: one stretched quad each in the colour attribute, mirrored by their own flags.
    auto stretched = [&](int i, float qx, float qy, float qw, float qh, bool mirror) {
        PutModuleQuad(p[i].module, qx, qy, qx + qw, qy + qh, mirror ? p[i].flags : 0, m_color, 0.0f, 0.0f, 0.0f);
    };
    // The top and bottom edges take their height from the left corner of their row, the side edges
    // their width from the top corner of their column. With width 200 and corners 16 wide, the top
    // edge is 168 wide and starts at x + 16.
    stretched(NINE_T, fx + cw[NINE_TL], fy, fw - cw[NINE_TL] - cw[NINE_TR], ch[NINE_TL], true);
    stretched(NINE_B, fx + cw[NINE_BL], fy + fh - ch[NINE_BL], fw - cw[NINE_BL] - cw[NINE_BR], ch[NINE_BL], true);
    stretched(NINE_L, fx, fy + ch[NINE_TL], cw[NINE_TL], fh - ch[NINE_TL] - ch[NINE_BL], true);
    stretched(NINE_R, fx + fw - cw[NINE_TR], fy + ch[NINE_TR], cw[NINE_TR], fh - ch[NINE_TR] - ch[NINE_BR], true);
    stretched(NINE_C, fx + cw[NINE_TL], fy + ch[NINE_TL], fw - cw[NINE_TL] - cw[NINE_TR], fh - ch[NINE_TL] - ch[NINE_BL],
              false);
}

// Unlike DrawFrameStretched, this repeats the edge and centre modules, shrinking the tiles
// slightly so that a whole number of them fills each span. Piece offsets and rotations are not
// used here; only module sizes and flags matter.
void CSprite::DrawNineSliceTiled(int x, int y, int width, int height)
{
    static bool once = false;
    if (!CheckFrame(kNineSliceFrame, &once) || m_frames[kNineSliceFrame].count < 9)
        return;
    const SpriteFrameModule* p = &m_frameModules[m_frames[kNineSliceFrame].first];
    for (int i = 0; i < 9; ++i)
        if (p[i].flags & SPRITE_NESTED_FRAME)
            return;
    const float s = m_scale;
    auto mw = [&](int i) { return m_modules[p[i].module].width * s * scaleX; };
    auto mh = [&](int i) { return m_modules[p[i].module].height * s * scaleY; };
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float fw = static_cast<float>(width), fh = static_cast<float>(height);
    // Two opposite corners set all four margins, so the top-right and bottom-left modules are
    // fitted to rectangles made from these sizes whatever their own are.
    const float leftW = mw(NINE_TL), topH = mh(NINE_TL), rightW = mw(NINE_BR), bottomH = mh(NINE_BR);
    DrawModuleInRect(p[NINE_TL].module, fx, fy, fx + leftW, fy + topH, fx, fy, 0.0f, p[NINE_TL].flags);
    DrawModuleInRect(p[NINE_TR].module, fx + fw - rightW, fy, fx + fw, fy + topH, fx, fy, 0.0f, p[NINE_TR].flags);
    DrawModuleInRect(p[NINE_BL].module, fx, fy + fh - bottomH, fx + leftW, fy + fh, fx, fy, 0.0f, p[NINE_BL].flags);
    DrawModuleInRect(p[NINE_BR].module, fx + fw - rightW, fy + fh - bottomH, fx + fw, fy + fh, fx, fy, 0.0f,
                     p[NINE_BR].flags);

    uint8_t color[4];
    QuadColor(color);
    auto tile = [&](int i, float x0, float y0, float x1, float y1) {
        PutModuleQuad(p[i].module, x0, y0, x1, y1, p[i].flags, color, 0.0f, 0.0f, 0.0f);
    };
    // Tile i of n covers floor(p + i L / n) .. floor(p + (i + 1) L / n).
    auto span = [&](float start, float length, float tileSize, auto&& drawTile) {
        // Start 0, length 10 and tile 4 give n = 3 with edges at 0, 3, 6 and 10. Neighbours
        // compute their shared edge from the same expression, so rounding leaves neither gap nor
        // overlap between them, and the tiles may differ by one unit.
        const int n = CompositeTileCount(length, tileSize);
        for (int i = 0; i < n; ++i)
            drawTile(std::floor(start + i * length / n), std::floor(start + (i + 1) * length / n));
    };
    // When the corners already fill the panel these are zero or negative, the tile count becomes 0
    // and the spans draw nothing.
    const float innerW = fw - leftW - rightW, innerH = fh - topH - bottomH;
    span(fx + leftW, innerW, mw(NINE_T), [&](float a, float b) { tile(NINE_T, a, fy, b, fy + topH); });
    span(fx + leftW, innerW, mw(NINE_B), [&](float a, float b) { tile(NINE_B, a, fy + fh - bottomH, b, fy + fh); });
    span(fy + topH, innerH, mh(NINE_L), [&](float a, float b) { tile(NINE_L, fx, a, fx + leftW, b); });
    span(fy + topH, innerH, mh(NINE_R), [&](float a, float b) { tile(NINE_R, fx + fw - rightW, a, fx + fw, b); });
    // The centre's tile size is cut to whole units before counting, so 12.8 counts as 12, and a
    // centre smaller than one unit is not drawn at all.
    const float centreH = static_cast<float>(static_cast<int>(mh(NINE_C)));
    const float centreW = static_cast<float>(static_cast<int>(mw(NINE_C)));
    // The outer span yields the rows and the inner one fills each row with columns.
    span(fy + topH, innerH, centreH, [&](float r0, float r1) {
        span(fx + leftW, innerW, centreW, [&](float a, float b) { tile(NINE_C, a, r0, b, r1); });
    });
}

namespace
{
// Frame sizes of a nine-frame set and how many top and left tiles cover the asked size.
struct Tiled9
{
    int w[9] = {}, h[9] = {};
    int nt = 0, nl = 0;
    // Both the size query and the drawing go through this constructor, which keeps the reported
    // size equal to the drawn layout. Missing frames keep size 0; a missing top or left frame
    // therefore gives no tiles in its direction.
    Tiled9(CSprite& s, const int f[9], int width, int height)
    {
        for (int i = 0; i < 9; ++i)
            if (CompositeHasFrame(s, f[i]))
                s.GetFrameSize(f[i], &w[i], &h[i]);
        nt = CompositeTileCount(static_cast<float>(width - w[NINE_TL] - w[NINE_TR]), static_cast<float>(w[NINE_T]));
        nl = CompositeTileCount(static_cast<float>(height - h[NINE_TL] - h[NINE_BL]), static_cast<float>(h[NINE_L]));
    }
};
} // namespace

// Frames are not stretched, so the result can exceed the request: width 100 with corners 10 wide
// and a top frame of 30 leaves 80 to cover, takes 3 tiles and reports 110. If the corners alone
// are wider than the request, their sum is returned.
void CSprite::GetTiled9Size(const int f[9], int width, int height, int* outW, int* outH)
{
    const Tiled9 t(*this, f, width, height);
    const int(&w)[9] = t.w;
    const int(&h)[9] = t.h;
    const int nt = t.nt, nl = t.nl;
    *outW = w[NINE_TL] + w[NINE_TR] + nt * w[NINE_T];
    *outH = h[NINE_TL] + h[NINE_BL] + nl * h[NINE_L];
}

// The set is nine consecutive frames in NinePiece order; numbers past the end of the table count
// as size 0.
void CSprite::GetTiled9Size(int firstFrame, int width, int height, int* outW, int* outH)
{
    int f[9];
    for (int i = 0; i < 9; ++i)
        f[i] = firstFrame + i;
    GetTiled9Size(f, width, height, outW, outH);
}

void CSprite::DrawFrameTiled9(const int f[9], int x, int y, int width, int height)
{
    const Tiled9 t(*this, f, width, height);
    const int(&w)[9] = t.w;
    const int(&h)[9] = t.h;
    const int nt = t.nt, nl = t.nl;
    // The far corners follow the last tile, not the requested width and height, so a panel asked
    // for at 100 that needs 110 is drawn 110 wide.
    const int rightX = x + w[NINE_TL] + nt * w[NINE_T];
    const int bottomY = y + h[NINE_TL] + nl * h[NINE_L];
    auto draw = [&](int frame, int px, int py) {
        CompositeDrawAt(*this, frame, static_cast<float>(px), static_cast<float>(py));
    };
    draw(f[NINE_TL], x, y);
    draw(f[NINE_TR], rightX, y);
    draw(f[NINE_BL], x, bottomY);
    draw(f[NINE_BR], rightX, bottomY);
    for (int i = 0; i < nt; ++i)
    {
        // The bottom row shares the top's step and count, as the right column does the left's, so
        // a set needs matching sizes on opposite sides to join up.
        draw(f[NINE_T], x + w[NINE_TL] + i * w[NINE_T], y);
        draw(f[NINE_B], x + w[NINE_TL] + i * w[NINE_T], bottomY);
    }
    for (int j = 0; j < nl; ++j)
    {
        draw(f[NINE_L], x, y + h[NINE_TL] + j * h[NINE_L]);
        draw(f[NINE_R], rightX, y + h[NINE_TL] + j * h[NINE_L]);
    }
    // The centre is stepped by the top frame's width and the left frame's height, not by its own
    // size. CompositeDrawAt would skip -1 anyway; testing it here saves the whole grid of calls.
    if (f[NINE_C] != -1)
        for (int j = 0; j < nl; ++j)
            for (int i = 0; i < nt; ++i)
                draw(f[NINE_C], x + w[NINE_TL] + i * w[NINE_T], y + h[NINE_TL] + j * h[NINE_L]);
}

// ---- three-piece bars ----------------------------------------------------------------------------------

namespace
{
// The ends are whole units for placement, but the middle stays fractional because the bars divide
// by it to find a scale.
struct BarSizes
{
    int leftW = 0, leftH = 0, rightW = 0, rightH = 0;
    float midW = 0.0f, midH = 0.0f;
};

// End sizes (0 for an omitted end) and the middle's; false after the range report for a bad middle.
bool CompositeBarSizes(CSprite& s, int left, int middle, int right, BarSizes* b, bool* once)
{
    // Only the middle is required. Once the caller's flag is set the report is skipped, but the
    // bar is still refused.
    if (!CompositeHasFrame(s, middle))
    {
        if (!*once && ReportAssert("RANGE ERROR", "0 <= middleFrm < m_header.numFrames", __FILE__, __LINE__, once))
            DebugBreakHere();
        return false;
    }
    if (CompositeHasFrame(s, left))
        s.GetFrameSize(left, &b->leftW, &b->leftH);
    if (CompositeHasFrame(s, right))
        s.GetFrameSize(right, &b->rightW, &b->rightH);
    s.GetFrameSizeF(middle, &b->midW, &b->midH);
    return true;
}
} // namespace

namespace
{
// A bar along x (or y when vertical): the ends at its start and end, the middle stretched into n equal
// tiles of whole units, n = ceil(inner / middle size).
void CompositeTiledBar(CSprite& s, const BarSizes& b, bool vertical, int left, int middle, int right, int x, int y,
                       int length)
{
    // The sizes in b were measured before this point, under the unchanged scale. Only the
    // attribute along the bar is altered, and the guard puts it back on return.
    ScaleGuard guard(vertical ? &s.scaleY : &s.scaleX);
    const int start = vertical ? y : x;
    const int endA = vertical ? b.leftH : b.leftW, endB = vertical ? b.rightH : b.rightW;
    const float mid = vertical ? b.midH : b.midW;
    auto at = [&](int frame, float p) {
        CompositeDrawAt(s, frame, vertical ? static_cast<float>(x) : p, vertical ? p : static_cast<float>(y));
    };
    // The ends go first, while the scale attribute still has the caller's value.
    at(left, static_cast<float>(start));
    at(right, static_cast<float>(start + length - endB));
    const float inner = static_cast<float>(length - endA - endB);
    const int n = CompositeTileCount(inner, mid);
    for (int i = 0; i < n; ++i)
    {
        // Tile edges are floored to whole units, and the scale is then set so that the middle
        // spans exactly that distance. Since mid was measured at the saved scale, the factor is
        // saved * wanted / mid: inner 100 and mid 30 give 4 tiles of 25 at 25/30 of the saved
        // scale. A mid of 0 gives no tiles, so the division is not reached.
        const float t0 = std::floor(i * inner / n + start + endA);
        const float t1 = std::floor((i + 1) * inner / n + start + endA);
        *guard.field = (t1 - t0) * guard.saved / mid;
        at(middle, t0);
    }
}
} // namespace

void CSprite::DrawBarTiled(int left, int middle, int right, int x, int y, int length)
{
    static bool once = false;
    BarSizes b;
    if (CompositeBarSizes(*this, left, middle, right, &b, &once))
        CompositeTiledBar(*this, b, false, left, middle, right, x, y, length);
}

// Here length runs down from y, and the frames' heights take the place of their widths.
void CSprite::DrawBarTiledVertical(int left, int middle, int right, int x, int y, int length)
{
    static bool once = false;
    BarSizes b;
    if (CompositeBarSizes(*this, left, middle, right, &b, &once))
        CompositeTiledBar(*this, b, true, left, middle, right, x, y, length);
}

void CSprite::DrawBarFitted(int left, int middle, int right, int x, int y, int length)
{
    static bool once = false;
    BarSizes b;
    // A middle without width stops the whole bar, ends included, whereas DrawBarStretched would
    // still draw the ends.
    if (!CompositeBarSizes(*this, left, middle, right, &b, &once) || !(b.midW > 0.0f))
        return;
    if (length >= b.leftW + b.rightW)
    {
        DrawBarStretched(left, middle, right, x, y, length); // the ends fit: one stretched middle
        return;
    }
    // Shorter than both ends: they shrink in proportion and no middle is drawn.
    ScaleGuard guard(&scaleX);
    const float fy = static_cast<float>(y);
    const int ends = b.leftW + b.rightW;
    // Ends of 20 and 30 in a length of 25 give k = 0.5: the left covers 10, and the right starts
    // at x + 10 and covers 15. The zero test matters for a negative length with no ends, which
    // also arrives here.
    const float k = ends > 0 ? static_cast<float>(length) / ends : 0.0f;
    scaleX = k * guard.saved;
    CompositeDrawAt(*this, left, static_cast<float>(x), fy);
    CompositeDrawAt(*this, right, x + b.leftW * k, fy);
}

void CSprite::DrawBarStretched(int left, int middle, int right, int x, int y, int length)
{
    static bool once = false;
    BarSizes b;
    if (!CompositeBarSizes(*this, left, middle, right, &b, &once))
        return;
    ScaleGuard guard(&scaleX);
    const float fy = static_cast<float>(y);
    CompositeDrawAt(*this, left, static_cast<float>(x), fy);
    CompositeDrawAt(*this, right, static_cast<float>(x + length - b.rightW), fy);
    const float inner = static_cast<float>(length - b.leftW - b.rightW);
    // With no room between the ends, or a middle of no width, only the ends are drawn.
    if (b.midW > 0.0f && inner > 0.0f)
    {
        // The measured width already includes the saved scale, so an inner length of 100 over a
        // middle of 40 needs 2.5 times the saved value.
        scaleX = inner * guard.saved / b.midW;
        CompositeDrawAt(*this, middle, static_cast<float>(x + b.leftW), fy);
    }
}

// The middle is repeated at its own size with no rescaling, and the right end follows the last
// tile, so the row may run past length. Callers can get the real extent from GetTiledSize, which
// does the same sums.
void CSprite::DrawFrameRowTiled(int left, int middle, int right, int x, int y, int length)
{
    static bool once = false;
    BarSizes b;
    if (!CompositeBarSizes(*this, left, middle, right, &b, &once))
        return;
    // The step is the width cut to whole units. With length 100, ends of 10 and a middle of 30.6,
    // the step is 30, n is 3, and the right end starts at x + 100.
    const int midW = static_cast<int>(b.midW);
    const int n = CompositeTileCount(static_cast<float>(length - b.leftW - b.rightW), static_cast<float>(midW));
    const float fy = static_cast<float>(y);
    CompositeDrawAt(*this, left, static_cast<float>(x), fy);
    for (int i = 0; i < n; ++i)
        CompositeDrawAt(*this, middle, static_cast<float>(x + b.leftW + i * midW), fy);
    CompositeDrawAt(*this, right, static_cast<float>(x + b.leftW + n * midW), fy);
}

// Gives the length DrawFrameRowTiled covers for the same arguments: 30 * 3 + 10 + 10 = 110 in the
// case of length 100. A missing frame counts as 0 without a report, so without a middle the result
// is just the two ends.
int CSprite::GetTiledSize(int left, int middle, int right, int length)
{
    int lw = 0, lh = 0, rw = 0, rh = 0;
    float mw = 0.0f, mh = 0.0f;
    if (FrameAt(left))
        GetFrameSize(left, &lw, &lh);
    if (FrameAt(right))
        GetFrameSize(right, &rw, &rh);
    if (FrameAt(middle))
        GetFrameSizeF(middle, &mw, &mh);
    const int midW = static_cast<int>(mw);
    const int n = CompositeTileCount(static_cast<float>(length - lw - rw), static_cast<float>(midW));
    return midW * n + lw + rw;
}

// Joins two points with straight runs and at most one turn, using six consecutive frames: first,
// first + 1 and first + 5 are turns, first + 2 and first + 3 supply the horizontal and vertical
// line modules, and first + 4 marks both end points.
void CSprite::DrawConnector(int first, int x1, int y1, int x2, int y2, int variant)
{
    static bool once = false;
    // Checking the lowest and highest of the six numbers covers those between them.
    if (!CheckFrame(first, &once) || !FrameAt(first + 5))
        return;
    const SpriteFrameModule* hp = PieceAt(first + 2, 0);
    const SpriteFrameModule* vp = PieceAt(first + 3, 0);
    if (!hp || !vp || (hp->flags & SPRITE_NESTED_FRAME) || (vp->flags & SPRITE_NESTED_FRAME))
        return;
    const SpriteModule& hm = m_modules[hp->module];
    const SpriteModule& vm = m_modules[vp->module];
    const float s = m_scale;
    const float hw = hm.width * s, hh = hm.height * s, vw = vm.width * s, vh = vm.height * s;
    // Segments are single quads in the colour attribute; an empty or reversed span draws nothing.
    auto segment = [&](int module, float qx, float qy, float qw, float qh, bool mirror) {
        if (qw > 0.0f && qh > 0.0f)
            PutModuleQuad(module, qx, qy, qx + qw, qy + qh, mirror ? SPRITE_FLIP_X : 0, m_color, 0.0f, 0.0f, 0.0f);
    };
    // Lines are centred on the coordinate: a module 6 high at y 20 covers 17 to 23.
    auto horizontal = [&](float y, float from, float to, bool mirror) {
        segment(hp->module, from, y - hh / 2.0f, to - from, hh, mirror);
    };
    auto vertical = [&](float x, float from, float to) { segment(vp->module, x - vw / 2.0f, from, vw, to - from, false); };
    auto frameAt = [&](int frame, int px, int py) {
        DrawFrame(static_cast<float>(px), static_cast<float>(py), frame, 0.0f, 0, false, true, true);
    };
    if (x1 > x2 && y1 < y2)
    {
        // Each run stops one line module short of the turn, leaving room for the turn frame. From
        // (100, 20) to (40, 90) with hw 10 and vh 8, the horizontal covers x 50 to 100, the
        // vertical y 28 to 90, and the turn sits at (40, 20).
        horizontal(static_cast<float>(y1), x2 + hw, static_cast<float>(x1), false);
        vertical(static_cast<float>(x2), y1 + vh, static_cast<float>(y2));
        frameAt(first, x2, y1);
    }
    else if (x1 < x2 && y1 < y2)
    {
        // Variant 0 goes across first and then down; any other value goes down first and then
        // across, with the horizontal module mirrored.
        if (variant == 0)
        {
            horizontal(static_cast<float>(y1), static_cast<float>(x1), x2 - hw, false);
            vertical(static_cast<float>(x2), y1 + vh, static_cast<float>(y2));
            frameAt(first + 1, x2, y1);
        }
        else
        {
            horizontal(static_cast<float>(y2), x1 + hw, static_cast<float>(x2), true);
            vertical(static_cast<float>(x1), static_cast<float>(y1), y2 - vh);
            frameAt(first + 5, x1, y2);
        }
    }
    else if (x1 == x2)
    {
        // Ordering the ends lets the points come either way round. Two identical points give an
        // empty span and leave just the end frames.
        vertical(static_cast<float>(x1), static_cast<float>(std::min(y1, y2)), static_cast<float>(std::max(y1, y2)));
    }
    else if (y1 == y2)
    {
        horizontal(static_cast<float>(y1), static_cast<float>(std::min(x1, x2)), static_cast<float>(std::max(x1, x2)),
                   false);
    }
    // The end frames come last so that they lie over the ends of the lines.
    frameAt(first + 4, x1, y1);
    frameAt(first + 4, x2, y2);
}
