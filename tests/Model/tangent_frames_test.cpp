// Tangent frames of the two tangent-carrying vertex types, built from each triangle's texture mapping when
// the vertices are prepared: the tangent follows the direction in which u grows, the fourth component
// says whether v grows along normal x tangent (+1) or against it (-1), and triangles that give no
// direction take a tangent perpendicular to the normal.
#include "ModelTestFixture.h"

#include <cmath>
#include <cstring>

#include "SDK/Graphics/VertexBufferType.h"

namespace
{
struct TangentCase
{
    const char* what;
    float positions[3][3];
    float uvs[3][2];
    float tangent[4]; // expected x, y, z and handedness
};

// Every vertex has the normal +z; most cases use the triangle (0,0,0), (1,0,0), (0,1,0).
const TangentCase kTangentCases[] = {
    {"u along x", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0}, {1, 0}, {0, 1}}, {1, 0, 0, 1}},
    {"u mirrored", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0}, {-1, 0}, {0, 1}}, {-1, 0, 0, -1}},
    // u grows along y and v along x: (n x t) . b = ((0,0,1) x (0,1,0)) . (1,0,0) = -1.
    {"u along y", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0}, {0, 1}, {1, 0}}, {0, 1, 0, -1}},
    // The fallback: the x axis of the half turn that takes the forward axis (0,0,-1) onto the normal (0,0,1).
    {"no area in texture space", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}},
     {-1, 0, 0, 1}},
    {"no area in space", {{1, 1, 0}, {1, 1, 0}, {1, 1, 0}}, {{0, 0}, {1, 0}, {0, 1}}, {-1, 0, 0, 1}},
    // Coordinates whose squares overflow a float still give a unit tangent.
    {"huge coordinates", {{0, 0, 0}, {1e20f, 0, 0}, {0, 1e20f, 0}}, {{0, 0}, {1, 0}, {0, 1}}, {1, 0, 0, 1}},
    // A mapping whose determinant's reciprocal overflows gives no direction: the fallback, never NaN.
    {"nearly singular mapping", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0}, {1e-21f, 0}, {0, 1e-21f}}, {-1, 0, 0, 1}},
};

Model* TangentTestModel(uint8_t vertexType, const TangentCase& c)
{
    const VertexBufferType type = static_cast<VertexBufferType>(vertexType);
    const uint32_t stride = GetVertexTypeStride(vertexType);
    const int32_t normalAt = GetVertexAttributeOffset(type, ATTR_NOR);
    const int32_t uvAt = GetVertexAttributeOffset(type, ATTR_UV0);
    Model* m = new Model();
    m->AllocateMeshes(1);
    Mesh& mesh = m->meshes[0];
    mesh.vertexType = vertexType;
    mesh.vertexCount = 3;
    mesh.indexCount = 3;
    uint8_t* bytes = new uint8_t[3 * stride];
    std::memset(bytes, 0, 3 * stride);
    for (int v = 0; v < 3; ++v)
    {
        const float normal[3] = {0, 0, 1};
        std::memcpy(bytes + v * stride, c.positions[v], 12);
        std::memcpy(bytes + v * stride + normalAt, normal, 12);
        std::memcpy(bytes + v * stride + uvAt, c.uvs[v], 8);
    }
    mesh.vertices = bytes;
    mesh.indices = new uint16_t[3]{0, 1, 2};
    return m;
}
} // namespace

using TangentFrameTest = ModelFixture;

TEST_F(TangentFrameTest, TangentsFollowTheTextureMappingOfBothTangentTypes)
{
    for (const uint8_t type : {uint8_t(22), uint8_t(27)})
        for (const TangentCase& c : kTangentCases)
        {
            SCOPED_TRACE(testing::Message() << "type " << int(type) << ": " << c.what);
            Model* m = TangentTestModel(type, c);
            m->PrepareVertices();
            const uint32_t stride = GetVertexTypeStride(type);
            const int32_t tangentAt = GetVertexAttributeOffset(static_cast<VertexBufferType>(type), ATTR_TAN);
            const int32_t uvAt = GetVertexAttributeOffset(static_cast<VertexBufferType>(type), ATTR_UV0);
            const uint8_t* bytes = static_cast<const uint8_t*>(m->meshes[0].vertices);
            for (int v = 0; v < 3; ++v)
            {
                float t[4], uv[2];
                std::memcpy(t, bytes + v * stride + tangentAt, 16);
                std::memcpy(uv, bytes + v * stride + uvAt, 8);
                for (int k = 0; k < 4; ++k)
                    EXPECT_NEAR(t[k], c.tangent[k], 1e-5f) << "vertex " << v << " component " << k;
                // The texture coordinates are read, never written over.
                EXPECT_EQ(uv[0], c.uvs[v][0]);
                EXPECT_EQ(uv[1], c.uvs[v][1]);
            }
            delete m;
        }
}
