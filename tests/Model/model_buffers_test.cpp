#include "ModelTestFixture.h"

using ModelBuffersTest = ModelFixture;

TEST_F(ModelBuffersTest, MeshesPackIntoRunsThatSixteenBitIndicesAddress)
{
    // Three type-3 meshes of 30000 vertices: the third would pass 65535 in the first run and starts a new one.
    std::vector<ShapeMesh> shapes(3);
    for (int s = 0; s < 3; ++s)
    {
        shapes[s].name = "m" + std::to_string(s);
        for (int v = 0; v < 30000; ++v)
            shapes[s].AddVertex(float(v), float(s), 0, 0, 1, 0, 0, 0);
        shapes[s].indices = {0, 1, 29999};
    }
    shapes[0].indices.push_back(2); // 4 indices
    shapes[1].indices.resize(5, 7); // odd: padded with one 0
    Model* m = CreateModelFromShapes(shapes);
    std::vector<uint8_t> v(m->vertexBytes), ix(m->indexBytes);
    ASSERT_TRUE(m->PackBuffers(v.data(), uint32_t(v.size()), ix.data(), uint32_t(ix.size()), true));
    EXPECT_EQ(m->meshes[0].vertexOffset, 0u);
    EXPECT_EQ(m->meshes[1].vertexOffset, 0u);
    EXPECT_EQ(m->meshes[1].baseVertex, 30000);
    EXPECT_EQ(m->meshes[2].vertexOffset, 60000u * 32);
    EXPECT_EQ(m->meshes[2].baseVertex, 0);
    EXPECT_EQ(m->meshes[1].indexOffset, 8u);
    EXPECT_EQ(m->meshes[2].indexOffset, 20u); // 5 indices + 1 pad after 8 bytes
    EXPECT_EQ(m->meshes[2].indexOffset % 4, 0u);
    uint16_t idx[10];
    std::memcpy(idx, ix.data(), 20);
    EXPECT_EQ(idx[2], 29999);
    EXPECT_EQ(idx[4], 30000);     // mesh 1's index 0 + base 30000
    EXPECT_EQ(idx[9], 0);         // the pad
    float p[3];
    std::memcpy(p, v.data() + (m->meshes[1].vertexOffset + (m->meshes[1].baseVertex + 5) * 32u), 12);
    EXPECT_EQ(p[0], 5.0f);
    EXPECT_EQ(p[1], 1.0f);
    EXPECT_FALSE(m->PackBuffers(v.data(), uint32_t(v.size()) - 4, ix.data(), uint32_t(ix.size()), true));
    delete m;
}

TEST_F(ModelBuffersTest, SkinnedMeshesKeepTheirIndicesAndPointAtTheirOwnVertices)
{
    Model* lead = CreateSkinnedColumnModel();
    // A static mesh in front so the skinned mesh does not start its region.
    Model* m = CreateModelFromShapes({MakeBoxShape("front", 1, 1, 1)});
    delete m;
    std::vector<uint8_t> v(lead->vertexBytes), ix(lead->indexBytes);
    ASSERT_TRUE(lead->PackBuffers(v.data(), uint32_t(v.size()), ix.data(), uint32_t(ix.size()), false));
    const Mesh& col = lead->meshes[0];
    EXPECT_EQ(col.vertexOffset, 0u);
    const uint32_t streamAt = static_cast<uint32_t>(lead->skins[0]->stream->offset);
    EXPECT_EQ(streamAt, col.vertexCount * 32u);
    EXPECT_EQ(0, std::memcmp(v.data() + streamAt, lead->skins[0]->stream->data, col.vertexCount * SKIN_STREAM_STRIDE));
    EXPECT_EQ(0, std::memcmp(ix.data(), col.indices, col.indexCount * 2));
    delete lead;
}
