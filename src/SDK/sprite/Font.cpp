/*
 * Turns UTF-16 text into drawn or measured sprite frames. Load builds a table from character code
 * to frame, and DrawTextRange walks the text, moving a pen by the advance of each glyph and
 * keeping colours on a small stack. Measuring runs the same walk in measure mode, so alignment,
 * wrapping and FitTextScale work from the layout that is drawn. Shadow and glow are extra passes
 * over the same text. Scale, colour, tint and the glow flag are member state shared by these
 * calls, so the methods that alter them for a pass restore or clear them afterwards.
 */
#include "SDK/sprite/Font.h"

#include "SDK/Strings/StrMgr.h"
#include "SDK/Strings/WString.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/File.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr int kIconBase = 0x2460;
// An inline icon is sized to cover this many times the box of frame 0.
constexpr float kIconScale = 1.5f;
// Shadow offset as a share of the line step, rounded up to whole units: a step of 50 gives 1.25,
// so the shadow moves by 2.
constexpr float kShadowShare = 0.025f;

// Indexed directly by colour codes 1 to 8, so text never selects entry 0.
const uint8_t kColorCodePalette[9][4] = {
    {255, 255, 255, 255}, {255, 255, 255, 255}, {0, 0, 255, 255},   {255, 0, 0, 255},  {0, 128, 0, 255},
    {6, 255, 131, 255},   {255, 0, 255, 255},   {255, 255, 0, 255}, {255, 165, 0, 255},
};

int FontTextLength(const char16_t* text)
{
    int n = 0;
    while (text && text[n])
        ++n;
    return n;
}

int FontLineCount(const char16_t* text)
{
    // Counts separators plus one: null or empty text is one line, and a trailing 0x0A adds an
    // empty last line.
    int lines = 1;
    for (int i = 0; text && text[i]; ++i)
        lines += text[i] == 0x0A ? 1 : 0;
    return lines;
}
// Moves y so that the whole text's block (every line, not only a drawn range) is centred on it or ends at it.
float FontAlignBlockY(const char16_t* text, float y, int flags, float lineHeight, float lineSpacing)
{
    const int lines = FontLineCount(text);
    // There is one gap fewer than lines. Two lines of height 20 with spacing 4 give 44, so y = 100
    // becomes 78 when centred and 56 when bottom aligned. Centring wins if both flags are set.
    const int H = static_cast<int>(lines * lineHeight + (lines - 1) * lineSpacing);
    if (flags & TEXT_CENTER_Y)
        return y - static_cast<float>(H / 2);
    if (flags & TEXT_BOTTOM)
        return y - static_cast<float>(H);
    return y;
}
} // namespace

CFont::CFont() = default;

CFont::~CFont()
{
    // Released with free, so a derived font that fills the map itself must allocate it with
    // malloc.
    free(m_charMap);
    m_charMap = nullptr;
}

