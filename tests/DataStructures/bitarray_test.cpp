/*
 * Checks bit arrays with entries of 1, 2 and 4 bits, packed into 32-bit words that the tests read
 * directly through GetWords. The cases go from packing and resizing to saving, loading and turning
 * a file of bytes into bits. File images come either from a temporary folder or from BitFileBytes,
 * which lets a test state a header that disagrees with the data behind it.
 */
#include "SDK/DataStructures/BitArray.h"
#include "SDK/utils/FileBuffer.h"
#include "SDK/utils/FileDisk.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Lays out entry count, word count and then the words, each as four bytes with the lowest first.
// Neither n nor w is compared with the words passed in, so callers can build broken images.
std::string BitFileBytes(uint32_t n, uint32_t w, std::vector<uint32_t> words)
{
    std::string out;
    auto put = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>(v >> (8 * i)));
    };
    put(n);
    put(w);
    for (uint32_t word : words)
        put(word);
    return out;
}
}

TEST(BitArray, EntriesPackLowestBitsFirstInEveryWidth)
{
    // 33 one-bit entries need a second word, and entry 32 is its lowest bit.
    BitArray1 one(33);
    EXPECT_EQ(one.GetWordCount(), 2u);
    one.Set(0);
    one.Set(32);
    EXPECT_EQ(one.GetWords()[0], 1u);
    EXPECT_EQ(one.GetWords()[1], 1u);
    EXPECT_EQ(one.CountNonZero(), 2u);
    EXPECT_EQ(one.CountZero(), 31u);
    one.Clear(0);
    EXPECT_TRUE(one.IsClear(0));

    BitArray2 two(20);
    two.Assign(1, 2);
    two.OrValue(2, 7); // masked to 3
    EXPECT_EQ(two.GetWords()[0], (2u << 2) | (3u << 4));
    // 6 is masked to two bits and gives 2. The 20 entries take 40 bits, so the second word uses
    // its low 8 bits and the rest must stay 0.
    two.Fill(6);
    for (uint32_t i = 0; i < 20; ++i)
        EXPECT_EQ(two.Get(i), 2u);
    EXPECT_EQ(two.GetWords()[1] >> 8, 0u) << "entries past n stay 0";

    BitArray4 four(9);
    // Eight 4-bit entries fill a word, so entry 8 opens the second one. Set writes all ones, which
    // is 15 at this width.
    four.Assign(8, 15);
    four.Set(1);
    EXPECT_EQ(four.Get(8), 15u);
    EXPECT_EQ(four.Get(1), 15u);
    EXPECT_EQ(four.CountNonZero(), 2u);
    four.Fill();
    EXPECT_EQ(four.CountNonZero(), 9u);
}

TEST(BitArray, ResizeToTheSameWordCountZeroesTheStorage)
{
    // 40 and 50 entries both need two words, so the same storage is kept, yet its old bits must
    // go.
    BitArray1 bits(40);
    bits.Fill();
    const uint32_t* before = bits.GetWords();
    bits.Resize(50);
    EXPECT_EQ(bits.GetWords(), before);
    EXPECT_EQ(bits.CountNonZero(), 0u);
    bits.Resize(0);
    EXPECT_EQ(bits.GetWords(), nullptr);
    EXPECT_EQ(bits.GetWordCount(), 0u);
}

