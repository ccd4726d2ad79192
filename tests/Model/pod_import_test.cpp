/*
 * Builds POD scenes in memory, writes them out as files and loads them back as models, checking
 * nodes, matrices, geometry, materials and animation. Most file tests start from one shared
 * tank-like scene and change it before writing, so the expected numbers follow from its few
 * translations. The model's vertex pointers lead into the scene it keeps, which is why releasing
 * and restoring the source data is checked along with them. Tangents and the choice of vertex type
 * are also tested directly on meshes. The load scale is global, so a test that changes it has to
 * set it back to 1.
 */
#include "ModelTestFixture.h"
#include "SDK/Graphics/Model/PodScene.h"

#include <cstring>

namespace
{
// The matrix is relative to the parent, and its 16 floats make a track of one frame. A parent of
// -1 makes a root.
PodNode PodTestNode(const char* name, int idx, int parent, const Matrix& local)
{
    PodNode n;
    n.name = name;
    n.idx = idx;
    n.idxParent = parent;
    n.matrix.assign(local.m, local.m + 16);
    return n;
}

// Nodes: "hull" (mesh 0, at (1,0,0)), "turret" (mesh 1, child of hull at (0,2,0)), "col_body" (mesh 0
// again), then "slot_gun" (plain, child of turret, position (0,0,3)).
PodScene PodTestScene()
{
    PodScene s;
    // A box of size 2 reaches from -1 to 1 on each axis; the bounds checked later rest on this.
    s.meshes.push_back(MakePodMeshFromShape(MakeBoxShape("b", 2, 2, 2)));
    s.meshes.push_back(MakePodMeshFromShape(MakeCylinderShape("c", 0.5f, 0.5f, 1, 6)));
    // Mesh nodes come first in the list: nodes 0 to 2 refer to a mesh through idx, and whatever
    // follows is plain.
    s.numMeshNode = 3;
    s.nodes.push_back(PodTestNode("hull", 0, -1, MakeTranslationMatrix(Vector3{1, 0, 0})));
    s.nodes.push_back(PodTestNode("turret", 1, 0, MakeTranslationMatrix(Vector3{0, 2, 0})));
    s.nodes.push_back(PodTestNode("col_body", 0, -1, Matrix::Identity));
    PodNode plain;
    plain.name = "slot_gun";
    plain.idxParent = 1;
    // This node has no matrix, so its place comes from the position alone.
    plain.position = {0, 0, 3};
    s.nodes.push_back(plain);
    // Two entries with one file name: the materials use different indices, and the import still
    // has to merge them.
    s.textures = {"hull.tga", "hull.tga"};
    s.materials.push_back(PodMaterial{"m0", 0, -1});
    s.materials.push_back(PodMaterial{"m1", 1, -1});
    s.nodes[0].idxMaterial = 0;
    s.nodes[1].idxMaterial = 1;
    return s;
}

std::vector<uint8_t> PodTestBytes(const PodScene& s)
{
    std::vector<uint8_t> out;
    WritePodScene(s, out);
    return out;
}
} // namespace

using PodImportTest = ModelFixture;