bool CFont::Load(File* file)
{
    // The old map goes first, so a load that fails leaves no map pointing at frames of the
    // previous font.
    free(m_charMap);
    m_charMap = nullptr;
    m_charMapLength = 0;
    if (!CSprite::Load(file))
        return false;
    const int frames = m_header.numFrames;
    // The code table follows the sprite data, one entry per frame, so it can be read only after
    // CSprite::Load has set numFrames.
    uint16_t* codes = frames > 0 ? static_cast<uint16_t*>(malloc(sizeof(uint16_t) * static_cast<size_t>(frames))) : nullptr;
    const int bytes = frames * static_cast<int>(sizeof(uint16_t));
    if (frames > 0 && (!codes || file->Read(codes, bytes) != bytes))
    {
        // A font without its character table cannot map text: refused like any short file.
        DebugLog("\nFONT FILE %s: the character table is missing", file->GetName() ? file->GetName() : "");
        free(codes);
        CSprite::FreeData(false);
        return false;
    }
    int highest = -1;
    for (int i = 0; i < frames; ++i)
        highest = codes[i] > highest ? codes[i] : highest;
    // The map reaches just past the highest code: codes 32, 65 and 66 give a length of 67. Without
    // frames it still gets one empty entry, so the map is never null after a successful load and
    // its last entry can be read.
    m_charMapLength = highest + 1 > 0 ? highest + 1 : 1;
    m_charMap = static_cast<uint16_t*>(malloc(sizeof(uint16_t) * static_cast<size_t>(m_charMapLength)));
    if (!m_charMap)
    {
        free(codes);
        m_charMapLength = 0;
        CSprite::FreeData(false);
        return false;
    }
    for (int i = 0; i < m_charMapLength; ++i)
        m_charMap[i] = kNoGlyph;
    // Inverts the table: if frame 1 carries code 65, m_charMap[65] becomes 1. When two frames
    // share a code, the later frame wins.
    for (int i = 0; i < frames; ++i)
        m_charMap[codes[i]] = static_cast<uint16_t>(i);
    free(codes);
    if (m_charMapLength > 32)
        m_charMap[32] = 0; // the space always draws frame 0
    // Languages that may break anywhere make WrapText advance by single characters instead of
    // words.
    m_charWrap = StrMgr::GetLanguageEntry(StrMgr::GetLanguage()).breakAnywhere != 0;
    return true;
}

bool CFont::FreeData(bool releaseTexture)
{
    free(m_charMap);
    m_charMap = nullptr;
    m_charMapLength = 0;
    return CSprite::FreeData(releaseTexture);
}

void CFont::PrepareGlyphs(const char16_t*, int, int) {}

void CFont::PushAttributes()
{
    CSprite::PushAttributes();
    m_fontAttrStack.Add(TAttr{m_letterSpacing, m_lineSpacing, m_xOffset, m_yOffset, m_style, m_glowStrength});
}

void CFont::PopAttributes()
{
    CSprite::PopAttributes();
    // With nothing saved on the font's own stack, only the sprite attributes are popped and the
    // font fields keep their values.
    if (m_fontAttrStack.Length() == 0)
        return;
    const TAttr a = m_fontAttrStack.Pop();
    m_letterSpacing = a.letterSpacing;
    m_lineSpacing = a.lineSpacing;
    m_xOffset = a.xOffset;
    m_yOffset = a.yOffset;
    m_style = a.style;
    m_glowStrength = a.glowStrength;
}

void CFont::CheckPushPopAttributesIntegrity()
{
    // Meant for a point where every push has been popped; an entry still on the stack is a push
    // without its pop.
    if (m_fontAttrStack.Length() == 0)
        return;
    OutputDebugText("\nCheckPushPopAttributesIntegrity: Leak detected");
    KV_ASSERT(false);
}

void CFont::InitColorCodes()
{
    // The palette member starts as all zeros, so this has to run before colour codes are drawn;
    // otherwise a code selects a colour with zero alpha.
    memcpy(m_palette, kColorCodePalette, sizeof(m_palette));
    m_colorCodesDisabled = false;
}

void CFont::SetMetrics(float letterSpacing, float xOffset, float yOffset, float lineSpacing)
{
    // Each value is stored both as current and as default. The default array is ordered letter
    // spacing, x offset, y offset, line spacing, and ResetOffsets relies on entries 1 and 2.
    m_letterSpacing = m_defaultMetrics[0] = letterSpacing;
    m_xOffset = m_defaultMetrics[1] = xOffset;
    m_yOffset = m_defaultMetrics[2] = yOffset;
    m_lineSpacing = m_defaultMetrics[3] = lineSpacing;
}

void CFont::ResetOffsets()
{
    m_xOffset = m_defaultMetrics[1];
    m_yOffset = m_defaultMetrics[2];
}

int CFont::GetGlyphIndex(int character) const
{
    // A released map has length 0, so the range test also keeps a null map from being read.
    return (character >= 0 && character < m_charMapLength) ? m_charMap[character] : kNoGlyph;
}

