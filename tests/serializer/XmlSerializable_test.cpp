/*
 * Checks that XmlSerializable objects survive being written and read as XML text, as binary
 * records and as enciphered files, and that damaged or oversized input is refused. The test
 * classes list their members in DescribeXmlFields, and that one description drives all the forms.
 * XmlTestSettings holds every field type used here; Fill sets it and ExpectSameSettings compares
 * two of them. The descriptor and name tables are shared between objects, so the fixture resets
 * them before each test and expects them empty afterwards.
 */
#include "SDK/serializer/XmlSerializable.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
class XmlTestStats : public XmlSerializable
{
public:
    int kills[256] = {};
    float ratio = 0.0f;
    void DescribeXmlFields() override
    {
        AddXmlIntArray("kills", kills, 256);
        AddXmlFloat("ratio", &ratio);
    }
};

class XmlTestLeaf : public XmlSerializable
{
public:
    int level = 0;
    void DescribeXmlFields() override { AddXmlInt("level", &level); }
};

class XmlTestSettings : public XmlSerializable
{
public:
    // Both strings are released with delete[], so anything put there, by a test or by loading, has
    // to come from new[].
    ~XmlTestSettings() override
    {
        delete[] nick;
        delete[] motto;
    }
    int volume = 0;
    float sensitivity = 0.0f;
    bool inverted = false;
    bool unlocked[5] = {};
    float weights[3] = {};
    char server[16] = {};
    char16_t title[8] = {};
    char* nick = nullptr;
    char16_t* motto = nullptr;
    Vector3 spawn;
    float colour[4] = {};
    XmlTestStats stats;
    XmlTestLeaf leafA, leafB;
    // The slots point at this object's own leaves, so a copied object would still point at the
    // leaves of its source. The null in the middle tests a gap in the array.
    XmlSerializable* slots[3] = {&leafA, nullptr, &leafB};

    // The order here is the order of the binary record: the damage test finds the count of
    // unlocked by adding the sizes of the three fields before it. Moving a field also changes the
    // pinned fingerprints.
    void DescribeXmlFields() override
    {
        AddXmlInt("volume", &volume);
        AddXmlFloat("sensitivity", &sensitivity);
        AddXmlBool("inverted", &inverted);
        AddXmlBoolArray("unlocked", unlocked, 5);
        AddXmlFloatArray("weights", weights, 3);
        AddXmlCharArray("server", server, 16);
        AddXmlWCharArray("title", title, 8);
        AddXmlString("nick", &nick);
        AddXmlWString("motto", &motto);
        AddXmlVector3("spawn", &spawn);
        AddXmlFloat4("colour", colour);
        AddXmlObject("stats", &stats);
        AddXmlObjectArray("slots", slots, 3);
    }

    // Meant for a fresh object, because nick and motto are assigned without freeing an earlier
    // string. The strings contain <, > and &, which XML text must escape.
    void Fill()
    {
        volume = -7;
        sensitivity = 0.333333343f;
        inverted = true;
        unlocked[1] = unlocked[4] = true;
        weights[0] = 1.25f;
        weights[2] = -3.5f;
        strcpy(server, "host.example");
        const char16_t t[] = u"\u0416ar\u00E9";
        // Copies five units including the terminator, 10 bytes into the 16 of title.
        memcpy(title, t, sizeof(t));
        nick = new char[6];
        strcpy(nick, "ace<>");
        motto = new char16_t[4]{u'\u263A', u'&', u'x', 0};
        spawn = Vector3(1.5f, -2.25f, 1e-3f);
        colour[0] = 0.1f;
        colour[3] = 0.9f;
        // Gives -5, 995, 1995 and so on up to 254995, so every entry differs and a shifted index
        // shows.
        for (int i = 0; i < 256; ++i)
            stats.kills[i] = i * 1000 - 5;
        stats.ratio = 2.5f;
        leafA.level = 3;
        leafB.level = 9;
    }
};

