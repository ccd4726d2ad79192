// Environment geometry: vertex conversion, sub-mesh building and packing into shared buffers, part routing,
// mesh definitions by name tags, model assembly and registration, and the sway masks.
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelShapes.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/GroundAssets/EnvObjects/EnvInstancing.h"
#include "SDK/GroundAssets/EnvObjects/EnvMeshDef.h"
#include "SDK/GroundAssets/EnvObjects/EnvModelPart.h"
#include "SDK/GroundAssets/EnvObjects/EnvSubMesh.h"
#include "SDK/GroundAssets/EnvObjects/EnvVertex.h"
#include "SDK/GroundAssets/EnvPropsLayer.h"
#include "SDK/utils/Debug.h"
#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Checks the path from source meshes to drawable parts in small steps, mostly on hand-made data:
// reading and converting vertices, merging them into sub-meshes, appending those to shared
// buffers, filing meshes by name, and assembling and registering whole models. The fixture
// collects the engine's failed asserts through this pointer, so a test can require that a refusal
// was reported as well as returned. Definitions and distance caps are global state, which TearDown
// resets so that no test sees another's leftovers.
std::vector<std::string>* s_reports = nullptr;
// Keeps the text up to the first blank line, the part that names the expression; a text without
// one is kept whole.
int RecordReport(const char* text, const char*)
{
    if (s_reports)
        s_reports->push_back(std::string(text).substr(0, std::string(text).find("\n\n")));
    return ASSERT_ANSWER_CONTINUE;
}

class EnvGeometry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The list is in place before the override that writes to it, and TearDown removes them in
        // the opposite order.
        s_reports = &reports;
        SetAssertAnswerOverride(&RecordReport);
    }
    void TearDown() override
    {
        SetAssertAnswerOverride(nullptr);
        s_reports = nullptr;
        GetEnvMeshDefs().DeleteAll();
        ResetEnvDistanceCaps();
    }
    // Compares the whole line, not a part of it, so the text must match the asserted expression
    // character for character.
    bool Reported(const char* text) const
    {
        for (const std::string& r : reports)
            if (r == std::string("Expression: ") + text)
                return true;
        return false;
    }
    // A model of named shapes; kept for the test's length.
    Model* MakeModel(const std::vector<ShapeMesh>& shapes, const char* fileName = nullptr)
    {
        Model* model = CreateModelFromShapes(shapes);
        if (fileName)
            model->SetFileName(fileName);
        // The fixture owns the model from here on; mesh pointers taken from it stay good until the
        // test object is destroyed.
        models.emplace_back(model);
        return model;
    }
    static ShapeMesh Box(const char* name, const char* texture, float size = 1.0f)
    {
        ShapeMesh s = MakeBoxShape(name, size, size, size);
        s.texture = texture ? texture : "";
        return s;
    }
    // A lone mesh of layout 3 over caller-owned arrays.
    static Mesh LayoutMesh(std::vector<VertexPosNormalTex>& vertices, std::vector<uint16_t>& indices, uint8_t type = 3)
    {
        Mesh mesh;
        mesh.vertexType = type;
        mesh.vertices = vertices.data();
        mesh.indices = indices.data();
        mesh.vertexCount = static_cast<uint32_t>(vertices.size());
        mesh.indexCount = static_cast<uint32_t>(indices.size());
        return mesh;
    }

    std::vector<std::string> reports;
    std::vector<std::unique_ptr<Model>> models;
};

// Leaves the position at its default; a test that needs one sets it afterwards.
EnvSourceVertex Source(Vector3 normal, bool hasNormal = true, float u = 0.0f, float v = 0.0f)
{
    EnvSourceVertex s;
    s.normal = normal;
    s.hasNormal = hasNormal;
    s.u = u;
    s.v = v;
    return s;
}
} // namespace

TEST_F(EnvGeometry, NormalsPackToTruncatedClampedBytes)
{
    const struct
    {
        Vector3 normal;
        // A zero normal stays zero instead of being divided by its length, and 2.5 is normalised
        // to 1 before packing. Full scale is 127.5 cut toward zero, so -1 gives -127 and not -128.
        int x, y, z;
    } cases[] = {{{0, 0, 0}, 0, 0, 0}, {{1, 0, 0}, 127, 0, 0}, {{-1, 0, 0}, -127, 0, 0}, {{0, 0, 2.5f}, 0, 0, 127}};
    for (const auto& c : cases)
    {
        VertexPosNormalTexPacked out;
        ConvertVertex(Source(c.normal), out, 0.0f, Matrix::Identity);
        EXPECT_EQ(out.nx, c.x);
        EXPECT_EQ(out.ny, c.y);
        EXPECT_EQ(out.nz, c.z);
        EXPECT_EQ(out.nw, 0);
    }
    // 0.999 * 127.5 = 127.37: truncated then clamped; -0.5 packs to -63 (toward zero).
    EXPECT_EQ(EnvPackSignedByte(0.999f), 127);
    EXPECT_EQ(EnvPackSignedByte(-0.5f), -63);
    // Converting a NaN or an oversized float straight to an integer is undefined in C++, so both
    // must be dealt with before the cast.
    EXPECT_EQ(EnvPackSignedByte(std::nanf("")), 0);
    EXPECT_EQ(EnvPackSignedByte(1.0e30f), 127);
}

