/*
 * Tests byte buffers that write and read typed values, and the sealing and compression applied to
 * whole blocks. DataBuffer works on memory the caller supplies, while DataBufferExpandable owns
 * storage that grows as it is written. Values carry no type tags, so a reader must ask for them in
 * the order they were written. Running past a bound sets a failure flag and yields zeros instead
 * of touching other memory, and several tests check both. Some failures also go to the assert
 * handler, which is replaced here by one that counts.
 */
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/Lz4Block.h"
#include "SDK/utils/SealedBlock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
int g_dbReports = 0;
// Answers "continue" so a reported assert does not stop the test, and counts the call for the
// checks.
int DbCountReports(const char*, const char*)
{
    ++g_dbReports;
    return ASSERT_ANSWER_CONTINUE;
}

// The bytes from the start up to the current position, which after writing is everything written.
std::vector<uint8_t> DbBytes(const DataBuffer& b) { return std::vector<uint8_t>(b.GetData(), b.GetData() + b.GetPos()); }
}

TEST(DataBuffer, LayoutIsLittleEndianForEveryWidth)
{
    uint8_t raw[64] = {};
    // Without a size the buffer has no bound, so the array must be large enough; the writes below
    // take 4 + 2 + 8 + 4 + 4 = 22 bytes.
    DataBuffer b(raw);
    b.WriteInt32(0x12345678);
    b.WriteUInt16(0xBEEF);
    b.WriteUInt64(0x0102030405060708ull);
    b.WriteFloat(1.0f);
    b.WriteMagic();
    // No padding is inserted: the 64-bit value starts at offset 6, right after the 16-bit one. The
    // magic value has the same bytes as 0x12345678.
    std::vector<uint8_t> want = {0x78, 0x56, 0x34, 0x12, 0xEF, 0xBE, 8, 7, 6, 5, 4, 3, 2, 1,
                                 0x00, 0x00, 0x80, 0x3F, 0x78, 0x56, 0x34, 0x12};
    EXPECT_EQ(DbBytes(b), want);
}

TEST(DataBuffer, EveryTypeRoundTrips)
{
    DataBufferExpandable w(0);
    w.WriteUInt8(250);
    w.WriteInt8(-5);
    w.WriteUInt16(65000);
    w.WriteInt16(-30000);
    w.WriteUInt32(4000000000u);
    w.WriteInt32(-2000000000);
    w.WriteUInt64(0xFEDCBA9876543210ull);
    w.WriteInt64(-1234567890123ll);
    w.WriteFloat(-3.25f);
    w.WriteBool(true);
    w.WriteBool(false);
    w.WriteBytes("xyz", 3);
    w.WriteString("hello");
    w.WriteString(nullptr);
    // WriteText stores just the characters, with neither length nor terminator, so the reader
    // below has to know that there are three.
    w.WriteText("raw");
    w.WriteFormat("n=%d", 42);
    w.WriteWString(u"wide\u00e9");
    w.WriteMagic();

    // The cast to const void* picks the read-only constructor, and the size makes the reader
    // bounded. The reader looks straight into w's storage, so w must not grow while it is in use.
    DataBuffer r(static_cast<const void*>(w.GetData()), w.GetPos());
    EXPECT_EQ(r.ReadUInt8(), 250);
    EXPECT_EQ(r.ReadInt8(), -5);
    EXPECT_EQ(r.ReadUInt16(), 65000);
    EXPECT_EQ(r.ReadInt16(), -30000);
    EXPECT_EQ(r.ReadUInt32(), 4000000000u);
    EXPECT_EQ(r.ReadInt32(), -2000000000);
    EXPECT_EQ(r.ReadUInt64(), 0xFEDCBA9876543210ull);
    EXPECT_EQ(r.ReadInt64(), -1234567890123ll);
    EXPECT_EQ(r.ReadFloat(), -3.25f);
    EXPECT_TRUE(r.ReadBool());
    EXPECT_FALSE(r.ReadBool());
    char three[3];
    r.ReadBytes(three, 3);
    EXPECT_EQ(std::string(three, 3), "xyz");
    char text[16];
    // The returned length leaves out the terminator.
    EXPECT_EQ(r.ReadString(text, sizeof(text)), 5);
    EXPECT_STREQ(text, "hello");
    // A null string is written like an empty one, so the difference is lost on reading.
    EXPECT_STREQ(r.ReadStringInPlace(), "");
    char rawText[3];
    r.ReadBytes(rawText, 3);
    EXPECT_EQ(std::string(rawText, 3), "raw");
    EXPECT_STREQ(r.ReadStringInPlace(), "n=42");
    char16_t wide[8];
    // Sizes and results of wide strings count 16-bit units, not bytes.
    EXPECT_EQ(r.ReadWString(wide, 8), 5);
    EXPECT_EQ(std::u16string(wide), u"wide\u00e9");
    EXPECT_TRUE(r.CheckMagic());
    EXPECT_EQ(r.Remaining(), 0);
    EXPECT_FALSE(r.Failed());
}

