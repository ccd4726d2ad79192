/*
 * Holds a square height map in memory as raw bytes and works out its grid from the byte count
 * alone. Load accepts only a size that fits a known grid but leaves the format fields as they
 * were, so DetectFormat must follow it before k or SampleBytes describe the new data; Reload calls
 * it itself. The path survives Free, so Reload can bring freed samples back.
 */
#include "SDK/GeoTerrain/TerrainHeightMap.h"

#include <cstring>

#include "SDK/utils/Debug.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileDisk.h"
#include "SDK/utils/FileSystem.h"

bool DetectHeightMapFormat(int64_t byteCount, int32_t* k, int32_t* bytesPerSample)
{
    for (int32_t bits = 4; bits <= 12; ++bits)
    {
        const int64_t side = (int64_t(1) << bits) + 1;
        for (int32_t width = 1; width <= 2; ++width)
        {
            // No size fits two formats, since a one-byte map has an odd count and a two-byte map
            // an even one: 16641 = 129 * 129 gives k 7 and width 1, 33282 gives k 7 and width 2.
            if (byteCount == side * side * width)
            {
                *k = bits;
                *bytesPerSample = width;
                return true;
            }
        }
    }
    return false;
}

// On success the caller owns the array and must release it with delete[]; on failure both outputs
// stay untouched.
bool TerrainHeightMap::ReadWhole(const char* name, bool checkSize, uint8_t** bytes, int32_t* count) const
{
    File* file = FileSystem::Open(name);
    if (!file)
        return false;
    const int size = file->GetSize();
    int32_t ignoredK = 0;
    int32_t ignoredWidth = 0;
    if (size < 0 || (checkSize && !DetectHeightMapFormat(size, &ignoredK, &ignoredWidth)))
    {
        DebugLog("\nHeight map %s has %d bytes, not a height-map size", name, size);
        delete file;
        return false;
    }
    uint8_t* read = new uint8_t[size > 0 ? size : 1];
    const bool whole = size == 0 || file->Read(read, size) == size;
    delete file;
    if (!whole)
    {
        delete[] read;
        return false;
    }
    *bytes = read;
    *count = size;
    return true;
}

bool TerrainHeightMap::Load(const char* name)
{
    Free();
    // The length must be below the size of path, which leaves room for the terminating zero that
    // strcpy writes.
    if (!name || std::strlen(name) >= sizeof(path))
        return false;
    uint8_t* bytes = nullptr;
    int32_t count = 0;
    if (!ReadWhole(name, true, &bytes, &count))
        return false;
    data = bytes;
    byteCount = count;
    std::strcpy(path, name);
    return true;
}

bool TerrainHeightMap::DetectFormat()
{
    if (!DetectHeightMapFormat(byteCount, &k, &bytesPerSample))
    {
        k = 0;
        bytesPerSample = 0;
        cellsPerSide = 0.0f;
        maxSampleValue = 0.0f;
        return false;
    }
    cellsPerSide = static_cast<float>(1 << k);
    maxSampleValue = bytesPerSample == 1 ? 255.0f : 65535.0f;
    return true;
}

bool TerrainHeightMap::Reload()
{
    if (path[0] == '\0')
        return false;
    uint8_t* bytes = nullptr;
    int32_t count = 0;
    // Reading comes before the old samples are released, so a failed reload keeps them.
    if (!ReadWhole(path, false, &bytes, &count))
        return false;
    // Bytes still held would otherwise be lost.
    delete[] data;
    data = bytes;
    byteCount = count;
    DetectFormat();
    return true;
}

bool TerrainHeightMap::Save(const char* name) const
{
    FileDisk* file = name ? FileDisk::OpenWrite(name) : nullptr;
    if (!file)
        return false;
    // An empty map counts as saved and leaves an empty file.
    const bool whole = byteCount == 0 || (data && file->Write(data, byteCount) == byteCount);
    file->Close();
    delete file;
    return whole;
}

void TerrainHeightMap::Free()
{
    delete[] data;
    data = nullptr;
    byteCount = 0;
}

int64_t TerrainHeightMap::SampleBytes() const
{
    if (k < 4 || k > 12 || bytesPerSample <= 0)
        return 0;
    const int64_t side = (int64_t(1) << k) + 1;
    return side * side * bytesPerSample;
}
