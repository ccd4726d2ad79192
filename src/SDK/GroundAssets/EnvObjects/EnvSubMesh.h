#pragma once
// EnvSubMesh<V>: one indexed triangle list in one environment vertex layout, built by merging model meshes
// (their world transforms baked in) and later copied into vertex and index storage shared by many sub-meshes,
// in windows of at most 65,536 vertices so 16-bit indices reach every vertex. EnvSubMeshSet: the six slots
// of a part. EnvDrawRange: where a slot landed in the shared buffers.
#include "SDK/GroundAssets/EnvObjects/EnvVertex.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

struct Mesh;

// The most vertices one sub-mesh (and one shared-buffer window) holds.
constexpr int kEnvMaxSubMeshVertices = 65536;

// Reports an environment build fault the engine's way ("Expression: <text>") and goes on.
void EnvReportExpression(const char* expression);

struct EnvDrawRange
{
    uint32_t vertexByteOffset = 0; // start of the sub-mesh's 65,536-vertex window
    uint32_t indexByteOffset = 0;
    uint16_t baseVertex = 0; // within the window
};

// The write state of one region of shared buffers, carried from one append to the next. The end pointers
// bound the caller's mapped storage: an append that would pass them writes nothing.
struct EnvSharedCursor
{
    uint8_t* vertexCursor = nullptr;
    uint8_t* vertexEnd = nullptr;
    uint16_t* indexCursor = nullptr;
    uint16_t* indexEnd = nullptr;
    uint32_t windowByteOffset = 0;
    uint32_t indexByteOffset = 0;
    uint32_t baseVertex = 0;
};

template <typename V> class EnvSubMesh
{
public:
    EnvSubMesh() = default;
    ~EnvSubMesh() { Clear(); }
    EnvSubMesh(const EnvSubMesh&) = delete;
    EnvSubMesh& operator=(const EnvSubMesh&) = delete;

    // Deletes both arrays, zeroes radius, area and counts; the bounds stay.
    void Clear();
    bool IsEmpty() const { return indexCount <= 0 || vertexCount <= 0; }
    int GetIndexBytes() const { return indexCount * 2; }
    int GetVertexBytes() const { return vertexCount * static_cast<int>(sizeof(V)); }
    // The other's counts added (an odd index count plus the 3 of its padding triangle) when it holds
    // vertices: the size it will take in shared buffers.
    void AccumulateSize(const EnvSubMesh& other);

    // Fills the (empty) sub-mesh from the meshes in order, each converted under its model-space transform
    // (the identity when localSpace), with sway weights from the mask when one is given. A mesh without
    // indices or vertices, of a layout the conversion does not take, without source data, or with an index
    // not below its vertex count is left out (the last three reported). More than 65,536 vertices in total
    // is reported and leaves the sub-mesh empty: 16-bit indices would wrap. Returns whether anything was
    // built.
    bool Build(Mesh* const* meshes, int meshCount, const uint8_t* mask, int maskSide, bool localSpace = false);
    // Builds from arrays already in memory (the vertices given in V and taken over by the sub-mesh); used by
    // the collision mesh and tests.
    void Adopt(V* ownedVertices, int vertices, uint16_t* ownedIndices, int indices);
    // Half the summed cross-product lengths of the complete triangles.
    void ComputeArea();
    // Recomputes bounds and radius from the vertex array.
    void ComputeBounds();
    // Copies the arrays at the cursor (opening a new window when the base vertex would pass 65,536),
    // fills the range, pads an odd index count with a degenerate triangle, then releases the arrays. False,
    // with nothing written, when the sub-mesh has no arrays or the data would pass the cursor's ends.
    bool AppendToSharedBuffers(EnvDrawRange& range, EnvSharedCursor& cursor);

    V* vertices = nullptr;          // array new, owned
    uint16_t* indices = nullptr;    // malloc, owned
    uint32_t reserved = 0;
    Vector3 boundsCentre;
    Vector3 boundsHalf;
    float radius = 0.0f;
    float surfaceArea = 0.0f;
    int32_t indexCount = 0;
    int32_t vertexCount = 0;
};

using EnvPackedSubMesh = EnvSubMesh<VertexPosNormalTexPacked>;
using EnvTexSubMesh = EnvSubMesh<VertexPosTex>;
using EnvCollisionMesh = EnvSubMesh<Vector3>;

// The six slots of a part: 0 opaque high, 1 opaque low, 2 animated high, 3 animated low (texture A),
// 4 alpha-tested high (texture B, with sway weights), 5 alpha-tested low (texture C, VertexPosTex). A
// zero-constructed set also serves as the size accumulator of shared buffers.
class EnvModelPart;
struct EnvSubMeshSet
{
    static constexpr int kSlots = 6;
    EnvPackedSubMesh packed[5];
    EnvTexSubMesh slot5;

    void Clear();
    // Adds every slot of the part that holds vertices, odd index counts plus 3.
    EnvSubMeshSet& AccumulateSizes(const EnvModelPart& part);
    int GetIndexBytes() const;
    int GetVertexBytes() const;

    int IndexCount(int slot) const { return slot < 5 ? packed[slot].indexCount : slot5.indexCount; }
    int VertexCount(int slot) const { return slot < 5 ? packed[slot].vertexCount : slot5.vertexCount; }
    bool HasVertexArray(int slot) const { return slot < 5 ? packed[slot].vertices != nullptr : slot5.vertices != nullptr; }
    float Area(int slot) const { return slot < 5 ? packed[slot].surfaceArea : slot5.surfaceArea; }
    const Vector3& Centre(int slot) const { return slot < 5 ? packed[slot].boundsCentre : slot5.boundsCentre; }
    const Vector3& Half(int slot) const { return slot < 5 ? packed[slot].boundsHalf : slot5.boundsHalf; }
};
