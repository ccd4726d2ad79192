// Header readers and partial reads: level sizes and offsets, the decoder choice by name, reading only
// the small levels of a file, and the streamed textures built on them.
#include "TextureTestKit.h"

#include "SDK/Graphics/Texture/StreamedTexture.h"
#include "SDK/Graphics/Texture/TextureAsync.h"
#include "SDK/ImgDecoders/ImageDecoder.h"
#include "SDK/ImgDecoders/PVRHeader.h"

#include "support/PngBytes.h"

#include <chrono>
#include <thread>

using namespace textest;

namespace
{
// Every level solid, its blocks marked with the level number in the colour word.
std::string LevelMarkedDds(uint32_t w, uint32_t h, uint32_t levels, bool dxt5)
{
    // The marker is the level plus one, so level 0 differs from zeroed memory. It is the block's
    // first byte in DXT1 and byte 8 in DXT5, after the alpha half.
    return MakeDds(w, h, levels, dxt5, [dxt5](uint32_t l, uint32_t, uint32_t) { return SolidBlock(uint16_t(l + 1), dxt5); });
}

class TextureDecoderTest : public GLTextureTest
{
protected:
    void SetUp() override
    {
        GLTextureTest::SetUp();
        CreateImageDecoders();
    }
    // Streamed textures go first, while the device set up by the base fixture is still there.
    void TearDown() override
    {
        DestroyAllStreamedTextures();
        GLTextureTest::TearDown();
    }
};
}

TEST_F(TextureDecoderTest, DdsLevelSizesAndOffsets)
{
    WriteData("d/a.dds", LevelMarkedDds(256, 128, 9, true));
    ImageDecoder* decoder = FindDecoder("d/a.DDS");
    ASSERT_NE(decoder, nullptr);
    EXPECT_NE(dynamic_cast<DDSDecoder*>(decoder), nullptr);
    decoder = FindDecoder("d/a.dds");
    // Sizes count 16-byte blocks: 64 x 32 of them at level 0 make 32768 bytes. Level 5 is 8 x 4
    // pixels, two blocks, and from level 6 on one block is the least a level can take.
    const uint32_t sizes[9] = {32768, 8192, 2048, 512, 128, 32, 16, 16, 16};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(decoder->LevelSize(i), sizes[i]) << i;
    // Offsets count from the start of the file: the 128-byte header, then 32768 + 8192 bytes of
    // levels 0 and 1.
    EXPECT_EQ(decoder->LevelOffset(2), 41088u);
    // Levels 7 and 8 remain, 16 bytes each. Asking from one past the last level gives 0 instead of
    // failing.
    EXPECT_EQ(decoder->DataSizeFrom(7), 32u);
    EXPECT_EQ(decoder->DataSizeFrom(9), 0u);
    const uint8_t* level3 = decoder->ReadLevel(3);
    ASSERT_NE(level3, nullptr);
    EXPECT_EQ(level3[8], 4) << "level 3 carries its marker";
    EXPECT_EQ(FindDecoder("d/a.tga"), nullptr);
    EXPECT_EQ(FindDecoder(nullptr), nullptr);
}

