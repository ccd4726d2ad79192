// Placeholder textures: the scene's shared textures (white, black, transparent, flat normal map, soft
// blob) and small samples in every format the texture loader reads: DDS (DXT1 and DXT5 with full mip
// chains, compressed by stb_dxt), TGA and PNG (stb_image_write), a raw container, headerless raw pixels,
// a PVR version 3 file and a cube-map folder of six faces.
#include "Datagen.h"

#include "stb_dxt.h"
#include "stb_image_write.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Builds small RGBA images in memory (solid colours, checks, alpha masks) and encodes them as DDS,
// TGA, PNG, PVR or plain raw bytes. The images are stored top row first; the DDS path adds a mip
// chain and compresses each level, while the raw container and PVR paths flip the rows before
// writing. The textures step writes the shared and sample files, and the exported functions give
// other generators part textures, check PNGs and DXT5 data. The two UV functions belong with the
// damageable part textures: they squeeze a shape's UVs into the intact or the sooty region of that
// layout.
struct TexGenImage
{
    int w = 0, h = 0;
    std::vector<uint8_t> rgba; // row 0 is the top row
};

TexGenImage TexGenSolid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    TexGenImage image{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
    for (size_t i = 0; i < image.rgba.size(); i += 4)
    {
        image.rgba[i] = r;
        image.rgba[i + 1] = g;
        image.rgba[i + 2] = b;
        image.rgba[i + 3] = a;
    }
    return image;
}

// Two colours in squares of `cell` pixels; alpha falls from top to bottom when `alphaRamp`.
TexGenImage TexGenChecker(int w, int h, int cell, const uint8_t a[3], const uint8_t b[3], bool alphaRamp)
{
    TexGenImage image{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // The parity of the cell's column plus row picks the colour, so cell must not be 0.
            // With 16-pixel cells, (0, 0) and (16, 16) take a, while (16, 0) takes b.
            const uint8_t* c = ((x / cell) + (y / cell)) % 2 ? b : a;
            uint8_t* p = &image.rgba[(size_t(y) * w + x) * 4];
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
            // The top row gets 255 and the bottom row exactly 0; for h = 64, row 32 gets 255 - 129
            // = 126. A one-row image divides by 1 instead of 0.
            p[3] = alphaRamp ? uint8_t(255 - (y * 255) / (h > 1 ? h - 1 : 1)) : 255;
        }
    return image;
}

// The helper reports the new size through out.w and out.h. The chain loop in TexGenDds ends only
// when both reach 1, so a side that is already 1 has to stay 1 while the other shrinks.
TexGenImage TexGenHalve(const TexGenImage& src)
{
    TexGenImage out;
    out.rgba = DatagenHalveRgba(src.rgba, src.w, src.h, &out.w, &out.h);
    return out;
}

// Appends the least significant byte first whatever the host's byte order: 124 becomes 7C 00 00
// 00.
void TexGenPut32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// Compresses one level into 4 x 4 blocks (edge pixels repeated for levels smaller than a block).
void TexGenCompressLevel(const TexGenImage& image, bool dxt5, std::vector<uint8_t>& out)
{
    // Rounds up, so the 2 x 2 and 1 x 1 levels still take one whole block each.
    const int bw = (image.w + 3) / 4, bh = (image.h + 3) / 4;
    for (int by = 0; by < bh; ++by)
        for (int bx = 0; bx < bw; ++bx)
        {
            uint8_t block[64];
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                {
                    // Clamping to the last column and row fills blocks that reach past the image;
                    // for a 1 x 1 level all 16 texels copy the single pixel.
                    const int sx = std::min(bx * 4 + x, image.w - 1), sy = std::min(by * 4 + y, image.h - 1);
                    memcpy(block + (y * 4 + x) * 4, &image.rgba[(size_t(sy) * image.w + sx) * 4], 4);
                }
            uint8_t packed[16];
            stb_compress_dxt_block(packed, block, dxt5 ? 1 : 0, STB_DXT_HIGHQUAL);
            // A DXT1 block is 8 bytes and has no separate alpha block, so only the first half of
            // packed is valid then; DXT5 uses all 16 bytes.
            out.insert(out.end(), packed, packed + (dxt5 ? 16 : 8));
        }
}

