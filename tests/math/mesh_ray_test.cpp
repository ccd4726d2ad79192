/*
 * Casts rays at a small hand-built mesh and checks which triangle answers and where. The fixture
 * packs two parallel quads into byte and index vectors, then points a Mesh and its Model at them,
 * so a test can alter one field and see how the ray functions react. Plain casts come first, then
 * broken meshes, a placed mesh and finally the stride and size queries that the casts depend on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "MathTestHelpers.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/math/Intersection.h"

namespace
{
// Two unit-square quads facing +z (seen from z > 0), at z = 0 and z = -2, in 32-byte vertices
// (position, normal, uv: vertex type 3).
struct MeshRayFixture
{
    // The mesh holds raw pointers into these two vectors, and mesh and model point at each other.
    // Build the fixture in place: a copy would still refer to the original's storage.
    std::vector<uint8_t> vertexBytes;
    std::vector<uint16_t> indices;
    Mesh mesh;
    Model model;

    MeshRayFixture()
    {
        const float quadZ[2] = {0.0f, -2.0f};
        for (float z : quadZ)
        {
            const Vector3 corners[4] = {{-1, -1, z}, {1, -1, z}, {1, 1, z}, {-1, 1, z}};
            for (const Vector3& c : corners)
            {
                float v[8] = {c.x, c.y, c.z, 0, 0, 1, 0, 0};
                const uint8_t* b = reinterpret_cast<const uint8_t*>(v);
                vertexBytes.insert(vertexBytes.end(), b, b + sizeof(v));
            }
        }
        // (C - A) x (B - A) must point toward +z: wind A, C, B clockwise seen from +z.
        for (uint16_t base : {uint16_t(0), uint16_t(4)})
        {
            // Each quad is cut along the corner 0 to corner 2 diagonal, giving 0,2,1 and 0,3,2,
            // then 4,6,5 and 4,7,6 for the far quad.
            const uint16_t tri[6] = {uint16_t(base + 0), uint16_t(base + 2), uint16_t(base + 1),
                                     uint16_t(base + 0), uint16_t(base + 3), uint16_t(base + 2)};
            indices.insert(indices.end(), tri, tri + 6);
        }
        // Take the pointers only after the last insert, because a growing vector may move its
        // storage.
        mesh.vertices = vertexBytes.data();
        mesh.indices = indices.data();
        mesh.vertexType = 3;
        mesh.vertexCount = 8;
        mesh.indexCount = static_cast<uint32_t>(indices.size());
        mesh.boundsMin = {-1, -1, -2};
        mesh.boundsMax = {1, 1, 0};
        mesh.boundsCentre = {0, 0, -1};
        mesh.model = &model;
        model.meshes = &mesh;
        model.meshCount = 1;
    }
};
} // namespace

TEST(MeshRay, NearestFrontFaceWins)
{
    MeshRayFixture f;
    ASSERT_EQ(GetVertexTypeStride(3), 32u);
    Vector3 hit;
    ASSERT_TRUE(RayMesh({0.25f, 0.5f, 5}, {0, 0, -1}, f.mesh, hit, false, 1.0f));
    EXPECT_VEC3_NEAR(hit, Vector3(0.25f, 0.5f, 0), 1e-6f);
    // From between the quads only the far one is ahead.
    ASSERT_TRUE(RayMesh({0.25f, 0.5f, -1}, {0, 0, -1}, f.mesh, hit, false, 1.0f));
    EXPECT_VEC3_NEAR(hit, Vector3(0.25f, 0.5f, -2), 1e-6f);
    EXPECT_FALSE(RayMesh({3, 0, 5}, {0, 0, -1}, f.mesh, hit, false, 1.0f)); // outside the bounds
    // This ray starts above the quad but runs parallel to it, staying at z = 5 while the bounds
    // end at z = 0.
    EXPECT_FALSE(RayMesh({0.9f, 0.9f, 5}, {1, 1, 0}, f.mesh, hit, false, 1.0f));
}

TEST(MeshRay, BackFacesNeedDoubleSided)
{
    MeshRayFixture f;
    Vector3 hit;
    EXPECT_FALSE(RayMesh({0.2f, 0.2f, -5}, {0, 0, 1}, f.mesh, hit, false, 1.0f));
    // Travelling toward +z, the ray meets the z = -2 quad first, after 3 units.
    ASSERT_TRUE(RayMesh({0.2f, 0.2f, -5}, {0, 0, 1}, f.mesh, hit, true, 1.0f));
    EXPECT_VEC3_NEAR(hit, Vector3(0.2f, 0.2f, -2), 1e-6f);
}

TEST(MeshRay, ScaleShrinksEachTriangleAboutItsCentroid)
{
    MeshRayFixture f;
    Vector3 hit;
    EXPECT_TRUE(RayMesh({0.9f, -0.8f, 5}, {0, 0, -1}, f.mesh, hit, false, 1.0f));
    // At scale 0.5 the lower triangle's corners move to (-1/3,-2/3), (2/3,1/3) and (2/3,-2/3), so
    // x = 0.9 now falls outside it.
    EXPECT_FALSE(RayMesh({0.9f, -0.8f, 5}, {0, 0, -1}, f.mesh, hit, false, 0.5f));
    // The centroid of triangle (-1,-1), (1,1), (1,-1) stays covered.
    EXPECT_TRUE(RayMesh({1.0f / 3, -1.0f / 3, 5}, {0, 0, -1}, f.mesh, hit, false, 0.5f));
}

TEST(MeshRay, UnusableMeshesMiss)
{
    Vector3 hit;
    // The point (0.2, 0.2) lies on the diagonal shared by both triangles of a quad, so the
    // expected hits below need points on an edge to count.
    const Vector3 o(0.2f, 0.2f, 5), d(0, 0, -1);
    {
        MeshRayFixture f;
        // The fixture leaves primitive and indexFormat at the Mesh defaults, which must therefore
        // describe something the ray test accepts.
        f.mesh.primitive = 5; // strip
        EXPECT_FALSE(RayMesh(o, d, f.mesh, hit, false, 1.0f));
    }
    {
        MeshRayFixture f;
        f.mesh.indexFormat = 0; // 8-bit indices
        EXPECT_FALSE(RayMesh(o, d, f.mesh, hit, false, 1.0f));
    }
    {
        MeshRayFixture f;
        f.mesh.indexFormat = 2; // any non-zero format is 16-bit
        EXPECT_TRUE(RayMesh(o, d, f.mesh, hit, false, 1.0f));
    }
    {
        MeshRayFixture f;
        f.mesh.vertexType = 7; // no layout
        EXPECT_FALSE(RayMesh(o, d, f.mesh, hit, false, 1.0f));
        f.mesh.vertexType = 200;
        EXPECT_FALSE(RayMesh(o, d, f.mesh, hit, false, 1.0f));
    }
    {
        MeshRayFixture f;
        f.mesh.vertices = nullptr; // source data gone and not restorable
        EXPECT_FALSE(RayMesh(o, d, f.mesh, hit, false, 1.0f));
        EXPECT_EQ(f.mesh.GetVertexData(), nullptr);
    }
    {
        // Writing elements in place keeps mesh.indices valid. The first six indices belong to the
        // quad at z = 0.
        MeshRayFixture f;
        // The front quad's indices point past the vertices: those triangles are skipped, the back quad is hit.
        for (int i = 0; i < 6; ++i)
            f.indices[i] = 60000;
        ASSERT_TRUE(RayMesh(o, d, f.mesh, hit, false, 1.0f));
        EXPECT_EQ(hit.z, -2.0f);
    }
}

TEST(MeshRay, TransformedMeshesAnswerInMeshSpace)
{
    MeshRayFixture f;
    // The rotation applies first, then the move: local (x, y, z) lands at (z + 10, y, -x), so
    // local (0.25, 0.5, 0) becomes (10, 0.5, -0.25).
    const Matrix place = Matrix::Multiply(MakeTranslationMatrix({10, 0, 0}), Matrix::MakeRotationY(MathHalfPi));
    // The front quad now faces +x at x = 10.
    Vector3 hit;
    ASSERT_TRUE(RayMeshTransformed({20, 0.5f, -0.25f}, {-1, 0, 0}, f.mesh, place, hit, false));
    EXPECT_VEC3_NEAR(hit, Vector3(0.25f, 0.5f, 0), 1e-5f);
    EXPECT_VEC3_NEAR(place.TransformPoint(hit), Vector3(10, 0.5f, -0.25f), 1e-5f);
    // A zero x scale flattens the mesh and leaves the matrix without an inverse, so no mesh-space
    // ray exists and a miss is expected.
    EXPECT_FALSE(RayMeshTransformed({20, 0.5f, -0.25f}, {-1, 0, 0}, f.mesh, Matrix::MakeScale(0, 1, 1), hit, false));
}

TEST(MeshRay, StrideTableCoversEveryLayout)
{
    EXPECT_EQ(GetVertexTypeStride(0), 12u);
    EXPECT_EQ(GetVertexTypeStride(22), 56u);
    EXPECT_EQ(GetVertexTypeStride(27), 64u);
    EXPECT_EQ(GetVertexTypeStride(33), 48u);
    EXPECT_EQ(GetVertexTypeStride(34), 0u);
    MeshRayFixture f;
    // Eight vertices of 32 bytes, and twelve indices of two bytes each.
    EXPECT_EQ(f.mesh.GetVertexByteSize(), 8u * 32u);
    EXPECT_EQ(f.mesh.GetIndexByteSize(), 24u);
    EXPECT_EQ(f.model.RestoreSourceData(), f.mesh.vertices);
}
