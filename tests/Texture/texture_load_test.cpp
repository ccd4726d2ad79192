// Loading every file format into textures on the real driver, with the pixels read back from a drawn
// quad; the upload rules (dropped levels, mip chains, cubes, grey pictures in two channels); release and
// reload; the name cache.
#include "TextureTestKit.h"

#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/Texture/Texture2DOGL.h"
#include "SDK/Graphics/Texture/TextureAsync.h"
#include "SDK/ImgDecoders/ImageDecoder.h"
#include "SDK/ImgDecoders/PVRHeader.h"

#include "support/PngBytes.h"

#include <cstdlib>
#include <cstring>

using namespace textest;

namespace
{
// Red takes the top five bits, green the middle six and blue the low five, so a channel at its
// maximum sets just its own bits.
constexpr uint16_t kRed565 = 0xF800, kGreen565 = 0x07E0, kBlue565 = 0x001F, kWhite565 = 0xFFFF;
const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

// An uncompressed 32-bit TGA (type 2), rows bottom first as GL takes them.
std::string MakeTga(int w, int h, const std::vector<Rgba>& pixels)
{
    // The header is 18 bytes: the type at 2, width and height low byte first at 12 to 15, bits per
    // pixel at 16. Byte 17 declares 8 alpha bits and leaves the top-origin bit clear, which makes
    // the first row the bottom one.
    std::string out(18, '\0');
    out[2] = 2;
    out[12] = char(w & 0xFF);
    out[13] = char(w >> 8);
    out[14] = char(h & 0xFF);
    out[15] = char(h >> 8);
    out[16] = 32;
    out[17] = 8;
    // TGA stores a pixel as blue, green, red, alpha.
    for (const Rgba& p : pixels)
        out += std::string{char(p.b), char(p.g), char(p.r), char(p.a)};
    return out;
}

// The rows are given top first, the reverse of MakeTga, so index 0 is the top-left pixel here and
// the bottom-left one there.
std::string MakePng(int w, int h, const std::vector<Rgba>& topDown)
{
    return PngBytes(w, h, 4, topDown.data());
}

// The four 4 x 4 quadrants of an 8 x 8 DXT image: red, green (bottom row of blocks), blue, white (top).
std::string QuadrantDds(bool dxt5, uint8_t alpha = 255)
{
    const uint16_t colours[4] = {kRed565, kGreen565, kBlue565, kWhite565};
    // Block row 0 is the bottom one. Block (1, 0) takes colour 1, green, and block (1, 1) takes
    // colour 3, white.
    return MakeDds(8, 8, 1, dxt5, [&](uint32_t, uint32_t bx, uint32_t by) { return SolidBlock(colours[by * 2 + bx], dxt5, alpha); });
}

// A fatal check in here leaves just this helper, so the calling test goes on. The alpha argument
// changes the expected alpha but not the colours.
void ExpectQuadrants(const std::vector<Rgba>& px, uint8_t alpha = 255)
{
    ASSERT_EQ(px.size(), 64u);
    const Rgba expect[4] = {{255, 0, 0, alpha}, {0, 255, 0, alpha}, {0, 0, 255, alpha}, {255, 255, 255, alpha}};
    // Dividing a pixel's position by 4 gives its block: pixel (5, 6) belongs to entry 1 * 2 + 1 =
    // 3, white.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(px[y * 8 + x], expect[(y / 4) * 2 + x / 4]) << "at " << x << "," << y;
}

class TextureLoadTest : public GLTextureTest
{
protected:
    // The decoders are created after the base fixture is up and before any test loads a file.
    void SetUp() override
    {
        GLTextureTest::SetUp();
        CreateImageDecoders();
    }
};
}

TEST_F(TextureLoadTest, TgaLoadsAsStoredAndPngIsPremultipliedTopRowUp)
{
    std::vector<Rgba> tga(16, kBlue);
    tga[0] = kRed;                  // bottom-left
    tga[15] = Rgba{10, 20, 30, 40}; // top-right, 32-bit TGA keeps its colour (no premultiply)
    WriteData("t/a.tga", MakeTga(4, 4, tga));
    // The name says .png but the file on disk is a .tga: the extension is dropped, the formats are
    // searched, and the texture keeps the bare name.
    Texture2D* a = LoadTexture("t/a.png", FilterState::Nearest, WrapState::Clamp, false);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->GetFileName(), "t/a");
    EXPECT_EQ(DrawAndRead(a, 4, 4), tga);

    std::vector<Rgba> png(16, kGreen);
    png[0] = Rgba{200, 100, 50, 128}; // the file's top-left pixel
    WriteData("t/b.png", MakePng(4, 4, png));
    Texture2D* b = LoadTexture("t/b", FilterState::Nearest, WrapState::Clamp, false);
    ASSERT_NE(b, nullptr);
    const std::vector<Rgba> px = DrawAndRead(b, 4, 4);
    // Index 12 is row 3, column 0 in the bottom-up read-back. The colour is scaled by 128 / 255,
    // so 200, 100, 50 become 100, 50, 25.
    EXPECT_EQ(px[12], (Rgba{100, 50, 25, 128})) << "top-left pixel lands in the top GL row, premultiplied";
    EXPECT_EQ(px[0], kGreen);
}

