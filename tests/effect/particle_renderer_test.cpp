// The particle batch: vertex layout, quad corners by anchor, light-map and mask cells, blend kinds and
// haze, the announced capacity, and the frame build walking the systems back to front.
#include "effect/ParticleTestSupport.h"

#include <cstring>

#include "SDK/effect/particles/ParticleRenderer.h"

namespace
{
// Runs the batch on a renderer of its own, writing quads straight into its vertex arrays, so the
// tests need no draw call to see the result.
struct BatchTest : EffectTest
{
    void SetUp() override
    {
        EffectTest::SetUp();
        // A null sheet already marked as looked up stops the renderer from searching for one.
        r.sheet = nullptr;
        r.sheetLookedUp = true;
    }
    // The same cell serves as light-map and mask cell; 4 is the middle of the 3 by 3 grid. The
    // default haze of -1 writes no haze quad. Begin must have announced room first, or the quad is
    // dropped.
    void Quad(int anchor, float haze = -1.0f, int cell = 4)
    {
        const uint8_t colour[4] = {10, 20, 30, 40};
        r.AddQuad(0.0f, 0, Vector3{5, 5, 5}, cell, cell, colour, 0.25f, 0.75f, anchor, haze);
    }
    ParticleRenderer r;
};

float At(const ParticleVertex& v, int offset)
{
    // Copying the bytes reads a float at any byte offset without breaking the aliasing rules.
    float f;
    std::memcpy(&f, reinterpret_cast<const uint8_t*>(&v) + offset, 4);
    return f;
}
} // namespace

TEST_F(BatchTest, VertexFieldsSitAtTheirOffsets)
{
    r.Begin(1);
    Quad(PANCHOR_MIDDLE);
    const ParticleVertex& v = r.vertices[0];
    // The layout is position at 0, four colour bytes at 12, then three UV pairs at 16, 24 and 32
    // and two floats at 40 and 44, 48 bytes in all. Shader attribute offsets have to agree with
    // it.
    EXPECT_EQ(At(v, 0), v.position[0]);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&v);
    EXPECT_EQ(bytes[12], 10);
    EXPECT_EQ(bytes[15], 40);
    EXPECT_EQ(At(v, 16), 0.0f);      // u min of the whole texture
    EXPECT_EQ(At(v, 20), 1.0f);      // 1 - v min
    // The middle cell's centre 0.5 less half the sampled square's side, 0.11785.
    EXPECT_NEAR(At(v, 24), 0.38215f, 1e-4f);
    EXPECT_NEAR(At(v, 32), 0.38215f, 1e-4f);
    EXPECT_EQ(At(v, 40), 0.25f);
    EXPECT_EQ(At(v, 44), 0.75f);
}

TEST_F(BatchTest, CellsSampleARotatingSquareInsideTheirGridCell)
{
    // The sampled square has a diagonal as long as the cell's side, so it stays inside the cell at
    // any angle. Its side is (1/3) / sqrt(2) = 0.2357: cell 0, centred at 1/6, spans 0.0488 to
    // 0.2845. Turned by 45 degrees, its corners reach the cell's edges, 1/3 and 2/3 for cell 4.
    struct Case
    {
        int cell;
        float angle, uMin, uMax, vMin, vMax; // in texture space (before the V flip)
    } cases[] = {
        {4, 0.0f, 0.38215f, 0.61785f, 0.38215f, 0.61785f},
        {0, 0.0f, 0.048816f, 0.28452f, 0.048816f, 0.28452f},
        {8, 0.0f, 0.71548f, 0.95118f, 0.71548f, 0.95118f},
        {4, 0.7853982f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f / 3.0f, 2.0f / 3.0f}, // 45 degrees touches the cell
    };
    for (const Case& c : cases)
    {
        float uv[4][2];
        ParticleRenderer::CellUV(c.cell, c.angle, uv);
        // The start values lie outside 0 to 1, so the first corner replaces them all.
        float u0 = 2, u1 = -1, v0 = 2, v1 = -1;
        for (auto& p : uv)
        {
            u0 = std::min(u0, p[0]), u1 = std::max(u1, p[0]);
            // Undoes the V flip that CellUV applies, to compare in texture space.
            v0 = std::min(v0, 1.0f - p[1]), v1 = std::max(v1, 1.0f - p[1]);
        }
        EXPECT_NEAR(u0, c.uMin, 1e-4f) << c.cell << " " << c.angle;
        EXPECT_NEAR(u1, c.uMax, 1e-4f);
        EXPECT_NEAR(v0, c.vMin, 1e-4f);
        EXPECT_NEAR(v1, c.vMax, 1e-4f);
    }
}

