#pragma once
// MeshIndexer: merges many small rigid meshes into one shared vertex buffer and one shared index buffer, so
// that an object assembled from dozens of parts draws in a handful of indexed draws. Each registered entry is
// one "bone": its vertices carry the entry's slot in a palette of Matrix3x4 (128 per palette set), and each
// batch draw uploads its palette, so every part moves with its own transform.
//
// An entry holds up to six source meshes: three levels, each with two variants. The level is chosen for
// the whole indexer at draw time, the variant per entry. All of them are converted into the vertex buffer
// once (Build); switching a variant or hiding an entry only rewrites the index buffer. Entries belong to
// group 0 or 1, drawn by different programs with different textures.
//
// Set-up order: construct, AddMesh, SetMesh, SetUVTransform and SetTextures, then Build once. Entries must
// not be added or filled after Build. Refused (reported, nothing changed): a source mesh whose vertex type
// is not 22, an entry with more than 65,536 vertices at one level, a second Build, entry indices out of
// range. Owned by its user; main thread only.
#include "SDK/DataStructures/Array.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector4.h"

#include <cstdint>

class BufferObject;
class Texture2D;
struct Mesh;

// The packed vertex of the shared buffer (vertex layout 32).
struct MeshIndexerVertex
{
    uint16_t position[4]; // half floats; w = positionW / uvScale
    uint8_t normal[3];
    uint8_t paletteSlot; // entry index modulo the palette size
    uint8_t tangent[3];
    uint8_t tangentSign; // 255 for w >= 0, 0 for w < 0 (or not a number)
    uint16_t uv[2];      // half floats
};
static_assert(sizeof(MeshIndexerVertex) == 20);

class MeshIndexer
{
public:
    static constexpr int kLevels = 3;
    static constexpr int kVariants = 2;
    static constexpr int kGroups = 2;
    static constexpr int kPaletteSize = 128;
    static constexpr int kMaxBatchVertices = 65536;
    static constexpr float kInitialBoneScale = 1000.0f;

    struct TBones
    {
        Matrix3x4* matrices = nullptr; // into m_bones
        int32_t count = 0;
    };

    struct TDraw
    {
        uint32_t vertexOffset = 0; // bytes into the vertex buffer, a multiple of 20
        uint32_t indexOffset = 0;  // bytes into the index buffer
        uint32_t indexCount = 0;   // of the visible entries' selected variants
        int32_t bones = 0;         // palette set (index into m_setbones)
    };

    struct TSlot
    {
        Mesh* mesh = nullptr;
        uint32_t indexStart = 0; // into m_indices, set by Build
        int32_t indexCount = 0;  // 0 for an empty slot
    };

    struct TMesh
    {
        TSlot slots[kLevels][kVariants];
        int32_t draws[kLevels] = {-1, -1, -1}; // batch of the entry's group at each level, -1 for none
        uint8_t group = 0;
        uint8_t visible = 0;
        uint8_t variant = 0;
        float uvOffsetU = 0.0f;
        float uvOffsetV = 0.0f;
        float uvScale = 1.0f;
        float positionW = 1.0f;
    };

    MeshIndexer();
    ~MeshIndexer();
    MeshIndexer(const MeshIndexer&) = delete;
    MeshIndexer& operator=(const MeshIndexer&) = delete;

    // Appends an entry of the group (0 or 1; other values are taken as 1) with its bone scaled by 1000; -1
    // after Build.
    int32_t AddMesh(uint8_t group);
    void SetMesh(int32_t entry, int32_t level, int32_t variant, Mesh* mesh);
    void SetUVTransform(int32_t entry, float offsetU, float offsetV, float scale);
    // The group's textures with their sampler states (clamped for group 0, repeating for group 1). The
    // indexer owns textures without a file name from then on (deletes them at its end).
    void SetTextures(int32_t group, Texture2D* diffuse, Texture2D* normalMap);
    // Converts every source mesh, splits palette sets and batches and fills both buffers. False (and
    // nothing built) when a device is missing or the indexer was built already.
    bool Build();

    void SetVisible(int32_t entry, uint8_t visible);
    // Returns the previous variant (0 for an invalid entry).
    uint8_t SetVariant(int32_t entry, uint8_t variant);
    // 0..2 draw that level; a negative level draws nothing (larger values are taken as 2).
    void SetLevel(int32_t level) { m_level = level > kLevels - 1 ? kLevels - 1 : level; }
    int32_t GetLevel() const { return m_level; }
    // Row r of the bone is (m[r], m[4 + r], m[8 + r], m[12 + r]).
    void SetBoneMatrix(int32_t entry, const Matrix& matrix);
    // The first three rows of a * b in the same layout.
    void SetBoneMatrixProduct(int32_t entry, const Matrix& a, const Matrix& b);

    // Pass 1: group 0 with the colour program; pass 2: group 1 with the tracks program (parameters x and y);
    // pass 7: both groups with the skinned shadow caster (nothing without it). Other passes draw nothing.
    void Render(int32_t pass, const Vector4& parameters);
    // Both groups with the renderer's bones program under fixed states (an outline).
    void RenderFlat(const Matrix& transform, const Vector4& colour);
    void UpdateIndices();
    void UpdateBones();

    // Inspection (tests, the tank model).
    int32_t GetEntryCount() const { return m_meshes.Length(); }
    const TMesh& GetEntry(int32_t entry) const { return m_meshes[entry]; }
    const Array<TDraw>& GetBatches(int32_t level, int32_t group) const { return m_draws[level][group]; }
    const TBones& GetPaletteSet(int32_t set) const { return m_setbones[set]; }
    int32_t GetPaletteSetCount() const { return m_setbones.Length(); }
    const Matrix3x4& GetBone(int32_t entry) const { return m_bones[entry]; }
    const uint16_t* GetIndices() const { return m_indices; }
    BufferObject* GetVertexBuffer() const { return m_vbo; }
    BufferObject* GetIndexBuffer() const { return m_ibo; }
    bool IndicesChanged() const { return m_indicesChanged != 0; }
    // What UpdateIndices last wrote into the index buffer (its CPU image).
    const Array<uint16_t>& GetIndexImage() const { return m_indexImage; }

    // Packing of a unit component into a byte: truncate(c * 127 + 127) kept within 0..254.
    static uint8_t PackUnit(float c);
    static uint8_t PackTangentSign(float w);
    // A source vertex (layout 22) of an entry, as the shared buffer holds it.
    static MeshIndexerVertex ConvertVertex(const uint8_t* source, const TMesh& entry, int32_t entryIndex);

private:
    bool ValidEntry(int32_t entry) const;
    void DrawBatches(int32_t group, int32_t kind, const Vector4& parameters, const Matrix* transform);

    Array<TMesh> m_meshes;
    Array<Matrix3x4> m_bones;
    Array<TBones> m_setbones;
    Array<TDraw> m_draws[kLevels][kGroups];
    uint8_t m_indicesChanged = 1;
    uint8_t m_bonesChanged = 1;
    int32_t m_level = 0;
    uint16_t* m_indices = nullptr;
    uint32_t m_indexTotal = 0;
    Array<uint16_t> m_indexImage;
    BufferObject* m_vbo = nullptr;
    BufferObject* m_ibo = nullptr;
    Texture2D* m_diffuseTextures[kGroups];
    Texture2D* m_normalTextures[kGroups];
    bool m_built = false;
};
