/*
 * Plants a forest on a square grid of cells and prepares each frame's lists of near trees and
 * billboard patches. A tree is not stored as an object: the group mask holds a group per cell, and
 * GetTreeAt derives variant and position from row, column and group, so drawing, physics and
 * felling agree on it. CreateTiles lays out the grid, the kinds are added next, and Build then
 * makes variants and patch instances. In a frame BeginUpdate starts UpdateNear, on the worker if
 * there is one, and FinishUpdate picks patches, refills changed ones and waits for the worker.
 * Outside changes to cells or falls belong between FinishUpdate and the next BeginUpdate.
 */
#include "SDK/GroundAssets/ProceduralForest/ProceduralForest.h"

#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/GroundAssets/EnvObjects/EnvVertex.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/utils/WorkerThread.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace
{
constexpr float kTwoPi = 6.28318530718f;
constexpr uint32_t kBillboardFloor = 2160; // the cards' 34,560 bytes counted in 16-byte instances

// j in [0, n) from one 64-bit draw, without modulo bias toward the low values.
uint32_t ShuffleStep(Random& random, uint32_t n)
{
    // n must be at least 2: for n = 1 the sum wraps to 0 and the next line divides by it. Both
    // shuffles stop one element before the end for this reason. With n = 3 a bucket is just over a
    // third of the 64-bit range, so even the largest draw gives 2.
    const uint64_t bucket = UINT64_MAX / n + 1;
    return uint32_t(random.NextU64() / bucket);
}

// Maps a 64-bit draw to 0..1. Both ends can occur, because the conversion rounds the largest draws
// up to 2^64.
float UnitFrom(uint64_t v) { return float(double(v) / 18446744073709551616.0); }

// Rotation rows of the heading about y, then tilt 1 about x, then tilt 2 about z, times s.
void MakeVariantRotation(float tilt1, float tilt2, float heading, float s, float out[3][3])
{
    // The result is s * Ry * Rx * Rz. Apply multiplies these rows with a column vector, so a point
    // is tilted about z first, then about x, and turned to its heading last. Swapping the products
    // would make the lean follow different axes.
    const float ch = std::cos(heading), sh = std::sin(heading);
    const float c1 = std::cos(tilt1), s1 = std::sin(tilt1);
    const float c2 = std::cos(tilt2), s2 = std::sin(tilt2);
    const float ry[3][3] = {{ch, 0, sh}, {0, 1, 0}, {-sh, 0, ch}};
    const float rx[3][3] = {{1, 0, 0}, {0, c1, -s1}, {0, s1, c1}};
    const float rz[3][3] = {{c2, -s2, 0}, {s2, c2, 0}, {0, 0, 1}};
    float t[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            t[i][j] = rx[i][0] * rz[0][j] + rx[i][1] * rz[1][j] + rx[i][2] * rz[2][j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out[i][j] = s * (ry[i][0] * t[0][j] + ry[i][1] * t[1][j] + ry[i][2] * t[2][j]);
}

// Uses the rotation and scale part only; the w column is ignored, so the result stays relative to
// the tree's base.
Vector3 Apply(const ForestMatrix34& m, const Vector3& p)
{
    return Vector3(m.rows[0].x * p.x + m.rows[0].y * p.y + m.rows[0].z * p.z,
                   m.rows[1].x * p.x + m.rows[1].y * p.y + m.rows[1].z * p.z,
                   m.rows[2].x * p.x + m.rows[2].y * p.y + m.rows[2].z * p.z);
}

// Callers start from an inside-out box (lo at 1e37, hi at -1e37), so the first point sets both
// corners. A box that got no point stays inside out and must not be used.
void GrowBox(Vector3& lo, Vector3& hi, const Vector3& p)
{
    lo = Vector3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
    hi = Vector3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
}
} // namespace

ForestDetail ForestDetailForLevel(int level)
{
    // Levels below -1 get the same set as -1, and levels above 1 all share the last one.
    if (level <= -1)
        return {65536, 128.0f, 750.0f};
    if (level == 0)
        return {16536, 100.0f, 500.0f};
    if (level == 1)
        return {8192, 64.0f, 250.0f};
    return {4096, 48.0f, 200.0f};
}

// Works out how billboards thin with distance; PatchFraction applies the result. Non-positive or
// NaN sizes return slope 0, which means no thinning at all.
ForestFade ForestFadeFor(int patchesPerSide, float patchSize)
{
    ForestFade fade{0.0f, 0.25f};
    if (patchesPerSide <= 0 || !(patchSize > 0.0f))
        return fade;
    const float n = float(patchesPerSide);
    // The n cancels out: t is (map side - 3000) / 17000, so 0 for a side of 3000 and 1 for 20000.
    // It is not clamped, hence the limits on the two values below. At t = 0 the slope is 1 / (16
    // patch sizes) and the minimum 0.25; at t = 1 they are 1 / (4 patch sizes) and 0.05.
    const float t = (patchSize - 3000.0f / n) / (20000.0f / n - 3000.0f / n);
    fade.slope = 1.0f / (std::max(0.1f, 16.0f - 12.0f * t) * patchSize);
    const float m = 0.25f - 0.2f * t;
    fade.minimumFraction = m > 0.01f ? std::min(m, 0.5f) : 0.01f;
    return fade;
}

int ForestCardGroup(float yaw)
{
    // Whole degrees from a yaw in radians: 1.0 is 57.3 degrees and gives 57. Nothing wraps round:
    // a negative yaw ends at 0, a full turn or more at 359.
    const int group = int(std::floor(yaw * 360.0f / kTwoPi));
    return std::clamp(group, 0, 359);
}

// Advances one falling tree and returns true once its time is up; the caller then removes it, and
// mesh and state keep their previous values. Otherwise it rebuilds the mesh matrix and sets state:
// 1 for near or when no frustum is given, 2 for nearDistance or farther, 4 for out of view.
bool FallingTree::Update(float dt, const ForestMatrix34& matrixA, float nearDistance, const Frustum* frustum)
{
    elapsed += dt;
    if (endTime <= elapsed)
        return true;
    if (elapsed < fallTime)
    {
        // The turn and the lift grow linearly together. The instance stands sinkDepth below the
        // ground, so the offset brings the base up to ground level by the time the tree lies down.
        const float f = fallTime > 0.0f ? elapsed / fallTime : 1.0f;
        turned = angle * f;
        sinkOffset = f * sinkDepth;
    }
    else
    {
        turned = angle;
        // After the fall the tree sinks with the square of the time. KnockDownTree allows 3
        // seconds for it: after 1.5 of them t is 0.5 and a quarter of the height has gone down,
        // and at the end the full height.
        const float t = (elapsed - fallTime) / (endTime - fallTime);
        sinkOffset = sinkDepth - height * t * t;
    }
    // The turn about the axis through the base (slerp from the identity about one axis is the angle scaled).
    Vector3 a = axis;
    // The matrix below needs a unit axis. A zero axis cannot be normalised and falls back to x.
    const float len2 = a.LengthSquared();
    a = len2 > 0.0f ? a * (1.0f / std::sqrt(len2)) : Vector3(1, 0, 0);
    const float c = std::cos(turned), s = std::sin(turned), k = 1.0f - c;
    const float r[3][3] = {{c + a.x * a.x * k, a.x * a.y * k - a.z * s, a.x * a.z * k + a.y * s},
                           {a.y * a.x * k + a.z * s, c + a.y * a.y * k, a.y * a.z * k - a.x * s},
                           {a.z * a.x * k - a.y * s, a.z * a.y * k + a.x * s, c + a.z * a.z * k}};
    const float position[3] = {instance.x, instance.y + sinkOffset, instance.z};
    // Each row is the turn's row times the columns of matrixA, that is turn * A. The variant's own
    // tilt, heading and scale act first, so the axis is one in world space. The moved base goes
    // into w.
    for (int i = 0; i < 3; ++i)
    {
        const Vector3 col0(matrixA.rows[0].x, matrixA.rows[1].x, matrixA.rows[2].x);
        const Vector3 col1(matrixA.rows[0].y, matrixA.rows[1].y, matrixA.rows[2].y);
        const Vector3 col2(matrixA.rows[0].z, matrixA.rows[1].z, matrixA.rows[2].z);
        const Vector3 ri(r[i][0], r[i][1], r[i][2]);
        mesh.rows[i] = Vector4(Vector3::Dot(ri, col0), Vector3::Dot(ri, col1), Vector3::Dot(ri, col2), position[i]);
    }
    if (!frustum)
    {
        state = 1;
        return false;
    }
    const Vector3 p(instance.x, instance.y, instance.z);
    // The base is tested like a sphere with the tree's height as radius, since a toppling tree can
    // reach that far in any direction. It counts as hidden only when the base lies more than one
    // height behind one of the planes.
    const float d = -height;
    bool visible = true;
    float nearDistanceToPlane = 0.0f;
    // Near, left, right, bottom and top: the far plane is not asked.
    for (int i : {int(FRUSTUM_NEAR), 0, 1, 2, 3})
    {
        const Vector4& plane = frustum->GetPlane(i);
        const float dist = plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
        if (dist < d)
            visible = false;
        if (i == FRUSTUM_NEAR)
            nearDistanceToPlane = dist;
    }
    state = visible ? (nearDistanceToPlane < nearDistance ? 1 : 2) : 4;
    return false;
}

ProceduralForest::ProceduralForest()
{
    // Until Build fills the tables, every slot of group g names variant g. That lets a forest made
    // with SetGrid and SetVariant use GetTreeAt without any tree kinds.
    for (int g = 0; g < kGroupCount; ++g)
        for (int i = 0; i < kVariantCount; ++i)
            m_groupTables[g][i] = g;
}

ProceduralForest::ProceduralForest(float cellsPerUnit, GeoTerrain* terrain, uint32_t seedLow, uint32_t seedHigh,
                                   int detailLevel)
    : ProceduralForest()
{
    m_terrain = terrain;
    SetUp(detailLevel);
    if (seedLow == 0 && seedHigh == 0)
    {
        // Two zero seeds mean that none was given. The object's address takes their place, so the
        // layout then depends on where the object was allocated.
        const uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(this));
        seedLow = uint32_t(address);
        seedHigh = uint32_t(int32_t(seedLow) < 0 ? 0xFFFFFFFFu : 0u) ^ uint32_t(address >> 32);
    }
    m_seedLow = seedLow;
    m_seedHigh = seedHigh;
    // This sequence does not decide the layout: GenerateGroupMaskFromMemory and BuildVariants both
    // return to the stored seed pair before they draw.
    m_random.SeedFromTime();
    CreateTiles(cellsPerUnit);
}

ProceduralForest::~ProceduralForest()
{
    Clear();
    ReleaseBakeTarget();
    for (Texture2D* texture : textures)
        delete texture;
    textures.Clear();
}

void ProceduralForest::SetUp(int detailLevel)
{
    enabled = true;
    m_detail = ForestDetailForLevel(detailLevel);
}

// Restarts the sequence, so the same seed pair gives the same draws. A word and its complement
// cannot both be zero, so the four state words are never all zero, whatever the seed.
void ProceduralForest::ReseedFromSeed() { m_random.SetState(m_seedLow, m_seedHigh, ~m_seedLow, ~m_seedHigh); }

// Drops everything built, including the tree kinds and the models they own. The worker stops
// first, because UpdateNear reads the falls, kinds and offsets freed below. The group mask stays.
void ProceduralForest::Clear()
{
    if (m_worker)
    {
        m_worker->Stop();
        delete m_worker;
        m_worker = nullptr;
    }
    // The trunk shapes read the kinds' collision meshes: they go first.
    DestroyPhysics();
    m_falls.Free();
    for (ForestKind*& kind : m_kinds)
    {
        if (kind)
            delete kind->model;
        delete kind;
        kind = nullptr;
    }
    m_activeCount = 0;
    m_nearTotal = 0;
    m_patches.Free();
    m_drawList.Free();
    m_instances.Free();
    m_nearOffsets.Free();
    m_dirty.Free();
    ReleaseBuffers();
    m_built = false;
}

// Lays the cell grid over the terrain. It starts with Clear, so kinds must be added after it, not
// before. A refused request leaves a forest with no cells and no worker.
bool ProceduralForest::CreateTiles(float cellsPerUnit)
{
    Clear();
    if (!m_terrain || m_terrain->GetPatchesPerSide() <= 0 || !std::isfinite(cellsPerUnit) || cellsPerUnit <= 0.0f)
    {
        DebugPrint(DEBUG_PRINT_ERROR, "forest: no terrain or no cells, the forest stays empty");
        m_cellsPerSide = 0;
        forest_ntrees2 = 0;
        GroupMask.Free();
        return false;
    }
    const CenteredBox& bounds = m_terrain->GetBounds();
    const float extent = float(m_terrain->GetCellsPerSide()) * m_terrain->GetCellSize();
    m_origin = Vector3(m_terrain->GetOrigin().x, bounds.centre.y - bounds.half.y, m_terrain->GetOrigin().z);
    m_size = Vector3(extent, 2.0f * bounds.half.y + 100.0f, extent);
    m_groundHeight = m_origin.y;
    const int n = m_terrain->GetPatchesPerSide();
    m_patchesPerSide = n;
    m_patchSize = extent / float(n);
    // Cells per patch are rounded to a whole number so that no cell straddles two patches. With 16
    // patches of 128 units and 0.1 cells per unit, 12.8 becomes 13, which gives 208 cells per
    // side. The cell size is then taken back from the extent, 2048 / 208 = 9.85 units, not the 10
    // asked for.
    const int l = int(std::trunc(std::roundf(m_patchSize * cellsPerUnit)));
    // The cell count is squared in 64 bits, because a large side would overflow an int before the
    // limit could refuse it.
    const int64_t cells = int64_t(l) * n;
    if (l <= 0 || cells * cells > int64_t(kMaxMaskElements))
    {
        DebugPrint(DEBUG_PRINT_ERROR, "forest: %lld cells per side refused", static_cast<long long>(cells));
        m_cellsPerSide = 0;
        forest_ntrees2 = 0;
        GroupMask.Free();
        return false;
    }
    m_cellsPerPatch = l;
    m_cellsPerSide = int(cells);
    forest_ntrees2 = uint32_t(cells * cells);
    m_cellSize = extent / float(m_cellsPerSide);
    m_cellsPerUnitX = float(m_cellsPerSide) / m_size.x;
    m_cellsPerUnitZ = float(m_cellsPerSide) / m_size.z;
    m_fade = ForestFadeFor(n, m_patchSize);
    m_patches.SetSize(n * n);
    for (ForestPatch& p : m_patches)
        p = ForestPatch();
    m_drawList.SetCapacity(n * n);
    // With an unchanged cell count the mask is not touched, so groups already in it survive a new
    // layout.
    if (GroupMask.GetCount() != forest_ntrees2)
        GroupMask.Resize(forest_ntrees2);
    // The physics grid is centred on the terrain's middle (the world origin for a centred map).
    m_physicsBoxCenter = Vector3(m_origin.x + extent * 0.5f, m_size.y * 0.5f, m_origin.z + extent * 0.5f);
    m_physicsBoxHalfSize = Vector3(extent * 0.5f, m_size.y * 0.5f, extent * 0.5f);
    BuildNearOffsets();
    m_worker = new WorkerThread();
    m_worker->callback = &ProceduralForest::WorkerJob;
    m_worker->userData = this;
    // No cell has index -1, so the first UpdateNear after Build cannot take its early exit and
    // collects.
    m_cameraRow = m_cameraColumn = -1;
    return true;
}

// Lays the grid out again for a mask of elementCount cells. The side is rounded to whole cells per
// patch, so the count reached can differ from the one asked for; callers must compare
// forest_ntrees2 afterwards.
bool ProceduralForest::SetResolution(uint32_t elementCount)
{
    if (!m_terrain || elementCount == 0)
        return false;
    const float side = std::round(std::sqrt(float(elementCount)));
    const float extent = float(m_terrain->GetCellsPerSide()) * m_terrain->GetCellSize();
    return CreateTiles(side / extent);
}

// Lists the cell offsets of a square around the camera, nearest first, so that UpdateNear collects
// trees from near to far without sorting each frame. A near distance of 128 with cells of 10 units
// gives radius 13 and 27 x 27 = 729 offsets.
void ProceduralForest::BuildNearOffsets()
{
    m_nearOffsets.Free();
    // Signed bytes hold offsets up to 127 cells.
    m_nearRadius = std::min(127, int(std::ceil(m_detail.nearDistance / m_cellSize)));
    struct Offset
    {
        int i, j;
    };
    std::unique_ptr<Offset[]> list(new Offset[size_t(2 * m_nearRadius + 1) * size_t(2 * m_nearRadius + 1)]);
    int count = 0;
    for (int i = -m_nearRadius; i <= m_nearRadius; ++i)
        for (int j = -m_nearRadius; j <= m_nearRadius; ++j)
            list[count++] = Offset{i, j};
    std::sort(list.get(), list.get() + count, [](const Offset& a, const Offset& b) {
        const int da = a.i * a.i + a.j * a.j, db = b.i * b.i + b.j * b.j;
        if (da != db)
            return da < db;
        // Many offsets share a distance. The tie-break by i and then j fixes their order, which
        // std::sort would otherwise leave open.
        return a.i != b.i ? a.i < b.i : a.j < b.j;
    });
    m_nearOffsets.SetSize(count * 2);
    for (int k = 0; k < count; ++k)
    {
        m_nearOffsets[2 * k] = int8_t(list[k].i);
        m_nearOffsets[2 * k + 1] = int8_t(list[k].j);
    }
}

// Takes over a saved mask, changing the grid if its element count differs. That path runs
// CreateTiles and thus Clear, which deletes the kinds, so load the mask before adding them.
bool ProceduralForest::LoadGroupMaskFromMemory(const void* data, uint32_t size)
{
    BitArray2 mask;
    if (size < 8 || !mask.LoadFromMemory(data, size))
    {
        DebugPrint(DEBUG_PRINT_ERROR, "forest: damaged group mask");
        GroupMask.Resize(forest_ntrees2);
        return false;
    }
    const uint32_t n = mask.GetCount();
    if (n == 0 || n > kMaxMaskElements)
    {
        DebugPrint(DEBUG_PRINT_ERROR, "forest: group mask of %u elements refused", n);
        GroupMask.Resize(forest_ntrees2);
        return false;
    }
    if (n != forest_ntrees2)
        SetResolution(n);
    // The new grid may still not match, because its side is a multiple of the patch count. A mask
    // of 500 x 500 on 16 patches gives 31.25, rounded to 31 cells per patch and a side of 496, so
    // the mask is refused.
    if (n != forest_ntrees2)
    {
        ReportAssert("ASSERT FAILED", "Expression: GroupMask.NumElements == forest_ntrees2", __FILE__, __LINE__,
                     nullptr);
        GroupMask.Resize(forest_ntrees2);
        return false;
    }
    GroupMask.Resize(n);
    std::memcpy(const_cast<uint32_t*>(GroupMask.GetWords()), mask.GetWords(), size_t(mask.GetWordCount()) * 4);
    return true;
}

bool ProceduralForest::LoadGroupMask(const char* fileName)
{
    std::unique_ptr<File> file(fileName ? FileSystem::Open(fileName) : nullptr);
    if (!file)
    {
        GroupMask.Resize(forest_ntrees2);
        return false;
    }
    const int size = file->GetSize();
    // Checked before the allocation, so a wrong length cannot ask for a huge buffer. The limit is
    // 8 bytes plus one byte for every four elements.
    if (size < 8 || uint32_t(size) > 8 + kMaxMaskElements / 4)
    {
        DebugPrint(DEBUG_PRINT_ERROR, "forest: group mask \"%s\" of %d bytes refused", fileName, size);
        GroupMask.Resize(forest_ntrees2);
        return false;
    }
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size_t(size)]);
    if (file->Read(bytes.get(), size) != size)
    {
        GroupMask.Resize(forest_ntrees2);
        return false;
    }
    return LoadGroupMaskFromMemory(bytes.get(), uint32_t(size));
}

