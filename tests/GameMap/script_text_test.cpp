// The script text scanner and writer, and the typed property records with their pools.
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMap/Script/utils/ScriptReader.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/math/Vector2.h"
#include "SDK/math/Vector3.h"
#include "SDK/math/Vector4.h"
#include "SDK/utils/Debug.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{
// Lets a refused call return to the test, which checks its answer, instead of stopping at the
// assert.
int CountReport(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }

class ScriptTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetAssertAnswerOverride(CountReport);
        ResetScriptValuePool();
        // The value and link pools are shared by the process, and the tests count their entries
        // from zero.
        LinkPool::Reset();
        reader.reset(new ScriptReader());
    }
    void TearDown() override
    {
        // The links were added with addresses of a test's local variables, so they are dropped
        // before another test starts.
        LinkPool::Reset();
        SetAssertAnswerOverride(nullptr);
    }
    // Hands out the same reader each time. A reference kept from an earlier call therefore moves
    // on to the new text and loses its old position.
    ScriptReader& Text(const char* text)
    {
        reader->Reset();
        reader->SetText("test", text);
        return *reader;
    }
    std::string Written(const ScriptValue& value)
    {
        // The buffer bounds the written form to 255 characters and the closing zero; a longer
        // value would fail the check on Write.
        char buffer[256];
        ScriptWriter writer(buffer, sizeof(buffer));
        EXPECT_TRUE(value.Write(writer));
        return buffer;
    }
    std::unique_ptr<ScriptReader> reader;
};

struct TextObject : ScriptTextObject
{
    std::string text;
    const char* GetText() const override { return text.c_str(); }
    bool SetFromText(const char* value) override
    {
        text = value;
        return true;
    }
};

// Storage for one value of each kind. A value record holds just an address into it, so the members
// must outlive the records bound to them.
struct Members
{
    int8_t i8 = 0;
    int16_t i16 = 0;
    int32_t i32 = 0;
    float f = 0;
    bool b = false;
    // Owned here and freed with delete[], so what is put in it must come from new[].
    char* s = nullptr;
    Vector3 v3;
    Vector2 v2;
    uint32_t hex = 0;
    void* model = nullptr;
    void* texture = nullptr;
    BaseDef* link = nullptr;
    ScriptLinkList list;
    uint8_t colour[4] = {};
    Vector4 v4;
    TextObject object;
    ~Members() { delete[] s; }
};

// The address is untyped, so each kind must be paired with the member type its reader and writer
// expect.
void* Bind(Members& m, ScriptValueType kind)
{
    switch (kind)
    {
    case SVT_INT8: return &m.i8;
    case SVT_INT16: return &m.i16;
    case SVT_INT32: return &m.i32;
    case SVT_FLOAT: return &m.f;
    case SVT_BOOL: return &m.b;
    // The address of the pointer, not of the characters, since parsing puts another string in its
    // place.
    case SVT_STRING: return &m.s;
    case SVT_VECTOR3: return &m.v3;
    case SVT_VECTOR2: return &m.v2;
    case SVT_HEX32: return &m.hex;
    case SVT_MODEL: return &m.model;
    case SVT_TEXTURE: return &m.texture;
    case SVT_DEFLINK: return &m.link;
    case SVT_DEFLINKLIST: return &m.list;
    case SVT_COLOUR: return m.colour;
    case SVT_VECTOR4: return &m.v4;
    case SVT_TEXTOBJECT: return &m.object;
    // SVT_NONE ends up here: it has no storage and writes as empty text.
    default: return nullptr;
    }
}
} // namespace

