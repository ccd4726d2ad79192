/*
 * Looks at what is already in place when the tests begin: the floating-point state, the image
 * decoders, the graphics device hook and the terrain surface table. Nothing here sets any of it
 * up, so a registration lost from start-up shows as a failure.
 */
#include "SDK/GeoTerrain/TerrainSurfaces.h"
#include "SDK/ImgDecoders/ImageDecoder.h"
#include "platforms/linux/LinuxPlatform.h"
#include "platforms/linux/StartupRegistrations.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstring>
#include <xmmintrin.h>

// Before main: every floating-point exception is masked, zero-divide and denormal operands included, so
// a division by zero anywhere (a library's too) gives infinity instead of ending the process.
TEST(StartupRegistrations, FloatingPointExceptionsStayMasked)
{
    EXPECT_EQ(fegetexcept(), 0);
    // SSE arithmetic has its own control register, where a set mask bit means the exception is not
    // raised, so it is checked apart from fegetexcept.
    const unsigned csr = _mm_getcsr();
    EXPECT_EQ(csr & _MM_MASK_DIV_ZERO, static_cast<unsigned>(_MM_MASK_DIV_ZERO));
    EXPECT_EQ(csr & _MM_MASK_DENORM, static_cast<unsigned>(_MM_MASK_DENORM));
    // volatile keeps the compiler from working out the division itself, so it really runs under
    // the current mask.
    volatile float zero = 0.0f;
    EXPECT_TRUE(__builtin_isinf(1.0f / zero));
}

TEST(StartupRegistrations, MadeBeforeMain)
{
    // Stops the test before the lookups at 0 and 5 if fewer than six decoders exist. Their order
    // is checked too.
    ASSERT_GE(ImageDecoder::ManagedCount(), 6);
    EXPECT_NE(dynamic_cast<DDSDecoder*>(ImageDecoder::ManagedAt(0)), nullptr);
    EXPECT_NE(dynamic_cast<TGADecoder*>(ImageDecoder::ManagedAt(5)), nullptr);
    EXPECT_NE(GetRestartPassHooks().createGraphicsDevice, nullptr);

    struct Case
    {
        int kind;
        const char* name;
        const char* track;
        uint8_t trackClass;
        float factorB;
        uint8_t red;
    };
    const Case cases[] = {
        {SURFACE_TAR, "TAR", "", 0, 1.0f, 0},
        {SURFACE_MUD, "MUD", "track_mud.psc", 0, 0.7f, 102},
        {SURFACE_ICE, "ICE", "", 2, 0.15f, 102},
        {SURFACE_ROCK, "ROCK", "track_pebble.psc", 1, 1.0f, 0},
        {SURFACE_UWATER, "UWATER", "", 0, 0.5f, 0},
    };
    // The surface constant is used directly as the index, so each row of the table must stay at
    // the position of its constant.
    for (const Case& c : cases)
    {
        const TerrainSurfaceInfo& s = TerrainSurfaces[c.kind];
        EXPECT_STREQ(s.name, c.name);
        EXPECT_STREQ(s.trackEffect, c.track);
        EXPECT_EQ(s.trackClass, c.trackClass);
        EXPECT_FLOAT_EQ(s.factorA, 1.0f);
        EXPECT_FLOAT_EQ(s.factorB, c.factorB);
        EXPECT_EQ(s.debugColor[0], c.red);
        EXPECT_EQ(s.debugColor[3], 255);
    }
}