float CFont::GetGlyphAdvance(int frame) const
{
    const int count = GetFrameModuleCount(frame);
    if (count <= 0)
        return 1.0f;
    // The advance is the furthest right edge of the frame's own pieces, not the sum of their
    // widths: edges at 10 and 16 give 16. Nested frames are left out, and the minimum of 1 keeps
    // the pen moving for an empty glyph.
    float advance = 1.0f;
    for (int k = 0; k < count; ++k)
    {
        const SpriteFrameModule* p = PieceAt(frame, k);
        if (p->flags & SPRITE_NESTED_FRAME)
            continue;
        const float a = m_modules[p->module].width * m_scale * scaleX + p->x;
        advance = a > advance ? a : advance;
    }
    return advance;
}

int CFont::GetSpaceHeight()
{
    const int frame = m_charMapLength > 32 ? m_charMap[32] : kNoGlyph;
    if (frame >= m_header.numFrames)
        return 0;
    int w = 0, h = 0;
    GetFrameSize(frame, &w, &h);
    return h;
}

float CFont::GetLineHeight() const
{
    return m_header.numModules > 0 && m_modules ? m_modules[0].height * m_scale * scaleY : 0.0f;
}

int CFont::DrawTextRange(const char16_t* text, float x, float y, int begin, int end, int flags)
{
    if (!text)
        return -1;
    // Must come before any look at modules, map or line height, because a font rendered on demand
    // may add glyphs here.
    PrepareGlyphs(text, begin, end);
    // Each call starts with an empty colour stack, which is why MeasureText has to save and
    // restore the depth of a pass that is under way.
    m_colorDepth = 0;
    if (m_header.numModules == 0 || !m_charMap)
        return -1;
    const float lineHeight = GetLineHeight();
    if (flags != 0)
        y = FontAlignBlockY(text, y, flags, lineHeight, m_lineSpacing);
    const int lineStartX = static_cast<int>(x + m_xOffset);
    const int top = static_cast<int>(y + m_yOffset);
    // Glyphs are placed on the baseline, one line height below the top. With y = 100, no offset,
    // height 20 and spacing 4, the first baseline is 120 and the next 144.
    int baseLine = static_cast<int>(lineHeight + static_cast<float>(top));
    float penX = static_cast<float>(lineStartX);
    uint8_t savedColor[4];
    memcpy(savedColor, m_color, 4);
    // Updated only when drawing, so a run in measure mode returns -1; its result is read through
    // EndMeasure instead.
    int widest = -1;
    bool lineStart = true;
    const float spacing = m_letterSpacing * scaleX * m_scale;
    for (int i = begin; i < end && text[i]; ++i)
    {
        const int c0 = text[i];
        // At each line start the line is measured up to its 0x0A or terminator, even beyond end,
        // and the pen is shifted left by the width or half of it. Measure mode skips this, which
        // also stops MeasureText from calling itself without end.
        if (lineStart && !m_measureMode)
        {
            int e = i;
            while (text[e] && text[e] != 0x0A)
                ++e;
            int w = 0, h = 0;
            MeasureText(text, i, e, &w, &h, true);
            widest = w > widest ? w : widest;
            if (flags & TEXT_CENTER_X)
                penX -= static_cast<float>(w / 2);
            else if (flags & TEXT_RIGHT)
                penX -= static_cast<float>(w);
        }
        lineStart = false;
        if (c0 >= 0x01 && c0 <= 0x08)
        {
            if (!m_measureMode && !m_colorCodesDisabled)
            {
                // The depth stops at 4. A fifth nested push overwrites the top slot, so the colour
                // saved by the fourth push is lost while the lower three survive.
                m_colorDepth = m_colorDepth + 1 < kColorDepth ? m_colorDepth + 1 : kColorDepth;
                memcpy(m_colorStack[m_colorDepth - 1], m_color, 4);
                memcpy(m_color, m_palette[c0], 4);
            }
            // Together with the loop's own increment this consumes the code and the unit after it,
            // also when colours are disabled or only measured, so the layout stays the same.
            ++i;
            continue;
        }
        if (c0 == 0x0B)
        {
            if (!m_measureMode && !m_colorCodesDisabled)
            {
                // Popping an empty stack stays at depth 0 and reloads whatever slot 0 holds.
                m_colorDepth = m_colorDepth - 1 > 0 ? m_colorDepth - 1 : 0;
                memcpy(m_color, m_colorStack[m_colorDepth], 4);
            }
            ++i;
            continue;
        }
        if (c0 == 0x0A)
        {
            baseLine += static_cast<int>(lineHeight + m_lineSpacing);
            // Back to the unaligned start, because the shift made for the previous line must not
            // carry over; lineStart then triggers a new one.
            penX = static_cast<float>(lineStartX);
            lineStart = true;
            continue;
        }
        const int c = c0 == 0xA0 ? 0x20 : c0;
        const bool mapped = c < m_charMapLength && m_charMap[c] < kNoGlyph;
        int glyph;
        bool fallback = false;
        if (mapped)
            glyph = m_charMap[c];
        else if (c < kIconBase)
        {
            // An unmapped character below the icon range borrows the last map entry, which after
            // Load is the glyph with the highest code.
            glyph = m_charMap[m_charMapLength - 1];
            fallback = true;
        }
        else
        {
            penX += spacing + DrawInlineIcon(c, static_cast<int>(penX), static_cast<int>(baseLine + m_yOffset));
            continue;
        }
        if (glyph >= m_header.numFrames)
            continue; // a map without any glyph: nothing to draw or advance by
        // The glow pass draws only the halo, and the glyphs themselves come in a later pass.
        // Substitute glyphs get no halo and are drawn normally even here.
        if (m_glowPass && !m_measureMode && !fallback)
            DrawGlyphGlow(glyph, static_cast<int>(penX), baseLine, m_glowStrength);
        else
            DrawFrame(penX, static_cast<float>(baseLine), glyph, 0.0f, 0, false, true, true);
        // The pen moves by the same amount in measure, glow and normal passes, which keeps them
        // aligned with each other.
        penX += GetGlyphAdvance(glyph) + spacing;
    }
    // Colour codes left open at the end of the text must not tint the next text. Measure mode
    // never changed the colour, so there is nothing to restore.
    if (!m_measureMode)
        memcpy(m_color, savedColor, 4);
    return widest;
}