TEST_F(ScriptTextTest, EveryKindWritesTextThatReadsBackTheSameValue)
{
    Members in;
    in.i8 = -5;
    in.i16 = 3000;
    in.i32 = -123456;
    in.f = 2.5f;
    in.b = true;
    in.s = new char[8];
    // The characters are a, quote, b, backslash, n, c: a real backslash and a letter, not a line
    // feed. Writing puts a backslash before the quote and before the backslash.
    strcpy(in.s, "a\"b\\nc");
    in.v3 = Vector3(1, -2, 3.5f);
    in.v2 = Vector2(0.25f, 4);
    in.hex = 0xDEADBEEF;
    // The first byte is the highest, which makes 01020304, written in hex without the leading
    // zero.
    in.colour[0] = 1, in.colour[1] = 2, in.colour[2] = 3, in.colour[3] = 4;
    in.v4 = Vector4{1, 2, 3, 4};
    in.object.text = "rule \"x\"";

    struct Row
    {
        ScriptValueType kind;
        const char* text; // as written
    };
    const Row rows[] = {
        {SVT_NONE, ""},
        {SVT_INT8, "-5"},
        {SVT_INT16, "3000"},
        {SVT_INT32, "-123456"},
        {SVT_FLOAT, "2.5"},
        {SVT_BOOL, "TRUE"},
        {SVT_STRING, "\"a\\\"b\\\\nc\""},
        {SVT_VECTOR3, "(1, -2, 3.5)"},
        {SVT_VECTOR2, "(0.25, 4)"},
        {SVT_HEX32, "0xDEADBEEF"},
        {SVT_MODEL, "\"\""},
        {SVT_TEXTURE, "\"\""},
        {SVT_DEFLINK, ""},
        {SVT_DEFLINKLIST, ""},
        {SVT_COLOUR, "1020304"},
        {SVT_VECTOR4, "(1, 2, 3, 4)"},
        {SVT_TEXTOBJECT, "\"rule \\\"x\\\"\""},
    };
    // A new kind breaks the build until it has a row here.
    static_assert(sizeof(rows) / sizeof(rows[0]) == SVT_KIND_COUNT);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.kind);
        ScriptValue written;
        written.SetKind(row.kind, Bind(in, row.kind));
        const std::string text = Written(written);
        EXPECT_EQ(text, row.text);

        // Reading into fresh members makes sure the second text comes from what was parsed and not
        // from the source values.
        Members out;
        ScriptValue read;
        read.SetKind(row.kind, Bind(out, row.kind));
        ASSERT_TRUE(read.Parse(Text(text.c_str())));
        EXPECT_EQ(Written(read), text);
    }
    // The loop compares texts; here the stored characters themselves are checked.
    Members out;
    ScriptValue read;
    read.SetKind(SVT_STRING, &out.s);
    ASSERT_TRUE(read.Parse(Text("\"a\\\"b\\\\nc\"")));
    EXPECT_STREQ(out.s, "a\"b\\nc"); // a backslash before a letter stays a backslash

    // Control characters are written escaped as themselves and come back unchanged.
    for (const char* text : {"tab\there", "cr\r\nlf", "\r", "end\\"})
    {
        // The written text is taken before Parse replaces the string. In the last sample the final
        // backslash must be doubled, or it would escape the closing quote.
        read.SetString(text);
        const std::string written = Written(read);
        ASSERT_TRUE(read.Parse(Text(written.c_str())));
        EXPECT_STREQ(out.s, text);
    }
}

TEST_F(ScriptTextTest, BoolsEnumerationsAndColoursReadTheirWords)
{
    bool flag = false;
    ScriptValue b;
    b.SetKind(SVT_BOOL, &flag);
    EXPECT_TRUE(b.Parse(Text("1")));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(b.Parse(Text("false")));
    EXPECT_FALSE(flag);
    EXPECT_FALSE(b.Parse(Text("Yes")));

    int8_t team = 0;
    ScriptValue e;
    e.SetKind(SVT_INT8, &team)->SetEnum(kTeamNames);
    // Names match in either case and numbers are taken as they are. The digit in a name is not its
    // value: "tEaM3" gives 2, while "3" gives 3.
    struct
    {
        const char* text;
        bool ok;
        int value;
    } cases[] = {{"tEaM3", true, 2}, {"3", true, 3}, {"team_neutral", true, 126}, {"0x10", true, 16}, {"-1", true, -1},
                 {"TEAM3x", false, 0}};
    for (const auto& c : cases)
    {
        // Cleared for each row, so the 0 expected for "TEAM3x" shows that a refused word leaves
        // the member alone.
        team = 0;
        EXPECT_EQ(e.Parse(Text(c.text)), c.ok) << c.text;
        EXPECT_EQ(team, c.value) << c.text;
    }

    uint8_t colour[4] = {0, 128, 0, 128};
    ScriptValue col;
    col.SetKind(SVT_COLOUR, colour);
    EXPECT_EQ(Written(col), "800080");
    // Filling with 0xFF shows that parsing sets all four bytes: "800080" is short of two digits,
    // and the first byte must still become 0.
    memset(colour, 0xFF, 4);
    ASSERT_TRUE(col.Parse(Text("800080")));
    EXPECT_EQ(colour[0], 0);
    EXPECT_EQ(colour[1], 128);
    EXPECT_EQ(colour[2], 0);
    EXPECT_EQ(colour[3], 128);
}

