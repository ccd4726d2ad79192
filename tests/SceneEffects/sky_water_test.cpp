// The sky's and the water's arithmetic without a graphics device: records, cloud phase, fog bytes,
// target sizes, amplitude fade, mesh choice, animation steps and the surface meshes.
#include "SDK/Graphics/AtmosphereState.h"
#include "SDK/SceneEffects/Sky.h"
#include "SDK/math/Random.h"
#include "SDK/Water/WaterTechniques.h"
#include "support/QuietNaN.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr float kInf = std::numeric_limits<float>::infinity();

// The records are 22 words long and may differ in words 0 to 3 and 12 to 15. Of those, words 2, 3,
// 12 and 13 really change; the others hold the same number in both.
TEST(SkyRecords, StartupAndMapRecordsDifferOnlyInP0AndP3)
{
    const float startP0[] = {8, 4, 1, 0.5f}, mapP0[] = {8, 4, 2, 1};
    const float startP3[] = {2, -0.5f, 0.63f, 0.62f}, mapP3[] = {4, -3, 0.63f, 0.62f};
    for (int i = 0; i < 22; ++i)
    {
        const bool inP0 = i < 4, inP3 = i >= 12 && i < 16;
        // Outside the two blocks the expected word comes from the other record, so the loop checks
        // that the records agree there without pinning the value itself.
        const float start = inP0 ? startP0[i] : inP3 ? startP3[i - 12] : SkyMapParams.words[i];
        const float map = inP0 ? mapP0[i] : inP3 ? mapP3[i - 12] : SkyStartupParams.words[i];
        EXPECT_EQ(SkyStartupParams.words[i], start) << i;
        EXPECT_EQ(SkyMapParams.words[i], map) << i;
    }
    // Each record change takes four draws of the shared generator.
    SeedGlobalRandom(5);
    SetSkyParams(SkyMapParams);
    // This is the first draw after the change. It has to equal the fifth draw from the same seed,
    // so one draw more or less inside SetSkyParams fails the comparison below.
    const uint64_t next = GlobalRandom().NextU64();
    SeedGlobalRandom(5);
    for (int i = 0; i < 4; ++i)
        GlobalRandom().NextU64();
    EXPECT_EQ(GlobalRandom().NextU64(), next);
    // Word 2 is 1 in the startup record and 2 in the map record, which shows that the map record
    // became the current one.
    EXPECT_EQ(GetSkyState().params.words[2], 2.0f);
    // The sky state is global, so the startup record goes back in for whatever test runs next.
    SetSkyParams(SkyStartupParams);
}

// The phase advances by speed times elapsed time and wraps into [0, 1). A NaN or infinite speed
// leaves it where it was, since one bad step would otherwise spoil the phase for good.
TEST(SkyCloudScroll, PhaseWrapsAndBadSpeedsReadZero)
{
    struct Case
    {
        float speed, seconds, start, expected;
    } cases[] = {
        {0.5f, 3.0f, 0.0f, 0.5f},   // 1.5 wraps to 0.5
        {0.0016f, 10.0f, 0.0f, 0.016f},
        {0.5f, 0.0f, 0.25f, 0.25f}, // paused
        {-0.25f, 1.0f, 0.0f, 0.75f},
        {kNaN, 5.0f, 0.3f, 0.3f},
        {kInf, 5.0f, 0.3f, 0.3f},
    };
    for (const Case& c : cases)
    {
        GetSkyState().cloudScroll = c.start;
        SetSkyCloudScrollSpeed(c.speed);
        // The time is split into 60 frames, so the wrap is met in mid-run: 0.5 a second for 3
        // seconds adds 0.025 a frame and passes 1 once.
        for (int i = 0; i < 60; ++i)
            UpdateSky(c.seconds / 60.0f);
        EXPECT_NEAR(GetSkyState().cloudScroll, c.expected, 1e-4f) << c.speed << " for " << c.seconds;
        EXPECT_GE(GetSkyState().cloudScroll, 0.0f);
        EXPECT_LT(GetSkyState().cloudScroll, 1.0f);
    }
    GetSkyState() = SkyState();
}

