#pragma once
// ProceduralForest: a whole map's forest from a few kilobytes. A grid of L x L square cells over the terrain
// holds a 2-bit group per cell (the GroupMask: 0 no tree, 1..3 a tree of that group); eight tree kinds and a
// 64-bit seed make 64 variants (kind, tilts, heading, scale). A cell's tree is never stored: GetTreeAt
// recomputes it from (row, column, group) through a fixed hash, a jitter table and the group tables, so the
// billboards, the near meshes, the physics and the leaf effect all see the same tree.
//
// Three forms of the same trees: per-patch billboard instance lists (one patch per terrain tile, shuffled so
// any prefix thins the patch evenly; built once), near-mesh instances collected each frame around the camera
// on the forest's worker thread, and the mask-static grid shape that asks the two callbacks below per cell.
//
// Before Build the forest can also be driven cell by cell (SetGrid, SetVariant, SetCellGroup): group g then
// uses variant g, no jitter, and trees stand on the grid's ground height. The physics tests use that form.
//
// Threads: Build and the set-up on the main thread during the load; per frame BeginUpdate starts the worker
// (UpdateNear: falling trees, near collection) and FinishUpdate (main thread) builds the billboard draw list,
// rewrites dirty patches, waits for the worker and uploads the near instances. Knock-downs happen on the main
// thread between frames.
#include "SDK/DataStructures/Array.h"
#include "SDK/DataStructures/BitArray.h"
#include "SDK/Physics/CollisionListener.h"
#include "SDK/Physics/CollisionObject.h"
#include "SDK/math/Frustum.h"
#include "SDK/math/Vector3.h"
#include "SDK/math/Vector4.h"
#include "SDK/math/Random.h"

#include <cstdint>

class btCollisionShape;
class BufferObject;
class EnvModelGeneric;
class GeoTerrain;
struct InstanceTransform;
class PhysicsBody;
class PhysicsShape;
class PhysicsWorld;
class RenderBuffer;
class Texture2D;
class WorkerThread;

// Level-of-detail values by graphics detail level (the quality tier).
struct ForestDetail
{
    int32_t billboardBudget; // B: most billboard instances drawn per frame
    float nearDistance;      // g: full meshes within it
    float blendDistance;     // gb: billboards of patches closer than it cross-fade with the meshes
};
ForestDetail ForestDetailForLevel(int level);

// Fade slope k and minimum fraction m of a map of n patches of P units (Algorithms: t = (nP - 3000) / 17000).
struct ForestFade
{
    float slope;
    float minimumFraction;
};
ForestFade ForestFadeFor(int patchesPerSide, float patchSize);

// The card group (0..359) and the atlas sector fraction of a view yaw in radians.
int ForestCardGroup(float yaw);

// Rows of a 3 x 4 matrix: rotation and scale in xyz; w holds a translation or, for matrix B, atlas values.
struct ForestMatrix34
{
    Vector4 rows[3];
};
static_assert(sizeof(ForestMatrix34) == 48);

// A tree variant: its kind, collision data and mesh box.
struct ForestVariant
{
    btCollisionShape* physicsShape = nullptr; // the library shape of the variant's collision mesh; not owned
    float collisionHeight = 0.0f;             // world units above the tree's base
    float sinkDepth = 0.0f;                   // world units the base stands below the ground
    int32_t kindIndex = 0;
    Vector3 boxCentre; // mesh bounds under matrix A, the half size shrunk to 90 %
    Vector3 boxHalf;
};

// A near tree's instance: the three rows of matrix A (xyz), then the tree's position.
struct ForestNearInstance
{
    Vector3 rows[3];
    Vector3 position;
};
static_assert(sizeof(ForestNearInstance) == 48);

// A billboard instance: position and variant index + 0.25 (the 0.25 survives the program's integer cast).
struct ForestTreeInstance
{
    float x, y, z, variant;
};
static_assert(sizeof(ForestTreeInstance) == 16);

