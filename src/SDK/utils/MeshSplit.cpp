/*
 * Splits the mesh in three passes. The first copies each vertex to the array of its side and
 * records its new index in remap. The second walks the triangle edges and, for an edge whose ends
 * lie on different sides, adds one interpolated vertex to both arrays and files it in a hash
 * table. The third emits the triangles, whole or cut, using only remap and that table, so the
 * second pass must have met every crossed edge before it starts.
 */
#include "SDK/utils/MeshSplit.h"
#include "SDK/DataStructures/HashTable.h"
#include "SDK/utils/Debug.h"

#include <cmath>
#include <vector>

namespace
{
const int kMeshSplitMaxVertices = 65536; // what 16-bit indices can address

inline Vector3 MeshSplitPosition(const VertexPosNormalTex& v) { return Vector3(v.x, v.y, v.z); }

void MeshSplitClear(Array<VertexPosNormalTex>& pv, Array<uint16_t>& pi, Array<VertexPosNormalTex>& nv,
                    Array<uint16_t>& ni)
{
    pv.Clear();
    pi.Clear();
    nv.Clear();
    ni.Clear();
}

// The new vertex on edge (a, b), already known to cross the plane.
LineSplitInfo MeshSplitEdge(const VertexPosNormalTex& va, const VertexPosNormalTex& vb, const SplitPlane& plane,
                            VertexPosNormalTex& out)
{
    Vector3 pa = MeshSplitPosition(va), pb = MeshSplitPosition(vb);
    // Going from a to b, normal . P changes by this amount, so t is the share of the edge before
    // the plane. With distance 0 and ends at -1 and 3 the denominator is 4 and t = (0 + 1) / 4 =
    // 0.25.
    float denominator = Vector3::Dot(plane.normal, pb - pa);
    // The ends differ only in the sign of a zero distance when this is 0: the cut lies at a.
    float t = denominator != 0.0f ? (plane.distance - Vector3::Dot(plane.normal, pa)) / denominator : 0.0f;
    LineSplitInfo info;
    info.valid = (t >= 0.0f && t <= 1.0f) ? 1 : 0;
    info.t = t;
    Vector3 position;
    if (info.valid)
    {
        position = pa + (pb - pa) * t;
    }
    else
    {
        DebugLog("\n**********************DO NOTHING!!!!****************");
        // A t below 0 takes the position of a, one above 1 that of b, so the new vertex stays on
        // the edge.
        position = t < 0.0f ? pa : pb;
    }
    info.x = position.x;
    info.y = position.y;
    info.z = position.z;

    out.x = position.x;
    out.y = position.y;
    out.z = position.z;
    // At or beyond an end, that end's normal and texture coordinates are copied unchanged, which
    // also keeps an out-of-range t from extrapolating them.
    if (t <= 0.0f)
    {
        out.nx = va.nx, out.ny = va.ny, out.nz = va.nz, out.u = va.u, out.v = va.v;
    }
    else if (t >= 1.0f)
    {
        out.nx = vb.nx, out.ny = vb.ny, out.nz = vb.nz, out.u = vb.u, out.v = vb.v;
    }
    else
    {
        out.nx = va.nx + (vb.nx - va.nx) * t;
        out.ny = va.ny + (vb.ny - va.ny) * t;
        out.nz = va.nz + (vb.nz - va.nz) * t;
        out.u = va.u + (vb.u - va.u) * t;
        out.v = va.v + (vb.v - va.v) * t;
    }
    // Blending unit normals shortens them: halfway between (1,0,0) and (0,1,0) lies (0.5,0.5,0),
    // of length about 0.71, so the length is restored here.
    Vector3 normal = Vector3(out.nx, out.ny, out.nz).Normalized();
    out.nx = normal.x;
    out.ny = normal.y;
    out.nz = normal.z;
    return info;
}
}

