/*
 * Merges model meshes into one indexed triangle list, measures its bounds and area, and later
 * moves it into buffers shared with other sub-meshes. Build first decides which meshes qualify,
 * then converts their vertices and re-bases their indices; Adopt takes finished arrays instead.
 * AppendToSharedBuffers copies the arrays at a cursor carried from call to call and then frees
 * them, leaving counts, bounds and area for later use. Sizes therefore have to be accumulated, and
 * area or bounds recomputed, before the append.
 */
#include "SDK/GroundAssets/EnvObjects/EnvSubMesh.h"

#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/utils/Debug.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

// ReportAssert receives the address of the flag kept for this text, and once that flag is set the
// same expression is no longer reported. The map is static so the flag lasts between calls.
void EnvReportExpression(const char* expression)
{
    // One "ignore" flag per distinct expression, as each assertion site would have its own.
    static std::unordered_map<std::string, bool> ignored;
    const std::string text = std::string("Expression: ") + expression;
    bool& flag = ignored[text];
    if (!flag)
        ReportAssert("ASSERT FAILED", text.c_str(), __FILE__, __LINE__, &flag);
}

namespace
{
// The general form reads the first three floats of the vertex as its position, so a layout used
// with it must begin with x, y, z. The specialisations below return the position directly.
template <typename V> const Vector3& EnvPositionOf(const V& v) { return *reinterpret_cast<const Vector3*>(&v); }
template <> const Vector3& EnvPositionOf<VertexPosTex>(const VertexPosTex& v) { return v.position; }
template <> const Vector3& EnvPositionOf<Vector3>(const Vector3& v) { return v; }

// Whether a mesh can give its vertices: a layout the conversion takes, 16-bit indices, source data present
// and every index below its vertex count (an index past it would read outside the mesh's vertices).
bool EnvMeshUsable(const Mesh& mesh)
{
    if (!IsEnvSourceType(mesh.vertexType))
    {
        EnvReportExpression("0");
        return false;
    }
    // The index array has to be known present before the loop below reads it.
    if (mesh.indexFormat == 0 || !mesh.GetVertexData() || !mesh.indices)
    {
        EnvReportExpression("mesh source data");
        return false;
    }
    for (uint32_t i = 0; i < mesh.indexCount; ++i)
        if (mesh.indices[i] >= mesh.vertexCount)
        {
            EnvReportExpression("index < numVertices");
            return false;
        }
    return true;
}
} // namespace

// Vertices come from array new and indices from malloc, so each needs its own way of freeing.
// Bounds are kept, so check the counts before relying on them.
template <typename V> void EnvSubMesh<V>::Clear()
{
    delete[] vertices;
    vertices = nullptr;
    std::free(indices);
    indices = nullptr;
    radius = 0.0f;
    surfaceArea = 0.0f;
    indexCount = 0;
    vertexCount = 0;
}

template <typename V> void EnvSubMesh<V>::AccumulateSize(const EnvSubMesh& other)
{
    if (!other.vertices)
        return;
    // The extra 3 mirrors the padding triangle that AppendToSharedBuffers writes: 9 indices are
    // counted as 12, while 6 stay 6. If the two rules differed, buffers sized from these sums
    // would not fit the data.
    indexCount += other.indexCount + ((other.indexCount & 1) ? 3 : 0);
    vertexCount += other.vertexCount;
}

