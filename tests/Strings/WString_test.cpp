/*
 * Checks the wide text helpers on 16-bit units: formatting into a fixed buffer, copying and
 * comparing, and widening bytes to units and back. The formatting tests write into a stack buffer
 * and compare it as std::u16string. The Temp functions hand out pointers into storage that later
 * calls write over, so such a result holds only until the storage is used again. The Dup results
 * belong to the caller.
 */
#include "SDK/Strings/WString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
std::u16string WShown(const char16_t* s) { return s ? std::u16string(s) : std::u16string(u"<null>"); }

template <typename... Args> std::u16string Fmt(const char* format, Args... args)
{
    char16_t out[128];
    WStringFormatV(out, 128, format, args...);
    return out;
}
}

TEST(WStringFormat, NumbersTable)
{
    struct Case
    {
        const char* format;
        int value;
        const char16_t* expected;
    };
    // Width counts the sign: %05d turns -42 into a minus, two zeros and two digits, five units in
    // all. %u still prints -7 as signed, while hex shows the bits, so -1 becomes eight F digits.
    const Case cases[] = {
        {"%05d", -42, u"-0042"}, {"%5d", -42, u"  -42"}, {"%d", 0, u"0"},        {"%3d", 12345, u"12345"},
        {"%05d", 42, u"00042"},  {"%u", -7, u"-7"},      {"%x", 255, u"ff"},     {"%08X", 255, u"000000FF"},
        {"%4x", 0, u"   0"},     {"%X", -1, u"FFFFFFFF"}, {"%d", INT32_MIN, u"-2147483648"},
        {"[%q]", 5, u"[]"}, // unknown conversion: nothing, no argument taken
    };
    for (const Case& c : cases)
        EXPECT_EQ(Fmt(c.format, c.value), c.expected) << c.format << " " << c.value;
}

