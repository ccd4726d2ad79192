#pragma once
// CFont: a sprite whose frames are glyphs, plus the text engine of the 2D layer. A font file is a .bspr
// followed by one u16 character code per frame. DrawTextRange lays out zero-terminated UTF-16 text (one
// code unit per character) in lines with alignment flags, letter and line spacing, colour codes, inline
// icons of sprite 7 and a glow pass; run in measure mode it measures. Wrapping, styles, rotated text and a
// fit-to-box search are built on it.
//
// Special characters: 0x0A new line; 0x01..0x08 push the colour of that code (the code and the next unit
// are consumed); 0x0B pops it (also two units); 0xA0 draws as a space; 0x0D is dropped by wrapping; from
// 0x2460 up a character without glyph is icon (character - 0x2460) of sprite 7.
// Writers never go past the capacity they are given; a character whose glyph is missing draws nothing in
// rotated text; drawing never allocates. Main thread only.
#include "SDK/sprite/Sprite.h"

#include <cstdint>

// Alignment flags of the draw and measure operations; 0 is top left.
enum TextFlags
{
    TEXT_CENTER_X = 1,
    TEXT_RIGHT = 2,
    TEXT_CENTER_Y = 4,
    TEXT_BOTTOM = 8,
};

class CFont : public CSprite
{
public:
    struct TAttr
    {
        float letterSpacing, lineSpacing, xOffset, yOffset;
        int32_t style;
        float glowStrength;
    };
    static_assert(sizeof(TAttr) == 24);

    static constexpr int kFormatBufferSize = 1024;
    static constexpr int kColorDepth = 4;

    CFont();
    ~CFont() override;

    bool Load(File* file) override;
    bool FreeData(bool releaseTexture) override;
    void PushAttributes() override;
    void PopAttributes() override;
    void CheckPushPopAttributesIntegrity() override;
    // Makes glyphs of text[begin..end) ready before they are drawn (fonts rendered on demand override it).
    virtual void PrepareGlyphs(const char16_t* text, int begin, int end);

    void InitColorCodes();
    void SetMetrics(float letterSpacing, float xOffset, float yOffset, float lineSpacing);
    void ResetOffsets();

    int GetGlyphIndex(int character) const;
    float GetGlyphAdvance(int frame) const;
    int GetSpaceHeight();
    // Height of module 0 (the line-height box) x sprite scale x scale y; 0 without modules.
    float GetLineHeight() const;
    float GetScaleX() const { return scaleX; }

    // Widest measured line width; -1 when none was measured.
    int DrawTextRange(const char16_t* text, float x, float y, int begin, int end, int flags);
    int DrawString(const char16_t* text, float x, float y, int flags);
    // printf-style into 1,024 bytes (longer results are cut), drawn as text; nothing for a null format.
    int DrawFormatted(float x, float y, int flags, const char* format, ...) __attribute__((format(printf, 5, 6)));
    void MeasureText(const char16_t* text, int begin, int end, int* w, int* h, bool singleLine);
    void MeasureString(const char16_t* text, int* w, int* h, bool singleLine);
    int DrawShadowed(const char16_t* text, float x, float y, int flags);
    int DrawGlowing(const char16_t* text, float x, float y, int flags);
    int DrawStyledString(const char16_t* text, float x, float y, int flags);
    void DrawStringRotated(const char16_t* text, float x, float y, float angle, float pivotDx, float pivotDy, int flags);
    void DrawTextRangeRotated(const char16_t* text, float x, float y, int count, float angle, float pivotDx,
                              float pivotDy, int flags);

    // Greedy word wrap into out (capacity units, terminator included). Returns the number of lines; every
    // line holds at least one character, so a glyph wider than the limit still makes progress.
    int WrapText(const char16_t* text, float maxWidth, char16_t* out, int outCapacity, bool breakLongWords);
    int WrapTextByCharacters(const char16_t* text, float maxWidth, char16_t* out, int outCapacity);
    // The largest scale (from startScale down) at which the wrapped text fits maxHeight; out holds the text
    // wrapped at the last scale tried. A height limit of 0 or less keeps the start scale.
    void FitTextScale(const char16_t* text, float maxWidth, float maxHeight, char16_t* out, int outCapacity,
                      float* outScale, float startScale);

    void DrawGlyphGlow(int frame, int x, int y, float strength);
    // The icon's advance; 0 when nothing is drawn.
    float DrawInlineIcon(int character, int x, int y);

    // Attributes.
    uint8_t m_palette[9][4] = {};
    float m_letterSpacing = 1.0f;
    float m_lineSpacing = 0.0f;
    float m_xOffset = 0.0f;
    float m_yOffset = 0.0f;
    int32_t m_style = 0; // 0 plain, 1 shadowed, 2 glowing
    float m_glowStrength = 0.4f;
    bool m_colorCodesDisabled = false;
    bool m_charWrap = false;
    bool m_glowPass = false;

    const uint16_t* GetCharMap() const { return m_charMap; }
    int GetCharMapLength() const { return m_charMapLength; }

private:
    uint8_t m_colorStack[kColorDepth][4] = {};
    int m_colorDepth = 0;
    Array<TAttr> m_fontAttrStack;
    float m_defaultMetrics[4] = {1.0f, 0.0f, 0.0f, 0.0f};

protected:
    // Character code -> frame; kNoGlyph where a character has none. Fonts built in memory fill it themselves.
    uint16_t* m_charMap = nullptr;
    int m_charMapLength = 0;
};
