#pragma once
// The terrain effect map: a square grid of 4-bit cells telling what kind of ground (tar, path, asphalt,
// snow, ... underwater) lies under a point. Loaded with a match from the terrain's "fx_map.bit"; a missing
// or malformed file gives a 1024 x 1024 grid of PATH.
#include "SDK/math/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct FxSurfaceKind
{
    float traction = 1.0f;
    float grip = 1.0f;
    uint8_t groundClass = 1;
    char name[32] = {};
    char effect[64] = {};
    uint8_t colour[4] = {0, 128, 0, 255};
};

constexpr int FX_SURFACE_KINDS = 12;
constexpr int FX_SURFACE_PATH = 1;

class Weapon;

// One shot's mark on the grid: the hole strength, the cell (row, column), the point and the weapon (compared,
// never dereferenced).
struct FxImpactMark
{
    float strength = 0.0f;
    int row = 0;
    int column = 0;
    Vector3 point;
    const Weapon* weapon = nullptr;
};

class FxMap
{
public:
    FxMap();
    // "data/<fileName>" through the file system; worldSize is the world span the grid covers (world units).
    static FxMap* Load(const char* fileName, float worldSize);

    // The kind of cell (x, z), or -1 outside the grid.
    int GetCell(int x, int z) const;
    const FxSurfaceKind* GetKind(int index) const
    {
        return index >= 0 && index < FX_SURFACE_KINDS ? &kinds[index] : nullptr;
    }
    void ResetKinds();

    // The grid's place in the world: its origin (x, z), the side of a cell (world units; 0 for a grid without
    // a world size) and the largest cell index.
    float originX = 0.0f;
    float originZ = 0.0f;
    float GetCellSize() const { return m_scale > 0.0f ? 1.0f / m_scale : 0.0f; }
    int GetMaxIndex() const { return m_side - 1; }
    // A shot struck the cell (row, column): the mark is kept, the oldest going when the list is full.
    void MarkImpact(float strength, int row, int column, const Vector3& point, int index, const Weapon* weapon);
    static constexpr int kMaxImpactMarks = 64;
    int GetImpactCount() const { return static_cast<int>(m_impacts.size()); }
    const FxImpactMark& GetImpact(int i) const { return m_impacts[static_cast<size_t>(i)]; }

    int GetSide() const { return m_side; }
    float GetScale() const { return m_scale; }
    int GetCellCount() const { return m_cellCount; }

    FxSurfaceKind kinds[FX_SURFACE_KINDS];

private:
    // Reads the packed cells; false (nothing changed) for a count the words do not hold.
    bool ReadCells(const uint8_t* bytes, int size);
    void FillPath();

    std::vector<uint32_t> m_words;
    std::vector<FxImpactMark> m_impacts;
    int m_cellCount = 0;
    int m_side = 0;
    float m_scale = 0.0f; // cells per world unit
};
