// Map lights: the three light definitions (defaults, shown and editable keys, the extent in their matrix)
// and the light objects over the renderer's light manager (modes, range, text, snapshots).
#include "CurrentModeFixture.h"

#include "SDK/GameMap/Script/defs/DefinitionPrototypes.h"
#include "SDK/GameMap/Script/defs/LightDefs.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameObjects/LightObject.h"
#include "SDK/Graphics/LightManager.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/LightPattern.h"
#include "SDK/math/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace
{
// Builds light definitions and light objects by hand, steps them with Update, and compares the
// resulting lamp with values worked out in each test. A LightManager exists for the whole test
// body, so lights declared there as locals are destroyed before it. Definitions are filled in
// first, because a light takes its starting values from its definition when it is constructed.
class LightObjectsTest : public CurrentModeTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and the manager added on top; TearDown undoes the two
        // in reverse.
        CurrentModeTest::SetUp();
        manager = std::make_unique<LightManager>();
    }
    void TearDown() override
    {
        // Released by hand because the member would otherwise live until the fixture object is
        // destroyed, after the base TearDown has run.
        manager.reset();
        CurrentModeTest::TearDown();
    }
    // A point light of the definition's values, stepped n times.
    static void Step(LightObject& light, int n)
    {
        for (int i = 0; i < n; ++i)
            light.Update();
    }
    // The length of column c of the matrix's upper 3x3.
    static float AxisLength(const Matrix& m, int c)
    {
        // Columns lie one after another, four floats each, so c = 2 reads m[8], m[9] and m[10].
        // The fourth float is left out; the position starts at m[12].
        return std::sqrt(m.m[c * 4] * m.m[c * 4] + m.m[c * 4 + 1] * m.m[c * 4 + 1] + m.m[c * 4 + 2] * m.m[c * 4 + 2]);
    }
    // Light constructors take only a definition, so the tests never hand this instance to a light.
    std::unique_ptr<LightManager> manager;
};
} // namespace

TEST_F(LightObjectsTest, NewLightsHaveTheirDefaultsKeywordsAndHiddenKeys)
{
    // Same order as the keywords below; index 2, the spot light, is used again for the clone after
    // the loop.
    std::unique_ptr<LightDef> defs[] = {std::make_unique<LightDef>(), std::make_unique<PointLightDef>(),
                                        std::make_unique<SpotLightDef>()};
    const char* keywords[] = {"light", "pointLight", "spotLight"};
    for (int i = 0; i < 3; ++i)
    {
        LightDef& def = *defs[i];
        SCOPED_TRACE(keywords[i]);
        EXPECT_STREQ(def.GetKeyword(), keywords[i]);
        EXPECT_EQ(def.priority, 10);
        // Compared as raw bytes: 245, 222, 179, 255. The red byte returns in the multiplier check
        // below.
        EXPECT_EQ(std::memcmp(def.color, "\xF5\xDE\xB3\xFF", 4), 0);
        EXPECT_FLOAT_EQ(def.range, 20.0f);
        EXPECT_FLOAT_EQ(def.specular, 0.4f);
        EXPECT_EQ(def.flicker, LIGHT_ALWAYS_ON);
        EXPECT_EQ(def.team, 126);
        EXPECT_TRUE(def.noId); // scenery: no object id
        def.RebuildProperties();
        for (const char* key : {"team", "mass", "Parent", "sighting_cone_angle", "ground"})
        {
            ScriptValue* v = def.FindProperty(key);
            ASSERT_NE(v, nullptr) << key;
            // Fails if either flag is set: these keys must be neither shown nor saved, unlike
            // "model", which is hidden but still saved.
            EXPECT_FALSE(v->shown || v->saved) << key;
        }
        ScriptValue* model = def.FindProperty("model");
        EXPECT_FALSE(model->shown);
        EXPECT_TRUE(model->saved);
        ScriptValue* text = def.FindProperty("text");
        ASSERT_NE(text, nullptr);
        EXPECT_FALSE(def.IsPropertyEditable(text));
        // Editability follows the current mode, with no second RebuildProperties. The value also
        // stays on the definition, and the clone check after the loop depends on it.
        def.flicker = LIGHT_MORSE;
        EXPECT_TRUE(def.IsPropertyEditable(text));
        EXPECT_TRUE(def.IsPropertyEditable(def.FindProperty("range")));
        // The colour times the multiplier.
        def.multiplier = 2.0f;
        // 2 * 245 / 255 is about 1.92, so the product must not be clamped to 1.
        EXPECT_NEAR(def.GetLightColor().x, 2.0f * 245.0f / 255.0f, 1e-5f);
    }
    // The caller owns the clone. Morse differs from the default mode, so finding it in the copy
    // shows the value was carried over, not set afresh.
    std::unique_ptr<ScriptDef> copy(defs[2]->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<SpotLightDef*>(copy.get())->flicker, LIGHT_MORSE);
}

