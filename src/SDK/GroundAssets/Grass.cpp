/*
 * Lays a field of grass tufts around the camera and draws the visible ones as instanced cards. A
 * square of tufts, 300 units wide, repeats over the world; each tuft sits at its copy nearest a
 * reference point by the camera and shows where a mask allows it. The calls go BeginUpdate,
 * FinishUpdate, Draw: the first hands the camera to a worker thread, whose Build re-places a slice
 * of tufts and at times rewrites the instance list in staging memory; the second waits and
 * uploads; the third draws. CreateBuffer has to come before the first upload.
 */
#include "SDK/GroundAssets/Grass.h"

#include "SDK/DataStructures/BitArray.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/BufferObject/BufferObjectOGL.h"
#include "SDK/Graphics/GpuProgram/GpuProgram.h"
#include "SDK/Graphics/GpuProgram/Uniform.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/Graphics/VertexBufferType.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/math/Frustum.h"
#include "SDK/math/MathUtils.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Clock.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/utils/WorkerThread.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace
{
constexpr float kPatchSize = 300.0f;
constexpr float kHalfPatch = 150.0f;
constexpr float kInversePatch = 1.0f / 300.0f;
// Far from any real position, so the distance test in Build places a fresh tuft on its first
// visit.
constexpr float kUnplaced = 1.0e37f;
// A tuft moves in whole steps of 300 units, so a difference of up to 10 is just rounding.
constexpr float kMoveThreshold = 10.0f;
constexpr float kRebuildTurnCos = 0.9945219f; // cos 6 degrees
constexpr float kMaxCameraHeight = 100.0f;
// Masks larger than this are not a grass mask (a 16k x 16k field).
constexpr uint32_t kMaxRawMaskBytes = 16384u * 16384u;

// Divides by 2^64 for a value from 0 to 1; rounding to float lets 1 itself occur.
float Uniform(Random& random) { return float(random.NextU64()) / 1.8446744e19f; }

uint32_t HighBits(Random& random) { return uint32_t(random.NextU64() >> 32); }

// Packs -1 to 1 into a byte: -1 gives 0, 0 gives 127 and 1 gives 254. The clamp catches a
// component slightly beyond that range.
uint8_t NormalByte(float n) { return uint8_t(std::clamp(int(n * 127.0f + 127.0f), 0, 254)); }

// One cell offset of the disc. The distance is kept squared, i * i + j * j, which is enough for
// sorting and for the limit test.
struct GrassDataUnit
{
    int16_t i;
    int16_t j;
    float distance;
};
} // namespace

// Tufts per side of the 300-unit square: 40 makes 1600 tufts 7.5 units apart, 180 makes 32400
// about 1.7 units apart. Below level 1, a render width of exactly 1280 gets the middle size.
int Grass::GridSizeFor(int detailLevel, int renderWidth)
{
    if (detailLevel >= 2)
        return 40;
    if (detailLevel == 1)
        return 90;
    return renderWidth == 1280 ? 90 : 180;
}

Grass::Grass(const char* maskPath, const char* texturePath, float halfExtent)
{
    Construct(maskPath, texturePath, halfExtent, GridSizeFor(g_GraphicsInfo.qualityTier, ScreenWidth));
}

Grass::Grass(const char* maskPath, const char* texturePath, float halfExtent, int gridSize)
{
    Construct(maskPath, texturePath, halfExtent, gridSize);
}

// The grid size is settled before MakeTufts, the staging memory and MakeDisc, which all build on
// it. WriteCardHeader writes into the staging memory and so follows its allocation.
void Grass::Construct(const char* maskPath, const char* texturePath, float halfExtent, int gridSize)
{
    // A mask is read only for a field with an extent; without one nothing is indexed.
    m_empty = !(std::isfinite(halfExtent) && halfExtent > 0.0f) || !LoadMask(maskPath);
    if (!m_empty)
    {
        m_maskLast = m_maskSide - 1;
        // Mask cells per world unit: a side of 2048 over a half extent of 1024 gives 1.
        m_maskScale = float(m_maskSide) / (2.0f * halfExtent);
        m_maskHalf = m_maskSide / 2;
    }
    LoadGrassTexture(texturePath);
    // MakeDisc stores offsets up to n - 1 in single bytes, so n has to stay small enough for that;
    // a minimum of 2 keeps m_halfN above zero.
    m_n = uint32_t(std::clamp(gridSize, 2, 254));
    m_halfN = m_n / 2;
    m_quarterN = m_n / 4;
    m_count = m_n * m_n;
    // Ten rows of tufts for one update: with n = 180 that is 1800 of 32400, a full round in 18
    // updates.
    m_slice = 10 * m_n;
    MakeTufts();
    // Room for the cards and for every tuft at once. The disc lists a cell no more than once, so
    // Build can write its list without checking the space.
    m_staging.assign(kGrassCardHeaderBytes + size_t(m_count) * sizeof(GrassInstance), 0);
    WriteCardHeader();
    MakeDisc();
    m_worker = new WorkerThread();
    m_worker->callback = &Grass::BuildJob;
    m_worker->userData = this;
}

