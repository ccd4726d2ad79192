/*
 * Exercises the text serializer from both ends, mostly in memory: one helper turns an object into
 * a string, the other parses a string into an object, and the tests compare the results with
 * literal text or with the source object. The fixture fills the class registry that array elements
 * are created from and empties it again, so tests built on it do not see each other's prototypes.
 * Later tests cover field copying, saving and loading in a temporary user folder, and the
 * tokenizer on its own.
 */
#include "SerializerTestRecords.h"

#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/serializer/Tokenizer.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileBuffer.h"
#include "SDK/utils/FileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// The buffer's position after the write is taken as the text's length. A failed write is reported
// but still returns whatever reached the buffer, since a fatal assertion cannot be used in a
// function that returns a value.
std::string TxtWrite(Serializable* object, int flags)
{
    DataBufferExpandable buffer(0);
    SerializatorTXT serializer(flags);
    EXPECT_TRUE(serializer.Write(object, &buffer));
    return std::string(reinterpret_cast<char*>(buffer.GetData()), static_cast<size_t>(buffer.GetPos()));
}

// The reader gets flags 0 for scrambled text too, so it has to recognise scrambling from the bytes
// themselves. The size passed is that of the string, which bounds the parse without relying on a
// terminator.
bool TxtRead(Serializable* object, const std::string& text)
{
    DataBuffer buffer(static_cast<const void*>(text.data()), static_cast<int>(text.size()));
    SerializatorTXT serializer(0);
    return serializer.Read(object, &buffer);
}

// Ignores both arguments and answers "continue", so a report raised while malformed text is read
// does not stop the test.
int CountReports(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }

// Prototypes for array elements; reports answered without a box.
class TextFormat : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetAssertAnswerOverride(&CountReports);
        ResetSerializablePrototypes();
        RegisterSerializablePrototype(&partPrototype);
        RegisterSerializablePrototype(&otherPrototype);
    }
    void TearDown() override
    {
        // The prototypes are registered by address and are members of the fixture, so the registry
        // is emptied here, while they still exist.
        ResetSerializablePrototypes();
        SetAssertAnswerOverride(nullptr);
    }
    TestPart partPrototype;
    TestOtherPart otherPrototype;
};

// Pins details that a round trip alone would not catch: five decimals, a space inside a string as
// \x20, other special bytes as escapes, a line holding only the indentation after each nested
// block, and array elements introduced by their class name with no key, after a length line.
const char kExpectedLayout[] = "TestRecord\n"
                               "{\n"
                               "\tenabled true\n"
                               "\tcount -42\n"
                               "\tkind Heavy\n"
                               "\tflags None|Fast|Flying\n"
                               "\tmask 4000000000\n"
                               "\tspeed 12.50000\n"
                               "\tname \"T-34\\x20\\\"Tiger\\\"\\t\\xE9\\\\\"\n"
                               "\tpos ( 1.00000 , -2.50000 , 3.25000 )\n"
                               "\trot ( 0.00000 , 0.00000 , 0.00000 , 1.00000 )\n"
                               "\tcolor [ 10 , 20 , 30 , 40 ]\n"
                               "\tpart TestPart\n"
                               "\t{\n"
                               "\t\tlabel \"turret\"\n"
                               "\t\tcount 1\n"
                               "\t}\n"
                               "\t\n"
                               "\tparts \n"
                               "\t{\n"
                               "\t\tlength 2\n"
                               "\t\tTestPart\n"
                               "\t\t{\n"
                               "\t\t\tlabel \"left\"\n"
                               "\t\t\tcount 5\n"
                               "\t\t}\n"
                               "\t\tTestPart\n"
                               "\t\t{\n"
                               "\t\t\tlabel \"right\"\n"
                               "\t\t\tcount 6\n"
                               "\t\t}\n"
                               "\t}\n"
                               "\t\n"
                               "}\n";