bool ProceduralForest::SaveGroupMask(const char* fileName) const
{
    std::unique_ptr<File> file(fileName ? FileSystem::CreateUserFile(fileName) : nullptr);
    if (!file)
        return false;
    const bool ok = GroupMask.Save(file.get());
    file->Close();
    return ok;
}

bool ProceduralForest::GenerateGroupMaskFromMemory(const uint8_t* pixels, uint32_t size)
{
    if (!pixels || size == 0 || forest_ntrees2 == 0)
        return false;
    // The bytes carry no header, so the length alone decides: divisible by three means RGB. A grey
    // image needs a side that is not a multiple of three; 1024 x 1024 = 1048576 leaves 1 and is
    // read as grey.
    const bool colour = size % 3 == 0;
    const uint32_t count = colour ? size / 3 : size;
    const int s = int(std::round(std::sqrt(double(count))));
    // Rounding the root up would put the last row past the end of the data. For 1000 pixels s is
    // 32, and 32 x 32 = 1024 is refused.
    if (s <= 0 || uint64_t(s) * uint64_t(s) > count)
        return false;
    ReseedFromSeed();
    GroupMask.Resize(forest_ntrees2);
    const int L = m_cellsPerSide;
    for (int i = 0; i < L; ++i)
    {
        for (int j = 0; j < L; ++j)
        {
            const size_t pixel = size_t(int64_t(i) * s / L) * size_t(s) + size_t(int64_t(j) * s / L);
            uint32_t group = 0;
            if (!colour)
            {
                const uint32_t v = pixels[pixel];
                // Brightness is the chance of a tree: 128 passes for 128 of the 256 byte values,
                // and 16 or less never plants. The group is then drawn evenly from 1 to 3.
                if (v > 16 && ((m_random.NextU64() >> 32) & 0xFF) < v)
                    group = 1 + uint32_t(m_random.NextU64() >> 32) % 3;
            }
            else
            {
                const uint8_t* c = pixels + pixel * 3;
                const uint32_t v = std::max({c[0], c[1], c[2]});
                // The strongest channel chooses the group: red 1, green 2, blue 3. A tie goes to
                // the earlier channel, so pure grey pixels become group 1.
                if (v > 16 && ((m_random.NextU64() >> 32) & 0xFF) < v)
                    group = c[0] >= std::max(c[1], c[2]) ? 1 : (c[1] >= c[2] ? 2 : 3);
            }
            if (group)
                GroupMask.Assign(uint32_t(i * L + j), group);
        }
    }
    return true;
}