TEST_F(TextureDecoderTest, PvrDecoderReadsContainerSizesAndRefusesEtc)
{
    WriteData("d/p.pvr", PvrV3Header(3, 0, 32, 32, 6, 1, 1, 12) + std::string(12, 'm') + std::string(1024, '\0'));
    ImageDecoder* decoder = FindDecoder("d/p.pvr");
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->GetFormat(), TextureFormat::PVRTC_RGBA_4BPP) << "this reader ignores the colour space";
    EXPECT_EQ(decoder->GetLevelCount(), 6);
    // The 52-byte container header is followed by 12 bytes of metadata, so the pixels start at 64.
    EXPECT_EQ(decoder->LevelOffset(0), 64u);
    EXPECT_EQ(decoder->LevelSize(0), 512u);
    // Level 3 is 4 x 4 pixels, 8 bytes at half a byte each, but is counted as 8 x 8, which gives
    // 32.
    EXPECT_EQ(decoder->LevelSize(3), 32u) << "PVRTC 4 bpp levels are at least 8 x 8";
    EXPECT_NE(decoder->GetContainerHeader(), nullptr);

    WriteData("d/e.pvr", PvrV3Header(23, 0, 8, 8, 1, 1) + std::string(64, '\0'));
    decoder = FindDecoder("d/e.pvr");
    // A decoder is still returned for the refused format, so callers have to look at the level
    // count and not just at the pointer.
    EXPECT_EQ(decoder->GetLevelCount(), 0);
    TextureFormatSupport astc;
    // Without PVRTC or ASTC support DecodeImageFile would look for a .dds twin instead of reading
    // the .pvr itself.
    astc.astc = true;
    SetTextureFormatSupportOverride(&astc);
    TextureImage image = DecodeImageFile("d/e.pvr", false, false);
    EXPECT_EQ(image.format, TextureFormat::ETC2_RGBA8) << "the file decoder takes what the header reader refuses";
    image.Free();
}

TEST_F(TextureDecoderTest, PngDecoderHandsOutDecodedPixels)
{
    const uint8_t rgba[4 * 4] = {200, 100, 50, 128, 1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255};
    const std::string png = PngBytes(2, 2, 4, rgba);
    WriteData("d/i.png", png);
    ImageDecoder* decoder = FindDecoder("d/i.png");
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->GetWidth(), 2u);
    EXPECT_EQ(decoder->GetFormat(), TextureFormat::RGBA8);
    ASSERT_EQ(decoder->LevelSize(0), 16u);
    const uint8_t* pixels = decoder->ReadLevel(0);
    ASSERT_NE(pixels, nullptr);
    // Bottom row first: the file's second row, then its premultiplied first row.
    EXPECT_EQ(pixels[0], 4);
    // Byte 8 starts the second row of two 4-byte pixels. Its colour is scaled by alpha 128 / 255,
    // so 200, 100, 50 become 100, 50, 25 while alpha stays 128.
    EXPECT_EQ(pixels[8], 100);
    EXPECT_EQ(pixels[9], 50);
    EXPECT_EQ(pixels[10], 25);
    EXPECT_EQ(pixels[11], 128);
}

TEST_F(TextureDecoderTest, ReducedReadsSkipTheLargeLevels)
{
    struct Case
    {
        uint32_t width, levels;
        int32_t target;
        int32_t skip;
    };
    const Case cases[] = {
        {1024, 11, 64, 4}, // 64 x 64 with 7 levels, read from the offset of level 4
        {256, 9, 1000, 0}, // no wider than the target: whole file
        {256, 2, 16, 1},   // a computed skip of 4 stops at the last level
        {1000, 3, 64, 2},  // trunc(log2 1000) - 6 = 3, limited by the 3 levels
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(n);
        const std::string name = "d/r" + std::to_string(n++) + ".dds";
        WriteData(name, LevelMarkedDds(c.width, 8, c.levels, false));
        TextureImage image = LoadImageLevels(name.c_str(), c.target);
        ASSERT_FALSE(image.IsEmpty());
        EXPECT_EQ(image.skippedLevels, c.skip);
        // The result can stay wider than the target when the file runs out of levels: 1000 with
        // three levels gives 250 for a target of 64.
        EXPECT_EQ(image.width, c.width >> c.skip);
        EXPECT_EQ(image.levels, int32_t(c.levels) - c.skip);
        EXPECT_EQ(image.data[0], c.skip + 1) << "the first level read is level " << c.skip;
        image.Free();
    }
    EXPECT_TRUE(LoadImageLevels("d/none", 64).IsEmpty());
}

