// The game as a child process, stopped by a signal while it loads a match: it ends through its quit path,
// at once and with a clean exit.
#include "support/GameProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <csignal>
#include <cstdlib>
#include <string>

TEST(StopSignalRun, TermAndInterruptDuringAMapLoadEndTheGameCleanly)
{
    const char* build = std::getenv("KORVANE_BUILD_DIR");
    if (!build)
        GTEST_SKIP() << "no build folder";
    const struct
    {
        int signal;
        const char* userId;
    } rows[] = {{SIGTERM, "8963"}, {SIGINT, "8964"}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.signal);
        TempDir scratch;
        GameProcess game;
        GameProcess::Options options;
        options.buildDir = build;
        options.userId = row.userId;
        options.logPath = (scratch.Path() / "game.log").string();
        options.settings = {"KORVANE_HEADLESS=1", "KORVANE_START_MAP=sample_match", "LIBGL_ALWAYS_SOFTWARE=1"};
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer build's leak scan at exit (some 1.5 s on a busy machine) comes after the game has
        // quit; this run times the quit, and every other game run's exit is scanned for leaks.
        const char* inherited = std::getenv("ASAN_OPTIONS");
        options.settings.push_back(std::string("ASAN_OPTIONS=") + (inherited ? inherited : "") + ":detect_leaks=0");
#endif
        ASSERT_TRUE(game.Start(options));
        ASSERT_TRUE(game.WaitForLog("GameMode Load step 1", 120.0)) << game.Log();
        EXPECT_EQ(game.Terminate(row.signal, 2.0), 0) << game.Log();
    }
}