int CFont::DrawString(const char16_t* text, float x, float y, int flags)
{
    return DrawTextRange(text, x, y, 0, FontTextLength(text), flags);
}

int CFont::DrawFormatted(float x, float y, int flags, const char* format, ...)
{
    if (!format)
        return -1;
    char buffer[kFormatBufferSize];
    va_list args;
    va_start(args, format);
    // A long result is cut at 1,023 characters and still terminated.
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    const char16_t* wide = CharToWideTemp(buffer);
    return DrawString(wide, x, y, flags);
}

void CFont::MeasureText(const char16_t* text, int begin, int end, int* w, int* h, bool singleLine)
{
    // A measure inside a drawing pass (alignment) must not disturb that pass's colour stack.
    const bool glow = m_glowPass;
    const int depth = m_colorDepth;
    m_glowPass = false;
    BeginMeasure();
    DrawTextRange(text, 0.0f, 0.0f, begin, end, 0);
    int mw = 0, mh = 0;
    EndMeasure(&mw, &mh);
    // For a single line the height is that of the measured box. Otherwise it is computed from the
    // line count of the whole text, not just begin to end: three lines of height 20 with spacing 4
    // give 68.
    if (!singleLine)
    {
        const int lines = FontLineCount(text);
        mh = static_cast<int>(lines * GetLineHeight() + (lines - 1) * m_lineSpacing);
    }
    if (w)
        *w = mw;
    if (h)
        *h = mh;
    m_glowPass = glow;
    m_colorDepth = depth;
}

