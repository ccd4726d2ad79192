/*
 * Tests the PNG and TGA loaders, the choice of loader by file name, and the lookup of decoder
 * objects by extension. Test files are built in memory: lodepng encodes the PNGs, and a
 * hand-filled 18-byte header joined to pixel or packet bytes makes the TGAs. The result is
 * compared byte for byte with pixels worked out by hand or rebuilt from the source. An image
 * expected to load goes into a holder that releases it, while a refused file must give the one
 * empty state checked by ExpectEmpty. The file system test also changes global folder settings and
 * sets them again at its end.
 */
#include "SDK/ImgDecoders/ImageDecoder.h"
#include "SDK/ImgDecoders/ImageFile.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// lodepng allocates the output buffer itself, so the bytes are copied into a vector and the buffer
// is given back with free. A failed encode is reported by EXPECT, which doesn't stop the calling
// test.
Bytes EncodePng(const Bytes& pixels, unsigned w, unsigned h, LodePNGColorType type, unsigned depth)
{
    unsigned char* out = nullptr;
    size_t size = 0;
    unsigned error = lodepng_encode_memory(&out, &size, pixels.data(), w, h, type, depth);
    EXPECT_EQ(error, 0u) << lodepng_error_text(error);
    Bytes png(out, out + size);
    free(out);
    return png;
}

// Width and height are stored low byte first: a width of 300 (0x012C) gives 0x2C in byte 12 and
// 0x01 in byte 13. Bytes left at zero mean no image id and no colour map, which is why the
// malformed cases can break a good file by setting just byte 0 or 1.
Bytes TgaHeader(uint8_t type, unsigned w, unsigned h, uint8_t bits)
{
    Bytes header(18, 0);
    header[2] = type;
    header[12] = static_cast<uint8_t>(w);
    header[13] = static_cast<uint8_t>(w >> 8);
    header[14] = static_cast<uint8_t>(h);
    header[15] = static_cast<uint8_t>(h >> 8);
    header[16] = bits;
    return header;
}

// The first argument is taken by value and extended, so the caller's header stays unchanged.
Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The caller gives the byte count, which must not exceed what the image holds. Null pixels give an
// empty vector, so a failed load shows up as a mismatch instead of a null read.
Bytes Pixels(const ImageFileData& image, size_t bytes)
{
    return image.pixels ? Bytes(image.pixels, image.pixels + bytes) : Bytes();
}

// Releases the image when the scope ends, which also covers an ASSERT that returns from the test
// early. Keep one holder per loaded image, as its destructor calls Release.
struct ImageHolder
{
    ImageFileData image;
    explicit ImageHolder(ImageFileData loaded) : image(loaded) {}
    ~ImageHolder() { image.Release(); }
};

ImageFileData LoadPngBytes(const Bytes& png) { return LoadPngFromMemory(png.data(), png.size()); }
ImageFileData LoadTgaBytes(const Bytes& tga) { return LoadTgaFromMemory(tga.data(), tga.size()); }

// The premultiply flag is expected to be true even with no image; a 32-bit TGA that loads is what
// turns it off. Nothing is released here, since the pixels must be null.
void ExpectEmpty(const ImageFileData& image)
{
    EXPECT_FALSE(image.hasPixels);
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);
    EXPECT_EQ(image.format, 0);
    EXPECT_TRUE(image.premultiply);
}
}

