// Pictures decoded ahead on worker threads: the loader gets the very bytes its own decode gives (layout, row
// order, premultiplied alpha, a refused file), whichever of finished, running or not started the decode is.
#include "TextureTestKit.h"

#include "SDK/Graphics/Texture/ImagePrefetch.h"
#include "SDK/utils/ProcessStop.h"

#include "support/PngBytes.h"

#include <cstring>
#include <string>
#include <vector>

using namespace textest;

namespace
{
// A w x h picture of `channels` channels (1 grey, 3 RGB, 4 RGBA) with every pixel different, as PNG.
std::string PatternPng(int w, int h, int channels)
{
    std::vector<uint8_t> pixels(size_t(w) * h * channels);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 7 + i / 5);
    return PngBytes(w, h, channels, pixels.data());
}

// An uncompressed 32-bit TGA, every pixel different.
std::string PatternTga(int w, int h)
{
    std::string out(18, '\0');
    out[2] = 2;
    out[12] = char(w & 0xFF);
    out[13] = char(w >> 8);
    out[14] = char(h & 0xFF);
    out[15] = char(h >> 8);
    out[16] = 32;
    out[17] = 8;
    for (int i = 0; i < w * h * 4; ++i)
        out += char(i * 13 + 1);
    return out;
}

struct DecodedCopy
{
    uint32_t width = 0, height = 0;
    TextureFormat format = TextureFormat::R8;
    int32_t levels = -1;
    std::vector<uint8_t> bytes;
};

DecodedCopy Copy(TextureImage image)
{
    DecodedCopy copy;
    copy.width = image.width;
    copy.height = image.height;
    copy.format = image.format;
    copy.levels = image.levels;
    if (image.data)
        copy.bytes.assign(image.data, image.data + image.dataSize);
    image.Free();
    return copy;
}

class TexturePrefetchTest : public GLTextureTest
{
protected:
    void TearDown() override
    {
        ClearProcessStop();
        DropPrefetchedImages();
        GLTextureTest::TearDown();
    }
};
} // namespace

TEST_F(TexturePrefetchTest, APrefetchedDecodeIsTheLoadersOwnDecode)
{
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"p/rgba.png", PatternPng(300, 200, 4)}, // premultiplied, rows bottom first
        {"p/rgb.png", PatternPng(129, 65, 3)},
        {"p/grey.png", PatternPng(33, 17, 1)},
        {"p/tiny.png", PatternPng(4, 4, 4)}, // one level kept as it is
        {"p/pic.tga", PatternTga(40, 24)},
        {"p/cut.png", PatternPng(64, 64, 4).substr(0, 90)}, // refused: an empty image both ways
    };
    std::vector<DecodedCopy> direct;
    for (const Case& c : cases)
    {
        WriteData(c.name, c.bytes);
        direct.push_back(Copy(DecodeImageFile(c.name, true, false)));
    }
    // Queued all at once: some are taken finished, some while running, some before a worker reached them.
    std::vector<const char*> names;
    for (const Case& c : cases)
        names.push_back(c.name);
    PrefetchImageFiles(names.data(), int(names.size()));
    EXPECT_EQ(PrefetchedImageCount(), int(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
    {
        const DecodedCopy ahead = Copy(DecodeImageFile(names[i], true, false));
        EXPECT_EQ(ahead.width, direct[i].width) << names[i];
        EXPECT_EQ(ahead.height, direct[i].height) << names[i];
        EXPECT_EQ(ahead.format, direct[i].format) << names[i];
        EXPECT_EQ(ahead.levels, direct[i].levels) << names[i];
        EXPECT_TRUE(ahead.bytes == direct[i].bytes) << names[i];
    }
    EXPECT_EQ(PrefetchedImageCount(), 0) << "each decode is handed out once";
    EXPECT_EQ(direct[5].width, 0u);
    EXPECT_GT(direct[0].width, 0u);
}

TEST_F(TexturePrefetchTest, OnlyPicturesAreQueuedOnceAndWhatNobodyTakesIsDropped)
{
    WriteData("q/a.png", PatternPng(16, 16, 4));
    WriteData("q/b.dds", "not decoded here");
    const char* names[] = {"q/a.png", "q/a.png", "q/b.dds", "q/none", "", nullptr, "q/missing.png"};
    PrefetchImageFiles(names, 7);
    EXPECT_EQ(PrefetchedImageCount(), 2) << "a.png once and the missing picture; no container, no nameless file";
    TextureImage image;
    EXPECT_FALSE(TakePrefetchedImage("q/b.dds", &image));
    EXPECT_FALSE(TakePrefetchedImage("q/other.png", &image));
    EXPECT_TRUE(TakePrefetchedImage("q/missing.png", &image));
    EXPECT_TRUE(image.IsEmpty()) << "a file that is not there decodes to nothing, as the loader's own decode";
    EXPECT_EQ(PrefetchedImageCount(), 1);
    DropPrefetchedImages();
    EXPECT_EQ(PrefetchedImageCount(), 0);
    EXPECT_FALSE(TakePrefetchedImage("q/a.png", &image)) << "dropped: the loader decodes it itself";

    // The loader reads a prefetched picture into the texture it would have made.
    PrefetchImageFiles(names, 1);
    Texture2D* texture = LoadTexture("q/a.png", FilterState::Nearest, WrapState::Clamp, false);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 16);
    EXPECT_EQ(PrefetchedImageCount(), 0);
}