TEST_F(ScriptTextTest, LinkListsTakeConsecutiveSlotsUntilThePoolIsFull)
{
    ScriptLinkList list;
    ScriptValue value;
    value.SetKind(SVT_DEFLINKLIST, &list);
    // Blanks around the commas are skipped and the list stops at the semicolon, which stays unread
    // for the caller.
    ASSERT_TRUE(value.Parse(Text("first, second ,third;")));
    EXPECT_EQ(list.count, 3);
    ASSERT_EQ(LinkPool::GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(LinkPool::GetEntry(i).slot, LinkPool::GetEntry(0).slot + i);
    EXPECT_STREQ(LinkPool::GetEntry(1).name, "second");
    EXPECT_EQ(reader->SkipBlanks(), ';');

    BaseDef* link = nullptr;
    // The three links from above are still in the pool, so this fills just the rest.
    while (LinkPool::GetCount() < LinkPool::kMaxLinks)
        ASSERT_TRUE(LinkPool::Add("x", &link));
    ScriptLinkList full;
    ScriptValue more;
    more.SetKind(SVT_DEFLINKLIST, &full);
    // With no room left the list fails as a whole: its count stays 0 and the pool does not grow.
    EXPECT_FALSE(more.Parse(Text("a,b")));
    EXPECT_EQ(full.count, 0);
    EXPECT_EQ(LinkPool::GetCount(), LinkPool::kMaxLinks);
}

TEST_F(ScriptTextTest, PoolsRefuseWhatTheyCannotHold)
{
    for (int i = 0; i < kScriptValuePoolSize; ++i)
        ASSERT_NE(AllocScriptValue(), nullptr);
    EXPECT_EQ(AllocScriptValue(), nullptr);
    ResetScriptValuePool();
    EXPECT_NE(AllocScriptValue(), nullptr);

    // With its closing zero this text is exactly kSize bytes long and is still refused, leaving
    // the position at 0. Ten characters less fit, and the ten-letter text after that, 11 bytes
    // with its zero, no longer does.
    const std::string big(StrPool::kSize - 1, 'a');
    EXPECT_EQ(StrPool::Add(big.c_str()), nullptr);
    EXPECT_EQ(StrPool::GetPosition(), 0);
    EXPECT_NE(StrPool::Add(big.c_str() + 10), nullptr);
    EXPECT_EQ(StrPool::Add("abcdefghij"), nullptr);
}

TEST_F(ScriptTextTest, ReaderSkipsCommentsAndCountsLines)
{
    EXPECT_TRUE(Text("  // only a comment").AtEnd());
    EXPECT_TRUE(Text("/* a */ // b\n = ").Expect("="));

    ScriptReader& r = Text("/* a * b */ x");
    EXPECT_EQ(r.SkipBlanks(), '*');
    EXPECT_STREQ(r.GetLastMessage(), "Unterminated comment");

    ScriptReader& lines = Text("a\r\nb\r\nc");
    char word[ScriptReader::kNameCapacity];
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(lines.ReadIdentifier(word, sizeof(word)));
    EXPECT_STREQ(word, "c");
    EXPECT_EQ(lines.GetLine(), 3);

    char text[32];
    EXPECT_FALSE(Text("\"open").ReadQuoted(text, sizeof(text)));
    EXPECT_STREQ(reader->GetLastMessage(), "Expecting \"\"\"");
}

TEST_F(ScriptTextTest, OversizedTokensAndTextsFailWithoutWritingPastTheirBuffers)
{
    char word[ScriptReader::kNameCapacity];
    // A name of the full capacity leaves no room for the closing zero. It is refused and the
    // output emptied rather than cut short; one character less fits exactly.
    const std::string longName(ScriptReader::kNameCapacity, 'k');
    EXPECT_FALSE(Text((longName + " = 1;").c_str()).ReadIdentifier(word, sizeof(word)));
    EXPECT_STREQ(word, "");
    const std::string fits(ScriptReader::kNameCapacity - 1, 'k');
    EXPECT_TRUE(Text(fits.c_str()).ReadIdentifier(word, sizeof(word)));

    // The last byte is a guard: the reader is told of four bytes, so the '#' must survive.
    char small[5] = {'x', 'x', 'x', 'x', '#'};
    EXPECT_FALSE(Text("\"abcdef\"").ReadQuoted(small, 4));
    EXPECT_EQ(small[4], '#');

    const std::string huge(ScriptReader::kMaxText + 1, ' ');
    reader->Reset();
    EXPECT_FALSE(reader->SetText("big", huge.c_str()));
    // A refused text leaves the reader at its end, so later reads find nothing instead of a part
    // of it.
    EXPECT_TRUE(reader->AtEnd());

    char out[8] = {};
    out[7] = '#';
    ScriptWriter writer(out, 7);
    EXPECT_EQ(writer.Printf("abc"), 3);
    // Seven characters and the zero would need 8 bytes where the writer has 7. The piece is left
    // out as a whole, so the buffer still ends cleanly after "abc".
    EXPECT_EQ(writer.Printf("defg"), 0);
    EXPECT_TRUE(writer.Failed());
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(out[7], '#');
}