TEST_F(TextureLoadTest, DxtFilesUploadTheirBlocksWhenTheDriverTakesS3tc)
{
    const TextureFormatSupport support = GetTextureFormatSupport();
    ASSERT_TRUE(support.dxt1) << "Mesa exposes S3TC; without it the loader would skip .dds files";
    WriteData("t/q1.dds", QuadrantDds(false));
    WriteData("t/q5.dds", QuadrantDds(true, 128));
    Texture2D* q1 = LoadTexture("t/q1", FilterState::Nearest, WrapState::Clamp, false);
    Texture2D* q5 = LoadTexture("t/q5", FilterState::Nearest, WrapState::Clamp, false);
    ASSERT_NE(q1, nullptr);
    ASSERT_NE(q5, nullptr);
    EXPECT_EQ(q1->format, TextureFormat::DXT1);
    EXPECT_EQ(q5->format, TextureFormat::DXT5);
    ExpectQuadrants(DrawAndRead(q1, 8, 8));
    // Alpha is 128 throughout, yet the colours are expected at full strength: DXT blocks go to the
    // driver as stored, without premultiplying.
    ExpectQuadrants(DrawAndRead(q5, 8, 8), 128);
}

TEST_F(TextureLoadTest, WithoutS3tcTheSearchFallsBackToTheNextCandidate)
{
    WriteData("t/c.dds", QuadrantDds(false));
    WriteData("t/c.tga", MakeTga(2, 2, std::vector<Rgba>(4, kBlue)));
    char found[512];
    EXPECT_STREQ(FindTextureFile("t/c", found, sizeof(found)), "t/c.dds");
    // A driver without PVRTC or ASTC formats reads a .pvr name's DDS twin.
    TextureImage twin = DecodeImageFile("t/c.pvr", false, false);
    EXPECT_EQ(twin.format, TextureFormat::DXT1);
    EXPECT_EQ(twin.width, 8u);
    twin.Free();
    // This support record lacks DXT1, so the search must pass over the .dds that it found first a
    // few lines above and settle on the .tga.
    TextureFormatSupport none;
    SetTextureFormatSupportOverride(&none);
    EXPECT_STREQ(FindTextureFile("t/c", found, sizeof(found)), "t/c.tga");
    Texture2D* c = LoadTexture("t/c", FilterState::Nearest, WrapState::Clamp, false);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->format, TextureFormat::RGBA8);
    EXPECT_EQ(DrawAndRead(c, 2, 2), std::vector<Rgba>(4, kBlue));
}

TEST_F(TextureLoadTest, PvrFilesOfEveryHeaderKindDecodeToPixels)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        std::vector<Rgba> expect;
    };
    TextureFormatSupport astc;
    astc.astc = true; // a driver that takes PVR containers
    SetTextureFormatSupportOverride(&astc);
    // Four rows of four pixels, each row in one colour, bottom first. The same picture is built as
    // Rgba values below, and each container must decode to it.
    const std::string rgba = Pixels(4, 255, 0, 0, 255) + Pixels(4, 0, 255, 0, 255) + Pixels(4, 0, 0, 255, 255) + Pixels(4, 255, 255, 255, 255);
    std::vector<Rgba> rows;
    for (const Rgba& c : {kRed, kGreen, kBlue, kWhite})
        rows.insert(rows.end(), 4, c);
    // Swapping bytes 0 and 2 of each pixel stores the same picture as blue, green, red, alpha, so
    // a loader that ignored the channel order would show red and blue exchanged.
    std::string bgra = rgba;
    for (size_t i = 0; i < bgra.size(); i += 4)
        std::swap(bgra[i], bgra[i + 2]);
    std::string legacy;
    // The old header is thirteen 32-bit words, 52 bytes, and its first word states that length. It
    // gives 64 bytes of pixels at 32 bits each and one mask per channel, with the magic near the
    // end instead of at the start.
    for (uint32_t v : {52u, 4u, 4u, 0u, 0x12u, 64u, 32u, 0xFFu, 0xFF00u, 0xFF0000u, 0xFF000000u, kPVRLegacyMagic, 1u})
        Put32(legacy, v);
    // The first case puts 8 bytes of metadata ahead of the pixels, which must be skipped or the
    // picture shifts by two pixels. The last has the same container under a .etc name.
    const Case cases[] = {
        {"t/v3.pvr", PvrV3Header(PVRChannelFormat('r', 'g', 'b', 'a', 8, 8, 8, 8), 0, 4, 4, 1, 1, 0, 8) + std::string(8, 'm') + rgba, rows},
        {"t/bgra.pvr", PvrV3Header(PVRChannelFormat('b', 'g', 'r', 'a', 8, 8, 8, 8), 0, 4, 4, 1, 1) + bgra, rows},
        {"t/v2.pvr", legacy + rgba, rows},
        {"t/v3.etc", PvrV3Header(PVRChannelFormat('r', 'g', 'b', 'a', 8, 8, 8, 8), 0, 4, 4, 1, 1) + rgba, rows},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteData(c.name, c.bytes);
        TextureImage image = DecodeImageFile(c.name, false, false);
        ASSERT_EQ(image.width, 4u);
        ASSERT_EQ(image.format, TextureFormat::RGBA8);
        // The texture is uploaded straight from the decoded image, past the name cache. The image
        // is freed after the upload, which reads its memory.
        Texture2DOGL* texture = new Texture2DOGL();
        Keep(texture);
        ASSERT_TRUE(texture->UploadImage(image, FilterState::Nearest, WrapState::Clamp, 0));
        image.Free();
        EXPECT_EQ(DrawAndRead(texture, 4, 4), c.expect);
    }
}