bool SplitMeshByPlane(const Array<VertexPosNormalTex>& vertices, const Array<uint16_t>& indices,
                      const SplitPlane& plane, Array<VertexPosNormalTex>& positiveVertices,
                      Array<uint16_t>& positiveIndices, Array<VertexPosNormalTex>& negativeVertices,
                      Array<uint16_t>& negativeIndices)
{
    // Emptied before anything is checked, so an early return leaves no old data. The outputs must
    // therefore be different arrays from the inputs.
    MeshSplitClear(positiveVertices, positiveIndices, negativeVertices, negativeIndices);
    const int vertexCount = vertices.count;
    // One or two indices left over after the last full triangle are ignored: 8 indices give 2
    // triangles.
    const int triangleCount = indices.count / 3;
    for (int i = 0; i < triangleCount * 3; ++i)
    {
        // Checked up front because the later passes use the indices on side, remap and vertices
        // without testing them again.
        if (indices[i] >= vertexCount)
        {
            KV_ASSERT_MSG(false, "SplitMeshByPlane: an index names a vertex that does not exist");
            return false;
        }
    }

    std::vector<int> side(static_cast<size_t>(vertexCount));
    std::vector<int> remap(static_cast<size_t>(vertexCount));
    for (int i = 0; i < vertexCount; ++i)
    {
        float s = Vector3::Dot(plane.normal, MeshSplitPosition(vertices[i])) - plane.distance;
        // The sign bit, not s < 0, decides, so a vertex on the plane also gets a side. With no
        // side of 0, the three sides of a triangle add up to 3, 1, -1 or -3 and nothing else.
        bool negative = std::signbit(s);
        side[static_cast<size_t>(i)] = negative ? -1 : 1;
        Array<VertexPosNormalTex>& target = negative ? negativeVertices : positiveVertices;
        // The count before Add is the index the vertex is about to get. It is meaningful only
        // together with side, which tells the array it belongs to.
        remap[static_cast<size_t>(i)] = target.count;
        target.Add(vertices[i]);
    }

    HashTable<LineSplitInfo, LineSplitInfoCompare, LineSplitInfoHash> edges(20);
    for (int tri = 0; tri < triangleCount; ++tri)
    {
        for (int k = 0; k < 3; ++k)
        {
            int a = indices[tri * 3 + k];
            int b = indices[tri * 3 + (k + 1) % 3];
            // The product is -1 for an edge that crosses the plane and 1 for an edge within one
            // side.
            if (side[static_cast<size_t>(a)] * side[static_cast<size_t>(b)] >= 0)
                continue;
            LineSplitInfo key;
            key.first = a;
            key.second = b;
            // The neighbour triangle usually runs along this edge the other way. Compare and hash
            // both ignore the direction, so it finds the first entry and no second vertex is made.
            if (edges.Find(key))
                continue;
            // The new vertex goes to both arrays, so either one being full stops the split. At
            // 65536 entries the last index, 65535, is already taken.
            if (positiveVertices.count >= kMeshSplitMaxVertices || negativeVertices.count >= kMeshSplitMaxVertices)
            {
                KV_ASSERT_MSG(false, "SplitMeshByPlane: a side needs more vertices than 16-bit indices address");
                MeshSplitClear(positiveVertices, positiveIndices, negativeVertices, negativeIndices);
                return false;
            }
            VertexPosNormalTex added;
            LineSplitInfo info = MeshSplitEdge(vertices[a], vertices[b], plane, added);
            // MeshSplitEdge fills only the geometry; the ends and the two indices are set here,
            // before Insert, because the table is searched by the ends and the third pass reads
            // the indices.
            info.first = a;
            info.second = b;
            info.positiveIndex = positiveVertices.count;
            info.negativeIndex = negativeVertices.count;
            positiveVertices.Add(added);
            negativeVertices.Add(added);
            edges.Insert(info);
        }
    }

    // The cast loses nothing: input order is kept within a side, so a vertex's new index is never
    // above its old one, which fitted 16 bits.
    auto remapped = [&remap](int i) { return static_cast<uint16_t>(remap[static_cast<size_t>(i)]); };
    auto edgeOf = [&edges](int a, int b) {
        LineSplitInfo key;
        key.first = a;
        key.second = b;
        // Dereferenced without a test, so ask only for edges whose ends lie on different sides.
        return *edges.Find(key);
    };
    for (int tri = 0; tri < triangleCount; ++tri)
    {
        const int c[3] = {indices[tri * 3], indices[tri * 3 + 1], indices[tri * 3 + 2]};
        // 3 or -3 means the triangle is uncut. 1 means two positive corners and a lone negative
        // one, -1 the reverse.
        int sum = side[static_cast<size_t>(c[0])] + side[static_cast<size_t>(c[1])] + side[static_cast<size_t>(c[2])];
        if (sum == 3 || sum == -3)
        {
            Array<uint16_t>& target = sum == 3 ? positiveIndices : negativeIndices;
            for (int k = 0; k < 3; ++k)
                target.Add(remapped(c[k]));
            continue;
        }
        // One corner alone on its side: it keeps one triangle there, the other two corners make a quad.
        int loneSide = sum == 1 ? -1 : 1;
        int k = 0;
        // Ends within three steps, since exactly one corner has loneSide. Starting from that
        // corner only rotates the triangle: for corners 5, 6, 7 with 6 alone, a, b, cc become 6,
        // 7, 5 and the winding is kept.
        while (side[static_cast<size_t>(c[k])] != loneSide)
            ++k;
        int a = c[k], b = c[(k + 1) % 3], cc = c[(k + 2) % 3];
        // Only the two edges at the lone corner are crossed; b and cc share a side, so their edge
        // has no entry.
        LineSplitInfo s1 = edgeOf(a, b), s2 = edgeOf(a, cc);
        Array<uint16_t>& loneIndices = loneSide < 0 ? negativeIndices : positiveIndices;
        Array<uint16_t>& pairIndices = loneSide < 0 ? positiveIndices : negativeIndices;
        auto loneNew = [loneSide](const LineSplitInfo& s) {
            return static_cast<uint16_t>(loneSide < 0 ? s.negativeIndex : s.positiveIndex);
        };
        auto pairNew = [loneSide](const LineSplitInfo& s) {
            return static_cast<uint16_t>(loneSide < 0 ? s.positiveIndex : s.negativeIndex);
        };
        loneIndices.Add(remapped(a));
        loneIndices.Add(loneNew(s1));
        loneIndices.Add(loneNew(s2));
        // The quad s1, b, cc, s2 is cut along the diagonal from s1 to cc, giving two triangles
        // with the source winding.
        pairIndices.Add(pairNew(s1));
        pairIndices.Add(remapped(b));
        pairIndices.Add(remapped(cc));
        pairIndices.Add(pairNew(s1));
        pairIndices.Add(remapped(cc));
        pairIndices.Add(pairNew(s2));
    }
    return true;
}
