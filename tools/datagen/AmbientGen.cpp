// Ambient and screen effect art: the weather's drop, flake, lightning, rainbow and ripple normal map, the
// creatures' nature texture, the lens-flare atlas (2 x 2 sprites, the main glow in a band of the left
// half), the speed effect's 4 x 4 cloud atlas and the track marks' emboss. Placeholder looks.
#include "Datagen.h"

#include "stb_image_write.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
struct AmbImage
{
    int w, h;
    std::vector<uint8_t> rgba;
    AmbImage(int w_, int h_) : w(w_), h(h_), rgba(size_t(w_) * h_ * 4, 0) {}
    uint8_t* At(int x, int y) { return &rgba[(size_t(y) * w + x) * 4]; }
    void Put(int x, int y, float r, float g, float b, float a)
    {
        uint8_t* p = At(x, y);
        const float c[4] = {r, g, b, a};
        for (int k = 0; k < 4; ++k)
            p[k] = uint8_t(std::clamp(c[k], 0.0f, 1.0f) * 255.0f + 0.5f);
    }
};

bool AmbWriteTga(const std::string& path, const AmbImage& image)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return stbi_write_tga(path.c_str(), image.w, image.h, 4, image.rgba.data()) != 0;
}

// A soft disc in the cell (x0, y0, size) of `image`, coloured (r, g, b), alpha falling to its rim; `ring`
// leaves the middle hollow.
void AmbDisc(AmbImage& image, int x0, int y0, int size, float r, float g, float b, bool ring)
{
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float dx = (float(x) + 0.5f) / float(size) * 2.0f - 1.0f;
            const float dy = (float(y) + 0.5f) / float(size) * 2.0f - 1.0f;
            const float d = std::sqrt(dx * dx + dy * dy);
            float a = std::max(0.0f, 1.0f - d);
            if (ring)
                a = std::max(0.0f, 1.0f - std::fabs(d - 0.75f) * 6.0f);
            image.Put(x0 + x, y0 + y, r * a, g * a, b * a, a);
        }
}

bool AmbWeather(const std::string& d)
{
    AmbImage drop(32, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 32; ++x)
        {
            const float dx = (float(x) + 0.5f) / 16.0f - 1.0f, v = (float(y) + 0.5f) / 64.0f;
            const float a = std::max(0.0f, 1.0f - dx * dx * 2.0f) * v;
            drop.Put(x, y, 0.8f, 0.85f, 1.0f, a);
        }
    AmbImage flake(32, 32);
    AmbDisc(flake, 0, 0, 32, 1.0f, 1.0f, 1.0f, false);
    // Two bolts, one per half: a jagged bright line from top to bottom.
    AmbImage lightning(128, 128);
    for (int half = 0; half < 2; ++half)
    {
        float x = 32.0f + 64.0f * float(half);
        for (int y = 0; y < 128; ++y)
        {
            x += std::sin(float(y) * (0.7f + 0.4f * float(half))) * 1.5f;
            for (int k = -3; k <= 3; ++k)
            {
                const int px = std::clamp(int(x) + k, half * 64, half * 64 + 63);
                const float a = 1.0f - float(std::abs(k)) / 4.0f;
                lightning.Put(px, y, a, a, a, a);
            }
        }
    }
    // The rainbow: hue across v (outer red at v 1, inner violet at v 0), constant along u.
    AmbImage rainbow(8, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const float t = float(y) / 63.0f; // row 0 is the top: v 1
            const float hue = t * 270.0f;
            const float c = 1.0f, hp = hue / 60.0f, xx = c * (1.0f - std::fabs(std::fmod(hp, 2.0f) - 1.0f));
            float r = 0, g = 0, b = 0;
            if (hp < 1) r = c, g = xx;
            else if (hp < 2) r = xx, g = c;
            else if (hp < 3) g = c, b = xx;
            else if (hp < 4) g = xx, b = c;
            else r = xx, b = c;
            const float edge = std::sin(t * 3.14159265f);
            rainbow.Put(x, y, r * edge, g * edge, b * edge, edge);
        }
    AmbImage ripples(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const float dx = float(x) - 32.0f, dy = float(y) - 32.0f, d = std::sqrt(dx * dx + dy * dy);
            const float s = std::sin(d * 0.8f) * 0.3f;
            const float nx = d > 0 ? dx / d * s : 0.0f, ny = d > 0 ? dy / d * s : 0.0f;
            ripples.Put(x, y, nx * 0.5f + 0.5f, ny * 0.5f + 0.5f, 1.0f, 1.0f);
        }
    return AmbWriteTga(d + "water/water_drop.tga", drop) && AmbWriteTga(d + "water/snow_flake.tga", flake) &&
           AmbWriteTga(d + "water/lightning.tga", lightning) && AmbWriteTga(d + "water/rainbow.tga", rainbow) &&
           AmbWriteTga(d + "water/ripples_N.tga", ripples);
}

bool AmbSceneArt(const std::string& d)
{
    // The flare atlas: four sprites, the left-top cell's lower band a wide glow for the sun.
    AmbImage flare(128, 128);
    AmbDisc(flare, 0, 0, 64, 1.0f, 1.0f, 1.0f, false);
    AmbDisc(flare, 64, 0, 64, 1.0f, 1.0f, 1.0f, true);
    AmbDisc(flare, 0, 64, 64, 1.0f, 0.95f, 0.8f, false);
    AmbDisc(flare, 64, 64, 64, 0.9f, 0.9f, 1.0f, true);
    // The clouds: 16 soft puffs of different sizes.
    AmbImage clouds(256, 256);
    for (int i = 0; i < 16; ++i)
    {
        const int size = 40 + (i % 4) * 6, x0 = (i % 4) * 64 + (64 - size) / 2, y0 = (i / 4) * 64 + (64 - size) / 2;
        AmbDisc(clouds, x0, y0, size, 1.0f, 1.0f, 1.0f, false);
    }
    // The track emboss: bright treads across the strip, repeating along it.
    AmbImage track(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            const bool tread = (y / 4) % 2 == 0 && x > 2 && x < 29;
            const float v = tread ? 1.0f : 0.45f;
            track.Put(x, y, v, v, v, tread ? 1.0f : 0.6f);
        }
    // The creatures' texture: earthy and green patches.
    AmbImage nature(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const bool green = ((x / 16) + (y / 16)) % 2 == 0;
            nature.Put(x, y, green ? 0.35f : 0.45f, green ? 0.55f : 0.35f, green ? 0.2f : 0.25f, 1.0f);
        }
    return AmbWriteTga(d + "particles/lens_flare.tga", flare) && AmbWriteTga(d + "sky/clouds.tga", clouds) &&
           AmbWriteTga(d + "models/textures/track_emboss.tga", track) &&
           AmbWriteTga(d + "models/fx/nature.tga", nature);
}

bool GenerateAmbientArt(const DatagenContext& ctx) { return AmbWeather(ctx.dataDir) && AmbSceneArt(ctx.dataDir); }
} // namespace

DATAGEN_STEP(ambient_art, 48, GenerateAmbientArt);
