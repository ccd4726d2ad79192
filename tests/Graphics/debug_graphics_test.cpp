// Debug drawing: what the collector accepts and records (no device), the shape generators, then under
// Xvfb the batched draws it issues and what it leaves behind.
#include "GLRecorder.h"
#include "GpuTestDevice.h"

#include "ReportRecorder.h"
#include "SDK/Graphics/DebugGraphicUtils.h"
#include "SDK/Graphics/DebugShapes.h"
#include "SDK/math/CatmullRomPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using Records = Array<DebugGraphicUtils::RenderData*>;

// A fresh collector with every switch on, reports recorded instead of shown.
class DebugCollectorTest : public ::testing::Test
{
protected:
    // Both singletons are dropped before the collector is fetched, so no record, ray or shape from
    // an earlier test carries over. A new collector starts with its switches off, which is why
    // they are turned on here. The list pointer is set before the override is installed, so a
    // report has somewhere to go from the first call on.
    void SetUp() override
    {
        DebugGraphicUtils::ResetInstance();
        BasicShapeLibrary::ResetInstance();
        d = DebugGraphicUtils::Instance();
        for (uint8_t& s : d->switches)
            s = 1;
        s_reports = &reports;
        SetAssertAnswerOverride(&RecordReport);
    }
    // Undoes SetUp in the opposite order: the override goes first, then the pointer, because the
    // list it points to is a member and dies with the fixture.
    void TearDown() override
    {
        SetAssertAnswerOverride(nullptr);
        s_reports = nullptr;
        DebugGraphicUtils::ResetInstance();
        BasicShapeLibrary::ResetInstance();
    }
    // Copies the record's indices out by its own count, so a test can compare the whole list,
    // length included, in one expectation.
    static std::vector<uint16_t> Indices(const DebugGraphicUtils::RenderData* r)
    {
        return std::vector<uint16_t>(r->indices, r->indices + r->indexCount);
    }
    static Vector3 Position(const VertexPosColor& v) { return Vector3(v.x, v.y, v.z); }
    const Records& records() const { return d->GetRecords(); }

    DebugGraphicUtils* d = nullptr;
    std::vector<std::string> reports;
    // Holds more points than the 1,024 that the list-length test passes at most, so even the
    // refused call names a count the array really has.
    std::vector<Vector3> points = std::vector<Vector3>(1100, Vector3(1.0f, 2.0f, 3.0f));
    Color red{255, 0, 0, 255};
};
}

TEST_F(DebugCollectorTest, LayerSwitchesFollowTheirTable)
{
    // SetUp has turned the switches on, so a new collector is needed to see the state it starts
    // in.
    DebugGraphicUtils::ResetInstance();
    d = DebugGraphicUtils::Instance();
    for (int layer = 0; layer <= 8; ++layer)
        EXPECT_FALSE(d->IsLayerEnabled(layer)) << "all off at start: layer " << layer;
    // Layer -> switch byte; layers 4 and 5 have none.
    const int switchOf[9] = {0, 1, 2, 4, -1, -1, 8, 7, 3};
    // One switch is on at a time, and all nine layers are asked each time. For layer 3, byte 4 is
    // set and only layer 3 may answer yes. For layers 4 and 5 the -1 leaves every byte at zero, so
    // all nine must answer no.
    for (int layer = 0; layer <= 8; ++layer)
    {
        for (uint8_t& s : d->switches)
            s = 0;
        if (switchOf[layer] >= 0)
            d->switches[switchOf[layer]] = 1;
        for (int other = 0; other <= 8; ++other)
            EXPECT_EQ(d->IsLayerEnabled(other), other == layer && switchOf[layer] >= 0) << layer << " " << other;
    }
    for (uint8_t& s : d->switches)
        s = 1;
    // With every switch on, a refusal can only come from the layer itself. The adds below are
    // otherwise valid calls with four points, so the empty record list shows that the layer check
    // stands in front of storing.
    EXPECT_FALSE(d->IsLayerEnabled(4));
    EXPECT_FALSE(d->IsLayerEnabled(5));
    d->AddLines(points.data(), 4, 4, &red, 1);
    d->AddPoints(points.data(), 4, 5, &red, 1);
    EXPECT_TRUE(records().IsEmpty()) << "layers 4 and 5 never accept";

    // Emptied first, so the comparison below counts just the two calls that follow. Layers 9 and
    // 12 are both out of range, yet the text is expected once: the second invalid layer is
    // answered without a second report.
    reports.clear();
    EXPECT_FALSE(d->IsLayerEnabled(9));
    EXPECT_FALSE(d->IsLayerEnabled(12));
    EXPECT_EQ(reports, std::vector<std::string>{"Invalid layer."}) << "reported once, answered off";
}