Grass::~Grass()
{
    if (m_worker)
    {
        // The job works on this object's memory, so it has to be finished before anything is torn
        // down.
        m_worker->WaitUntilIdle();
        delete m_worker;
        m_worker = nullptr;
    }
    // The map's grass texture goes with its field: kept in the cache it would outlive the match.
    delete m_texture;
    m_texture = nullptr;
    delete m_buffer;
    m_buffer = nullptr;
}

// Fills m_mask and m_maskSide from the packed twin or, when no twin opens, from the raw file with
// one byte for each cell. A twin that opens but does not read ends in false; the raw file is not
// tried then.
bool Grass::LoadMask(const char* maskPath)
{
    if (!maskPath || !*maskPath)
        return false;
    // The ".bit" twin first: the name with its last suffix replaced.
    std::string bitName = maskPath;
    const size_t dot = bitName.find_last_of('.');
    const size_t slash = bitName.find_last_of("/\\");
    // A dot inside a folder name is no suffix: "a.b/mask" becomes "a.b/mask.bit", while
    // "maps/mask.raw" becomes "maps/mask.bit".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        bitName.resize(dot);
    bitName += ".bit";
    if (File* file = FileSystem::Open(bitName.c_str()))
    {
        const int size = file->GetSize();
        bool read = false;
        if (size >= 8)
        {
            std::unique_ptr<uint8_t[]> bytes(new uint8_t[size_t(size)]);
            read = file->Read(bytes.get(), size) == size && m_mask.LoadFromMemory(bytes.get(), uint32_t(size));
        }
        file->Close();
        delete file;
        if (!read || m_mask.GetCount() == 0)
        {
            m_mask.Free();
            return false;
        }
        // S x S cells must lie within the bits: a count that is no square loses its last partial row.
        uint32_t side = uint32_t(std::lround(std::sqrt(double(m_mask.GetCount()))));
        // lround may round up: 15 bits have a root of 3.87, so side starts at 4, and as 16 is more
        // than 15 it drops to 3.
        while (side > 0 && uint64_t(side) * side > m_mask.GetCount())
            --side;
        m_maskSide = int(side);
        return side > 0;
    }
    File* raw = FileSystem::Open(maskPath);
    if (!raw)
        return false;
    const int size = raw->GetSize();
    bool read = false;
    if (size > 0 && uint32_t(size) <= kMaxRawMaskBytes)
    {
        uint32_t side = uint32_t(std::lround(std::sqrt(double(size))));
        while (side > 0 && uint64_t(side) * side > uint32_t(size))
            --side;
        m_maskSide = int(side);
        read = side > 0 && m_mask.ReadThreshold(raw, side * side);
    }
    raw->Close();
    delete raw;
    if (!read)
    {
        m_mask.Free();
        m_maskSide = 0;
    }
    return read;
}

void Grass::LoadGrassTexture(const char* texturePath)
{
    // The textures are GPU objects: without a device the field is still laid out, never drawn.
    if (!Graphics::GetInstance() || !texturePath)
        return;
    FilterState* filter = g_GraphicsInfo.qualityTier <= -2 ? FilterState::LinearMipNearestAniso2 : FilterLinearMipNearest;
    m_texture = LoadTexture(texturePath, filter, WrapState::Clamp, true);
    if (!m_texture)
    {
        // A texture that does not load is replaced by grass_tex from the same folder before the
        // field gives up on drawing.
        std::string folder = texturePath;
        const size_t slash = folder.find_last_of("/\\");
        folder.resize(slash == std::string::npos ? 0 : slash);
        m_texture = LoadTexture((folder + "/grass_tex").c_str(), filter, WrapState::Clamp, true);
    }
    // Makes Build yield an empty list. The early return above leaves the flag as it was.
    m_textureMissing = m_texture == nullptr;
}

