#pragma once
// TerrainHeightMap: a raw height-map file held in memory. The file has no header: (n + 1)^2 unsigned
// samples of 1 or 2 bytes, most significant byte first, row by row with the row along Z (sample (x, z) at
// z * (n + 1) + x), n = 2^k cells per side. Its size alone gives k and the sample width (see
// DetectHeightMapFormat). The map owns its bytes; Free or the destructor releases them.
#include <cstdint>

// k and sample width of a raw height map of the given byte count; false for a size outside the table
// (k 4..12, 1 or 2 bytes a sample).
bool DetectHeightMapFormat(int64_t byteCount, int32_t* k, int32_t* bytesPerSample);

class TerrainHeightMap
{
public:
    static constexpr int kPathCapacity = 256; // characters, terminator included

    TerrainHeightMap() = default;
    ~TerrainHeightMap() { Free(); }
    TerrainHeightMap(const TerrainHeightMap&) = delete;
    TerrainHeightMap& operator=(const TerrainHeightMap&) = delete;

    // Reads the whole file through FileSystem::Open and remembers the path. False, holding nothing, when the
    // file cannot be opened, when its size is not a height-map size (refused before reading), or when the
    // path does not fit the path text (a cut path would name another file). Bytes held before are freed.
    bool Load(const char* path);
    // k, bytes per sample, cells per side and the largest sample value from the byte count. False for a
    // size outside the table; the format fields are then zero, so no reader takes the bytes for heights.
    bool DetectFormat();
    // Reads the stored path again into new bytes (the bytes held are freed first) and detects the format.
    // True once the file was read, whatever the detection found; false, changing nothing, when it cannot
    // be opened.
    bool Reload();
    // Writes the bytes exactly as held through FileDisk::OpenWrite; false when the file cannot be created
    // or written whole.
    bool Save(const char* path) const;
    bool HasSameFormat(const TerrainHeightMap& other) const
    {
        return k == other.k && bytesPerSample == other.bytesPerSample;
    }
    void Free();

    // Bytes one full sample set of this format takes: (n + 1)^2 * bytes per sample; 0 before detection.
    int64_t SampleBytes() const;

    uint8_t* data = nullptr;
    int32_t byteCount = 0;
    int32_t k = 0;
    int32_t bytesPerSample = 0;   // 1 or 2 from detection; readers also take 4
    float cellsPerSide = 0.0f;    // n
    float maxSampleValue = 0.0f;  // 255 or 65535
    uint8_t littleEndian = 0;     // 0 after detection: samples are read most significant byte first
    char path[kPathCapacity] = {};

private:
    // Opens the file and reads it whole into a new allocation; false (nothing allocated) on any failure.
    bool ReadWhole(const char* name, bool checkSize, uint8_t** bytes, int32_t* count) const;
};