// Pass false for withObjectArray to leave the leaves out, as the binary test does. A failed ASSERT
// here leaves only this helper; the calling test goes on.
void ExpectSameSettings(const XmlTestSettings& a, const XmlTestSettings& b, bool withObjectArray)
{
    EXPECT_EQ(a.volume, b.volume);
    EXPECT_FLOAT_EQ(a.sensitivity, b.sensitivity);
    EXPECT_EQ(a.inverted, b.inverted);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(a.unlocked[i], b.unlocked[i]);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(a.weights[i], b.weights[i]);
    EXPECT_STREQ(a.server, b.server);
    EXPECT_EQ(std::u16string(a.title), std::u16string(b.title));
    // Must come before the comparison of the text, and likewise for motto, since building a
    // u16string from null is undefined.
    ASSERT_NE(b.nick, nullptr);
    EXPECT_STREQ(a.nick, b.nick);
    ASSERT_NE(b.motto, nullptr);
    EXPECT_EQ(std::u16string(a.motto), std::u16string(b.motto));
    EXPECT_FLOAT_EQ(a.spawn.x, b.spawn.x);
    EXPECT_FLOAT_EQ(a.spawn.y, b.spawn.y);
    EXPECT_FLOAT_EQ(a.spawn.z, b.spawn.z);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(a.colour[i], b.colour[i]);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(a.stats.kills[i], b.stats.kills[i]) << i;
    EXPECT_FLOAT_EQ(a.stats.ratio, b.stats.ratio);
    if (withObjectArray)
    {
        EXPECT_EQ(a.leafA.level, b.leafA.level);
        EXPECT_EQ(a.leafB.level, b.leafB.level);
    }
}

// Reads in binary mode so that the bytes arrive unchanged. A file that can't be opened gives an
// empty string.
std::string XmlTestRead(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class XmlSerializableTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Clears descriptors and names left by an earlier test, so that a failure there doesn't
        // spread into this one.
        XmlSerializable::ResetTables();
        SetUserFolder(user.Folder().c_str());
        SetDataRoot(root.Folder().c_str());
        FileSystem::Reset();
    }
    void TearDown() override
    {
        // Holds for every test, including those whose reads and writes fail: whatever an object
        // registers must be taken off the tables again.
        EXPECT_EQ(XmlSerializable::GetDescriptorCount(), 0);
        EXPECT_EQ(XmlSerializable::GetNamesPosition(), 0);
        FileSystem::Reset();
        SetDataRoot("../");
        SetUserFolder("");
    }
    TempDir user, root;
};
}

TEST_F(XmlSerializableTest, XmlFileRoundTripsEveryFieldType)
{
    XmlTestSettings saved;
    saved.Fill();
    const std::string path = user.Folder() + "settings.xml";
    ASSERT_TRUE(saved.SaveToFile(path.c_str()));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // Of the permission bits only read and write for the owner may be set.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const std::string text = XmlTestRead(path);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u);
    EXPECT_NE(text.find("<kills len=\"256\" val=\"-5, 995, 1995,"), std::string::npos);
    // Each UTF-16 unit is four hex digits: 0416, 0061, 0072, 00E9. The terminator isn't written.
    EXPECT_NE(text.find("<title val=\"04160061007200E9\"/>"), std::string::npos);
    EXPECT_NE(text.find("<slots:0>"), std::string::npos);
    // The null slot writes no element, and the index in the name keeps the later leaf in slot 2.
    EXPECT_EQ(text.find("<slots:1>"), std::string::npos);

    XmlTestSettings loaded;
    loaded.nick = new char[2]{'x', 0}; // replaced, not leaked
    ASSERT_TRUE(loaded.LoadFromFile(path.c_str()));
    ExpectSameSettings(saved, loaded, true);
}