TEST_F(TextureLoadTest, PvrCubeUploadsSixFacesPerLevelInFaceOrder)
{
    TextureFormatSupport astc;
    astc.astc = true;
    SetTextureFormatSupportOverride(&astc);
    std::string bytes = PvrV3Header(PVRChannelFormat('r', 'g', 'b', 'a', 8, 8, 8, 8), 0, 2, 2, 2, 6);
    const uint8_t faces[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
    // The container stores level by level, with the six faces inside a level: four pixels a face
    // at 2 x 2, then one at 1 x 1. Read face by face instead, the faces would get each other's
    // colours.
    for (int level = 0; level < 2; ++level)
        for (const auto& f : faces)
            bytes += Pixels(level ? 1 : 4, f[0], f[1], f[2], 255);
    WriteData("t/cube.pvr", bytes);
    TextureImage image = DecodeImageFile("t/cube.pvr", false, false);
    ASSERT_EQ(image.levels, 2);
    Texture2DOGL* cube = new Texture2DOGL();
    Keep(cube);
    // The filter uses mip levels, so both levels of the file are kept. With a filter that does
    // not, the upload keeps one, as the table of dropped levels further down shows.
    ASSERT_TRUE(cube->UploadImage(image, FilterState::NearestMipNearest, WrapState::Clamp, 0));
    image.Free();
    EXPECT_EQ(cube->kind, TEXTURE_KIND_CUBE);
    EXPECT_EQ(cube->levels, 2u);
    for (int f = 0; f < 6; ++f)
    {
        const Rgba want{faces[f][0], faces[f][1], faces[f][2], 255};
        EXPECT_EQ(ReadLevel(cube, 0, f), std::vector<Rgba>(4, want)) << "face " << f;
        EXPECT_EQ(ReadLevel(cube, 1, f), std::vector<Rgba>(1, want)) << "face " << f;
    }
}

TEST_F(TextureLoadTest, RawAndGreyLoadersAndAtcFiles)
{
    // A raw cube container with 3 levels: only the six level-0 faces are read.
    std::string raw = RawHeader(6, 1, 2, 2, 3);
    const uint8_t shades[6] = {10, 50, 90, 130, 170, 210};
    for (uint8_t s : shades)
        raw += Pixels(4, s, 0, 0, 255);
    WriteData("t/cube.raw", raw);
    Texture2D* cube = LoadRawTexture("t/cube.raw");
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->kind, TEXTURE_KIND_CUBE);
    EXPECT_EQ(cube->levels, 1u);
    for (int f = 0; f < 6; ++f)
        EXPECT_EQ(ReadLevel(cube, 0, f), std::vector<Rgba>(4, Rgba{shades[f], 0, 0, 255}));

    WriteData("t/px.bin", Pixels(4, 1, 2, 3, 4));
    // The file is bare pixels with no header, so format and size must come from the caller. The
    // colours 1, 2, 3 come back unchanged beside alpha 4, so nothing is premultiplied.
    Texture2D* px = LoadRawPixels(TextureFormat::RGBA8, "t/px.bin", 2, 2, FilterState::Nearest, WrapState::Clamp);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(DrawAndRead(px, 2, 2), std::vector<Rgba>(4, Rgba{1, 2, 3, 4}));

    WriteData("t/grey.bin", std::string{char(0), char(60), char(120), char(240)});
    Texture2D* grey = LoadGreyRawTexture("t/grey.bin", 2, 2, WrapState::Clamp);
    ASSERT_NE(grey, nullptr);
    // One grey byte a pixel is spread over all four channels, alpha included: 60 reads back as
    // (60, 60, 60, 60).
    EXPECT_EQ(ReadLevel(grey, 0), (std::vector<Rgba>{{0, 0, 0, 0}, {60, 60, 60, 60}, {120, 120, 120, 120}, {240, 240, 240, 240}}));

    std::string atc;
    // Four 32-bit words stand in front of the pixels.
    for (uint32_t v : {2u, 2u, 6u, 1u})
        Put32(atc, v);
    WriteData("t/a.atc", atc + Pixels(4, 7, 8, 9, 255));
    TextureImage image = DecodeImageFile("t/a.atc", true, false);
    ASSERT_EQ(image.width, 2u);
    EXPECT_EQ(image.format, TextureFormat::RGBA8);
    // The image points into memory that it does not own. Free is still called on it, so callers
    // need not tell the two kinds apart.
    EXPECT_FALSE(image.ownsData) << "scratch data belongs to the shared buffer";
    image.Free();
}

TEST_F(TextureLoadTest, GeneratedSampleDataLoadsFromTheBuildFolder)
{
    // The sample files are made by the build, so without its folder the test is skipped and not
    // failed.
    const char* build = getenv("KORVANE_BUILD_DIR");
    if (!build)
        GTEST_SKIP() << "no build folder";
    // The root is joined to names as it stands, so it needs the trailing slash.
    SetDataRoot((std::string(build) + "/").c_str());
    for (const char* name : {"data/white", "data/black", "data/transparent", "data/nmap", "data/blob"})
        EXPECT_NE(LoadTexture(name, FilterState::Linear, WrapState::Clamp, false), nullptr) << name;
    Texture2D* white = FindTexture("data/white");
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(DrawAndRead(white, 8, 8), std::vector<Rgba>(64, kWhite));
    Texture2D* nmap = FindTexture("data/nmap");
    // Index 27 is row 3, column 3 of the 8 x 8 picture. The value is a normal pointing straight
    // out of the surface.
    EXPECT_EQ(DrawAndRead(nmap, 8, 8)[27], (Rgba{128, 128, 255, 255}));

    // The DXT1 checker: 16-pixel cells of red-ish and blue-ish colour.
    Texture2D* checker = LoadTexture("data/textures/samples/checker_dxt1", FilterState::Nearest, WrapState::Clamp, false);
    ASSERT_NE(checker, nullptr);
    EXPECT_EQ(checker->format, TextureFormat::DXT1);
    const std::vector<Rgba> px = DrawAndRead(checker, 64, 64);
    // Pixel (8, 8) is the middle of the first cell, and (24, 8) the middle of the next one. Wide
    // bounds are used because DXT1 keeps colours at reduced precision.
    EXPECT_GT(px[8 * 64 + 8].r, 150);
    EXPECT_LT(px[8 * 64 + 8].b, 100);
    EXPECT_GT(px[8 * 64 + 24].b, 150);
    for (const char* name : {"data/textures/samples/checker_dxt5", "data/textures/samples/sample_tga",
                             "data/textures/samples/sample_png"})
        EXPECT_NE(LoadTexture(name, FilterState::Trilinear, WrapState::Repeat, false), nullptr) << name;
    EXPECT_NE(LoadRawTexture("data/textures/samples/sample.raw"), nullptr);
    EXPECT_NE(LoadCubeTexture("data/textures/samples/cube"), nullptr);
    TextureFormatSupport astc;
    // The driver is declared able to take PVR containers, so that the sample is read itself and
    // not looked for as a .dds twin.
    astc.astc = true;
    SetTextureFormatSupportOverride(&astc);
    TextureImage pvr = DecodeImageFile("data/textures/samples/sample.pvr", false, true);
    EXPECT_EQ(pvr.width, 16u);
    pvr.Free();
}

