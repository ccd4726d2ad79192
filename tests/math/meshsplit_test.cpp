/*
 * Cuts triangle meshes with a plane and checks the two halves, then exercises the hash table and
 * the edge key. Small builders make indexed meshes, Split runs the cut into fresh arrays, and
 * SignedVolume and BorderEdges measure what comes out. Random planes through the centre of
 * symmetric solids test the general properties, while hand-made triangles pin the exact vertex and
 * index order. The builders share vertices by index, which the border check needs to tell a closed
 * surface from an open one.
 */
#include "SDK/DataStructures/HashTable.h"
#include "SDK/utils/MeshSplit.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <utility>

namespace
{
struct SplitTestMesh
{
    Array<VertexPosNormalTex> vertices;
    Array<uint16_t> indices;

    // The normal is the direction from the origin and the texture coordinates are x and z. Both
    // coordinates are linear in position, so a vertex made on a cut edge must have u equal to its
    // x and v equal to its z.
    void Vertex(float x, float y, float z)
    {
        VertexPosNormalTex v;
        v.x = x, v.y = y, v.z = z;
        Vector3 n = Vector3(x, y, z).Normalized();
        v.nx = n.x, v.ny = n.y, v.nz = n.z;
        v.u = x, v.v = z;
        vertices.Add(v);
    }
    // Indices are narrowed to 16 bits, so a mesh built here must stay within 65536 vertices.
    void Triangle(int a, int b, int c)
    {
        indices.Add(static_cast<uint16_t>(a));
        indices.Add(static_cast<uint16_t>(b));
        indices.Add(static_cast<uint16_t>(c));
    }
};

// The cube [-1, 1]^3 with outward-facing triangles (counter-clockwise seen from outside).
SplitTestMesh SplitTestCube()
{
    SplitTestMesh m;
    // Each bit of i picks the sign of one axis: corner 5 (binary 101) is (1, -1, 1).
    for (int i = 0; i < 8; ++i)
        m.Vertex((i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f, (i & 4) ? 1.f : -1.f);
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& q : quads)
    {
        m.Triangle(q[0], q[1], q[2]);
        m.Triangle(q[0], q[2], q[3]);
    }
    return m;
}

// A centrally symmetric UV sphere.
SplitTestMesh SplitTestSphere(int rings, int segments)
{
    // Vertex 0 is the top pole, followed by rings - 1 rings and the bottom pole: 9 rings of 16
    // segments give 8 * 16 + 2 = 130 vertices. The segment count must be even, or a vertex has no
    // opposite partner and the sphere loses its central symmetry.
    SplitTestMesh m;
    m.Vertex(0, 1, 0);
    for (int r = 1; r < rings; ++r)
    {
        float phi = 3.14159265f * r / rings;
        for (int s = 0; s < segments; ++s)
        {
            float theta = 6.2831853f * s / segments;
            m.Vertex(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
        }
    }
    m.Vertex(0, -1, 0);
    int bottom = m.vertices.count - 1;
    // The modulo joins the last segment to the first without duplicate seam vertices: with 16
    // segments, at(2, 17) is 1 + 16 + 1 = 18.
    auto at = [segments](int r, int s) { return 1 + (r - 1) * segments + (s % segments); };
    for (int s = 0; s < segments; ++s)
        m.Triangle(0, at(1, s + 1), at(1, s));
    for (int r = 1; r < rings - 1; ++r)
        for (int s = 0; s < segments; ++s)
        {
            // The four corners of each band quad lie in one plane, so the choice of diagonal does
            // not disturb the symmetry of the solid.
            m.Triangle(at(r, s), at(r, s + 1), at(r + 1, s + 1));
            m.Triangle(at(r, s), at(r + 1, s + 1), at(r + 1, s));
        }
    for (int s = 0; s < segments; ++s)
        m.Triangle(bottom, at(rings - 1, s), at(rings - 1, s + 1));
    return m;
}

Vector3 SplitPos(const VertexPosNormalTex& v) { return Vector3(v.x, v.y, v.z); }

// Signed volume against the origin; equals the enclosed volume for a closed outward mesh, and for a half
// whose open border lies in a plane through the origin (the missing cap adds nothing).
double SignedVolume(const Array<VertexPosNormalTex>& v, const Array<uint16_t>& idx)
{
    double sum = 0;
    for (int i = 0; i + 2 < idx.count; i += 3)
    {
        Vector3 a = SplitPos(v[idx[i]]), b = SplitPos(v[idx[i + 1]]), c = SplitPos(v[idx[i + 2]]);
        // Each triangle adds the signed volume of the tetrahedron it forms with the origin. In the
        // cube every triangle has area 2 at distance 1, giving 2/3, and twelve of them give 8.
        sum += Vector3::Dot(a, Vector3::Cross(b, c)) / 6.0;
    }
    return sum;
}

// Directed edges used once without their reverse: the open border.
std::vector<std::pair<int, int>> BorderEdges(const Array<uint16_t>& idx)
{
    // Neighbouring triangles with the same winding run along their shared edge in opposite
    // directions. Triangles 0,1,2 and 0,2,3 contain both (2,0) and (0,2), which cancel and leave
    // four border edges. Edges are matched by index, so two vertices at the same position would
    // count as different.
    std::map<std::pair<int, int>, int> count;
    for (int i = 0; i + 2 < idx.count; i += 3)
        for (int k = 0; k < 3; ++k)
            ++count[{idx[i + k], idx[i + (k + 1) % 3]}];
    std::vector<std::pair<int, int>> border;
    for (auto& [edge, n] : count)
    {
        EXPECT_EQ(n, 1) << "an edge used twice in one direction";
        if (!count.count({edge.second, edge.first}))
            border.push_back(edge);
    }
    return border;
}

// The p arrays receive the side where dot(normal, position) is at least the plane distance, and
// the n arrays the other side.
struct SplitResult
{
    Array<VertexPosNormalTex> pv, nv;
    Array<uint16_t> pi, ni;
    bool ok = false;
};

SplitResult Split(const SplitTestMesh& m, Vector3 normal, float d)
{
    SplitResult r;
    SplitPlane plane;
    plane.normal = normal;
    plane.distance = d;
    r.ok = SplitMeshByPlane(m.vertices, m.indices, plane, r.pv, r.pi, r.nv, r.ni);
    return r;
}
}

TEST(MeshSplit, ClosedMeshesSplitIntoHalvesOfHalfTheVolume)
{
    std::mt19937 rng(3);
    std::normal_distribution<float> gauss;
    const SplitTestMesh meshes[] = {SplitTestCube(), SplitTestSphere(9, 16)};
    for (const SplitTestMesh& mesh : meshes)
    {
        // A positive volume confirms the outward winding, and the tolerances below scale with it.
        double whole = SignedVolume(mesh.vertices, mesh.indices);
        ASSERT_GT(whole, 0.0);
        for (int round = 0; round < 20; ++round)
        {
            // Normalised Gaussian triples spread directions evenly over the sphere, and the fixed
            // seed repeats the sequence on a given standard library.
            Vector3 n = Vector3(gauss(rng), gauss(rng), gauss(rng)).Normalized();
            SplitResult r = Split(mesh, n, 0.0f);
            ASSERT_TRUE(r.ok);
            double pos = SignedVolume(r.pv, r.pi), neg = SignedVolume(r.nv, r.ni);
            // Both meshes are symmetric about the origin, so any plane through it halves them.
            EXPECT_NEAR(pos, whole / 2, 1e-4 * whole);
            EXPECT_NEAR(neg, whole / 2, 1e-4 * whole);
            // The halves are open only along the cut, and their borders are the same loop reversed.
            std::vector<std::pair<Vector3, Vector3>> posBorder, negBorder;
            for (auto [a, b] : BorderEdges(r.pi))
            {
                EXPECT_NEAR(Vector3::Dot(n, SplitPos(r.pv[a])), 0.0f, 1e-5f);
                posBorder.push_back({SplitPos(r.pv[a]), SplitPos(r.pv[b])});
            }
            // The halves number their vertices independently, so borders are compared by position.
            // Negative edges are stored end first, which makes twins equal in the same direction.
            // The test below uses plain equality, so both halves need the same cut positions.
            for (auto [a, b] : BorderEdges(r.ni))
                negBorder.push_back({SplitPos(r.nv[b]), SplitPos(r.nv[a])});
            // An empty border would let the matching loop pass without checking anything.
            ASSERT_FALSE(posBorder.empty());
            ASSERT_EQ(posBorder.size(), negBorder.size());
            for (auto& e : posBorder)
            {
                bool matched = false;
                for (auto& f : negBorder)
                    matched = matched || (e.first == f.first && e.second == f.second);
                EXPECT_TRUE(matched) << "a border edge of one half has no twin in the other";
            }
        }
    }
}

TEST(MeshSplit, EdgeCasesOfOneTriangleAndSharedEdges)
{
    // Wholly on one side: unchanged, in order.
    SplitTestMesh cube = SplitTestCube();
    // The plane is x = -5, and every cube corner lies on its positive side.
    SplitResult whole = Split(cube, Vector3(1, 0, 0), -5.0f);
    ASSERT_TRUE(whole.ok);
    EXPECT_EQ(whole.pv.count, 8);
    EXPECT_EQ(whole.nv.count, 0);
    ASSERT_EQ(whole.pi.count, cube.indices.count);
    for (int i = 0; i < whole.pi.count; ++i)
        EXPECT_EQ(whole.pi[i], cube.indices[i]);

    // One negative corner: one negative triangle, two positive ones, two new vertices on both sides.
    SplitTestMesh tri;
    tri.Vertex(-1, 0, 0);
    tri.Vertex(1, 0, 0);
    tri.Vertex(1, 0, 2);
    tri.Triangle(0, 1, 2);
    // The plane x = 0 halves the edges 0-1 and 0-2, at (0,0,0) and (0,0,1). In each half the kept
    // corners come first and the new vertices follow.
    SplitResult r = Split(tri, Vector3(1, 0, 0), 0.0f);
    EXPECT_EQ(r.nv.count, 3);
    EXPECT_EQ(r.pv.count, 4);
    EXPECT_EQ(r.ni.count, 3);
    EXPECT_EQ(r.pi.count, 6);
    EXPECT_EQ(SplitPos(r.nv[1]), Vector3(0, 0, 0));
    EXPECT_EQ(SplitPos(r.pv[2]), Vector3(0, 0, 0));
    EXPECT_EQ(SplitPos(r.nv[2]), Vector3(0, 0, 1));
    EXPECT_NEAR(r.nv[2].u, 0.0f, 1e-6f) << "texture coordinates follow the edge";
    EXPECT_NEAR(r.nv[2].v, 1.0f, 1e-6f);
    // The blend of the two end normals is only about 0.53 long here, so a unit result shows that
    // it was normalised again.
    EXPECT_NEAR(Vector3(r.nv[2].nx, r.nv[2].ny, r.nv[2].nz).Length(), 1.0f, 1e-4f);
    // The positive part is the quad between the cut and corners 1 and 2, split into two triangles
    // that keep the original winding.
    const uint16_t negExpected[] = {0, 1, 2}, posExpected[] = {2, 0, 1, 2, 1, 3};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(r.ni[i], negExpected[i]);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(r.pi[i], posExpected[i]);

    // Two triangles sharing a crossed edge share its new vertex.
    SplitTestMesh quad;
    quad.Vertex(-1, 0, 0);
    quad.Vertex(1, 0, 0);
    quad.Vertex(1, 0, 1);
    quad.Vertex(-1, 0, 1);
    quad.Triangle(0, 1, 2);
    quad.Triangle(0, 2, 3);
    SplitResult q = Split(quad, Vector3(1, 0, 0), 0.0f);
    // Each side keeps two corners. If the diagonal's cut vertex were not shared, the count would
    // be 2 + 4.
    EXPECT_EQ(q.pv.count, 2 + 3) << "three crossed edges: bottom, diagonal, top";
    EXPECT_EQ(q.nv.count, 2 + 3);

    // A corner exactly on the plane (+0) counts as positive: not cut.
    SplitTestMesh touching;
    touching.Vertex(0, 0, 0);
    touching.Vertex(1, 0, 0);
    touching.Vertex(1, 0, 1);
    touching.Triangle(0, 1, 2);
    SplitResult t = Split(touching, Vector3(1, 0, 0), 0.0f);
    EXPECT_EQ(t.pv.count, 3);
    EXPECT_EQ(t.pi.count, 3);
    EXPECT_EQ(t.nv.count, 0);
}

TEST(MeshSplit, BadIndicesAreRefused)
{
    SplitTestMesh m;
    m.Vertex(0, 0, 0);
    // Indices 1 and 2 point past the single vertex. The split must report failure and leave all
    // four outputs empty.
    m.Triangle(0, 1, 2);
    SplitResult r = Split(m, Vector3(1, 0, 0), 0.0f);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.pv.count + r.nv.count + r.pi.count + r.ni.count, 0);
}