template <typename V>
bool EnvSubMesh<V>::Build(Mesh* const* meshes, int meshCount, const uint8_t* mask, int maskSide, bool localSpace)
{
    Vector3 maxima(-1.0e37f, -1.0e37f, -1.0e37f);
    Vector3 minima(1.0e37f, 1.0e37f, 1.0e37f);
    // Which meshes are taken is settled before anything is allocated, so both arrays are sized exactly.
    constexpr int kMaxMeshes = 256;
    bool take[kMaxMeshes] = {};
    // Meshes past the first 256 are not considered, which keeps the loops inside the take array.
    if (meshCount > kMaxMeshes)
        meshCount = kMaxMeshes;
    int64_t totalIndices = 0;
    int64_t totalVertices = 0;
    for (int m = 0; m < meshCount; ++m)
    {
        const Mesh* mesh = meshes ? meshes[m] : nullptr;
        if (!mesh || !mesh->indexCount || !mesh->vertexCount || !EnvMeshUsable(*mesh))
            continue;
        take[m] = true;
        totalIndices += mesh->indexCount;
        totalVertices += mesh->vertexCount;
    }
    // Returning here leaves the arrays and counts as they were, which for the empty sub-mesh this
    // method expects means still empty.
    if (totalVertices > kEnvMaxSubMeshVertices)
    {
        // 16-bit indices cannot address past 65,536 vertices: nothing is built rather than wrapped indices.
        EnvReportExpression("numVertices <= 65536");
        boundsCentre = Vector3();
        boundsHalf = Vector3();
        return false;
    }
    if (totalIndices > 0 && totalVertices > 0)
    {
        // The old pointers are overwritten without being freed, so the sub-mesh must be empty on
        // entry.
        vertices = new V[static_cast<size_t>(totalVertices)];
        indices = static_cast<uint16_t*>(std::malloc(static_cast<size_t>(totalIndices) * sizeof(uint16_t)));
    }
    V* out = vertices;
    uint16_t* outIndex = indices;
    uint16_t base = 0;
    EnvSourceVertex source;
    for (int m = 0; m < meshCount && vertices && indices; ++m)
    {
        if (!take[m])
            continue;
        const Mesh& mesh = *meshes[m];
        Matrix world = Matrix::Identity;
        // In local space the identity stays in place, and the vertices keep their mesh
        // coordinates. EnvModelPart::ComputeBounds later adds the translation for slots 2 and 3.
        if (!localSpace)
            mesh.GetModelMatrix(world);
        const void* data = mesh.GetVertexData();
        for (uint32_t i = 0; i < mesh.vertexCount; ++i)
        {
            ReadEnvSourceVertex(mesh.vertexType, data, i, source);
            const float weight = mask ? SampleSwayWeight(mask, maskSide, source.u, source.v) : 0.0f;
            ConvertVertex(source, *out, weight, world);
            // Bounds are taken from the converted vertex, so they include the model transform.
            maxima = Vector3::Max(maxima, EnvPositionOf(*out));
            minima = Vector3::Min(minima, EnvPositionOf(*out));
            ++out;
        }
        for (uint32_t i = 0; i < mesh.indexCount; ++i)
            *outIndex++ = static_cast<uint16_t>(mesh.indices[i] + base);
        // With exactly 65,536 vertices in total this wraps to 0, but only after the last mesh
        // taken, since each one taken has at least one vertex.
        base = static_cast<uint16_t>(base + mesh.vertexCount);
    }
    indexCount = static_cast<int32_t>(totalIndices);
    vertexCount = static_cast<int32_t>(totalVertices);
    boundsCentre = (maxima + minima) * 0.5f;
    boundsHalf = (maxima - minima) * 0.5f;
    if (boundsHalf.x < 0.0f)
    {
        boundsCentre = Vector3();
        boundsHalf = Vector3();
    }
    // The radius is the largest half extent, not the distance to a corner: half extents of 3, 1
    // and 2 give 3.
    radius = std::max(boundsHalf.x, std::max(boundsHalf.y, boundsHalf.z));
    ComputeArea();
    return vertexCount > 0;
}

// Takes ownership, so vertices must come from array new and indices from malloc, and neither may
// be an array this sub-mesh already holds, because Clear frees those first. The counts are set
// before the two computations that read them.
template <typename V> void EnvSubMesh<V>::Adopt(V* ownedVertices, int vertexTotal, uint16_t* ownedIndices, int indexTotal)
{
    Clear();
    vertices = ownedVertices;
    indices = ownedIndices;
    vertexCount = vertexTotal;
    indexCount = indexTotal;
    ComputeBounds();
    ComputeArea();
}

// Without a vertex array the bounds and radius become zero, so calling this after an append would
// discard the good values.
template <typename V> void EnvSubMesh<V>::ComputeBounds()
{
    Vector3 maxima(-1.0e37f, -1.0e37f, -1.0e37f);
    Vector3 minima(1.0e37f, 1.0e37f, 1.0e37f);
    for (int i = 0; vertices && i < vertexCount; ++i)
    {
        maxima = Vector3::Max(maxima, EnvPositionOf(vertices[i]));
        minima = Vector3::Min(minima, EnvPositionOf(vertices[i]));
    }
    boundsCentre = (maxima + minima) * 0.5f;
    boundsHalf = (maxima - minima) * 0.5f;
    if (boundsHalf.x < 0.0f)
    {
        boundsCentre = Vector3();
        boundsHalf = Vector3();
    }
    radius = std::max(boundsHalf.x, std::max(boundsHalf.y, boundsHalf.z));
}

