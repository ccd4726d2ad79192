/*
 * Checks String, a text class whose storage comes from the allocator behind GetStringAllocator. An
 * empty String holds no buffer at all, and this shapes much of the behaviour pinned here: it
 * equals null but not "", while c_str() still gives a readable empty text. Allocation tests
 * compare the allocator's block count before and after. The rest covers searching, editing in
 * place, number conversions, path pieces, splitting and comparing.
 */
#include "SDK/Strings/String.h"
#include "SDK/utils/MultiPoolMemoryAllocation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> Pieces(const char* text, const char* delimiters)
{
    Array<String> out;
    // Split has to clear the output first: if it only appended, "stale" would show up in the
    // result.
    out.Add("stale");
    String(text).Split(delimiters, out);
    std::vector<std::string> got;
    for (const String& s : out)
        got.push_back(s.c_str());
    return got;
}
}

TEST(String, EmptyStateHoldsNoStorage)
{
    // The count is taken first and compared later, since other live strings may use the same
    // allocator.
    int before = GetStringAllocator()->insideAllocatedCount;
    String a("");
    String b(static_cast<const char*>(nullptr));
    String c("x");
    c = "";
    for (const String* s : {&a, &b, &c})
    {
        EXPECT_EQ(s->GetBuffer(), nullptr);
        EXPECT_EQ(s->Length(), 0);
        EXPECT_FALSE(s->Equals(""));
        EXPECT_TRUE(s->Equals(nullptr));
        EXPECT_STREQ(s->c_str(), "");
    }
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == String("x"));
    EXPECT_FALSE(String("x").Equals(nullptr));
    EXPECT_EQ(GetStringAllocator()->insideAllocatedCount, before);
    String d;
    d.Format("%s", "");
    EXPECT_EQ(d.GetBuffer(), nullptr);
    String zero('\0');
    EXPECT_TRUE(zero.IsEmpty());
}

TEST(String, TextsComeFromTheSharedAllocatorAndGoBack)
{
    MultiPoolMemoryAllocation* shared = GetStringAllocator();
    int before = shared->insideAllocatedCount;
    {
        String a("abc");
        EXPECT_EQ(MultiPoolMemoryAllocation::HeaderOf(a.GetBuffer()), 3); // 4 bytes -> 8-byte class
        String b(a);
        EXPECT_NE(a.GetBuffer(), b.GetBuffer());
        // Eleven characters and the terminator need 12 bytes, so b moves to the 16-byte class with
        // header 4. Its old block must go back, or the count would end three above the start.
        b += "defghijk";
        EXPECT_STREQ(b.c_str(), "abcdefghijk");
        EXPECT_EQ(b.Length(), 11);
        EXPECT_EQ(MultiPoolMemoryAllocation::HeaderOf(b.GetBuffer()), 4);
        EXPECT_EQ(shared->insideAllocatedCount, before + 2);
    }
    EXPECT_EQ(shared->insideAllocatedCount, before);
}

TEST(String, ConstructionFromNumbersAndFormatting)
{
    EXPECT_STREQ(String(-42).c_str(), "-42");
    EXPECT_STREQ(String(1.5f).c_str(), "1.500");
    // Three decimals, rounded: 2/3 becomes 0.667, where plain truncation would give 0.666.
    EXPECT_STREQ(String(2.0 / 3.0).c_str(), "0.667");
    EXPECT_STREQ(String('q').c_str(), "q");
    EXPECT_STREQ((String("a") + 7).c_str(), "a7");
    EXPECT_STREQ((String("a") + "b" + String("c")).c_str(), "abc");

    // Formatting is bounded: a long result is cut at 1,023 characters.
    std::string longText(5000, 'z');
    String f;
    // The long text fills all 1,023 characters, so the number is lost entirely and the last
    // character is still z.
    f.Format("%s%d", longText.c_str(), 12345);
    EXPECT_EQ(f.Length(), 1023);
    EXPECT_EQ(f.LastChar(), 'z');
}

