// Tunnel entrance volumes: which meshes are taken and which points lie inside.
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/TunnelEntrances.h"
#include "SDK/GameObjects/Weapon/ShotTunnels.h"
#include "SDK/Graphics/Model/Mesh.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A tetrahedron with corners at the origin and on the three axes, wound so every face normal points inward.
struct TunnelTetra
{
    std::vector<float> vertices;
    std::vector<uint16_t> indices = {0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2};
    uint32_t stride = 0;

    // The stride is in bytes and the array holds floats, so vertex v starts at float v * stride /
    // 4. Only its first three floats, the position, are filled; the rest of the layout stays zero.
    TunnelTetra()
    {
        stride = GetVertexTypeStride(kTunnelEntranceVertexType);
        const float corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        vertices.assign(4 * stride / sizeof(float), 0.0f);
        for (int v = 0; v < 4; ++v)
            for (int k = 0; k < 3; ++k)
                vertices[v * stride / sizeof(float) + k] = corners[v][k];
    }

    // The mesh points into this object's vectors and copies nothing, so the tetrahedron must
    // outlive it and the vectors must not be resized while it is in use.
    Mesh MakeMesh()
    {
        Mesh mesh;
        mesh.vertices = vertices.data();
        mesh.indices = indices.data();
        mesh.vertexCount = 4;
        mesh.indexCount = static_cast<uint32_t>(indices.size());
        mesh.vertexType = kTunnelEntranceVertexType;
        // This is the sphere around the unit cube: half its diagonal, sqrt(3) / 2 = 0.866. It
        // holds all four corners but is much larger than the solid, so a point can pass a sphere
        // test and still be outside.
        mesh.boundsCentre = Vector3(0.5f, 0.5f, 0.5f);
        mesh.boundsRadius = 0.8660254f;
        return mesh;
    }
};
} // namespace

TEST(TunnelEntrances, PointsInsideAPlacedVolume)
{
    TunnelTetra tetra;
    TunnelEntrances entrances;
    const Matrix moved = MakeTranslationMatrix(Vector3(10, 0, 0));
    ASSERT_GT(tetra.stride, 0u);
    ASSERT_TRUE(entrances.AddMesh(tetra.MakeMesh(), moved));
    ASSERT_EQ(entrances.GetCount(), 1);
    EXPECT_EQ(entrances.Get(0).points.size(), 4u);
    // In the mesh's own space, after taking 10 off x, a point is inside when no coordinate is
    // negative and their sum is at most 1. The second row gives 0.05 + 0.05 + 0.8 = 0.9, the third
    // 0.6 * 3 = 1.8.
    struct Row
    {
        Vector3 point;
        bool inside;
    } rows[] = {
        {{10.25f, 0.25f, 0.25f}, true},
        {{10.05f, 0.05f, 0.8f}, true},
        {{10.6f, 0.6f, 0.6f}, false},   // beyond the slanted face, still in the sphere
        {{10.25f, -0.1f, 0.25f}, false}, // below the floor
        {{0.25f, 0.25f, 0.25f}, false},  // where the mesh was before it was placed
    };
    for (const Row& row : rows)
        EXPECT_EQ(entrances.IsInside(row.point), row.inside)
            << row.point.x << " " << row.point.y << " " << row.point.z;
    entrances.Clear();
    EXPECT_EQ(entrances.GetCount(), 0);
    EXPECT_FALSE(entrances.IsInside(Vector3(10.25f, 0.25f, 0.25f)));
}

TEST(TunnelEntrances, OverlappingVolumesDoNotHideEachOther)
{
    // The volume added first does not contain the point, whose x is 0.1 - 0.3 = -0.2 in that
    // mesh's space. The second does, so a miss in one volume must not end the search.
    TunnelTetra tetra;
    TunnelEntrances entrances;
    ASSERT_TRUE(entrances.AddMesh(tetra.MakeMesh(), MakeTranslationMatrix(Vector3(0.3f, 0, 0))));
    ASSERT_TRUE(entrances.AddMesh(tetra.MakeMesh(), Matrix()));
    EXPECT_TRUE(entrances.IsInside(Vector3(0.1f, 0.1f, 0.1f))); // in both spheres, only in the second volume
}

TEST(TunnelEntrances, BrokenMeshesAreRefused)
{
    // Each row spoils one property and keeps the others usable, so a refusal can be traced to that
    // property. A count of 11 leaves two indices over after three triangles.
    struct Row
    {
        const char* name;
        uint32_t indexCount;
        uint16_t badIndex;
        uint16_t primitive;
        uint8_t indexFormat;
        uint8_t vertexType;
    } rows[] = {
        {"index count not a multiple of 3", 11, 0, MESH_PRIMITIVE_TRIANGLES, 1, kTunnelEntranceVertexType},
        {"index past the vertices", 12, 4, MESH_PRIMITIVE_TRIANGLES, 1, kTunnelEntranceVertexType},
        {"no triangles", 0, 0, MESH_PRIMITIVE_TRIANGLES, 1, kTunnelEntranceVertexType},
        {"a strip", 12, 0, 5, 1, kTunnelEntranceVertexType},
        {"8-bit indices", 12, 0, MESH_PRIMITIVE_TRIANGLES, 0, kTunnelEntranceVertexType},
        {"vertices of another layout", 12, 0, MESH_PRIMITIVE_TRIANGLES, 1, 2},
    };
    for (const Row& row : rows)
    {
        TunnelTetra tetra;
        // Zero means the indices stay as they are. The bad value 4 is the first one past the
        // vertices 0 to 3, and it sits in the second triangle, so the mesh must be refused even
        // though its first triangle is sound.
        if (row.badIndex)
            tetra.indices[5] = row.badIndex;
        Mesh mesh = tetra.MakeMesh();
        mesh.indexCount = row.indexCount;
        mesh.primitive = row.primitive;
        mesh.indexFormat = row.indexFormat;
        mesh.vertexType = row.vertexType;
        TunnelEntrances entrances;
        EXPECT_FALSE(entrances.AddMesh(mesh, Matrix())) << row.name;
        EXPECT_EQ(entrances.GetCount(), 0) << row.name;
    }
}

TEST(TunnelEntrances, ShotsAskTheCurrentMode)
{
    TunnelTetra tetra;
    auto* mode = new GameMode();
    // The current mode slot takes ownership, so the test never deletes the mode itself. The shot
    // query is static and gets no mode passed in; it sees the volumes added here only through this
    // slot.
    SetCurrentGameMode(mode);
    const Mesh mesh = tetra.MakeMesh();
    EXPECT_FALSE(mode->AddTunnelEntranceMesh(nullptr, Matrix()));
    ASSERT_TRUE(mode->AddTunnelEntranceMesh(&mesh, Matrix()));
    EXPECT_TRUE(ShotTunnels::IsInsideEntrance(Vector3(0.25f, 0.25f, 0.25f)));
    EXPECT_FALSE(ShotTunnels::IsInsideEntrance(Vector3(0.25f, -1.0f, 0.25f)));
    mode->ClearTunnelEntrances();
    EXPECT_FALSE(ShotTunnels::IsInsideEntrance(Vector3(0.25f, 0.25f, 0.25f)));
    SetCurrentGameMode(nullptr); // deletes the mode
    // With no current mode the query must answer false, not reach for the deleted one.
    EXPECT_FALSE(ShotTunnels::IsInsideEntrance(Vector3(0.25f, 0.25f, 0.25f)));
}
