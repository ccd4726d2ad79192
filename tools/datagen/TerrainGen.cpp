// Raw height maps for sample maps, in data/maps/heightmaps/ (and so in the pak). Headerless files of
// (n + 1)^2 unsigned samples, most significant byte first, row by row with the row along Z.
//   hills_k8.raw  257 x 257, 2 bytes: rolling hills around a flat central plateau for driving, with a
//                 basin in one corner. Meant for height scale 1 and base height -100: the plateau lies at
//                 +20 world units and the basin's floor at about -80, below the water line 0.
//   flat_k7.raw   129 x 129, 1 byte: every sample 64.
//   ramp_k4.raw   17 x 17, 1 byte: sample 15 * x, rising along X, the same on every row.
#include "Datagen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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
} // namespace

DATAGEN_STEP(height_maps, 50, GenerateHeightMaps);