void CFont::MeasureString(const char16_t* text, int* w, int* h, bool singleLine)
{
    MeasureText(text, 0, FontTextLength(text), w, h, singleLine);
}

int CFont::DrawShadowed(const char16_t* text, float x, float y, int flags)
{
    // The black tint applies only between this push and the pop, so the second DrawString paints
    // the text over its shadow in the normal tint.
    PushAttributes();
    const uint8_t black[4] = {0, 0, 0, 255};
    SetTint(black);
    const float d = std::ceil(static_cast<float>(static_cast<int>(GetLineHeight() + m_lineSpacing)) * kShadowShare);
    DrawString(text, x + d, y + d, flags);
    PopAttributes();
    return DrawString(text, x, y, flags);
}

int CFont::DrawGlowing(const char16_t* text, float x, float y, int flags)
{
    // The halo goes down first, then DrawShadowed adds shadow and text on top. The flag must be
    // cleared in between, or those passes would draw halos as well.
    m_glowPass = true;
    DrawString(text, x, y, flags);
    m_glowPass = false;
    return DrawShadowed(text, x, y, flags);
}

int CFont::DrawStyledString(const char16_t* text, float x, float y, int flags)
{
    switch (m_style)
    {
    case 0:
        return DrawString(text, x, y, flags);
    case 1:
        return DrawShadowed(text, x, y, flags);
    case 2:
        return DrawGlowing(text, x, y, flags);
    default:
        // An unknown style draws nothing.
        return 0;
    }
}

void CFont::DrawGlyphGlow(int frame, int x, int y, float strength)
{
    // Frame 0 is the space, which gets no halo.
    if (frame == 0 || strength == 0.0f)
        return;
    CSprite* fx = GetSprite(1, false, false);
    if (!fx || fx->GetModuleCount() == 0)
        return;
    uint8_t c[4];
    memcpy(c, m_color, 4);
    // Strength scales the alpha before the tint is applied, clamped to 0 to 255: alpha 255 at
    // strength 0.4 becomes 102.
    c[3] = static_cast<uint8_t>(std::fmin(255.0f, std::fmax(0.0f, c[3] * strength)));
    for (int i = 0; i < 4; ++i)
        c[i] = static_cast<uint8_t>(c[i] * m_tint[i] / 255);
    // Colour is multiplied by alpha here: white with alpha 102 becomes 102 in all four channels.
    const uint8_t p[4] = {static_cast<uint8_t>(c[0] * c[3] / 255), static_cast<uint8_t>(c[1] * c[3] / 255),
                          static_cast<uint8_t>(c[2] * c[3] / 255), c[3]};
    int w = 0, h = 0;
    GetFrameSize(frame, &w, &h);
    float gxf = 0, gyf = 0;
    GetFrameMinOffset(frame, &gxf, &gyf);
    const int gx = static_cast<int>(gxf * scaleX), gy = static_cast<int>(gyf * scaleY);
    fx->PushAttributes();
    const float bw = static_cast<float>(static_cast<int>(fx->GetHeader().numModules ? fx->GetModuleWidth(0) : 0));
    const float bh = static_cast<float>(static_cast<int>(fx->GetModuleHeight(0)));
    // Both sizes are divisors below, so an empty module is skipped.
    if (bw > 0.0f && bh > 0.0f)
    {
        // Module 0 is stretched to the glyph's box times the glow factors, then centred on that
        // box and drawn three times in the same place.
        fx->scaleX = w / bw * m_glowWidthFactor;
        fx->scaleY = h / bh * m_glowHeightFactor;
        fx->SetTint(p);
        fx->SetColor(m_glowColor);
        const float cx = static_cast<float>(w / 2 + gx + x), cy = static_cast<float>(h / 2 + gy + y);
        for (int i = 0; i < 3; ++i)
            fx->DrawModuleEx(cx - bw * fx->scaleX / 2.0f, cy - bh * fx->scaleY / 2.0f, 0, 0, 0, 0, 0, 0, 0);
    }
    const uint8_t white[4] = {255, 255, 255, 255};
    fx->SetTint(white);
    fx->PopAttributes();
}