struct ForestKind
{
    EnvModelGeneric* model = nullptr; // owned
    int32_t weight = 1;
    uint8_t groups[3] = {};
    float maxTilt = 0.17453292f;
    int32_t index = 0;
    uint32_t nearByteOffset = 0;
    Array<ForestNearInstance> nearList;
};

struct ForestPatch
{
    uint32_t byteOffset = 0; // in the billboard buffer
    uint32_t capacity = 0;   // instances the patch's range holds (its count at Build)
    int32_t count = 0;
    Vector3 boxCentre;
    Vector3 boxHalf;
};

struct ForestDrawItem
{
    int32_t patch = 0;
    int32_t drawCount = 0;
    uint8_t shadowHidden = 0;
};

// A knocked-down tree: turns about its axis over the fall time, lies for three seconds while it sinks, goes.
struct FallingTree
{
    int row = 0;
    int column = 0;
    Vector3 axis;
    float angle = 0.0f;    // radians
    float fallTime = 0.0f; // seconds
    Vector4 instance;      // (x, y, z, variant + 0.25)
    int32_t variant = 0;
    float elapsed = 0.0f;
    float endTime = 0.0f;
    float sinkOffset = 0.0f;
    float sinkDepth = 0.0f;
    float height = 0.0f;     // the variant's billboard height
    float turned = 0.0f;     // radians turned so far
    ForestMatrix34 mesh;     // matrix A turned about the axis, placed at the tree (w: translation)
    int32_t state = 2;       // 1 near mesh, 2 billboard, 4 not visible
    int32_t shadowState = 4; // 1 inside the shadow view, 4 outside

    // Steps by dt; true once the tree is gone. Visibility from the frustum (null: visible) and g.
    bool Update(float dt, const ForestMatrix34& matrixA, float nearDistance, const Frustum* frustum);
};

class ProceduralForest : public CollisionObject, public CollisionListener
{
public:
    static constexpr int kGroupCount = 4; // group 0 is an empty cell
    static constexpr int kKindCount = 8;
    static constexpr int kVariantCount = 64;
    static constexpr int kJitterCount = 128;
    static constexpr int kCardGroups = 360;
    static constexpr uint32_t kCardGroupBytes = 96;         // four vertices of six floats
    static constexpr uint32_t kCardBytes = 360 * 96;        // 34,560: 2,160 instances' worth
    static constexpr uint32_t kMaxMaskElements = 4096u * 4096u;
    static constexpr float kBlendWidth = 16.0f;
    // Height range answered for an empty cell: far below anything a query reaches.
    static constexpr float kEmptyCellHeight = -100000.0f;

    // The least form: no terrain, no tiles (SetGrid makes the grid).
    ProceduralForest();
    // Set-up by detail level and CreateTiles. Seed 0:0 takes the forest's address (a new forest every run).
    ProceduralForest(float cellsPerUnit, GeoTerrain* terrain, uint32_t seedLow, uint32_t seedHigh,
                     int detailLevel);
    ~ProceduralForest() override;
    ProceduralForest(const ProceduralForest&) = delete;
    ProceduralForest& operator=(const ProceduralForest&) = delete;

    ProceduralForest* AsProceduralForest() override { return this; }

    // ---- Grid and mask ----
    // Rebuilds the grid and patches for the terrain; false (forest empty) without a terrain or for a density
    // giving no cells.
    bool CreateTiles(float cellsPerUnit);
    // Cells per unit = round(sqrt(count)) / size x, then CreateTiles.
    bool SetResolution(uint32_t elementCount);
    // Reads the group mask file; a mask of another size changes the grid to it. False for a missing or
    // damaged file, over 4,096^2 elements, or a size the grid cannot take (mask left empty).
    bool LoadGroupMask(const char* fileName);
    bool LoadGroupMaskFromMemory(const void* data, uint32_t size);
    // Writes the mask into the user folder; false when the file cannot be made.
    bool SaveGroupMask(const char* fileName) const;
    // Group mask from a raw grey (1 byte) or colour (3 bytes) image; missing: mask unchanged.
    bool GenerateGroupMask(const char* imageFileName);
    bool GenerateGroupMaskFromMemory(const uint8_t* pixels, uint32_t size);