bool ProceduralForest::GenerateGroupMask(const char* imageFileName)
{
    std::unique_ptr<File> file(imageFileName ? FileSystem::Open(imageFileName) : nullptr);
    if (!file)
        return false;
    const int size = file->GetSize();
    if (size <= 0 || size > 3 * 4096 * 4096)
        return false;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size_t(size)]);
    if (file->Read(bytes.get(), size) != size)
        return false;
    return GenerateGroupMaskFromMemory(bytes.get(), uint32_t(size));
}

// Sets a flat grid centred on the origin without making patches. On a fresh object Build therefore
// refuses, SetGroup writes only the mask, and GetTreeAt uses ground height 0 without jitter.
bool ProceduralForest::SetGrid(int cellsPerSide, float cellSize, float boxHeight)
{
    if (cellsPerSide < 2 || cellsPerSide > 4096 || !std::isfinite(cellSize) || cellSize <= 0.0f ||
        !std::isfinite(boxHeight) || boxHeight <= 0.0f)
    {
        DebugPrint(DEBUG_PRINT_ERROR, "forest grid of %d cells of %g refused", cellsPerSide, double(cellSize));
        return false;
    }
    m_cellsPerSide = cellsPerSide;
    m_cellSize = cellSize;
    forest_ntrees2 = uint32_t(cellsPerSide) * uint32_t(cellsPerSide);
    const float side = float(cellsPerSide) * cellSize;
    // Cell c's tree stands at c x cell + origin, the centre of the grid shape's cell c.
    m_origin = Vector3(-side * 0.5f, 0.0f, -side * 0.5f);
    m_size = Vector3(side, boxHeight, side);
    m_groundHeight = 0.0f;
    m_cellsPerUnitX = m_cellsPerUnitZ = 1.0f / cellSize;
    m_physicsBoxCenter = Vector3(0.0f, boxHeight * 0.5f, 0.0f);
    m_physicsBoxHalfSize = Vector3(side * 0.5f, boxHeight * 0.5f, side * 0.5f);
    GroupMask.Resize(forest_ntrees2);
    return true;
}