// Channels are clamped to 0..1, scaled by 255 and cut, not rounded: 0.5 gives 127.5 and so 127.
// NaN reads as 0. The alpha byte stays 0 whatever the fog's alpha, which decides the panorama
// clear instead: 0.98 does not clear, 0.99 does.
TEST(SkyFog, ColourBytesAndPanoramaClear)
{
    struct Case
    {
        float r, g, b, alpha;
        Color expected;
        bool clears;
    } cases[] = {
        {0.5f, 1.0f, 0.0f, 0.99f, Color(127, 255, 0, 0), true},
        {2.0f, -1.0f, kNaN, 0.98f, Color(255, 0, 0, 0), false},
        {0.2f, 0.4f, 0.6f, 1.0f, Color(51, 102, 153, 0), true},
    };
    EnvSettings env;
    for (const Case& c : cases)
    {
        env[ENV_AMBIENT] = c.r, env[ENV_AMBIENT + 1] = c.g, env[ENV_AMBIENT + 2] = c.b, env[ENV_AMBIENT + 3] = c.alpha;
        Color out;
        const Color got = GetFogColorBytes(env, out);
        // The colour is both returned and written to the out parameter, and the two must agree.
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(SkyPanoramaClears(env), c.clears) << c.alpha;
    }
}

TEST(SkyPanorama, SizeByDetailAndMirror)
{
    struct Case
    {
        int detail, w, h;
    } cases[] = {{1, 512, 128}, {0, 512, 128}, {-1, 512, 128}, {-2, 1024, 256}, {-3, 1024, 256}};
    for (const Case& c : cases)
    {
        const SkyPanoramaSize s = GetSkyPanoramaSize(c.detail);
        EXPECT_EQ(s.width, c.w) << c.detail;
        EXPECT_EQ(s.height, c.h) << c.detail;
    }
    // Both conditions are needed: a tier above 1 and a detail of -1 or lower. Tier 1 at detail -2
    // still loads nothing.
    struct Ibl
    {
        int tier, detail;
        bool loads;
    } ibls[] = {{2, -1, true}, {3, -2, true}, {2, 0, false}, {3, 1, false}, {1, -2, false}};
    for (const Ibl& c : ibls)
        EXPECT_EQ(SkyLoadsIblTexture(c.tier, c.detail), c.loads) << c.tier << "/" << c.detail;

    // Each element gets a different value, so a sign flipped at the wrong index shows up. Elements
    // 4 to 7 are negated in place, which is why the matrix is filled again before the view test.
    float m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<float>(i + 1);
    MirrorSkyMatrix(m);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], (i >= 4 && i < 8) ? -(i + 1.0f) : i + 1.0f) << i;

    // The sky view keeps the camera's turn and drops its translation, mirrored on request.
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<float>(i + 1);
    for (bool mirrored : {false, true})
    {
        float v[16];
        MakeSkyView(m, mirrored, v);
        for (int i = 0; i < 16; ++i)
        {
            // Elements 12 to 14 are the translation and become 0, while element 15 keeps its
            // value.
            const float expected = (i >= 12 && i < 15) ? 0.0f : ((mirrored && i >= 4 && i < 8) ? -m[i] : m[i]);
            EXPECT_EQ(v[i], expected) << i << (mirrored ? " mirrored" : "");
        }
    }
}

TEST(WaterSettingsRecord, Defaults)
{
    const float expected[] = {0.005f, 1.0f, 32.0f, 0.5f, 0.5f, 2.0f, -1.75f, 1.0f, 10.0f, 16.0f, 0.05f, 0.025f};
    const WaterSettings s;
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(s.values[i], expected[i]) << i;
}

TEST(WaterColorFromMap, RoundsIntoBytes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float in[3];
        uint8_t r, g, b;
    } rows[] = {
        {{3.0f, 38.0f, 44.0f}, 3, 38, 44},
        {{19.6f, 70.4f, 254.5f}, 20, 70, 255},
        {{-5.0f, 300.0f, 255.0f}, 0, 255, 255},
        {{nan, inf, -inf}, 0, 255, 0},
    };
    for (const auto& row : rows)
    {
        const Color c = WaterColorFromMap(row.in);
        EXPECT_EQ(c.r, row.r);
        EXPECT_EQ(c.g, row.g);
        EXPECT_EQ(c.b, row.b);
        EXPECT_EQ(c.a, 255);
    }
}

// The rows fit halving both sides once, then again while the width is still 1024 or more: 2046
// stops at 1023, but 2048 passes 1024 and ends at 512. The height follows the width's divisor, and
// neither side drops below 1.
TEST(WaterReflection, TargetSizes)
{
    struct Case
    {
        int w, h, ew, eh;
    } cases[] = {
        {1920, 1080, 960, 540}, {2560, 1440, 640, 360}, {4096, 2160, 512, 270}, {2046, 1000, 1023, 500},
        {2048, 1000, 512, 250}, {1, 1, 1, 1},           {0, 0, 1, 1},           {3, 700, 1, 350},
    };
    for (const Case& c : cases)
    {
        const WaterTargetSize s = GetReflectionTargetSize(c.w, c.h);
        EXPECT_EQ(s.width, c.ew) << c.w << "x" << c.h;
        EXPECT_EQ(s.height, c.eh) << c.w << "x" << c.h;
    }
}