TEST(DataBuffer, StringsAndBitsHaveTheirByteForms)
{
    uint8_t raw[32] = {};
    DataBuffer b(raw);
    b.WriteString("");
    b.WriteWString(u"AB");
    for (int i = 0; i < 9; ++i)
        b.WriteBit(i == 0 || i == 3 || i == 8);
    // Bits collect into a byte from the lowest upwards: bits 0 and 3 give 1 + 8 = 9, and the ninth
    // bit starts a second byte. The flush puts out that partly filled byte.
    b.FlushBits();
    std::vector<uint8_t> want = {0x00, 0x41, 0x00, 0x42, 0x00, 0x00, 0x00, 0x09, 0x01};
    EXPECT_EQ(DbBytes(b), want);

    DataBuffer r(static_cast<const void*>(raw), b.GetPos());
    // Passes the text: one byte for the empty string and six for "AB" with its 16-bit terminator.
    r.Skip(7);
    std::vector<bool> bits;
    for (int i = 0; i < 9; ++i)
        bits.push_back(r.ReadBit());
    EXPECT_EQ(bits, (std::vector<bool>{true, false, false, true, false, false, false, false, true}));
}

TEST(DataBuffer, BoundedReaderReturnsZerosPastTheEndAndFlagsIt)
{
    const uint8_t raw[6] = {1, 2, 3, 4, 'a', 'b'}; // the text has no terminator
    DataBuffer r(static_cast<const void*>(raw), 6);
    EXPECT_EQ(r.ReadUInt32(), 0x04030201u);
    EXPECT_FALSE(r.Failed());
    EXPECT_EQ(r.ReadUInt32(), 0u); // only two bytes left
    EXPECT_TRUE(r.Failed());
    // A failed read moves to the end instead of leaving the two bytes, so later reads cannot pick
    // up half a value.
    EXPECT_EQ(r.Remaining(), 0);

    DataBuffer s(static_cast<const void*>(raw + 4), 2);
    char text[8] = "junk";
    EXPECT_EQ(s.ReadString(text, sizeof(text)), 0);
    EXPECT_STREQ(text, "");
    // Text that ends without a terminator counts as a failure and gives an empty string, not the
    // "ab" found so far.
    EXPECT_TRUE(s.Failed());
    DataBuffer t(static_cast<const void*>(raw + 4), 2);
    EXPECT_STREQ(t.ReadStringInPlace(), "");
    EXPECT_TRUE(t.Failed());
    char16_t wide[4];
    DataBuffer u(static_cast<const void*>(raw), 5); // odd length: no whole 0 unit
    EXPECT_EQ(u.ReadWString(wide, 4), 0);
    EXPECT_TRUE(u.Failed());

    uint8_t big[16];
    memset(big, 0xAA, sizeof(big));
    DataBuffer v(static_cast<const void*>(raw), 6);
    v.ReadBytes(big, 16);
    EXPECT_TRUE(v.Failed());
    // The whole destination is zeroed, including the part that the six available bytes could have
    // filled.
    for (uint8_t byte : big)
        EXPECT_EQ(byte, 0);
    EXPECT_EQ(v.ReadBit(), false);
    EXPECT_EQ(v.PeekUInt8(), 0);
}