// Rows come back bottom row first; 8-bit RGB, RGBA and grey keep the file's layout.
TEST(PngLoading, KeepsLayoutAndFlipsRows)
{
    // 2 x 2: top row red, green; bottom row blue, white.
    const Bytes rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 255, 255, 255, 0};
    ImageHolder a(LoadPngBytes(EncodePng(rgba, 2, 2, LCT_RGBA, 8)));
    ASSERT_TRUE(a.image.hasPixels);
    EXPECT_EQ(a.image.format, IMAGE_FORMAT_RGBA8);
    EXPECT_TRUE(a.image.premultiply);
    // Premultiply is only a flag at this point: green with alpha 128 stays 0, 255, 0 and white
    // with alpha 0 stays 255, 255, 255, so the loader must not scale colours by alpha.
    EXPECT_EQ(Pixels(a.image, 16), (Bytes{0, 0, 255, 255, 255, 255, 255, 0, 255, 0, 0, 255, 0, 255, 0, 128}));

    // 3 x 2 RGB: odd row size (9 bytes) flips whole rows.
    const Bytes rgb = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    ImageHolder b(LoadPngBytes(EncodePng(rgb, 3, 2, LCT_RGB, 8)));
    EXPECT_EQ(b.image.format, IMAGE_FORMAT_RGB8);
    EXPECT_EQ(b.image.width, 3);
    EXPECT_EQ(Pixels(b.image, 18), (Bytes{10, 11, 12, 13, 14, 15, 16, 17, 18, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    ImageHolder c(LoadPngBytes(EncodePng({10, 20, 30, 40, 50, 60}, 2, 3, LCT_GREY, 8)));
    EXPECT_EQ(c.image.format, IMAGE_FORMAT_GREY);
    // With three rows the middle one (30, 40) stays in place while the outer two change places.
    EXPECT_EQ(Pixels(c.image, 6), (Bytes{50, 60, 30, 40, 10, 20}));

    // 1-bit grey, 10 x 2 (rows packed back to back): top row all white, bottom row one white pixel.
    // It comes back as 8-bit grey, bottom row first.
    ImageHolder d(LoadPngBytes(EncodePng({0xFF, 0xE0, 0x00}, 10, 2, LCT_GREY, 1)));
    EXPECT_EQ(d.image.format, IMAGE_FORMAT_GREY);
    // The 20 source bits are ten ones for the top row, then a one and nine zeros for the bottom
    // row. Flipped, index 0 is the lone white pixel, 1 to 9 are black and 10 to 19 are the white
    // top row.
    Bytes expected(20, 255);
    std::fill(expected.begin() + 1, expected.begin() + 10, 0);
    EXPECT_EQ(Pixels(d.image, 20), expected);
}

// Palette, grey-alpha and 16-bit pictures become 8-bit RGBA with the right colours, flipped like the rest.
TEST(PngLoading, ConvertsOtherColourTypesToRgba)
{
    ImageHolder ga(LoadPngBytes(EncodePng({100, 200, 50, 25}, 2, 1, LCT_GREY_ALPHA, 8)));
    EXPECT_EQ(ga.image.format, IMAGE_FORMAT_RGBA8);
    EXPECT_EQ(Pixels(ga.image, 8), (Bytes{100, 100, 100, 200, 50, 50, 50, 25}));

    // 16-bit RGBA 1 x 2 (big-endian samples): top (0x1234, 0xFF00, 0, 0xFFFF), bottom (0, 0xFFFF, 0, 0x8080).
    const Bytes rgba16 = {0x12, 0x34, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0xFF,
                          0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x80};
    ImageHolder deep(LoadPngBytes(EncodePng(rgba16, 1, 2, LCT_RGBA, 16)));
    EXPECT_EQ(deep.image.format, IMAGE_FORMAT_RGBA8);
    // The comparison below reads 8 bytes, which is two RGBA pixels, so the height has to be right
    // before going on.
    ASSERT_EQ(deep.image.height, 2);
    // Each sample keeps its high byte: 0x1234 becomes 0x12, and 0x8080 becomes 0x80.
    EXPECT_EQ(Pixels(deep.image, 8), (Bytes{0, 255, 0, 0x80, 0x12, 0xFF, 0, 255}));

    // A 1-bit palette picture, 2 x 2: top red, blue; bottom blue, red.
    LodePNGState state;
    lodepng_state_init(&state);
    state.info_png.color.colortype = LCT_PALETTE;
    state.info_png.color.bitdepth = 1;
    state.info_raw.colortype = LCT_PALETTE;
    state.info_raw.bitdepth = 8;
    // The raw side holds one index per byte and the file side one bit per pixel. Both colour modes
    // need the same palette, because the encoder converts between them through the colours.
    for (LodePNGColorMode* mode : {&state.info_png.color, &state.info_raw})
    {
        lodepng_palette_add(mode, 255, 0, 0, 255);
        lodepng_palette_add(mode, 0, 0, 255, 255);
    }
    // With auto_convert on, the encoder may choose another colour type than the one set above, and
    // the palette path might not be tested.
    state.encoder.auto_convert = 0;
    const unsigned char indices[] = {0, 1, 1, 0};
    unsigned char* out = nullptr;
    size_t size = 0;
    ASSERT_EQ(lodepng_encode(&out, &size, indices, 2, 2, &state), 0u);
    lodepng_state_cleanup(&state);
    ImageHolder pal(LoadPngFromMemory(out, size));
    // The file buffer is freed before the pixels are compared, so the loaded image must not point
    // into it.
    free(out);
    EXPECT_EQ(pal.image.format, IMAGE_FORMAT_RGBA8);
    EXPECT_EQ(Pixels(pal.image, 16), (Bytes{0, 0, 255, 255, 255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255}));
}

TEST(PngLoading, BrokenFilesGiveEmptyImage)
{
    const Bytes png = EncodePng({1, 2, 3, 4}, 1, 1, LCT_RGBA, 8);
    // The cuts leave nothing, the 8-byte signature alone, half the file, and all but the last 5
    // bytes. The last one falls inside the 12-byte IEND chunk, so a file is refused even when its
    // picture data is complete.
    for (size_t cut : {size_t(0), size_t(8), png.size() / 2, png.size() - 5})
    {
        SCOPED_TRACE(cut);
        ExpectEmpty(LoadPngBytes(Bytes(png.begin(), png.begin() + static_cast<long>(cut))));
    }
    Bytes corrupt = png;
    corrupt[png.size() / 2] ^= 0xFF;
    ExpectEmpty(LoadPngBytes(corrupt));
    // The size is nonzero here, so a check on the size alone would not catch the null pointer.
    ExpectEmpty(LoadPngFromMemory(nullptr, 100));
}

// Larger and interlaced (Adam7) pictures, whose rows are inflated into one buffer of the size their header
// gives, come back as encoded, bottom row first.
TEST(PngLoading, LargeAndInterlacedPicturesComeBackAsEncoded)
{
    struct Case
    {
        unsigned w, h;
        LodePNGColorType type;
        unsigned channels, interlace;
    };
    // The sizes reach the edges of interlacing: 37 x 23 leaves partial 8 x 8 blocks, and a width
    // of 1 leaves the passes that start at column 1, 2 or 4 empty. The 5 x 1 picture has a single
    // row, so flipping must leave it as it is.
    const Case cases[] = {{300, 200, LCT_RGBA, 4, 0}, {300, 200, LCT_RGBA, 4, 1}, {37, 23, LCT_RGB, 3, 1},
                          {1, 9, LCT_GREY, 1, 1},     {5, 1, LCT_RGB, 3, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " channels " << c.channels << " interlace " << c.interlace);
        Bytes pixels(size_t(c.w) * c.h * c.channels);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint8_t>((i * 7919u) ^ (i >> 5)); // not flat, so the filters vary
        LodePNGState state;
        lodepng_state_init(&state);
        state.info_raw.colortype = state.info_png.color.colortype = c.type;
        state.info_raw.bitdepth = state.info_png.color.bitdepth = 8;
        state.encoder.auto_convert = 0;
        state.info_png.interlace_method = c.interlace;
        unsigned char* out = nullptr;
        size_t size = 0;
        ASSERT_EQ(lodepng_encode(&out, &size, pixels.data(), c.w, c.h, &state), 0u);
        lodepng_state_cleanup(&state);
        ImageHolder loaded(LoadPngFromMemory(out, size));
        free(out);
        ASSERT_TRUE(loaded.image.hasPixels);
        ASSERT_EQ(loaded.image.width, int32_t(c.w));
        ASSERT_EQ(loaded.image.height, int32_t(c.h));
        const size_t row = size_t(c.w) * c.channels;
        Bytes flipped;
        // The test and decrement in one step let an unsigned y run from h - 1 down to 0 without
        // wrapping; a height of 1 gives one pass with y = 0.
        for (unsigned y = c.h; y-- > 0;)
            flipped.insert(flipped.end(), pixels.begin() + long(y * row), pixels.begin() + long((y + 1) * row));
        EXPECT_TRUE(Pixels(loaded.image, pixels.size()) == flipped);
    }
}

// Compressed text (zTXt) inflates through the same step as the rows, with the text's own limit: a tiny
// picture with a long compressed text still loads.
TEST(PngLoading, ATinyPictureWithALongCompressedTextLoads)
{
    LodePNGState state;
    lodepng_state_init(&state);
    state.info_raw.colortype = state.info_png.color.colortype = LCT_RGBA;
    state.info_raw.bitdepth = state.info_png.color.bitdepth = 8;
    state.encoder.auto_convert = 0;
    state.encoder.text_compression = 1;
    std::string text;
    // The numbers run through 0 to 999 twice, giving 7780 characters with the spaces. That is far
    // more than the 4 bytes of the picture, so a limit taken from the picture's size would refuse
    // this text.
    for (int i = 0; i < 2000; ++i)
        text += std::to_string(i * 7919 % 1000) + " ";
    ASSERT_EQ(lodepng_add_text(&state.info_png, "Comment", text.c_str()), 0u);
    const uint8_t pixel[4] = {1, 2, 3, 4};
    unsigned char* out = nullptr;
    size_t size = 0;
    ASSERT_EQ(lodepng_encode(&out, &size, pixel, 1, 1, &state), 0u);
    lodepng_state_cleanup(&state);
    const Bytes png(out, out + size);
    free(out);
    ASSERT_NE(std::search(png.begin(), png.end(), std::begin("zTXt"), std::end("zTXt") - 1), png.end());
    ImageHolder loaded(LoadPngBytes(png));
    ASSERT_TRUE(loaded.image.hasPixels);
    EXPECT_EQ(Pixels(loaded.image, 4), (Bytes{1, 2, 3, 4}));
}

// A header that claims fewer rows than the compressed data holds: the rows inflate past the picture's size
// and the file is refused, not read past or grown into.
TEST(PngLoading, RowsInflatingPastThePictureAreRefused)
{
    Bytes png = EncodePng(Bytes(8 * 8 * 4, 0x5A), 8, 8, LCT_RGBA, 8);
    // The signature (8 bytes) and the IHDR chunk (25 bytes) fill the first 33 bytes, so the height
    // byte and the chunk's checksum lie inside the buffer.
    ASSERT_GT(png.size(), 33u);
    png[23] = 4; // IHDR height (big-endian, bytes 20-23): 8 -> 4
    // The checksum is renewed from the start of the IHDR chunk at byte 8. Otherwise the file would
    // be refused for a bad checksum and the row size would never be tested.
    lodepng_chunk_generate_crc(png.data() + 8);
    ExpectEmpty(LoadPngBytes(png));
}

// Uncompressed 24- and 32-bit pictures swap blue and red; rows keep the file's order; 32-bit clears
// premultiply; grey (type 3) stays one channel.
TEST(TgaLoading, ReadsUncompressedTypes)
{
    const Bytes bgra = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    ImageHolder a(LoadTgaBytes(Concat(TgaHeader(2, 2, 2, 32), bgra)));
    ASSERT_TRUE(a.image.hasPixels);
    EXPECT_EQ(a.image.format, IMAGE_FORMAT_RGBA8);
    EXPECT_EQ(a.image.width, 2);
    EXPECT_FALSE(a.image.premultiply);
    EXPECT_EQ(Pixels(a.image, 16), (Bytes{3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12, 15, 14, 13, 16}));

    ImageHolder b(LoadTgaBytes(Concat(TgaHeader(2, 1, 2, 24), {10, 20, 30, 40, 50, 60})));
    EXPECT_EQ(b.image.format, IMAGE_FORMAT_RGB8);
    EXPECT_TRUE(b.image.premultiply);
    EXPECT_EQ(Pixels(b.image, 6), (Bytes{30, 20, 10, 60, 50, 40}));

    ImageHolder c(LoadTgaBytes(Concat(TgaHeader(3, 3, 1, 8), {7, 8, 9})));
    EXPECT_EQ(c.image.format, IMAGE_FORMAT_GREY);
    EXPECT_EQ(Pixels(c.image, 3), (Bytes{7, 8, 9}));
}

TEST(TgaLoading, ReadsRunLengthPackets)
{
    // 5 pixels of 24 bits: a run of 3 (header 0x82) and two raw pixels (header 0x01).
    ImageHolder a(LoadTgaBytes(Concat(TgaHeader(10, 5, 1, 24), {0x82, 1, 2, 3, 0x01, 4, 5, 6, 7, 8, 9})));
    ASSERT_TRUE(a.image.hasPixels);
    EXPECT_EQ(Pixels(a.image, 15), (Bytes{3, 2, 1, 3, 2, 1, 3, 2, 1, 6, 5, 4, 9, 8, 7}));

    ImageHolder b(LoadTgaBytes(Concat(TgaHeader(10, 2, 1, 32), {0x81, 1, 2, 3, 4})));
    EXPECT_FALSE(b.image.premultiply);
    EXPECT_EQ(Pixels(b.image, 8), (Bytes{3, 2, 1, 4, 3, 2, 1, 4}));
}

TEST(TgaLoading, MalformedFilesAreRefused)
{
    struct Case
    {
        const char* what;
        Bytes file;
    };
    Bytes withId = Concat(TgaHeader(2, 1, 1, 24), {1, 2, 3});
    withId[0] = 4; // an image id the reader does not skip
    Bytes colorMap = Concat(TgaHeader(2, 1, 1, 24), {1, 2, 3});
    colorMap[1] = 1;
    // 14 bytes end right after the width, so the height and bit depth are absent. The 11-byte case
    // below ends before the width.
    Bytes shortInfo = TgaHeader(2, 1, 1, 24);
    shortInfo.resize(14);
    // Some numbers behind the cases: 2 x 2 at 24 bits needs 12 bytes and gets 11; 65535 x 65535 x
    // 4 is 17179344900 bytes, more than 32 bits can hold. The overshooting packets carry 3 pixels
    // for a picture of 2, and the raw one has all 9 of its bytes, so it is the picture's end that
    // refuses it. The packets that run out give 2 of 4 pixels.
    const Case cases[] = {
        {"short header", Bytes(11, 0)},
        {"short info header", shortInfo},
        {"image id", withId},
        {"colour map", colorMap},
        {"type 1", Concat(TgaHeader(1, 1, 1, 8), {1})},
        {"zero width", Concat(TgaHeader(2, 0, 1, 24), {1, 2, 3})},
        {"16 bits", Concat(TgaHeader(2, 1, 1, 16), {1, 2})},
        {"8-bit run length", Concat(TgaHeader(10, 1, 1, 8), {0, 1})},
        {"pixels cut short", Concat(TgaHeader(2, 2, 2, 24), Bytes(11, 0))},
        {"huge size, tiny file", Concat(TgaHeader(2, 65535, 65535, 32), Bytes(16, 0))},
        {"huge run-length, tiny file", Concat(TgaHeader(10, 65535, 65535, 32), {0xFF, 1, 2, 3, 4})},
        {"run overshoots", Concat(TgaHeader(10, 2, 1, 24), {0x82, 1, 2, 3})},
        {"raw packet overshoots", Concat(TgaHeader(10, 2, 1, 24), {0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9})},
        {"packets run out", Concat(TgaHeader(10, 4, 1, 24), {0x00, 1, 2, 3, 0x00, 4, 5, 6})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ExpectEmpty(LoadTgaBytes(c.file));
    }
}

// The extension picks the decoder, case-insensitively, from the last dot.
TEST(ImageFileNames, ExtensionChoosesDecoder)
{
    const Bytes tga = Concat(TgaHeader(2, 1, 1, 24), {1, 2, 3});
    const Bytes png = EncodePng({9, 9, 9}, 1, 1, LCT_RGB, 8);
    struct Case
    {
        const char* name;
        const Bytes* bytes;
        bool loads;
    };
    // Both byte buffers are valid pictures, so a refusal comes from the name. TGA bytes under a
    // .png name fail because the content is not used to pick the loader, and a name that is
    // nothing but ".png" is refused too.
    const Case cases[] = {
        {"a/b/pic.PNG", &png, true}, {"archive.tar.tga", &tga, true}, {"pic.Tga", &tga, true},
        {"pic.png", &tga, false},    {"noextension", &png, false},    {".png", &png, false},
        {"photo.jpg", &png, false},  {"photo.jpeg", &png, false},     {"pic.bmp", &png, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ImageHolder image(LoadImageFromMemory(c.name, c.bytes->data(), c.bytes->size()));
        EXPECT_EQ(image.image.hasPixels, c.loads);
    }
}

// LoadImageFile finds the file through the file system.
TEST(ImageFileNames, LoadsThroughFileSystem)
{
    TempDir user, root;
    SetUserFolder(user.Folder().c_str());
    SetDataRoot(root.Folder().c_str());
    FileSystem::Reset();
    const Bytes tga = Concat(TgaHeader(2, 1, 1, 32), {1, 2, 3, 4});
    // The string is built from iterators because the header is full of zero bytes, and a C string
    // would end at the first one.
    root.Write("data/white.tga", std::string(tga.begin(), tga.end()));

    ImageHolder found(LoadImageFile("data/white.tga"));
    EXPECT_TRUE(found.image.hasPixels);
    EXPECT_EQ(Pixels(found.image, 4), (Bytes{3, 2, 1, 4}));
    ExpectEmpty(LoadImageFile("data/missing.tga"));
    ExpectEmpty(LoadImageFile("../outside.tga"));

    // The folders are global settings and would carry over into later tests. The checks above use
    // EXPECT, which goes on after a failure, so these lines still run.
    FileSystem::Reset();
    SetDataRoot("../");
    SetUserFolder("");
}

TEST(ImageDecoders, FirstAcceptingDecoderByExtension)
{
    // The decoders have to be created before FindDecoder can return one.
    CreateImageDecoders();
    ASSERT_GE(ImageDecoder::ManagedCount(), 6);
    // A dynamic_cast of null gives null, so each of these checks covers both that a decoder was
    // found and that it has the right type.
    EXPECT_NE(dynamic_cast<DDSDecoder*>(FindDecoder("tex/a.DDS")), nullptr);
    EXPECT_NE(dynamic_cast<PNGDecoder*>(FindDecoder("a.png")), nullptr);
    EXPECT_NE(dynamic_cast<PVRDecoder*>(FindDecoder("a.pvr")), nullptr);
    // TGA has no decoder object here, although LoadImageFromMemory accepts .tga names: the two
    // lookups are separate.
    EXPECT_EQ(FindDecoder("a.tga"), nullptr);
    EXPECT_EQ(FindDecoder("a.psd"), nullptr);
    // A name shorter than a three-letter extension must give null.
    EXPECT_EQ(FindDecoder("pn"), nullptr);
}