    // The least form's grid: cellsPerSide^2 cells of cellSize centred on the world origin, box from 0 to
    // boxHeight. False for fewer than 2 cells or a size or height that is not a positive finite number.
    bool SetGrid(int cellsPerSide, float cellSize, float boxHeight);
    // The least form's tree type of group 1..3 (before Build).
    bool SetVariant(int group, const ForestVariant& variant);
    bool SetCellGroup(int row, int column, int group);
    int GetCellGroup(int row, int column) const;
    int GetGroup(int row, int column) const { return GetCellGroup(row, column); }
    // Changes a cell's group and marks its patch dirty. A tree added to a cell whose patch range is full is
    // refused (false): the billboard buffer holds only the trees the patch had at Build.
    bool SetGroup(int row, int column, int group);

    // ---- Kinds and build ----
    // The first free slot of eight takes the model (owned from then on); false when all are taken or no model.
    bool AddTreeKind(EnvModelGeneric* model, int weight, bool group1, bool group2, bool group3, float maxTilt);
    int GetKindCount() const;
    // Variants, mesh buffers, cards and patch instances. Fewer than eight kinds: reported, the forest stays
    // empty (false).
    bool Build();
    bool IsBuilt() const { return m_built; }
    void Clear();

    // The tree of a cell: (x, y, z, variant index + 0.25).
    void GetTreeAt(int row, int column, int group, Vector4* out) const;
    // The variant of the cell's tree and its position; null for an empty cell or one outside the grid.
    const ForestVariant* GetTreeInCell(int row, int column, Vector3* position) const;

    // ---- Mask-static grid callbacks (the forest is the user data; a cell is (column, row)) ----
    static void ForestTreeHeightRange(void* forest, int column, int row, float* low, float* high);
    static void ForestTreeShape(void* forest, int column, int row, btCollisionShape** shape, Vector4* offset);

    // ---- Physics ----
    // The variants' trunk shapes (from each kind's '$' collision mesh under matrix A), the grid shape and one
    // static body without contact response in the world. After Build; false (no body) without a built forest,
    // a world or a grid shape.
    bool CreatePhysics(PhysicsWorld* world);
    // The body leaves its world; the body, the grid shape and the variant shapes go. Part of Clear.
    void DestroyPhysics();
    PhysicsBody* GetPhysicsBody() const { return m_body; }
    // A body touched a tree: the current game mode decides what the hit does (GameMode::OnTreeHit).
    void OnCollisionBegin(PhysicsCollisionInfo& info) override;

    // ---- Falls ----
    // Clears the cell, marks its patch dirty and starts a FallingTree. Empty cell or outside the grid: false.
    bool KnockDownTree(int row, int column, const Vector3& axis, float angle, float fallTime);
    using TreeFall = FallingTree;
    const Array<FallingTree>& GetTreeFalls() const { return m_falls; }

