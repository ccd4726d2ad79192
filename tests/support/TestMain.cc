// Shared main of every test binary: tests never show a window or box unless they make one themselves.
#include "Game/Configs/TankAsmGenerator.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"
#include "support/DisplayKeeper.h"
#include "support/ServerStub.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
// Each test starts with every assertion site live, whatever earlier tests (or an earlier --gtest_repeat
// round) answered.
// The global generator, the build generator's own and each new match's seed come from the clock; each test
// instead starts them from its name, so a run repeats the last one's draws (scatter, paints, accessories, computer choices)
// and a failure can be replayed. Draws the game seeds from the time while it runs (a convoy's build, an escort's
// route) read a clock stopped at the same number, whatever second the test starts in.
// KORVANE_TEST_SEED mixes another number in, to try the tests on other draws.
class TestStartReset : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo& info) override
    {
        ResetAssertSites();
        uint32_t seed = 2166136261u;
        for (const char* text : {info.test_suite_name(), ".", info.name()})
            for (const char* c = text; *c; ++c)
                seed = (seed ^ static_cast<unsigned char>(*c)) * 16777619u;
        if (const char* extra = std::getenv("KORVANE_TEST_SEED"))
            seed ^= static_cast<uint32_t>(std::strtoul(extra, nullptr, 10)) * 2654435761u;
        SeedGlobalRandom(seed);
        TankAsmGenerator::GetInstance()->random.Seed(seed);
        g_PresetMatchSeed = seed ? seed : 1u;
        s_clockSeconds = int64_t(seed);
        Random::seedClock = [] { return s_clockSeconds; };
    }
    static inline int64_t s_clockSeconds = 0;
};
}

int main(int argc, char** argv)
{
    // No unit test reaches a game server unless it asks for one.
    InstallServerStub();
    setenv("KORVANE_HEADLESS", "1", 0);
    // Before any window: the display must not reset between one test's window and the next.
    if (!HoldDisplayOpen())
        std::fprintf(stderr, "The X display %s did not answer: tests that draw will not find it\n", std::getenv("DISPLAY"));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestStartReset);
    return RUN_ALL_TESTS();
}
