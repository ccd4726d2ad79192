// What the graphics pass installs besides its restart steps: KORVANE_QUALITY forcing the quality tier
// through the quality loader, and the atmosphere record of the game's rendering start-up.
#include "SDK/GameGeneric/GameServices.h"
#include "SDK/Graphics/AtmosphereState.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "platforms/linux/GraphicsPass.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The hooks as start-up left them, restored after each test.
class GraphicsPassHooks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedServices = GetGameServiceHooks();
        savedQuality = GetGraphicsQualityHooks();
    }
    void TearDown() override
    {
        unsetenv("KORVANE_QUALITY");
        GetGameServiceHooks() = savedServices;
        GetGraphicsQualityHooks() = savedQuality;
        GetGraphicsQualityOptions() = GraphicsQualityOptions();
    }
    GameServiceHooks savedServices;
    GraphicsQualityHooks savedQuality;
};

TEST_F(GraphicsPassHooks, EnvironmentForcesTheTier)
{
    ResetGraphicsQuality();
    static int chained;
    chained = 0;
    // A loader installed before the graphics pass (the player's settings) runs first.
    GetGraphicsQualityHooks().load = [](GraphicsQualityOptions& o) {
        ++chained;
        o.quality = 1;
    };
    RegisterGraphicsPassSteps();
    ASSERT_NE(GetGraphicsQualityHooks().load, nullptr);
    struct Case
    {
        const char* value; // null: unset
        int32_t tier;
    } cases[] = {{"-2", -2}, {"2", 2}, {"0", 0}, {nullptr, 1}, {"", 1}, {"3", 1}, {"-3", 1}, {"high", 1}, {"1x", 1}};
    for (const Case& c : cases)
    {
        if (c.value)
            setenv("KORVANE_QUALITY", c.value, 1);
        else
            unsetenv("KORVANE_QUALITY");
        GraphicsQualityOptions options;
        GetGraphicsQualityHooks().load(options);
        EXPECT_EQ(options.quality, c.tier) << (c.value ? c.value : "(unset)");
    }
    unsetenv("KORVANE_QUALITY");
    EXPECT_EQ(chained, int(std::size(cases)));
    // Registering again keeps one override in the chain.
    RegisterGraphicsPassSteps();
    GraphicsQualityOptions options;
    GetGraphicsQualityHooks().load(options);
    EXPECT_EQ(chained, int(std::size(cases)) + 1);
}

TEST_F(GraphicsPassHooks, RenderingStartUpMakesOneAtmosphere)
{
    static int chained;
    chained = 0;
    GetGameServiceHooks().initializeGameRendering = [] { ++chained; };
    RegisterGraphicsPassSteps();
    ASSERT_NE(GetGameServiceHooks().initializeGameRendering, nullptr);
    GetGameServiceHooks().initializeGameRendering();
    AtmosphereState* first = AtmosphereState::Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->current[ENV_SUN_ELEVATION], 0.5f);
    GetGameServiceHooks().initializeGameRendering(); // a restart pass keeps the record
    EXPECT_EQ(AtmosphereState::Get(), first);
    EXPECT_EQ(chained, 2);
}
