#pragma once
// The grass field of a map: a 300 x 300 patch of N x N jittered tufts that repeats over the world. Each tuft
// sits on the copy of its place nearest to a point just behind the camera, takes the terrain's height and
// normal there and is dropped where the grass mask has none. A worker refreshes a slice of 10N tufts per
// scene step and culls the tufts of the disc around that point into the instance list; the main thread
// starts it (BeginUpdate), collects and uploads the list (FinishUpdate) and draws every visible tuft in one
// instanced draw (three crossed cards of 20-byte instances).
//
// Threads: the worker runs only between BeginUpdate and FinishUpdate of one step; BeginUpdate writes the
// reference point, direction, planes and terrain before waking it, FinishUpdate reads the staging list only
// after waiting. HasGrassAt reads the mask alone, which never changes after construction.
#include "SDK/DataStructures/BitArray.h"
#include "SDK/math/Vector3.h"
#include "SDK/math/Vector4.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class BufferObject;
class GeoTerrain;
class Matrix;
class Texture2D;
class WorkerThread;

// The first 20 bytes go to the GPU unchanged (instance layout 20).
struct GrassTuft
{
    float worldX;
    float worldY;
    float worldZ;
    uint16_t scaleA; // half float
    uint16_t scaleB; // half float
    uint8_t normal[3];
    uint8_t kind; // tuft kind x 10
    float localX;
    float localZ;
    float u;
    float v;
    float radius;
    int32_t visible;
};
static_assert(offsetof(GrassTuft, localX) == 20, "the tuft's head is its 20-byte instance");
static_assert(sizeof(GrassTuft) == 44);

struct GrassInstance
{
    float x, y, z;
    uint16_t scaleA, scaleB;
    uint8_t normal[3];
    uint8_t kind;
};
static_assert(sizeof(GrassInstance) == 20);

constexpr int kGrassCardHeaderBytes = 96;

class Grass
{
public:
    // The mask's ".bit" twin (or the raw mask itself) and the texture, over the square -E..E. N follows
    // the graphics detail level and the render width (GridSizeFor).
    Grass(const char* maskPath, const char* texturePath, float halfExtent);
    // The same with a given N (tests and tools).
    Grass(const char* maskPath, const char* texturePath, float halfExtent, int gridSize);
    ~Grass();
    Grass(const Grass&) = delete;
    Grass& operator=(const Grass&) = delete;

    // 40 at level 2 and above, 90 at level 1, 180 at 0 and below (90 when the render target is 1,280 wide).
    static int GridSizeFor(int detailLevel, int renderWidth);

    // The "Grass" instance buffer; none without a graphics device.
    void CreateBuffer();
    // Main thread, start of the scene step: the reference point, the culling planes and the terrain, then
    // the worker. fov in radians, aspect width / height.
    void BeginUpdate(const Vector3& cameraPosition, const Vector3& cameraForward, const Matrix& cameraView,
                     float fov, float aspect, GeoTerrain* terrain);
    // Main thread, end of the scene step: waits for the worker and uploads a rebuilt list.
    void FinishUpdate();
    // Main thread, in the scene's render. The camera position decides the height test.
    void Draw(const Vector3& cameraPosition);
    // The mask at (x, z), clamped into the mask.
    bool HasGrassAt(const Vector3& point) const;

    // The worker's job (also callable directly while no worker run is under way).
    static void BuildJob(void* self);
    void Build();

    int GetGridSize() const { return int(m_n); }
    int GetMaskSide() const { return m_maskSide; }
    bool IsEmpty() const { return m_empty; }
    uint32_t GetInstanceCount() const { return m_instanceCount; }
    // How many times the instance list was rebuilt (each rebuild marks an upload).
    uint32_t GetRebuildCount() const { return m_rebuilds; }
    bool IsUploadPending() const { return m_uploadPending != 0; }
    const GrassTuft* GetTufts() const { return m_tufts.data(); }
    // The staging list: card header, then GetInstanceCount() instances.
    const uint8_t* GetStaging() const { return m_staging.data(); }
    const std::vector<uint8_t>& GetDiscOffsets() const { return m_disc; }
    const Vector3& GetReferencePoint() const { return m_reference; }
    BufferObject* GetBuffer() const { return m_buffer; }
    Texture2D* GetTexture() const { return m_texture; }

private:
    void Construct(const char* maskPath, const char* texturePath, float halfExtent, int gridSize);
    bool LoadMask(const char* maskPath);
    void LoadGrassTexture(const char* texturePath);
    void MakeTufts();
    void WriteCardHeader();
    void MakeDisc();
    uint32_t MaskIndex(float x, float z) const;

    WorkerThread* m_worker = nullptr;
    BitArray1 m_mask;
    int m_maskSide = 0;
    int m_maskLast = 0;
    float m_maskScale = 0.0f; // mask cells per world unit
    int m_maskHalf = 0;
    bool m_empty = true; // no readable mask: nothing is placed, indexed or drawn
    std::vector<GrassTuft> m_tufts;
    uint32_t m_halfN = 0, m_quarterN = 0, m_n = 0, m_count = 0;
    Texture2D* m_texture = nullptr;
    bool m_textureMissing = false; // a device was there and neither texture loaded
    BufferObject* m_buffer = nullptr;
    std::vector<uint8_t> m_staging;
    uint32_t m_cursor = 0, m_slice = 0, m_changed = 0;
    Vector3 m_lastDirection;
    uint8_t m_uploadPending = 0;
    uint32_t m_instanceCount = 0;
    uint32_t m_rebuilds = 0;
    float m_windScale = 0.05f;
    GeoTerrain* m_terrain = nullptr;
    Vector3 m_reference;
    Vector3 m_forward;
    Vector4 m_planes[5]; // right, left, bottom, top, near; moved to the reference point
    uint32_t m_writeOffset = 0;
    std::vector<uint8_t> m_disc;
};