TEST(BitArray, SaveAndLoadKeepTheLayout)
{
    TempDir dir;
    std::string path = dir.Folder() + "mask.bit";
    // Non-zero bytes at 1, 3 and 8 become set bits whatever their value. Nine entries fit one
    // word, so the file is 4 + 4 + 4 = 12 bytes.
    const uint8_t bytes[] = {0, 1, 0, 5, 0, 0, 0, 0, 9};
    BitArray1 bits(bytes, 9);
    {
        std::unique_ptr<FileDisk> out(FileDisk::OpenWrite(path.c_str()));
        ASSERT_TRUE(bits.Save(out.get()));
    }
    std::unique_ptr<FileDisk> in(FileDisk::OpenRead(path.c_str()));
    ASSERT_EQ(in->GetSize(), 12);
    BitArray1 loaded;
    ASSERT_TRUE(loaded.Load(in.get()));
    EXPECT_EQ(loaded.GetCount(), 9u);
    EXPECT_EQ(loaded.GetWords()[0], (1u << 1) | (1u << 3) | (1u << 8));

    BitArray2 empty;
    std::string emptyPath = dir.Folder() + "empty.bit";
    {
        std::unique_ptr<FileDisk> out(FileDisk::OpenWrite(emptyPath.c_str()));
        ASSERT_TRUE(empty.Save(out.get()));
    }
    std::unique_ptr<FileDisk> zero(FileDisk::OpenRead(emptyPath.c_str()));
    EXPECT_EQ(zero->GetSize(), 8);
    EXPECT_EQ(zero->ReadInt32(), 0);
    EXPECT_EQ(zero->ReadInt32(), 0);
}

TEST(BitArray, MalformedFilesFailAndLeaveTheArrayEmpty)
{
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    // A one-bit array must reject each image as well. 33 entries need two words, not one, and 8
    // need one, not two. The headers for 64 entries and for the huge count are consistent at one
    // bit, so only the absent words can make those two fail.
    const Case cases[] = {
        {"word count too small", BitFileBytes(33, 1, {0xFFFFFFFF})},
        {"word count too large", BitFileBytes(8, 2, {1, 2})},
        {"words missing", BitFileBytes(64, 2, {1})},
        {"header cut", std::string("\x05\x00\x00", 3)},
        {"huge count", BitFileBytes(0xFFFFFFFF, 0x8000000, {})},
    };
    for (const Case& c : cases)
    {
        FileBuffer file(nullptr, c.bytes.data(), static_cast<int>(c.bytes.size()));
        // Starts with three entries so that a failed Load has something to drop.
        BitArray4 bits(3);
        EXPECT_FALSE(bits.Load(&file)) << c.what;
        EXPECT_EQ(bits.GetCount(), 0u) << c.what;
        EXPECT_EQ(bits.GetWords(), nullptr) << c.what;
        BitArray1 mem;
        EXPECT_FALSE(mem.LoadFromMemory(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()))) << c.what;
    }
    // 20 entries of 4 bits take 80 bits, hence three words. Entries 8 and 16 are the lowest digits
    // of the second and third.
    std::string good = BitFileBytes(20, 3, {0x11111111, 0x22222222, 0x33});
    BitArray4 bits;
    ASSERT_TRUE(bits.LoadFromMemory(good.data(), static_cast<uint32_t>(good.size())));
    EXPECT_EQ(bits.Get(8), 2u);
    EXPECT_EQ(bits.Get(16), 3u);
}

TEST(BitArray, ReadThresholdSplitsAt32AndFailsOnShortFiles)
{
    std::string bytes(300, '\x20');
    // The other bytes are 32, which counts as set, while 31 and 0 do not: 300 - 2 = 298.
    bytes[0] = 31;
    bytes[299] = 0;
    FileBuffer file(nullptr, bytes.data(), static_cast<int>(bytes.size()));
    BitArray1 bits;
    ASSERT_TRUE(bits.ReadThreshold(&file, 300));
    EXPECT_FALSE(bits.IsSet(0));
    EXPECT_TRUE(bits.IsSet(1));
    EXPECT_TRUE(bits.IsSet(298));
    EXPECT_FALSE(bits.IsSet(299));
    EXPECT_EQ(bits.CountNonZero(), 298u);

    // Ten bytes hold the 31 and nine values of 32. The call fails, but the nine bits already read
    // remain.
    FileBuffer shortFile(nullptr, bytes.data(), 10);
    EXPECT_FALSE(bits.ReadThreshold(&shortFile, 300));
    EXPECT_EQ(bits.CountNonZero(), 9u);
}