// Scatters one tuft in each grid cell, up to half a cell from the cell's anchor on either axis,
// and gives it a size and a kind. Build counts on the order row * n + column when it goes from a
// position to a tuft.
void Grass::MakeTufts()
{
    m_tufts.assign(m_count, GrassTuft{});
    Random& random = GlobalRandom();
    const float cell = kPatchSize / float(m_n);
    const float half = cell * 0.5f;
    for (uint32_t r = 0; r < m_n; ++r)
        for (uint32_t c = 0; c < m_n; ++c)
        {
            GrassTuft& t = m_tufts[r * m_n + c];
            t.localX = Uniform(random) * cell - half + (-kHalfPatch + float(c) * cell);
            t.localZ = Uniform(random) * cell - half + (-kHalfPatch + float(r) * cell);
            // This is half a patch minus the local offset, measured in patches. In Build, floor(u
            // + reference / 300) then picks the copy of the tuft nearest the reference point.
            t.u = t.localX / -kPatchSize + 0.5f;
            t.v = t.localZ / -kPatchSize + 0.5f;
            const float base = Uniform(random) * 0.75f + 0.25f;
            float a = base, b = base;
            int kind = 0;
            // Each test draws a new number, so kind 1 comes up about once in 40, and the later
            // kinds only among tufts that the earlier tests passed over.
            if (HighBits(random) % 40 == 16)
            {
                kind = 1;
                b = base * (Uniform(random) * 0.8f + 1.2f);
            }
            else if (HighBits(random) % 100 == 66)
            {
                kind = 2;
                b = base * (Uniform(random) * 0.4f + 1.2f);
            }
            else if (HighBits(random) % 100 == 16)
            {
                kind = 3;
                a = base * 0.5f;
                b = base * 1.25f;
            }
            else if (HighBits(random) % 200 == 16)
            {
                kind = 4;
                a = base * 0.5f;
                b = base * 1.25f;
            }
            t.scaleA = FloatToHalf(a);
            t.scaleB = FloatToHalf(b);
            t.kind = uint8_t(kind * 10);
            // In each branch b is at least as large as a, so it serves as the culling radius in
            // Build.
            t.radius = b;
            t.worldX = kUnplaced;
            t.worldY = 0.0f;
            t.worldZ = kUnplaced;
            t.visible = 0;
        }
}

// Three upright quads cross on the vertical axis, turned by 0, 120 and 240 degrees, so a tuft has
// width from every side. Each has 4 vertices of 4 half floats: the position, then 0 on one edge
// and 1 on the other. That makes 12 * 8 = 96 bytes at the front of the staging memory, ahead of
// the instances.
void Grass::WriteCardHeader()
{
    uint16_t* out = reinterpret_cast<uint16_t*>(m_staging.data());
    for (int k = 0; k < 3; ++k)
    {
        const float angle = float(k) * 2.0943952f;
        const float c = std::cos(angle), s = std::sin(angle);
        const float card[4][4] = {{-c, 0.0f, -s, 0.0f}, {-c, 1.0f, -s, 0.0f}, {c, 0.0f, s, 1.0f}, {c, 1.0f, s, 1.0f}};
        for (int v = 0; v < 4; ++v)
            for (int i = 0; i < 4; ++i)
                out[k * 16 + v * 4 + i] = FloatToHalf(card[v][i]);
    }
}

