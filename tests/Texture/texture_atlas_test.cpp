// Compressed-block combining and the atlas builder: blocks land where they should, copies are clipped to
// the target, and packed rectangles never overlap.
#include "TextureTestKit.h"

#include "SDK/Graphics/Texture/AtlasBuilder.h"
#include "SDK/Graphics/Texture/TexCombiner.h"

#include <cstring>
#include <random>

using namespace textest;

namespace
{
// A DXT5 file whose every block is solid in one 5-6-5 colour, mip levels marked by alpha = level.
std::string SolidDxt5File(uint32_t w, uint32_t h, uint16_t colour, uint32_t levels = 1)
{
    // The marker is 255 minus the level, so level 0 is fully opaque and level 2 carries alpha 253.
    // A later test reads that byte to learn which level a copy came from.
    return MakeDds(w, h, levels, true, [colour](uint32_t l, uint32_t, uint32_t) { return SolidBlock(colour, true, uint8_t(255 - l)); });
}

// A DXT5 block is 16 bytes: eight of alpha, then the two colour endpoints and their indices. This
// joins the first endpoint, stored low byte first, so bytes 0x1F 0x00 give 0x001F.
uint16_t BlockColour(const uint8_t* block) { return uint16_t(block[8] | block[9] << 8); }

class TextureAtlasTest : public GLTextureTest
{
};
}