TEST_F(TextureLoadTest, UploadDropsLevelsButKeepsTheTopLevelAtLeast64)
{
    struct Case
    {
        uint32_t w, h, levels;
        int32_t skip;
        FilterState* filter;
        int32_t expectW, expectH;
        uint32_t expectLevels;
    };
    // Asked to drop two levels, 128 x 128 drops one, since two would leave 32, and 32 x 32 drops
    // none. The longer side counts: 512 x 32 drops both and ends at 128 x 8. With plain Nearest
    // one level is kept.
    const Case cases[] = {
        {256, 256, 9, 2, FilterState::NearestMipNearest, 64, 64, 7},
        {256, 256, 9, 2, FilterState::Nearest, 64, 64, 1},
        {128, 128, 8, 2, FilterState::NearestMipNearest, 64, 64, 7},
        {32, 32, 6, 2, FilterState::NearestMipNearest, 32, 32, 6},
        {512, 32, 10, 2, FilterState::NearestMipNearest, 128, 8, 8},
        {64, 64, 1, 2, FilterState::NearestMipNearest, 64, 64, 7}, // one level: never skipped, chain generated
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(n);
        const std::string name = "t/s" + std::to_string(n++);
        // Level l is solid: red at even levels, blue at odd ones, so the uploaded top level is recognisable.
        WriteData(name + ".dds", MakeDds(c.w, c.h, c.levels, false, [](uint32_t l, uint32_t, uint32_t) {
                      return SolidBlock(l % 2 ? kBlue565 : kRed565, false);
                  }));
        // The setting is global, so it is raised for this one load and put back before the checks,
        // where a failure could leave the test early.
        TextureSkipLevels = c.skip;
        Texture2D* t = LoadTexture(name.c_str(), c.filter, WrapState::Clamp, false);
        TextureSkipLevels = 0;
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->width, c.expectW);
        EXPECT_EQ(t->height, c.expectH);
        EXPECT_EQ(t->levels, c.expectLevels);
        // The number of dropped levels is worked out from the widths: 256 has to be halved twice
        // to reach 64. An even number then means a red top level, an odd one a blue.
        const int dropped = [&] { int s = 0; while ((c.w >> s) > uint32_t(c.expectW)) ++s; return s; }();
        const Rgba top = dropped % 2 ? kBlue : kRed;
        EXPECT_EQ(ReadLevel(t, 0)[0], top);
        if (c.expectLevels > 1)
        {
            // In a file with a chain the next level has the other colour. A generated level is
            // averaged from the solid top one and so repeats its colour.
            EXPECT_EQ(ReadLevel(t, 1)[0], c.levels == 1 ? top : (dropped % 2 ? kRed : kBlue));
        }
    }
}

TEST_F(TextureLoadTest, MemorySizeAndSamplerStatesFollowTheTexture)
{
    std::vector<uint8_t> pixels(256 * 256 * 4, 0x80);
    Texture2D* t = Keep(CreateTextureFromRGBA256(pixels.data()));
    ASSERT_NE(t, nullptr);
    // 256 x 256 pixels of 4 bytes in a single level.
    EXPECT_EQ(t->GetMemorySize(), 262144u);
    t->SetFilterState(FilterState::Trilinear);
    EXPECT_EQ(t->filterState, FilterState::Trilinear);
    Texture2D* mip = Keep(CreateTexture(TextureFormat::RGBA8, 256, 256, FilterState::Trilinear));
    ASSERT_NE(mip, nullptr);
    EXPECT_EQ(mip->levels, 9u);
    // This is 262144 * 4 / 3 rounded down, one byte more than the exact sum of the nine levels,
    // 349524. An exact sum in its place would fail here.
    EXPECT_EQ(mip->GetMemorySize(), 349525u);
    GLint wrap = 0;
    // glGetTexParameteriv reads the texture that is bound, not one given by name. The second query
    // relies on the same binding, so SetWrapState must leave this texture bound.
    s_device->BindTexture(mip, 0);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    mip->SetWrapState(WrapState::Repeat);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_REPEAT);
    // The total is a lower bound, as other textures may be alive at the same time.
    EXPECT_EQ(GetTotalTextureMemory() >= 262144u + 349525u, true);
}