// Lists the cell offsets up to n / 2 cells away, nearest first, as pairs of bytes (column, row).
// One eighth of the circle is worked out and sorted; the rest follows by mirroring.
void Grass::MakeDisc()
{
    const int half = int(m_halfN);
    std::vector<GrassDataUnit> units;
    for (int i = 0; i < half; ++i)
        for (int j = 0; j <= i; ++j)
            units.push_back({int16_t(i), int16_t(j), float(i * i + j * j)});
    std::stable_sort(units.begin(), units.end(),
                     [](const GrassDataUnit& a, const GrassDataUnit& b) { return a.distance < b.distance; });
    const float limit = float(half) * float(half);
    const int n = int(m_n);
    auto emit = [this](int c, int r) {
        // A negative offset arrives as n minus its size, which means the same after the modulo in
        // Build: for n = 180, (3, -1) is stored as (3, 179).
        m_disc.push_back(uint8_t(c & 0xFF));
        m_disc.push_back(uint8_t(r & 0xFF));
    };
    for (const GrassDataUnit& unit : units)
    {
        // The units are sorted, so all that follow the first one beyond the limit are beyond it
        // too.
        if (unit.distance > limit)
            break;
        const int i = unit.i, j = unit.j;
        if (i == 0 && j == 0)
            emit(0, 0);
        else if (j == 0)
        {
            emit(i, 0);
            emit(n - i, 0);
            emit(0, i);
            emit(0, n - i);
        }
        else if (j == i)
        {
            emit(i, i);
            emit(i, n - i);
            emit(n - i, i);
            emit(n - i, n - i);
        }
        else
        {
            // Off the axes and diagonals the eight mirror images all differ. On them just four do,
            // and the branches above keep a cell from being listed twice.
            emit(i, j);
            emit(i, n - j);
            emit(n - i, j);
            emit(n - i, n - j);
            emit(j, i);
            emit(j, n - i);
            emit(n - j, i);
            emit(n - j, n - i);
        }
    }
}

// Points off the mask take the nearest edge cell: with a side of 1024 and a scale of 1, x = -100
// falls in column 412 and x = 2000 in column 1023. The callers rule out an empty field first,
// since m_maskLast is set just for a field with a mask.
uint32_t Grass::MaskIndex(float x, float z) const
{
    auto cell = [this](float w) {
        // Clamped in float first: a point far outside must not overflow the integer conversion.
        const float scaled = std::clamp(w * m_maskScale, -1.0e9f, 1.0e9f);
        return std::clamp(int(scaled) + m_maskHalf, 0, m_maskLast);
    };
    return uint32_t(cell(z)) * uint32_t(m_maskSide) + uint32_t(cell(x));
}

bool Grass::HasGrassAt(const Vector3& point) const
{
    if (m_empty)
        return false;
    return m_mask.IsSet(MaskIndex(point.x, point.z));
}

void Grass::CreateBuffer()
{
    // A repeated call keeps the existing buffer. FinishUpdate resizes it to fit the list, so 1024
    // is just a starting size.
    if (!Graphics::GetInstance() || m_buffer)
        return;
    m_buffer = CreateBufferObject(BUFFER_TARGET_VERTEX, "Grass", nullptr, 1024, true);
}

// The job reads the members set here while it runs, so the previous job has to be waited for with
// FinishUpdate before the next call.
void Grass::BeginUpdate(const Vector3& cameraPosition, const Vector3& cameraForward, const Matrix& cameraView,
                        float fov, float aspect, GeoTerrain* terrain)
{
    // At least 45 degrees, widened by 6. Build may keep a list until the view has turned by 6
    // degrees, and the wider view leaves spare tufts at the edges meanwhile.
    const float fovY = std::max(0.7853982f, fov) + 0.10471976f;
    const Matrix projection = Matrix::MakePerspective(fovY, aspect > 0.0f ? aspect : 1.0f, 1.5f, 4500.0f);
    m_forward = cameraForward;
    // The field is centred behind the camera, by about 20.8 units for n = 180 and 93.75 for n =
    // 40.
    m_reference = cameraPosition - cameraForward * (3750.0f / float(m_n));
    // The camera's frustum with its eye moved to the reference point: every plane moves with it.
    Frustum frustum;
    frustum.Update(projection, cameraView);
    const Vector3 shift = m_reference - cameraPosition;
    // The far plane is left out: the disc reaches about 150 units from its centre, well short of
    // the far distance of 4500.
    const int planes[5] = {FRUSTUM_RIGHT, FRUSTUM_LEFT, FRUSTUM_BOTTOM, FRUSTUM_TOP, FRUSTUM_NEAR};
    for (int i = 0; i < 5; ++i)
    {
        const Vector4& p = frustum.GetPlane(planes[i]);
        // For a moved plane, dot(p, x - shift) + w equals dot(p, x) + (w - dot(p, shift)), so just
        // the last term changes.
        m_planes[i] = Vector4(p.x, p.y, p.z, p.w - (p.x * shift.x + p.y * shift.y + p.z * shift.z));
    }
    m_terrain = terrain;
    m_worker->Run();
}

