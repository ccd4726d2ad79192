#include "GpuTestDevice.h"

#include <cstring>

TEST(QualityTier, HardwareRule)
{
    const uint32_t mib = 1u << 20;
    const struct { const char* renderer; uint32_t memory; int32_t tier; } cases[] = {
        {"GeForce GTX 970", 2048 * mib, -1}, {"AMD Radeon", 2048 * mib, -1}, {"Mesa DRI nVidia", 2048 * mib, -1},
        {"llvmpipe (LLVM 15)", 2048 * mib, 1}, {"geforce (lower case)", 2048 * mib, 1},
        {"GeForce", 1000 * mib, 0},   // below 1024 MiB: no better than 0
        {"GeForce", 520 * mib, 1},    // at most 520 MiB: 1
        {"GeForce", 768 * mib, 1},    {"GeForce", 200 * mib, 2}, {nullptr, 2048 * mib, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComputeHardwareQualityTier(c.renderer, c.memory), c.tier) << (c.renderer ? c.renderer : "null");
}

// Textures get the driver's anisotropy, except on the CPU rasterizers, and never less than 1.
TEST(QualityTier, AnisotropyLimitByRenderer)
{
    const struct { const char* renderer; float reported; float limit; } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", 16.0f, 1.0f}, {"softpipe", 16.0f, 1.0f},
        {"AMD Radeon RX 6600", 16.0f, 16.0f},              {"Mesa Intel(R) UHD Graphics", 8.0f, 8.0f},
        {nullptr, 4.0f, 4.0f},                             {"GeForce", 0.0f, 1.0f},
        {"GeForce", 0.5f, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextureAnisotropyLimit(c.renderer, c.reported), c.limit) << (c.renderer ? c.renderer : "null");
}

class QualityTierDevice : public GpuDeviceTest
{
};

namespace
{
GraphicsQualityOptions g_savedOptions;
int g_saves = 0;
void QualitySave(const GraphicsQualityOptions& options)
{
    g_savedOptions = options;
    ++g_saves;
}
bool QualityTestClient() { return true; }
}

// The tier computed on this driver is logged and follows the rule; the first computation stores it as
// the player's choice, a saved choice wins afterwards, and a test client always gets the lowest tier.
TEST_F(QualityTierDevice, TierOnThisDriverFollowsTheRuleAndThePlayersChoice)
{
    g_saves = 0;
    GetGraphicsQualityHooks().save = QualitySave;
    ASSERT_NE(g_GraphicsInfo.renderer, nullptr);
    const int32_t expected = ComputeHardwareQualityTier(g_GraphicsInfo.renderer, 0x80000000u);
    g_GraphicsInfo.ComputeQualityTier();
    printf("quality tier on \"%s\": %d\n", g_GraphicsInfo.renderer, g_GraphicsInfo.qualityTier);
    EXPECT_EQ(g_GraphicsInfo.qualityTier, expected);
    if (strstr(g_GraphicsInfo.renderer, "llvmpipe"))
    {
        EXPECT_EQ(expected, 1);
    }
    EXPECT_EQ(g_saves, 1);
    EXPECT_EQ(g_savedOptions.quality, expected);
    EXPECT_EQ(g_savedOptions.softShadows, expected <= -2);

    GetGraphicsQualityOptions().quality = 0; // the player's choice
    g_GraphicsInfo.ComputeQualityTier();
    EXPECT_EQ(g_GraphicsInfo.qualityTier, 0);
    EXPECT_EQ(g_saves, 1);

    GetGraphicsQualityHooks().isTestClient = QualityTestClient;
    g_GraphicsInfo.ComputeQualityTier();
    EXPECT_EQ(g_GraphicsInfo.qualityTier, 2);
}

TEST_F(QualityTierDevice, InitialisationAtTierOneAliasesTheFiltersAndSetsTheFlags)
{
    InitAtTier(1);
    EXPECT_EQ(FilterState::HighMip, FilterState::StdMip);
    EXPECT_FALSE(g_GraphicsInfo.csmEnabled);
    EXPECT_FALSE(g_GraphicsInfo.highQualityB);
    // This driver renders to the packed float format.
    EXPECT_EQ(g_GraphicsInfo.renderTargetFormat, kFormatR11G11B10F);
    ASSERT_NE(g_QuadIndexBuffer, nullptr);
    // The colour goes clamped into the last parameter below tier -1.
    device->color[0] = 2.0f;
    device->color[1] = -1.0f;
    device->color[2] = 0.5f;
    device->color[3] = 1.0f;
    GpuProgram* plain = device->BindProgram(device->programs[0]);
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(plain->GetParams()->GetCapacity(), 4);
    EXPECT_EQ(plain->GetParams()->Data()[3], Vector4(1.0f, 0.0f, 0.5f, 1.0f));
}
