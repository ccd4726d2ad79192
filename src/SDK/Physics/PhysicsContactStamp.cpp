/*
 * Turns a grid cell into a pointer-sized stamp on a contact point and back. With the callback
 * installed and the grid body flagged, MaskStaticContactAdded looks for a grid on side 0, then
 * side 1, and packs its current cell. UnpackContactCell and CopyContactStamp read it back.
 */
#include "SDK/Physics/PhysicsContactStamp.h"

#include "SDK/Physics/btMaskStaticShape.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/NarrowPhaseCollision/btManifoldPoint.h>

#include <cstring>

static_assert(sizeof(void*) >= 2 * sizeof(int32_t), "the cell stamp lives in a pointer-sized field");

namespace
{
// The grid that a wrapper's shape belongs to: the convex-concave algorithm hands over a triangle wrapper
// whose parent carries the grid.
const btMaskStaticShape* FindGrid(const btCollisionObjectWrapper* wrap)
{
    // The walk starts at the wrapper itself, so a grid passed directly is found too.
    for (; wrap; wrap = wrap->m_parent)
    {
        const btCollisionShape* shape = wrap->getCollisionShape();
        if (shape && shape->getShapeType() == MASKSTATIC_SHAPE_PROXYTYPE)
            if (const auto* grid = dynamic_cast<const btMaskStaticShape*>(shape))
                return grid;
    }
    return nullptr;
}
} // namespace

// Cell (0, 0) packs to a null pointer, the same value as an unstamped point.
void* PackContactCell(int x, int z)
{
    int32_t cell[2] = {x, z};
    void* stamp = nullptr;
    std::memcpy(&stamp, cell, sizeof(cell));
    return stamp;
}

void UnpackContactCell(const void* stamp, int* x, int* z)
{
    int32_t cell[2];
    std::memcpy(cell, &stamp, sizeof(cell));
    *x = cell[0];
    *z = cell[1];
}

void CopyContactStamp(const btManifoldPoint& point, uint8_t out[16])
{
    std::memset(out, 0, 16);
    // Copies the bytes of the field itself; the stamp is never dereferenced.
    std::memcpy(out, &point.m_userPersistentData, 2 * sizeof(int32_t));
}

bool MaskStaticContactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int,
                            const btCollisionObjectWrapper* wrap1, int, int)
{
    const btMaskStaticShape* grid = FindGrid(wrap0);
    if (!grid)
        grid = FindGrid(wrap1);
    // The current cell is state of the shared grid shape, so it must be read now, before the grid
    // moves on to another cell.
    if (grid)
        point.m_userPersistentData = PackContactCell(grid->GetCurrentCellX(), grid->GetCurrentCellZ());
    return false;
}

void InstallContactCellStamp()
{
    gContactAddedCallback = MaskStaticContactAdded;
}

void EnableContactCellStamp(btCollisionObject* gridBody)
{
    gridBody->setCollisionFlags(gridBody->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
}