TEST_F(PodImportTest, WrittenScenesImportWithNodesMeshesAndMatrices)
{
    WriteBytes("data/models/tank/t.POD", PodTestBytes(PodTestScene()));
    Model* m = LoadModel("data/models/tank/t.POD");
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->meshCount, 4u);
    const char* names[4] = {"hull", "turret", "col_body", "slot_gun"};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(m->meshes[i].name, names[i]);
    EXPECT_EQ(m->meshes[0].transform.GetTranslation(), (Vector3{1, 0, 0}));
    // The parent's translation is added: (1,0,0) + (0,2,0). The gun below adds (0,0,3) to that.
    EXPECT_EQ(m->meshes[1].transform.GetTranslation(), (Vector3{1, 2, 0}));
    EXPECT_EQ(m->meshes[1].localTransform.GetTranslation(), (Vector3{0, 2, 0}));
    EXPECT_EQ(m->meshes[3].transform.GetTranslation(), (Vector3{1, 2, 3}));
    // Geometry points into the scene's blocks.
    EXPECT_EQ(m->meshes[0].vertexType, 3);
    // Six faces with four corners each give 24 vertices, and two triangles per face give 36
    // indices.
    EXPECT_EQ(m->meshes[0].vertexCount, 24u);
    EXPECT_EQ(m->meshes[0].indexCount, 36u);
    // The pointer is shared, not a copy, so it is valid only as long as the scene keeps this
    // block.
    EXPECT_EQ(m->meshes[0].vertices, m->podScene->meshes[0].interleaved.data());
    EXPECT_EQ(m->meshes[3].vertexCount, 0u);
    EXPECT_EQ(m->meshes[3].vertices, nullptr);
    // Hidden auxiliary meshes and the tree.
    EXPECT_EQ(m->meshes[0].hidden, 0);
    // col_body uses the same mesh as the visible hull, so hiding belongs to the node and not to
    // the geometry.
    EXPECT_EQ(m->meshes[2].hidden, 1);
    EXPECT_EQ(m->meshes[3].hidden, 1);
    EXPECT_EQ(m->meshes[1].parent, &m->meshes[0]);
    EXPECT_EQ(m->meshes[3].parent, &m->meshes[1]);
    // The roots are hull and col_body.
    EXPECT_EQ(m->rootMeshes.Length(), 2);
    EXPECT_TRUE(m->meshes[3].IsDescendantOf(&m->meshes[0]));
    // Both materials name the same texture: one shared path and material.
    ASSERT_NE(m->meshes[0].material, nullptr);
    EXPECT_EQ(m->meshes[0].material, m->meshes[1].material);
    // The path leads to the common textures folder, although the model lies in a folder of its
    // own.
    EXPECT_STREQ(m->meshes[0].material->texturePath, "data/models/textures/hull.tga");
    EXPECT_EQ(m->meshes[2].material, m->meshes[3].material); // both the default copy
    EXPECT_EQ(m->keepPodScene, 0);
    // The hull sits at x 1 and reaches 1 further, which gives 2. In y the turret decides, from 2
    // up to 3.
    EXPECT_NEAR(m->boundsMax.x, 2.0f, 1e-5f);
    EXPECT_NEAR(m->boundsMax.y, 3.0f, 1e-5f);
    ASSERT_EQ(m->animations.Length(), 1);
    EXPECT_STREQ(m->animations[0]->name, "idle");

    // Static scenes are dropped with the source data and read again on demand.
    m->ReleaseSourceData();
    EXPECT_EQ(m->podScene, nullptr);
    EXPECT_EQ(m->meshes[0].vertices, nullptr);
    // This reads the file again, so the file must still be there, and it points the meshes into
    // the new scene's blocks.
    ASSERT_NE(m->RestoreSourceData(), nullptr);
    ASSERT_NE(m->podScene, nullptr);
    EXPECT_EQ(m->meshes[1].vertices, m->podScene->meshes[1].interleaved.data());
    Matrix world;
    m->meshes[3].GetModelMatrix(world);
    EXPECT_EQ(world.GetTranslation(), (Vector3{1, 2, 3}));
}