// A filter's anisotropy reaches GL held to the device's limit: on the CPU rasterizers the limit is 1, as
// their anisotropic filter's work grows with the whole footprint (a frame near the horizon took minutes).
TEST_F(TextureLoadTest, AnisotropyIsHeldToTheDeviceLimit)
{
    ASSERT_TRUE(GLEW_EXT_texture_filter_anisotropic);
    // The limit depends on the renderer and the device's maximum, so it is computed again here and
    // not written as a number.
    EXPECT_EQ(g_GraphicsInfo.anisotropyLimit, TextureAnisotropyLimit(g_GraphicsInfo.renderer, s_device->maxAnisotropy));
    if (strstr(g_GraphicsInfo.renderer, "llvmpipe"))
    {
        EXPECT_EQ(g_GraphicsInfo.anisotropyLimit, 1.0f);
    }

    auto applied = [&](Texture2D* t) {
        // GL leaves the value alone when a query fails, so -1 would show up as a mismatch with any
        // expected result.
        GLfloat value = -1.0f;
        s_device->BindTexture(t, 0);
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &value);
        return value;
    };
    const float saved = g_GraphicsInfo.anisotropyLimit;
    // This filter's anisotropy is read instead of assumed, and the case with limit 4 expects the
    // smaller of the two.
    const float deviceFilter = FilterState::AnisoMip->maxAnisotropy;
    // The limit caps the filter: 2 under a limit of 4 stays 2, and under a limit of 1 becomes 1. A
    // limit of 0 must still give 1, the least GL accepts.
    const struct { float limit; FilterState* filter; float expected; } cases[] = {
        {1.0f, FilterState::LinearMipNearestAniso2, 1.0f}, {1.0f, FilterState::AnisoMip, 1.0f},
        {4.0f, FilterState::LinearMipNearestAniso2, 2.0f}, {4.0f, FilterState::AnisoMip, std::min(deviceFilter, 4.0f)},
        {4.0f, FilterState::Trilinear, 1.0f},              {0.0f, FilterState::LinearAniso2, 1.0f},
    };
    for (const auto& c : cases)
    {
        // The limit is changed before the texture is made and its filter set, because that is when
        // the value reaches GL.
        g_GraphicsInfo.anisotropyLimit = c.limit;
        Texture2D* t = Keep(CreateTexture(TextureFormat::RGBA8, 64, 64, FilterState::Trilinear));
        ASSERT_NE(t, nullptr);
        t->SetFilterState(c.filter);
        EXPECT_EQ(applied(t), c.expected) << "limit " << c.limit << ", filter anisotropy " << c.filter->maxAnisotropy;
        // Turning anisotropy off and on again keeps to the limit too.
        DisableAnisotropyAll();
        EXPECT_EQ(applied(t), 1.0f);
        // Enabling again must work from the filter the texture still has, held to the limit, and
        // not from the filter's raw value.
        EnableAnisotropyAll();
        EXPECT_EQ(applied(t), c.expected);
        t->SetFilterState(FilterState::LinearMipNearest);
        EXPECT_EQ(applied(t), 1.0f);
    }
    g_GraphicsInfo.anisotropyLimit = saved;
}

TEST_F(TextureLoadTest, ReleaseAndReloadKeepPixelsForEveryLoader)
{
    WriteData("r/a.tga", MakeTga(2, 2, {kRed, kGreen, kBlue, kWhite}));
    WriteData("r/c.raw", RawHeader(6, 0, 2, 2, 1) + Pixels(4, 9, 8, 7, 255));
    WriteData("r/p.bin", Pixels(4, 3, 4, 5, 6));
    WriteData("r/g.bin", std::string(4, char(77)));
    WriteData("r/l.dds", QuadrantDds(false));
    for (const char* face : {"right", "left", "up", "down", "back", "front"})
        WriteData(std::string("r/cube/") + face + ".tga", MakeTga(1, 1, {kGreen}));
    // One texture from each kind of loader, since each has to remember different things to reload:
    // a size and format for bare pixels, six files for a cube folder.
    Texture2D* all[] = {
        LoadTexture("r/a", FilterState::Nearest, WrapState::Clamp, false),
        LoadRawTexture("r/c.raw"),
        LoadRawPixels(TextureFormat::RGBA8, "r/p.bin", 2, 2, FilterState::Nearest, WrapState::Clamp),
        LoadGreyRawTexture("r/g.bin", 2, 2, WrapState::Clamp),
        LoadTextureAsync("r/l.dds", 64, FilterState::Nearest, WrapState::Clamp),
        LoadCubeTexture("r/cube"),
    };
    std::vector<std::vector<Rgba>> before;
    for (Texture2D* t : all)
    {
        ASSERT_NE(t, nullptr);
        // The asynchronous loader answers a missing file with the shared null texture, so a test
        // for nullptr alone would miss the failure.
        ASSERT_NE(t, Graphics::NullTexture());
        // One face stands for the whole cube. The other textures are compared by their first
        // level.
        before.push_back(t->kind == TEXTURE_KIND_CUBE ? ReadLevel(t, 0, 3) : ReadLevel(t, 0));
    }
    // The tag goes to textures loaded while it is set, so this one survives
    // ReleaseUntaggedTextures. Going back to -1 leaves later loads untagged.
    SetTextureTag(0);
    Texture2D* kept = LoadTexture("r/cube/right", FilterState::Nearest, WrapState::Clamp, false);
    SetTextureTag(-1);
    // The second cycle shows that a reloaded texture can be released and brought back once more.
    for (int cycle = 0; cycle < 2; ++cycle)
    {
        ReleaseUntaggedTextures();
        EXPECT_NE(kept->handle, 0u) << "tagged textures stay resident";
        for (Texture2D* t : all)
            EXPECT_EQ(t->handle, 0u);
        TextureLoaderBackground = true;
        s_device->BindTexture(all[0], 0);
        EXPECT_EQ(all[0]->handle, 0u) << "nothing reloads while the application is in the background";
        TextureLoaderBackground = false;
        // Unbinding first makes the next bind of the first texture a real change, after the bind
        // that was refused in the background.
        s_device->BindTexture(nullptr, 0);
        for (size_t i = 0; i < std::size(all); ++i)
        {
            s_device->BindTexture(all[i], 0); // the device makes it resident first
            ASSERT_NE(all[i]->handle, 0u) << i;
            EXPECT_EQ(all[i]->kind == TEXTURE_KIND_CUBE ? ReadLevel(all[i], 0, 3) : ReadLevel(all[i], 0), before[i]) << i;
        }
    }
    EXPECT_EQ(FindTexture("r/a"), all[0]) << "reloading reuses the cached object";
}

