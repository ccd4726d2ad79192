// Broken props: conversion of mesh layouts, the five-piece split by family, bodies and dust on landing,
// the ten-second end, deletion one per frame and the clear.
#include "DestructionTestSupport.h"

#include "SDK/utils/Debug.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace
{
// Vertices are flat runs of eight floats (position, normal, uv), so starting at index 1 and
// stepping by 8 touches the y of each position and nothing else. The mesh comes in by value, so
// the caller's copy keeps its height.
ShapeMesh Raised(ShapeMesh m, float dy)
{
    for (size_t i = 1; i < m.vertices.size(); i += 8)
        m.vertices[i] += dy;
    return m;
}

// A flat tiled sheet in the xz plane at y = 0, sx by sz.
ShapeMesh Sheet(const char* name, float sx, float sz, int n)
{
    // Builds (n + 1) * (n + 1) vertices, row by row along z, with u growing along x and v along z.
    // Indices are 16 bits wide, so n must stay at 255 or below; the tests use 40, which gives 1681
    // vertices.
    ShapeMesh m;
    m.name = name;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            m.AddVertex(sx * (float(i) / n - 0.5f), 0, sz * (float(j) / n - 0.5f), 0, 1, 0, float(i) / n, float(j) / n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
        {
            // a is this tile's corner and b the same corner one row further in z. With n = 40,
            // tile i = 2 in row j = 1 has a = 43 and b = 84, and its two triangles share the edge
            // from a to b + 1.
            const uint16_t a = uint16_t(j * (n + 1) + i), b = uint16_t(a + n + 1);
            m.indices.insert(m.indices.end(), {a, uint16_t(a + 1), uint16_t(b + 1), a, uint16_t(b + 1), b});
        }
    return m;
}

// World-space extent of a piece along an axis (0 x, 1 y, 2 z) from its centre and half extents.
void Extent(const GameObjectDeathVisualBF::BrokenPart& p, int axis, float& low, float& high)
{
    const float c[3] = {p.centre.x, p.centre.y, p.centre.z};
    const float h[3] = {p.halfExtents.x, p.halfExtents.y, p.halfExtents.z};
    low = c[axis] - h[axis];
    high = c[axis] + h[axis];
}

// Steps the world and the visuals for the frames, stopping once the visual has ended: the update after its
// end deletes it, and the tests read its pieces afterwards.
void StepWhileRunning(PhysicsWorld& world, const GameObjectDeathVisualBF& visual, int frames)
{
    for (int frame = 0; frame < frames && visual.GetState() != GameObjectDeathVisualBF::STATE_FINISHED; ++frame)
    {
        world.Step(false);
        UpdateObjectGibs();
    }
}

// The ground override is a plain function pointer and cannot capture a test's local value, so the
// height goes through this variable. It keeps its value between tests: set it before installing
// FlatGround.
float g_groundHeight = 0.0f;
float FlatGround(float, float) { return g_groundHeight; }

int CountEffectsOf(const PConfig* config)
{
    // Flushing comes before the walk so that effects still waiting in a queue are counted too. The
    // match is by pointer, so pass the very config that was registered, not another with the same
    // contents.
    FlushEffectQueues();
    int n = 0;
    for (IEffect* e = FirstLiveEffect(); e; e = NextLiveEffect(e))
        if (e->GetSourceKey() == config)
            ++n;
    return n;
}
} // namespace

TEST(ObjectGibsGeometry, TakesPositionNormalAndUvFromEachLayout)
{
    struct Case
    {
        uint8_t layout;
        uint32_t stride;
        int uvOffset; // -1: refused
    };
    // The uv sits right behind the 24 bytes of position and normal in two layouts, and at byte 48
    // in the two longer ones. The refused layouts have strides of 12 and 24 bytes, which leave no
    // room for a uv after the normal.
    const Case cases[] = {{3, 32, 24}, {21, 40, 24}, {22, 56, 48}, {27, 64, 48}, {0, 12, -1}, {16, 24, -1}};
    // Counts the layouts that were refused in the loop below, not the calls of the assert
    // override.
    int asserts = 0;
    SetAssertAnswerOverride([](const char*, const char*) { return int(ASSERT_ANSWER_CONTINUE); });
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes(c.stride * 2, 0);
        for (int v = 0; v < 2; ++v)
        {
            const float head[6] = {float(v), 2, 3, 0, 1, 0};
            // A 12-byte vertex holds only the position. Copying all 24 bytes there would run past
            // the end of the buffer on the second vertex.
            std::memcpy(bytes.data() + v * c.stride, head, c.stride >= 24 ? 24 : 12);
            if (c.uvOffset >= 0)
            {
                // The u differs per vertex, 0.25 and then 1.25, so reading vertex 1 with a wrong
                // stride or offset cannot give the expected value by chance.
                const float uv[2] = {0.25f + v, 0.75f};
                std::memcpy(bytes.data() + v * c.stride + c.uvOffset, uv, 8);
            }
        }
        // The triangle repeats vertex 1 because there are only two vertices. Its three indices
        // must still all arrive: conversion does not drop degenerate triangles.
        uint16_t tri[3] = {0, 1, 1};
        Mesh mesh;
        mesh.vertexType = c.layout;
        mesh.vertices = bytes.data();
        mesh.vertexCount = 2;
        mesh.indices = tri;
        mesh.indexCount = 3;
        Array<VertexPosNormalTex> vertices;
        Array<uint16_t> indices;
        const bool ok = GameObjectDeathVisualBF::AppendMeshGeometry(mesh, vertices, indices);
        // The vertex bytes belong to the vector and the indices to the local array, so the mesh
        // lets go of both before it is destroyed.
        mesh.vertices = nullptr;
        mesh.indices = nullptr;
        EXPECT_EQ(ok, c.uvOffset >= 0) << int(c.layout);
        if (!ok)
        {
            ++asserts;
            // A refusal must leave both output arrays untouched, not half filled.
            EXPECT_EQ(vertices.Length(), 0);
            EXPECT_EQ(indices.Length(), 0);
            continue;
        }
        ASSERT_EQ(vertices.Length(), 2);
        ASSERT_EQ(indices.Length(), 3);
        EXPECT_FLOAT_EQ(vertices[1].x, 1.0f);
        EXPECT_FLOAT_EQ(vertices[1].ny, 1.0f);
        EXPECT_FLOAT_EQ(vertices[1].u, 1.25f) << int(c.layout);
        EXPECT_FLOAT_EQ(vertices[1].v, 0.75f) << int(c.layout);
    }
    SetAssertAnswerOverride(nullptr);
    EXPECT_EQ(asserts, 2);
}