TEST(WStringFormat, FloatsTruncateInsteadOfRounding)
{
    struct Case
    {
        const char* format;
        double value;
        const char16_t* expected;
    };
    // Digits past the precision are dropped, so 3.999 gives 3.99, and %f without a precision shows
    // no fraction at all, unlike printf with its six digits. 1e300 stops at 18446744073709551615,
    // the largest 64-bit unsigned value.
    const Case cases[] = {
        {"%.2f", 3.999, u"3.99"}, {"%f", 3.999, u"3"},       {"%.1f", -0.25, u"-0.2"},
        {"%.0f", -7.9, u"-7"},    {"%07.2f", -1.5, u"-001.50"}, {"%6.1f", 2.25, u"   2.2"},
        {"%.3f", 0.0, u"0.000"},  {"%f", 1e300, u"18446744073709551615"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Fmt(c.format, c.value), c.expected) << c.format << " " << c.value;
}

TEST(WStringFormat, TextsCharactersAndWideFormat)
{
    EXPECT_EQ(Fmt("%s", static_cast<const char*>(nullptr)), u"(null)");
    EXPECT_EQ(Fmt("%5s|", "ab"), u"   ab|");
    EXPECT_EQ(Fmt("%w and %W", u"\u0416x", static_cast<const char16_t*>(nullptr)), u"\u0416x and (null)");
    EXPECT_EQ(Fmt("%3w", u"a"), u"  a");
    EXPECT_EQ(Fmt("%c%C", 0x10041, 'z'), u"Az"); // low 16 bits
    EXPECT_EQ(Fmt("100%%"), u"100%");
    // The byte widens as unsigned: sign extension would give 0xFFE9 instead of 0x00E9.
    EXPECT_EQ(Fmt("%s", "\xE9"), u"\u00E9");

    char16_t out[64];
    WStringFormat(out, 64, u"%w: %d/%d \u263A", u"HP", 7, 10);
    EXPECT_EQ(std::u16string(out), u"HP: 7/10 \u263A");
}

TEST(WStringFormat, OutputIsCutAtTheCapacity)
{
    char16_t out[8];
    for (char16_t& u : out)
        u = u'#';
    // The capacity includes the terminator, so 4 leaves room for three units. The return value is
    // the count written, not the six units the full text needs.
    EXPECT_EQ(WStringFormatV(out, 4, "abcdef"), 3);
    EXPECT_EQ(std::u16string(out), u"abc");
    EXPECT_EQ(out[4], u'#');

    // Padding comes before the digit, so spaces use up all seven units and the 5 is cut off.
    EXPECT_EQ(WStringFormatV(out, 8, "%999999999999d", 5), 7); // huge width is bounded
    EXPECT_EQ(std::u16string(out), u"       ");
    EXPECT_EQ(WStringFormatV(out, 1, "abc"), 0);
    EXPECT_EQ(out[0], 0);
    // With capacity 0 not even a terminator may be written, so the marker has to survive.
    out[0] = u'#';
    EXPECT_EQ(WStringFormatV(out, 0, "abc"), 0);
    EXPECT_EQ(out[0], u'#');
    EXPECT_EQ(WStringFormatV(out, 8, "trail%"), 5);
}

TEST(WString, BasicHelpers)
{
    EXPECT_EQ(WStrLen(nullptr), 0);
    EXPECT_EQ(WStrLen(u"abc"), 3);
    EXPECT_EQ(WStrCmp(u"ab", u"abc"), -1);
    EXPECT_EQ(WStrCmp(u"abc", u"ab"), 1);
    EXPECT_EQ(WStrCmp(u"abc", u"abc"), 0);
    EXPECT_EQ(WStrCmp(u"\uFFFF", u"a"), 1); // unsigned compare

    char16_t buf[16];
    EXPECT_EQ(WStrCopy(buf, u"tank"), 4);
    WStrCat(buf, u" one");
    EXPECT_EQ(std::u16string(buf), u"tank one");
    // The limit counts the terminator here as well: 4 copies three units, and 3 in the next
    // conversion copies two.
    EXPECT_EQ(WStrCopyN(buf, u"abcdef", 4), 3);
    EXPECT_EQ(std::u16string(buf), u"abc");
    EXPECT_EQ(CharToWideCopyN("hello", buf, 3), 2);
    EXPECT_EQ(std::u16string(buf), u"he");

    char16_t* dup = WStrDup(u"dup");
    EXPECT_EQ(std::u16string(dup), u"dup");
    delete[] dup;
    EXPECT_EQ(WStrDup(nullptr), nullptr);
    EXPECT_FALSE(WStrIsNotEmpty(u""));
    EXPECT_FALSE(WStrIsNotEmpty(nullptr));
    EXPECT_TRUE(WStrIsNotEmpty(u"x"));
}

TEST(WString, WideningAndNarrowingInvertEachOther)
{
    std::string all;
    // Starts at 1 because a zero byte would end the string, which puts byte b at index b - 1.
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    const char16_t* wide = CharToWideTemp(all.c_str());
    for (int b = 1; b < 256; ++b)
        ASSERT_EQ(wide[b - 1], static_cast<char16_t>(b));
    EXPECT_EQ(std::string(WideToCharTemp(wide)), all);

    // A unit above 0xFF has no single byte and becomes a space. Null narrows to an empty string
    // but widens to null.
    EXPECT_EQ(std::string(WideToCharTemp(u"\u00E9\u0416!")), "\xE9 !");
    EXPECT_EQ(std::string(WideToCharTemp(nullptr)), "");
    EXPECT_EQ(CharToWideTemp(nullptr), nullptr);
    EXPECT_EQ(WShown(CharToWideUpperTemp("abc-1")), u"ABC-1");
    EXPECT_EQ(WShown(DefaultPlayerNameTemp()), u"Player");

    char16_t* dup = CharToWideDup("\xFF");
    EXPECT_EQ(dup[0], 0x00FF);
    delete[] dup;
}

TEST(WString, ShortenAndRotatingBuffer)
{
    const char16_t* text = u"abcdefghijk";
    // Text within the limit comes back as the same pointer, with no copy. The dots are added on
    // top of the limit, so 5 yields eight units, and a negative limit counts as zero.
    EXPECT_EQ(WStrShortenTemp(text, 11), text);
    EXPECT_EQ(WShown(WStrShortenTemp(text, 5)), u"abcde...");
    EXPECT_EQ(WShown(WStrShortenTemp(text, -3)), u"...");

    std::string huge(20000, 'y');
    const char16_t* cut = CharToWideTemp(huge.c_str()); // fills the buffer: the next conversion starts at 0
    EXPECT_EQ(WStrLen(cut), WSTRING_TEMP_UNITS - 1);
    EXPECT_EQ(WStrLen(WideTemp(cut)), WSTRING_TEMP_UNITS - 1);
    EXPECT_EQ(strlen(WideToCharTemp(cut)), static_cast<size_t>(WSTRING_TEMP_UNITS - 1));

    const char16_t* first = CharToWideTemp("first");
    EXPECT_EQ(WShown(first), u"first");
    std::string chunk(999, 'x');
    // "first" takes 6 units with its terminator, so eight chunks end at 8,006 and a ninth would
    // need 9,006. The test relies on WSTRING_TEMP_UNITS lying between these two.
    for (int i = 0; i < 8; ++i) // 8 x 1000 units: still below the end of the buffer
        CharToWideTemp(chunk.c_str());
    EXPECT_EQ(WShown(first), u"first");
    CharToWideTemp(chunk.c_str()); // this one no longer fits: the buffer restarts over "first"
    EXPECT_NE(WShown(first), u"first");
}

// Formats from data are used only when their conversions are exactly the arguments given; otherwise the
// text shows as it stands and no argument is read.
TEST(WString, CheckedFormatFromData)
{
    struct Case
    {
        const char16_t* format;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"%d/%d done", u"0/14 done"},
        {u"%02d of %5d", u"00 of    14"},
        {u"100%% %d/%d", u"100% 0/14"},
        {u"%d done", u"%d done"},           // one conversion short
        {u"%d/%d/%d", u"%d/%d/%d"},         // one too many
        {u"%s/%d", u"%s/%d"},               // text where a number is given
        {u"%d/%q", u"%d/%q"},               // unknown conversion
        {u"ends with %d/%d %", u"ends with %d/%d %"}, // a lone percent at the end
        {u"", u""},
    };
    for (const Case& c : cases)
    {
        char16_t out[64];
        // The "dd" describes the arguments, one letter for each. Widths and %% do not count in the
        // match, so %02d still passes as a d.
        WStringFormatChecked(out, 64, c.format, "dd", 0, 14);
        EXPECT_EQ(WShown(out), std::u16string(c.expected)) << WShown(c.format).size();
    }
    char16_t out[64];
    WStringFormatChecked(out, 64, u"%w has %d", "wd", u"Anna", 3);
    EXPECT_EQ(WShown(out), u"Anna has 3");
    WStringFormatChecked(out, 64, nullptr, "d", 1);
    EXPECT_EQ(WShown(out), u"");
    WStringFormatChecked(out, 4, u"%d%%", "d", 123456);
    EXPECT_EQ(WShown(out), u"123");
}