TEST_F(TextureDecoderTest, StreamedTexturesKeepASmallBasePerFile)
{
    WriteData("s/big.dds", LevelMarkedDds(256, 256, 9, false));
    WriteData("s/small.dds", LevelMarkedDds(64, 64, 7, false));
    StreamedTexture* big = LoadStreamedTexture("s/big.png", 3, nullptr, nullptr);
    ASSERT_NE(big, nullptr);
    EXPECT_STREQ(big->name, "s/big.dds");
    ASSERT_NE(big->base, nullptr);
    // The base is the level 64 pixels wide: 256 shifted right by the 2 skipped levels. The full
    // size still reports the file's own width.
    EXPECT_EQ(big->base->width, 64);
    EXPECT_EQ(big->base->skippedLevels, 2);
    EXPECT_EQ(big->fullSize, 256);
    EXPECT_EQ(big->Current(), big->base);
    EXPECT_EQ(ReadLevel(big->base, 0)[0], (Rgba{0, 0, 24, 255})) << "level 2's marker colour (3 in 5-6-5 blue)";
    StreamedTexture* small = LoadStreamedTexture("s/small", 0, nullptr, nullptr);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->base->width, 64);
    // For a file that is no wider than the base, the full size reads 1024 and not its own 64.
    EXPECT_EQ(small->fullSize, 1024);
    // A second load of the same file returns the existing object, and the new group number 7 does
    // not replace the 3 it was first given.
    EXPECT_EQ(LoadStreamedTexture("s/big", 7, nullptr, nullptr), big);
    EXPECT_EQ(big->group, 3);
    // The lowest level number asked for wins, whatever the order: 3, 1, 2 leaves 1. A reset puts
    // back -1, which stands for no request.
    big->RequestLevel(3);
    big->RequestLevel(1);
    big->RequestLevel(2);
    EXPECT_EQ(big->requestedLevel, 1);
    ResetStreamRequests();
    EXPECT_EQ(big->requestedLevel, -1);
    EXPECT_EQ(LoadStreamedTexture("s/none", 0, nullptr, nullptr), nullptr);
    // TearDown destroys the streamed objects, while their base textures are handed to the fixture
    // separately.
    Keep(big->base);
    Keep(small->base);
}

TEST_F(TextureDecoderTest, AsynchronousModeDecodesOnTheWorkerAndUploadsOnThePump)
{
    WriteData("s/a.dds", LevelMarkedDds(128, 128, 8, false));
    SetAsyncTextureLoading(true);
    StartTextureWorker();
    Texture2D* t = LoadTextureAsync("s/a.dds", 32, FilterState::Nearest, WrapState::Clamp);
    Texture2D* cancelled = LoadTextureAsync("s/a.dds", 32, FilterState::Nearest, WrapState::Clamp);
    // Nothing has pumped yet, so there is no GL texture even if the worker has already decoded the
    // file. Both loads of the same name count as jobs of their own.
    EXPECT_EQ(t->handle, 0u);
    EXPECT_NE(t->pendingJob, nullptr);
    EXPECT_EQ(PendingTextureJobCount(), 2);
    delete cancelled; // a queued job of a destroyed texture goes with it
    EXPECT_EQ(PendingTextureJobCount(), 1);
    // The wait is bounded at 2000 rounds of at least a millisecond, so a stuck worker ends in the
    // failed count below and not in a hang.
    for (int i = 0; i < 2000 && PendingTextureJobCount() > 0; ++i)
    {
        PumpAsyncTextures();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The worker is stopped and the mode switched off before the fatal checks, so a failure there
    // does not leave either of them on for the next test.
    StopTextureWorker();
    SetAsyncTextureLoading(false);
    ASSERT_EQ(PendingTextureJobCount(), 0);
    ASSERT_NE(t->handle, 0u);
    EXPECT_EQ(t->width, 32) << "only the levels at and below the target were read";
    EXPECT_EQ(t->pendingJob, nullptr);
    delete t;
}