bool ProceduralForest::SetVariant(int group, const ForestVariant& variant)
{
    // Refused after Build, since the group tables then point into all the variants and an entry
    // here would no longer belong to one group.
    if (group < 1 || group >= kGroupCount || m_built)
        return false;
    m_variants[group] = variant;
    return true;
}

// Writes the mask alone. Once patches exist use SetGroup, which also keeps the patch count, the
// change counter and the dirty list in step.
bool ProceduralForest::SetCellGroup(int row, int column, int group)
{
    if (!InGrid(row, column) || group < 0 || group >= kGroupCount)
        return false;
    GroupMask.Assign(uint32_t(column + row * m_cellsPerSide), uint32_t(group));
    return true;
}

int ProceduralForest::GetCellGroup(int row, int column) const
{
    // A mask whose size does not fit the grid reads as empty everywhere, so a cell index cannot
    // run past its end.
    if (!InGrid(row, column) || GroupMask.GetCount() != forest_ntrees2)
        return 0;
    return int(GroupMask.Get(uint32_t(column + row * m_cellsPerSide)));
}

void ProceduralForest::MarkDirty(int patchIndex)
{
    if (!m_dirty.Contains(patchIndex))
        m_dirty.Add(patchIndex);
}

// Changes one cell of a running forest. The patch count is corrected at once, while the instances
// follow when FinishUpdate refills the dirty patch.
bool ProceduralForest::SetGroup(int row, int column, int group)
{
    if (!InGrid(row, column) || group < 0 || group >= kGroupCount)
        return false;
    const int old = GetCellGroup(row, column);
    if (old == group)
        return true;
    if (m_cellsPerPatch <= 0 || m_patches.IsEmpty())
        return SetCellGroup(row, column, group);
    const int patchIndex = (row / m_cellsPerPatch) * m_patchesPerSide + column / m_cellsPerPatch;
    ForestPatch& patch = m_patches[patchIndex];
    // Build gives each patch exactly the room its trees need. A patch built with 200 trees refuses
    // a 201st, but takes a new one after another has been removed.
    if (old == 0 && m_built && uint32_t(patch.count) >= patch.capacity)
        return false;
    SetCellGroup(row, column, group);
    ++m_groupChanges;
    if (old == 0)
        ++patch.count;
    else if (group == 0)
        --patch.count;
    MarkDirty(patchIndex);
    return true;
}

