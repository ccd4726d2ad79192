#include "sprite/SpriteTestKit.h"

#include "SDK/utils/FileBuffer.h"

#include <cstring>
#include <string>

namespace
{
// Glyphs 10 wide in a 20-unit line: frame 0 the space (module 0, the line box), then "abcdef-".
const char16_t kFontChars[] = u" abcdef-";

std::unique_ptr<CFont> MakeFont()
{
    SpriteSheetData s;
    s.textureWidth = s.textureHeight = 256;
    for (int i = 0; kFontChars[i]; ++i)
    {
        s.AddModuleFrame(s.AddModule(i * 10, 0, 10, 20), 0, -20);
        s.charCodes.push_back(uint16_t(kFontChars[i]));
    }
    const std::vector<uint8_t> bytes = WriteSpriteFile(s);
    FileBuffer file("font", bytes.data(), int(bytes.size()));
    auto font = std::make_unique<CFont>();
    EXPECT_TRUE(font->Load(&file));
    font->InitColorCodes();
    font->SetMetrics(0, 0, 0, 0);
    return font;
}

std::u16string Wrap(CFont& font, const char16_t* text, float width, bool breakLong, int capacity = 64)
{
    std::vector<char16_t> out(size_t(capacity) + 1, u'#');
    font.WrapText(text, width, out.data(), capacity, breakLong);
    EXPECT_EQ(out[size_t(capacity)], u'#'); // nothing written past the capacity
    return std::u16string(out.data());
}
} // namespace

TEST_F(Lib2DTest, TextAlignsByFlags)
{
    std::unique_ptr<CFont> font = MakeFont();
    struct Case
    {
        const char16_t* text;
        int flags;
        float x, y; // top-left of the first glyph
    };
    const Case cases[] = {
        {u"abc", 0, 100, 50},
        {u"abc", TEXT_CENTER_X, 85, 50},
        {u"abc", TEXT_RIGHT, 70, 50},
        {u"ab\ncd", TEXT_CENTER_Y, 100, 30},
        {u"ab\ncd", TEXT_BOTTOM, 100, 10},
        {u"abc\nd", TEXT_CENTER_X, 85, 50}, // every line centred on its own width
    };
    lib->Begin2D();
    for (const Case& c : cases)
    {
        lib->Submit();
        const int widest = font->DrawString(c.text, 100, 50, c.flags);
        const std::vector<VertexPosColorTex> v = Written();
        ASSERT_FALSE(v.empty());
        EXPECT_FLOAT_EQ(v[0].x, c.x) << c.flags;
        EXPECT_FLOAT_EQ(v[0].y, c.y) << c.flags;
        EXPECT_EQ(widest, c.flags & (TEXT_CENTER_Y | TEXT_BOTTOM) ? 20 : 30) << c.flags;
    }
    int w = 0, h = 0;
    font->MeasureText(u"ab\ncdef", 3, 7, &w, &h, false); // a range still counts the whole text's lines
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 40);
    lib->End2D();
}

// 0x02 and the next unit switch to blue, 0x0B and the next unit go back; the colour after the call is the
// colour before it. 0xA0 draws the space's frame.
TEST_F(Lib2DTest, ColourCodesAndNoBreakSpace)
{
    std::unique_ptr<CFont> font = MakeFont();
    const char16_t text[] = {0x02, u'x', u'a', 0x0B, u'y', u'b', 0xA0, 0};
    lib->Begin2D();
    font->DrawString(text, 0, 0, 0);
    const std::vector<VertexPosColorTex> v = Written();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0].r, 0);
    EXPECT_EQ(v[0].b, 255);
    EXPECT_EQ(v[4].r, 255);
    EXPECT_FLOAT_EQ(v[8].u, 0.0f); // module 0: the space
    EXPECT_EQ(font->m_color[0], 255);
    EXPECT_EQ(font->m_color[2], 255);
    font->m_colorCodesDisabled = true;
    lib->Submit();
    font->DrawString(text, 0, 0, 0);
    EXPECT_EQ(Written()[0].r, 255);
    lib->End2D();
}

TEST_F(Lib2DTest, WrapTextBreaksBetweenWords)
{
    std::unique_ptr<CFont> font = MakeFont();
    struct Case
    {
        const char16_t* text;
        float width;
        bool breakLong;
        const char16_t* wrapped;
    };
    const Case cases[] = {
        {u"abc def", 35, false, u"abc\ndef"},
        {u"abc -def", 35, false, u"abc\ndef"}, // a hyphen does not start a line
        {u"abcdef", 35, true, u"abc\ndef"},
        {u"abc", 5, true, u"a\nb\nc"}, // narrower than one glyph: still one character per line
        {u"abcdef", 35, false, u"abcdef"},
        {u"ab\ncd", 100, false, u"ab\ncd"},
        {u"", 10, false, u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Wrap(*font, c.text, c.width, c.breakLong), std::u16string(c.wrapped))
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    char16_t out[16];
    EXPECT_EQ(font->WrapText(u"abc def", 35, out, 16, false), 2);
    EXPECT_EQ(Wrap(*font, u"abc def abc def", 35, false, 5), u"abc\n"); // cut at the capacity
}

TEST_F(Lib2DTest, FitScaleAndBoundedFormatting)
{
    std::unique_ptr<CFont> font = MakeFont();
    char16_t out[64];
    float scale = 0;
    font->FitTextScale(u"abc def", 200, 100, out, 64, &scale, 1.5f);
    EXPECT_FLOAT_EQ(scale, 1.5f); // fits at the start scale
    font->FitTextScale(u"abc def", 200, 0, out, 64, &scale, 1.0f);
    EXPECT_FLOAT_EQ(scale, 1.0f); // no height to fit: the start scale
    font->FitTextScale(u"abc def abc def", 35, 25, out, 64, &scale, 1.0f);
    EXPECT_LT(scale, 1.0f);
    EXPECT_FLOAT_EQ(font->scaleX, 1.0f);

    lib->Begin2D();
    const std::string longText(5000, 'a');
    font->DrawFormatted(0, 0, 0, "%s", longText.c_str());
    EXPECT_EQ(lib->GetVertCount(), 1023u * 4u); // cut to the 1,024-byte buffer
    lib->Submit();
    // Rotated text skips characters without glyph; icons beyond the font's or the icon sheet's range draw
    // nothing.
    font->DrawStringRotated(u"zz", 50, 50, 0.5f, 0, 0, 0);
    const char16_t icon[] = {char16_t(0x2460 + 100), 0};
    font->DrawString(icon, 0, 0, 0);
    EXPECT_EQ(lib->GetVertCount(), 0u);
    font->DrawStringRotated(u"ab", 50, 50, 0.5f, 0, 0, 0);
    EXPECT_EQ(lib->GetVertCount(), 8u);
    lib->Submit();
    // Measuring a text with an icon of sprite 7 (the generated sheet) measures it all and draws nothing.
    const char16_t withIcon[] = {u'a', u'b', 0x2460, u'c', 0};
    int w = 0, h = 0;
    font->MeasureString(withIcon, &w, &h, true);
    EXPECT_GT(w, 30);
    EXPECT_EQ(lib->GetVertCount(), 0u);
    EXPECT_FALSE(font->IsMeasureMode());
    lib->End2D();
}