TEST(String, PiecesAndSearch)
{
    String s("hello world");
    EXPECT_STREQ(s.Substring(0, 5).c_str(), "hello");
    EXPECT_STREQ(s.Substring(6, 100).c_str(), "world"); // clamped
    EXPECT_TRUE(String().Substring(0, 3).IsEmpty());
    EXPECT_STREQ(s.From(6).c_str(), "world");
    EXPECT_EQ(s.Find("o"), 4);
    EXPECT_EQ(s.Find("xyz"), -1);
    EXPECT_EQ(s.Find(nullptr), -1);
    EXPECT_TRUE(s.StartsWith("hell"));
    EXPECT_FALSE(s.StartsWith("world"));
    EXPECT_EQ(s.FindChar('w'), 6);
    EXPECT_EQ(String("abc").ReverseFindChar('a'), -1); // position 0 is not examined
    EXPECT_EQ(String("abca").ReverseFindChar('a'), 3);
    EXPECT_EQ(s.FirstChar(), 'h');
    EXPECT_EQ(String().LastChar(), 0);

    String t("hello world");
    t.Truncate(5);
    EXPECT_STREQ(t.c_str(), "hello");
    t.Truncate(99); // beyond the length: unchanged
    EXPECT_STREQ(t.c_str(), "hello");
    t.RemoveLeft(2);
    EXPECT_STREQ(t.c_str(), "llo");
    t.RemoveLeft(3);
    EXPECT_TRUE(t.IsEmpty());

    String r("abcdef");
    r.Remove(1, 2);
    EXPECT_STREQ(r.c_str(), "adef");
    String through("key=value=x");
    // Removes up to and including the first match, so the second = stays in the text.
    through.RemoveThrough("=");
    EXPECT_STREQ(through.c_str(), "value=x");
    String atStart("=x");
    atStart.RemoveThrough("="); // first occurrence at 0: nothing
    EXPECT_STREQ(atStart.c_str(), "=x");
    EXPECT_TRUE(String("a_ah.wav").ContainsAh());
}

TEST(String, EditingOperations)
{
    String s("a-b-c");
    EXPECT_EQ(s.ReplaceChar('-', '+'), 2);
    EXPECT_STREQ(s.c_str(), "a+b+c");
    EXPECT_EQ(s.RemoveChar('+'), 2);
    EXPECT_STREQ(s.c_str(), "abc");
    EXPECT_EQ(s.RemoveChar('z'), 0);

    String q("\"quoted'");
    q.StripQuotes();
    EXPECT_STREQ(q.c_str(), "quoted");
    String lines("a\r\nb\n");
    lines.RemoveLineBreaks();
    EXPECT_STREQ(lines.c_str(), "ab");
    String up("MiXeD 1_z");
    up.ToUpper();
    EXPECT_STREQ(up.c_str(), "MIXED 1_Z");
    up.ToLower();
    EXPECT_STREQ(up.c_str(), "mixed 1_z");

    String digits("tank123");
    digits.RemoveTrailingDigits();
    EXPECT_STREQ(digits.c_str(), "tank");
    String allDigits("123");
    allDigits.RemoveTrailingDigits(); // never the first character
    EXPECT_STREQ(allDigits.c_str(), "1");
    String keep("a1b2c3");
    keep.KeepDigits();
    EXPECT_STREQ(keep.c_str(), "123");
}

TEST(String, ReplaceAllContinuesAfterTheInsertedText)
{
    struct Case
    {
        const char* text;
        const char* pattern;
        const char* replacement;
        const char* expected;
        int count;
    } cases[] = {
        {"a.b.c", ".", "/", "a/b/c", 2},
        {"aaa", "a", "aa", "aaaaaa", 3}, // replacement contains the pattern: still ends
        {"xx", "x", "", "", 2},
        {"abc", "z", "q", "abc", 0},
        {"abc", "", "q", "abc", 0},
        {"$name$name", "$name", "Bob", "BobBob", 2},
    };
    for (const Case& c : cases)
    {
        String s(c.text);
        // The search goes on behind the inserted text: each a of "aaa" becomes two, giving six
        // letters and a count of 3. Searching the inserted text again would never end. An empty
        // pattern counts nothing and leaves the text alone.
        EXPECT_EQ(s.ReplaceAll(c.pattern, c.replacement), c.count) << c.text;
        EXPECT_STREQ(s.c_str(), c.expected) << c.text;
    }
}

TEST(String, Conversions)
{
    EXPECT_EQ(String("42abc").ToInt(), 42);
    EXPECT_EQ(String().ToInt(), 0);
    EXPECT_FLOAT_EQ(String("2.5").ToFloat(), 2.5f);
    // The minus is dropped along with the letter and the dot, so the result is 123, not a negative
    // number.
    EXPECT_EQ(String("v1.2-3").ToIntDigitsOnly(), 123);
    struct BoolCase
    {
        const char* text;
        bool value;
    } bools[] = {{"0", false}, {"1", true}, {"false", true}, {"no", true}, {"", true}, {"00", true}};
    // Of these texts only "0" is false; the words false and no, the empty text and even "00" count
    // as true.
    for (const BoolCase& c : bools)
        EXPECT_EQ(String(c.text).ToBool(), c.value) << c.text;
    EXPECT_EQ(String("AB").CharSum(), 131);
    // Bytes are added as signed values, so 0xff counts as -1. The 'A' and 'B' above give 65 + 66 =
    // 131.
    EXPECT_EQ(CharSum("\xff"), -1);
    EXPECT_EQ(String().CharSum(), 0);
}