TEST_F(TexturePrefetchTest, DecodesLeftRunningByADropNeverReachTheNextQueueOfTheSameNames)
{
    // Big enough that a drop right after the queueing finds decodes under way; each is left to its worker.
    const char* names[] = {"r/a.png", "r/b.png", "r/c.png"};
    std::vector<DecodedCopy> direct;
    for (int i = 0; i < 3; ++i)
    {
        WriteData(names[i], PatternPng(700 + 100 * i, 500, 4));
        direct.push_back(Copy(DecodeImageFile(names[i], true, false)));
    }
    for (int round = 0; round < 3; ++round)
    {
        PrefetchImageFiles(names, 3);
        DropPrefetchedImages();
        EXPECT_EQ(PrefetchedImageCount(), 0);
    }
    PrefetchImageFiles(names, 3);
    for (int i = 0; i < 3; ++i)
    {
        const DecodedCopy ahead = Copy(DecodeImageFile(names[i], true, false));
        EXPECT_EQ(ahead.width, direct[i].width) << names[i];
        EXPECT_TRUE(ahead.bytes == direct[i].bytes) << names[i];
    }
    EXPECT_EQ(PrefetchedImageCount(), 0);
}

TEST_F(TexturePrefetchTest, AStoppingProcessQueuesAndLoadsNoPictureButKeepsTheLoadedOnes)
{
    WriteData("s/kept.png", PatternPng(32, 32, 4));
    WriteData("s/new.png", PatternPng(32, 32, 4));
    Texture2D* kept = LoadTexture("s/kept.png", FilterState::Nearest, WrapState::Clamp, false);
    ASSERT_NE(kept, nullptr);
    NoteProcessStop();
    const char* names[] = {"s/new.png"};
    PrefetchImageFiles(names, 1);
    EXPECT_EQ(PrefetchedImageCount(), 0) << "nothing is decoded ahead for a process that ends";
    EXPECT_EQ(LoadTexture("s/new.png", FilterState::Nearest, WrapState::Clamp, false), nullptr);
    EXPECT_EQ(LoadTexture("s/kept.png", FilterState::Nearest, WrapState::Clamp, false), kept)
        << "what is loaded stays usable until the end";
    ClearProcessStop();
    Texture2D* later = LoadTexture("s/new.png", FilterState::Nearest, WrapState::Clamp, false);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->width, 32);
}