void Grass::BuildJob(void* self) { static_cast<Grass*>(self)->Build(); }

// Runs on the worker thread in two steps: it re-places the next slice of tufts, then, when enough
// has changed, writes a new list of the visible ones, near to far. A return between the steps
// leaves the old list and its count in force for Draw.
void Grass::Build()
{
    if (m_empty || m_textureMissing || !m_terrain)
    {
        m_instanceCount = 0;
        return;
    }
    const float cx = m_reference.x * kInversePatch, cz = m_reference.z * kInversePatch;
    const uint32_t end = std::min(m_cursor + m_slice, m_count);
    for (uint32_t i = m_cursor; i < end; ++i)
    {
        GrassTuft& t = m_tufts[i];
        // With localX = 100 the copies lie at 100, 400 and so on. A reference x of 240 gives
        // floor(0.167 + 0.8) = 0 and keeps the tuft at 100; at 260 the floor is 1 and it jumps to
        // 400, now the nearer copy.
        const float px = std::floor(t.u + cx) * kPatchSize + t.localX;
        const float pz = std::floor(t.v + cz) * kPatchSize + t.localZ;
        if (std::fabs(t.worldX - px) <= kMoveThreshold && std::fabs(t.worldZ - pz) <= kMoveThreshold)
            continue;
        // Mask and terrain are asked just when a tuft moves, and the terrain just for tufts that
        // show, so the worldY of a hidden one may be out of date.
        t.visible = m_mask.IsSet(MaskIndex(px, pz)) ? 1 : 0;
        t.worldX = px;
        t.worldZ = pz;
        if (t.visible)
        {
            Vector3 normal(0.0f, 1.0f, 0.0f);
            t.worldY = m_terrain->GetHeightAndNormal(px, pz, &normal);
            t.normal[0] = NormalByte(normal.x);
            t.normal[1] = NormalByte(normal.y);
            t.normal[2] = NormalByte(normal.z);
        }
        ++m_changed;
    }
    m_cursor = end >= m_count ? 0 : end;

    const float turn = m_lastDirection.x * m_forward.x + m_lastDirection.y * m_forward.y + m_lastDirection.z * m_forward.z;
    // m_changed adds up over several updates, hidden tufts included. A new list is due after a
    // slice's worth of moves, 1800 for n = 180, or once the view has turned 6 degrees from the
    // direction of the last list.
    if (m_changed < m_slice && turn > kRebuildTurnCos)
        return;
    m_changed = 0;
    m_lastDirection = m_forward;
    // Writing starts behind the cards, which stay as WriteCardHeader left them.
    m_writeOffset = kGrassCardHeaderBytes;
    m_uploadPending = 1;
    ++m_rebuilds;
    // A reference point 100 units or more above or below the ground gets an empty list.
    if (std::fabs(m_terrain->GetHeight(m_reference.x, m_reference.z) - m_reference.y) >= kMaxCameraHeight)
    {
        m_instanceCount = 0;
        return;
    }
    const int n = int(m_n);
    auto centre = [n](float w) {
        // The place within the 300-unit patch as a fraction; floor makes this hold for negative w
        // too. For n = 180 and w = 75 it is 0.25, so the index is 90 + 45 = 135, whose anchor lies
        // at -150 + 135 * 300 / 180 = 75.
        const float f = w * kInversePatch - std::floor(w * kInversePatch);
        // A tiny negative w can round to a fraction of 1, which would give n; the clamp holds it
        // at n - 1.
        return (n / 2 + std::clamp(int(float(n) * f), 0, n - 1)) % n;
    };
    const int col0 = centre(m_reference.x), row0 = centre(m_reference.z);
    uint8_t* out = m_staging.data();
    for (size_t k = 0; k + 1 < m_disc.size(); k += 2)
    {
        // The square repeats, so going past the last row or column continues at the first.
        const int row = (row0 + m_disc[k + 1]) % n;
        const int col = (col0 + m_disc[k]) % n;
        const GrassTuft& t = m_tufts[size_t(row * n + col)];
        if (!t.visible)
            continue;
        // A tuft is dropped when it lies further than its radius behind one of the planes.
        const float d = -t.radius;
        bool inside = true;
        for (const Vector4& p : m_planes)
            if (p.x * t.worldX + p.y * t.worldY + p.z * t.worldZ + p.w < d)
            {
                inside = false;
                break;
            }
        if (!inside)
            continue;
        // Copies the leading bytes of the tuft as they lie, so GrassTuft has to begin with the
        // layout of GrassInstance.
        std::memcpy(out + m_writeOffset, &t, sizeof(GrassInstance));
        m_writeOffset += sizeof(GrassInstance);
    }
    m_instanceCount = (m_writeOffset - kGrassCardHeaderBytes) / sizeof(GrassInstance);
}