// Puts the kind in the first free slot. On success the forest owns the model and Clear deletes it;
// on false, for a null model or when all slots are taken, it stays with the caller.
bool ProceduralForest::AddTreeKind(EnvModelGeneric* model, int weight, bool group1, bool group2, bool group3,
                                   float maxTilt)
{
    if (!model)
        return false;
    for (int i = 0; i < kKindCount; ++i)
    {
        if (m_kinds[i])
            continue;
        auto* kind = new ForestKind();
        kind->model = model;
        kind->weight = weight <= 0 ? 1 : weight;
        kind->groups[0] = group1;
        kind->groups[1] = group2;
        kind->groups[2] = group3;
        kind->maxTilt = std::isfinite(maxTilt) ? maxTilt : 0.0f;
        kind->index = i;
        // The trunk shapes read this mesh, so it is built here unless the model brings its own
        // shape or mesh.
        if (!model->collisionShape && model->collisionMesh.vertexCount == 0)
            model->BuildCollisionMesh();
        m_kinds[i] = kind;
        return true;
    }
    return false;
}

int ProceduralForest::GetKindCount() const
{
    int n = 0;
    for (const ForestKind* kind : m_kinds)
        n += kind ? 1 : 0;
    return n;
}

// Turns the kinds into 64 variants, each with a fixed tilt, heading and scale. Every kind slot
// must be filled. All draws come from one seeded sequence, so adding, dropping or moving a draw
// changes everything drawn after it.
bool ProceduralForest::BuildVariants()
{
    int weights = 0;
    for (int i = 0; i < kKindCount; ++i)
    {
        if (!m_kinds[i] || !m_kinds[i]->model)
        {
            DebugPrint(DEBUG_PRINT_ERROR, "forest: tree kind %d missing, the forest stays empty", i);
            return false;
        }
        weights += m_kinds[i]->weight;
    }
    int slots[kKindCount];
    int total = 0;
    for (int i = 0; i < kKindCount; ++i)
    {
        // The + 1 gives even the rarest kind a variant. For weights 3 and seven times 1 the sum is
        // 10, which gives 17 and seven times 6, 59 in all. One more each makes 67, and the largest
        // then gives up three: 15 + 7 x 7 = 64.
        slots[i] = int(std::trunc(56.0 / double(weights) * double(m_kinds[i]->weight))) + 1;
        total += slots[i];
    }
    if (total < kVariantCount)
    {
        const int more = (kVariantCount - total + kKindCount - 1) / kKindCount;
        for (int& s : slots)
            s += more;
        total += more * kKindCount;
    }
    while (total > kVariantCount)
    {
        int most = 0;
        for (int i = 1; i < kKindCount; ++i)
            if (slots[i] > slots[most])
                most = i;
        --slots[most];
        --total;
    }
    int kindOf[kVariantCount];
    for (int i = 0, v = 0; i < kKindCount; ++i)
        for (int k = 0; k < slots[i]; ++k)
            kindOf[v++] = i;

    ReseedFromSeed();
    // The jitter runs from 1/6 to 5/6 of a cell, so trees in neighbouring cells of a row or column
    // keep at least a third of a cell between them along that direction.
    for (float& j : m_jitter)
        j = m_cellSize / 6.0f + UnitFrom(m_random.NextU64()) * (m_cellSize * 4.0f / 6.0f);
    for (int i = 0; i < kVariantCount - 1; ++i)
    {
        const int j = i + int(ShuffleStep(m_random, uint32_t(kVariantCount - i)));
        std::swap(kindOf[i], kindOf[j]);
    }
    for (int g = 1; g < kGroupCount; ++g)
    {
        bool any = false;
        for (int v = 0; v < kVariantCount; ++v)
            any = any || m_kinds[kindOf[v]]->groups[g - 1];
        if (!any)
        {
            // No kind allows the group: it takes every variant in order.
            for (int v = 0; v < kVariantCount; ++v)
                m_groupTables[g][v] = v;
            continue;
        }
        int written = 0;
        // Walks the variants in a circle and takes those whose kind allows the group until the
        // table is full, repeating them if they are few. The check above matters: with no allowed
        // kind this loop would not end.
        for (int v = 0; written < kVariantCount; v = (v + 1) % kVariantCount)
            if (m_kinds[kindOf[v]]->groups[g - 1])
                m_groupTables[g][written++] = v;
    }
    m_tallest = 0.0f;
    for (int v = 0; v < kVariantCount; ++v)
    {
        const ForestKind& kind = *m_kinds[kindOf[v]];
        const EnvModelGeneric& model = *kind.model;
        const Vector3& c = model.boundsCentre;
        const Vector3& h = model.boundsHalf;
        const float radius = std::max(std::fabs(c.x) + h.x, std::fabs(c.z) + h.z);
        // Keeps 24 random bits, 0 to 16777215, which a float holds exactly. Divided by 8388607 and
        // less 1 this spans about -1 to 1, so each tilt lies within maxTilt either way.
        const float q1 = float(uint32_t(m_random.NextU64() >> 32) >> 8);
        const float q2 = float(uint32_t(m_random.NextU64() >> 32) >> 8);
        const float tilt1 = kind.maxTilt * (q1 / 8388607.0f - 1.0f);
        const float tilt2 = kind.maxTilt * (q2 / 8388607.0f - 1.0f);
        // Only eight headings, 45 degrees apart, so that a card in the atlas can match the mesh.
        // Index 3 is 135 degrees and column 0.375.
        const int headingIndex = int(uint32_t(m_random.NextU64()) & 7u);
        const float heading = float(headingIndex) / 8.0f * kTwoPi;
        // Scale between 0.75 and 1.25. Width, height, sink depth and the box all follow from it.
        const float s = UnitFrom(m_random.NextU64()) * 0.5f + 0.75f;
        const float width = 2.0f * radius * s;
        const float height = 2.0f * h.y * s;
        float r[3][3];
        MakeVariantRotation(tilt1, tilt2, heading, s, r);
        ForestMatrix34& a = m_matrixA[v];
        ForestMatrix34& b = m_matrixB[v];
        for (int i = 0; i < 3; ++i)
            a.rows[i] = Vector4(r[i][0], r[i][1], r[i][2], 0.0f);
        // The unit card scaled: width across (x and z, the card already faces the view), height up; the
        // heading's atlas column, the kind's atlas row and the height in w.
        b.rows[0] = Vector4(width, 0.0f, 0.0f, float(headingIndex) / 8.0f);
        b.rows[1] = Vector4(0.0f, height, 0.0f, float(kind.index) / 8.0f);
        b.rows[2] = Vector4(0.0f, 0.0f, width, height);
        ForestVariant& variant = m_variants[v];
        variant = ForestVariant();
        variant.kindIndex = kind.index;
        variant.sinkDepth = 0.0666f * height;
        // Box of the trunk and foliage meshes under A; the model box when the meshes are gone or missing.
        Vector3 lo(1e37f, 1e37f, 1e37f), hi(-1e37f, -1e37f, -1e37f);
        bool any = false;
        if (model.allParts.count > 0)
        {
            const EnvModelPart& part = *model.allParts[0];
            for (int slot : {0, 4})
            {
                const EnvPackedSubMesh& mesh = part.subMeshes.packed[slot];
                for (int k = 0; mesh.vertices && k < mesh.vertexCount; ++k)
                {
                    GrowBox(lo, hi, Apply(a, Vector3(mesh.vertices[k].x, mesh.vertices[k].y, mesh.vertices[k].z)));
                    any = true;
                }
            }
        }
        if (!any)
        {
            Vector3 corners[8];
            BoxCornersOf(c - h, c + h, corners);
            for (const Vector3& p : corners)
                GrowBox(lo, hi, Apply(a, p));
            any = h.LengthSquared() > 0.0f;
        }
        if (any)
        {
            variant.boxCentre = (lo + hi) * 0.5f;
            // The half size is cut to 90 percent, so CollectCell drops a tree when only its
            // outermost edge would reach into the view.
            variant.boxHalf = (hi - lo) * (0.5f * 0.9f);
        }
        variant.collisionHeight = height;
        // FillPatch widens the patch boxes by this height, so the variants must be complete before
        // a patch is filled.
        m_tallest = std::max(m_tallest, height);
    }
    return true;
}