    // ---- Per frame ----
    void BeginUpdate(float dt, const Frustum& frustum, const Vector3& cameraPosition);
    void FinishUpdate();
    // The worker's job, callable directly (tests, no worker).
    void UpdateNear();
    // Pass 1: trunks; pass 2: foliage then billboards. Nothing without buffers (no GPU) or when disabled.
    void Draw(int pass, const Matrix& view);
    void SetAtlas(Texture2D* atlas) { m_atlas = atlas; }
    Texture2D* GetAtlas() const { return m_atlas; }
    // Renders the eight kinds' models into an atlas of atlasSize^2 pixels (8 view sectors of 45 degrees across,
    // the kinds up from the bottom; each cell shows its model from the side, from its base up), makes it the
    // forest's atlas and, with a file name, writes it as a 32-bit TGA into the user folder, its empty texels
    // first filled from their painted neighbours (atlasSize / 16 passes) when dilate is set. Needs a built
    // forest and a device; false when nothing was baked or the file could not be written.
    bool BakeBillboardAtlas(const char* fileName, int atlasSize, bool dilate);
    // The atlas texels' edge fill of the bake: `passes` rings of empty (alpha 0) texels take the colour of the
    // first painted neighbour (left, right, below, above) and stay transparent. RGBA rows, bottom up.
    static void DilateAtlas(uint8_t* rgba, int size, int passes);

    // ---- Read access ----
    int GetCellsPerSide() const { return m_cellsPerSide; }
    float GetCellSize() const { return m_cellSize; }
    uint32_t GetTreeSlots() const { return forest_ntrees2; }
    const Vector3& GetPhysicsBoxCenter() const { return m_physicsBoxCenter; }
    const Vector3& GetPhysicsBoxHalfSize() const { return m_physicsBoxHalfSize; }
    const Vector3& GetOrigin() const { return m_origin; }
    float GetVariantHeight(int group) const;
    const ForestVariant& GetVariant(int i) const { return m_variants[i & 63]; }
    const ForestMatrix34& GetVariantMatrixA(int i) const { return m_matrixA[i & 63]; }
    const ForestMatrix34& GetVariantMatrixB(int i) const { return m_matrixB[i & 63]; }
    const int32_t* GetGroupTable(int group) const { return m_groupTables[group & 3]; }
    const float* GetJitter() const { return m_jitter; }
    const ForestKind* GetKind(int i) const { return i >= 0 && i < kKindCount ? m_kinds[i] : nullptr; }
    const ForestDetail& GetDetail() const { return m_detail; }
    const ForestFade& GetFade() const { return m_fade; }
    int GetPatchesPerSide() const { return m_patchesPerSide; }
    float GetPatchSize() const { return m_patchSize; }
    int GetCellsPerPatch() const { return m_cellsPerPatch; }
    const ForestPatch& GetPatch(int i) const { return m_patches[i]; }
    const Array<ForestTreeInstance>& GetBillboardInstances() const { return m_instances; }
    const Array<ForestDrawItem>& GetDrawList() const { return m_drawList; }
    const Array<int32_t>& GetDirtyPatches() const { return m_dirty; }
    int GetNearOffsetCount() const { return m_nearOffsets.Length() / 2; }
    const int8_t* GetNearOffsets() const { return m_nearOffsets.begin(); }
    int GetNearTotal() const { return m_nearTotal; }
    int GetActiveKindCount() const { return m_activeCount; }
    const ForestKind* GetActiveKind(int i) const { return m_active[i]; }
    uint32_t GetSeedLow() const { return m_seedLow; }
    uint32_t GetSeedHigh() const { return m_seedHigh; }
    float GetTallestVariant() const { return m_tallest; }
    // The billboard patch cutoff of a patch at horizontal distance d (1.5 - d k, clamped to [m, 1]).
    float PatchFraction(float distance) const;
    float PatchDistance(int patchIndex) const;