TEST_F(PodImportTest, TangentMeshesLoadAsTheTangentLayout)
{
    PodScene s;
    AddPodMeshNode(s, MakeBoxShape("box", 2, 1, 3), true);
    WriteBytes("data/models/tangent.POD", PodTestBytes(s));
    Model* m = LoadModel("data/models/tangent.POD");
    ASSERT_NE(m, nullptr);
    const Mesh& mesh = m->meshes[0];
    // Type 22 is 14 floats: position at 0, normal at 3, tangent at 6, its sign at 9 and uv at 12.
    // That makes 56 bytes.
    ASSERT_EQ(mesh.vertexType, 22) << "the layout the mesh indexer takes";
    ASSERT_EQ(GetVertexTypeStride(22), 56u);
    const ShapeMesh shape = MakeBoxShape("box", 2, 1, 3);
    for (uint32_t k = 0; k < mesh.vertexCount; ++k)
    {
        float v[14];
        // Copied out because the vertices are a block of bytes; the floats are then read without
        // relying on its alignment.
        std::memcpy(v, static_cast<const uint8_t*>(mesh.vertices) + k * 56, sizeof(v));
        const Vector3 n(v[3], v[4], v[5]), t(v[6], v[7], v[8]);
        EXPECT_NEAR(t.Length(), 1.0f, 1e-4f) << k;
        EXPECT_NEAR(Vector3::Dot(n, t), 0.0f, 1e-4f) << k;
        EXPECT_TRUE(v[9] == 1.0f || v[9] == -1.0f) << k;
        // Position, normal and uv stay the shape's, uv where the layout reads it.
        for (int c : {0, 1, 2, 3, 4, 5})
            EXPECT_EQ(v[c], shape.vertices[k * 8 + c]) << k;
        EXPECT_EQ(v[12], shape.vertices[k * 8 + 6]) << k;
        EXPECT_EQ(v[13], shape.vertices[k * 8 + 7]) << k;
    }
}

// A flat quad facing +y whose uv runs along given directions: the tangent follows u, and its handedness
// flips when v runs the other way round the normal.
TEST(PodTangents, TheTangentFollowsUAndTheSignFollowsV)
{
    struct Case
    {
        const char* name;
        Vector3 uDir, vDir;
        float sign;
    };
    // The sign tells whether v runs along normal x u. With the normal (0,1,0) and u along x that
    // product is (0,0,-1), so v along +z gives -1 and v along -z gives 1.
    const Case cases[] = {
        {"u along x, v along z", {1, 0, 0}, {0, 0, 1}, -1.0f},
        {"u along x, v mirrored", {1, 0, 0}, {0, 0, -1}, 1.0f},
        {"u along z, v along x", {0, 0, 1}, {1, 0, 0}, 1.0f},
        {"u against x, v along z", {-1, 0, 0}, {0, 0, 1}, 1.0f},
    };
    for (const Case& c : cases)
    {
        ShapeMesh quad;
        quad.name = "quad";
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto& uv : corners)
        {
            // The quad is two units wide, so corner (1,1) of the first case lies at (2,0,2). A
            // tangent that was not normalised would show up as length 2.
            const Vector3 p = c.uDir * (2.0f * uv[0]) + c.vDir * (2.0f * uv[1]);
            quad.AddVertex(p.x, p.y, p.z, 0, 1, 0, uv[0], uv[1]);
        }
        quad.indices = {0, 1, 2, 0, 2, 3};
        const PodMesh m = MakePodMeshWithTangents(quad);
        // Stops the test here, because the copies below would run past a shorter block.
        ASSERT_EQ(m.interleaved.size(), 4u * 56u) << c.name;
        for (uint32_t k = 0; k < 4; ++k)
        {
            float v[14];
            std::memcpy(v, m.interleaved.data() + k * 56, sizeof(v));
            EXPECT_NEAR(v[6], c.uDir.x, 1e-5f) << c.name << " vertex " << k;
            EXPECT_NEAR(v[7], c.uDir.y, 1e-5f) << c.name << " vertex " << k;
            EXPECT_NEAR(v[8], c.uDir.z, 1e-5f) << c.name << " vertex " << k;
            EXPECT_EQ(v[9], c.sign) << c.name << " vertex " << k;
        }
    }
}