// Writes the 4-byte magic, a 124-byte header and then the levels from largest to smallest without
// gaps. A 64 x 64 image gives 7 levels: 64, 32, 16, 8, 4, 2, 1.
std::vector<uint8_t> TexGenDds(const TexGenImage& top, bool dxt5)
{
    std::vector<TexGenImage> chain{top};
    while (chain.back().w > 1 || chain.back().h > 1)
        chain.push_back(TexGenHalve(chain.back()));
    std::vector<uint8_t> out = {'D', 'D', 'S', ' '};
    TexGenPut32(out, 124);
    TexGenPut32(out, 0x000A1007); // caps, height, width, pixel format, mip count, linear size
    TexGenPut32(out, uint32_t(top.h));
    TexGenPut32(out, uint32_t(top.w));
    // Counts the bytes of the top level only: 64 x 64 is 16 x 16 blocks, so 4096 for DXT5 and 2048
    // for DXT1.
    TexGenPut32(out, uint32_t(((top.w + 3) / 4) * ((top.h + 3) / 4) * (dxt5 ? 16 : 8)));
    TexGenPut32(out, 0);
    TexGenPut32(out, uint32_t(chain.size()));
    // 32 bytes are written by now; zeros fill the reserved words up to offset 76, where the pixel
    // format block starts. The resize calls fix absolute offsets, so a field added or dropped
    // before one of them shifts data without changing the total size.
    out.resize(76, 0);
    TexGenPut32(out, 32);
    // Marks the format as given by the four-character code that follows, which is why the bit
    // count and channel masks after it stay zero.
    TexGenPut32(out, 4);
    out.insert(out.end(), {'D', 'X', 'T', uint8_t(dxt5 ? '5' : '1')});
    out.resize(108, 0);
    TexGenPut32(out, 0x401008); // complex, texture, mipmap
    // The pixel data has to start at byte 128.
    out.resize(128, 0);
    for (const TexGenImage& level : chain)
        TexGenCompressLevel(level, dxt5, out);
    return out;
}

// Pixels bottom row first, as the raw files and PVR store them for GL.
std::vector<uint8_t> TexGenBottomUp(const TexGenImage& image)
{
    std::vector<uint8_t> out;
    for (int y = image.h - 1; y >= 0; --y)
        out.insert(out.end(), image.rgba.begin() + size_t(y) * image.w * 4, image.rgba.begin() + size_t(y + 1) * image.w * 4);
    return out;
}

// Five 32-bit words, then the pixels: a 16 x 16 image takes 20 + 1024 = 1044 bytes.
std::vector<uint8_t> TexGenRaw(const TexGenImage& image)
{
    std::vector<uint8_t> out;
    TexGenPut32(out, 6); // RGBA8
    TexGenPut32(out, 0); // 2D
    TexGenPut32(out, uint32_t(image.w));
    TexGenPut32(out, uint32_t(image.h));
    TexGenPut32(out, 1);
    const std::vector<uint8_t> pixels = TexGenBottomUp(image);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// The header is 13 words, 52 bytes, with height before width. The metadata size is 0, so the
// pixels follow it directly.
std::vector<uint8_t> TexGenPvr(const TexGenImage& image)
{
    std::vector<uint8_t> out;
    TexGenPut32(out, 0x03525650u);
    TexGenPut32(out, 0);
    // The 64-bit pixel format is split in two words: the channel names in order, then the bits of
    // each channel in the same order.
    TexGenPut32(out, 'r' | 'g' << 8 | 'b' << 16 | 'a' << 24);
    TexGenPut32(out, 8 | 8 << 8 | 8 << 16 | 8 << 24);
    TexGenPut32(out, 0); // linear
    TexGenPut32(out, 0); // unsigned byte normalised
    TexGenPut32(out, uint32_t(image.h));
    TexGenPut32(out, uint32_t(image.w));
    for (uint32_t v : {1u, 1u, 1u, 1u, 0u}) // depth, surfaces, faces, mip levels, metadata
        TexGenPut32(out, v);
    const std::vector<uint8_t> pixels = TexGenBottomUp(image);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

bool TexGenTga(const std::string& path, const TexGenImage& image)
{
    return stbi_write_tga(path.c_str(), image.w, image.h, 4, image.rgba.data()) != 0;
}

bool TexGenBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    return DatagenWriteFile(path, bytes.data(), bytes.size());
}

} // namespace

// rgba must hold w * h * 4 bytes, top row first, because the compressor indexes it by w and h
// without looking at its size.
std::vector<uint8_t> DatagenDxt5Dds(const std::vector<uint8_t>& rgba, int w, int h)
{
    return TexGenDds(TexGenImage{w, h, rgba}, true);
}