void Grass::FinishUpdate()
{
    // Until this wait is over the worker may still write the staging memory and the count, which
    // are read below and in Draw.
    m_worker->WaitUntilIdle();
    // An empty list needs no upload, as Draw stops at a count of zero.
    if (!m_uploadPending || m_instanceCount == 0)
        return;
    m_uploadPending = 0;
    // Without a device there is nothing to upload: the list counts as taken.
    if (!m_buffer)
        return;
    // Cards and instances share one buffer, so the cards are sent again with each list.
    const uint32_t bytes = kGrassCardHeaderBytes + m_instanceCount * sizeof(GrassInstance);
    if (void* mapped = m_buffer->Resize(bytes))
    {
        std::memcpy(mapped, m_staging.data(), bytes);
        m_buffer->Unmap();
    }
}

void Grass::Draw(const Vector3& cameraPosition)
{
    Graphics* device = Graphics::GetInstance();
    GraphicsExtensions* renderer = device ? device->renderer : nullptr;
    if (m_instanceCount == 0 || !m_buffer || !m_texture || !m_terrain || !renderer || !renderer->currentSet ||
        !g_QuadIndexBuffer)
        return;
    // Tested again for the camera itself: Build tests the reference point, and only when it makes
    // a new list, so the camera may have climbed since.
    if (std::fabs(m_terrain->GetHeight(cameraPosition.x, cameraPosition.z) - cameraPosition.y) >= kMaxCameraHeight)
        return;
    GpuProgram* program = renderer->currentSet->slots[PS_GRASS];
    if (!program)
        return;
    program->SelectAttribSet(1);
    const float wind = GetTimeSeconds() * m_windScale;
    Texture2D* lightmap = m_terrain->GetLightMap();
    // The lightmap comes from the terrain, so its filter is remembered here and put back after the
    // draw.
    FilterState* lightmapFilter = lightmap ? lightmap->filterState : nullptr;
    if (lightmap)
        lightmap->SetFilterState(FilterLinear);
    device->BindTexture(m_texture, 0);
    device->BindTexture(lightmap, 1);
    // The lightmap spans the terrain grid from its low corner.
    const float size = m_terrain->GetCellSize() * float(m_terrain->GetCellsPerSide());
    const Vector3& origin = m_terrain->GetOrigin();
    // Scale from world to lightmap coordinates, 0 without a lightmap or a terrain size. For a
    // terrain 2048 wide with its origin at -1024, x = 0 gives 0 + 1024 / 2048 = 0.5.
    const float toUv = lightmap && size > 0.0f ? 1.0f / size : 0.0f;
    device->depthState = DepthDefault;
    device->blendState = BlendOpaque;
    // The cards are flat and can be seen from either side, so neither may be culled; back-face
    // culling is set again after the draw.
    device->rasterizerState = RasterNoCull;
    if (UniformData<Vector4>* params = program->GetParams())
        params->Set(0, Vector4(wind, toUv, -origin.x * toUv, -origin.z * toUv));
    // One buffer feeds both streams: the card vertices from offset 0 and the instances from behind
    // the header.
    device->SetCurrentBuffer(m_buffer);
    device->SetSecondStreamBuffer(m_buffer);
    device->SetCurrentBuffer(g_QuadIndexBuffer);
    renderer->UseProgram(program);
    device->SetVertices(VertexBufferType::PosHalf4, nullptr);
    device->SetVertices(VertexBufferType::InstPosHalf2Color, reinterpret_cast<const void*>(uintptr_t(kGrassCardHeaderBytes)));
    // 18 indices are three cards of two triangles each, repeated for each tuft in the list.
    device->DrawIndexed16Instanced(DRAW_TRIANGLES, nullptr, 18, int32_t(m_instanceCount));
    device->rasterizerState = RasterCullBack;
    if (lightmap)
        lightmap->SetFilterState(lightmapFilter);
}