TEST_F(XmlSerializableTest, MissingElementsAndShortArraysFromMemory)
{
    XmlTestSettings s;
    s.volume = 42;
    s.sensitivity = 7.0f;
    for (int i = 0; i < 256; ++i)
        s.stats.kills[i] = 1;
    // Mixes tabs and blanks around the commas, claims 256 values but gives three, and has a word
    // where a number belongs, which reads as 0.
    const std::string xml = "<?xml version=\"1.0\"?><root><sensitivity/>"
                            "<stats><kills len=\"256\" val=\" 4,\t5 ,6\"/></stats>"
                            "<weights val=\"1.5, nonsense\"/><unlocked/></root>";
    ASSERT_TRUE(s.LoadFromMemory(xml.data(), static_cast<int>(xml.size())));
    EXPECT_EQ(s.volume, 42);             // no element: unchanged
    EXPECT_FLOAT_EQ(s.sensitivity, 0.0f); // element without attribute: 0
    EXPECT_EQ(s.stats.kills[0], 4);
    EXPECT_EQ(s.stats.kills[2], 6);
    EXPECT_EQ(s.stats.kills[3], 0); // fewer values than the count: the rest is 0
    EXPECT_EQ(s.stats.kills[255], 0);
    EXPECT_FLOAT_EQ(s.weights[0], 1.5f);
    EXPECT_FLOAT_EQ(s.weights[1], 0.0f);

    // Covers a wrongly closed element, plain text, a different root element and empty input.
    for (const char* bad : {"<root><volume val=\"1\"></root>", "not xml at all", "<other/>", ""})
        EXPECT_FALSE(s.LoadFromMemory(bad, static_cast<int>(strlen(bad)))) << bad;
    EXPECT_FALSE(s.LoadFromFile((user.Folder() + "missing.xml").c_str()));

    char small[16];
    int needed = 0;
    // A buffer that is too small makes the save fail but still reports the length needed. That
    // length leaves out the terminator, hence the extra byte for the second call.
    EXPECT_FALSE(s.SaveToMemory(small, sizeof(small), &needed));
    std::vector<char> big(needed + 1);
    EXPECT_TRUE(s.SaveToMemory(big.data(), needed + 1, &needed));
    XmlTestSettings again;
    EXPECT_TRUE(again.LoadFromMemory(big.data(), needed));
    EXPECT_EQ(again.volume, 42);
}

TEST_F(XmlSerializableTest, BinaryRecordRoundTripsAndRefusesDamage)
{
    XmlTestSettings saved;
    saved.Fill();
    DataBufferExpandable out(0);
    ASSERT_TRUE(saved.WriteBinary(out));
    // After writing, the position equals the size of the record.
    const int size = out.GetPos();
    const std::vector<uint8_t> record(out.GetData(), out.GetData() + size);

    XmlTestSettings loaded;
    DataBuffer in(record.data(), size);
    ASSERT_TRUE(loaded.ReadBinary(in));
    EXPECT_EQ(in.GetPos(), size);
    ExpectSameSettings(saved, loaded, false);

    // Tries every length from 0 to 64, then 161, 258 and so on in steps of 97. This covers the
    // small fields at the start closely without reading every prefix of the large array.
    for (int cut = 0; cut < size; cut += (cut < 64 ? 1 : 97))
    {
        // A new object each time, so that nothing read from an earlier prefix can help a later
        // one.
        XmlTestSettings victim;
        DataBuffer shortIn(record.data(), cut);
        EXPECT_FALSE(victim.ReadBinary(shortIn)) << cut;
    }

    // An array count beyond the field's room: the bool array (5) claims 0x8001 entries.
    std::vector<uint8_t> hostile = record;
    const int countAt = 4 + 4 + 1; // volume, sensitivity, inverted
    // The low byte comes first, so 01 80 is 0x8001, or 32769. Taken as a signed 16-bit number it
    // would be negative and slip under a plain upper limit.
    hostile[countAt] = 0x01;
    hostile[countAt + 1] = 0x80;
    XmlTestSettings victim;
    DataBuffer hostileIn(hostile.data(), static_cast<int>(hostile.size()));
    EXPECT_FALSE(victim.ReadBinary(hostileIn));
    for (bool b : victim.unlocked)
        EXPECT_FALSE(b);
}