TEST_F(DebugCollectorTest, ListLengthsAndStrips)
{
    struct Case
    {
        const char* what;
        int count;
        size_t records;
        bool refused;
    };
    // The cases sit on both sides of each limit. 1,023 points is the longest list accepted and
    // 1,024 is refused with a report. A single point has no segment to draw, so it is dropped
    // without any report.
    const Case cases[] = {{"1023 line points", 1023, 1, false}, {"1024 line points", 1024, 0, true},
                          {"one line point", 1, 0, false}};
    for (const Case& c : cases)
    {
        // Each case gets its own collector, so the record count starts from zero and an accepted
        // list does not show up in the next case.
        DebugGraphicUtils::ResetInstance();
        d = DebugGraphicUtils::Instance();
        for (uint8_t& s : d->switches)
            s = 1;
        reports.clear();
        d->AddLines(points.data(), c.count, 0, &red, 1);
        EXPECT_EQ(size_t(records().Length()), c.records) << c.what;
        EXPECT_EQ(reports, c.refused ? std::vector<std::string>{"to many render points in debugGraphic Utils"}
                                     : std::vector<std::string>{})
            << c.what;
    }
    DebugGraphicUtils::ResetInstance();
    d = DebugGraphicUtils::Instance();
    for (uint8_t& s : d->switches)
        s = 1;

    // A strip of n points is stored as n - 1 separate segments with 2(n - 1) indices, each inner
    // point being used twice. Three points give 4 indices and four points give 6. The third vertex
    // must be red as well, although a single colour is passed for the whole strip.
    const Vector3 strip[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    d->AddLineStrip(strip, 3, 0, &red, 1);
    d->AddLineStrip(strip, 4, 0, &red, 1);
    ASSERT_EQ(records().Length(), 2);
    EXPECT_EQ(Indices(records()[0]), (std::vector<uint16_t>{0, 1, 1, 2}));
    EXPECT_EQ(Indices(records()[1]), (std::vector<uint16_t>{0, 1, 1, 2, 2, 3}));
    EXPECT_EQ(records()[0]->primitive, DebugGraphicUtils::PRIM_LINE_STRIP);
    EXPECT_EQ(records()[0]->vertices[2].r, 255);
}

TEST_F(DebugCollectorTest, ShapeInstancesShareARecordByBuffersAndColour)
{
    // Nothing is drawn in this test, so made-up addresses are enough. They only have to tell one
    // buffer from another and must not be dereferenced.
    BufferObject* vb = reinterpret_cast<BufferObject*>(0x10);
    BufferObject* ib = reinterpret_cast<BufferObject*>(0x20);
    const Color blue(0, 0, 255, 255);
    Matrix at;
    at.SetTranslation(Vector3(5.0f, 6.0f, 7.0f));
    // The first two calls agree in buffers, colour and primitive, so they share a record with two
    // instances, even though their matrices differ. The third changes the colour and the fourth
    // the primitive from 4 to 1, and each opens a record of its own, which makes three.
    d->AddShapeInstance(vb, ib, 8, 36, 4, &red, 0, Matrix());
    d->AddShapeInstance(vb, ib, 8, 36, 4, &red, 0, at);
    d->AddShapeInstance(vb, ib, 8, 36, 4, &blue, 0, Matrix());
    d->AddShapeInstance(vb, ib, 8, 36, 1, &red, 0, Matrix());
    ASSERT_EQ(records().Length(), 3) << "another colour or primitive makes another record";
    EXPECT_EQ(records()[0]->instances.Length(), 2);
    // The instance keeps twelve floats, three for each matrix row, and the translation is the last
    // group: x at 9, y at 10 and z at 11, here 5, 6 and 7.
    const BaseInst& second = records()[0]->instances[1];
    EXPECT_EQ(second.rows[9], 5.0f);
    EXPECT_EQ(second.rows[11], 7.0f);
    EXPECT_EQ(records()[1]->colour, blue);

    // A box of half size (1, 2, 3) at the origin: the unit box scaled to 2 x 4 x 6.
    DebugGraphicUtils::ResetInstance();
    d = DebugGraphicUtils::Instance();
    d->switches[0] = 1;
    d->AddBox(Vector3::Zero, Vector3(1.0f, 2.0f, 3.0f), 0, &red);
    ASSERT_EQ(records().Length(), 1);
    const DebugGraphicUtils::RenderData* box = records()[0];
    EXPECT_EQ(box->vertexCount, 8);
    EXPECT_EQ(box->indexCount, 36);
    // The scale factors stand at 0, 4 and 8 and equal the half sizes 1, 2 and 3, so the shared box
    // reaches one unit to each side of its centre. The last three floats are the zero translation.
    const float* r = box->instances[0].rows;
    EXPECT_EQ((std::vector<float>(r, r + 12)), (std::vector<float>{1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}));
}

TEST_F(DebugCollectorTest, RaysPersistUntilClearedAndBecomeHelperLines)
{
    // The switch is tested when a ray is added, not when it is drawn: a ray offered while it is
    // off is lost and does not appear once the switch is turned on.
    d->switches[DebugGraphicUtils::kSwitchHelpers] = 0;
    d->AddRay(Vector3::Zero, Vector3(0, 0, 1), &red, 0);
    EXPECT_TRUE(d->GetRays().IsEmpty()) << "only while the helpers switch is on";
    d->switches[DebugGraphicUtils::kSwitchHelpers] = 1;
    // Four rays with tags 0, 1, 0 and 1, mixed on purpose so that clearing one tag has to remove
    // entries from the middle and from the end. DrawRays makes one record for each, in the order
    // they were added.
    d->AddRay(Vector3::Zero, Vector3(0, 0, 1), &red, 0);            // a
    d->AddRay(Vector3(1, 0, 0), Vector3(0, 1, 0), &red, 1);         // b
    d->AddRaySegment(Vector3(2, 0, 0), Vector3(2, 5, 0), &red);     // c, tag 0
    d->AddRay(Vector3(3, 0, 0), Vector3(0, 1, 0), &red, 1);         // d
    d->DrawRays();
    ASSERT_EQ(records().Length(), 4);
    // The second vertex is start plus direction times 2000, so (0, 0, 1) from the origin ends at
    // (0, 0, 2000). A segment instead stores the given end point unchanged.
    EXPECT_EQ(Position(records()[0]->vertices[1]), Vector3(0, 0, 2000)) << "a ray is 2000 long";
    EXPECT_EQ(Position(records()[2]->vertices[1]), Vector3(2, 5, 0)) << "a segment ends at its end";
    EXPECT_EQ(records()[0]->layer, DebugGraphicUtils::kLayerHelpers);
    EXPECT_EQ(records()[0]->vertices[0].r, 255);
    EXPECT_EQ(records()[0]->vertices[0].a, 255);

    // Removes b and d, the rays tagged 1. What stays is a and then c, which shows that removal
    // closes the gaps without swapping entries. The value -1 further down matches every tag and
    // empties the list.
    d->ClearRays(1);
    ASSERT_EQ(d->GetRays().Length(), 2);
    EXPECT_EQ(d->GetRays()[0]->start, Vector3::Zero);
    EXPECT_EQ(d->GetRays()[1]->start, Vector3(2, 0, 0)) << "layer 0 keeps its order";
    d->ClearRays(-1);
    EXPECT_TRUE(d->GetRays().IsEmpty());
}

TEST_F(DebugCollectorTest, ConesCirclesAndRings)
{
    Array<VertexPosColor> v;
    Array<uint16_t> i;
    struct Case
    {
        bool wire;
        int indices;
    };
    // Solid and wire cones share the same 17 vertices and differ only in their index lists: 42
    // indices are 14 triangles and 32 are 16 lines. The arrays are not emptied between calls, so
    // the exact lengths also show that the generator replaces what was there instead of appending.
    for (const Case c : {Case{false, 42}, Case{true, 32}})
    {
        BuildCone(1.0f, v, i, 1.0f, nullptr, nullptr, 8, c.wire);
        EXPECT_EQ(v.Length(), 17);
        EXPECT_EQ(i.Length(), c.indices);
        for (uint16_t k : i)
            EXPECT_LT(k, 17);
    }
    // The first argument is the full opening angle. Half of pi/2 is pi/4, whose tangent is 1, so
    // at length 2 the rim has radius 2. The rim lies at z = -2, which means the cone opens towards
    // negative z.
    BuildCone(3.14159265f / 2.0f, v, i, 2.0f, nullptr, nullptr, 8, true);
    EXPECT_NEAR(std::hypot(v[1].x, v[1].y), 2.0f, 1e-5f) << "tan(pi/4) x 2";
    EXPECT_FLOAT_EQ(v[1].z, -2.0f);

    // Rings of radius 8: four line records of radius 2, 4, 6 and 8 about the centre, in the plane whose
    // normal is given (a vertical normal included).
    const Vector3 centre(10.0f, 1.0f, -4.0f);
    // The vertical normal is the awkward one: a direction in the plane found by crossing the
    // normal with the up axis would have zero length there. The second normal covers the ordinary
    // case.
    for (const Vector3& normal : {Vector3(0, 1, 0), Vector3(1, 0, 0)})
    {
        DebugGraphicUtils::ResetInstance();
        d = DebugGraphicUtils::Instance();
        // Only switch 3 is on. In the layer table it serves layer 8 alone, so any record seen here
        // must have gone through that layer.
        d->switches[3] = 1;
        d->AddRings(8.0f, centre, normal, &red);
        ASSERT_EQ(records().Length(), 4);
        for (int k = 0; k < 4; ++k)
        {
            const DebugGraphicUtils::RenderData* ring = records()[k];
            EXPECT_EQ(ring->layer, DebugGraphicUtils::kLayerStealth);
            EXPECT_EQ(ring->primitive, DebugGraphicUtils::PRIM_LINES);
            // Vertices 9 to 17 are the ones measured, and each must lie on the circle. The
            // expected radius is 2(k + 1), so record 0 has radius 2 and record 3 has the full 8.
            // The tolerance for leaving the plane grows with the radius, from about 0.02 for the
            // inner ring to 0.08 for the outer.
            for (int s = 9; s < 18; ++s)
            {
                const Vector3 offset = Position(ring->vertices[s]) - centre;
                EXPECT_NEAR(offset.Length(), 2.0f * (k + 1), 1e-3f) << k;
                EXPECT_NEAR(Vector3::Dot(offset, normal), 0.0f, 0.01f * offset.Length()) << "in the ring's plane";
            }
        }
    }
}

TEST_F(DebugCollectorTest, ShapeGeneratorCounts)
{
    Array<VertexPosColor> v;
    Array<uint16_t> i;
    struct Case
    {
        const char* what;
        int vertices, solid, wire;
    };
    // The sphere is 8 rings of 9 vertices, 72 in all. Between them lie 7 bands of 9 cells, and 63
    // cells give 378 indices at 6 each when solid and 504 at 8 each when wire. The box has 12
    // triangles, so 36 indices, and 12 edges, so 24.
    const Case cases[] = {{"sphere", 72, 378, 504}, {"cylinder", 64, 180, 96}, {"disc", 18, 54, 72}, {"box", 8, 36, 24}};
    for (const Case& c : cases)
    {
        for (bool wire : {false, true})
        {
            const std::string what = c.what;
            if (what == "sphere")
                BuildSphere(2.0f, v, i, nullptr, nullptr, wire);
            else if (what == "cylinder")
                BuildCylinder(1.0f, v, i, 3.0f, wire);
            else if (what == "disc")
                BuildDisc(1.0f, v, i, nullptr, nullptr, wire);
            else
                BuildBox(v, i, wire);
            EXPECT_EQ(v.Length(), c.vertices) << c.what;
            EXPECT_EQ(i.Length(), wire ? c.wire : c.solid) << c.what << " wire " << wire;
            // An index equal to the vertex count would read past the array. The assertion stops at
            // the first such index instead of repeating the failure for the rest of the list.
            for (uint16_t k : i)
                ASSERT_LT(k, c.vertices) << c.what;
        }
    }
    // Sphere poles: the first ring collapses to (0, r, 0), the last to (0, -r, 0).
    BuildSphere(2.0f, v, i, &red, nullptr, false);
    // The first ring is vertices 0 to 8, and the last starts at 7 x 9 = 63. All nine vertices of a
    // ring exist at the pole too, so they share one position there.
    for (int s = 0; s < 9; ++s)
    {
        EXPECT_NEAR(v[s].y, 2.0f, 1e-3f);
        EXPECT_NEAR(v[63 + s].y, -2.0f, 1e-3f);
        EXPECT_NEAR(std::hypot(v[63 + s].x, v[63 + s].z), 0.0f, 1e-3f);
    }
    // Vertex 40 is the fifth of the fifth ring (4 x 9 + 4), well away from the poles, so the
    // colour is shown to reach the body of the sphere.
    EXPECT_EQ(v[40].r, 255);
    EXPECT_EQ(v[40].g, 0);
}

// --- with a device --------------------------------------------------------------------------------------

namespace
{
class DebugDrawTest : public GpuDrawTest
{
protected:
    void SetUp() override
    {
        GpuDrawTest::SetUp();
        // A skip in the base fixture only leaves the base's own SetUp, so it has to be tested
        // again here before anything touches the device.
        if (IsSkipped())
            return;
        DebugGraphicUtils::ResetInstance();
        d = DebugGraphicUtils::Instance();
        for (uint8_t& s : d->switches)
            s = 1;
        Clear();
    }
    // Collector and shape library go before the base fixture's teardown, because the buffers they
    // hold belong to its device.
    void TearDown() override
    {
        DebugGraphicUtils::ResetInstance();
        BasicShapeLibrary::ResetInstance();
        GpuDrawTest::TearDown();
    }
    // The draw calls of one RenderShapes.
    std::vector<std::string> Draws()
    {
        // The recorder starts right before RenderShapes, so calls made while a test was setting up
        // are not counted. The filter below is a prefix test, which lets instanced draws through
        // as well. Rendering also empties the collector, so calling this twice shows two separate
        // frames.
        GLRecorder recorder;
        d->RenderShapes();
        std::vector<std::string> draws;
        for (const std::string& call : recorder.Take())
            if (call.rfind("DrawElements", 0) == 0)
                draws.push_back(call);
        return draws;
    }
    // Builds the expected text with the recorder's own formatter, so both sides are spelled alike.
    // The null pointer is an offset of zero into the bound index buffer, which means each batch is
    // drawn from the buffer's start.
    static std::string Elements(GLenum mode, int count)
    {
        return glrec::Format("DrawElements", mode, count, GLenum(GL_UNSIGNED_SHORT), static_cast<const void*>(nullptr));
    }
    DebugGraphicUtils* d = nullptr;
    Color red{255, 0, 0, 255};
};
}

TEST_F(DebugDrawTest, SwitchedOffDrawsNothingAndRestoresStatesAndCamera)
{
    // The shapes below are offered while every switch is off, so the collector has nothing to
    // draw. The view scale of 2 and the colour value of 0.25 are unusual on purpose: a render that
    // fell back to defaults instead of restoring would show.
    for (uint8_t& s : d->switches)
        s = 0;
    const Vector3 line[2] = {{-1, 0, 0}, {1, 0, 0}};
    d->AddLines(line, 2, 0, &red, 1);
    d->AddBox(Vector3::Zero, Vector3(0.5f, 0.5f, 0.5f), 0, &red);
    Matrix view = Matrix::MakeUniformScale(2.0f);
    device->SetViewMatrix(view);
    device->color[2] = 0.25f;
    BlendState* blend = device->blendState;
    DepthState* depth = device->depthState;
    RasterizerState* raster = device->rasterizerState;
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(device->GetViewMatrix(), view);
    EXPECT_EQ(device->blendState, blend);
    EXPECT_EQ(device->depthState, depth);
    EXPECT_EQ(device->rasterizerState, raster);
    EXPECT_EQ(device->color[2], 0.25f);
}

TEST_F(DebugDrawTest, BatchesPointsLinesTrianglesAndInstances)
{
    const Vector3 p[3] = {{-0.5f, -0.5f, 0}, {0, 0, 0}, {0.5f, 0.5f, 0}};
    d->AddPoints(p, 3, 0, &red, 1);
    d->AddPoints(p, 3, 0, &red, 1);
    EXPECT_EQ(Draws(), std::vector<std::string>{Elements(GL_POINTS, 6)}) << "two point records, one draw";

    // Lines of both kinds share one draw; triangles get their own; boxes of one colour one instanced draw.
    const Color blue(0, 0, 255, 255);
    // Two line points give 2 indices and the strip of three gives 4, which makes the 6 of the line
    // draw. The pyramid's 18 indices are 6 triangles. The two red boxes become one draw with two
    // instances, while the blue box has a record of its own.
    d->AddLines(p, 2, 0, &red, 1);
    d->AddLineStrip(p, 3, 0, &red, 1);
    d->AddPyramid(Vector3::Zero, Vector3(0.1f, 0, 0), Vector3(0, 0.1f, 0), 0, &red, 0.1f);
    d->AddBox(Vector3(0.5f, 0.5f, 0), Vector3(0.1f, 0.1f, 0.1f), 0, &red);
    d->AddBox(Vector3(-0.5f, 0.5f, 0), Vector3(0.1f, 0.1f, 0.1f), 0, &red);
    d->AddBox(Vector3(0.5f, -0.5f, 0), Vector3(0.1f, 0.1f, 0.1f), 0, &blue);
    const std::string instanced2 =
        glrec::Format("DrawElementsInstanced", GLenum(GL_TRIANGLES), 36, GLenum(GL_UNSIGNED_SHORT),
                      static_cast<const void*>(nullptr), 2);
    // The device sends a single instance as a plain draw.
    const std::string instanced1 = Elements(GL_TRIANGLES, 36);
    EXPECT_EQ(Draws(), (std::vector<std::string>{glrec::Format("DrawElements", GLenum(GL_LINES), 6,
                                                               GLenum(GL_UNSIGNED_SHORT), static_cast<const void*>(nullptr)),
                                                 Elements(GL_TRIANGLES, 18), instanced2, instanced1}));
    EXPECT_TRUE(d->GetRecords().IsEmpty()) << "records live one frame";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // The boxes land where they were put, in their colour.
    const std::vector<uint8_t> px = Read();
    const std::array<uint8_t, 4> redBox = At(px, 0.5f, 0.5f), blueBox = At(px, 0.5f, -0.5f);
    EXPECT_GT(redBox[0], 200);
    EXPECT_LT(redBox[2], 50);
    EXPECT_GT(blueBox[2], 200);
    EXPECT_LT(blueBox[0], 50);
    EXPECT_FALSE(Drawn(px, -0.9f, -0.9f));
}

TEST_F(DebugDrawTest, BadRecordsAndOverflowDropOnlyWhatDoesNotFit)
{
    // A record whose index reaches past its own vertices is skipped; the good one is still drawn.
    const VertexPosColor tri[3] = {};
    const uint16_t bad[3] = {0, 1, 3};
    // The record is allocated here and not deleted: the collector takes it over with
    // AddRenderData. Index 3 is one past the last of its three vertices, so only the pyramid's 18
    // indices may reach the draw.
    auto* record = new DebugGraphicUtils::RenderData();
    d->AddRenderData(record, 3, tri, 3, bad, DebugGraphicUtils::PRIM_TRIANGLES, 0);
    d->AddPyramid(Vector3::Zero, Vector3(0.1f, 0, 0), Vector3(0, 0.1f, 0), 0, &red, 0.1f);
    EXPECT_EQ(Draws(), std::vector<std::string>{Elements(GL_TRIANGLES, 18)});

    // Index staging: 393,216 indices hold 131 records of 3,000 and no more; the frame draws those that fit
    // and reports each record it drops.
    std::vector<std::string> reports;
    s_reports = &reports;
    SetAssertAnswerOverride(&RecordReport);
    // Indices repeat 0, 1, 2, so each record needs 3,000 indices but just 3 vertices. The index
    // space therefore runs out first: 131 records use only 393 vertices.
    std::vector<uint16_t> many(3000);
    for (size_t k = 0; k < many.size(); ++k)
        many[k] = uint16_t(k % 3);
    // 393,216 / 3,000 is 131 with 216 left over. Of the 133 records added, 131 go out as one draw
    // of 393,000 indices, and the last two are dropped with one report each.
    const int fit = DebugGraphicUtils::kStagingIndices / 3000;
    for (int k = 0; k < fit + 2; ++k)
    {
        auto* big = new DebugGraphicUtils::RenderData();
        d->AddRenderData(big, 3, tri, 3000, many.data(), DebugGraphicUtils::PRIM_TRIANGLES, 0);
    }
    EXPECT_EQ(Draws(), std::vector<std::string>{Elements(GL_TRIANGLES, fit * 3000)});
    EXPECT_EQ(reports, std::vector<std::string>(2, "to many vertices in debug graphic utils"));
    // This fixture's TearDown leaves the override alone, so it is removed here, before the local
    // list it writes to goes out of scope.
    SetAssertAnswerOverride(nullptr);
    s_reports = nullptr;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(DebugDrawTest, CatmullRomPathDrawsThroughTheDevice)
{
    CatmullRomPath path;
    path.AddPoint(Vector3(-0.8f, 0.0f, 0.0f));
    path.AddPoint(Vector3(0.8f, 0.0f, 0.0f));
    path.BuildLineVertices(0.0f);
    // Started after the vertices are built, so only the calls of Draw are recorded. The 150
    // indices are 75 line segments, and the pointer is the path's own index array, not an offset
    // into a buffer as in the collector's draws.
    GLRecorder recorder;
    path.Draw();
    std::vector<std::string> draws;
    for (const std::string& call : recorder.Take())
        if (call.rfind("DrawElements", 0) == 0)
            draws.push_back(call);
    EXPECT_EQ(draws, std::vector<std::string>{glrec::Format("DrawElements", GLenum(GL_LINES), 150,
                                                            GLenum(GL_UNSIGNED_SHORT), static_cast<const void*>(path.GetIndices()))});
    const std::vector<uint8_t> px = Read();
    // The line may be rasterised just above or below y = 0 and has gaps between its dashes, so
    // three close rows are sampled in fine steps along x. One hit is enough.
    int drawn = 0;
    for (float x = -0.9f; x < 0.9f; x += 1.0f / kSize)
        for (float y : {-1.5f / kSize, 0.0f, 1.5f / kSize})
            drawn += Drawn(px, x, y) ? 1 : 0;
    EXPECT_GT(drawn, 0) << "the path's dashes reach the target";
}