// Heights run from 0 up to the amplitude, not to both sides of zero: with amplitude 2, x = 0 gives
// 2, x = 25 gives 1 and x = 50 gives 0.
TEST(WaterWave, HeightsOverThePeriod)
{
    Water water;
    struct Case
    {
        float amplitude, x, z, time, expected;
    } cases[] = {
        {2.0f, 50.0f, 0.0f, 0.0f, 0.0f}, // p = 0.5
        {2.0f, 0.0f, 0.0f, 0.0f, 2.0f},  // p = 0
        {2.0f, 0.0f, 100.0f, 0.0f, 2.0f},
        {2.0f, 0.0f, 0.0f, 2.0f, 0.0f},  // p = 0.5 from time
        {2.0f, 25.0f, 0.0f, 0.0f, 1.0f},
        {0.0f, 13.0f, 7.0f, 3.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        water.waveAmplitude = c.amplitude;
        water.waveTime = c.time;
        EXPECT_NEAR(water.GetHeight(c.x, c.z), c.expected, 1e-4f) << c.x << "," << c.z << " t " << c.time;
        // The free function is handed no water, yet must give the height of the one built above.
        EXPECT_NEAR(GetWaveHeight(c.x, c.z), c.expected, 1e-4f);
    }
}

TEST(WaterTechniques, AmplitudeMeshAndAnimation)
{
    // The fade goes by speed, distance over time: full up to 50, then linear down to 0.001 at 100.
    // At 75 that is 1 - 0.999 * 0.5 = 0.5005. With zero time, no travel keeps full amplitude and
    // any travel counts as too fast.
    struct Fade
    {
        float distance, dt, expected;
    } fades[] = {{75.0f, 1.0f, 0.5005f}, {50.0f, 1.0f, 1.0f}, {100.0f, 1.0f, 0.001f},
                 {500.0f, 1.0f, 0.001f}, {0.0f, 0.0f, 1.0f},  {1.0f, 0.0f, 0.001f}};
    for (const Fade& f : fades)
        EXPECT_NEAR(WaterAmplitudeForTravel(f.distance, f.dt), f.expected, 1e-5f) << f.distance << "/" << f.dt;

    for (int detail : {-2, -1, 0, 1})
        EXPECT_EQ(ChooseWaterTechnique(detail), detail < 0 ? 2 : 1);

    struct Width
    {
        float fullWidth;
        int mesh;
    } widths[] = {{4000.0f, 1}, {4001.0f, 2}, {10000.0f, 2}, {100.0f, 1}};
    // The limit is inclusive: a width of exactly 4000 still takes mesh 1.
    for (const Width& w : widths)
        EXPECT_EQ(WaterDiscMeshForTerrainWidth(w.fullWidth), w.mesh) << w.fullWidth;

    // A call moves the frame by one at most: 120 * 1/24 is five whole phases, yet the frame goes
    // from 0 to 1 and the whole part is dropped. A NaN rate changes nothing.
    struct Anim
    {
        float rate, dt, phase;
        int frame;
    } anims[] = {{120.0f, 1.0f / 24.0f, 0.0f, 1}, {0.0f, 1.0f, 0.0f, 0}, {16.0f, 0.05f, 0.8f, 0}, {kNaN, 1.0f, 0.0f, 0}};
    for (const Anim& a : anims)
    {
        float phase = 0.0f;
        int frame = 0;
        StepWaterAnimation(phase, frame, a.rate, a.dt);
        EXPECT_NEAR(phase, a.phase, 1e-5f) << a.rate;
        EXPECT_EQ(frame, a.frame) << a.rate;
    }
    float phase = 0.99f;
    int frame = 59;
    // 0.99 + 0.02 passes 1, and the step after frame 59 returns to frame 0.
    StepWaterAnimation(phase, frame, 1.0f, 0.02f);
    EXPECT_EQ(frame, 0);
}

// The side is near the target's square root, not a floor: 440 gives 21, although 21 * 21 is 441.
// It is held down for large targets, 65536 giving 181 instead of 256, and is at least 1.
TEST(WaterMeshes, GridSidesAndIndexCounts)
{
    struct Grid
    {
        int target, side;
    } grids[] = {{450, 21}, {441, 21}, {440, 21}, {65536, 181}, {0, 1}};
    for (const Grid& g : grids)
        EXPECT_EQ(WaterGridSide(g.target), g.side) << g.target;

    for (int target : {450, 65536})
    {
        const WaterMeshData m = BuildWaterGridMesh(target, target == 450 ? WaterGridSpacing::Coarse : WaterGridSpacing::Fine);
        const int n = WaterGridSide(target);
        // Grid vertices store two floats each, whereas the disc's store three.
        EXPECT_EQ(m.positions.size(), 2u * n * n);
        EXPECT_EQ(m.indices.size(), 2u * n * n - 2);
        EXPECT_EQ(m.boundingRadius, 4500.0f);
        for (uint16_t i : m.indices)
            ASSERT_LT(i, n * n);
    }
    // With a half side of 90, the fine grid steps by 2 up to index 80 (160), then widens sharply:
    // index 81 is already at 450. The coarse grid is at 450 after one step of ten.
    EXPECT_EQ(WaterGridCoordinate(WaterGridSpacing::Fine, 80, 90), 160.0f);
    EXPECT_EQ(WaterGridCoordinate(WaterGridSpacing::Fine, 81, 90), 450.0f);
    EXPECT_EQ(WaterGridCoordinate(WaterGridSpacing::Coarse, 1, 10), 450.0f);

    struct Disc
    {
        int s, n;
        float radius;
    } discs[] = {{32, 1, 1.0f}, {32, 32, 4000.0f}, {17, 23, 4950.0f}};
    for (const Disc& d : discs)
    {
        const WaterMeshData m = BuildWaterDiscMesh(d.s, d.n, d.radius);
        EXPECT_EQ(m.positions.size(), 3u * (1 + d.s * d.n));
        // For one ring this leaves 2 * s + 2 indices, 66 for 32 segments; each further ring adds 2
        // * (s + 2).
        EXPECT_EQ(m.indices.size(), static_cast<size_t>((2 * d.n - 2) * (d.s + 2) + 2 * d.s + 2)) << d.s << "," << d.n;
        // The outermost ring of the first segment lies at the full radius.
        const size_t rim = 3 * (1 + (d.n - 1));
        EXPECT_NEAR(std::hypot(m.positions[rim], m.positions[rim + 2]), d.radius, d.radius * 1e-5f);
        // The centre is an extra vertex, so s * n is itself a valid index and the bound is
        // inclusive.
        for (uint16_t i : m.indices)
            ASSERT_LE(i, d.s * d.n);
    }
}
}