float CFont::DrawInlineIcon(int character, int x, int y)
{
    const int k = character - kIconBase;
    if (k < 0 || k >= m_header.numFrames)
        return 0.0f;
    CSprite* icons = GetSprite(7, false, false);
    // Icons beyond sprite 7's modules draw nothing.
    if (!icons || k >= icons->GetModuleCount())
        return 0.0f;
    int w0 = 0, h0 = 0;
    GetFrameSize(0, &w0, &h0);
    float gxf = 0, gyf = 0;
    GetFrameMinOffset(0, &gxf, &gyf);
    const int gx = static_cast<int>(gxf * scaleX), gy = static_cast<int>(gyf * scaleY);
    icons->PushAttributes();
    icons->scaleX = icons->scaleY = 1.0f;
    const float s7 = icons->GetScale();
    const int W = static_cast<int>(icons->GetModuleWidth(k) * s7);
    const int H = static_cast<int>(icons->GetModuleHeight(k) * s7);
    float advance = 0.0f;
    if (W > 0 && H > 0)
    {
        // Frame 0's box sets the target size, and the larger factor wins so that the icon covers
        // the target both ways. A 10 by 20 box with a 30 by 30 icon gives 0.5 and 1.0, so the
        // factor is 1.0 and the advance 30.
        const float fw = static_cast<float>(w0) / W * kIconScale, fh = static_cast<float>(h0) / H * kIconScale;
        const float f = fw > fh ? fw : fh;
        icons->scaleX = icons->scaleY = f;
        const uint8_t white[4] = {255, 255, 255, 255};
        icons->SetColor(white);
        const float ix = w0 / 2 + gx + x - W * f / 2, iy = h0 / 2 + gy + y - H * f / 2;
        // Measuring text only grows this font's box; the icon sheet is not in measure mode.
        if (m_measureMode)
            GrowMeasure(ix, iy, ix + W * f, iy + H * f);
        else
            icons->DrawModuleEx(ix, iy, k, 0, 0, 0, 0, 0, 0);
        // Set for both drawing and measuring, so lines with icons measure as wide as they are
        // drawn.
        advance = W * f;
    }
    const uint8_t white[4] = {255, 255, 255, 255};
    icons->SetTint(white);
    icons->PopAttributes();
    return advance;
}

void CFont::DrawStringRotated(const char16_t* text, float x, float y, float angle, float pivotDx, float pivotDy,
                              int flags)
{
    DrawTextRangeRotated(text, x, y, FontTextLength(text), angle, pivotDx, pivotDy, flags);
}

void CFont::DrawTextRangeRotated(const char16_t* text, float x, float y, int count, float angle, float pivotDx,
                                 float pivotDy, int flags)
{
    if (!text || !m_charMap || m_header.numModules == 0)
        return;
    const float lineHeight = GetLineHeight();
    if (flags != 0)
    {
        // Alignment measures each line itself, so aligned rotated text may not be drawn while a
        // measure is already open.
        KV_ASSERT(IsMeasureMode() == false);
        y = FontAlignBlockY(text, y, flags, lineHeight, m_lineSpacing);
    }
    float lineY = static_cast<float>(static_cast<int>(lineHeight + y));
    // The pivot is given relative to the start of the first baseline, and all lines turn around
    // this one point.
    const float pivotX = x + pivotDx, pivotY = lineY + pivotDy;
    const float cs = std::cos(angle), sn = std::sin(angle);
    float penX = x;
    bool lineStart = true;
    const float spacing = m_letterSpacing * scaleX * m_scale;
    for (int i = 0; i < count && text[i]; ++i)
    {
        if (lineStart && flags & (TEXT_CENTER_X | TEXT_RIGHT))
        {
            int e = i;
            while (text[e] && text[e] != 0x0A)
                ++e;
            int w = 0, h = 0;
            MeasureText(text, i, e, &w, &h, true);
            penX -= (flags & TEXT_CENTER_X) ? static_cast<float>(w / 2) : static_cast<float>(w);
        }
        lineStart = false;
        const int c = text[i];
        if (c == 0x0A)
        {
            lineY += static_cast<int>(lineHeight + m_lineSpacing);
            penX = x;
            lineStart = true;
            continue;
        }
        // Units go straight to the map here: colour codes, 0xA0 and icon characters get no special
        // handling.
        const int glyph = GetGlyphIndex(c);
        if (glyph >= m_header.numFrames)
            continue; // no glyph: nothing drawn, no advance
        // Layout runs unrotated, then each pen position is turned around the pivot. At a quarter
        // turn, a glyph 10 to the right of the pivot lands 10 below it. The glyph itself is turned
        // by the angle given to DrawFrame.
        const float dx = penX - pivotX, dy = lineY - pivotY;
        DrawFrame(pivotX + static_cast<int>(dx * cs - dy * sn), pivotY + static_cast<int>(dy * cs + dx * sn), glyph,
                  angle, 0, false, true, true);
        penX += GetGlyphAdvance(glyph) + spacing;
    }
}