TEST_F(EnvGeometry, SwayWeightsComeFromTheMaskByteAtTheRoundedTexel)
{
    EXPECT_FLOAT_EQ(SwayWeight(255), 0.15f);
    // 0.15 * 127.5 = 19.125, cut to 19.
    EXPECT_EQ(EnvPackSignedByte(SwayWeight(255)), 19);
    EXPECT_EQ(SwayWeight(0), 0.0f);
    // Each byte of row 0 holds its column.
    std::vector<uint8_t> mask(256 * 256, 0);
    for (int c = 0; c < 256; ++c)
        mask[static_cast<size_t>(c)] = static_cast<uint8_t>(c);
    const struct
    {
        float u;
        // Coordinates outside 0 to 1 are clamped, not wrapped: -0.3 reads column 0 and 7.0 reads
        // column 255. Since each byte equals its column, the weight tells which texel was read.
        int column;
    } cases[] = {{0.5f, 128}, {-0.3f, 0}, {7.0f, 255}, {0.0f, 0}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(SampleSwayWeight(mask.data(), 256, c.u, 0.0f), SwayWeight(static_cast<uint8_t>(c.column))) << c.u;
    // Row by v: byte (1, 0) of a 2 x 2 mask.
    const uint8_t small[4] = {0, 0, 255, 0};
    EXPECT_FLOAT_EQ(SampleSwayWeight(small, 2, 0.0f, 1.0f), 0.15f);
    // No texel grid below a side of 2, no mask at all: weight 0.
    EXPECT_EQ(SampleSwayWeight(small, 1, 0.0f, 0.0f), 0.0f);
    EXPECT_EQ(SampleSwayWeight(nullptr, 256, 0.5f, 0.5f), 0.0f);

    // The packed layout stores the weight as the signed byte 19, while the float layout keeps 0.15
    // itself.
    VertexPosNormalTexPacked packed;
    ConvertVertex(Source({0, 1, 0}), packed, SwayWeight(255), Matrix::Identity);
    EXPECT_EQ(packed.nw, 19);
    VertexPosNormal4Tex floats;
    ConvertVertex(Source({0, 1, 0}), floats, SwayWeight(255), Matrix::Identity);
    EXPECT_FLOAT_EQ(floats.nw, 0.15f);
}

TEST_F(EnvGeometry, ConversionBakesTheTransformAndKeepsTheUpVectorOfSourcesWithoutNormals)
{
    // A quarter turn about z, then a move by (10, 20, 30).
    Matrix m = Matrix::Identity;
    // Entries 0 to 2 hold the image of the x axis and 12 to 14 the move. The point (1, 0, 0) turns
    // to (0, 1, 0) and lands on (10, 21, 30); the normal turns the same way but must not pick up
    // the move.
    m.m[0] = 0, m.m[1] = 1, m.m[4] = -1, m.m[5] = 0;
    m.m[12] = 10, m.m[13] = 20, m.m[14] = 30;
    EnvSourceVertex s = Source({1, 0, 0});
    s.position = Vector3(1, 0, 0);
    VertexPosNormalTex rotated;
    ConvertVertex(s, rotated, 0.0f, m);
    EXPECT_NEAR(rotated.x, 10.0f, 1e-5f);
    EXPECT_NEAR(rotated.y, 21.0f, 1e-5f);
    EXPECT_NEAR(rotated.z, 30.0f, 1e-5f);
    EXPECT_NEAR(rotated.nx, 0.0f, 1e-4f);
    EXPECT_NEAR(rotated.ny, 1.0f, 1e-4f);

    // Layout 2 has no normal: the up vector, not rotated.
    const EnvSourceVertex tex = Source({}, false);
    VertexPosNormalTexPacked packed;
    ConvertVertex(tex, packed, 0.0f, m);
    EXPECT_EQ(packed.nx, 0);
    // Rotated by m, the up vector would have become (-1, 0, 0); 127 in y shows that the turn was
    // skipped.
    EXPECT_EQ(packed.ny, 127);
    EXPECT_EQ(packed.nz, 0);
    VertexPosNormalTex floats;
    ConvertVertex(tex, floats, 0.0f, m);
    EXPECT_EQ(floats.ny, 1.0f);
    EXPECT_EQ(floats.nx, 0.0f);

    // z and w survive only from a layout-21 source.
    VertexPosNormalTex4 four;
    VertexPosNormalTex4 source21;
    source21.u = 0.25f, source21.v = 0.5f, source21.tz = 7.0f, source21.tw = 8.0f;
    VertexPosNormalTex source3;
    // Layout 3 carries no such pair, so the reader supplies 2 and 0 in its place, and both output
    // layouts must agree on the values.
    for (uint8_t type : {uint8_t(21), uint8_t(3)})
    {
        EnvSourceVertex read;
        ASSERT_TRUE(ReadEnvSourceVertex(type, type == 21 ? static_cast<const void*>(&source21) : &source3, 0, read));
        ConvertVertex(read, four, 0.0f, Matrix::Identity);
        VertexPosNormalTex4Packed fourPacked;
        ConvertVertex(read, fourPacked, 0.0f, Matrix::Identity);
        EXPECT_EQ(four.tz, type == 21 ? 7.0f : 2.0f);
        EXPECT_EQ(four.tw, type == 21 ? 8.0f : 0.0f);
        EXPECT_EQ(fourPacked.tz, four.tz);
        EXPECT_EQ(fourPacked.tw, four.tw);
    }
    EnvSourceVertex unused;
    // An unsupported layout is refused through the return value.
    EXPECT_FALSE(ReadEnvSourceVertex(12, &source3, 0, unused));
}

TEST_F(EnvGeometry, BuildMergesMeshesAndMeasuresThem)
{
    std::vector<VertexPosNormalTex> tri(3);
    tri[1].x = 1.0f;
    tri[2].y = 1.0f;
    std::vector<uint16_t> idx = {0, 1, 2};
    Mesh a = LayoutMesh(tri, idx), b = LayoutMesh(tri, idx);
    Mesh* two[] = {&a, &b};
    EnvPackedSubMesh merged;
    ASSERT_TRUE(merged.Build(two, 2, nullptr, 0));
    ASSERT_EQ(merged.indexCount, 6);
    EXPECT_EQ(merged.vertexCount, 6);
    // The second mesh's indices are raised by the three vertices before it, so 0, 1, 2 become 3,
    // 4, 5.
    EXPECT_EQ(std::vector<uint16_t>(merged.indices, merged.indices + 6), (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));

    Mesh* one[] = {&a};
    EnvPackedSubMesh single;
    single.Build(one, 1, nullptr, 0);
    // A right triangle with two sides of 1 has area 0.5.
    EXPECT_NEAR(single.surfaceArea, 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(single.boundsCentre.x, 0.5f);
    EXPECT_FLOAT_EQ(single.boundsCentre.y, 0.5f);
    EXPECT_FLOAT_EQ(single.boundsHalf.x, 0.5f);
    EXPECT_FLOAT_EQ(single.boundsHalf.z, 0.0f);
    // The radius equals the largest half extent, not the half diagonal, which would be about
    // 0.707.
    EXPECT_FLOAT_EQ(single.radius, 0.5f);

    // Nothing to take: all zero.
    Mesh none;
    Mesh* empty[] = {&none};
    EnvPackedSubMesh nothing;
    EXPECT_FALSE(nothing.Build(empty, 1, nullptr, 0));
    EXPECT_EQ(nothing.indexCount, 0);
    EXPECT_EQ(nothing.vertices, nullptr);
    EXPECT_EQ(nothing.radius, 0.0f);
    EXPECT_EQ(nothing.surfaceArea, 0.0f);
    // A mesh without data is ordinary input: Build returns false but raises no report.
    EXPECT_TRUE(reports.empty());
}

TEST_F(EnvGeometry, BuildRefusesWhatSixteenBitIndicesCannotHoldAndDropsBadMeshes)
{
    const struct
    {
        uint32_t vertices;
        // With 65,536 vertices the last index is 65,535, the largest a 16-bit index can hold; one
        // more vertex could not be addressed.
        bool built;
    } sizes[] = {{65536, true}, {65537, false}};
    for (const auto& c : sizes)
    {
        // Forgets the previous size's reports, so that each row is judged by its own.
        reports.clear();
        std::vector<VertexPosNormalTex> vertices(c.vertices);
        std::vector<uint16_t> idx = {0, 1, 2};
        Mesh mesh = LayoutMesh(vertices, idx);
        Mesh* list[] = {&mesh};
        EnvPackedSubMesh s;
        EXPECT_EQ(s.Build(list, 1, nullptr, 0), c.built) << c.vertices;
        EXPECT_EQ(s.vertexCount, c.built ? int(c.vertices) : 0);
        EXPECT_EQ(s.vertices != nullptr, c.built);
        EXPECT_EQ(Reported("numVertices <= 65536"), !c.built);
    }

    // An index at its mesh's vertex count would read past the mesh: that mesh is left out; a mesh of a
    // layout the conversion does not take adds neither vertices nor indices.
    std::vector<VertexPosNormalTex> tri(3);
    std::vector<uint16_t> good = {0, 1, 2}, bad = {0, 1, 3};
    Mesh fine = LayoutMesh(tri, good), broken = LayoutMesh(tri, bad), other = LayoutMesh(tri, good, 12);
    // The broken mesh comes first on purpose: if it still counted toward the running vertex base,
    // the good mesh's indices would start at 3 instead of 0.
    Mesh* list[] = {&broken, &fine, &other};
    reports.clear();
    EnvPackedSubMesh s;
    s.Build(list, 3, nullptr, 0);
    EXPECT_EQ(s.vertexCount, 3);
    EXPECT_EQ(s.indexCount, 3);
    EXPECT_EQ(std::vector<uint16_t>(s.indices, s.indices + 3), (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_TRUE(Reported("index < numVertices"));
    // The layout refusal is an assert on the bare constant 0, so that digit is the whole
    // expression in its report.
    EXPECT_TRUE(Reported("0"));
}

TEST_F(EnvGeometry, SharedBuffersOpenWindowsAndPadOddIndexCounts)
{
    // The sub-mesh takes both arrays over. The vertices come from new[] and the indices from
    // malloc, and the two must not be swapped, because each has to be released by its own
    // counterpart.
    auto fill = [](EnvPackedSubMesh& s, int vertices, int indices) {
        auto* v = new VertexPosNormalTexPacked[static_cast<size_t>(vertices)];
        auto* ix = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * static_cast<size_t>(indices)));
        for (int i = 0; i < indices; ++i)
            ix[i] = static_cast<uint16_t>(i % vertices);
        // Indices wrap at the vertex count to stay in range: 5 vertices and 9 indices give 0 1 2 3
        // 4 0 1 2 3.
        s.vertices = v;
        s.indices = ix;
        s.vertexCount = vertices;
        s.indexCount = indices;
    };
    const struct
    {
        int vertices;
        // A window spans 65,536 vertices. With 60,000 already used, 10,000 more would reach 70,000
        // and need a new window, while 5,536 fill the old one to the last vertex.
        bool newWindow;
    } cases[] = {{10000, true}, {5536, false}};
    for (const auto& c : cases)
    {
        std::vector<uint8_t> vb(size_t(c.vertices) * 24);
        std::vector<uint16_t> ib(8);
        EnvSharedCursor cursor;
        cursor.vertexCursor = vb.data();
        cursor.vertexEnd = vb.data() + vb.size();
        cursor.indexCursor = ib.data();
        cursor.indexEnd = ib.data() + ib.size();
        cursor.windowByteOffset = 100;
        cursor.baseVertex = 60000;
        EnvPackedSubMesh s;
        fill(s, c.vertices, 6);
        EnvDrawRange range;
        ASSERT_TRUE(s.AppendToSharedBuffers(range, cursor));
        // The new window begins after the vertices already there: 100 + 60,000 * 24 = 1,440,100
        // bytes, and its base starts again at 0.
        EXPECT_EQ(range.vertexByteOffset, c.newWindow ? 100u + 60000u * 24u : 100u) << c.vertices;
        EXPECT_EQ(range.baseVertex, c.newWindow ? 0 : 60000) << c.vertices;
        EXPECT_EQ(cursor.baseVertex, c.newWindow ? uint32_t(c.vertices) : 65536u);
        // Once copied, the sub-mesh's own vertices are released; the counts remain for whoever
        // draws the range.
        EXPECT_EQ(s.vertices, nullptr);
        EXPECT_EQ(s.vertexCount, c.vertices); // counts stay
    }

    // 9 indices: 12 written, the last four equal, 24 bytes on; the next sub-mesh follows on.
    std::vector<uint8_t> vb(10 * 24);
    // Filled with a value that no index here takes, so a padding entry that was not written would
    // stand out.
    std::vector<uint16_t> ib(24, 0xFFFF);
    EnvSharedCursor cursor;
    cursor.vertexCursor = vb.data();
    cursor.vertexEnd = vb.data() + vb.size();
    cursor.indexCursor = ib.data();
    cursor.indexEnd = ib.data() + ib.size();
    EnvPackedSubMesh odd, next;
    fill(odd, 5, 9);
    fill(next, 5, 6);
    EnvDrawRange r1, r2;
    ASSERT_TRUE(odd.AppendToSharedBuffers(r1, cursor));
    // Twelve 16-bit indices take 24 bytes. The three added entries repeat the last index, a
    // triangle without area that draws nothing.
    EXPECT_EQ(cursor.indexByteOffset, 24u);
    EXPECT_EQ(ib[8], ib[9]);
    EXPECT_EQ(ib[9], ib[10]);
    EXPECT_EQ(ib[10], ib[11]);
    ASSERT_TRUE(next.AppendToSharedBuffers(r2, cursor));
    EXPECT_EQ(r2.indexByteOffset, 24u);
    EXPECT_EQ(r2.baseVertex, 5);
    // Indices are stored relative to the window: the sub-mesh's own index 0 becomes 5 after the
    // five vertices of the first one.
    EXPECT_EQ(ib[12], 5);

    // Past the mapped region: nothing written, the arrays kept.
    EnvPackedSubMesh big;
    // The two sub-meshes before it used all 240 bytes of the vertex buffer, and this one would
    // need 480 more.
    fill(big, 20, 6);
    std::vector<uint16_t> before = ib;
    EnvDrawRange r3;
    EXPECT_FALSE(big.AppendToSharedBuffers(r3, cursor));
    EXPECT_EQ(ib, before);
    EXPECT_NE(big.vertices, nullptr);
}

TEST_F(EnvGeometry, PartsAreRoutedIntoTheSlotListsTheirSlotsFill)
{
    // Sets counts without arrays, because routing looks at index counts alone. It returns the part
    // so that calls can be nested for two slots.
    auto withIndices = [](EnvModelPart* part, int slot, int count) {
        if (slot < 5)
            part->subMeshes.packed[slot].indexCount = count;
        else
            part->subMeshes.slot5.indexCount = count;
        return part;
    };
    EnvModelGeneric model;
    // A part without indices is still owned and listed under allParts, but in none of the lists
    // that draws walk.
    auto* empty = new EnvModelPart();
    model.AddPart(empty);
    EXPECT_EQ(model.allParts.count, 1);
    EXPECT_EQ(empty->owner, &model);
    for (const EnvPartList* list : {&model.slotParts[0], &model.slotParts[1], &model.slotParts[2], &model.slotParts[3],
                                    &model.slot4NoLamp, &model.slot4Lamp, &model.slot5NoLamp, &model.slot5Lamp})
        EXPECT_EQ(list->count, 0);

    const struct
    {
        // -1 means no lamp, while 0 is a real lamp number and must go to the lamp list.
        int lamps;
        int slot;
        EnvPartList EnvModelGeneric::*list;
    } cases[] = {{-1, 4, &EnvModelGeneric::slot4NoLamp}, {0, 4, &EnvModelGeneric::slot4Lamp},
                 {-1, 5, &EnvModelGeneric::slot5NoLamp}, {2, 5, &EnvModelGeneric::slot5Lamp}};
    for (const auto& c : cases)
    {
        auto* part = withIndices(new EnvModelPart(), c.slot, 3);
        part->lampCount = static_cast<int8_t>(c.lamps);
        model.AddPart(part);
        const EnvPartList& list = model.*c.list;
        ASSERT_GT(list.count, 0);
        EXPECT_EQ(list[list.count - 1], part);
    }
    // One part with geometry in two slots is listed under both.
    auto* both = withIndices(withIndices(new EnvModelPart(), 0, 3), 2, 3);
    model.AddPart(both);
    EXPECT_EQ(model.slotParts[0][0], both);
    EXPECT_EQ(model.slotParts[2][0], both);

    // An extra part without slot-0 indices is owned by nobody but its caller.
    EnvModelPart extra;
    model.AddExtraPart(&extra);
    EXPECT_EQ(extra.owner, &model);
    EXPECT_EQ(model.extraParts.count, 0);

    // The list grows past its first 16 entries.
    for (int i = 0; i < 40; ++i)
        model.AddPart(withIndices(new EnvModelPart(), 1, 3));
    EXPECT_EQ(model.slotParts[1].count, 40);
    // 40 entries do not fit in 16 or 32, so doubling stops at 64.
    EXPECT_EQ(model.slotParts[1].capacity, 64);

    // Freshly made parts: no textures, no billboard, no lamp.
    EXPECT_EQ(extra.textureA, nullptr);
    EXPECT_EQ(extra.commercialSlot, -1);
    EXPECT_EQ(extra.kind, 1);
}

TEST_F(EnvGeometry, SizesAccumulateWithTheOddCountsPadding)
{
    const struct
    {
        int indices;
        // An odd count grows by three, a whole triangle, as in the append: 9 becomes 12 and 12
        // stays. Sizing and writing must follow the same rule, or the shared buffers come out too
        // small.
        int added;
    } cases[] = {{9, 12}, {12, 12}};
    for (const auto& c : cases)
    {
        EnvModelPart part;
        part.subMeshes.packed[2].vertices = new VertexPosNormalTexPacked[4];
        part.subMeshes.packed[2].vertexCount = 4;
        part.subMeshes.packed[2].indexCount = c.indices;
        part.subMeshes.packed[3].indexCount = 6; // no vertex array: not counted
        EnvSubMeshSet total;
        total.AccumulateSizes(part);
        EXPECT_EQ(total.IndexCount(2), c.added);
        EXPECT_EQ(total.IndexCount(3), 0);
        EXPECT_EQ(total.GetVertexBytes(), 4 * 24);
        EXPECT_EQ(total.GetIndexBytes(), c.added * 2);
    }
    EnvModelGeneric model;
    const struct
    {
        int material;
        int kind;
    } kinds[] = {{12, 2}, {0, 2}, {13, 9}};
    for (const auto& k : kinds)
    {
        model.material = k.material;
        EXPECT_EQ(model.GetSurfaceKind(), k.kind) << k.material;
    }
}

TEST_F(EnvGeometry, MeshesAreFiledByTheirNameTags)
{
    // Each row is one box whose name and texture decide where it is filed, followed by the values
    // expected in its definition.
    const struct
    {
        const char* name;
        // The texture counts as well: "tree_leaf.png" files an untagged mesh as alpha, and
        // "tree_l.png" turns an opaque tag into the alpha group of the same detail, high for "oh_"
        // and low for "ol_".
        const char* texture;
        // A tag inside the name is not always enough: "om_oh_hidden" contains "oh_" and is still
        // refused. "wheel_front" is filed without any tag, but "wheel_med" is not.
        bool filed;
        int group; // -1: extra
        // Rotation 3 means no turning axis: "roty" gives 1, while the unknown letter in "rotq"
        // leaves 3 and the mesh stays opaque. "transz3" is axis 2, distance 3; a bare "trans" is
        // still animated with both at 0. Lamp number 7 is held to 5.
        int lamps, rotation, slideAxis, slideDistance, damage;
        bool special;
    } cases[] = {
        {"oh_wall", "wall.png", true, EnvMeshDef::OpaqueHigh, -1, 3, 0, 0, 0, false},
        {"ol_wall", "wall.png", true, EnvMeshDef::OpaqueLow, -1, 3, 0, 0, 0, false},
        {"plain", "wall.png", false, 0, -1, 3, 0, 0, 0, false},
        {"crate_box", "wall.png", true, EnvMeshDef::OpaqueHigh, -1, 3, 0, 0, 0, false},
        {"oh_fan_roty", "wall.png", true, EnvMeshDef::AnimatedHigh, -1, 1, 0, 0, 0, false},
        {"oh_fan_rotq", "wall.png", true, EnvMeshDef::OpaqueHigh, -1, 3, 0, 0, 0, false},
        {"oh_door_transz3", "wall.png", true, EnvMeshDef::AnimatedHigh, -1, 3, 2, 3, 0, false},
        {"oh_door_trans", "wall.png", true, EnvMeshDef::AnimatedHigh, -1, 3, 0, 0, 0, false},
        {"oh_lamp_bulb7", "wall.png", true, EnvMeshDef::OpaqueHigh, 5, 3, 0, 0, 0, false},
        {"oh_lamp_bulb0", "wall.png", true, EnvMeshDef::OpaqueHigh, 0, 3, 0, 0, 0, false},
        {"oh_lamp_bulb3", "wall.png", true, EnvMeshDef::OpaqueHigh, 3, 3, 0, 0, 0, false},
        {"ah_leaves", "leaf_d.png", true, EnvMeshDef::AlphaHigh, -1, 3, 0, 0, 0, false},
        {"crown", "tree_leaf.png", true, EnvMeshDef::AlphaHigh, -1, 3, 0, 0, 0, false},
        {"oh_crown", "tree_l.png", true, EnvMeshDef::AlphaHigh, -1, 3, 0, 0, 0, false},
        {"ol_crown", "tree_l.png", true, EnvMeshDef::AlphaLow, -1, 3, 0, 0, 0, false},
        {"any dmg_hard oh_", "wall.png", true, EnvMeshDef::OpaqueHigh, -1, 3, 0, 0, 2, false},
        {"piece_dmg_soft", "wall.png", true, EnvMeshDef::OpaqueHigh, -1, 3, 0, 0, 1, false},
        {"mast_olflag", "wall.png", true, EnvMeshDef::OpaqueLow, -1, 3, 0, 0, 0, true},
        {"hull$col", "wall.png", true, -1, -1, 3, 0, 0, 0, false},
        {"om_oh_hidden", "wall.png", false, 0, -1, 3, 0, 0, 0, false},
        {"wheel_front", "tyre.png", true, EnvMeshDef::OpaqueHigh, -1, 3, 0, 0, 0, false},
        {"wheel_med", "tyre.png", false, 0, -1, 3, 0, 0, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Model* model = MakeModel({Box(c.name, c.texture)});
        // A fresh list per row, so the count is 1 or 0 and no earlier definition of the same
        // texture can absorb the mesh.
        EnvMeshDefList defs;
        EnvMeshDef* def = defs.AddMesh(&model->meshes[0]);
        ASSERT_EQ(def != nullptr, c.filed);
        EXPECT_EQ(defs.count, c.filed ? 1 : 0);
        if (!def)
            continue;
        if (c.group >= 0)
            EXPECT_EQ(def->counts[c.group], 1);
        else
            EXPECT_EQ(def->extraCount, 1);
        EXPECT_EQ(def->lamps, c.lamps);
        EXPECT_EQ(def->rotationAxis, c.rotation);
        EXPECT_EQ(def->slideAxis, c.slideAxis);
        EXPECT_EQ(def->slideDistance, c.slideDistance);
        EXPECT_EQ(def->damageKind, c.damage);
        EXPECT_EQ(def->special, c.special);
    }
}

TEST_F(EnvGeometry, DefinitionsSplitAnimationsAndCapTheirGroups)
{
    // Two rotating high meshes of one texture: the second needs a definition of its own.
    Model* fans = MakeModel({Box("oh_fan_roty", "wall.png"), Box("oh_vane_roty", "wall.png"), Box("ol_fan_roty", "wall.png")});
    EnvMeshDefList defs;
    EnvMeshDef* first = defs.AddMesh(&fans->meshes[0]);
    EnvMeshDef* second = defs.AddMesh(&fans->meshes[1]);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // A definition stores a single rotation axis for its high group, so the second turning mesh
    // cannot join the first.
    EXPECT_NE(first, second);
    EXPECT_EQ(defs.count, 2);
    // The low one joins the first definition, which holds no low animation yet.
    EXPECT_EQ(defs.AddMesh(&fans->meshes[2]), first);

    // A seventeenth opaque-high mesh of the same texture is not filed.
    std::vector<ShapeMesh> many;
    for (int i = 0; i < 17; ++i)
        many.push_back(Box("oh_part", "wall.png"));
    Model* crowd = MakeModel(many);
    EnvMeshDefList capped;
    for (int i = 0; i < 16; ++i)
        EXPECT_NE(capped.AddMesh(&crowd->meshes[i]), nullptr);
    // The refusal returns null and leaves the group at 16; no second definition is opened for the
    // overflow.
    EXPECT_EQ(capped.AddMesh(&crowd->meshes[16]), nullptr);
    EXPECT_EQ(capped[0]->counts[EnvMeshDef::OpaqueHigh], 16);

    // Emissive textures make the part kind 3; "_emcom" also a billboard slot 0 to 3.
    Model* sign = MakeModel({Box("oh_panel", "sign_emcom.png")});
    EnvMeshDefList signs;
    EnvMeshDef* def = signs.AddMesh(&sign->meshes[0]);
    ASSERT_NE(def, nullptr);
    EXPECT_TRUE(def->emissive);
    EXPECT_TRUE(def->randomBillboard);
    // The caller owns the part that CreatePart returns.
    std::unique_ptr<EnvModelPart> part(def->CreatePart());
    EXPECT_EQ(part->kind, 3);
    // The slot is picked at random, so the test can require only its range.
    EXPECT_GE(part->commercialSlot, 0);
    EXPECT_LE(part->commercialSlot, 3);
    EXPECT_GT(part->subMeshes.IndexCount(0), 0);
}

TEST_F(EnvGeometry, MaskNamesAndMaskFiles)
{
    const struct
    {
        const char* texture;
        // The character before the extension becomes "n" and the extension becomes "raw". At least
        // one more character has to stand before it, so "a.png" and ".png" have no mask and give
        // an empty name.
        const char* mask;
    } names[] = {{"data/leaf_d.png", "data/leaf_n.raw"}, {"ab.png", "an.raw"}, {"a.png", ""}, {".png", ""}};
    for (const auto& n : names)
        EXPECT_EQ(EnvMaskNameFor(n.texture), n.mask) << n.texture;

    ScopedDataFolders folders;
    // Fills a file in the temporary data root with the given number of equal bytes; only the
    // length matters here.
    auto write = [&](const char* name, size_t bytes) {
        std::ofstream(folders.root.Path() / name, std::ios::binary) << std::string(bytes, char(200));
    };
    write("square_n.raw", 16);
    write("ragged_n.raw", 17);
    write("tiny_n.raw", 1);
    // The side comes from the file's length: 16 bytes make 4 x 4 and 17 are no square. A single
    // byte is a square of side 1, which is too small to sample.
    const struct
    {
        const char* name;
        bool loaded;
        int side;
    } files[] = {{"square_n.raw", true, 4}, {"ragged_n.raw", false, 0}, {"tiny_n.raw", false, 0}, {"missing_n.raw", false, 0}};
    for (const auto& f : files)
    {
        AnimMaskTex* mask = AnimMaskTex::Get(f.name);
        // Get returns an entry even for a missing or refused file, so callers have to look at
        // loaded, not at the pointer. Failed entries are cached like good ones.
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(mask->loaded, f.loaded) << f.name;
        EXPECT_EQ(mask->side, f.side) << f.name;
        EXPECT_EQ(mask->data != nullptr, f.loaded) << f.name;
        EXPECT_EQ(AnimMaskTex::Get(f.name), mask); // cached
    }
    // The cache outlives the test, and its entries belong to a temporary folder.
    AnimMaskTex::Clear();
    EXPECT_EQ(AnimMaskTex::GetCache().count, 0);
}

TEST_F(EnvGeometry, AssemblyBuildsPartsExtrasAndTheCollisionMesh)
{
    // No mesh carries a tag: no model, reported, the scratch list left empty.
    Model* untagged = MakeModel({Box("plain", "wall.png")});
    EXPECT_EQ(EnvModelGeneric::CreateFromModel(untagged), nullptr);
    EXPECT_TRUE(Reported("!empty"));
    // The scratch list is shared by all assemblies, so the failing path has to empty it too; what
    // stayed behind would end up in the next model.
    EXPECT_EQ(GetEnvMeshDefs().count, 0);

    // Two definitions by texture, one '$' mesh: the collision mesh comes from the extras alone.
    ShapeMesh far = Box("oh_roof", "roof.png", 2.0f);
    far.transform.m[12] = 10.0f;
    ShapeMesh col = MakeBoxShape("house$col", 4.0f, 1.0f, 4.0f);
    // The two walls share a texture and so one definition with a high and a low group. The roof
    // makes the second part, which explains two parts, two slot-0 entries and one in slot 1.
    Model* house = MakeModel({Box("oh_wall", "wall.png"), far, Box("ol_wall", "wall.png"), col});
    std::unique_ptr<EnvModelGeneric> model(EnvModelGeneric::CreateFromModel(house));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->allParts.count, 2);
    EXPECT_EQ(model->slotParts[0].count, 2);
    EXPECT_EQ(model->slotParts[1].count, 1);
    EXPECT_EQ(model->extraParts.count, 1);
    EXPECT_EQ(model->model, house);
    // Bounds from x -0.5 (the 1-unit wall) to 11 (the 2-unit roof at x 10).
    EXPECT_NEAR(model->boundsCentre.x, 5.25f, 1e-4f);
    EXPECT_NEAR(model->boundsHalf.x, 5.75f, 1e-4f);
    EXPECT_NEAR(model->radius, 5.75f, 1e-4f);
    // Six faces of 1 plus six faces of 4. The low wall and the collision box add nothing to the
    // total.
    EXPECT_NEAR(model->totalArea, 6.0f + 24.0f, 1e-2f);
    model->BuildCollisionMesh();
    // Mesh 3 is the "$col" box; the walls and the roof stay out as soon as an extra exists.
    EXPECT_EQ(model->collisionMesh.vertexCount, static_cast<int>(house->meshes[3].vertexCount));
    EXPECT_EQ(GetEnvMeshDefs().count, 0);

    // Without extras: every slot-0 part's geometry, re-based.
    Model* plain = MakeModel({Box("oh_wall", "wall.png"), far});
    std::unique_ptr<EnvModelGeneric> bare(EnvModelGeneric::CreateFromModel(plain));
    ASSERT_NE(bare, nullptr);
    bare->BuildCollisionMesh();
    const int both = static_cast<int>(plain->meshes[0].vertexCount + plain->meshes[1].vertexCount);
    ASSERT_EQ(bare->collisionMesh.vertexCount, both);
    const int firstIndices = bare->slotParts[0][0]->subMeshes.IndexCount(0);
    // The second part's indices start right after the first part's. Both boxes list their corners
    // alike, so the same corner appears again, raised by the first box's vertex count.
    EXPECT_EQ(bare->collisionMesh.indices[firstIndices], bare->collisionMesh.indices[0] + plain->meshes[0].vertexCount);
}

TEST_F(EnvGeometry, RegistrationAppliesNameTagsDistancesBillboardsAndSorts)
{
    // Position in the name matters: "street" and "podium" at the start of the file name keep the
    // shadow, while the same words after an underscore remove it.
    const struct
    {
        const char* file;
        bool shadows;
        bool sways;
    } tags[] = {{"data/models/town_street.POD", false, false}, {"data/models/riverbed_02.POD", false, false},
                {"data/models/street.POD", true, false}, {"data/models/fishing_boat.POD", true, true},
                {"data/models/podium.POD", true, false}, {"data/models/x_podium.POD", false, false}};
    for (const auto& t : tags)
    {
        EnvObjects objects;
        EnvLODModelProperties kind;
        kind.fileName = t.file;
        auto* model = new EnvModelGeneric();
        EXPECT_EQ(objects.AddEnvModel(&kind, model), model);
        EXPECT_EQ(model->castsShadow != 0, t.shadows) << t.file;
        // Compares addresses, not values: a swaying model points at the one shared matrix, so
        // updating that matrix moves all such models.
        EXPECT_EQ(model->transform == &EnvSwayMatrix, t.sways) << t.file;
        EXPECT_EQ(kind.envModel, model);
        EXPECT_EQ(objects.models.Length(), 1);
    }

    const struct
    {
        float size;
        int detail;
        // In these rows the far distance is 100 times the radius, held at 2,000: radius 15 gives
        // 1,500, and radius 30 gives 2,000 instead of 3,000.
        float far, middle;
    } lods[] = {{15, 0, 1500, 200}, {30, 0, 2000, 200}, {1, 2, 100, 50}};
    for (const auto& l : lods)
    {
        // Has to come before AddEnvModel, which works the distances out once, at registration.
        SetEnvDistanceCaps(l.detail);
        EnvObjects objects;
        EnvLODModelProperties kind;
        // The kind's material and destroy kind must reach the model; this material reads back as
        // surface kind 9.
        kind.material = ENVTYPE_ICE;
        kind.destroyKind = kEnvDestroyBreak;
        auto* model = new EnvModelGeneric();
        model->radius = l.size;
        objects.AddEnvModel(&kind, model);
        EXPECT_FLOAT_EQ(model->farLodDistance, l.far) << l.size;
        EXPECT_FLOAT_EQ(model->middleLodDistance, l.middle) << l.size;
        EXPECT_EQ(model->GetSurfaceKind(), 9);
        EXPECT_EQ(model->destroyKind, kEnvDestroyBreak);
    }

    // Billboards: slots 0 to 3 are listed, none (-1, stored as 255) is not; the slot lists are sorted by
    // area, the all-parts list keeps its order.
    EnvObjects objects;
    EnvLODModelProperties kind;
    auto* model = new EnvModelGeneric();
    const struct
    {
        int8_t commercial;
        float area;
    } parts[] = {{-1, 5.0f}, {0, 9.0f}, {3, 7.0f}};
    for (const auto& p : parts)
    {
        auto* part = new EnvModelPart();
        part->commercialSlot = p.commercial;
        // Any index count above zero routes the part into slot 0, the list whose sorting is
        // checked below.
        part->subMeshes.packed[0].indexCount = 3;
        part->subMeshes.packed[0].surfaceArea = p.area;
        model->AddPart(part);
    }
    objects.AddEnvModel(&kind, model);
    ASSERT_EQ(objects.commercialParts.Length(), 2);
    EXPECT_EQ(objects.commercialParts[0]->commercialSlot, 0);
    EXPECT_EQ(objects.commercialParts[1]->commercialSlot, 3);
    // Added with areas 5, 9 and 7, the slot list reads 9, 7, 5, largest first, while allParts
    // still begins with 5 and 9.
    EXPECT_EQ(model->slotParts[0][0]->subMeshes.Area(0), 9.0f);
    EXPECT_EQ(model->slotParts[0][1]->subMeshes.Area(0), 7.0f);
    EXPECT_EQ(model->slotParts[0][2]->subMeshes.Area(0), 5.0f);
    EXPECT_EQ(model->allParts[0]->subMeshes.Area(0), 5.0f);
    EXPECT_EQ(model->allParts[1]->subMeshes.Area(0), 9.0f);
}

TEST_F(EnvGeometry, CollisionMeshIsNotBuiltOverSixteenBitIndices)
{
    EnvModelGeneric model;
    // Each part fits 16-bit indices alone, but together they have 80,000 vertices.
    for (int i = 0; i < 2; ++i)
    {
        auto* part = new EnvModelPart();
        EnvPackedSubMesh& s = part->subMeshes.packed[0];
        s.vertices = new VertexPosNormalTexPacked[40000];
        // Zeroed indices are valid for any vertex count, so the total is the one thing left to
        // refuse. They come from calloc because the sub-mesh frees them.
        s.indices = static_cast<uint16_t*>(std::calloc(3, sizeof(uint16_t)));
        s.vertexCount = 40000;
        s.indexCount = 3;
        model.AddPart(part);
    }
    model.BuildCollisionMesh();
    EXPECT_EQ(model.collisionMesh.vertexCount, 0);
    EXPECT_TRUE(Reported("numVertices <= 65536"));
}

TEST_F(EnvGeometry, TopDetailAndRectangles)
{
    EXPECT_TRUE(IsEnvTopDetail(-2, 0, true, false, false));
    // The first two arguments must be -2 and 0 whatever the flags say; the last of these four
    // calls shows that they are not enough without a flag.
    EXPECT_FALSE(IsEnvTopDetail(-1, 0, true, true, true));
    EXPECT_FALSE(IsEnvTopDetail(-2, 1, true, true, true));
    EXPECT_FALSE(IsEnvTopDetail(-2, 0, false, false, false));
    IntRect a, b;
    a.Set(0, 0, 10, 10);
    // Covers x 5 to 15 and y -2 to 2, so the union runs from 0 to 15 and from -2 to 10, a size of
    // 15 x 12.
    b.Set(5, -2, 10, 4);
    const IntRect u = IntRect::Union(a, b);
    EXPECT_EQ(u.x, 0);
    EXPECT_EQ(u.y, -2);
    EXPECT_EQ(u.width, 15);
    EXPECT_EQ(u.height, 12);
    IntRect inner;
    inner.Set(0, 0, 10, 5);
    // The inner rectangle shares three edges with the outer one, so touching the border still
    // counts as contained.
    EXPECT_TRUE(a.Contains(inner));
    EXPECT_FALSE(a.Contains(b));
}

TEST_F(EnvGeometry, InstanceRecordsFaceTheirHeading)
{
    const struct
    {
        Vector3 heading;
        // The third column is the heading negated, so -z gives the identity. A heading straight up
        // leaves no sideways direction, and the first column must come out as zeros, not as NaN.
        Vector4 rows[3];
    } cases[] = {
        {{0, 0, -1}, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}},
        {{1, 0, 0}, {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}}},
        {{0, 1, 0}, {{0, 0, 0, 0}, {0, 0, -1, 0}, {0, 0, 0, 0}}},
    };
    for (const auto& c : cases)
    {
        InstancePosRot record;
        // Fills the record with junk first, so a field that MakeHeadingInstance leaves unwritten,
        // such as a row's w, cannot pass by accident.
        std::memset(static_cast<void*>(&record), 0x7F, sizeof(record));
        MakeHeadingInstance(c.heading, Vector3(1, 2, 3), record);
        for (int r = 0; r < 3; ++r)
        {
            SCOPED_TRACE(r);
            EXPECT_NEAR(record.rows[r].x, c.rows[r].x, 1e-3f);
            EXPECT_NEAR(record.rows[r].y, c.rows[r].y, 1e-3f);
            EXPECT_NEAR(record.rows[r].z, c.rows[r].z, 1e-3f);
            EXPECT_EQ(record.rows[r].w, 0.0f);
        }
        EXPECT_EQ(record.position.x, 1.0f);
        EXPECT_EQ(record.position.z, 3.0f);
    }
}

