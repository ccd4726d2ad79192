// Raw height maps for sample maps, in data/maps/heightmaps/ (and so in the pak). Headerless files of
// (n + 1)^2 unsigned samples, most significant byte first, row by row with the row along Z.
//   hills_k8.raw  257 x 257, 2 bytes: rolling hills around a flat central plateau for driving, with a
//                 basin in one corner. Meant for height scale 1 and base height -100: the plateau lies at
//                 +20 world units and the basin's floor at about -80, below the water line 0.
//   flat_k7.raw   129 x 129, 1 byte: every sample 64.
//   ramp_k4.raw   17 x 17, 1 byte: sample 15 * x, rising along X, the same on every row.
// Terrain textures for hills_k8 in data/textures/terrain/: hills_k8_color.png (grass, rock on slopes, sand
// by the water line, mud in the basin), hills_k8_light.png (the ground lit by a low sun from -X, -Z) and
// hills_k8_detail0.png .. hills_k8_detail4.png (tiling grey noise around mid-grey, each with its own grain).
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
constexpr double kHillsBase = -100.0;    // world units: the base height the map is meant for
constexpr double kHillsPlateau = 20.0;   // world units
constexpr double kHillsPlateauRadius = 0.22; // of the half width
constexpr double kHillsBlendWidth = 0.18;    // of the half width, plateau to hills

// Height in world units at u, v in [-1, 1] (centre 0).
double HillsHeight(double u, double v)
{
    const double r = std::sqrt(u * u + v * v);
    const double hills = 35.0 * std::sin(u * 5.1 + 0.4) * std::cos(v * 4.3 - 0.7) + 25.0 * std::sin((u + v) * 2.7) +
                         15.0 * std::cos(u * 9.0) * std::sin(v * 8.0) + 45.0;
    // 0 on the plateau, 1 where the hills take over, smooth in between.
    double t = std::clamp((r - kHillsPlateauRadius) / kHillsBlendWidth, 0.0, 1.0);
    t = t * t * (3.0 - 2.0 * t);
    double h = kHillsPlateau + (hills - kHillsPlateau) * t;
    // The basin: a bowl centred at (0.6, -0.6), deepest at about -80.
    const double du = u - 0.6;
    const double dv = v + 0.6;
    const double bowl = std::exp(-(du * du + dv * dv) / (2.0 * 0.12 * 0.12));
    h = h * (1.0 - bowl) + (-80.0) * bowl;
    return h;
}

bool WriteHills(const DatagenContext& ctx)
{
    const int side = 257;
    std::vector<uint8_t> bytes(static_cast<size_t>(side) * side * 2);
    for (int z = 0; z < side; ++z)
    {
        for (int x = 0; x < side; ++x)
        {
            const double u = x * 2.0 / (side - 1) - 1.0;
            const double v = z * 2.0 / (side - 1) - 1.0;
            const double sample = std::clamp((HillsHeight(u, v) - kHillsBase) / 1000.0 * 65535.0, 0.0, 65535.0);
            const uint16_t s = static_cast<uint16_t>(std::lround(sample));
            const size_t at = (static_cast<size_t>(z) * side + x) * 2;
            bytes[at] = static_cast<uint8_t>(s >> 8);
            bytes[at + 1] = static_cast<uint8_t>(s & 0xFF);
        }
    }
    return DatagenWriteFile(ctx.dataDir + "maps/heightmaps/hills_k8.raw", bytes.data(), bytes.size());
}

bool GenerateHeightMaps(const DatagenContext& ctx)
{
    std::vector<uint8_t> flat(129 * 129, 64);
    std::vector<uint8_t> ramp(17 * 17);
    for (int z = 0; z < 17; ++z)
        for (int x = 0; x < 17; ++x)
            ramp[z * 17 + x] = static_cast<uint8_t>(15 * x);
    return WriteHills(ctx) &&
           DatagenWriteFile(ctx.dataDir + "maps/heightmaps/flat_k7.raw", flat.data(), flat.size()) &&
           DatagenWriteFile(ctx.dataDir + "maps/heightmaps/ramp_k4.raw", ramp.data(), ramp.size());
}