// Floats are compared exactly, which works because the sample's values, such as 12.5 and -2.5,
// survive being printed with five decimals. The hidden field is left out because it is not
// written.
void ExpectSameRecord(const TestRecord& a, const TestRecord& b)
{
    EXPECT_EQ(a.enabled, b.enabled);
    EXPECT_EQ(a.count, b.count);
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.mask, b.mask);
    EXPECT_EQ(a.speed, b.speed);
    EXPECT_STREQ(a.name, b.name);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(a.pos[i], b.pos[i]);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a.rot[i], b.rot[i]);
    EXPECT_EQ(0, memcmp(a.color, b.color, 4));
    EXPECT_STREQ(a.part.label, b.part.label);
    EXPECT_EQ(a.part.count, b.part.count);
    // Fatal, so that the loop below cannot index past the shorter array. It leaves only this
    // helper; the calling test goes on.
    ASSERT_EQ(a.parts.Length(), b.parts.Length());
    for (int i = 0; i < a.parts.Length(); ++i)
    {
        EXPECT_STREQ(a.parts.At(i)->label, b.parts.At(i)->label);
        EXPECT_EQ(a.parts.At(i)->count, b.parts.At(i)->count);
    }
}
}

TEST_F(TextFormat, WriterProducesTheExactLayout)
{
    TestRecord record;
    FillTestRecord(record);
    EXPECT_EQ(TxtWrite(&record, 0), kExpectedLayout);
}

TEST_F(TextFormat, PlainAndScrambledRoundTripsGiveTheSameObject)
{
    TestRecord record;
    FillTestRecord(record);
    for (int flags : {0, SERIALIZE_SCRAMBLE})
    {
        std::string text = TxtWrite(&record, flags);
        if (flags)
        {
            EXPECT_EQ(static_cast<unsigned char>(text[0]), 0x99);
            EXPECT_EQ(text.find("TestRecord"), std::string::npos) << "scrambled text hides its words";
        }
        TestRecord back;
        ASSERT_TRUE(TxtRead(&back, text)) << flags;
        ExpectSameRecord(record, back);
        EXPECT_EQ(back.hidden, 0) << "no-write fields are not written";
        // The first 200 characters end inside the rot line, so this second write compares the
        // fields from enabled to pos in full.
        EXPECT_EQ(TxtWrite(&back, 0).substr(0, 200), std::string(kExpectedLayout).substr(0, 200));
    }
}

TEST_F(TextFormat, ScrambledTextHasNoTabsAndDecodesByteForByte)
{
    TestPart part;
    part.label = StrDup("a");
    std::string text = TxtWrite(&part, SERIALIZE_SCRAMBLE);
    // A scrambled text starts with the marker byte, then the add key, then the xor key; the
    // payload begins at index 3. Decoding undoes the xor first and subtracts afterwards, modulo
    // 256. With add 5 and xor 0x0F, 'a' (0x61) is stored as 0x66 ^ 0x0F = 0x69, and 0x69 ^ 0x0F -
    // 5 gives 0x61 back.
    uint8_t add = static_cast<uint8_t>(text[1]), xorKey = static_cast<uint8_t>(text[2]);
    std::string plain;
    for (size_t i = 3; i < text.size(); ++i)
        plain += static_cast<char>(static_cast<uint8_t>((static_cast<uint8_t>(text[i]) ^ xorKey) - add));
    EXPECT_EQ(plain, "TestPart\n{\nlabel \"a\"\ncount 0\n}\n");
}

TEST_F(TextFormat, LexicalRulesOfValues)
{
    struct Case
    {
        const char* text;
        bool ok;
        int count;
        float speed;
    };
    // The root word is R although the object is a TestRecord: the reader does not compare it with
    // the class. A # starts a comment after a space but spoils the number when glued to it; a lone
    // minus reads as 0; a plus sign or an exponent fails the read; digits may be missing on one
    // side of the point; and a repeated key keeps its last value.
    const Case cases[] = {
        {"R { count 12 # comment\n speed 1.5 }", true, 12, 1.5f},
        {"R { count 12#x }", false, 0, 0.0f},
        {"R { count - }", true, 0, 0.0f},
        {"R { count +3 }", false, 0, 0.0f},
        {"R { speed 1e3 }", false, 0, 0.0f},
        {"R { speed 7. }", true, 0, 7.0f},
        {"R { speed -.25 }", true, 0, -0.25f},
        {"R { count 1 count 2 }", true, 2, 0.0f},
        {"R {\r\n\tcount\t-7\r\n}", true, -7, 0.0f},
    };
    for (const Case& c : cases)
    {
        TestRecord r;
        EXPECT_EQ(TxtRead(&r, c.text), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_EQ(r.count, c.count) << c.text;
            EXPECT_FLOAT_EQ(r.speed, c.speed) << c.text;
        }
    }
}