TEST_F(DestructionTest, MeshesSplitIntoFiveSlabsByFamily)
{
    struct Case
    {
        const char* what;
        ShapeMesh mesh;
        int axis;          // the axis the slabs follow
        bool fromTheTop;   // piece 1 at the maximum face
        bool exactFifths;  // cut positions without a random share
    };
    // The tall shape is cut along y from the bottom up, and the others along their longer
    // horizontal axis from the maximum face down. Only the flat sheet is cut at exact fifths.
    const Case cases[] = {
        {"tall", Raised(MakeTiledBoxShape("tall_oh", 2, 6, 2, 0.25f), 3.0f), 1, false, false},
        {"long in z", MakeTiledBoxShape("long_oh", 2, 1, 8, 0.25f), 2, true, false},
        {"long in x", Sheet("sheet_oh", 10, 2, 40), 0, true, true},
    };
    for (const Case& c : cases)
    {
        Model* model = CreateModelFromShapes({c.mesh});
        const Mesh& mesh = model->meshes[0];
        const float meshLow[3] = {mesh.boundsMin.x, mesh.boundsMin.y, mesh.boundsMin.z};
        const float meshHigh[3] = {mesh.boundsMax.x, mesh.boundsMax.y, mesh.boundsMax.z};
        const float length = meshHigh[c.axis] - meshLow[c.axis];
        // The cuts of the two boxes contain a random share, so one split could pass by luck. Each
        // run builds a new visual and therefore new cuts.
        for (int run = 0; run < 5; ++run)
        {
            GameObjectDeathVisualBF visual(mesh);
            // Holds the face where the next slab must begin: first the mesh's own outer face, then
            // the end of each slab in turn.
            float previousEdge = c.fromTheTop ? meshHigh[c.axis] : meshLow[c.axis];
            for (int k = 0; k < kBrokenPartCount; ++k)
            {
                const auto& part = visual.GetPart(k);
                ASSERT_GT(part.indices.Length(), 0) << c.what << " piece " << k;
                float low, high;
                Extent(part, c.axis, low, high);
                // Each slab starts where the last ended (cuts may tilt: allow their sway).
                const float start = c.fromTheTop ? high : low;
                const float end = c.fromTheTop ? low : high;
                const float sway = c.axis == 1 ? 1.3f : 0.9f;
                EXPECT_NEAR(start, previousEdge, c.exactFifths ? 1e-4f : sway) << c.what << " piece " << k;
                // Five slabs have only four cuts between them, so the last piece has no cut
                // position to compare.
                if (k < 4)
                {
                    // The cut is measured from the face where piece 1 starts, whichever direction
                    // the slabs run. For the 10-long sheet the cuts must lie at 2, 4, 6 and 8; for
                    // a length of 8 with random shares and a sway of 0.9, the first fifth is 1.6
                    // and the cut may lie between 0.38 and 2.82.
                    const float cut = c.fromTheTop ? meshHigh[c.axis] - end : end - meshLow[c.axis];
                    const float fifth = float(k + 1) * length / 5.0f;
                    if (c.exactFifths)
                        EXPECT_NEAR(cut, fifth, 1e-4f) << c.what << " piece " << k;
                    else
                        EXPECT_TRUE(cut > 0.8f * fifth - sway && cut < 1.2f * fifth + sway) << c.what << " piece " << k;
                }
                previousEdge = end;
            }
        }
        delete model;
    }
}

