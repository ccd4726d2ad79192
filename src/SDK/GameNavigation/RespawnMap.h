#pragma once
// The match's spawn grid: side x side cells centred on the world origin, bit 1 = blocked. Chosen cells are
// snapped onto the navigation mesh and the ground, and refused within 10 m of a tracked object.
//
// ".rsm" file (little-endian): bit count (side * side), word count (ceil(bits / 32)), then the words; cell
// n = column + row * side is bit n mod 32 of word n / 32. A file whose counts disagree with each other, whose
// bit count is no square, or that is shorter than it says is treated as missing.
#include "SDK/DataStructures/BitArray.h"
#include "SDK/GameNavigation/RespawnZones.h"

class RespawnMap : public RespawnZones
{
public:
    static constexpr int CIRCLE_COUNT = 30757;
    // Built in at compile time; entry 0 is (0, 0), then (0, -1), (1, 0), (0, 1), (-1, 0), (-1, -1).
    static const signed char* const circles_x;
    static const signed char* const circles_y;
    // Most random starts GeneratePosition tries before it gives up.
    static constexpr int kMaxGenerateDraws = 10000;

    struct TPos
    {
        uint16_t column, row;
    };

    explicit RespawnMap(GameNavigation* navigation);
    ~RespawnMap() override;

    // Replaces the grid with a copy of an .rsm block; false (grid unchanged) when the block is unsound.
    bool Load(const void* data, int size, int version) override;
    void DebugDraw() override;
    bool FindSpawnPosition(const Vector3& position, float radius, Vector3* out, bool avoidObjects) override;
    bool GeneratePosition(Vector3* out, bool avoidObjects) override;
    bool FindNearestSpawn(const Vector3& position, Vector3* out, bool avoidObjects) override;
    int GetType() const override { return 2; }

    // "data/maps/edt/<name without extension>.rsm"; missing or unsound: reported, all-blocked 1024 grid.
    bool LoadFromFile(const char* mapName);
    // All blocked, 1024 x 1024.
    void Clear();
    // Writes the grid as "maps/edt/<name>.rsm" under the user folder; false when it cannot.
    bool SaveToEditorFile(const char* mapName) const;
    // The .rsm bytes of the grid.
    void WriteFile(Array<uint8_t>& out) const;

    void BlockCell(int column, int row);
    void FreeCell(int column, int row);
    bool IsCellBlocked(int column, int row) const;
    void DilateBlocked(int n, bool skipCollection);
    void SetDebugCenter(const Vector3& p) { m_debugCenter = p; }
    void SetDebugRadius(float r) { m_debugRadius = r > 100.0f ? 100.0f : r; }
    void WorldToCell(const Vector3& p, int* column, int* row) const;
    Vector3 CellToWorld(int column, int row) const;
    bool IsNearObject(const Vector3& p, float distance) const;
    bool SearchFreeCell(int startColumn, int startRow, int centreColumn, int centreRow, int radius, bool avoidObjects,
                        Vector3* out);
    // The search's candidates and its fall-backs go to the log only while this is on (off by default: a
    // match with many tanks tries thousands of cells); off, a search that met cells off the navigation mesh
    // writes one line with its counts.
    static void SetSearchLogged(bool on) { s_searchLogged = on; }
    static bool IsSearchLogged() { return s_searchLogged; }

    int GetSide() const { return m_side; }
    float GetCellsPerMetre() const { return m_cellsPerMetre; }
    const BitArray1& GetCells() const { return m_cells; }
    // Searches run since construction (what the circle walk was asked, not how far it went).
    int GetSearchCount() const { return m_searchCount; }

    // The generator of the circle tables: offsets within radius 99 ordered by distance, then by angle.
    static void BuildCircleTables(Array<signed char>& xs, Array<signed char>& ys);
    // Writes the tables as source text to the log.
    static void PrintCircleTables();

private:
    void Recompute();

    BitArray1 m_cells;
    int m_side = 0;
    float m_cellsPerMetre = 1.0f;
    Vector3 m_debugCenter;
    float m_debugRadius = 0.0f;
    Array<TPos> m_border;
    int m_searchCount = 0;

    inline static bool s_searchLogged = false;
};
