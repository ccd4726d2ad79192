#pragma once
// ProceduralForest (least form): what the forest's collision grid reads. An L x L grid of cells centred on the
// world origin, each holding a tree of group 1 to 3 or nothing (the 2-bit GroupMask, cell index column +
// row x L), the tree types' collision shapes and heights, and the two answers the mask-static grid shape asks
// of it cell by cell. Rendering, the 64 variants with their group tables and jitter, terrain heights, tree
// falls, the physics body and its collision listener come with the forest itself; until then a tree stands
// at its cell's centre on the forest's ground height, and a group's tree type is its variant.
#include "SDK/DataStructures/Array.h"
#include "SDK/DataStructures/BitArray.h"
#include "SDK/Physics/CollisionObject.h"
#include "SDK/math/Vector3.h"
#include "SDK/math/Vector4.h"

#include <cstdint>

class btCollisionShape;

// A tree type's collision data.
struct ForestVariant
{
    btCollisionShape* physicsShape = nullptr; // the library shape of the type's collision mesh; not owned
    float collisionHeight = 0.0f;             // world units above the tree's base
    float sinkDepth = 0.0f;                   // world units the base stands below the ground
};

// A hit on the forest's grid body names the forest through its CollisionObject query.
class ProceduralForest : public CollisionObject
{
public:
    static constexpr int kGroupCount = 4; // group 0 is an empty cell
    // Height range answered for an empty cell: far below anything a query reaches.
    static constexpr float kEmptyCellHeight = -100000.0f;

    ProceduralForest() = default;
    ProceduralForest(const ProceduralForest&) = delete;
    ProceduralForest& operator=(const ProceduralForest&) = delete;

    ProceduralForest* AsProceduralForest() override { return this; }

    // cellsPerSide x cellsPerSide cells of cellSize world units, all empty; the physics box runs from the
    // ground (height 0) to boxHeight. False (grid unchanged) for fewer than 2 cells or a size or height that is
    // not a positive finite number.
    bool SetGrid(int cellsPerSide, float cellSize, float boxHeight);
    // The tree type of a group 1..3. False for another group.
    bool SetVariant(int group, const ForestVariant& variant);
    // False for a cell outside the grid or a group outside 0..3.
    bool SetCellGroup(int row, int column, int group);
    // 0 for a cell outside the grid.
    int GetCellGroup(int row, int column) const;

    // The tree of a cell: (x, y, z, variant index + 0.25).
    void GetTreeAt(int row, int column, int group, Vector4* out) const;

    // Mask-static grid callbacks (the forest is the user data; a cell is (column, row)).
    // Empty cell: both heights kEmptyCellHeight; otherwise the tree's base relative to the physics box centre
    // and that plus the tree type's collision height.
    static void ForestTreeHeightRange(void* forest, int column, int row, float* low, float* high);
    // Empty cell: no shape, zero offset; otherwise the tree type's shape and box centre - tree position (w 0).
    static void ForestTreeShape(void* forest, int column, int row, btCollisionShape** shape, Vector4* offset);

    // The tree type's height above its base (world units); 0 for a group outside 1..3.
    float GetVariantHeight(int group) const
    {
        return group > 0 && group < kGroupCount ? m_variants[group].collisionHeight : 0.0f;
    }
    int GetCellsPerSide() const { return m_cellsPerSide; }
    float GetCellSize() const { return m_cellSize; }
    uint32_t GetTreeSlots() const { return forest_ntrees2; }
    const Vector3& GetPhysicsBoxCenter() const { return m_physicsBoxCenter; }
    const Vector3& GetPhysicsBoxHalfSize() const { return m_physicsBoxHalfSize; }
    const Vector3& GetOrigin() const { return m_origin; }

    // Fells the tree of a cell about the axis through the angle (radians) over fallTime seconds. A tree
    // already falling, an empty cell or one outside the grid: false, nothing changes. The falls are kept
    // for the forest's drawing.
    bool KnockDownTree(int row, int column, const Vector3& axis, float angle, float fallTime);
    struct TreeFall
    {
        int row;
        int column;
        Vector3 axis;
        float angle;    // radians
        float fallTime; // seconds
    };
    const Array<TreeFall>& GetTreeFalls() const { return m_treeFalls; }

    BitArray2 GroupMask;

private:
    // The group and the tree of a cell; false (group 0) for an empty cell or one outside the grid.
    bool TreeOfCell(int column, int row, int* group, Vector4* tree) const;
    bool InGrid(int row, int column) const
    {
        return row >= 0 && row < m_cellsPerSide && column >= 0 && column < m_cellsPerSide;
    }

    ForestVariant m_variants[kGroupCount];
    Vector3 m_origin;
    Vector3 m_size;
    float m_cellSize = 0.0f;
    int m_cellsPerSide = 0;
    uint32_t forest_ntrees2 = 0;
    Vector3 m_physicsBoxCenter;
    Vector3 m_physicsBoxHalfSize;
    Array<TreeFall> m_treeFalls;
};