TEST_F(DestructionTest, LaunchMakesFiveBodiesThatFallAndRaiseDustOnceOnLanding)
{
    PConfig* dust = PCfgMgr::Register("env_dust.psc");
    PConfig* breakDust = PCfgMgr::Register("env_dust_break.psc");
    dust->FinishLoad();
    breakDust->FinishLoad();
    // This ground lies above the limit under which landing is ignored, and below the launch height
    // of 3, so the pieces have to cross it on their way down.
    g_groundHeight = 1.0f;
    SetEffectGroundOverride(&FlatGround);
    Model* crate = CreateModelFromShapes({Raised(MakeTiledBoxShape("crate_oh", 1.5f, 1.5f, 1.5f, 0.25f), 0.75f)});
    auto* visual = new GameObjectDeathVisualBF(crate->meshes[0]);
    Matrix at;
    at.InitTranslation(0, 3, 0);
    visual->Launch(at);
    EXPECT_EQ(visual->GetState(), GameObjectDeathVisualBF::STATE_RUNNING);
    EXPECT_EQ(CountEffectsOf(breakDust), kBrokenPartCount);
    int bodies = 0;
    for (int k = 0; k < kBrokenPartCount; ++k)
        if (PhysicsBody* body = visual->GetPart(k).body)
        {
            ++bodies;
            EXPECT_EQ(body->GetWorld(), world.get());
        }
    EXPECT_EQ(bodies, kBrokenPartCount);

    // With no floor the pieces land on the ground height, fall on, and end the visual once all are deep below
    // the grid.
    StepWhileRunning(*world, *visual, 90);
    ASSERT_EQ(visual->GetState(), GameObjectDeathVisualBF::STATE_FINISHED) << "all pieces fell away within 3 s";
    int landed = 0;
    for (int k = 0; k < kBrokenPartCount; ++k)
    {
        // landed adds up as 0 or 1 per piece, so the sum reaches the piece count only if every
        // piece has landed.
        landed += visual->GetPart(k).landed;
        EXPECT_LT(visual->GetPart(k).transform.GetTranslation().y, 1.0f) << "pieces fall";
    }
    EXPECT_EQ(landed, kBrokenPartCount);
    EXPECT_EQ(CountEffectsOf(dust), kBrokenPartCount) << "one dust effect per landed piece, never another";
    // Element 13 is the y translation. The visual was launched at height 3, yet its own transform
    // stays at 0.
    EXPECT_FLOAT_EQ(visual->GetWorldTransform().m[13], 0.0f) << "pieces carry their own transforms";
    // This call deletes the visual, so its pointer must not be used after it.
    UpdateObjectGibs();
    EXPECT_TRUE(GetObjectGibs().IsEmpty()) << "the update after its end deletes the finished visual";
    delete crate;
}

