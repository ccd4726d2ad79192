// The sample match's navigation: Recast over the middle of its terrain "sample" and the boxes on it, one
// chunk per tile ("data/maps/edt/sample_match.nav", named by the map file), and its spawn grid
// ("data/maps/edt/sample_match.rsm"): 1024 x 1024 cells over the terrain's width, free where the cell's
// corner lies on the main region of the mesh.
#include "Datagen.h"
#include "SampleMatchLayout.h"

#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameNavigation/NavMeshBuilder.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/TerrainBuilder.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
bool GenerateSampleNavigation(const DatagenContext& ctx)
{
    using namespace SampleMatch;
    SetDataRoot(ctx.buildDir.c_str());
    FileSystem::Reset();
    std::unique_ptr<GeoTerrain> terrain(LoadSampleMatchTerrain());
    if (!terrain)
    {
        std::fprintf(stderr, "sample navigation: no sample terrain\n");
        return false;
    }
    NavGeometrySoup soup;
    soup.AddTerrain(*terrain, -kNavHalfExtent, -kNavHalfExtent, kNavHalfExtent, kNavHalfExtent, kSampleStep);
    for (const Box& b : kBoxes)
    {
        const float ground = terrain->GetHeight((b.x0 + b.x1) / 2, (b.z0 + b.z1) / 2);
        soup.AddBox(Vector3(b.x0, ground - 3.0f, b.z0), Vector3(b.x1, ground + b.height, b.z1));
    }
    NavBuildSettings settings;
    settings.tileSize = kTileSize;
    Array<uint8_t> file;
    if (!BuildNavigationFile(soup, settings, file))
    {
        std::fprintf(stderr, "sample navigation: Recast found nothing walkable\n");
        return false;
    }
    const std::string folder = ctx.dataDir + "maps/edt/";
    if (!DatagenWriteFile(folder + "sample_match.nav", &file[0], file.Length()))
        return false;

    GameNavigation navigation;
    if (!navigation.Load(file.Length(), &file[0]))
        return false;
    const int side = kSpawnSide;
    const float cellsPerMetre = side / kTerrainSize;
    std::vector<uint32_t> words(side * side / 32, 0xFFFFFFFFu);
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column)
        {
            const float x = (column - side / 2) / cellsPerMetre, z = (row - side / 2) / cellsPerMetre;
            if (std::fabs(x) > kNavHalfExtent || std::fabs(z) > kNavHalfExtent)
                continue;
            Vector3 snapped;
            const Vector3 at(x, terrain->GetHeight(x, z), z);
            if (navigation.FindNearestPoint(at, &snapped, nullptr, 1.0f, true, 3.0f) &&
                std::hypot(snapped.x - x, snapped.z - z) < 0.25f)
            {
                const int n = column + row * side;
                words[n / 32] &= ~(1u << (n % 32));
            }
        }
    std::vector<uint32_t> rsm;
    rsm.push_back(side * side);
    rsm.push_back(static_cast<uint32_t>(words.size()));
    rsm.insert(rsm.end(), words.begin(), words.end());
    FileSystem::Reset();
    return DatagenWriteFile(folder + "sample_match.rsm", rsm.data(), rsm.size() * 4);
}
} // namespace

// After the sample match's step, which writes the terrain's height map.
DATAGEN_STEP(sample_navigation, 61, GenerateSampleNavigation);