TEST_F(EnvGeometry, DrawsChooseTheirProgramEntryByKindVariantAndTransformPointer)
{
    const struct
    {
        // Kinds 1 and 2 share entries 0 to 3, kind 3 starts at 4 and kind 4 at 8, each plus the
        // variant: kind 4 with variant 2 is 10. Kind 6 has the single entry 12 and ignores the
        // variant.
        int kind, variant, entry;
    } entries[] = {{1, 0, 0}, {1, 3, 3}, {2, 3, 3}, {3, 1, 5}, {4, 2, 10}, {6, 0, 12}, {6, 2, 12}};
    for (const auto& e : entries)
        EXPECT_EQ(EnvProgramTable::EntryFor(e.kind, e.variant), e.entry) << e.kind << " " << e.variant;
    // The sway matrix equals the identity but is not the identity constant: transform variants.
    EnvSwayMatrix = Matrix::Identity;
    const Matrix copy = Matrix::Identity;
    // Passing the address of Identity itself keeps the plain variant; any other pointer adds 1 and
    // the last argument adds 2. Code that copies the constant therefore selects a different
    // program although the values are equal.
    EXPECT_EQ(EnvDrawEntry(&Matrix::Identity, 1, false), 0);
    EXPECT_EQ(EnvDrawEntry(&Matrix::Identity, 1, true), 2);
    EXPECT_EQ(EnvDrawEntry(&EnvSwayMatrix, 1, false), 1);
    EXPECT_EQ(EnvDrawEntry(&EnvSwayMatrix, 1, true), 3);
    EXPECT_EQ(EnvDrawEntry(&copy, 3, false), 5);
    EXPECT_EQ(EnvDrawEntry(&copy, 6, true), 12);
    // No device: nothing drawn, nothing crashes.
    EnvInstancedDraw draw;
    // Both counts are above zero, so the refusal comes from the missing device and not from an
    // empty draw.
    draw.indexCount = 3;
    draw.instanceCount = 1;
    EXPECT_FALSE(DrawEnvInstanced(draw));
    EXPECT_FALSE(DrawEnvInstancedTinted(draw, nullptr));
}