TEST(DataBuffer, BoundedWriterRefusesToPassItsEnd)
{
    uint8_t raw[8] = {};
    uint8_t guard = 0x5A;
    // The array is larger than the bound of 4, so a write past the bound would show up in raw[4].
    DataBuffer b(raw, 4);
    b.WriteUInt16(7);
    b.WriteUInt32(0xFFFFFFFF);
    EXPECT_TRUE(b.Failed());
    // A write that does not fit is refused as a whole: two bytes were free, four were needed, and
    // the position stays at 2.
    EXPECT_EQ(b.GetPos(), 2);
    EXPECT_EQ(raw[2], 0);
    b.WriteString("toolong");
    EXPECT_EQ(raw[4], 0);
    EXPECT_EQ(guard, 0x5A);

    const uint8_t constant[4] = {1, 2, 3, 4};
    // A buffer made from a const pointer refuses every write, even one that would fit.
    DataBuffer readOnly(static_cast<const void*>(constant), 4);
    readOnly.WriteUInt8(9);
    EXPECT_TRUE(readOnly.Failed());
    EXPECT_EQ(constant[0], 1);
}

TEST(DataBuffer, ReadStringCutsToTheDestinationButSkipsTheWholeText)
{
    const char raw[] = "abcdefgh\0z";
    DataBuffer r(static_cast<const void*>(raw), sizeof(raw));
    char small[4];
    // Four bytes hold three characters and the terminator. The position still moves past all nine
    // bytes of the first text, so the next read finds "z".
    EXPECT_EQ(r.ReadString(small, sizeof(small)), 3);
    EXPECT_STREQ(small, "abc");
    EXPECT_STREQ(r.ReadStringInPlace(), "z");
    EXPECT_FALSE(r.Failed());
}

TEST(DataBuffer, CheckMagicReportsOnceAndStillAdvances)
{
    SetAssertAnswerOverride(&DbCountReports);
    g_dbReports = 0;
    // The first group differs from the magic value in its last byte; the second is correct and
    // shows that the reader is still aligned after the mismatch.
    const uint8_t raw[8] = {0x78, 0x56, 0x34, 0x13, 0x78, 0x56, 0x34, 0x12};
    DataBuffer r(static_cast<const void*>(raw), 8);
    EXPECT_FALSE(r.CheckMagic());
    EXPECT_EQ(r.GetPos(), 4);
    EXPECT_EQ(g_dbReports, 1);
    EXPECT_TRUE(r.CheckMagic());
    EXPECT_EQ(g_dbReports, 1);
    // The override is global, so it is removed before other tests run.
    SetAssertAnswerOverride(nullptr);
}

TEST(DataBufferExpandable, GrowsFromSixteenByDoublingAndKeepsContents)
{
    DataBufferExpandable b(0);
    EXPECT_EQ(b.GetCapacity(), 0);
    for (int i = 0; i < 16; ++i)
        b.WriteUInt8(static_cast<uint8_t>(i));
    EXPECT_EQ(b.GetCapacity(), 16);
    b.WriteUInt8(16);
    EXPECT_EQ(b.GetCapacity(), 32);
    b.WriteBytes(std::string(100, 'x').data(), 100);
    // 17 bytes used plus 100 more need 117, so the capacity doubles from 32 through 64 to 128.
    EXPECT_EQ(b.GetCapacity(), 128);
    for (int i = 0; i <= 16; ++i)
        EXPECT_EQ(b.GetData()[i], i);
}

TEST(DataBufferExpandable, ReadPastCapacityIsReportedAndReadsZeros)
{
    SetAssertAnswerOverride(&DbCountReports);
    g_dbReports = 0;
    DataBufferExpandable b(4);
    b.WriteUInt32(0xFFFFFFFF);
    // Four bytes from position 2 would end at 6, past the capacity of 4. The two bytes still in
    // range are 0xFF, so a partial read could not pass for zero.
    b.SetPos(2);
    EXPECT_EQ(b.ReadUInt32(), 0u);
    EXPECT_TRUE(b.Failed());
    EXPECT_EQ(g_dbReports, 1);
    SetAssertAnswerOverride(nullptr);
}