namespace
{
TEST(WaterReflection, ObliqueNearPlaneClipsAtThePlane)
{
    const Matrix p = Matrix::MakePerspective(0.8f, 1.5f, 1.5f, 4500.0f);
    // Keep y >= 2 in view space; the camera (origin) is on the clipped side.
    const Matrix o = MakeObliqueProjection(p, Vector4(0.0f, 1.0f, 0.0f, -2.0f));
    struct Case
    {
        float y;
        int side; // -1 clipped by the near plane, 0 on it, 1 kept
    } cases[] = {{2.0f, 0}, {3.0f, 1}, {1.0f, -1}};
    for (const Case& c : cases)
    {
        // The points lie 10 units ahead, since the view looks along -z. In clip space the near
        // plane is z / w = -1, so a point at y = 2 must land there.
        const Vector4 clip = o.TransformVector4(Vector4(0.0f, c.y, -10.0f, 1.0f));
        const float ndz = clip.z / clip.w;
        if (c.side == 0)
            EXPECT_NEAR(ndz, -1.0f, 1e-3f) << c.y;
        else
            EXPECT_EQ(ndz > -1.0f, c.side > 0) << c.y;
    }
    // A plane the camera stands on the kept side of, and one that leaves a zero divisor, keep the projection.
    EXPECT_EQ(MakeObliqueProjection(p, Vector4(0.0f, -1.0f, 0.0f, 1.0f)), p);
    Matrix flat = p;
    flat.m[0] = 0.0f;
    EXPECT_EQ(MakeObliqueProjection(flat, Vector4(0.0f, 1.0f, 0.0f, -2.0f)), flat);
}

// The centre lies 180 units ahead of the camera, against the backward vector, and each coordinate
// is floored to a multiple of 2, the fine grid's step. So z = 5 + 180 = 185 becomes 184, and x =
// -3.5 - 180 = -183.5 becomes -184, not -182.
TEST(WaterTechniques, GridCentreAheadOfTheCameraOnTheEvenGrid)
{
    struct Case
    {
        Vector3 camera, backward;
        float x, z;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 1}, 0.0f, -180.0f},
        {{3, 9, 5}, {0, 0, -1}, 2.0f, 184.0f},
        {{-3.5f, 1, 0}, {1, 0, 0}, -2.0f * (90.0f + 2.0f), 0.0f},
    };
    for (const Case& c : cases)
    {
        const Vector3 centre = WaterGridCentre(c.camera, c.backward);
        EXPECT_EQ(centre.x, c.x) << c.camera.x;
        EXPECT_EQ(centre.z, c.z) << c.camera.z;
    }
}
} // namespace