TEST_F(LightObjectsTest, TheMatrixCarriesTheLightsExtent)
{
    // The side is range * tan(angle / 2): 90 degrees at range 20 gives 20 * tan(45) = 20. An angle
    // of 0 collapses both side axes to length 0 while the depth stays at the range.
    const struct
    {
        float range, angle;
        float side, depth;
    } rows[] = {
        {10.0f, 30.0f, 10.0f * std::tan(15.0f * MathPi / 180.0f), 10.0f}, // 2.68
        {20.0f, 90.0f, 20.0f, 20.0f},
        {10.0f, 0.0f, 0.0f, 10.0f},
    };
    for (const auto& row : rows)
    {
        SpotLightDef spot;
        spot.range = row.range;
        spot.angle = row.angle;
        // The matrix is derived from range and angle, so it is refreshed after they are set and
        // before it is read.
        spot.UpdateTransform();
        EXPECT_NEAR(AxisLength(spot.GetMatrix(), 0), row.side, 1e-3f) << row.angle;
        EXPECT_NEAR(AxisLength(spot.GetMatrix(), 1), row.side, 1e-3f) << row.angle;
        EXPECT_NEAR(AxisLength(spot.GetMatrix(), 2), row.depth, 1e-3f) << row.angle;
    }
    // 180 degrees or more: the side stays finite (tan of 90 degrees is never taken).
    for (float wide : {180.0f, 250.0f, 360.0f})
    {
        SpotLightDef spot;
        spot.angle = wide;
        spot.UpdateTransform();
        EXPECT_TRUE(std::isfinite(AxisLength(spot.GetMatrix(), 0))) << wide;
        // With the default range of 20 the side must exceed 2000, which takes a half angle above
        // about 89.4 degrees. Using 250 unclamped would fail, since tan(125 degrees) is negative.
        EXPECT_GT(spot.GetSideExtent(), 100.0f * spot.range) << wide;
    }
    PointLightDef point;
    point.range = 7.0f;
    point.pos = Vector3(1.0f, 2.0f, 3.0f);
    point.UpdateTransform();
    // A point light has no cone, so all three axes have the length of the range.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(AxisLength(point.GetMatrix(), c), 7.0f, 1e-4f);
    EXPECT_FLOAT_EQ(point.GetMatrix().m[12], 1.0f);
}

TEST_F(LightObjectsTest, ALightFollowsItsModeEveryStep)
{
    // The fire row compares the light with direct calls to FlickerValue, so the table is put in a
    // known state first.
    LightPattern::ResetFlickerTable();
    // Morse treats a null text and an empty one differently: null stays fully lit, empty stays
    // dark. A mode number outside the named ones, such as 77, behaves as always on.
    const struct
    {
        int32_t mode;
        const char* text;
        float intensity; // -1: the fire flicker, -2: the Morse pattern of the text
    } rows[] = {
        {LIGHT_ALWAYS_ON, nullptr, 1.0f}, {LIGHT_ALWAYS_OFF, nullptr, 0.0f}, {LIGHT_BROKEN_BULB, nullptr, 1.0f},
        {LIGHT_MORSE, nullptr, 1.0f},     {LIGHT_MORSE, "", 0.0f},            {LIGHT_MORSE, "SOS", -2.0f},
        {77, nullptr, 1.0f},              {LIGHT_FIRE, nullptr, -1.0f},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.mode);
        PointLightDef def;
        def.range = 20.0f;
        def.flicker = row.mode;
        def.text = DupScriptText(row.text);
        PointLightObject light(&def);
        // Before the first Update the lamp is on at full range in every mode, even always off.
        EXPECT_TRUE(light.IsLampOn());
        EXPECT_FLOAT_EQ(light.GetLamp().radius, 20.0f);
        for (int step = 1; step <= 12; ++step)
        {
            light.Update();
            // Update advances the time before the intensity is taken, so the first step is
            // compared at one FrameTime, not at 0.
            const float t = step * FrameTime;
            const float expected = row.intensity >= 0.0f    ? row.intensity
                                   : row.intensity == -1.0f ? LightPattern::FlickerValue(t)
                                                            : LightPattern::MorseValue(row.text, t);
            EXPECT_NEAR(light.GetIntensity(), expected, 1e-5f);
            // Off keeps the light in the manager with the least radius.
            EXPECT_NEAR(light.GetLamp().radius, std::max(20.0f * expected, 0.001f), 1e-4f);
            // A mode that gives intensity 0 does not switch the lamp off; that state is separate
            // and changes through SetLightEnabled.
            EXPECT_TRUE(light.IsLampOn());
        }
    }
}

