#include "SDK/GroundAssets/FxMap.h"

#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace
{
struct DefaultKind
{
    const char* name;
    float grip;
    uint8_t groundClass;
    const char* effect;
    uint8_t r, g, b;
};
constexpr DefaultKind kDefaultKinds[FX_SURFACE_KINDS] = {
    {"TAR", 1.0f, 0, "", 0, 0, 0},
    {"PATH", 1.0f, 2, "track_dust.psc", 153, 153, 0},
    {"ASPHALT", 1.0f, 2, "track_asphalt.psc", 153, 153, 153},
    {"SNOW", 1.0f, 0, "track_snow.psc", 255, 255, 255},
    {"DIRT", 1.0f, 1, "track_dirt.psc", 204, 102, 51},
    {"MUD", 0.7f, 0, "track_mud.psc", 102, 51, 0},
    {"GRASS", 0.8f, 1, "track_grass.psc", 51, 153, 0},
    {"GRAVEL", 1.0f, 1, "track_pebble.psc", 102, 102, 102},
    {"SAND", 1.0f, 0, "track_sand.psc", 255, 255, 102},
    {"ICE", 0.15f, 2, "", 102, 255, 255},
    {"ROCK", 1.0f, 1, "track_pebble.psc", 0, 51, 102},
    {"UWATER", 0.5f, 0, "", 0, 0, 153},
};
constexpr int kMissingSide = 1024;
// Larger grids than this are not a terrain's effect map.
constexpr uint32_t kMaxCells = 4096u * 4096u;
}

FxMap::FxMap() { ResetKinds(); }

void FxMap::ResetKinds()
{
    for (int i = 0; i < FX_SURFACE_KINDS; ++i)
    {
        const DefaultKind& d = kDefaultKinds[i];
        FxSurfaceKind& k = kinds[i];
        k = FxSurfaceKind();
        k.grip = d.grip;
        k.groundClass = d.groundClass;
        std::snprintf(k.name, sizeof(k.name), "%s", d.name);
        std::snprintf(k.effect, sizeof(k.effect), "%s", d.effect);
        k.colour[0] = d.r;
        k.colour[1] = d.g;
        k.colour[2] = d.b;
        k.colour[3] = 255;
    }
}

void FxMap::FillPath()
{
    m_cellCount = kMissingSide * kMissingSide;
    m_words.assign(size_t(m_cellCount) / 8, 0x11111111u);
}

bool FxMap::ReadCells(const uint8_t* bytes, int size)
{
    DataBuffer in(bytes, size);
    const uint32_t cells = in.ReadUInt32();
    const uint32_t words = in.ReadUInt32();
    // The words must hold every cell and the file every word.
    if (in.Failed() || cells == 0 || cells > kMaxCells || words < (cells + 7) / 8 ||
        uint64_t(words) * 4 > uint64_t(in.Remaining()))
        return false;
    m_words.resize(words);
    for (uint32_t& w : m_words)
        w = in.ReadUInt32();
    m_cellCount = int(cells);
    return true;
}

FxMap* FxMap::Load(const char* fileName, float worldSize)
{
    auto* map = new FxMap();
    char path[600];
    std::snprintf(path, sizeof(path), "data/%s", fileName ? fileName : "");
    bool read = false;
    if (File* file = FileSystem::Open(path))
    {
        const int size = file->GetSize();
        if (size > 0)
        {
            std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]);
            read = file->Read(bytes.get(), size) == size && map->ReadCells(bytes.get(), size);
        }
        file->Close();
        delete file;
    }
    if (!read)
        map->FillPath();
    map->m_side = int(std::sqrt(double(map->m_cellCount)));
    map->m_scale = worldSize > 0.0f ? float(map->m_side) / worldSize : 0.0f;
    return map;
}

int FxMap::GetCell(int x, int z) const
{
    if (x < 0 || z < 0 || x >= m_side || z >= m_side)
        return -1;
    const int i = z * m_side + x;
    return int((m_words[size_t(i) / 8] >> (4 * (i % 8))) & 0xF);
}

void FxMap::MarkImpact(float strength, int row, int column, const Vector3& point, int /*index*/, const Weapon* weapon)
{
    if (m_impacts.size() >= static_cast<size_t>(kMaxImpactMarks))
        m_impacts.erase(m_impacts.begin());
    FxImpactMark mark;
    mark.strength = strength;
    mark.row = row;
    mark.column = column;
    mark.point = point;
    mark.weapon = weapon;
    m_impacts.push_back(mark);
}