namespace
{
struct HashTestKey
{
    int key = 0;
    int value = 0;
};
struct HashTestEqual
{
    // Equality ignores value, so a probe such as {k, 0} finds the stored entry with its real
    // value.
    bool operator()(const HashTestKey& a, const HashTestKey& b) const { return a.key == b.key; }
};
struct HashTestHash
{
    // Keys up to 14 hash below zero (14 gives -2), so the table has to map negative hashes to a
    // valid bucket.
    int operator()(const HashTestKey& k) const { return k.key * 7 - 100; } // negative for small keys
};
}

TEST(HashTable, ChainsCollisionsAndRefusesDuplicates)
{
    HashTable<HashTestKey, HashTestEqual, HashTestHash> table;
    EXPECT_EQ(table.GetBucketCount(), 20);
    // With 200 keys against 20 starting buckets, lookups must cope with entries that share a
    // bucket.
    for (int k = 0; k < 200; ++k)
        EXPECT_TRUE(table.Insert({k, k * 10}));
    // The refused insert must also leave the stored entry alone: the loop below still expects 50
    // for key 5.
    EXPECT_FALSE(table.Insert({5, 1}));
    for (int k = 0; k < 200; ++k)
    {
        HashTestKey* found = table.Find({k, 0});
        ASSERT_NE(found, nullptr) << k;
        EXPECT_EQ(found->value, k * 10);
    }
    EXPECT_EQ(table.Find({500, 0}), nullptr);
    EXPECT_EQ(table.GetEntryCount(), 200);

    // An edge is the same key in either direction. Keys that compare equal must hash equal, or a
    // lookup would search the wrong bucket.
    LineSplitInfoCompare same;
    LineSplitInfo ab, ba;
    ab.first = 3, ab.second = 9, ba.first = 9, ba.second = 3;
    EXPECT_TRUE(same(ab, ba));
    EXPECT_EQ(LineSplitInfoHash()(ab), LineSplitInfoHash()(ba));
}