TEST_F(DestructionTest, GroundAtOrBelowTheLimitNeverCountsAsLanding)
{
    PConfig* dust = PCfgMgr::Register("env_dust.psc");
    dust->FinishLoad();
    Model* crate = CreateModelFromShapes({Raised(MakeBoxShape("crate_oh", 1, 1, 1), 0.5f)});
    // The first value is the limit itself and must not count as ground; the others check zero and
    // a negative height.
    for (float ground : {0.0001f, 0.0f, -3.0f})
    {
        g_groundHeight = ground;
        SetEffectGroundOverride(&FlatGround);
        auto* visual = new GameObjectDeathVisualBF(crate->meshes[0]);
        visual->Launch(Matrix());
        StepWhileRunning(*world, *visual, 60);
        for (int k = 0; k < kBrokenPartCount; ++k)
            EXPECT_EQ(visual->GetPart(k).landed, 0) << ground;
        EXPECT_EQ(CountEffectsOf(dust), 0) << ground;
        // Stepping stops before a finished visual is deleted, so the clear removes it here,
        // finished or not, and the next pass starts with an empty list.
        ClearObjectGibs();
    }
    delete crate;
}

TEST_F(DestructionTest, VisualsFinishByTenSecondsAndGoOnePerFrame)
{
    Model* crate = CreateModelFromShapes({Raised(MakeBoxShape("crate_oh", 1, 1, 1), 0.5f)});
    // Visuals join the list when built, not when launched. This one stands first, so the deletion
    // below has to pass over it to reach a finished one.
    auto* unlaunched = new GameObjectDeathVisualBF(crate->meshes[0]);
    auto* a = new GameObjectDeathVisualBF(crate->meshes[0]);
    auto* b = new GameObjectDeathVisualBF(crate->meshes[0]);
    // Pieces held still (no physics steps) never fall below the ground: only the clock ends them.
    a->Launch(Matrix());
    b->Launch(Matrix());
    // Half a second is exact in binary, so 20 updates add up to exactly 10 s with no rounding; the
    // 21st brings 10.5 s and ends both launched visuals.
    FrameTime = 0.5f;
    for (int i = 0; i < 20; ++i)
        UpdateObjectGibs();
    EXPECT_EQ(a->GetState(), GameObjectDeathVisualBF::STATE_RUNNING) << "10 s exactly is not beyond";
    UpdateObjectGibs();
    EXPECT_EQ(a->GetState(), GameObjectDeathVisualBF::STATE_FINISHED);
    EXPECT_EQ(b->GetState(), GameObjectDeathVisualBF::STATE_FINISHED);
    EXPECT_EQ(unlaunched->GetState(), GameObjectDeathVisualBF::STATE_BUILT);
    EXPECT_EQ(unlaunched->GetElapsed(), 0.0f);
    // The update that finishes the visuals deletes none of them. The next one takes only a,
    // although b has finished as well.
    EXPECT_EQ(GetObjectGibs().Length(), 3);
    UpdateObjectGibs();
    EXPECT_EQ(GetObjectGibs().Length(), 2);
    EXPECT_EQ(GetObjectGibs()[0], unlaunched);
    EXPECT_EQ(GetObjectGibs()[1], b) << "order kept";
    UpdateObjectGibs();
    EXPECT_EQ(GetObjectGibs().Length(), 1);
    ClearObjectGibs();
    EXPECT_TRUE(GetObjectGibs().IsEmpty());
    EXPECT_TRUE(GetCollapsedMeshCache().IsEmpty());
    // A second clear finds an empty list and must simply do nothing.
    ClearObjectGibs();
    EXPECT_TRUE(GetObjectGibs().IsEmpty());
    delete crate;
}

TEST_F(DestructionTest, PiecesFallenFiveBelowTheGroundEndTheVisualEarly)
{
    Model* crate = CreateModelFromShapes({Raised(MakeBoxShape("crate_oh", 1, 1, 1), 0.5f)});
    auto* visual = new GameObjectDeathVisualBF(crate->meshes[0]);
    visual->Launch(Matrix());
    FrameTime = 1.0f / 30.0f;
    int frames = 0;
    // The cap of 300 frames is 10 s at this step, so a visual that never ends fails the checks
    // below instead of hanging the test.
    while (visual->GetState() == GameObjectDeathVisualBF::STATE_RUNNING && frames < 300)
    {
        world->Step(false);
        // The visual is updated directly, not through UpdateObjectGibs, so nothing deletes it on
        // finishing and the test must do so itself.
        visual->Update(FrameTime);
        ++frames;
    }
    EXPECT_EQ(visual->GetState(), GameObjectDeathVisualBF::STATE_FINISHED);
    EXPECT_LT(visual->GetElapsed(), kDeathVisualLifetime);
    // One deep piece is not enough: all of them must be below -5 when the visual ends.
    for (int k = 0; k < kBrokenPartCount; ++k)
        EXPECT_LT(visual->GetPart(k).transform.GetTranslation().y, -5.0f);
    delete visual;
    delete crate;
}
