// Raw height-map bytes through format detection, the terrain's height load and its queries, and the same
// bytes as an import buffer of each width. Inputs are limited to the largest 1-byte k = 10 map so runs stay
// quick; the readers are the same for larger maps.
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GeoTerrain/TerrainHeightMap.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1050625)
        return 0;
    TerrainHeightMap map;
    map.data = new uint8_t[size > 0 ? size : 1];
    if (size > 0)
        std::memcpy(map.data, data, size);
    map.byteCount = static_cast<int32_t>(size);
    const float first = size >= 4 ? static_cast<float>(data[0]) - 128.0f : 0.0f;
    if (map.DetectFormat())
    {
        map.littleEndian = size > 0 ? data[size - 1] & 1 : 0;
        GeoTerrain terrain(map.k, 1.5f, 0.25f, Vector3(-10.0f, first, 3.0f), nullptr, data[0] & 3);
        if (!terrain.LoadHeights(map))
            __builtin_trap();
        terrain.Roughen(data[1] / 64.0f);
        terrain.ComputePatchBounds();
        Vector3 normal, hit;
        for (size_t i = 0; i + 8 <= size && i < 256; i += 8)
        {
            float x, z;
            std::memcpy(&x, data + i, 4);
            std::memcpy(&z, data + i + 4, 4);
            terrain.GetHeightAndNormal(x, z, &normal);
            terrain.GetSampleHeight(x, z);
            terrain.IsNearLowPatch(x, z);
            terrain.GetPatchAt(x, z);
            terrain.IntersectSegment(Vector3(x, 50.0f, z), Vector3(z, -50.0f, x), &hit, 0.75f);
            Array<Vector3> samples;
            terrain.CollectSamplesInRadius(x, z, 3.0f, &samples, true);
            terrain.WriteSamplesInRadius(x, z, 3.0f, &samples, true);
        }
        if (!terrain.ExportHeightsToMap(map))
            __builtin_trap();
    }
    // The bytes as an import buffer of any width: short or odd buffers must be refused, not read past.
    GeoTerrain small(4, 1.0f, 1.0f, Vector3(), nullptr, 0);
    for (int32_t width = 0; width <= 4; ++width)
        small.ImportHeights(data, static_cast<int64_t>(size), width);
    return 0;
}