TEST(SealedBlock, SealThenOpenGivesTheDataBack)
{
    for (int length : {4, 5, 8, 13, 64, 1001})
    {
        // Sealing may pad the block to a multiple of eight in place, so the caller must leave
        // room; eight spare bytes are enough. The first four bytes belong to the seal, and data
        // starts at index 4.
        std::vector<unsigned char> block(static_cast<size_t>(length) + 8);
        for (int i = 4; i < length; ++i)
            block[static_cast<size_t>(i)] = static_cast<unsigned char>(i * 7 + 3);
        std::vector<unsigned char> original = block;
        // SealBlock replaces the length with the padded one, and OpenBlock must be given that
        // value.
        int sealed = length;
        ASSERT_TRUE(SealBlock(block.data(), &sealed));
        EXPECT_EQ(sealed % 8, 0);
        EXPECT_GE(sealed, length);
        // A length of 4 has no data after the seal, so there is nothing that could differ.
        if (length > 4)
        {
            EXPECT_NE(0, memcmp(block.data() + 4, original.data() + 4, static_cast<size_t>(length - 4)));
        }
        ASSERT_TRUE(OpenBlock(block.data(), sealed)) << length;
        EXPECT_EQ(0, memcmp(block.data() + 4, original.data() + 4, static_cast<size_t>(length - 4)));
    }
}

TEST(SealedBlock, EveryFlippedByteIsCaught)
{
    unsigned char clean[40];
    for (int i = 0; i < 40; ++i)
        clean[i] = static_cast<unsigned char>(i);
    int length = 37;
    ASSERT_TRUE(SealBlock(clean, &length));
    // 37 is padded to 40, which the array was sized for. The loop below therefore also flips the
    // bytes of the seal and of the padding.
    ASSERT_EQ(length, 40);
    for (int at = 0; at < length; ++at)
    {
        // A new copy for each round, because OpenBlock works in place and may change what it is
        // given.
        unsigned char copy[40];
        memcpy(copy, clean, sizeof(copy));
        copy[at] ^= 0x01;
        EXPECT_FALSE(OpenBlock(copy, length)) << "flipped byte " << at;
    }
}