TEST(String, PathHelpers)
{
    // The extension is what follows the dot, with no regard to slashes, so a dot in a folder name
    // counts too.
    EXPECT_STREQ(String("dir.old/file").GetExtension().c_str(), "old/file");
    EXPECT_STREQ(String("tex.tga").GetExtension().c_str(), "tga");
    EXPECT_TRUE(String("noext").GetExtension().IsEmpty());
    EXPECT_TRUE(String("a.cfg").HasExtension("cfg"));
    EXPECT_FALSE(String("a.cfg").HasExtension("CFG"));
    EXPECT_FALSE(String("a.cfg").HasExtension(""));

    // A dot at position 0 does not start an extension, so the name stays whole.
    String dotOnly(".cfg");
    dotOnly.RemoveExtension();
    EXPECT_STREQ(dotOnly.c_str(), ".cfg");
    String withExt("data/a.b.c");
    withExt.RemoveExtension();
    EXPECT_STREQ(withExt.c_str(), "data/a.b");

    // The new extension brings its own dot. An empty one changes nothing, and an empty name stays
    // empty instead of becoming ".png".
    EXPECT_STREQ(String("tex.tga").ChangeExtension(".png").c_str(), "tex.png");
    EXPECT_STREQ(String("tex").ChangeExtension(".png").c_str(), "tex.png");
    EXPECT_STREQ(String("tex.tga").ChangeExtension("").c_str(), "tex.tga");
    EXPECT_TRUE(String().ChangeExtension(".png").IsEmpty());

    // A forward slash takes precedence: the backslash splits only when there is no forward slash,
    // so "b\c" stays together. A slash at position 0 does not split.
    EXPECT_STREQ(String("a/b\\c").GetFileName().c_str(), "b\\c");
    EXPECT_STREQ(String("/x").GetFileName().c_str(), "/x");
    EXPECT_STREQ(String("a\\b").GetFileName().c_str(), "b");
    EXPECT_STREQ(String("dir/sub/file.txt").GetFileName().c_str(), "file.txt");

    // The backslash cuts here as well, and everything behind it goes: only "a" is left, not
    // "a\b/c".
    String strip("a\\b/c/d.txt");
    strip.StripFileName();
    EXPECT_STREQ(strip.c_str(), "a");
    String strip2("data/models/tank.pod");
    strip2.StripFileName();
    EXPECT_STREQ(strip2.c_str(), "data/models");

    EXPECT_TRUE(String("a/tank.pod").EqualsIgnoringExtension(String("a/tank.pvr")));
    EXPECT_FALSE(String("a/tank.pod").EqualsIgnoringExtension(String("a/tanks.pod")));
}

TEST(String, SplitDropsEmptyPieces)
{
    // Each character of the delimiter text separates on its own, so the comma and the semicolon
    // both split.
    EXPECT_EQ(Pieces("a,,b;c", ",;"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Pieces(",a", ",;"), (std::vector<std::string>{"a"}));
    EXPECT_EQ(Pieces("", ",;"), (std::vector<std::string>{}));
    // With no delimiters the whole text is one piece.
    EXPECT_EQ(Pieces("a b", ""), (std::vector<std::string>{"a b"}));
    EXPECT_EQ(Pieces("one two  three ", " "), (std::vector<std::string>{"one", "two", "three"}));
}

TEST(String, ComparisonRules)
{
    EXPECT_TRUE(String("abc") == String("abc"));
    EXPECT_TRUE(String("abc") != String("abd"));
    EXPECT_TRUE(String("abc") == "abc");
    EXPECT_TRUE(String("abc") != "ab");
    EXPECT_TRUE(String("Data/Tank").EqualsIgnoreCase("data/TANK"));
    EXPECT_FALSE(String().EqualsIgnoreCase(""));
    EXPECT_TRUE(String().EqualsIgnoreCase(nullptr));
    EXPECT_TRUE(String("tank_01").MatchesWildcard("tank*"));
    EXPECT_FALSE(String("tank_01").MatchesWildcard(nullptr));
}
