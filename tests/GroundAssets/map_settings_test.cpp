// The map factory applying a map's settings record: what each setting changes (the cloud scroll, the sun's
// height in the game mode and the sky, the weather at once through the game mode, the lighting block into the
// sky and the weather's clear environment), bad values keeping defaults, and the sky object rebuilt only
// with the cloud layer on, the one case that takes a number from the shared random sequence.
#include "SDK/GameMap/MapEnvironmentRecord.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Graphics/AtmosphereState.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/GroundAssets/MapFactory.h"
#include "SDK/SceneEffects/CloudLayer.h"
#include "SDK/SceneEffects/Sky.h"
#include "SDK/SceneEffects/WeatherEffect.h"
#include "SDK/math/Random.h"
#include "SDK/utils/CVar.h"
#include "SDK/utils/CVarTrie.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class MapSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        atmosphere = std::make_unique<AtmosphereState>();
        mode = new GameMode();
        SetCurrentGameMode(mode); // the current mode is deleted when the next one is set
        scene.world.weather = &weather;
        savedTier = g_GraphicsInfo.qualityTier;
    }
    void TearDown() override
    {
        SetCurrentGameMode(nullptr);
        ReleaseCloudLayer();
        if (CVar* v = CVarTrie::FindVar("sky_clouds"))
            v->SetFromString("0");
        g_GraphicsInfo.qualityTier = savedTier;
        GetSkyState() = SkyState();
    }

    // The number of draws the call took from the shared sequence (up to 16).
    template <typename F>
    static int DrawsTakenBy(F&& call)
    {
        SeedGlobalRandom(1234);
        Random reference = GlobalRandom();
        call();
        const uint64_t next = GlobalRandom().NextU64();
        for (int n = 0; n < 16; ++n)
            if (reference.NextU64() == next)
                return n;
        return -1;
    }

    std::unique_ptr<AtmosphereState> atmosphere;
    GameMode* mode = nullptr;
    Scene scene;
    WeatherEffect weather;
    MapFactory factory;
    int32_t savedTier = 0;
};
} // namespace

// Each weather setting as the game mode and the scene's weather take it: the byte is the kind, the amount only
// counts with a kind, an amount that is not a number is 0, and a kind the game does not know leaves the
// weather as it was. The blend starts from the weather's amount before the map.
TEST_F(MapSettingsTest, TheWeatherTakesTheMapsKindAndAmountAtOnce)
{
    struct Case
    {
        uint8_t kind;
        float amount;
        int expectedKind;
        float expectedAmount;
    } cases[] = {
        {0, 0.0f, WEATHER_CLEAR, 0.0f}, {1, 0.6f, WEATHER_RAIN, 0.6f}, {2, 0.25f, WEATHER_SNOW, 0.25f},
        {0, 0.8f, WEATHER_CLEAR, 0.0f}, {1, kNaN, WEATHER_RAIN, 0.0f},
        {7, 0.9f, WEATHER_SNOW, 0.4f}, // refused: as it was before
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.kind));
        weather.kind = WEATHER_SNOW;
        weather.density = 0.4f;
        mode->ApplyWeather(WEATHER_SNOW, 0.4f);
        MapEnvironmentRecord record;
        record.SetWeather(c.kind, c.amount);
        factory.ApplyMapSettings(record);
        EXPECT_EQ(weather.kind, c.expectedKind);
        EXPECT_FLOAT_EQ(weather.density, c.expectedAmount);
        EXPECT_EQ(mode->GetWeatherKind(), c.expectedKind);
        EXPECT_FLOAT_EQ(mode->GetWeatherTarget(), c.expectedAmount);
        EXPECT_FLOAT_EQ(mode->GetWeatherStart(), 0.4f);
    }
    // The blend then holds the map's weather: the next step writes the target, not the start.
    MapEnvironmentRecord rain;
    rain.SetWeather(1, 0.6f);
    factory.ApplyMapSettings(rain);
    weather.density = 0.0f;
    mode->UpdateWeatherBlend();
    EXPECT_EQ(weather.kind, WEATHER_RAIN);
    EXPECT_FLOAT_EQ(weather.density, 0.6f);
}

