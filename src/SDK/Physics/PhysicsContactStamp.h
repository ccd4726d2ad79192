#pragma once
// Contact cell stamps: every contact point made against the mask-static grid carries the grid cell whose
// child triangle produced it, so game code learns which tree was touched.
//
// Joined to Bullet without changing it: the grid body is flagged CF_CUSTOM_MATERIAL_CALLBACK, and
// gContactAddedCallback (called by btManifoldResult::addContactPoint for such bodies, after the point is in the
// manifold) packs the grid's current cell into the point's m_userPersistentData, 8 bytes: cell x, then cell z
// (32-bit each). Points of other shapes keep 0. Bullet keeps that field when it refreshes a point, and no
// contact-destroyed callback is installed, so the packed value is never taken for a pointer.
#include <cstdint>

class btCollisionObject;
class btCollisionObjectWrapper;
class btManifoldPoint;

// Installs MaskStaticContactAdded as Bullet's contact-added callback (one global for the process).
void InstallContactCellStamp();
// Flags a grid body so that its contacts reach the callback.
void EnableContactCellStamp(btCollisionObject* gridBody);

// Bullet's contact-added callback: stamps the point when either side is (inside) a mask-static grid.
bool MaskStaticContactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int partId0, int index0,
                            const btCollisionObjectWrapper* wrap1, int partId1, int index1);

void* PackContactCell(int x, int z);
void UnpackContactCell(const void* stamp, int* x, int* z);
// The point's 16-byte cell record: cell x, cell z (32-bit, host order), then 8 zero bytes.
void CopyContactStamp(const btManifoldPoint& point, uint8_t out[16]);
