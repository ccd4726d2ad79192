// The renderer's scene and frame uniforms, composite selection, light spots and the post helpers, on a
// started device at the top tier (the deferred path with every program).
#include "GpuTestDevice.h"

#include "SDK/Graphics/AtmosphereState.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/SceneEffects/WeatherEffect.h"
#include "SDK/math/BoundingBox.h"

#include <cmath>

// Helpers that read back what UpdateSceneUniforms wrote: S gives a vector of the scene block,
// EnvDirection the first three floats of the environment's record. Both go through the device on
// every call, so they show the state after the latest update and need no refreshing.
class FrameUniformsTest : public DeferredDeviceTest
{
protected:
    const Vector4& S(int i) const { return device->sceneData.asParam.Data()[i]; }
    Vector3 EnvDirection() const
    {
        const LightRecord* r = device->GetEnvironment();
        return Vector3(r->vectors[0][0], r->vectors[0][1], r->vectors[0][2]);
    }
};

TEST_F(FrameUniformsTest, ChangeDetectionTolerances)
{
    EnvSettings& s = atmosphere->current;
    EXPECT_TRUE(renderer->UpdateSceneUniforms(Vector3::Zero)); // the first frame always counts
    // The first update replaces the default record by one of the scene's own.
    EXPECT_NE(device->GetEnvironment(), &DefaultLightRecord);
    EXPECT_FALSE(renderer->UpdateSceneUniforms(Vector3::Zero));
    // The deltas lie on both sides of a tolerance: for the elevation and index 0 it is between
    // 0.0005 and 0.002, for the ambient and third strength values between 0.005 and 0.02. A change
    // of tolerance inside those gaps goes unnoticed here.
    struct Case
    {
        int index;
        float delta;
        bool changed;
    } cases[] = {{ENV_SUN_ELEVATION, 0.0005f, false}, {ENV_SUN_ELEVATION, 0.002f, true}, {ENV_AMBIENT, 0.005f, false},
                 {ENV_AMBIENT, 0.02f, true},         {ENV_SUN_SCALE, 0.02f, true},      {0, 0.002f, true},
                 {ENV_THIRD_STRENGTH, 0.005f, false}, {ENV_THIRD_STRENGTH, 0.02f, true}};
    for (const Case& c : cases)
    {
        s[c.index] += c.delta;
        EXPECT_EQ(renderer->UpdateSceneUniforms(Vector3::Zero), c.changed) << c.index << " by " << c.delta;
        // After a real change the new value has been stored, so the same input no longer counts.
        // After a small one the difference is still below the tolerance.
        EXPECT_FALSE(renderer->UpdateSceneUniforms(Vector3::Zero)) << "stored after " << c.index;
        // The value is put back and updated once more, so that the next case starts from the
        // stored base values and not from this case's delta.
        s[c.index] -= c.delta;
        renderer->UpdateSceneUniforms(Vector3::Zero);
    }
}

TEST_F(FrameUniformsTest, SunDirectionFromElevation)
{
    // Elevation 0.5 puts the sun straight up. Elevation 1 gives (0.333, 0, 0.666) divided by its
    // length of about 0.745, roughly (0.447, 0, 0.894), which lies on the horizon.
    struct Case
    {
        float elevation;
        Vector3 direction;
    } cases[] = {{0.5f, Vector3(0, 1, 0)}, {1.0f, Vector3(0.333f, 0, 0.666f) * (1.0f / std::sqrt(0.333f * 0.333f + 0.666f * 0.666f))}};
    for (const Case& c : cases)
    {
        atmosphere->current[ENV_SUN_ELEVATION] = c.elevation;
        // The checks below are pointless if the update was not taken, hence the assert. Going from
        // 0.5 to 1 is far beyond the tolerance.
        ASSERT_TRUE(renderer->UpdateSceneUniforms(Vector3::Zero));
        const Vector3 d = EnvDirection();
        EXPECT_NEAR(d.x, c.direction.x, 1e-4f);
        EXPECT_NEAR(d.y, c.direction.y, 1e-4f);
        EXPECT_NEAR(d.z, c.direction.z, 1e-4f);
        // U carries the direction and the horizon-dependent factor.
        const Vector4& u = device->sceneData.sunDir.Data()[0];
        // With the sun straight up the clamp gives 0 and the factor is 0.9. On the horizon it is
        // 0.1 / 0.3 = 1/3, so 0.9 - 0.55 / 3, about 0.717.
        EXPECT_NEAR(u.w, 0.9f - 0.55f * std::clamp((0.1f - d.y) / 0.3f, 0.0f, 1.0f), 1e-5f);
        // The block's direction is the record's at unit length: the lit programs light with it as it is.
        const float length = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
        // Summed in double, so that the test's own rounding stays far below the tolerance of 1e-6.
        EXPECT_NEAR(std::sqrt(double(u.x) * u.x + double(u.y) * u.y + double(u.z) * u.z), 1.0, 1e-6);
        EXPECT_NEAR(u.x, d.x / length, 1e-6f);
        EXPECT_NEAR(u.y, d.y / length, 1e-6f);
        EXPECT_NEAR(u.z, d.z / length, 1e-6f);
        // The record carries the sun colour three times.
        for (int r = 1; r < 4; ++r)
            EXPECT_FLOAT_EQ(device->GetEnvironment()->vectors[r][0], atmosphere->sunColor.x);
    }
}