// The full-screen toggle rebuilds window, context and device while the texture objects live on: no GL name
// of the old context may survive into the new one, where it could name another texture.
TEST_F(TextureLoadTest, DeviceTeardownDropsEveryNameAndTheNextDeviceReloads)
{
    WriteData("d/a.tga", MakeTga(2, 2, {kRed, kGreen, kBlue, kWhite}));
    Texture2D* file = LoadTexture("d/a", FilterState::Nearest, WrapState::Clamp, false);
    // The second texture has no file behind it, which is the difference the end of this test turns
    // on.
    Texture2D* memory = Keep(CreateTexture(TextureFormat::RGBA8, 2, 2, FilterState::Nearest));
    ASSERT_NE(file, nullptr);
    ASSERT_NE(memory, nullptr);
    const std::vector<Rgba> before = ReadLevel(file, 0);
    ASSERT_NE(file->handle, 0u);
    ASSERT_NE(memory->handle, 0u);

    // Both handles must read 0 and the memory total must be back to nothing once the device is
    // gone, although the objects themselves live on.
    delete s_device;
    EXPECT_EQ(file->handle, 0u);
    EXPECT_EQ(memory->handle, 0u);
    EXPECT_EQ(GetTotalTextureMemory(), 0u);
    // The replacement is stored in the same shared pointer, since the helpers and the fixture go
    // on using it. It must be there before any further bind or read.
    s_device = new GraphicsOGL();

    s_device->BindTexture(file, 0);
    ASSERT_NE(file->handle, 0u) << "a texture from a file comes back on the next device";
    EXPECT_EQ(ReadLevel(file, 0), before);
    s_device->BindTexture(memory, 0);
    EXPECT_EQ(memory->handle, 0u) << "a texture made from memory has nothing to reload from";
    s_device->BindTexture(nullptr, 0);
}

TEST_F(TextureLoadTest, NameCacheAndCandidateOrder)
{
    WriteData("n/x.tga", MakeTga(1, 1, {kRed}));
    // Both names reduce to n/x, so the second load returns the first object although the
    // extensions differ.
    Texture2D* x = LoadTexture("n/x.png", FilterState::Nearest, WrapState::Clamp, false);
    EXPECT_EQ(LoadTexture("n/x.tga", FilterState::Nearest, WrapState::Clamp, false), x);
    // The last argument makes a cache hit take the new filter and wrap states. Without it the
    // cached texture keeps those it had.
    LoadTexture("n/x", FilterState::Linear, WrapState::Repeat, true);
    EXPECT_EQ(x->filterState, FilterState::Linear) << "reapply sets the states again";

    WriteData("n/a.dds", QuadrantDds(false));
    WriteData("n/a.png", MakePng(1, 1, {kBlue}));
    Texture2D* a = LoadTexture("n/a.png", FilterState::Nearest, WrapState::Clamp, false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->format, TextureFormat::DXT1) << "the .dds candidate comes first";

    WriteData("n/b.bmp", "BM");
    EXPECT_EQ(LoadTexture("n/b", FilterState::Nearest, WrapState::Clamp, false), nullptr);
    EXPECT_EQ(LoadTexture(nullptr, FilterState::Nearest, WrapState::Clamp, false), nullptr);
    // The two loaders fail differently: LoadTexture returns nullptr, LoadTextureAsync the shared
    // null texture.
    EXPECT_EQ(LoadTextureAsync("n/missing", 64, FilterState::Nearest, WrapState::Clamp), Graphics::NullTexture());
    // An asynchronous load makes a texture of its own even for a file already in the name cache.
    Texture2D* one = Keep(LoadTextureAsync("n/a.dds", 64, FilterState::Nearest, WrapState::Clamp));
    EXPECT_NE(one, a);
}

TEST_F(TextureLoadTest, CubeFolderWithAMissingFaceIsRefused)
{
    // Five of the six face names are written and "down" is left out.
    for (const char* face : {"right", "left", "up", "back", "front"})
        WriteData(std::string("cf/") + face + ".tga", MakeTga(1, 1, {kGreen}));
    // The count before the call shows whether a failed load leaves a texture behind, which the
    // null result alone would not.
    const int before = Texture2D::ManagedCount();
    EXPECT_EQ(LoadCubeTexture("cf"), nullptr);
    EXPECT_EQ(Texture2D::ManagedCount(), before) << "the half-made cube is destroyed";
    EXPECT_EQ(LoadCubeTexture(nullptr), nullptr);
}