TEST(SealedBlock, LengthNotAMultipleOfEightFailsUntouched)
{
    unsigned char block[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    unsigned char copy[12];
    memcpy(copy, block, sizeof(copy));
    // 12 leaves a remainder of 4, so the block must be turned down before a byte is changed.
    EXPECT_FALSE(OpenBlock(block, 12));
    EXPECT_EQ(0, memcmp(block, copy, sizeof(block)));
}

TEST(Lz4Block, RoundTripAndBoundedDecode)
{
    std::string source;
    for (int i = 0; i < 2000; ++i)
        source += "tank " + std::to_string(i % 17) + ";";
    // The bound gives the largest size that compression can produce for this input, so the output
    // is sure to fit.
    std::vector<char> packed(static_cast<size_t>(CompressBoundLZ4(static_cast<int>(source.size()))));
    int packedSize = 0;
    ASSERT_TRUE(CompressBlockLZ4(source.data(), static_cast<int>(source.size()), packed.data(),
                                 static_cast<int>(packed.size()), &packedSize));
    // The text repeats every 17 entries, so anything near its full size would mean that matches
    // are not being found.
    EXPECT_LT(packedSize, static_cast<int>(source.size()) / 4);

    std::vector<char> out(source.size());
    int outSize = 0;
    ASSERT_TRUE(DecompressBlockLZ4(packed.data(), packedSize, out.data(), static_cast<int>(out.size()), &outSize));
    EXPECT_EQ(std::string(out.data(), static_cast<size_t>(outSize)), source);

    // A destination one byte short, or damaged input, fails without writing past the destination.
    std::vector<char> shortOut(source.size() - 1 + 16, 'G');
    EXPECT_FALSE(DecompressBlockLZ4(packed.data(), packedSize, shortOut.data(), static_cast<int>(source.size()) - 1,
                                    &outSize));
    // A failed decode also resets the reported size, which still held the value of the successful
    // one.
    EXPECT_EQ(outSize, 0);
    // Checks the 16 spare bytes behind the stated capacity, starting at the first index the
    // decoder may not touch.
    for (size_t i = source.size() - 1; i < shortOut.size(); ++i)
        EXPECT_EQ(shortOut[i], 'G');
    const char junk[8] = {char(0xF0), 1, 2, 3, 4, 5, 6, 7};
    EXPECT_FALSE(DecompressBlockLZ4(junk, 8, out.data(), static_cast<int>(out.size()), &outSize));
}

#include "SDK/math/BoundingBox.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Quaternion.h"
#include "SDK/math/Vector4.h"

TEST(DataBuffer, VectorsQuaternionsAndMatricesAreTheirFloatsInOrder)
{
    DataBufferExpandable w(0);
    w.WriteVector2(Vector2(1, 2));
    w.WriteVector3(Vector3(3, 4, 5));
    w.WriteVector4(Vector4(6, 7, 8, 9));
    w.WriteQuaternion(Quaternion(0.5f, -0.5f, 0.25f, 1));
    Matrix m;
    // Each element is different and exact as a float, so a swapped or transposed element would
    // fail the byte comparison below.
    for (int i = 0; i < 16; ++i)
        m.m[i] = static_cast<float>(i) * 1.5f;
    w.WriteMatrix(m);
    ASSERT_EQ(w.GetPos(), 8 + 12 + 16 + 16 + 64);
    DataBuffer floats(static_cast<const void*>(w.GetData()), w.GetPos());
    // Reading the same bytes as plain floats fixes the order of the components; a round trip alone
    // would also pass if writer and reader shared a wrong order.
    for (float want : {1.f, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f, 8.f, 9.f, 0.5f, -0.5f, 0.25f, 1.f})
        EXPECT_EQ(floats.ReadFloat(), want);

    DataBuffer r(static_cast<const void*>(w.GetData()), w.GetPos());
    Vector2 v2;
    r.ReadVector2(v2);
    EXPECT_EQ(v2.y, 2.0f);
    EXPECT_EQ(r.ReadVector3(), Vector3(3, 4, 5));
    Vector4 v4;
    r.ReadVector4(v4);
    EXPECT_EQ(v4.w, 9.0f);
    Quaternion q;
    r.ReadQuaternion(q);
    EXPECT_EQ(q.y, -0.5f);
    Matrix back;
    r.ReadMatrix(back);
    EXPECT_EQ(0, memcmp(back.m, m.m, sizeof(m.m)));
    EXPECT_EQ(r.Remaining(), 0);
    // Nothing is left, so the vector comes back as zeros with the failure flag set.
    Vector3 past = r.ReadVector3();
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(past, Vector3(0, 0, 0));
}

TEST(DataBuffer, BoundingBoxIsMinimumThenMaximum)
{
    uint8_t raw[24];
    // The bound is exactly two vectors of three floats, 24 bytes, so any extra field would be
    // refused.
    DataBuffer w(raw, 24);
    w.WriteBoundingBox(BoundingBox(Vector3(-1, -2, -3), Vector3(4, 5, 6)));
    DataBuffer floats(static_cast<const void*>(raw), 24);
    for (float want : {-1.f, -2.f, -3.f, 4.f, 5.f, 6.f})
        EXPECT_EQ(floats.ReadFloat(), want);
    DataBuffer r(static_cast<const void*>(raw), 24);
    BoundingBox box;
    r.ReadBoundingBox(box);
    EXPECT_EQ(box.GetMin(), Vector3(-1, -2, -3));
    EXPECT_EQ(box.GetMax(), Vector3(4, 5, 6));
    EXPECT_FALSE(r.Failed());
}