TEST_F(PodImportTest, MatrixTracksFollowTheFrameAndScaleWithTheLoadScale)
{
    PodScene s = PodTestScene();
    s.numFrame = 3;
    s.nodes[0].animFlags = POD_ANIM_MATRIX;
    // The single matrix has to go first: the track holds 16 floats per frame one after another, 48
    // for three frames.
    s.nodes[0].matrix.clear();
    for (int f = 0; f < 3; ++f)
    {
        const Matrix t = MakeTranslationMatrix(Vector3{float(f), 0, 0});
        s.nodes[0].matrix.insert(s.nodes[0].matrix.end(), t.m, t.m + 16);
    }
    WriteBytes("data/models/anim.POD", PodTestBytes(s));
    Model* m = LoadModel("data/models/anim.POD");
    ASSERT_NE(m, nullptr);
    // The scene has to stay, since SetPodFrame takes the matrices from its tracks.
    EXPECT_EQ(m->keepPodScene, 1);
    Matrix w;
    m->SetPodFrame(2.0f);
    m->meshes[1].GetModelMatrix(w);
    // The turret has no track of its own; it gets x = 2 from the hull and keeps its own y = 2.
    EXPECT_EQ(w.GetTranslation(), (Vector3{2, 2, 0}));
    // Stepping back must give the frame's own place, x = 1, and not add to the previous frame.
    m->SetPodFrame(1.0f);
    m->meshes[0].GetModelMatrix(w);
    EXPECT_EQ(w.GetTranslation(), (Vector3{1, 0, 0}));
    // Animated scenes are kept without their data, and refilled from the file.
    m->ReleaseSourceData();
    ASSERT_NE(m->podScene, nullptr);
    EXPECT_TRUE(m->podScene->meshes[0].interleaved.empty());
    ASSERT_NE(m->RestoreSourceData(), nullptr);
    EXPECT_EQ(m->meshes[0].vertices, m->podScene->meshes[0].interleaved.data());

    // Scale 2: another cache entry with doubled translations and positions.
    SetModelLoadScale(2.0f);
    Model* big = LoadModel("data/models/anim.POD");
    ASSERT_NE(big, nullptr);
    EXPECT_NE(big, m);
    EXPECT_EQ(FindLoadedModel("data/models/anim.POD", false), big);
    big->SetPodFrame(2.0f);
    big->meshes[1].GetModelMatrix(w);
    // Both the track and the turret's offset are doubled: (2,2,0) becomes (4,4,0).
    EXPECT_EQ(w.GetTranslation(), (Vector3{4, 4, 0}));
    EXPECT_NEAR(big->meshes[0].boundsMax.x, 2.0f, 1e-6f);
    SetModelLoadScale(1.0f);
    EXPECT_EQ(FindLoadedModel("data/models/anim.POD", false), m);
}

TEST_F(PodImportTest, VertexTypeFollowsTheStreams)
{
    struct Case
    {
        uint32_t uv;
        bool n, tb, c;
        uint8_t type;
    };
    // The exact set of streams decides. Two uv sets with normals give 21, and adding colours makes
    // that 6. Sets without a layout, such as normals alone or three uv sets, are unsupported
    // rather than cut down to a nearby type.
    const Case cases[] = {
        {1, true, true, false, 22}, {2, true, true, true, 27}, {0, false, false, false, 0},
        {0, true, false, false, VERTEX_TYPE_UNSUPPORTED},      {2, false, false, false, 2},
        {0, false, false, true, 1}, {1, true, false, false, 3}, {1, false, false, true, 4},
        {1, true, false, true, 5},  {2, true, false, true, 6},  {2, true, false, false, 21},
        {3, true, false, false, VERTEX_TYPE_UNSUPPORTED},
    };
    for (const Case& c : cases)
    {
        PodMesh m;
        // Only component counts are filled in, no data. A count of 0 means the stream is absent.
        m.uvw.resize(c.uv);
        for (PodData& d : m.uvw)
            d.n = 2;
        m.normals.n = c.n ? 3 : 0;
        m.tangents.n = m.binormals.n = c.tb ? 3 : 0;
        m.colours.n = c.c ? 1 : 0;
        EXPECT_EQ(SelectPodVertexType(m), c.type) << c.uv << c.n << c.tb << c.c;
    }
}