// Derives the tree from its cell with no stored state, so between builds each call for a cell and
// group gives the same answer. Callers test for group 0 first; here it would still yield a tree.
void ProceduralForest::GetTreeAt(int row, int column, int group, Vector4* out) const
{
    const uint32_t h = uint32_t(column * (row + 1) + row + 73) & 0xFFFFu;
    // Folds the cell hash to a slot from 0 to 63. Row 2, column 5 gives h = 5 x 3 + 2 + 73 = 90
    // and slot 45, with jitter entries 9 for x and 22 for z.
    const uint32_t index = ((h & 0x7Eu) ^ (h >> 9)) >> 1;
    const int v = m_groupTables[group & 3][index & 63];
    const ForestVariant& variant = m_variants[v];
    const float jx = m_built ? m_jitter[(column + 2 * row) & 127] : 0.0f;
    const float jz = m_built ? m_jitter[(row + 4 * column) & 127] : 0.0f;
    out->x = float(column) * m_cellSize + jx + m_origin.x;
    out->z = float(row) * m_cellSize + jz + m_origin.z;
    const float ground = m_terrain ? m_terrain->GetHeight(out->x, out->z) : m_groundHeight;
    out->y = ground - variant.sinkDepth;
    // The variant travels in w. The added quarter keeps a small float error from truncating to the
    // variant below.
    out->w = float(v) + 0.25f;
}

const ForestVariant* ProceduralForest::GetTreeInCell(int row, int column, Vector3* position) const
{
    const int group = GetCellGroup(row, column);
    if (group == 0)
        return nullptr;
    Vector4 tree;
    GetTreeAt(row, column, group, &tree);
    if (position)
        *position = Vector3(tree.x, tree.y, tree.z);
    return &m_variants[int(tree.w) & 63];
}

float ProceduralForest::GetVariantHeight(int group) const
{
    if (group < 1 || group >= kGroupCount)
        return 0.0f;
    return m_variants[m_groupTables[group][0]].collisionHeight;
}

// Mind the order: column comes before row here and in the two physics callbacks, unlike in the
// other cell methods.
bool ProceduralForest::TreeOfCell(int column, int row, int* group, Vector4* tree) const
{
    *group = GetCellGroup(row, column);
    if (*group == 0)
        return false;
    GetTreeAt(row, column, *group, tree);
    return true;
}

// Physics callback for one cell. Heights are relative to the centre of the physics box: centre at
// 60, tree base at 52 and height 20 give -8 to 12. An empty cell reports the same marker value
// twice.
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
    *high = *low + self->m_variants[int(tree.w) & 63].collisionHeight;
}

// The offset runs from the tree to the box centre, the reverse of the sign in the height range.
// For centre (0, 50, 0) and a tree at (10, 52, -5) it is (-10, -2, 5).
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
    *shape = self->m_variants[int(tree.w) & 63].physicsShape;
    const Vector3& c = self->m_physicsBoxCenter;
    *offset = Vector4(c.x - tree.x, c.y - tree.y, c.z - tree.z, 0.0f);
}

