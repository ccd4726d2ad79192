// KORVANE_QUALITY forces the graphics quality tier through the quality hooks the graphics pass installs.
#include "SDK/Graphics/GraphicsInfo.h"
#include "platforms/linux/GraphicsPass.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(QualityOverride, EnvironmentForcesTheTier)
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
    ResetGraphicsQuality();
}