TEST_F(FrameUniformsTest, SceneBlockFromTheAtmosphere)
{
    EnvSettings& s = atmosphere->current;
    // The last argument arrives as its reciprocal, 1 / 4 = 0.25. It is set once here and has to
    // survive the three scene updates that follow.
    renderer->SetTerrainParams(1, 2, 3, 4, 5, true, 4.0f);
    renderer->UpdateSceneUniforms(Vector3(0, 100, 0));
    EXPECT_FLOAT_EQ(S(0).w, 0.25f); // only the terrain writes w
    EXPECT_FLOAT_EQ(S(0).x, atmosphere->sunColor.x);
    const Vector3 radiance = atmosphere->sunVector * s[ENV_SUN_SCALE];
    EXPECT_FLOAT_EQ(S(1).x, radiance.x);
    EXPECT_FLOAT_EQ(S(2).y, 1.0f / 150.0f);
    // Fog range 0..500: (1/500, 0, 0.8, 0.5); an empty range gives (0, 1, ...).
    EXPECT_FLOAT_EQ(S(4).x, 1.0f / 500.0f);
    EXPECT_FLOAT_EQ(S(4).y, 0.0f);
    // With start and end equal, 1 / (end - start) would divide by zero; the constant pair (0, 1)
    // takes its place.
    s[ENV_FOG_RANGE] = s[ENV_FOG_RANGE + 1] = 120.0f;
    renderer->UpdateSceneUniforms(Vector3(0, 100, 0));
    EXPECT_EQ(S(4), Vector4(0.0f, 1.0f, 0.8f, 0.5f));
    // Sky gradient at t = 1: P1 = c1, so S[3] = (c3 - c1 - (c2 - c0), c2 - c0, c1 - c0, c0).
    EXPECT_NEAR(S(3).x, 1.0f - 1.0f - (0.625f - 0.5f), 1e-6f);
    // With c0 = 0.5, c1 = 1, c2 = 0.625 and c3 = 1 the four terms are -0.125, 0.125, 0.5 and 0.5;
    // the first and third are checked.
    EXPECT_NEAR(S(3).z, 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(S(5).w, 0.8f * radiance.z);
    // Without the sun-light flag: white, and no radiance or fog terms.
    atmosphere->sunLight = 0;
    renderer->UpdateSceneUniforms(Vector3(0, 100, 0));
    // The last component is still the terrain's 0.25, so switching the sun light off must not
    // overwrite the whole vector.
    EXPECT_EQ(S(0), Vector4(1, 1, 1, 0.25f));
    EXPECT_EQ(S(1), Vector4());
    EXPECT_EQ(S(2), Vector4());
    EXPECT_EQ(renderer->uniforms.terrainParams.Data()[1], Vector4(5, 1, 0, 0));
    // Post tuning from the exposure pair (1.15, 1.25).
    EXPECT_NEAR(renderer->postTuningScalar, 0.04f / 1.15f, 1e-6f);
    // The first value of the pair divides in one term and multiplies in the other: 0.04 / 1.15 is
    // about 0.035 and 0.17 * 1.15 about 0.196. The second value plays no part in these two.
    EXPECT_NEAR(renderer->postTuning[3], 0.17f * 1.15f, 1e-6f);
}

TEST_F(FrameUniformsTest, ZeroFogHeightScaleIsReportedAndGuarded)
{
    // Static because the handler below captures nothing and can reach only static variables. It is
    // set to 0 separately, since a static keeps its value when the test is repeated in one
    // process.
    static int asserts;
    asserts = 0;
    // Counts the report and answers "continue", so that the update runs on with the zero scale and
    // its results can be examined.
    SetAssertAnswerOverride([](const char*, const char*) { return ++asserts, int(ASSERT_ANSWER_CONTINUE); });
    atmosphere->current[ENV_FOG_HEIGHT_SCALE] = 0.0f;
    renderer->UpdateSceneUniforms(Vector3(0, 50, 0));
    // Removed before the checks, so that an assert raised later is not swallowed by this handler.
    SetAssertAnswerOverride(nullptr);
    EXPECT_GE(asserts, 1);
    // Dividing by the zero scale would leave an infinity or a NaN, so the 24 floats of the six
    // vectors are tested one by one.
    for (int i = 0; i < 6; ++i)
        for (float v : {S(i).x, S(i).y, S(i).z, S(i).w})
            EXPECT_TRUE(std::isfinite(v)) << "S[" << i << "]";
}

TEST_F(FrameUniformsTest, FrameBlockWithAndWithoutPlayer)
{
    // All three pointers may be null. The position and camera then become zero, and w takes the
    // fixed value 1000 instead of one derived from bounds.
    renderer->SetFrameUniforms(nullptr, nullptr, nullptr, 0.0f);
    EXPECT_EQ(device->frameData.playerBB.Data()[0], Vector4(0, 0, 0, 1000.0f));
    EXPECT_EQ(device->frameData.camPos.Data()[0], Vector4());
    Matrix player;
    player[12] = 5;
    player[13] = 6;
    player[14] = 7;
    const BoundingBox bounds(Vector3(-3, -4, 0), Vector3(3, 4, 0)); // half extent (3, 4, 0): |e| = 5
    const Vector3 camera(1, 2, 3);
    renderer->SetFrameUniforms(&camera, &player, &bounds, 125.5f);
    const Vector4 p = device->frameData.playerBB.Data()[0];
    EXPECT_EQ(p.XYZ(), Vector3(5, 6, 7));
    EXPECT_NEAR(p.w, 1.0f / 7.5f, 1e-5f);
    // The time is wrapped before it is stored: 125.5 comes out as 5.5, which is 120 less.
    EXPECT_EQ(device->frameData.camPos.Data()[0], Vector4(1, 2, 3, 5.5f));
}

TEST_F(FrameUniformsTest, CompositeInputsSelectTheVariant)
{
    // The effect is never passed to the renderer, yet its density comes back from
    // GetCompositeInputs, so it has to stay alive while the cases run.
    WeatherEffect weather;
    struct Case
    {
        uint8_t sunShadows;
        bool soft;
        int weatherKind;
        float density;
        int v, r;
    } cases[] = {{0, true, WEATHER_CLEAR, 0.0f, 4, 0},
                 {1, true, WEATHER_RAIN, 0.5f, 2, 1},
                 {1, false, WEATHER_RAIN, 0.001f, 0, 0},
                 {1, false, WEATHER_SNOW, 0.7f, 0, 0}};
    // The last two rows share their shadow settings and must select the same variant: rain as thin
    // as 0.001 counts no more than snow does.
    for (const Case& c : cases)
    {
        atmosphere->sunShadows = c.sunShadows;
        g_GraphicsInfo.softShadowsEnabled = c.soft;
        weather.kind = c.weatherKind;
        weather.density = c.density;
        const GraphicsExtensions::CompositeInputs in = renderer->GetCompositeInputs();
        EXPECT_EQ(in.v, c.v);
        EXPECT_EQ(in.r, c.r);
        EXPECT_FLOAT_EQ(in.rainIntensity, c.density); // read whatever the kind
        EXPECT_EQ(in.l, 0);
    }
    // Rain, tone map in lighting and reflections: 24 + 12 + 6 + v + L.
    EXPECT_EQ(GraphicsExtensions::OpaqueCompositeIndex(1, 1, 1, 4, 1), 24 + 12 + 6 + 4 + 1);
    // The weights keep the combinations apart. A third argument of 0, 2 or 4 plus a last one of 0
    // or 1 covers 0 to 5, and the flags before them add 6, 12 and, for the opaque composite, 24.
    // The sums here are 47 and 21.
    EXPECT_EQ(GraphicsExtensions::VegetationCompositeIndex(1, 1, 2, 1), 12 + 6 + 2 + 1);
    EXPECT_EQ(GraphicsExtensions::SkyCompositeIndex(1, false), 3);
    // An index without a program would make its pass draw nothing, so the whole table is checked
    // for gaps.
    for (int i = 0; i < GraphicsExtensions::kOpaqueComposites; ++i)
        EXPECT_NE(renderer->OpaqueComposite(i), nullptr) << i;
}

TEST_F(FrameUniformsTest, LightSpotsAcceptFourValidSpots)
{
    // The third component is a squared radius. The entries with 1e-5 and 0 are too small and are
    // dropped; the other four are packed without gaps, so entries 1, 3, 4 and 5 land in parameters
    // 0 to 3.
    const Vector4 spots[6] = {{1, 2, 1e-5f, 0},   {2, 4, 4.0f, 0.5f}, {0, 0, 0.0f, 0}, {3, 3, 9.0f, 2.0f},
                              {1, 1, 1.0f, -1.0f}, {5, 5, 25.0f, 0}};
    EXPECT_EQ(renderer->DrawLightSpots(spots, 6), 4);
    // The program is chosen by the number of valid spots, four of them using index 3, and its
    // parameters still hold what the draw above wrote.
    UniformData<Vector4>* params = renderer->lightSpot[3]->GetParams();
    ASSERT_NE(params, nullptr);
    EXPECT_NEAR(params->Data()[0].x, 1.0f, 1e-4f); // 2 / sqrt(4)
    EXPECT_NEAR(params->Data()[0].z, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(params->Data()[0].w, 0.25f);   // (1 - 0.5)^2
    // The clamp has to come before the squaring: a fade of 2 gives 1 - 2 = -1, which would square
    // to full strength 1 instead of 0.
    EXPECT_FLOAT_EQ(params->Data()[1].w, 0.0f);    // fade above 1 clamps
    EXPECT_FLOAT_EQ(params->Data()[2].w, 1.0f);    // negative fade clamps to 1 before squaring
    // Positions are divided by the radius as well: 5 / sqrt(25) = 1.
    EXPECT_NEAR(params->Data()[3].x, 1.0f, 1e-4f); // the fifth candidate (25) was the fourth valid one
    EXPECT_EQ(renderer->DrawLightSpots(spots, 1), 0);
    EXPECT_EQ(renderer->DrawLightSpots(spots + 1, 1), 1);
}

TEST_F(FrameUniformsTest, PostParametersAndWaterScale)
{
    struct Dof
    {
        float n, f, s;
        Vector4 expected;
    } dofs[] = {{10.0f, 10.5f, 0.6f, Vector4(4498.5f, -10.0f, 0.6f, 0.0f)},
                {-1.0f, 0.0f, 1.0f, Vector4(4498.5f, 1.0f, 1.0f, 0.0f)},
                {250.0f, 1000.0f, 0.6f, Vector4(4498.5f / 750.0f, -4498.5f / 750.0f * 250.0f / 4498.5f, 0.6f, 0.0f)}};
    for (const Dof& d : dofs)
    {
        // The span between the first two values is raised to at least 1, so the first row divides
        // by 1 and not by 0.5. In the last row it is 750: x is 4498.5 / 750, about 6, and y comes
        // to -250 / 750, about -0.333.
        const Vector4 p = GraphicsExtensions::DepthOfFieldParam(d.n, d.f, d.s);
        EXPECT_NEAR(p.x, d.expected.x, 1e-3f);
        EXPECT_NEAR(p.y, d.expected.y, 1e-4f);
        EXPECT_FLOAT_EQ(p.z, d.expected.z);
    }
    const float small = 0.01f, big = 100.0f, two = 2.0f;
    struct Water
    {
        const float* scale;
        float expected;
    } waters[] = {{nullptr, 450000.0f}, {&small, 450000.0f}, {&big, 450.0f}, {&two, 2250.0f}};
    // The results fit 4500 / scale with the scale held at 10 or less: 2 gives 2250, 100 gives 4500
    // / 10 = 450. A null pointer is treated like the scale 0.01, which gives 450000.
    for (const Water& w : waters)
        EXPECT_FLOAT_EQ(GraphicsExtensions::WaterDistanceScale(w.scale), w.expected);
}

TEST_F(FrameUniformsTest, QuadWithoutColorRestoresStates)
{
    device->depthState = DepthState::TestGreater;
    device->blendState = BlendState::Additive;
    device->rasterizerState = RasterizerState::CullFront;
    device->stencilState = StencilState::Disabled;
    // The draw sets states of its own. The caller's four pointers have to be back afterwards, or
    // the next ApplyStates would send the quad's states for the caller's geometry.
    renderer->DrawQuadWithoutColor();
    EXPECT_EQ(device->depthState, DepthState::TestGreater);
    EXPECT_EQ(device->blendState, BlendState::Additive);
    EXPECT_EQ(device->rasterizerState, RasterizerState::CullFront);
    EXPECT_EQ(device->stencilState, StencilState::Disabled);
    // Asked from GL itself and not from the device's record. The zeros at the start make the check
    // fail if the query writes nothing.
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
}

TEST_F(FrameUniformsTest, CornerRaysSpanTheView)
{
    device->SetProjectionMatrix(Matrix::MakePerspective(1.0f, 1.0f, 1.5f, 4500.0f));
    // The identity has 0 in elements 2 and 6 and 1 in element 10, so the three w values are known
    // exactly.
    device->SetViewMatrix(Matrix::Identity);
    Vector4 rays[3];
    renderer->ComputeCornerRays(rays, false);
    // Looking down -z: every ray points forward, the largest component is exactly 1 in size.
    float largest = 0.0f;
    for (const Vector4& r : rays)
    {
        EXPECT_LT(r.z, 0.0f);
        largest = std::max({largest, std::fabs(r.x), std::fabs(r.y), std::fabs(r.z)});
    }
    // w: elements 2, 6 and 10 of the view.
    EXPECT_EQ(rays[0].w, 0.0f);
    EXPECT_EQ(rays[1].w, 0.0f);
    EXPECT_FLOAT_EQ(rays[2].w, 1.0f);
    EXPECT_FLOAT_EQ(largest, 1.0f);
    Vector4 negated[3];
    renderer->ComputeCornerRays(negated, true);
    EXPECT_FLOAT_EQ(negated[1].x, -rays[1].x);
}

TEST_F(FrameUniformsTest, PassesWithoutTheirProgramDrawNothing)
{
    // As if every program of these passes had failed to build.
    for (GpuProgram*& p : renderer->composites)
        p = nullptr;
    for (GpuProgram*& p : renderer->finalPost)
        p = nullptr;
    for (GpuProgram*& p : renderer->skyPrograms)
        p = nullptr;
    for (GpuProgram*& p : renderer->depthView)
        p = nullptr;
    renderer->postBlur = renderer->blur[4] = renderer->copy = renderer->solidColor = renderer->lightVolume = nullptr;
    for (GpuProgram*& p : renderer->lightSpot)
        p = nullptr;
    // Together with the fresh statistics below this gives a known start: a program bound or a draw
    // made by one of the passes would show in the checks at the end.
    GpuProgram::ForgetCurrent();
    g_DrawStats = DrawStatistics();
    renderer->LightingPassOpaque();
    renderer->LightingPassVegetation();
    renderer->DrawSkyComposite();
    for (int i = 0; i < 3; ++i)
        renderer->DrawSky(i);
    renderer->PostPass();
    renderer->DepthViewPass();
    renderer->PostBlurPass(Vector4(), Vector4());
    renderer->KawasePass(0.1f, 0.1f);
    renderer->DrawCopy(false);
    renderer->DrawColorQuad(Vector4(1, 1, 1, 1));
    renderer->DrawQuadWithoutColor();
    renderer->DrawLightVolumes(device.get(), nullptr, 60, 4);
    // The squared radius 1 makes this a valid spot, so the result 0 comes from the missing program
    // and not from the spot being dropped.
    const Vector4 spot(0, 0, 1, 0);
    EXPECT_EQ(renderer->DrawLightSpots(&spot, 1), 0);
    EXPECT_EQ(g_DrawStats.drawCalls, 0u);
    EXPECT_EQ(GpuProgram::GetCurrent(), nullptr);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Before any scene gives its sun the block's points straight up (as the programs took a missing sun), and it
// counts as a change, so that a program's first use uploads it.
TEST(SceneBlock, TheSunPointsStraightUpUntilASceneGivesIt)
{
    // Built on its own, without a device or an update, so the values read here are those of
    // construction.
    SceneData block;
    const Vector4& sun = block.sunDir.Data()[0];
    EXPECT_EQ(sun.x, 0.0f);
    EXPECT_EQ(sun.y, 1.0f);
    EXPECT_EQ(sun.z, 0.0f);
    EXPECT_GT(block.GetChangeCount(), 0u);
}