// Takes the tree out of its cell and hands it to the falls list. The group is read first because
// SetGroup clears it. UpdateNear walks the list and the mask, so do not call this while the worker
// runs.
bool ProceduralForest::KnockDownTree(int row, int column, const Vector3& axis, float angle, float fallTime)
{
    const int group = GetCellGroup(row, column);
    if (group == 0)
        return false;
    FallingTree fall;
    fall.row = row;
    fall.column = column;
    fall.axis = axis;
    fall.angle = angle;
    fall.fallTime = fallTime;
    GetTreeAt(row, column, group, &fall.instance);
    SetGroup(row, column, 0);
    fall.variant = int(fall.instance.w) & 63;
    fall.sinkDepth = m_variants[fall.variant].sinkDepth;
    fall.height = m_matrixB[fall.variant].rows[2].w;
    fall.endTime = fallTime + 3.0f;
    fall.mesh = m_matrixA[fall.variant];
    m_falls.Add(fall);
    return true;
}

void ProceduralForest::FillPatch(int patchIndex, bool shuffle)
{
    ForestPatch& patch = m_patches[patchIndex];
    const int l = m_cellsPerPatch;
    const int pr = patchIndex / m_patchesPerSide, pc = patchIndex % m_patchesPerSide;
    Vector3 lo(1e37f, 1e37f, 1e37f), hi(-1e37f, -1e37f, -1e37f);
    int count = 0;
    // Undoes the byte offset that Build set: the first patch has 2160 x 16 = 34560 bytes, which is
    // instance 0 in m_instances. The buffer offset includes the cards, the array does not.
    const uint32_t first = patch.byteOffset / 16 - kBillboardFloor;
    for (int i = 0; i < l; ++i)
    {
        for (int j = 0; j < l; ++j)
        {
            const int row = l * pr + i, column = l * pc + j;
            const int group = GetCellGroup(row, column);
            if (group == 0)
                continue;
            Vector4 tree;
            GetTreeAt(row, column, group, &tree);
            GrowBox(lo, hi, Vector3(tree.x, tree.y, tree.z));
            if (uint32_t(count) < patch.capacity)
                m_instances[int(first) + count] = ForestTreeInstance{tree.x, tree.y, tree.z, tree.w};
            ++count;
        }
    }
    count = std::min(count, int(patch.capacity));
    patch.count = count;
    if (count == 0)
    {
        patch.boxCentre = patch.boxHalf = Vector3();
        return;
    }
    if (shuffle)
    {
        // Any prefix of a shuffled list is an even thinning of the patch (the far billboards draw prefixes).
        Random& random = GlobalRandom();
        // Uses the global generator, so the order within a patch does not depend on the forest's
        // seed; the set of trees does not change.
        for (int i = 0; i < count - 1; ++i)
        {
            const int j = i + int(ShuffleStep(random, uint32_t(count - i)));
            std::swap(m_instances[int(first) + i], m_instances[int(first) + j]);
        }
    }
    patch.boxCentre = (lo + hi) * 0.5f;
    // The box so far covers only the tree bases. The tallest height on every side makes room for
    // trunks and crowns, leaning ones included.
    const float margin = m_tallest;
    patch.boxHalf = (hi - lo) * 0.5f + Vector3(margin, margin, margin);
}

bool ProceduralForest::Build()
{
    if (m_cellsPerSide <= 0 || m_patches.IsEmpty())
    {
        DebugPrint(DEBUG_PRINT_ERROR, "forest: no grid, nothing to build");
        return false;
    }
    if (!BuildVariants())
        return false;
    // Set before the patches are filled, because GetTreeAt adds the jitter only in a built forest.
    // Set later, the billboards would stand apart from the near trees.
    m_built = true;
    BuildMeshBuffers();
    // The patches cover every cell once, so their capacities add up to this count and the ranges
    // fill the array without gaps.
    const uint32_t trees = GroupMask.CountNonZero();
    m_instances.SetSize(int(trees));
    uint32_t offset = kBillboardFloor;
    for (int p = 0; p < m_patches.Length(); ++p)
    {
        ForestPatch& patch = m_patches[p];
        patch.byteOffset = offset * 16;
        // The patch's range: its trees now (a refill never needs more).
        const int l = m_cellsPerPatch;
        const int pr = p / m_patchesPerSide, pc = p % m_patchesPerSide;
        uint32_t capacity = 0;
        for (int i = 0; i < l; ++i)
            for (int j = 0; j < l; ++j)
                capacity += GetCellGroup(l * pr + i, l * pc + j) != 0 ? 1 : 0;
        patch.capacity = capacity;
        FillPatch(p, true);
        offset += capacity;
    }
    m_dirty.Clear();
    BuildCards();
    return true;
}