// A single-level picture with a mipmapped filter gets its whole chain. The levels are built from its pixels
// for 8-bit R, RGB and RGBA pictures with power-of-two sides, by the driver for the others; either way each
// level must hold what the driver's own generation gives from the same first level (Mesa's software
// rasterizer, which the tests run on), or scenes drawn at a distance would change.
TEST_F(TextureLoadTest, SingleLevelPicturesGetTheDriversMipChain)
{
    struct Case
    {
        TextureFormat format;
        uint32_t channels, w, h;
        GLenum internal, pixel;
    };
    // The first five sizes are powers of two and take the path built from the pixels, two of them
    // with a side of 1. 37 x 23 and 12 x 8 go to the driver.
    const Case cases[] = {{TextureFormat::RGBA8, 4, 64, 32, GL_RGBA8, GL_RGBA}, {TextureFormat::RGB8, 3, 16, 16, GL_RGB8, GL_RGB},
                          {TextureFormat::R8, 1, 8, 32, GL_R8, GL_RED},         {TextureFormat::RGBA8, 4, 1, 16, GL_RGBA8, GL_RGBA},
                          {TextureFormat::RGBA8, 4, 32, 1, GL_RGBA8, GL_RGBA},  {TextureFormat::RGBA8, 4, 37, 23, GL_RGBA8, GL_RGBA},
                          {TextureFormat::RGB8, 3, 12, 8, GL_RGB8, GL_RGB}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " channels " << c.channels);
        std::vector<uint8_t> pixels(size_t(c.w) * c.h * c.channels);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>((i * 7919u) ^ (i >> 3) ^ (i * i)); // odd sums in every block
        TextureImage image;
        image.width = c.w;
        image.height = c.h;
        image.format = c.format;
        image.levels = 1;
        // The image borrows the vector's memory, so the vector has to outlive the upload and Free
        // is not called.
        image.data = pixels.data();
        image.dataSize = pixels.size();
        Texture2DOGL* texture = new Texture2DOGL();
        Keep(texture);
        ASSERT_TRUE(texture->UploadImage(image, FilterState::Trilinear, WrapState::Clamp, 0));

        // The chain runs until the longer side is 1: 37, 18, 9, 4, 2, 1 makes six levels.
        uint32_t levels = 1;
        for (uint32_t side = std::max(c.w, c.h); side > 1; side >>= 1)
            ++levels;
        std::vector<std::vector<Rgba>> ours;
        for (uint32_t level = 0; level < levels; ++level)
            ours.push_back(ReadLevel(texture, int(level)));

        // The driver's chain from the same first level; the device's binding is put back after.
        GLuint reference = 0;
        glGenTextures(1, &reference);
        // This bind goes straight to GL, behind the device's back, so our own levels are read out
        // beforehand and the binding is restored at the end.
        glBindTexture(GL_TEXTURE_2D, reference);
        glTexStorage2D(GL_TEXTURE_2D, GLsizei(levels), c.internal, GLsizei(c.w), GLsizei(c.h));
        // The rows are packed without padding, while GL's default of 4 assumes each row starts on
        // a multiple of four bytes. The default is put back after the upload.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(c.w), GLsizei(c.h), c.pixel, GL_UNSIGNED_BYTE, pixels.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glGenerateMipmap(GL_TEXTURE_2D);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        for (uint32_t level = 0; level < levels; ++level)
        {
            // Each side halves separately and stops at 1, so 32 x 1 is followed by 16 x 1.
            const uint32_t w = std::max(c.w >> level, 1u), h = std::max(c.h >> level, 1u);
            std::vector<Rgba> expected(size_t(w) * h);
            glGetTexImage(GL_TEXTURE_2D, GLint(level), GL_RGBA, GL_UNSIGNED_BYTE, expected.data());
            // Whole levels are compared in one expression, so a mismatch names the level without
            // printing every texel.
            EXPECT_TRUE(ours[level] == expected) << "level " << level;
        }
        // The binding is restored before the delete, as deleting a bound texture would leave GL
        // with none bound.
        glBindTexture(GL_TEXTURE_2D, texture->GetHandle());
        glDeleteTextures(1, &reference);
    }
}

// A picture whose colour channels are equal in every pixel keeps two bytes a pixel (grey and alpha) and draws
// the pixels of the same decode uploaded with all four, at its size, magnified and minified through its mip
// chain, and again after a release and reload; one coloured pixel keeps all four, and so does a mip chain the
// driver would make (sides that are not powers of two).
TEST_F(TextureLoadTest, GreyPicturesKeepGreyAndAlphaAndDrawTheSame)
{
    struct Case
    {
        const char* name;
        uint32_t w, h;
        FilterState* filter;
        bool coloured;
        bool packed;
    };
    const Case cases[] = {
        {"g/plain", 32, 16, FilterState::Linear, false, true},   {"g/mips", 32, 32, FilterState::Trilinear, false, true},
        {"g/odd", 24, 20, FilterState::Linear, false, true},     {"g/oddmips", 24, 20, FilterState::Trilinear, false, false},
        {"g/colour", 32, 16, FilterState::Linear, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Rgba> png(size_t(c.w) * c.h);
        for (size_t i = 0; i < png.size(); ++i)
        {
            const uint8_t grey = uint8_t((i * 37u) ^ (i >> 2)), alpha = uint8_t(i * 91u + 13u);
            // The three colour channels share one alpha, so they are still equal after
            // premultiplying and the picture still counts as grey.
            png[i] = Rgba{grey, grey, grey, alpha};
        }
        // A single coloured pixel in the middle must be enough to keep all four channels.
        if (c.coloured)
            png[png.size() / 2] = Rgba{250, 10, 10, 255};
        const std::string file = std::string(c.name) + ".png";
        WriteData(file, MakePng(int(c.w), int(c.h), png));
        Texture2D* loaded = LoadTexture(c.name, c.filter, WrapState::Clamp, false);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->greyAlpha, c.packed);
        EXPECT_EQ(loaded->format, c.packed ? TextureFormat::RG8 : TextureFormat::RGBA8);

        TextureImage image = DecodeImageFile(file.c_str(), false, false);
        ASSERT_FALSE(image.IsEmpty());
        Texture2DOGL* whole = new Texture2DOGL();
        Keep(whole);
        // Uploading the decoded image directly keeps RGBA8, which gives the reference the packed
        // texture is drawn against.
        ASSERT_TRUE(whole->UploadImage(image, c.filter, WrapState::Clamp, 0));
        image.Free();
        ASSERT_EQ(whole->format, TextureFormat::RGBA8);
        // Two bytes a pixel in place of four halve the size: 32 x 16 takes 1024 bytes instead of
        // 2048.
        EXPECT_EQ(loaded->GetMemorySize(), c.packed ? whole->GetMemorySize() / 2 : whole->GetMemorySize());
        // The exact size, a larger one and a smaller one: for 32 x 16 these are 32 x 16, 49 x 35
        // and 11 x 6. The uneven ratios make the filter blend between texels.
        const int sizes[3][2] = {{int(c.w), int(c.h)}, {int(c.w) * 3 / 2 + 1, int(c.h) * 2 + 3}, {int(c.w) / 3 + 1, int(c.h) / 3 + 1}};
        for (const auto& size : sizes)
            EXPECT_TRUE(DrawAndRead(loaded, size[0], size[1]) == DrawAndRead(whole, size[0], size[1]))
                << size[0] << "x" << size[1];
        // Dropped and brought back by the next bind, it is stored and drawn the same way again.
        loaded->Release();
        ASSERT_EQ(loaded->handle, 0u);
        // Drawing binds the texture, and that bind is what reloads it, so the handle is checked
        // after the draw.
        EXPECT_TRUE(DrawAndRead(loaded, sizes[1][0], sizes[1][1]) == DrawAndRead(whole, sizes[1][0], sizes[1][1]));
        EXPECT_NE(loaded->handle, 0u);
        EXPECT_EQ(loaded->greyAlpha, c.packed);
    }
}

