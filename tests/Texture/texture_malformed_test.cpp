// Damaged and hostile files: every reader refuses what its bytes do not hold, without crashing and
// without uploading from memory the file did not fill.
#include "TextureTestKit.h"

#include "SDK/Graphics/Texture/Texture2DOGL.h"
#include "SDK/Graphics/Texture/TextureAsync.h"
#include "SDK/ImgDecoders/ImageDecoder.h"
#include "SDK/ImgDecoders/PVRHeader.h"

using namespace textest;

namespace
{
// Builds a DDS file in memory: the header, then the blocks of each level, largest first, filled
// with 0x11. Blocks count as 8 bytes whatever the FourCC, so the data length is right for DXT1. An
// 8x8 file with one level has 2x2 blocks, 32 bytes after the header.
std::string SolidDds(uint32_t w, uint32_t h, uint32_t levels, const char* fourcc = "DXT1")
{
    std::string out = DdsHeader(w, h, levels, fourcc);
    for (uint32_t l = 0; l < levels; ++l)
    {
        // Sides halve per level but stop at 1, so narrow levels still take up a block. The shift
        // needs a level below 32, which is why cases with absurd level counts call DdsHeader
        // directly.
        const uint32_t lw = std::max(1u, w >> l), lh = std::max(1u, h >> l);
        // Sides round up to whole 4x4 blocks: a 2x2 or 1x1 level still takes 8 bytes.
        out += std::string(size_t((lw + 3) / 4) * ((lh + 3) / 4) * 8, '\x11');
    }
    return out;
}

const uint64_t kRgba8888 = PVRChannelFormat('r', 'g', 'b', 'a', 8, 8, 8, 8);

struct BadFile
{
    const char* what;
    const char* name;
    // A std::string holds zero bytes as well, so the length must come from size() and not from a
    // terminator.
    std::string bytes;
};

std::vector<BadFile> BadFiles()
{
    std::string legacyBadMagic;
    // Thirteen words make the 52 bytes named by the first word, and the 64 matches the pixel data
    // appended below. That leaves the twelfth word, where the tag belongs, as the reason to
    // refuse.
    for (uint32_t v : {52u, 4u, 4u, 0u, 0x12u, 64u, 32u, 0u, 0u, 0u, 0u, 0x12345678u, 1u})
        Put32(legacyBadMagic, v);
    std::string atcHeader;
    for (uint32_t v : {4u, 4u, 55u, 1u})
        Put32(atcHeader, v);
    std::string atcShort;
    // Same header as above but with an accepted third word, so the case built on it fails for its
    // data: 63 bytes where 4x4 pixels of four bytes need 64.
    for (uint32_t v : {4u, 4u, 6u, 1u})
        Put32(atcShort, v);
    // Most entries spoil one thing and keep the rest plausible, so a refusal points at one check.
    // Four levels of 8x8 DXT1 need 32+8+8+8 bytes, and the cut at 128+32+8 leaves two. A 4x4
    // picture has three levels (4, 2, 1), so a fourth is refused although its bytes are there.
    // Literals with embedded zeros pass an explicit length, or they would end at the first zero.
    return {
        {"dds header cut short", "x.dds", SolidDds(8, 8, 1).substr(0, 100)},
        {"dds data cut short", "x.dds", SolidDds(8, 8, 1).substr(0, 128 + 16)},
        {"dds missing mip levels", "x.dds", SolidDds(8, 8, 4).substr(0, 128 + 32 + 8)},
        {"dds unknown FourCC", "x.dds", SolidDds(8, 8, 1, "ATI2")},
        {"dds no magic", "x.dds", "XXXX" + SolidDds(8, 8, 1).substr(4)},
        {"dds huge sides", "x.dds", DdsHeader(100000, 100000, 1, "DXT5") + std::string(64, '\0')},
        {"dds zero width", "x.dds", DdsHeader(0, 8, 1, "DXT1") + std::string(64, '\0')},
        {"dds more levels than the chain", "x.dds", SolidDds(4, 4, 4) + std::string(64, '\0')},
        {"dds level count overflow", "x.dds", DdsHeader(8, 8, 0xFFFFFFFFu, "DXT1") + std::string(64, '\0')},
        {"pvr cut short", "x.pvr", PvrV3Header(kRgba8888, 0, 4, 4, 1, 1).substr(0, 40)},
        {"pvr data short", "x.pvr", PvrV3Header(kRgba8888, 0, 4, 4, 1, 1) + Pixels(15, 1, 2, 3, 4)},
        {"pvr metadata beyond the file", "x.pvr", PvrV3Header(kRgba8888, 0, 4, 4, 1, 1, 0, 0x7FFFFFF0u) + Pixels(16, 1, 2, 3, 4)},
        {"pvr unknown compressed id", "x.pvr", PvrV3Header(99, 0, 4, 4, 1, 1) + std::string(256, '\0')},
        {"pvr bad channel type", "x.pvr", PvrV3Header(kRgba8888, 7, 4, 4, 1, 1) + Pixels(16, 1, 2, 3, 4)},
        {"pvr three faces", "x.pvr", PvrV3Header(kRgba8888, 0, 4, 4, 1, 3) + Pixels(48, 1, 2, 3, 4)},
        {"pvr huge sides", "x.pvr", PvrV3Header(kRgba8888, 0, 1u << 30, 1u << 30, 1, 1) + Pixels(16, 1, 2, 3, 4)},
        {"pvr levels beyond 32", "x.pvr", PvrV3Header(kRgba8888, 0, 4, 4, 40, 1) + Pixels(64, 1, 2, 3, 4)},
        {"pvr unsupported layout", "x.pvr", PvrV3Header(PVRChannelFormat('r', 'g', 0, 0, 16, 16, 0, 0), 0, 4, 4, 1, 1) + Pixels(16, 1, 2, 3, 4)},
        {"legacy pvr without its tag", "x.pvr", legacyBadMagic + Pixels(16, 1, 2, 3, 4)},
        {"atc unknown format id", "x.atc", atcHeader + std::string(64, '\0')},
        {"atc data short", "x.atc", atcShort + std::string(63, '\0')},
        {"atc header cut short", "x.atc", atcShort.substr(0, 10)},
        {"tga cut short", "x.tga", std::string("\0\0\x02\0\0\0\0\0\0\0\0\0\x04\0\x04\0\x20\x08", 18) + std::string(10, '\0')},
        {"png garbage", "x.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, '\x55')},
        {"empty file", "x.dds", ""},
    };
}
}

TEST(TextureMalformed, DecodersRefuseEveryDamagedFileInMemory)
{
    for (const BadFile& f : BadFiles())
    {
        TextureImage image = DecodeImageMemory(f.name, reinterpret_cast<const uint8_t*>(f.bytes.data()), f.bytes.size());
        EXPECT_TRUE(image.IsEmpty()) << f.what;
        EXPECT_EQ(image.data, nullptr) << f.what;
        // Free also runs on refused images, so it has to accept an empty one; if a decode wrongly
        // succeeds, its pixels are released here.
        image.Free();
    }
}

TEST(TextureMalformed, RawContainerHeadersAreBounded)
{
    struct Case
    {
        const char* what;
        RawTextureHeader header;
        size_t fileSize;
        bool ok;
    };
    // The header fields run id, kind, width, height, levels, and sizes are written as 20 header
    // bytes plus data. Six 2x2 faces at four bytes a pixel take 96 bytes, so 80 is one face short.
    // The 20000-wide case has its full 80000 bytes, so the side limit must refuse it. The 10-byte
    // file guards against subtracting the header size from a smaller unsigned length, which would
    // wrap to a huge value.
    const Case cases[] = {
        {"good 2D RGBA8", {6, 0, 4, 4, 1}, 20 + 64, true},
        {"good cube reads six faces", {6, 1, 2, 2, 3}, 20 + 96, true},
        {"cube short by one face", {6, 1, 2, 2, 1}, 20 + 80, false},
        {"compressed id", {15, 0, 4, 4, 1}, 20 + 64, false},
        {"id 40", {40, 0, 4, 4, 1}, 20 + 64, false},
        {"negative id", {-1, 0, 4, 4, 1}, 20 + 64, false},
        {"kind 2", {6, 2, 4, 4, 1}, 20 + 64, false},
        {"zero width", {6, 0, 0, 4, 1}, 20 + 64, false},
        {"huge width", {6, 0, 20000, 1, 1}, 20 + 80000, false},
        {"negative levels", {6, 0, 4, 4, -1}, 20 + 64, false},
        {"too many levels", {6, 0, 4, 4, 99}, 20 + 64, false},
        {"data short", {6, 0, 4, 4, 1}, 20 + 63, false},
        {"file shorter than header", {6, 0, 1, 1, 1}, 10, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckRawTextureHeader(c.header, c.fileSize), c.ok) << c.what;
}

TEST(TextureMalformed, DecoderHeadersRefuseDamagedSources)
{
    CreateImageDecoders();
    const std::string shortDds = SolidDds(8, 8, 1).substr(0, 60);
    const std::string badFourcc = SolidDds(8, 8, 1, "BC7 ");
    // Header alone, no pixel data: these two must be refused for the sides and the level count
    // they claim. An 8x8 chain ends after four levels, far below 40.
    const std::string huge = DdsHeader(1u << 20, 4, 1, "DXT5");
    const std::string tooManyLevels = DdsHeader(8, 8, 40, "DXT5");
    for (const std::string* bytes : {&shortDds, &badFourcc, &huge, &tooManyLevels})
    {
        ImageDecoder* decoder = FindDecoder("a.dds");
        ASSERT_NE(decoder, nullptr);
        // The outcome is read from the decoder's state: after a refused open, it must report no
        // levels and no bytes, so a caller sizing a buffer from it gets zero.
        decoder->OpenMemory(bytes->data(), bytes->size());
        EXPECT_FALSE(decoder->IsParsed());
        EXPECT_EQ(decoder->GetLevelCount(), 0);
        EXPECT_EQ(decoder->DataSizeFrom(0), 0u);
    }
}

// A separate suite name is needed because GoogleTest does not allow TEST and TEST_F in one suite.
class TextureMalformedGL : public GLTextureTest
{
};

TEST_F(TextureMalformedGL, LoadersReturnNullForDamagedFiles)
{
    CreateImageDecoders();
    // Taken before any load, so the comparison further down catches a loader that registers a
    // texture and then fails without removing it.
    const int before = Texture2D::ManagedCount();
    WriteData("m/short.dds", SolidDds(64, 64, 7).substr(0, 500));
    WriteData("m/raw.raw", RawHeader(6, 0, 64, 64, 1) + Pixels(10, 1, 1, 1, 1));
    // Sixteen bytes would fill one 4x4 block, so the refusal has to come from the format id and
    // not from missing data.
    WriteData("m/rawdxt.raw", RawHeader(18, 0, 4, 4, 1) + std::string(16, '\0'));
    WriteData("m/px.bin", Pixels(3, 1, 1, 1, 1));
    WriteData("m/grey.bin", std::string(3, '\x40'));
    EXPECT_EQ(LoadTexture("m/short", FilterState::Nearest, WrapState::Clamp, false), nullptr);
    EXPECT_EQ(LoadRawTexture("m/raw.raw"), nullptr);
    EXPECT_EQ(LoadRawTexture("m/rawdxt.raw"), nullptr);
    EXPECT_EQ(LoadRawTexture("m/missing.raw"), nullptr);
    EXPECT_EQ(LoadRawPixels(TextureFormat::RGBA8, "m/px.bin", 2, 2, FilterState::Nearest, WrapState::Clamp), nullptr);
    EXPECT_EQ(LoadRawPixels(TextureFormat::DXT5, "m/px.bin", 1, 1, FilterState::Nearest, WrapState::Clamp), nullptr);
    EXPECT_EQ(LoadGreyRawTexture("m/grey.bin", 2, 2, WrapState::Clamp), nullptr);
    // The async loader reports failure with the shared null texture, where the loaders above
    // return nullptr.
    EXPECT_EQ(LoadTextureAsync("m/short.dds", 16, FilterState::Nearest, WrapState::Clamp), Graphics::NullTexture())
        << "a partial read that falls short is refused";
    EXPECT_EQ(Texture2D::ManagedCount(), before) << "no half-made texture stays registered";

    // An image that claims more bytes than it holds uploads only the levels it has.
    std::vector<uint8_t> pixels(16 * 4, 0xFF);
    // The image borrows the vector's memory, so Free must not be called on it.
    TextureImage image;
    image.width = image.height = 4;
    image.format = TextureFormat::RGBA8;
    // Three levels of 4x4 RGBA8 need 64+16+4 bytes, and the image holds 64. The upload still
    // succeeds with level 0.
    image.levels = 3;
    image.data = pixels.data();
    image.dataSize = pixels.size(); // level 0 only
    Texture2DOGL* partial = new Texture2DOGL();
    Keep(partial);
    EXPECT_TRUE(partial->UploadImage(image, FilterState::NearestMipNearest, WrapState::Clamp, 0));
    // Ten bytes do not cover the 64 of level 0, so nothing can be uploaded and the call must
    // return false.
    image.dataSize = 10;
    Texture2DOGL* none = new Texture2DOGL();
    Keep(none);
    EXPECT_FALSE(none->UploadImage(image, FilterState::Nearest, WrapState::Clamp, 0));
}

TEST(TextureScratch, BufferIsFreedAfter101StepsWithoutNewTextures)
{
    ResetTextureGlobals();
    ASSERT_NE(GetScratchBuffer(1000), nullptr);
    EXPECT_EQ(GetScratchBuffer(10), GetScratchBuffer(1000)) << "a smaller request reuses the block";
    const Texture2D probe; // a change in the number of live textures starts the count again
    // This step notices the new texture and restarts the count. The next 100 steps leave the block
    // in place, and the one after them frees it, so the limit is checked from both sides.
    TextureLoaderFrameStep();
    for (int i = 0; i < 100; ++i)
        TextureLoaderFrameStep();
    EXPECT_EQ(GetScratchCapacity(), 1000u);
    TextureLoaderFrameStep();
    EXPECT_EQ(GetScratchCapacity(), 0u);
    ResetTextureGlobals();
}
