// Sky and sea art: the default sky texture (tileable cloud cover, grey level times alpha = cover), the
// default image-based-lighting cube (a raw container of six small faces), the volumetric clouds' 4 x 4 puff
// atlas (headerless, one byte per pixel), the sample match's own sky and IBL, and the sea's textures: the
// bubble sprite, the two static normal maps, the micro normal map and the 60-frame animated normal and
// height sequences. Placeholder looks; everything tiles.
#include "Datagen.h"

#include "SDK/Graphics/Texture/TextureFormat.h"
#include "SDK/Graphics/Texture/TextureLoader.h"

#include "stb_image_write.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr float kSwPi = 3.14159265f;

// Value noise on a lattice of `period` cells that wraps, so the image tiles.
float SwLattice(int x, int y, int period, uint32_t seed)
{
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

float SwNoise(float u, float v, int period, uint32_t seed)
{
    const float x = u * float(period), y = v * float(period);
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = x - float(x0), fy = y - float(y0);
    fx = fx * fx * (3.0f - 2.0f * fx);
    fy = fy * fy * (3.0f - 2.0f * fy);
    const float a = SwLattice(x0, y0, period, seed), b = SwLattice(x0 + 1, y0, period, seed);
    const float c = SwLattice(x0, y0 + 1, period, seed), d = SwLattice(x0 + 1, y0 + 1, period, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Four octaves, 0..1, tiling over the unit square.
float SwFbm(float u, float v, int period, uint32_t seed)
{
    float sum = 0.0f, amplitude = 0.5f, total = 0.0f;
    for (int o = 0; o < 4; ++o)
    {
        sum += SwNoise(u, v, period << o, seed + uint32_t(o)) * amplitude;
        total += amplitude;
        amplitude *= 0.5f;
    }
    return sum / total;
}

bool SwWriteTga(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return stbi_write_tga(path.c_str(), w, h, 4, rgba.data()) != 0;
}

uint8_t SwByte(float unit) { return uint8_t(std::clamp(unit, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Cloud cover: white to light grey clouds, alpha the cover; `amount` shifts how much sky is covered.
bool SwSkyTexture(const std::string& path, uint32_t seed, float amount)
{
    const int n = 256;
    std::vector<uint8_t> rgba(size_t(n) * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const float f = SwFbm((float(x) + 0.5f) / float(n), (float(y) + 0.5f) / float(n), 4, seed);
            const float cover = std::clamp((f - (1.0f - amount)) * 3.0f, 0.0f, 1.0f);
            const float shade = 0.82f + 0.18f * f;
            uint8_t* p = &rgba[(size_t(y) * n + x) * 4];
            p[0] = p[1] = SwByte(shade);
            p[2] = SwByte(shade * 1.02f);
            p[3] = SwByte(cover);
        }
    return SwWriteTga(path, n, n, rgba);
}

// The lighting cube: six RGBA8 faces of `side` texels, sky blue above, ground brown below, a band between.
bool SwIblCube(const std::string& path, float tint)
{
    const int side = 16;
    std::vector<uint8_t> bytes(sizeof(RawTextureHeader) + size_t(side) * side * 4 * 6);
    const RawTextureHeader header{int32_t(TextureFormat::RGBA8), 1, side, side, 1};
    std::memcpy(bytes.data(), &header, sizeof(header));
    uint8_t* p = bytes.data() + sizeof(header);
    for (int face = 0; face < 6; ++face)
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x, p += 4)
            {
                // +y face (2) is all sky, -y (3) all ground; the sides fade from sky (top rows) to ground.
                float up = face == 2 ? 1.0f : (face == 3 ? -1.0f : 1.0f - 2.0f * (float(y) + 0.5f) / float(side));
                const float s = std::clamp(up * 0.5f + 0.5f, 0.0f, 1.0f);
                p[0] = SwByte((0.35f + 0.2f * s) * tint);
                p[1] = SwByte(0.32f + 0.33f * s);
                p[2] = SwByte(0.25f + 0.6f * s);
                p[3] = 255;
            }
    return DatagenWriteFile(path, bytes.data(), bytes.size());
}

// The puff atlas: 4 x 4 cells of 256 texels, each a soft lumpy disc, one byte per texel.
bool SwPuffAtlas(const std::string& path)
{
    const int n = 1024, cell = 256;
    std::vector<uint8_t> grey(size_t(n) * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const int k = (y / cell) * 4 + x / cell;
            const float dx = (float(x % cell) + 0.5f) / float(cell) * 2.0f - 1.0f;
            const float dy = (float(y % cell) + 0.5f) / float(cell) * 2.0f - 1.0f;
            const float lump = 0.75f + 0.25f * SwNoise(dx * 0.5f + 0.5f, dy * 0.5f + 0.5f, 4, uint32_t(31 + k));
            const float a = std::clamp((lump - std::sqrt(dx * dx + dy * dy)) * 2.5f, 0.0f, 1.0f);
            grey[size_t(y) * n + x] = SwByte(a);
        }
    return DatagenWriteFile(path, grey.data(), grey.size());
}

// A tileable normal map of a height field h(u, v): rgb = normal * 0.5 + 0.5, alpha = height.
template <class F> bool SwNormalMap(const std::string& path, int n, float strength, F height)
{
    std::vector<uint8_t> rgba(size_t(n) * n * 4);
    const float e = 1.0f / float(n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const float u = (float(x) + 0.5f) * e, v = (float(y) + 0.5f) * e;
            const float dx = (height(u + e, v) - height(u - e, v)) * strength;
            const float dy = (height(u, v + e) - height(u, v - e)) * strength;
            const float len = std::sqrt(dx * dx + dy * dy + 1.0f);
            uint8_t* p = &rgba[(size_t(y) * n + x) * 4];
            p[0] = SwByte(-dx / len * 0.5f + 0.5f);
            p[1] = SwByte(-dy / len * 0.5f + 0.5f);
            p[2] = SwByte(1.0f / len * 0.5f + 0.5f);
            p[3] = SwByte(height(u, v));
        }
    return SwWriteTga(path, n, n, rgba);
}

// Crossing swells, 0..1, tiling; `t` in [0, 1) runs once through the loop.
float SwSwell(float u, float v, float t)
{
    const float a = std::sin((u * 3.0f + v * 2.0f + t) * 2.0f * kSwPi);
    const float b = std::sin((u * -2.0f + v * 4.0f + 2.0f * t) * 2.0f * kSwPi);
    const float c = std::sin((u * 5.0f - v * 1.0f - t) * 2.0f * kSwPi);
    return 0.5f + (a * 0.5f + b * 0.3f + c * 0.2f) * 0.5f;
}

bool SwWater(const std::string& d)
{
    // The bubble: a bright ring with a soft inside.
    const int b = 32;
    std::vector<uint8_t> bubble(size_t(b) * b * 4);
    for (int y = 0; y < b; ++y)
        for (int x = 0; x < b; ++x)
        {
            const float dx = (float(x) + 0.5f) / float(b) * 2.0f - 1.0f, dy = (float(y) + 0.5f) / float(b) * 2.0f - 1.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float a = r > 1.0f ? 0.0f : std::max(0.25f * (1.0f - r), 1.0f - std::fabs(r - 0.8f) * 6.0f);
            uint8_t* p = &bubble[(size_t(y) * b + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = SwByte(a);
        }
    bool ok = SwWriteTga(d + "water/water_bubble.tga", b, b, bubble);
    ok = ok && SwNormalMap(d + "water/ocean_NM.tga", 128, 2.0f, [](float u, float v) { return SwFbm(u, v, 4, 5); });
    ok = ok && SwNormalMap(d + "water/wave_NM.tga", 128, 1.5f, [](float u, float v) { return SwSwell(u, v, 0.0f); });
    ok = ok && SwNormalMap(d + "water/micro_NM.tga", 64, 3.0f, [](float u, float v) { return SwFbm(u, v, 8, 9); });
    for (int f = 0; f < 60 && ok; ++f)
    {
        char name[64];
        const float t = float(f) / 60.0f;
        std::snprintf(name, sizeof(name), "water/anim/waveNM%02d.tga", f);
        ok = SwNormalMap(d + name, 64, 1.5f, [t](float u, float v) { return SwSwell(u, v, t); });
        // The height frame: the same swell as grey, full alpha.
        std::vector<uint8_t> rgba(size_t(64) * 64 * 4);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
            {
                uint8_t* p = &rgba[(size_t(y) * 64 + x) * 4];
                p[0] = p[1] = p[2] = SwByte(SwSwell((float(x) + 0.5f) / 64.0f, (float(y) + 0.5f) / 64.0f, t));
                p[3] = 255;
            }
        std::snprintf(name, sizeof(name), "water/anim/waveHC%02d.tga", f);
        ok = ok && SwWriteTga(d + name, 64, 64, rgba);
    }
    return ok;
}

bool GenerateSkyWaterArt(const DatagenContext& ctx)
{
    const std::string& d = ctx.dataDir;
    return SwSkyTexture(d + "sky/skyclouds.tga", 11, 0.45f) && SwIblCube(d + "sky/IBL.raw", 1.0f) &&
           SwPuffAtlas(d + "sky/clouds.raw") && SwSkyTexture(d + "sky/sample_match_sky.tga", 23, 0.55f) &&
           SwIblCube(d + "sky/sample_match_IBL.raw", 1.15f) && SwWater(d) &&
           // The card previews' lighting.
           SwIblCube(d + "sprites/cards_IBL.raw", 1.05f) && SwIblCube(d + "sprites/deck_IBL.raw", 0.95f);
}
} // namespace

DATAGEN_STEP(sky_water_art, 48, GenerateSkyWaterArt);
