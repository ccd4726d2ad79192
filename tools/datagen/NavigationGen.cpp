// Navigation of the maps on the sample ground (the terrain "sample"): Recast over the middle of the terrain
// and the obstacle boxes a map stands there, one chunk per tile ("data/maps/edt/<map>.nav", named by the map
// file), and the map's spawn grid ("data/maps/edt/<map>.rsm"): 1024 x 1024 cells over the terrain's width,
// free where the cell's corner lies on the mesh. The sample match's step passes its boxes; the skirmish its
// props and base poles.
#include "Datagen.h"
#include "SampleMatchLayout.h"

#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameNavigation/NavMeshBuilder.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/TerrainBuilder.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

bool DatagenWriteSampleGroundNavigation(const DatagenContext& ctx, const char* map,
                                        const std::vector<DatagenNavBox>& boxes)
{
    using namespace SampleMatch;
    SetDataRoot(ctx.buildDir.c_str());
    FileSystem::Reset();
    std::unique_ptr<GeoTerrain> terrain(LoadSampleMatchTerrain());
    if (!terrain)
    {
        std::fprintf(stderr, "%s navigation: no sample terrain\n", map);
        return false;
    }
    NavGeometrySoup soup;
    soup.AddTerrain(*terrain, -kNavHalfExtent, -kNavHalfExtent, kNavHalfExtent, kNavHalfExtent, kSampleStep);
    for (const DatagenNavBox& b : boxes)
        soup.AddBox(b.min, b.max);
    NavBuildSettings settings;
    settings.tileSize = kTileSize;
    Array<uint8_t> file;
    if (!BuildNavigationFile(soup, settings, file))
    {
        std::fprintf(stderr, "%s navigation: Recast found nothing walkable\n", map);
        return false;
    }
    const std::string folder = ctx.dataDir + "maps/edt/";
    if (!DatagenWriteFile(folder + map + ".nav", &file[0], file.Length()))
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
    return DatagenWriteFile(folder + map + ".rsm", rsm.data(), rsm.size() * 4);
}

void DatagenAddBodyBoxes(PhysicsShape& shape, const Matrix& placement, const GeoTerrain& terrain,
                         std::vector<DatagenNavBox>& out)
{
    if (shape.IsCompound())
    {
        for (int i = 0; i < shape.GetChildCount(); ++i)
        {
            Matrix child;
            shape.GetChildTransform(i, child);
            if (PhysicsShape* part = shape.GetChildren()[i])
                DatagenAddBodyBoxes(*part, Matrix::Multiply(placement, child), terrain, out);
        }
        return;
    }
    // The shape's box in its own frame, its eight corners carried into the world.
    const PhysicsShape::LocalBounds& local = shape.GetLocalBounds(true);
    Vector3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
    for (int corner = 0; corner < 8; ++corner)
    {
        const Vector3 offset((corner & 1) ? local.halfExtents.x : -local.halfExtents.x,
                             (corner & 2) ? local.halfExtents.y : -local.halfExtents.y,
                             (corner & 4) ? local.halfExtents.z : -local.halfExtents.z);
        const Vector3 p = placement.TransformPoint(local.centre + offset);
        lo = Vector3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vector3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    // Down into the ground under its whole footprint: on a slope the body's low side stands above the ground,
    // and Recast would see ground under it.
    float ground = terrain.GetHeight(lo.x, lo.z);
    for (const float x : {lo.x, hi.x})
        for (const float z : {lo.z, hi.z})
            ground = std::min(ground, terrain.GetHeight(x, z));
    lo.y = std::min(lo.y, ground - 1.0f);
    out.push_back({lo, hi});
}

namespace
{
// The sample match: its boxes on the plateau, each from 3 m below the ground under its centre.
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
    std::vector<DatagenNavBox> boxes;
    for (const Box& b : kBoxes)
    {
        const float ground = terrain->GetHeight((b.x0 + b.x1) / 2, (b.z0 + b.z1) / 2);
        boxes.push_back({Vector3(b.x0, ground - 3.0f, b.z0), Vector3(b.x1, ground + b.height, b.z1)});
    }
    terrain.reset();
    return DatagenWriteSampleGroundNavigation(ctx, "sample_match", boxes);
}
} // namespace

// After the sample match's step, which writes the terrain's height map.
DATAGEN_STEP(sample_navigation, 61, GenerateSampleNavigation);