TEST_F(TextFormat, BoolsEnumsColoursAndStrings)
{
    TestRecord r;
    // Covers the lenient side of the reader: TRUE in capitals, spaces around the flag separator,
    // and a colour with three components, whose fourth becomes 255. 300 does not fit a byte and
    // wraps to 300 - 256 = 44. A \x escape takes exactly two hex digits of either case, so \x1ab
    // is byte 0x1A followed by b, and the unknown escape \q yields nothing.
    ASSERT_TRUE(TxtRead(&r, "R { enabled TRUE kind Medium flags Armored | Fast color [ 1 , 2 , 300 ] "
                            "name \"a\\x1ab\\x1Ac\\q\" }"));
    EXPECT_TRUE(r.enabled);
    EXPECT_EQ(r.kind, 1);
    EXPECT_EQ(r.flags, TF_ARMORED | TF_FAST);
    EXPECT_EQ(r.color[2], 44);
    EXPECT_EQ(r.color[3], 255);
    // The literal is split because a C++ hex escape would otherwise swallow the b and c that
    // follow as further digits.
    EXPECT_STREQ(r.name, "a\x1a" "b\x1a" "c");

    // Bools, enums and flags also accept plain numbers, and a quoted empty string gives an empty
    // name, not a null one.
    ASSERT_TRUE(TxtRead(&r, "R { enabled 0 kind 7 flags 12 name \"\" }"));
    EXPECT_FALSE(r.enabled);
    EXPECT_EQ(r.kind, 7);
    EXPECT_EQ(r.flags, 12);
    ASSERT_NE(r.name, nullptr);
    EXPECT_STREQ(r.name, "");

    TestRecord bad;
    EXPECT_FALSE(TxtRead(&bad, "R { enabled yes }"));
    EXPECT_FALSE(TxtRead(&bad, "R { kind Gigantic }"));
    EXPECT_FALSE(TxtRead(&bad, "R { name \"cut off"));
    EXPECT_FALSE(TxtRead(&bad, "R { name unquoted }"));
    // The length limit for a string value lies between these two lines: 4096 characters fail, 4095
    // pass.
    EXPECT_FALSE(TxtRead(&bad, ("R { name \"" + std::string(4096, 'x') + "\" }").c_str()));
    EXPECT_TRUE(TxtRead(&bad, ("R { name \"" + std::string(4095, 'x') + "\" }").c_str()));
    // Unlike a colour, a vector with a component missing fails the read.
    EXPECT_FALSE(TxtRead(&bad, "R { pos ( 1 , 2 ) }"));
}

TEST_F(TextFormat, UnknownKeysAreSkippedLineOrBlock)
{
    TestRecord r;
    r.speed = 3.0f;
    // An unknown key loses the rest of its line, or its whole block when a brace follows, inner
    // blocks included. The known keys placed after each stray one show that reading resumes at the
    // right spot.
    ASSERT_TRUE(TxtRead(&r, "R {\n stray 1 2 3\n count 5\n extra\n {\n  length 1\n  X\n  {\n   a 1\n  }\n }\n"
                            " kind Heavy\n}"));
    EXPECT_EQ(r.count, 5);
    EXPECT_EQ(r.kind, 2);
    EXPECT_EQ(r.speed, 3.0f) << "missing keys keep their values";
}

