#include "SDK/GroundAssets/EnvObjects.h"

#include "SDK/GroundAssets/EnvObject.h"

#include <cmath>

namespace envobjects_detail
{
constexpr float kDefaultFar = 2000.0f; // world units
constexpr float kDefaultLod = 100.0f;  // world units
constexpr float kFarByDetail[5] = {3500.0f, 2500.0f, 2000.0f, 1500.0f, 1000.0f};
constexpr float kLodByDetail[5] = {350.0f, 250.0f, 200.0f, 150.0f, 100.0f};
float g_far = kDefaultFar;
float g_lod = kDefaultLod;
} // namespace envobjects_detail

float GetEnvFarDistance() { return envobjects_detail::g_far; }
float GetEnvLodDistance() { return envobjects_detail::g_lod; }

void SetEnvDistanceCaps(int detailLevel)
{
    const int i = (detailLevel < -2 ? -2 : (detailLevel > 2 ? 2 : detailLevel)) + 2;
    envobjects_detail::g_far = envobjects_detail::kFarByDetail[i];
    envobjects_detail::g_lod = envobjects_detail::kLodByDetail[i];
}

void ResetEnvDistanceCaps()
{
    envobjects_detail::g_far = envobjects_detail::kDefaultFar;
    envobjects_detail::g_lod = envobjects_detail::kDefaultLod;
}

EnvObjects::~EnvObjects()
{
    for (EnvObject* object : objects)
        delete object;
    objects.Clear();
}

bool EnvObjects::SetGrid(float originX, float originZ, float cellSize, int count)
{
    if (count <= 0 || !(cellSize > 0.0f) || count > 4096)
        return false;
    gridOriginX = originX;
    gridOriginZ = originZ;
    gridCellSize = cellSize;
    gridCount = count;
    cells.assign(static_cast<size_t>(count) * static_cast<size_t>(count), Array<EnvObject*>());
    return true;
}

int EnvObjects::CellIndexAt(const Vector3& point) const
{
    if (gridCount <= 0)
        return -1;
    auto cell = [this](float v, float origin) {
        const float f = std::floor((v - origin) / gridCellSize);
        // Clamped to the last cell, not to the count: a point past the far edge belongs to the edge cell.
        if (!(f > 0.0f))
            return 0;
        return f >= float(gridCount - 1) ? gridCount - 1 : static_cast<int>(f);
    };
    return cell(point.z, gridOriginZ) * gridCount + cell(point.x, gridOriginX);
}

bool EnvObjects::RegisterInCell(EnvObject* object, int cellIndex)
{
    if (!object || cellIndex < 0 || static_cast<size_t>(cellIndex) >= cells.size())
        return false;
    cells[static_cast<size_t>(cellIndex)].Add(object);
    return true;
}

int EnvObjects::ApplySplash(float radius, int cellIndex, const Vector3& point, Weapon* weapon)
{
    if (cellIndex < 0 || static_cast<size_t>(cellIndex) >= cells.size())
        return 0;
    int hits = 0;
    for (EnvObject* object : cells[static_cast<size_t>(cellIndex)])
    {
        if (Vector3::DistanceSquared(object->GetPosition(), point) > radius * radius)
            continue;
        object->OnSplash(point, weapon);
        ++hits;
    }
    return hits;
}