int CFont::WrapText(const char16_t* text, float maxWidth, char16_t* out, int outCapacity, bool breakLongWords)
{
    if (!out || outCapacity <= 0)
        return 0;
    out[0] = 0;
    // Empty text counts as one line, whereas an unusable output buffer returns 0.
    if (!text || !text[0])
        return 1;
    int lines = 1;
    // lineStart is where the current line begins, p is where scanning goes on, and lastFit is the
    // end of the last piece known to fit. When lastFit equals lineStart, nothing has fitted on
    // this line yet.
    int lineStart = 0, p = 0, lastFit = 0, outLen = 0;
    bool first = true;
    // Keeps one unit free for the terminator. Text beyond the capacity is dropped, but scanning
    // goes on, so the returned line count covers the whole text.
    auto put = [&](char16_t c) {
        if (outLen < outCapacity - 1)
            out[outLen++] = c;
    };
    // Writes the line from lineStart to b, preceded by a 0x0A unless it is the first, then skips
    // the newline or spaces at the break and starts the next line there.
    auto emit = [&](int b) {
        if (!first)
        {
            put(0x0A);
            ++lines;
        }
        first = false;
        for (int i = lineStart; i < b; ++i)
        {
            if (text[i] == 0x0D)
                continue;
            put(text[i]);
            // In character mode a line can contain a 0x0A of its own, after a blank line for
            // instance, and it has to be counted too.
            lines += text[i] == 0x0A ? 1 : 0;
        }
        out[outLen] = 0;
        p = b;
        if (text[p] == 0x0A)
            ++p;
        while (text[p] == ' ' || text[p] == '-')
            ++p;
        lineStart = lastFit = p;
    };
    auto measure = [&](int from, int to) {
        int w = 0, h = 0;
        MeasureText(text, from, to, &w, &h, true);
        return static_cast<float>(w);
    };
    while (text[p])
    {
        int e = p + 1;
        if (!m_charWrap)
        {
            e = p;
            while (text[e] && text[e] != ' ' && text[e] != 0x0A)
                ++e;
        }
        // Measures the whole line so far rather than adding up words, so the spaces between them
        // are included.
        const float w = measure(lineStart, e);
        if (w > maxWidth)
        {
            // Break after the last piece that fitted. At 10 units per character and a limit of 75,
            // "aaa bbb ccc" fits up to 70, fails at 110 and breaks after "bbb". If nothing fitted,
            // the long word is split or, without breakLongWords, left to overflow.
            int b = lastFit;
            if (lineStart == lastFit)
            {
                b = e;
                if (breakLongWords)
                {
                    // Always at least one character, so a glyph wider than the limit still moves on.
                    int k = lineStart + 1;
                    while (k < e && measure(lineStart, k + 1) <= maxWidth)
                        ++k;
                    b = k;
                }
            }
            if (b <= lineStart)
                b = lineStart + 1;
            emit(b);
            continue;
        }
        lastFit = e;
        if (text[e] == 0x0A || text[e] == 0)
        {
            emit(e);
            continue;
        }
        p = e;
        while (text[p] == ' ')
            ++p;
    }
    // Reached with text pending when it ends in spaces: for "abc  " the scan runs to the
    // terminator before "abc" has been written.
    if (lastFit > lineStart)
        emit(lastFit);
    return lines;
}