TEST_F(TextFormat, MalformedFilesFailCleanly)
{
    // Besides truncated text, these cover an array with fewer elements than its length says, an
    // array that does not start with length, an element class nobody registered, and one that is
    // registered but is not the type the array holds.
    const char* cases[] = {
        "",
        "   # only a comment\n",
        "TestRecord",
        "TestRecord count 1",
        "TestRecord { count 1",
        "TestRecord { count",
        "TestRecord { part TestPart count 1 }",
        "TestRecord { parts { length 2 TestPart { count 1 } } }",
        "TestRecord { parts { size 1 } }",
        "TestRecord { parts { length 1 Nobody { x 1 } } }",
        "TestRecord { parts { length 1 TestOtherPart { x 1 } } }",
        "TestRecord { color [ 1 , 2 }",
    };
    for (const char* text : cases)
    {
        TestRecord r;
        EXPECT_FALSE(TxtRead(&r, text)) << text;
    }
    // Opens 201 nested records and closes none, so the reader has to give up with false however
    // deep it gets.
    std::string deep = "TestRecord { parts { length 1 ";
    for (int i = 0; i < 200; ++i)
        deep += "TestRecord { parts { length 1 ";
    TestRecord r;
    RegisterSerializablePrototype(&r);
    EXPECT_FALSE(TxtRead(&r, deep));
}

TEST_F(TextFormat, ArraysAppendToWhatTheObjectHolds)
{
    TestRecord r;
    FillTestRecord(r);
    // The sample already holds two parts, so the one read lands at index 2. Loading into an object
    // that is already filled therefore grows its arrays; a caller who wants a replacement needs a
    // fresh object.
    ASSERT_TRUE(TxtRead(&r, "R { parts { length 1 TestPart { label \"third\" } } }"));
    ASSERT_EQ(r.parts.Length(), 3);
    EXPECT_STREQ(r.parts.At(2)->label, "third");
}

TEST_F(TextFormat, CopyFromCopiesLikeNamedLikeTypedFields)
{
    TestRecord source;
    FillTestRecord(source);
    TestRecord target;
    target.name = StrDup("old");
    target.part.count = 77;
    for (int i = 0; i < 5; ++i)
        target.parts.PushItem(new TestPart());
    // Unlike reading, copying replaces an array: the five old parts give way to two. Strings and
    // elements are duplicated, as the differing pointers show, so the two records do not share
    // them.
    ASSERT_TRUE(target.CopyFrom(source));
    EXPECT_STREQ(target.name, source.name);
    EXPECT_NE(target.name, source.name);
    EXPECT_EQ(target.part.count, 77) << "embedded objects keep their own values";
    ASSERT_EQ(target.parts.Length(), 2);
    EXPECT_NE(target.parts.At(0), source.parts.At(0));
    EXPECT_STREQ(target.parts.At(1)->label, "right");
    // A fresh record has hidden at 0, as the round-trip test shows, so the 99 came from the
    // source: fields kept out of the text are still copied here.
    EXPECT_EQ(target.hidden, 99);

    // A null string in the source overwrites the target's text instead of being skipped.
    TestRecord nullName;
    ASSERT_TRUE(target.CopyFrom(nullName));
    EXPECT_EQ(target.name, nullptr);

    // Across classes only key and type agreeing fields move: TestPart's count (int) into TestRecord.
    TestPart part;
    part.count = 8;
    part.label = StrDup("p");
    TestRecord other;
    ASSERT_TRUE(other.CopyFrom(part));
    EXPECT_EQ(other.count, 8);
    // The part's label is a string as well, but its key differs from name, so nothing is copied.
    EXPECT_EQ(other.name, nullptr);
}

TEST_F(TextFormat, CreateSerializableFindsRegisteredClassesOnly)
{
    // The caller owns the new object, hence the unique_ptr. Lookup is case-sensitive, and an
    // unknown or null name gives null.
    std::unique_ptr<Serializable> made(CreateSerializable("TestOtherPart"));
    ASSERT_TRUE(made);
    EXPECT_STREQ(made->GetClassName(), "TestOtherPart");
    EXPECT_EQ(CreateSerializable("testotherpart"), nullptr);
    EXPECT_EQ(CreateSerializable(nullptr), nullptr);
}