TEST_F(LightObjectsTest, ScriptsSetRangeTextAndColour)
{
    PointLightDef def;
    PointLightObject light(&def);
    EXPECT_EQ(light.GetPriority(), 10);
    EXPECT_NEAR(light.GetLamp().color.y, 222.0f / 255.0f, 1e-6f);

    // A negative range is raised to the least radius at once, without waiting for an Update.
    light.SetRange(-3.0f);
    EXPECT_FLOAT_EQ(light.GetLamp().radius, 0.001f);
    light.SetRange(50.0f);
    Step(light, 3);
    EXPECT_FLOAT_EQ(light.GetLamp().radius, 50.0f); // the new range outlasts the steps

    Step(light, 3);
    light.SetText("SOS", false); // keeps the mode and its time
    EXPECT_EQ(light.GetFlickerMode(), LIGHT_ALWAYS_ON);
    // Six steps have run since construction, so the time is 6 / 24 = 0.25 s; neither SetRange nor
    // SetText restarted it.
    EXPECT_NEAR(light.GetFlickerTime(), 3.0f / 24.0f * 2.0f, 1e-5f);
    light.SetMorseText("SOS", true);
    EXPECT_EQ(light.GetFlickerMode(), LIGHT_MORSE);
    // Unlike SetText above, SetMorseText changes the mode and starts the time again from 0.
    EXPECT_EQ(light.GetFlickerTime(), 0.0f);
    EXPECT_TRUE(light.OwnsText());
    EXPECT_STREQ(light.GetText(), "SOS");

    light.SetColor(255, 0, 51);
    // Channels are given as bytes and kept as fractions: 51 / 255 = 0.2.
    EXPECT_FLOAT_EQ(light.GetLamp().color.z, 0.2f);
    light.SetLightEnabled(false);
    EXPECT_FALSE(light.IsLampOn());
    light.SetLightEnabled(true);
    EXPECT_TRUE(light.IsLampOn());
}

TEST_F(LightObjectsTest, ASpotLightTakesItsConeAndTurnsIt)
{
    SpotLightDef def;
    def.angle = 60.0f;
    def.rotateSpeed = Vector3(0.0f, MathPi, 0.0f); // half a turn per second about y
    SpotLightObject spot(&def);
    // The definition holds the full cone angle in degrees and the lamp holds it in radians: 60
    // becomes pi / 3.
    EXPECT_NEAR(spot.GetLamp().coneAngle, MathPi / 3.0f, 1e-6f);
    Step(spot, 12); // half a second: a quarter turn
    const Vector3 d = spot.GetLamp().coneDirection;
    // The cone starts along -z, so a quarter turn about y leaves it along x. The absolute value
    // accepts either sense of rotation.
    EXPECT_NEAR(std::fabs(d.x), 1.0f, 1e-3f);
    EXPECT_NEAR(d.z, 0.0f, 1e-3f);
    SpotLightDef still;
    SpotLightObject fixed(&still);
    Step(fixed, 12);
    EXPECT_FLOAT_EQ(fixed.GetLamp().coneDirection.z, -1.0f);
}

TEST_F(LightObjectsTest, SnapshotsCarryTheWholeLight)
{
    const struct
    {
        const char* text;
        bool on;
    } rows[] = {{nullptr, true}, {"SOS", false}, {"", true}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.text ? row.text : "(none)");
        // Position, priority and mode differ from the defaults, so the copy can only match by
        // reading them from the stream.
        PointLightDef def;
        def.pos = Vector3(4.0f, 5.0f, 6.0f);
        def.priority = 50;
        def.flicker = LIGHT_FIRE;
        def.text = DupScriptText(row.text);
        PointLightObject source(&def);
        // Specular and the on state are changed on the object after construction, so the snapshot
        // must carry the object's state and not its definition's.
        source.SetSpecular(0.75f);
        source.SetLightEnabled(row.on);
        DataBufferExpandable out(64);
        ASSERT_TRUE(source.WriteSnapshot(out));

        PointLightDef other;
        PointLightObject copy(&other);
        // Gives the copy a flicker time of 5 / 24 s. The source was never stepped, so reading its
        // snapshot must bring the time back to 0.
        Step(copy, 5);
        DataBuffer in(static_cast<const void*>(out.GetData()), out.GetPos());
        ASSERT_TRUE(copy.ReadSnapshot(in));
        // The reader must consume exactly the bytes the writer produced; a field added to one side
        // only shows up here.
        EXPECT_EQ(in.Remaining(), 0);
        EXPECT_FLOAT_EQ(copy.GetLamp().position.z, 6.0f);
        EXPECT_EQ(copy.GetPriority(), 50);
        EXPECT_FLOAT_EQ(copy.GetSpecular(), 0.75f);
        EXPECT_EQ(copy.GetFlickerMode(), LIGHT_FIRE);
        EXPECT_EQ(copy.GetFlickerTime(), 0.0f);
        EXPECT_EQ(copy.IsLampOn(), row.on);
        // No text reads back as an owned empty text.
        ASSERT_NE(copy.GetText(), nullptr);
        EXPECT_TRUE(copy.OwnsText());
        EXPECT_STREQ(copy.GetText(), row.text ? row.text : "");

        // Every cut of the stream is refused.
        for (int cut = out.GetPos() - 1; cut > out.GetPos() - 60; cut -= 7)
        {
            DataBuffer shorter(static_cast<const void*>(out.GetData()), cut);
            // A fresh target for each length, so an earlier refused read cannot affect the next.
            // The lengths tried are 1, 8, 15 and so on up to 57 bytes short.
            PointLightObject target(&other);
            EXPECT_FALSE(target.ReadSnapshot(shorter)) << cut;
        }
    }
}
