/*
 * Keeps a square grid of trees and answers, cell by cell, what the physics grid shape asks.
 * SetGrid comes first, since cells outside the grid are refused; SetVariant and SetCellGroup then
 * fill in tree types and cells. Both callbacks go through TreeOfCell, so they agree on which cells
 * are empty and where a tree stands.
 */
#include "SDK/GroundAssets/ProceduralForest.h"

#include "SDK/utils/Debug.h"

#include <cmath>

bool ProceduralForest::SetGrid(int cellsPerSide, float cellSize, float boxHeight)
{
    // The upper limit of 32768 keeps the cell count at 2^30, which fits the signed index
    // arithmetic as well as the unsigned count.
    if (cellsPerSide < 2 || cellsPerSide > (1 << 15) || !std::isfinite(cellSize) || cellSize <= 0.0f ||
        !std::isfinite(boxHeight) || boxHeight <= 0.0f)
    {
        DebugPrint(DEBUG_PRINT_ERROR, "forest grid of %d cells of %g refused", cellsPerSide, double(cellSize));
        return false;
    }
    m_cellsPerSide = cellsPerSide;
    m_cellSize = cellSize;
    forest_ntrees2 = uint32_t(cellsPerSide) * uint32_t(cellsPerSide);
    // Four cells of 10 give a side of 40 and an origin of -20, so columns 0 to 3 stand at x = -20,
    // -10, 0 and 10.
    const float side = float(cellsPerSide) * cellSize;
    // Cell c's tree stands at c x cell + origin, the centre of the grid shape's cell c.
    m_origin = Vector3(-side * 0.5f, 0.0f, -side * 0.5f);
    m_size = Vector3(side, boxHeight, side);
    m_physicsBoxCenter = Vector3(0.0f, boxHeight * 0.5f, 0.0f);
    m_physicsBoxHalfSize = Vector3(side * 0.5f, boxHeight * 0.5f, side * 0.5f);
    GroupMask.Resize(forest_ntrees2);
    return true;
}

// Slot 0 cannot be set, so it keeps its zero defaults for GetTreeAt to fall back on.
bool ProceduralForest::SetVariant(int group, const ForestVariant& variant)
{
    if (group < 1 || group >= kGroupCount)
        return false;
    m_variants[group] = variant;
    return true;
}

bool ProceduralForest::SetCellGroup(int row, int column, int group)
{
    if (!InGrid(row, column) || group < 0 || group >= kGroupCount)
        return false;
    GroupMask.Assign(uint32_t(column + row * m_cellsPerSide), uint32_t(group));
    return true;
}

int ProceduralForest::GetCellGroup(int row, int column) const
{
    if (!InGrid(row, column))
        return 0;
    return int(GroupMask.Get(uint32_t(column + row * m_cellsPerSide)));
}

void ProceduralForest::GetTreeAt(int row, int column, int group, Vector4* out) const
{
    const int variant = (group >= 1 && group < kGroupCount) ? group : 0;
    out->x = float(column) * m_cellSize + m_origin.x;
    out->z = float(row) * m_cellSize + m_origin.z;
    out->y = m_origin.y - m_variants[variant].sinkDepth;
    // The quarter keeps the index clear of rounding: group 2 gives 2.25, which
    // ProcForestRenderer::Collect truncates back to 2.
    out->w = float(variant) + 0.25f;
}

// Takes column before row, as the callbacks do, and swaps them for the other methods. An empty
// cell leaves the tree unwritten.
bool ProceduralForest::TreeOfCell(int column, int row, int* group, Vector4* tree) const
{
    *group = GetCellGroup(row, column);
    if (*group == 0)
        return false;
    GetTreeAt(row, column, *group, tree);
    return true;
}

// With a box 20 high (centre at 10), a sink depth of 1 and a collision height of 8, low is -1 - 10
// = -11 and high is -3.
void ProceduralForest::ForestTreeHeightRange(void* forest, int column, int row, float* low, float* high)
{
    const auto* self = static_cast<const ProceduralForest*>(forest);
    int group = 0;
    Vector4 tree;
    if (!self->TreeOfCell(column, row, &group, &tree))
    {
        *low = kEmptyCellHeight;
        *high = kEmptyCellHeight;
        return;
    }
    *low = tree.y - self->m_physicsBoxCenter.y;
    *high = *low + self->m_variants[group].collisionHeight;
}

// The offset runs from tree to box centre, the opposite sign to the height range: a tree at y = -1
// under a centre at 10 gives +11.
void ProceduralForest::ForestTreeShape(void* forest, int column, int row, btCollisionShape** shape, Vector4* offset)
{
    const auto* self = static_cast<const ProceduralForest*>(forest);
    int group = 0;
    Vector4 tree;
    if (!self->TreeOfCell(column, row, &group, &tree))
    {
        *shape = nullptr;
        *offset = Vector4();
        return;
    }
    *shape = self->m_variants[group].physicsShape;
    const Vector3& c = self->m_physicsBoxCenter;
    *offset = Vector4(c.x - tree.x, c.y - tree.y, c.z - tree.z, 0.0f);
}

// Only records the fall. The cell keeps its group, so both callbacks go on answering for the tree.
bool ProceduralForest::KnockDownTree(int row, int column, const Vector3& axis, float angle, float fallTime)
{
    if (GetCellGroup(row, column) == 0)
        return false;
    for (const TreeFall& fall : m_treeFalls)
        if (fall.row == row && fall.column == column)
            return false;
    m_treeFalls.Add(TreeFall{row, column, axis, angle, fallTime});
    return true;
}