TEST_F(TextFormat, SaveAndLoadThroughTheFileSystem)
{
    TempDir user;
    SetUserFolder(user.Folder().c_str());
    FileSystem::Reset();
    TestRecord record;
    FillTestRecord(record);
    // Saving does not create missing folders, so this attempt must fail and the same call succeeds
    // once the folder is made.
    ASSERT_TRUE(SaveSerializableText(&record, "records/inventory.txt", SERIALIZE_SCRAMBLE) == false)
        << "the folder does not exist yet";
    FileSystem::CreateUserFolder("records/");
    ASSERT_TRUE(SaveSerializableText(&record, "records/inventory.txt", SERIALIZE_SCRAMBLE));
    EXPECT_FALSE(std::filesystem::exists(user.Path() / "records/inventory.txt.tmp"));
    EXPECT_EQ(std::filesystem::status(user.Path() / "records/inventory.txt").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    TestRecord back;
    ASSERT_TRUE(LoadSerializableTextFile(&back, "records/inventory.txt"));
    ExpectSameRecord(record, back);
    // The object is told once per load how it went. The broken text further down shows that a
    // failed parse notifies it too, with false.
    EXPECT_EQ(back.loadedCalls, 1);
    EXPECT_TRUE(back.lastLoaded);
    EXPECT_FALSE(LoadSerializableTextFile(&back, "records/missing.txt"));
    EXPECT_FALSE(SaveSerializableText(&record, "../escape.txt", 0));

    // 22 is the length of the text without its terminator.
    FileBuffer broken("broken.cfg", "TestRecord { count x }", 22);
    TestRecord r;
    EXPECT_FALSE(LoadSerializableText(&r, &broken, 0));
    EXPECT_EQ(r.loadedCalls, 1);
    EXPECT_FALSE(r.lastLoaded);
    SetUserFolder("");
}

TEST(Tokenizer, WordsStopAtTheirDelimitersAndWideStringsRoundTrip)
{
    // Braces do not end a word, so "i{j}" comes back whole, while a bracket, comma or bar does and
    // stays unread. The loop therefore consumes that delimiter before the next word.
    const std::string text = "  abc)def,g]h|i{j}\n";
    DataBuffer buffer(static_cast<const void*>(text.data()), static_cast<int>(text.size()));
    Tokenizer tok(&buffer, Tokenizer::MODE_READ);
    char word[16];
    const char* want[] = {"abc", "def", "g", "h", "i{j}"};
    for (const char* w : want)
    {
        EXPECT_EQ(tok.ReadWord(word, sizeof(word)), static_cast<int>(strlen(w)));
        EXPECT_STREQ(word, w);
        if (!tok.AtEnd() && tok.Peek() != '\n')
            tok.Get();
    }
    char small[3];
    DataBuffer longWord(static_cast<const void*>("abcdef x"), 8);
    Tokenizer t2(&longWord, Tokenizer::MODE_READ);
    // The size includes the terminator, so three bytes hold two characters. The word that is too
    // long is still consumed to its end, which is why the next read finds "x".
    EXPECT_EQ(t2.ReadWord(small, sizeof(small)), -1);
    EXPECT_EQ(t2.ReadWord(small, sizeof(small)), 1);

    DataBufferExpandable out(0);
    Tokenizer writer(&out, Tokenizer::MODE_WRITE);
    writer.WriteQuotedW(u"A\u00e9");
    std::string written(reinterpret_cast<char*>(out.GetData()), static_cast<size_t>(out.GetPos()));
    // Each UTF-16 unit becomes four upper-case hex digits, high digits first: A is 0041 and U+00E9
    // is 00E9.
    EXPECT_EQ(written, "\"004100E9\"");
    DataBuffer in(static_cast<const void*>(written.data()), static_cast<int>(written.size()));
    Tokenizer reader(&in, Tokenizer::MODE_READ);
    char16_t wide[8];
    ASSERT_TRUE(reader.ReadWString(wide, 8));
    EXPECT_EQ(std::u16string(wide), u"A\u00e9");
}

TEST_F(TextFormat, ReadingNeedsABoundedBuffer)
{
    char text[] = "TestRecord { count 3 }";
    // Built from a pointer alone, the buffer has no known end. The reader refuses it before
    // storing any field, so count stays 0 although the text says 3.
    DataBuffer unbounded(text);
    TestRecord r;
    EXPECT_FALSE(SerializatorTXT(0).Read(&r, &unbounded));
    EXPECT_EQ(r.count, 0);
}