TEST_F(PodImportTest, InconsistentFilesAreRefusedAndNotCached)
{
    const std::vector<uint8_t> good = PodTestBytes(PodTestScene());
    PodScene probe;
    // The whole file must be readable first, so that the failures below come from the cut and
    // nothing else. Each shorter length is then refused, from 0 bytes to one short.
    ASSERT_TRUE(probe.ReadFromMemory(good.data(), good.size()));
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(probe.ReadFromMemory(good.data(), n)) << n;

    struct Case
    {
        const char* what;
        void (*spoil)(PodScene&);
    };
    // The bad indices lie just past a limit or deep in a chain. Mesh index 2 is the first beyond
    // two meshes, and five mesh nodes are one more than the four nodes. In the chain the first
    // link (0 to 3) is valid and the second is not, so each step needs its own check. The loop
    // runs 0, 1, 0 and would never reach a root.
    const Case cases[] = {
        {"parent out of range", [](PodScene& s) { s.nodes[1].idxParent = 9; }},
        {"chain through a bad parent", [](PodScene& s) { s.nodes[0].idxParent = 3; s.nodes[3].idxParent = 70000; }},
        {"parent loop", [](PodScene& s) { s.nodes[0].idxParent = 1; }},
        {"mesh index out of range", [](PodScene& s) { s.nodes[2].idx = 2; }},
        {"more mesh nodes than nodes", [](PodScene& s) { s.numMeshNode = 5; }},
        {"face beyond the vertices", [](PodScene& s) { s.meshes[0].faces.data[0] = 200; }},
        {"faces shorter than the count", [](PodScene& s) { s.meshes[0].numFaces += 1; }},
        {"stream past the block", [](PodScene& s) { s.meshes[1].uvw[0].offset = 28; }},
        {"strip mesh with positions past the block", [](PodScene& s) {
             s.meshes[0].numStrips = 1;
             // Three floats from byte 28 end at 40, past the 32-byte vertex, so the last vertex
             // would be read beyond the block.
             s.meshes[0].vertex.offset = 28;
         }},
        {"stride below the element", [](PodScene& s) { s.meshes[1].normals.stride = 8; }},
        {"animated track too short", [](PodScene& s) {
             // Four frames need 64 floats, and the hull has 16. In the next case the second
             // frame's index 16 starts right after those 16.
             s.numFrame = 4;
             s.nodes[0].animFlags = POD_ANIM_MATRIX;
         }},
        {"matrix index past the matrices", [](PodScene& s) { s.nodes[0].matrixIdx = {0, 16}; s.numFrame = 2; s.nodes[0].animFlags = POD_ANIM_MATRIX; }},
    };
    for (const Case& c : cases)
    {
        PodScene s = PodTestScene();
        c.spoil(s);
        // The same path serves each case, so a refused model left in the registry would be found
        // by the next load.
        WriteBytes("data/models/bad.POD", PodTestBytes(s));
        EXPECT_EQ(LoadModel("data/models/bad.POD"), nullptr) << c.what;
        EXPECT_EQ(Model::ManagedCount(), 0) << c.what;
    }

    // A stream laid out unlike the type's layout is not read in place: the mesh is not drawn.
    PodScene odd = PodTestScene();
    std::swap(odd.meshes[0].normals.offset, odd.meshes[0].uvw[0].offset);
    // Uv at 12 takes 8 bytes and the normal at 20 takes 12, which still fills the 32 bytes
    // exactly. The file is consistent and loads, but type 3 expects the normal at 12 and uv at 24.
    odd.meshes[0].uvw[0].offset = 12;
    odd.meshes[0].normals.offset = 20;
    WriteBytes("data/models/odd.POD", PodTestBytes(odd));
    Model* m = LoadModel("data/models/odd.POD");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->meshes[0].vertexType, VERTEX_TYPE_UNSUPPORTED);
    EXPECT_EQ(m->meshes[0].vertices, nullptr);
    EXPECT_EQ(m->meshes[0].hidden, 1);
}