// Writes base_D and base_N, each as TGA and as DXT5 DDS. The lighter check colour is summed as int
// and capped before narrowing, so 255 + 40 stays 255 instead of wrapping to 39.
bool DatagenWritePartTextures(const std::string& base, const uint8_t colour[3])
{
    // Diffuse: the colour in a light check, so the atlas placement shows; normal: flat.
    const uint8_t light[3] = {uint8_t(std::min(255, colour[0] + 40)), uint8_t(std::min(255, colour[1] + 40)),
                              uint8_t(std::min(255, colour[2] + 40))};
    const TexGenImage diffuse = TexGenChecker(64, 64, 16, colour, light, false);
    const TexGenImage normal = TexGenSolid(64, 64, 128, 128, 255, 255);
    // The empty file is written first and then replaced by the TGA. The first failure ends the
    // chain, so the files after it are not written.
    return DatagenWriteFile(base + "_D.tga", "", 0) && TexGenTga(base + "_D.tga", diffuse) &&
           TexGenTga(base + "_N.tga", normal) && TexGenBytes(base + "_D.dds", TexGenDds(diffuse, true)) &&
           TexGenBytes(base + "_N.dds", TexGenDds(normal, true));
}

bool DatagenWriteCheckPng(const std::string& path, int side, int cell, const uint8_t a[3], const uint8_t b[3])
{
    const TexGenImage image = TexGenChecker(side, side, cell, a, b, false);
    return DatagenWriteFile(path, "", 0) &&
           stbi_write_png(path.c_str(), image.w, image.h, 4, image.rgba.data(), image.w * 4) != 0;
}

// The layout must match the two UV functions below: on the 128-pixel width the intact part uses
// columns 0 to 63 and the damaged one columns 96 to 127, with ordinary check left between them.
bool DatagenWriteDamageablePartTextures(const std::string& base, const uint8_t colour[3])
{
    const uint8_t light[3] = {uint8_t(std::min(255, colour[0] + 40)), uint8_t(std::min(255, colour[1] + 40)),
                              uint8_t(std::min(255, colour[2] + 40))};
    TexGenImage diffuse = TexGenChecker(128, 128, 16, colour, light, false);
    // Soot: a quarter and a third of the part's colour, still in the check so the place in the atlas shows.
    const uint8_t sootDark[3] = {uint8_t(colour[0] / 4), uint8_t(colour[1] / 4), uint8_t(colour[2] / 4)};
    const uint8_t sootLight[3] = {uint8_t(colour[0] / 3), uint8_t(colour[1] / 3), uint8_t(colour[2] / 3)};
    const TexGenImage soot = TexGenChecker(32, 128, 8, sootDark, sootLight, false);
    // Overwrites the right quarter row by row, 32 pixels starting at column 96.
    for (int y = 0; y < 128; ++y)
        std::copy_n(&soot.rgba[size_t(y) * 32 * 4], 32 * 4, &diffuse.rgba[(size_t(y) * 128 + 96) * 4]);
    const TexGenImage normal = TexGenSolid(128, 128, 128, 128, 255, 255);
    return DatagenWriteFile(base + "_D.tga", "", 0) && TexGenTga(base + "_D.tga", diffuse) &&
           TexGenTga(base + "_N.tga", normal) && TexGenBytes(base + "_D.dds", TexGenDds(diffuse, true)) &&
           TexGenBytes(base + "_N.dds", TexGenDds(normal, true));
}

namespace
{
// Shape vertices are 8 floats: position, normal, then u and v.
void TexGenMapUv(std::vector<float>& vertices, float scale, float offsetU)
{
    // The bound skips an incomplete vertex at the end, and an empty list does nothing.
    for (size_t i = 0; i + 7 < vertices.size(); i += 8)
    {
        vertices[i + 6] = vertices[i + 6] * scale + offsetU;
        vertices[i + 7] = vertices[i + 7] * scale;
    }
}
} // namespace

// Maps 0..1 to 0..0.5 on both axes. The change is made in place, so a second call would shrink the
// UVs again.
void DatagenIntactPartUv(std::vector<float>& vertices) { TexGenMapUv(vertices, 0.5f, 0.0f); }
// Maps u from 0..1 to 0.75..1 and v to 0..0.25, the top or bottom quarter of the soot strip
// depending on where v starts.
void DatagenDamagedPartUv(std::vector<float>& vertices) { TexGenMapUv(vertices, 0.25f, 0.75f); }