int CFont::WrapTextByCharacters(const char16_t* text, float maxWidth, char16_t* out, int outCapacity)
{
    if (!out || outCapacity <= 0)
        return 0;
    out[0] = 0;
    if (!text)
        return 0;
    int lines = 1, outLen = 0, lineFrom = 0;
    for (int i = 0; text[i] && outLen < outCapacity - 1; ++i)
    {
        if (text[i] == 0x0A)
        {
            out[outLen++] = 0x0A;
            lineFrom = outLen;
            ++lines;
            continue;
        }
        int w = 0, h = 0;
        // The character is placed first so that the line can be measured inside out. If it does
        // not fit, the 0x0A overwrites it and it is written again after the break.
        out[outLen] = text[i];
        // out has no terminator yet, so the measure must stay bounded by its end and single-line;
        // the multi-line height would scan the whole buffer.
        MeasureText(out, lineFrom, outLen + 1, &w, &h, true);
        // A break needs room for the 0x0A, the character and the terminator: with capacity 8 the
        // last possible position is 5. The first character of a line is kept even if it is too
        // wide.
        if (w > maxWidth && outLen > lineFrom && outLen < outCapacity - 2)
        {
            out[outLen++] = 0x0A;
            lineFrom = outLen;
            ++lines;
        }
        out[outLen++] = text[i];
    }
    out[outLen] = 0;
    return lines;
}

void CFont::FitTextScale(const char16_t* text, float maxWidth, float maxHeight, char16_t* out, int outCapacity,
                         float* outScale, float startScale)
{
    // Wrapping and measuring read the member scale, so it is changed for the search and restored
    // at the end. The caller gets the result only through outScale and has to apply it.
    const float savedX = scaleX, savedY = scaleY;
    float scale = startScale;
    if (maxHeight <= 0.0f)
    {
        scaleX = scaleY = scale;
        WrapText(text, maxWidth, out, outCapacity, false);
        scaleX = savedX, scaleY = savedY;
        if (outScale)
            *outScale = scale;
        return;
    }
    int lastHeight = 0;
    bool fits = false;
    for (int tries = 0; tries < 10 && !fits; ++tries)
    {
        const float previous = scale;
        // The first try uses startScale unchanged. Later steps grow with the overflow: a height of
        // 200 against a limit of 100 takes off 0.1, so 1.0 becomes 0.9.
        if (lastHeight > 0)
            scale -= static_cast<float>(lastHeight) / maxHeight * 0.05f;
        // A step that would go below zero is replaced by a 15 percent cut of the previous scale.
        if (scale < 0.0f)
            scale = previous * 0.85f;
        scaleX = scaleY = scale;
        WrapText(text, maxWidth, out, outCapacity, false);
        int w = 0;
        MeasureString(out, &w, &lastHeight, true);
        fits = static_cast<float>(lastHeight) <= maxHeight;
    }
    if (!fits)
    {
        int w = 0, h = 0;
        MeasureString(out, &w, &h, true);
        // After ten failed tries the scale is estimated in proportion, aiming 10 units under the
        // limit: height 150 at scale 0.5 with a limit of 100 gives 90 / 150 * 0.5 = 0.3. The text
        // is not wrapped again, so out keeps the breaks of the last scale tried.
        if (static_cast<float>(h) > maxHeight && h > 0)
            scale = (maxHeight - 10.0f) / static_cast<float>(h) * scale;
    }
    scaleX = savedX, scaleY = savedY;
    if (outScale)
        *outScale = scale;
}