// One hills height per texel of a side x side image over the whole map.
double HillsTexel(int x, int z, int side)
{
    return HillsHeight(x * 2.0 / (side - 1) - 1.0, z * 2.0 / (side - 1) - 1.0);
}

// A small fixed hash for texture noise: the same bytes on every run.
uint32_t TerrainNoise(uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

bool WriteHillsTextures(const DatagenContext& ctx)
{
    const std::string folder = ctx.dataDir + "textures/terrain/";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const int side = 256;
    const double texel = 1024.0 / (side - 1); // world units per texel on a 1024-unit map
    std::vector<uint8_t> color(size_t(side) * side * 3);
    std::vector<uint8_t> light(size_t(side) * side * 3);
    const double sun[3] = {-0.55, 0.75, -0.37}; // towards the sun, roughly unit
    for (int z = 0; z < side; ++z)
    {
        for (int x = 0; x < side; ++x)
        {
            const double h = HillsTexel(x, z, side);
            const double dx = (HillsTexel(std::min(x + 1, side - 1), z, side) - HillsTexel(std::max(x - 1, 0), z, side)) /
                              (2.0 * texel);
            const double dz = (HillsTexel(x, std::min(z + 1, side - 1), side) - HillsTexel(x, std::max(z - 1, 0), side)) /
                              (2.0 * texel);
            const double slope = std::sqrt(dx * dx + dz * dz);
            const double noise = (TerrainNoise(uint32_t(x), uint32_t(z), 7) & 31) / 31.0 - 0.5;
            double r = 70, g = 120, b = 50; // grass
            if (h < 2.0)
            {
                r = 170, g = 155, b = 110; // sand by the water line
            }
            if (h < -20.0)
            {
                r = 95, g = 80, b = 60; // the basin's mud
            }
            const double rock = std::clamp((slope - 0.35) / 0.3, 0.0, 1.0);
            r += (120 - r) * rock;
            g += (115 - g) * rock;
            b += (105 - b) * rock;
            const size_t at = (size_t(z) * side + x) * 3;
            color[at] = uint8_t(std::clamp(r + noise * 18, 0.0, 255.0));
            color[at + 1] = uint8_t(std::clamp(g + noise * 18, 0.0, 255.0));
            color[at + 2] = uint8_t(std::clamp(b + noise * 18, 0.0, 255.0));
            const double len = std::sqrt(dx * dx + 1.0 + dz * dz);
            const double lit = std::clamp((-dx * sun[0] + sun[1] - dz * sun[2]) / len, 0.0, 1.0);
            const uint8_t l = uint8_t(std::lround(140 + 115 * lit));
            light[at] = light[at + 1] = light[at + 2] = l;
        }
    }
    bool ok = stbi_write_png((folder + "hills_k8_color.png").c_str(), side, side, 3, color.data(), side * 3) != 0 &&
              stbi_write_png((folder + "hills_k8_light.png").c_str(), side, side, 3, light.data(), side * 3) != 0;
    const int detailSide = 64;
    for (int d = 0; d < 5 && ok; ++d)
    {
        std::vector<uint8_t> detail(size_t(detailSide) * detailSide * 3);
        const int grain = 1 << (d % 3); // texels per noise cell
        for (int y = 0; y < detailSide; ++y)
            for (int x = 0; x < detailSide; ++x)
            {
                const uint8_t v = uint8_t(104 + (TerrainNoise(uint32_t(x / grain), uint32_t(y / grain), 11 + d) % 48));
                const size_t at = (size_t(y) * detailSide + x) * 3;
                detail[at] = detail[at + 1] = detail[at + 2] = v;
            }
        const std::string name = folder + "hills_k8_detail" + std::to_string(d) + ".png";
        ok = stbi_write_png(name.c_str(), detailSide, detailSide, 3, detail.data(), detailSide * 3) != 0;
    }
    return ok;
}
} // namespace

DATAGEN_STEP(height_maps, 50, GenerateHeightMaps);
DATAGEN_STEP(terrain_textures, 51, WriteHillsTextures);