namespace
{
bool GenerateTextures(const DatagenContext& ctx)
{
    const std::string& d = ctx.dataDir;
    std::error_code ec;
    // This also creates the data folder itself, which the next writes need. The error code is not
    // checked here; a folder that could not be made shows up as a failed write.
    std::filesystem::create_directories(d + "textures/samples/cube", ec);
    bool ok = TexGenTga(d + "white.tga", TexGenSolid(8, 8, 255, 255, 255, 255)) &&
              TexGenTga(d + "black.tga", TexGenSolid(8, 8, 0, 0, 0, 255)) &&
              TexGenTga(d + "transparent.tga", TexGenSolid(8, 8, 0, 0, 0, 0)) &&
              TexGenTga(d + "nmap.tga", TexGenSolid(8, 8, 128, 128, 255, 255));
    // The mid-grey diffuse a model part without its own texture falls back to.
    std::filesystem::create_directories(d + "models/textures", ec);
    ok = ok && TexGenTga(d + "models/textures/gray_large.tga", TexGenSolid(64, 64, 128, 128, 128, 255));
    // A soft round blob: white, alpha falling off with the distance from the centre.
    TexGenImage blob = TexGenSolid(64, 64, 255, 255, 255, 255);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            // Measures from pixel centres, so the blob is symmetric. Pixel (32, 32) gets t = 0.978
            // and alpha 243; at the border and in the corners alpha is 0, so the quad's edge does
            // not show.
            const float dx = (x + 0.5f - 32.0f) / 32.0f, dy = (y + 0.5f - 32.0f) / 32.0f;
            const float t = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
            blob.rgba[(size_t(y) * 64 + x) * 4 + 3] = uint8_t(255.0f * t * t);
        }
    ok = ok && TexGenTga(d + "blob.tga", blob);

    // Overlay textures: a tiling haze of soft horizontal bands and a sniper scope (clear circle with a
    // cross-hair on black).
    std::filesystem::create_directories(d + "particles", ec);
    TexGenImage haze = TexGenSolid(64, 64, 255, 255, 255, 255);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            // The factors are 2 pi / 32 and 2 pi / 64, so both waves complete whole periods over
            // 64 pixels and the texture tiles. Other factors would leave a seam.
            const float band = 0.5f + 0.25f * std::sin(y * 0.19634954f) + 0.25f * std::sin((x + 2 * y) * 0.09817477f);
            haze.rgba[(size_t(y) * 64 + x) * 4 + 3] = uint8_t(255.0f * std::clamp(band, 0.0f, 1.0f));
        }
    ok = ok && TexGenTga(d + "particles/Haze.tga", haze);
    TexGenImage scope = TexGenSolid(128, 128, 0, 0, 0, 255);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
        {
            const float dx = x + 0.5f - 64.0f, dy = y + 0.5f - 64.0f;
            const bool inside = dx * dx + dy * dy < 60.0f * 60.0f;
            // Two pixels wide on each axis, because the centre at 64 falls between pixels 63 and
            // 64.
            const bool hair = (x == 63 || x == 64 || y == 63 || y == 64);
            uint8_t* p = &scope.rgba[(size_t(y) * 128 + x) * 4];
            p[3] = inside && !hair ? 0 : 255;
        }
    ok = ok && TexGenTga(d + "particles/SniperScope.tga", scope);

    const std::string s = d + "textures/samples/";
    const uint8_t red[3] = {220, 40, 40}, blue[3] = {40, 60, 220}, green[3] = {40, 200, 60}, yellow[3] = {230, 210, 40};
    const TexGenImage checker = TexGenChecker(64, 64, 16, red, blue, false);
    ok = ok && TexGenBytes(s + "checker_dxt1.dds", TexGenDds(checker, false));
    ok = ok && TexGenBytes(s + "checker_dxt5.dds", TexGenDds(TexGenChecker(64, 64, 16, green, yellow, true), true));
    const TexGenImage small = TexGenChecker(32, 32, 8, green, red, false);
    ok = ok && TexGenTga(s + "sample_tga.tga", small);
    ok = ok && stbi_write_png((s + "sample_png.png").c_str(), small.w, small.h, 4, small.rgba.data(), small.w * 4) != 0;
    ok = ok && TexGenBytes(s + "sample.raw", TexGenRaw(TexGenChecker(16, 16, 4, yellow, blue, false)));
    std::vector<uint8_t> greyBytes(16 * 16);
    // Each row climbs 0, 16, ... 240 from left to right. The file has no header, so its reader
    // must be told the size and format.
    for (size_t i = 0; i < greyBytes.size(); ++i)
        greyBytes[i] = uint8_t((i % 16) * 16);
    ok = ok && TexGenBytes(s + "grey16.bin", greyBytes);
    ok = ok && TexGenBytes(s + "sample.pvr", TexGenPvr(TexGenChecker(16, 16, 4, blue, green, false)));
    // Each face has its own colour, so a swapped or missing face can be seen.
    const uint8_t faces[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
    const char* const faceNames[6] = {"right", "left", "up", "down", "back", "front"};
    for (int f = 0; f < 6 && ok; ++f)
        ok = TexGenTga(s + "cube/" + faceNames[f] + ".tga", TexGenSolid(16, 16, faces[f][0], faces[f][1], faces[f][2], 255));
    return ok;
}
}

DATAGEN_STEP(textures, 40, GenerateTextures);