TEST_F(TextureAtlasTest, SolidBlockAndClearAreOpaqueRed)
{
    TexCombinerDDS combiner;
    uint8_t block[16];
    EXPECT_EQ(combiner.EncodeSolidBlock(255, 0, 0, 255, block), 16);
    // Both alpha endpoints are 255 and both colour endpoints are 0xF800, written low byte first.
    // The zero index bits pick the first endpoint for the whole block, which makes it solid.
    const uint8_t expect[16] = {255, 255, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    EXPECT_EQ(memcmp(block, expect, 16), 0);
    combiner.Init(12, 8);
    combiner.Clear();
    // Blocks are 4 x 4 pixels, so 12 x 8 pixels are 3 x 2 = 6 blocks of 16 bytes.
    ASSERT_EQ(combiner.blockBytes, 6u * 16);
    for (size_t at = 0; at < combiner.blockBytes; at += 16)
        EXPECT_EQ(memcmp(combiner.GetData() + at, expect, 16), 0) << at;
}

TEST_F(TextureAtlasTest, SourcesLandFromTheBottomAndAreClippedToTheTarget)
{
    WriteData("c/src.dds", SolidDxt5File(64, 64, 0x001F));
    WriteData("c/big.dds", SolidDxt5File(512, 256, 0x07E0, 3));
    TexCombinerDDS combiner;
    TexSourceInfo info;
    // The name asks for a .tga, yet the .dds beside it is opened. The reported size is that of the
    // chosen level: 512 x 256 shifted right by 2 is 128 x 64.
    ASSERT_TRUE(combiner.OpenSource("c/big.tga", 2, &info));
    EXPECT_STREQ(info.name, "c/big.dds");
    EXPECT_EQ(info.width, 128);
    EXPECT_EQ(info.height, 64);

    combiner.Init(256, 256);
    combiner.Clear();
    ASSERT_TRUE(combiner.OpenSource("c/src", 0, &info));
    combiner.CopySourceBlocks(info, 0, 0);
    // The target is 64 blocks a side and the source 16. Position (0, 0) is the bottom-left corner,
    // so the source fills the last 16 buffer rows, 48 to 63. Columns 0, 21, 42 and 63 are sampled,
    // of which column 0 lies inside.
    for (int row = 0; row < 64; ++row)
        for (int col = 0; col < 64; col += 21)
        {
            const uint8_t* block = combiner.GetData() + (row * 64 + col) * 16;
            const bool inside = row >= 48 && col < 16;
            EXPECT_EQ(BlockColour(block), inside ? 0x001F : 0xF800) << row << "," << col;
        }

    // Partly outside on the right and at the top: only the part inside is written.
    combiner.Clear();
    // Pixel 224 is block 56, which leaves 64 - 56 = 8 columns and 8 rows of the 16 x 16 source
    // inside. Being at the top of the picture, they land in buffer rows 0 to 7.
    combiner.CopySourceBlocks(info, 224, 224);
    int copied = 0;
    for (size_t at = 0; at < combiner.blockBytes; at += 16)
        copied += BlockColour(combiner.GetData() + at) == 0x001F;
    EXPECT_EQ(copied, 8 * 8);
    EXPECT_EQ(BlockColour(combiner.GetData() + (0 * 64 + 56) * 16), 0x001F);
    combiner.CopySourceBlocks(info, 4096, 0); // entirely outside: nothing, no crash

    ASSERT_TRUE(combiner.OpenSource("c/big", 2, &info));
    combiner.Clear();
    combiner.CopySourceBlocks(info, 0, 0);
    // Block row 63, column 0 is where the source's bottom-left corner lands, and the first byte of
    // a block is its first alpha endpoint.
    EXPECT_EQ(combiner.GetData()[(63 * 64) * 16], 253) << "blocks come from level 2 (alpha 255 - 2)";

    TexSourceInfo missing;
    EXPECT_FALSE(combiner.OpenSource("c/none", 0, &missing));
    EXPECT_EQ(missing.width, 0);
    // At 200 bytes the file is longer than the 128 bytes of a DDS header, so it is not refused for
    // being too short to hold one.
    WriteData("c/notdds.dds", std::string(200, 'x'));
    EXPECT_FALSE(combiner.OpenSource("c/notdds", 0, &missing));
}

TEST_F(TextureAtlasTest, AtlasPacksLargestFirstAndGrowsBySquares)
{
    WriteData("a/small1.dds", SolidDxt5File(128, 128, 0x001F));
    WriteData("a/big.dds", SolidDxt5File(256, 256, 0x07E0));
    WriteData("a/small2.dds", SolidDxt5File(128, 128, 0xFFFF));
    AtlasBuilder atlas;
    EXPECT_EQ(atlas.AddTexture(nullptr, "a/small1"), 0);
    EXPECT_EQ(atlas.AddTexture(nullptr, "a/big"), 1);
    EXPECT_EQ(atlas.AddTexture(nullptr, "a/small2"), 2);
    // Adding a name again returns its existing index and adds the mesh to that blob, whose count
    // becomes 2. The pointer is just a distinct non-null value and not a real Mesh, so nothing on
    // this path may read through it.
    EXPECT_EQ(atlas.AddTexture(reinterpret_cast<Mesh*>(&atlas), "a/big"), 1);
    EXPECT_EQ(atlas.GetBlob(1).meshes.count, 2);
    Texture2D* texture = nullptr;
    ASSERT_TRUE(atlas.Build(&texture));
    Keep(texture);
    // The areas add up to 65536 + 2 * 16384 = 98304 pixels, more than the 65536 of a 256 square,
    // so the side doubles to 512.
    EXPECT_EQ(atlas.GetAtlasSize(), 512);
    EXPECT_EQ(atlas.GetBlob(1).x, 0);
    EXPECT_EQ(atlas.GetBlob(1).y, 0);
    // Indices follow the order of adding, while places follow size: the 256 blob takes x = 0, then
    // the two 128 blobs follow in their added order at 256 and 384.
    EXPECT_EQ(atlas.GetBlob(0).x, 256);
    EXPECT_EQ(atlas.GetBlob(0).y, 0);
    EXPECT_EQ(atlas.GetBlob(2).x, 384);
    EXPECT_EQ(atlas.GetBlob(2).y, 0);
    float u, v, scale;
    // The blob's place and side are divided by the atlas side: 256 / 512 = 0.5 for u and 128 / 512
    // = 0.25 for the scale.
    atlas.GetUV(0, &u, &v, &scale);
    EXPECT_FLOAT_EQ(u, 0.5f);
    EXPECT_FLOAT_EQ(v, 0.0f);
    EXPECT_FLOAT_EQ(scale, 0.25f);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 512);
    EXPECT_EQ(texture->format, TextureFormat::DXT5);
    // GL row 511 is the buffer's last block row: the blobs placed at y = 0.
    const std::vector<Rgba> top = ReadLevel(texture, 0);
    // Column 10 falls in the 256-wide green blob and column 300 in the blue one, which spans 256
    // to 383.
    EXPECT_EQ(top[511 * 512 + 10], (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(top[511 * 512 + 300], (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(top[0], (Rgba{255, 0, 0, 255})) << "unused space keeps the clear colour";

    atlas.sizeLimit = 256;
    EXPECT_FALSE(atlas.Build(&texture)) << "the blobs do not fit the largest allowed side";
    // Zero does not act as a limit of zero: the same blobs build again. No texture is asked for
    // this time, so the result is checked through the file, a 128-byte header and 128 x 128 blocks
    // of 16 bytes.
    atlas.sizeLimit = 0;
    ASSERT_TRUE(atlas.Build(nullptr));
    EXPECT_TRUE(std::filesystem::exists(data->Path() / "user/test.dds"));
    EXPECT_EQ(std::filesystem::file_size(data->Path() / "user/test.dds"), 128u + 128u * 128u * 16u);
}

TEST_F(TextureAtlasTest, AtlasWithoutAStartingSizeFails)
{
    AtlasBuilder empty;
    Texture2D* texture = nullptr;
    EXPECT_FALSE(empty.Build(&texture));
    AtlasBuilder missingFirst;
    WriteData("a/ok.dds", SolidDxt5File(16, 16, 0x001F));
    // The first entry has no file, and Build fails although the second is valid. The caller's
    // pointer must stay null as well.
    missingFirst.AddTexture(nullptr, "a/missing");
    missingFirst.AddTexture(nullptr, "a/ok");
    EXPECT_FALSE(missingFirst.Build(&texture));
    EXPECT_EQ(texture, nullptr);
}

TEST_F(TextureAtlasTest, PackedRectanglesNeverOverlap)
{
    // The fixed seed gives the same sizes on each run, so a failure can be repeated. The sides
    // drawn below are 16, 32, 64 or 128.
    std::mt19937 random(1234);
    AtlasBuilder atlas;
    for (int i = 0; i < 14; ++i)
    {
        const uint32_t w = 16u << (random() % 4), h = 16u << (random() % 4);
        const std::string name = "p/t" + std::to_string(i);
        WriteData(name + ".dds", SolidDxt5File(w, h, uint16_t(i + 1)));
        atlas.AddTexture(nullptr, name.c_str());
    }
    ASSERT_TRUE(atlas.Build(nullptr));
    const int size = atlas.GetAtlasSize();
    for (int i = 0; i < atlas.BlobCount(); ++i)
    {
        const auto& a = atlas.GetBlob(i);
        EXPECT_GE(a.x, 0);
        EXPECT_GE(a.y, 0);
        EXPECT_LE(a.x + a.source.width, size);
        EXPECT_LE(a.y + a.source.height, size);
        for (int j = i + 1; j < atlas.BlobCount(); ++j)
        {
            const auto& b = atlas.GetBlob(j);
            // Two rectangles are apart when one ends at or before the start of the other on either
            // axis. Shared edges are allowed, so a blob ending at 256 and one starting at 256
            // pass.
            const bool apart = a.x + a.source.width <= b.x || b.x + b.source.width <= a.x ||
                               a.y + a.source.height <= b.y || b.y + b.source.height <= a.y;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
    }
}

TEST_F(TextureAtlasTest, Dxt5ChainHelpers)
{
    int32_t levels = 0;
    ASSERT_NE(FillDxt5Chain(16, 16, &levels), nullptr);
    // The sides run 16, 8, 4, 2, 1. The levels take 256 + 64 + 16 + 16 + 16 = 368 bytes, as a
    // level below 4 x 4 still needs a whole block.
    EXPECT_EQ(levels, 5);
    EXPECT_EQ(Dxt5ChainBytes(16, 16), 368u);
    // Skipping one level removes its 256 bytes, 368 - 256 = 112, while the level count reported
    // stays 5. The setting is global, so it goes back to 0 before the later calls.
    TextureSkipLevels = 1;
    FillDxt5Chain(16, 16, &levels);
    EXPECT_EQ(levels, 5);
    EXPECT_EQ(Dxt5ChainBytes(16, 16), 112u);
    TextureSkipLevels = 0;
    // A 64-pixel row holds 16 blocks. Pixel (8, 4) lies in block column 2 of block row 1, hence
    // block 18.
    EXPECT_EQ(Dxt5BlockOffset(64, 8, 4), (1u * 16 + 2) * 16);

    // A 32 x 32 rectangle of a blue 64 x 64 source into the top-right quarter of a black 64 x 64 chain.
    WriteData("h/src.dds", SolidDxt5File(64, 64, 0x001F, 7));
    uint8_t* chain = FillDxt5Chain(64, 64, &levels);
    ASSERT_NE(chain, nullptr);
    const AtlasRect rect{32, 32, 32, 32, 0, 0};
    const std::string path = "h/src.dds";
    // The rectangle's side halves from 32 to 16, 8 and 4 at level 3. At level 4 it would be 2,
    // less than a block, so 4 is returned as the first level not copied.
    const int32_t next = CopyDxt5Region(chain, path.c_str(), rect, 64, 64, 64, 64);
    EXPECT_EQ(next, 4) << "levels 0..3 hold whole blocks of the rectangle";
    EXPECT_EQ(BlockColour(chain + Dxt5BlockOffset(64, 40, 40)), 0x001F);
    EXPECT_EQ(BlockColour(chain + Dxt5BlockOffset(64, 8, 8)), 0);
    const AtlasRect outside{32, 32, 60, 60, 48, 48};
    CopyDxt5Region(chain, path.c_str(), outside, 64, 64, 64, 64); // clipped, no crash
    // Filling goes on from the level the first copy returned: levels 4 to 6, with sides 4, 2 and
    // 1.
    BuildSmallDxt5Levels(chain, next, 64, 64);
    Texture2D* texture = Keep(CreateDxt5Texture(chain, 64, 64));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->levels, 7u);
    const std::vector<Rgba> level0 = ReadLevel(texture, 0);
    EXPECT_EQ(level0[40 * 64 + 40], (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(level0[8 * 64 + 8], (Rgba{0, 0, 0, 255}));
}

// A rectangle read from data may be of any size and anywhere: only its overlap with the source and the target is
// walked (a side of 2^31 took hours, and its rounding overflowed), and what lands is what a rectangle cut to
// the overlap would copy.
TEST_F(TextureAtlasTest, Dxt5RegionsOfAnySizeOrPlaceCopyOnlyTheirOverlap)
{
    WriteData("h/any.dds", SolidDxt5File(64, 64, 0x001F, 7));
    const std::string path = "h/any.dds";
    // The minimum is written as a subtraction because 0x80000000 does not fit a signed 32-bit
    // integer.
    constexpr int32_t kMax = 0x7FFFFFFF, kMin = -0x7FFFFFFF - 1;
    struct Case
    {
        const char* name;
        AtlasRect rect;
        AtlasRect same; // a rectangle of the same overlap
    };
    // Sides come first, then the place in the target, then the place in the source. Starting at
    // kMin with side kMax, a rectangle ends at -1, before the target begins, so its overlap is
    // empty like that of the all-zero rectangle.
    const Case cases[] = {
        {"endless from the corner", {kMax, kMax, 0, 0, 0, 0}, {64, 64, 0, 0, 0, 0}},
        {"endless into the top right", {kMax, kMax, 32, 32, 0, 0}, {64, 64, 32, 32, 0, 0}},
        {"endless from far before", {kMax, kMax, kMin, kMin, 0, 0}, {0, 0, 0, 0, 0, 0}},
        {"far past the target", {kMax, kMax, kMax, kMax, 0, 0}, {0, 0, 0, 0, 0, 0}},
        {"far past the source", {kMax, kMax, 0, 0, kMax - 3, 0}, {0, 0, 0, 0, 0, 0}},
        {"negative sides", {kMin, kMin, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
    };
    const size_t bytes = Dxt5ChainBytes(64, 64);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int32_t levels = 0;
        std::vector<uint8_t> expected(bytes);
        uint8_t* chain = FillDxt5Chain(64, 64, &levels);
        ASSERT_NE(chain, nullptr);
        const int32_t expectedNext = CopyDxt5Region(chain, path.c_str(), c.same, 64, 64, 64, 64);
        // The result is kept in a buffer of its own, so the next FillDxt5Chain may hand out the
        // same memory without spoiling the comparison.
        memcpy(expected.data(), chain, bytes);
        chain = FillDxt5Chain(64, 64, &levels);
        const int32_t next = CopyDxt5Region(chain, path.c_str(), c.rect, 64, 64, 64, 64);
        EXPECT_EQ(memcmp(chain, expected.data(), bytes), 0) << "the same blocks land";
        // With an empty overlap just the bytes are compared, and the returned level is left open.
        if (c.same.width > 0)
        {
            EXPECT_EQ(next, expectedNext);
        }
    }
}