    BitArray2 GroupMask;
    bool enabled = true;
    // Owned: the textures the kinds' assembly loaded for this map (deleted with the forest).
    Array<Texture2D*> textures;

private:
    friend struct ForestDrawAccess;
    friend class ProcForestRenderer;
    bool InGrid(int row, int column) const
    {
        return row >= 0 && row < m_cellsPerSide && column >= 0 && column < m_cellsPerSide;
    }
    bool TreeOfCell(int column, int row, int* group, Vector4* tree) const;
    void SetUp(int detailLevel);
    void BuildNearOffsets();
    bool BuildVariants();
    void BuildMeshBuffers();
    void BuildCards();
    void FillPatch(int patchIndex, bool shuffle);
    void MarkDirty(int patchIndex);
    void CollectCell(int row, int column);
    void UploadPatch(int patchIndex);
    // One tree's trunk (piece 0) or foliage (piece 1) of a kind under one transform, through the renderer's
    // single-mesh draw with the foliage program: the forest's mesh buffers, the piece's texture on unit 0
    // and its vertices, uniform 0 = *parameter when given. Nothing for a kind without that piece.
    void DrawTreeMesh(int kindIndex, int piece, const InstanceTransform& transform, const Vector4* parameter);
    void ReleaseBuffers();
    void ReleaseBakeTarget();
    void ReseedFromSeed();
    static void WorkerJob(void* self);

    GeoTerrain* m_terrain = nullptr;
    ForestDetail m_detail{16536, 100.0f, 500.0f};
    ForestFade m_fade{0.0f, 0.25f};
    ForestKind* m_kinds[kKindCount] = {};
    ForestKind* m_active[kKindCount] = {};
    int m_activeCount = 0;
    int m_nearTotal = 0;
    ForestVariant m_variants[kVariantCount];
    ForestMatrix34 m_matrixA[kVariantCount];
    ForestMatrix34 m_matrixB[kVariantCount];
    float m_jitter[kJitterCount] = {};
    int32_t m_groupTables[kGroupCount][kVariantCount];
    Array<int32_t> m_dirty;
    bool m_dirtyAtBegin = false; // the dirty list as it stood when BeginUpdate started the worker
    uint32_t m_groupChanges = 0; // cells changed through SetGroup (the shadow views collect again)
    Array<ForestPatch> m_patches;
    Array<ForestTreeInstance> m_instances; // the billboard buffer's instance part, kept for refills
    Array<ForestDrawItem> m_drawList;
    Array<FallingTree> m_falls;
    Array<int8_t> m_nearOffsets;
    int m_nearRadius = 0;
    float m_time = 0.0f;
    float m_dt = 0.0f;
    Frustum m_frustum;
    Frustum m_lastFrustum;
    bool m_hasFrustum = false;
    Vector3 m_camera;
    int m_cameraRow = -1;
    int m_cameraColumn = -1;
    Random m_random;
    uint32_t m_seedLow = 0;
    uint32_t m_seedHigh = 0;
    Vector3 m_origin;
    Vector3 m_size;
    float m_cellsPerUnitX = 0.0f;
    float m_cellsPerUnitZ = 0.0f;
    int m_patchesPerSide = 0;
    float m_patchSize = 0.0f;
    int m_cellsPerPatch = 0;
    float m_cellSize = 0.0f;
    int m_cellsPerSide = 0;
    uint32_t forest_ntrees2 = 0;
    float m_tallest = 0.0f;
    float m_groundHeight = 0.0f; // least form: trees stand on it
    bool m_built = false;
    Vector3 m_physicsBoxCenter;
    Vector3 m_physicsBoxHalfSize;
    WorkerThread* m_worker = nullptr;
    PhysicsShape* m_variantShapes[kVariantCount] = {};
    PhysicsShape* m_gridShape = nullptr;
    PhysicsBody* m_body = nullptr;
    BufferObject* m_meshVertices = nullptr;
    BufferObject* m_meshIndices = nullptr;
    BufferObject* m_billboards = nullptr;
    BufferObject* m_nearBuffer = nullptr;
    Texture2D* m_atlas = nullptr;
    RenderBuffer* m_bakeTarget = nullptr; // owned: the baked atlas is its colour texture
    struct KindRanges
    {
        uint32_t trunkVertexOffset, trunkIndexOffset, trunkIndexCount;
        uint32_t foliageVertexOffset, foliageIndexOffset, foliageIndexCount;
    } m_ranges[kKindCount] = {};
};