TEST_F(XmlSerializableTest, EncipheredSettingsRoundTripAndRefuseDamage)
{
    XmlTestSettings saved;
    saved.Fill();
    ASSERT_TRUE(saved.SaveEnciphered("zq_settings.bin"));
    const std::string path = user.Folder() + "zq_settings.bin";
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string bytes = XmlTestRead(path);
    EXPECT_EQ(bytes.find("volume"), std::string::npos); // not readable as text
    // The file is a four-byte length word followed by whole blocks of eight bytes.
    EXPECT_EQ((bytes.size() - 4) % 8, 0u);

    XmlTestSettings loaded;
    ASSERT_TRUE(loaded.LoadEnciphered("zq_settings.bin"));
    ExpectSameSettings(saved, loaded, true);

    struct Damage
    {
        const char* what;
        std::string bytes;
    };
    std::string flipped = bytes;
    flipped[bytes.size() / 2] ^= 0x20;
    std::string longWord = bytes;
    // With the low byte first, byte 3 is the highest, so the word claims at least 0x7F000000
    // bytes.
    longWord[3] = 0x7F;
    std::string shortWord = bytes;
    shortWord[0] = shortWord[1] = shortWord[2] = shortWord[3] = 0;
    // Cutting eight bytes leaves whole blocks, so the size alone doesn't reveal the loss. Eleven
    // bytes are the length word and seven more, less than one block.
    const Damage damages[] = {
        {"flipped byte", flipped},       {"truncated", bytes.substr(0, bytes.size() - 8)},
        {"too short", bytes.substr(0, 11)}, {"length word too long", longWord},
        {"length word zero", shortWord}, {"empty", ""},
    };
    for (const Damage& d : damages)
    {
        user.Write("zq_settings.bin", d.bytes);
        XmlTestSettings victim;
        EXPECT_FALSE(victim.LoadEnciphered("zq_settings.bin")) << d.what;
    }
    EXPECT_FALSE(loaded.LoadEnciphered("absent.bin"));
    // A name that leads out of the user folder is refused on saving.
    EXPECT_FALSE(saved.SaveEnciphered("../escape.bin"));
}

namespace
{
// Nests itself as deep as it is told to; too deep a chain is cut instead of recursing without end.
class XmlTestChain : public XmlSerializable
{
public:
    // A depth of n builds n + 1 objects, each owning the next, down to one whose next is null.
    explicit XmlTestChain(int depth) : next(depth > 0 ? new XmlTestChain(depth - 1) : nullptr) {}
    ~XmlTestChain() override { delete next; }
    int value = 1;
    XmlTestChain* next;
    void DescribeXmlFields() override
    {
        AddXmlInt("value", &value);
        if (next)
            AddXmlObject("next", next);
    }
};

// Names too long for the shared names buffer.
class XmlTestLongNames : public XmlSerializable
{
public:
    int value = 5;
    void DescribeXmlFields() override
    {
        const std::string name(4000, 'n');
        // The division drops less than one name's worth, so two extra names exceed MAX_NAMES_LEN
        // whatever its value. The name is a local string and is gone once this method returns.
        for (int i = 0; i < MAX_NAMES_LEN / 4000 + 2; ++i)
            AddXmlInt(name.c_str(), &value);
    }
};

// Registers ten fields more than the descriptor table is meant to hold, using short names so that
// the names buffer isn't the first limit reached.
class XmlTestGreedy : public XmlSerializable
{
public:
    int value = 5;
    void DescribeXmlFields() override
    {
        for (int i = 0; i < XML_MAX_DESCRIPTORS + 10; ++i)
            AddXmlInt("v", &value);
    }
};
}