// The cloud speed word is the sky's scroll speed; one that is not a number keeps the sky's usual drift. The
// scroll phase starts again at 0 with the map's sky textures.
TEST_F(MapSettingsTest, TheCloudSpeedBecomesTheSkysScrollSpeed)
{
    struct Case
    {
        float speed;
        float expected;
    } cases[] = {{0.0f, 0.0f}, {0.5f, 0.5f}, {-0.01f, -0.01f}, {kNaN, SKY_DEFAULT_CLOUD_SPEED},
                 {std::numeric_limits<float>::infinity(), SKY_DEFAULT_CLOUD_SPEED}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.speed);
        GetSkyState().cloudScrollSpeed = 3.0f;
        GetSkyState().cloudScroll = 0.7f;
        MapEnvironmentRecord record;
        record.SetCloudSpeed(c.speed);
        factory.ApplyMapSettings(record);
        EXPECT_FLOAT_EQ(GetSkyState().cloudScrollSpeed, c.expected);
        EXPECT_EQ(GetSkyState().cloudScroll, 0.0f);
    }
}

// The lighting block reaches the sky's state and the weather's clear environment, so the clear weather's every
// step keeps the map's lighting (it copies that environment back into the sky); its sun height reaches the game
// mode. A value that is not a number keeps the default of its slot.
TEST_F(MapSettingsTest, TheLightingBlockReachesTheSkyTheWeatherAndTheGameMode)
{
    const EnvSettings defaults;
    MapEnvironmentRecord record;
    for (int i = 0; i < ENV_SETTING_COUNT; ++i)
        record.settings[i] = defaults[i] * 1.5f + 0.25f;
    record.settings[ENV_SUN_ELEVATION] = 0.3f;
    record.settings[ENV_FOG_DENSITY] = kNaN;
    record.settings[ENV_AMBIENT] = std::numeric_limits<float>::infinity();
    mode->SetSunZenith(-1.0f);
    factory.ApplyMapSettings(record);

    EXPECT_FLOAT_EQ(mode->GetSunZenith(), 0.3f);
    for (int i = 0; i < ENV_SETTING_COUNT; ++i)
    {
        SCOPED_TRACE(i);
        const float expected =
            i == ENV_FOG_DENSITY || i == ENV_AMBIENT ? defaults[i] : record.settings[i];
        EXPECT_EQ(atmosphere->current[i], expected);
        EXPECT_EQ(weather.baseEnvironment[i], expected);
    }
    // A clear weather's step puts the map's lighting back, not the weather's own defaults.
    atmosphere->current = defaults;
    weather.Update();
    EXPECT_FLOAT_EQ(atmosphere->current[ENV_FOG_HEIGHT_SCALE], record.settings[ENV_FOG_HEIGHT_SCALE]);
    EXPECT_FLOAT_EQ(atmosphere->current[ENV_EXPOSURE_A], record.settings[ENV_EXPOSURE_A]);

    // A sun height that is not a number keeps the default's.
    record.settings[ENV_SUN_ELEVATION] = kNaN;
    factory.ApplyMapSettings(record);
    EXPECT_EQ(mode->GetSunZenith(), defaults[ENV_SUN_ELEVATION]);
    EXPECT_EQ(atmosphere->current[ENV_SUN_ELEVATION], defaults[ENV_SUN_ELEVATION]);
}

// The shared sequence: the sky's record takes four numbers at every map start; the sky object's rebuild takes
// one more only when the cloud layer is on (at a detail level where it runs), and builds the map's clouds.
TEST_F(MapSettingsTest, TheSkyObjectIsRebuiltOnlyWithTheCloudLayer)
{
    MapEnvironmentRecord record;
    struct Case
    {
        const char* clouds;
        int tier;
        int draws;
    } cases[] = {{"0", 0, 4}, {"1", 1, 4}, {"1", 0, 5}, {"1", -2, 5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.clouds << " " << c.tier);
        ReleaseCloudLayer();
        ASSERT_FALSE(GetCloudLayerState().generated);
        (void)SkyCloudsEnabled(); // registers the switch
        CVar* flag = CVarTrie::FindVar("sky_clouds");
        ASSERT_NE(flag, nullptr);
        flag->SetFromString(c.clouds);
        g_GraphicsInfo.qualityTier = c.tier;
        EXPECT_EQ(DrawsTakenBy([&] { factory.ApplyMapSettings(record); }), c.draws);
        EXPECT_EQ(GetCloudLayerState().generated, c.draws == 5);
    }
}