template <typename V> void EnvSubMesh<V>::ComputeArea()
{
    if (indexCount % 3 != 0)
        EnvReportExpression("numIndices % 3 == 0");
    float sum = 0.0f;
    // A trailing incomplete triangle is left out of the sum by the i + 2 test.
    if (vertices && indices)
        for (int i = 0; i + 2 < indexCount; i += 3)
        {
            const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
            // Adopted indices have not been checked against the vertex count, so a triangle
            // reaching past the vertices is skipped here.
            if (a >= vertexCount || b >= vertexCount || c >= vertexCount)
                continue;
            const Vector3& pa = EnvPositionOf(vertices[a]);
            const Vector3 e1 = EnvPositionOf(vertices[b]) - pa;
            const Vector3 e2 = EnvPositionOf(vertices[c]) - pa;
            const Vector3 cross(e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x);
            const float d = cross.x * cross.x + cross.y * cross.y + cross.z * cross.z;
            // Multiplying d by its inverse square root gives the cross product's length, twice the
            // triangle's area. Legs of 3 and 4 at a right angle give d = 144, length about 12 and
            // area about 6 after the final halving. A degenerate triangle adds 0, because the
            // inverse root of 0 comes out finite.
            sum += d * EnvFastInvSqrt(d);
        }
    surfaceArea = sum * 0.5f;
}

// A cursor must serve a single vertex layout, because its window offset is advanced in units of
// this V's size. A null end pointer means that side is not limited.
template <typename V> bool EnvSubMesh<V>::AppendToSharedBuffers(EnvDrawRange& range, EnvSharedCursor& c)
{
    if (!vertices || !indices || vertexCount <= 0)
        return false;
    // Work on copies, so an append refused below leaves the cursor as it was.
    uint32_t window = c.windowByteOffset;
    uint32_t base = c.baseVertex;
    // The sub-mesh must fit whole in the window. At base 65,000 with 1,000 vertices the limit is
    // 64,536, so a new window opens where the previous vertices end and base restarts at 0.
    if (base > static_cast<uint32_t>(kEnvMaxSubMeshVertices - vertexCount))
    {
        window += base * static_cast<uint32_t>(sizeof(V));
        base = 0;
    }
    const bool odd = (indexCount & 1) != 0;
    const size_t vertexBytes = static_cast<size_t>(vertexCount) * sizeof(V);
    // Vertex space is measured in bytes and index space in 16-bit units, matching the cursor
    // pointer types.
    const size_t indexWords = static_cast<size_t>(indexCount) + (odd ? 3 : 0);
    // Only inside the caller's mapped storage.
    if (!c.vertexCursor || !c.indexCursor || (c.vertexEnd && vertexBytes > size_t(c.vertexEnd - c.vertexCursor)) ||
        (c.indexEnd && indexWords > size_t(c.indexEnd - c.indexCursor)))
        return false;
    c.windowByteOffset = window;
    c.baseVertex = base;
    // The offset is the start of the window, not of this sub-mesh, because the indices written
    // below already include the base vertex.
    range.vertexByteOffset = window;
    range.indexByteOffset = c.indexByteOffset;
    range.baseVertex = static_cast<uint16_t>(base);
    std::memcpy(c.vertexCursor, vertices, vertexBytes);
    uint16_t last = 0;
    for (int i = 0; i < indexCount; ++i)
        *c.indexCursor++ = last = static_cast<uint16_t>(indices[i] + base);
    if (odd)
    {
        // A degenerate triangle so the next sub-mesh's indices start on a 4-byte boundary.
        for (int i = 0; i < 3; ++i)
            *c.indexCursor++ = last;
        c.indexByteOffset += 6;
    }
    c.indexByteOffset += static_cast<uint32_t>(indexCount) * 2u;
    c.vertexCursor += vertexBytes;
    // This may reach 65,536 exactly; the next append then finds no room and opens a new window.
    c.baseVertex += static_cast<uint32_t>(vertexCount);
    // Only the arrays go. The counts stay for drawing and for the part's bounds, and a second
    // append returns false.
    delete[] vertices;
    vertices = nullptr;
    std::free(indices);
    indices = nullptr;
    return true;
}

// The method bodies live in this source file, so a layout used elsewhere needs an instantiation
// here or it will not link.
template class EnvSubMesh<VertexPosNormalTexPacked>;
template class EnvSubMesh<VertexPosTex>;
template class EnvSubMesh<VertexPosNormalTex>;
template class EnvSubMesh<VertexPosNormalTex4>;
template class EnvSubMesh<VertexPosNormal4Tex>;
template class EnvSubMesh<VertexPosNormalTex4Packed>;
template class EnvSubMesh<Vector3>;