TEST_F(BatchTest, AnchorsPutThePositionAtTheCentreOrAnEdge)
{
    struct Case
    {
        int anchor;
        float lowY, highY;
    } cases[] = {{PANCHOR_MIDDLE, 4.0f, 6.0f}, {PANCHOR_TOP, 5.0f, 7.0f}, {PANCHOR_BOTTOM, 3.0f, 5.0f}};
    for (const Case& c : cases)
    {
        // The axes carry the full height and width, so a length of 2 reaches 1 to either side of a
        // centred position. They must be set before the quad is added.
        r.heightAxis = Vector3{0, 2, 0};
        r.widthAxis = Vector3{2, 0, 0};
        r.Begin(1);
        Quad(c.anchor);
        float lo = 1e9f, hi = -1e9f;
        for (int i = 0; i < 4; ++i)
        {
            lo = std::min(lo, r.vertices[i].position[1]);
            hi = std::max(hi, r.vertices[i].position[1]);
        }
        EXPECT_FLOAT_EQ(lo, c.lowY) << c.anchor;
        EXPECT_FLOAT_EQ(hi, c.highY) << c.anchor;
        // The anchor shifts the quad along the height axis only; vertex 0 stays on the left edge
        // and vertex 2 on the right.
        EXPECT_FLOAT_EQ(r.vertices[0].position[0], 4.0f);
        EXPECT_FLOAT_EQ(r.vertices[2].position[0], 6.0f);
    }
}

TEST_F(BatchTest, CapacityAndHazeBoundWhatIsWritten)
{
    r.hazeEnabled = true;
    r.Begin(2);
    Quad(PANCHOR_MIDDLE, 0.5f);
    // A strength of 0 writes the quad but no haze quad, just as a negative one does.
    Quad(PANCHOR_MIDDLE, 0.0f);
    Quad(PANCHOR_MIDDLE, 0.5f); // past the announced two
    EXPECT_EQ(r.quadCount, 2);
    // The third quad is dropped from both lists; had its haze been kept, this would be 2.
    EXPECT_EQ(r.hazeQuadCount, 1);
    EXPECT_EQ(r.hazeVertices[3].cornerUV[0], 1.0f);
    EXPECT_EQ(r.hazeVertices[0].strength, 0.5f);
    r.Begin(0);
    Quad(PANCHOR_MIDDLE);
    EXPECT_EQ(r.quadCount, 0);
    EXPECT_TRUE(r.vertices.empty());
}