TEST_F(XmlSerializableTest, NestingAndTableLimitsFailCleanly)
{
    XmlTestChain shallow(5);
    DataBufferExpandable out(0);
    EXPECT_TRUE(shallow.WriteBinary(out));
    // Depth 5 gives six objects with one four-byte int each, 24 bytes; the nesting itself adds
    // nothing to the record.
    EXPECT_EQ(out.GetPos(), 6 * 4);

    XmlTestChain deep(XML_MAX_NESTING + 3);
    DataBufferExpandable deepOut(0);
    // The binary form fails as a whole on a chain that is too deep, whereas the XML form below
    // still succeeds with the deeper links left out.
    EXPECT_FALSE(deep.WriteBinary(deepOut));
    char buf[1 << 16];
    int len = 0;
    EXPECT_TRUE(deep.SaveToMemory(buf, sizeof(buf), &len)); // the XML form is cut at the limit

    XmlTestGreedy greedy;
    DataBufferExpandable greedyOut(0);
    EXPECT_FALSE(greedy.WriteBinary(greedyOut));
    // The refusal comes before any field is written, so no partial record is left in the buffer.
    EXPECT_EQ(greedyOut.GetPos(), 0);

    XmlTestLongNames longNames;
    DataBufferExpandable longOut(0);
    EXPECT_FALSE(longNames.WriteBinary(longOut));
    // A complete record for one int of value 1. Since value stays 5, the read was refused because
    // of the names and not for lack of data.
    uint8_t record[4] = {1, 0, 0, 0};
    DataBuffer in(record, 4);
    EXPECT_FALSE(longNames.ReadBinary(in));
    EXPECT_EQ(longNames.value, 5);
}

namespace
{
// FNV-1a over the bytes: a fingerprint of a whole printed document or record.
uint64_t XmlTestFingerprint(const void* data, size_t size)
{
    // The pinned numbers below depend on this start value and on the multiplier, so changing
    // either invalidates both. The unsigned product wraps modulo 2^64, which is intended.
    uint64_t hash = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i)
    {
        hash ^= static_cast<const uint8_t*>(data)[i];
        hash *= 1099511628211ull;
    }
    return hash;
}
}

// The printed document and the binary record of an object with every field type are pinned byte for byte,
// so a change in how a field type is written (saves, settings and peers' records already exist) shows here.
TEST_F(XmlSerializableTest, EveryFieldTypeKeepsItsExactBytes)
{
    XmlTestSettings saved;
    saved.Fill();
    int length = 0;
    // With no buffer the call serves only to obtain the length, so its result isn't checked.
    saved.SaveToMemory(nullptr, 0, &length);
    std::vector<char> text(length + 1);
    ASSERT_TRUE(saved.SaveToMemory(text.data(), length + 1, &length));
    DataBufferExpandable record(0);
    ASSERT_TRUE(saved.WriteBinary(record));

    // The length is compared as well as the fingerprint, because it tells whether a change added
    // or removed bytes.
    EXPECT_EQ(length, 2629);
    EXPECT_EQ(XmlTestFingerprint(text.data(), length), 2840743104308602008ull);
    EXPECT_EQ(record.GetPos(), 1137);
    EXPECT_EQ(XmlTestFingerprint(record.GetData(), record.GetPos()), 6537021570516078689ull);
    // Read back, each form writes itself again unchanged.
    XmlTestSettings fromText;
    ASSERT_TRUE(fromText.LoadFromMemory(text.data(), length));
    std::vector<char> again(length + 1);
    int againLength = 0;
    ASSERT_TRUE(fromText.SaveToMemory(again.data(), length + 1, &againLength));
    EXPECT_EQ(std::string(again.data(), againLength), std::string(text.data(), length));
    XmlTestSettings fromRecord;
    DataBuffer in(record.GetData(), record.GetPos());
    ASSERT_TRUE(fromRecord.ReadBinary(in));
    DataBufferExpandable recordAgain(0);
    ASSERT_TRUE(fromRecord.WriteBinary(recordAgain));
    // Has to stop the test on a mismatch, since memcmp would otherwise read past the shorter
    // record.
    ASSERT_EQ(recordAgain.GetPos(), record.GetPos());
    EXPECT_EQ(memcmp(recordAgain.GetData(), record.GetData(), record.GetPos()), 0);
}