// The terrain's colour map with its grey light map in alpha: every level holds the colour picture's own
// texture's colour channels and the grey picture's own texture's grey, so that one lookup gives what the
// two gave; dropped, it comes back from both files. Anything but a grey picture of the colour one's size is
// refused, and the two are then loaded apart.
TEST_F(TextureLoadTest, AGreyPictureRidesInAColourPicturesAlphaLevelForLevel)
{
    std::vector<Rgba> colour(32 * 32), grey(32 * 32);
    for (size_t i = 0; i < colour.size(); ++i)
    {
        // Alpha below 255 in places: the colour picture's premultiplying stays as its own texture has it.
        colour[i] = Rgba{uint8_t(i * 7u), uint8_t((i * 13u) ^ (i >> 3)), uint8_t(255 - i), uint8_t(i % 5 ? 255 : 128)};
        const uint8_t g = uint8_t((i * 37u) ^ (i >> 2));
        grey[i] = Rgba{g, g, g, 255};
    }
    WriteData("p/colour.png", MakePng(32, 32, colour));
    WriteData("p/light.png", MakePng(32, 32, grey));
    // One name has an extension and the other has none. Both are stripped and joined with a bar
    // into the cache name, so the swapped spelling further down finds the same texture.
    Texture2D* packed = LoadTextureWithGreyAlpha("p/colour", "p/light.png", FilterState::Trilinear, WrapState::Clamp);
    Texture2D* ownColour = LoadTexture("p/colour", FilterState::Trilinear, WrapState::Clamp, false);
    Texture2D* ownGrey = LoadTexture("p/light", FilterState::Trilinear, WrapState::Clamp, false);
    ASSERT_NE(packed, nullptr);
    ASSERT_NE(ownColour, nullptr);
    ASSERT_NE(ownGrey, nullptr);
    // The combined texture must not take the place of the plain colour one, which is cached under
    // its own name.
    EXPECT_NE(packed, ownColour);
    EXPECT_TRUE(ownGrey->greyAlpha) << "the grey picture's own texture keeps grey and alpha only";
    EXPECT_EQ(packed->format, TextureFormat::RGBA8);
    EXPECT_EQ(FindTexture("p/colour|p/light"), packed);
    EXPECT_EQ(LoadTextureWithGreyAlpha("p/colour.png", "p/light", FilterState::Trilinear, WrapState::Clamp), packed);

    auto expectLevels = [&] {
        // A 32-pixel side has levels 0 to 5. Level l holds 2^(2 * (5 - l)) texels: 1024 at level 0
        // and 1 at level 5.
        for (int level = 0; level <= 5; ++level)
        {
            SCOPED_TRACE(level);
            const std::vector<Rgba> p = ReadLevel(packed, level), c = ReadLevel(ownColour, level),
                                    g = ReadLevel(ownGrey, level); // RG8 read back as (grey, alpha, 0, 1)
            ASSERT_EQ(p.size(), size_t(1) << (2 * (5 - level)));
            ASSERT_EQ(c.size(), p.size());
            ASSERT_EQ(g.size(), p.size());
            for (size_t i = 0; i < p.size(); ++i)
                ASSERT_EQ(p[i], (Rgba{c[i].r, c[i].g, c[i].b, g[i].r})) << "texel " << i;
        }
    };
    expectLevels();
    // Just the combined texture is released. The two separate ones stay as the reference for the
    // second comparison.
    packed->Release();
    ASSERT_EQ(packed->handle, 0u);
    s_device->BindTexture(packed, 0); // brought back from the two files
    ASSERT_NE(packed->handle, 0u);
    expectLevels();
    s_device->BindTexture(nullptr, 0);

    std::vector<Rgba> tinted = grey;
    // One texel out of 1024 with red 200 against 190 in the other channels is enough for a
    // refusal.
    tinted[300] = Rgba{200, 190, 190, 255};
    WriteData("q/colour.png", MakePng(32, 32, colour));
    WriteData("q/tinted.png", MakePng(32, 32, tinted));
    // The first 256 grey values make a valid 16 x 16 grey picture, so its size is the one reason
    // left to refuse it.
    WriteData("q/small.png", MakePng(16, 16, std::vector<Rgba>(grey.begin(), grey.begin() + 256)));
    // The last case has a bar in the name itself, the character that joins the two names, so the
    // cache name could no longer be split in one way.
    const struct { const char* what; const char* colourName; const char* greyName; } refused[] = {
        {"a light map with one tinted texel", "q/colour", "q/tinted"},
        {"a light map of another size", "q/colour", "q/small"},
        {"a missing light map", "q/colour", "q/none"},
        {"a missing colour map", "q/none", "q/small"},
        {"a name with the joining character", "q/col|our", "q/small"},
    };
    for (const auto& r : refused)
        EXPECT_EQ(LoadTextureWithGreyAlpha(r.colourName, r.greyName, FilterState::Trilinear, WrapState::Clamp), nullptr)
            << r.what;
}