TEST_F(BatchTest, BlendKindsShapeColourAlphaAndHaze)
{
    // Alpha 0.5 becomes the byte 127. ADDI keeps the colour and writes alpha 0; ADAL scales the
    // colour, 200 * 127 / 255 = 99, and also writes 0; NORM scales it and writes 127; BLND keeps
    // it and writes 127. Automatic haze follows the colour for ADDI, 200 / 255, and alpha for the
    // others, 127 / 255; NORM needs hazeOnNorm for it. A haze of -1 expects no quad.
    struct Case
    {
        int blend, hazeType;
        bool hazeOnNorm;
        uint8_t rgba[4];
        float haze;
    } cases[] = {
        {PBLEND_ADDI, PHAZE_AUTO, false, {200, 100, 50, 0}, 200.0f / 255.0f},
        {PBLEND_ADAL, PHAZE_AUTO, false, {99, 49, 24, 0}, 0.49804f},
        {PBLEND_NORM, PHAZE_AUTO, false, {99, 49, 24, 127}, -1.0f},
        {PBLEND_NORM, PHAZE_AUTO, true, {99, 49, 24, 127}, 0.49804f},
        {PBLEND_BLND, PHAZE_FORCED, false, {200, 100, 50, 127}, 2.0f},
        {PBLEND_ADDI, PHAZE_DISABLED, false, {200, 100, 50, 0}, -1.0f},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        PConfig* config = MakeConfig(("blend" + std::to_string(n++)).c_str());
        PGroup* g = config->GetGroup(0);
        g->blend = c.blend;
        g->hazeType = c.hazeType;
        g->hazeFactor = 2.0f;
        PAnimComponent* colour = new PAnimComponent();
        colour->type = TPK_COLOR;
        colour->defaultVals.colorMin = colour->defaultVals.colorMax = Color(200, 100, 50, 255);
        g->animComponents.PushItem(colour);
        config->FinishLoad();
        PSystem s(config, Vector3{0, 1, 0});
        s.hazeOnNorm = c.hazeOnNorm;
        s.SetAlpha(0.5f);
        s.Update(0.1f);
        ASSERT_EQ(s.CountParticles(), 1);
        r.hazeEnabled = true;
        // PrepareParticle is called without BuildFrame here, so the room for its one quad is
        // announced by hand.
        r.Begin(1);
        PrepareParticle(*s.FirstParticle(), r);
        ASSERT_EQ(r.quadCount, 1);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(r.vertices[0].color[k], c.rgba[k]) << "blend " << c.blend << " channel " << k;
        if (c.haze > 0.0f)
        {
            ASSERT_EQ(r.hazeQuadCount, 1) << c.blend;
            // Automatic haze is multiplied by the group's factor of 2, while the forced case is
            // the factor itself, already 2 in the table.
            EXPECT_NEAR(r.hazeVertices[0].strength, c.haze * (c.hazeType == PHAZE_FORCED ? 1.0f : 2.0f), 1e-3f);
        }
        else
            EXPECT_EQ(r.hazeQuadCount, 0) << c.blend;
    }
}

TEST_F(EffectTest, FrameBuildWritesVisibleSystemsFarthestFirst)
{
    ParticleRenderer* r = ParticleRenderer::GetInstance();
    r->sheet = nullptr;
    r->sheetLookedUp = true;
    g_frameParticleCount = 0;
    UpdateEffects();
    r->BuildFrame();
    EXPECT_EQ(r->capacity, 0);
    EXPECT_EQ(r->quadCount, 0) << "a frame without particles writes nothing";
    PConfig* config = MakeConfig("frame.psc");
    // The nearer system is added first, so insertion order alone would fail the check below.
    for (float x : {10.0f, 30.0f})
    {
        PSystem* s = new PSystem(config, Vector3{0, 1, 0});
        s->SetPosition(x, 0, 0);
        s->distanceSq = x * x;
        AddEffect(s);
    }
    FlushEffectQueues();
    // The second frame shows that the batch starts afresh: the count stays 2 and does not reach 4.
    for (int frame = 0; frame < 2; ++frame)
    {
        g_frameParticleCount = 0;
        UpdateEffects();
        // Set between the update and the sort, so the order rests on x alone: 900 comes before
        // 100. The cast holds because only particle systems were added.
        for (IEffect* e = FirstLiveEffect(); e; e = NextLiveEffect(e))
            e->distanceSq = static_cast<PSystem*>(e)->position.x * static_cast<PSystem*>(e)->position.x;
        SortEffectsByDistance();
        r->BuildFrame();
        FlushEffectQueues();
    }
    ASSERT_EQ(r->quadCount, 2);
    // A quad has four vertices, so index 4 begins the second system's quad.
    EXPECT_GT(r->vertices[0].position[0], r->vertices[4].position[0]) << "farther first";
    ParticleRenderer::Destroy();
}