float ProceduralForest::PatchDistance(int patchIndex) const
{
    // The horizontal camera distance of the patch's terrain tile (its centre).
    const float dx = m_origin.x + (float(patchIndex % m_patchesPerSide) + 0.5f) * m_patchSize - m_camera.x;
    const float dz = m_origin.z + (float(patchIndex / m_patchesPerSide) + 0.5f) * m_patchSize - m_camera.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Share of a patch's billboards to draw. With patches of 100 units and slope 1/1600 it is full up
// to 800, half at 1600 and stays at the minimum of 0.25 from 2000 on.
float ProceduralForest::PatchFraction(float distance) const
{
    const float fraction = 1.5f - distance * m_fade.slope;
    return fraction > m_fade.minimumFraction ? std::min(fraction, 1.0f) : m_fade.minimumFraction;
}

void ProceduralForest::BeginUpdate(float dt, const Frustum& frustum, const Vector3& cameraPosition)
{
    m_dt = dt;
    m_time += dt;
    m_frustum = frustum;
    m_hasFrustum = true;
    m_camera = cameraPosition;
    // Kept as a copy because FinishUpdate clears m_dirty before it waits for the worker, which may
    // still need the answer. All the inputs here must be set before Run.
    m_dirtyAtBegin = !m_dirty.IsEmpty();
    if (m_worker)
        m_worker->Run();
    else
        UpdateNear();
}

void ProceduralForest::WorkerJob(void* self) { static_cast<ProceduralForest*>(self)->UpdateNear(); }

void ProceduralForest::CollectCell(int row, int column)
{
    const int group = GetCellGroup(row, column);
    if (group == 0)
        return;
    Vector4 tree;
    GetTreeAt(row, column, group, &tree);
    const int v = int(tree.w) & 63;
    const ForestVariant& variant = m_variants[v];
    const Vector3 position(tree.x, tree.y, tree.z);
    if (m_hasFrustum && !m_frustum.IntersectsBoxPointsNoFar(variant.boxCentre + position, variant.boxHalf))
        return;
    ForestKind* kind = m_kinds[variant.kindIndex & 7];
    if (!kind)
        return;
    // Must be asked before the Add below: an empty list means the kind's first tree in this
    // collection, so each kind enters m_active once.
    if (kind->nearList.IsEmpty())
        m_active[m_activeCount++] = kind;
    const ForestMatrix34& a = m_matrixA[v];
    ForestNearInstance inst;
    for (int i = 0; i < 3; ++i)
        inst.rows[i] = Vector3(a.rows[i].x, a.rows[i].y, a.rows[i].z);
    inst.position = position;
    kind->nearList.Add(inst);
    ++m_nearTotal;
}

// Moves the falling trees and, when something has changed, collects the near trees again. It runs
// on the worker between BeginUpdate and the wait in FinishUpdate, and must not touch the patches
// or m_dirty, which the main thread uses meanwhile.
void ProceduralForest::UpdateNear()
{
    for (int i = 0; i < m_falls.Length();)
    {
        FallingTree& fall = m_falls[i];
        if (fall.Update(m_dt, m_matrixA[fall.variant], m_detail.nearDistance, m_hasFrustum ? &m_frustum : nullptr))
        {
            // The last fall takes the free place and i stays put, so the moved one still gets its
            // update in this pass.
            m_falls[i] = m_falls.Last();
            m_falls.SetSize(m_falls.Length() - 1);
            continue;
        }
        ++i;
    }
    if (!m_built || m_cellsPerSide <= 0)
        return;
    const int L = m_cellsPerSide;
    // A camera outside the map is clamped to the nearest edge cell, so trees along the border are
    // still collected.
    const int row = std::clamp(int(std::floor((m_camera.z - m_origin.z) / m_cellSize)), 0, L - 1);
    const int column = std::clamp(int(std::floor((m_camera.x - m_origin.x) / m_cellSize)), 0, L - 1);
    // The view is compared with that of the last collection, not the last frame. Slow movement
    // therefore adds up until it triggers a new one. On this exit the lists of the last collection
    // stay valid.
    if (row == m_cameraRow && column == m_cameraColumn && !m_dirtyAtBegin && m_falls.IsEmpty() &&
        m_frustum.IsSimilar(m_lastFrustum, m_cellSize * 0.5f, 0.99f))
        return;
    m_cameraRow = row;
    m_cameraColumn = column;
    m_lastFrustum = m_frustum;
    for (ForestKind* kind : m_kinds)
        if (kind)
            kind->nearList.Clear();
    m_activeCount = 0;
    m_nearTotal = 0;
    const int count = m_nearOffsets.Length() / 2;
    for (int k = 0; k < count; ++k)
    {
        const int r = row + m_nearOffsets[2 * k], c = column + m_nearOffsets[2 * k + 1];
        if (r < 0 || r >= L || c < 0 || c >= L)
            continue;
        CollectCell(r, c);
    }
}

// Chooses the billboard patches while the worker may still be running, then takes over its near
// lists. Nothing before the wait may read nearList, m_active or m_activeCount.
void ProceduralForest::FinishUpdate()
{
    m_drawList.Clear();
    if (m_built && !m_patches.IsEmpty())
    {
        int budget = m_detail.billboardBudget;
        const int n = m_patchesPerSide;
        const int startRow = std::clamp(int(std::floor((m_camera.z - m_origin.z) / m_patchSize)), 0, n - 1);
        const int startColumn = std::clamp(int(std::floor((m_camera.x - m_origin.x) / m_patchSize)), 0, n - 1);
        // Ring by ring around the camera's patch: the nearest patches take the budget first.
        bool go = true;
        for (int ring = 0; go && ring < n; ++ring)
        {
            for (int r = startRow - ring; go && r <= startRow + ring; ++r)
            {
                if (r < 0 || r >= n)
                    continue;
                const bool edgeRow = r == startRow - ring || r == startRow + ring;
                // The first and last row of a ring visit every column, the rows between only the
                // two ends. Ring 2 visits 5 + 2 + 2 + 2 + 5 = 16 patches, none of them seen by an
                // earlier ring.
                for (int c = startColumn - ring; go && c <= startColumn + ring; c += edgeRow ? 1 : 2 * ring)
                {
                    if (c >= 0 && c < n)
                    {
                        const int index = r * n + c;
                        const ForestPatch& patch = m_patches[index];
                        if (patch.count == 0)
                            continue;
                        const float distance = PatchDistance(index);
                        // Rounds down, so a sparse patch can vanish at a distance: 3 trees at a
                        // fraction of 0.25 draw nothing and use no budget.
                        const int drawCount = int(std::trunc(float(patch.count) * PatchFraction(distance)));
                        if (drawCount == 0)
                            continue;
                        if (m_hasFrustum && !m_frustum.IntersectsBoxPointsNoFar(patch.boxCentre, patch.boxHalf))
                            continue;
                        budget -= drawCount;
                        // The first patch that does not fit ends the whole search; it is neither
                        // drawn in part nor skipped for a smaller one. With a budget of 8192 and
                        // 500 per patch, 16 patches are drawn.
                        if (budget < 0)
                        {
                            go = false;
                            break;
                        }
                        m_drawList.Add(ForestDrawItem{index, drawCount, 0});
                    }
                    if (!edgeRow && ring == 0)
                        break;
                }
            }
        }
        // SetGroup has already corrected patch.count, so the draw counts chosen above still match
        // the patches after this refill.
        for (int p : m_dirty)
        {
            FillPatch(p, false);
            UploadPatch(p);
        }
        m_dirty.Clear();
    }
    if (m_worker)
        m_worker->WaitUntilIdle();
    // Lays the kinds' lists end to end for one shared buffer. With 10 and 4 trees in two lists,
    // the second starts 10 instances in.
    uint32_t offset = 0;
    for (int i = 0; i < m_activeCount; ++i)
    {
        m_active[i]->nearByteOffset = offset;
        offset += uint32_t(m_active[i]->nearList.Length()) * sizeof(ForestNearInstance);
    }
}
