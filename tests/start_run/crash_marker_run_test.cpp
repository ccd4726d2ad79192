// The game as a process of its own, twice on one user folder: the first run is killed while the menus load
// (the hangar's loading steps under way), which leaves the "loading_crashed" marker in the user folder; the
// second run finds it, says that it skips the inventory's and the replies' caches, reaches the menus (using every
// picture its load decoded ahead) and takes the marker away.
#include "support/GameProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

TEST(CrashMarkerRun, ARunKilledWhileLoadingMakesTheNextSkipTheCachesAndEndsWithoutTheMarker)
{
    const char* buildDir = std::getenv("KORVANE_BUILD_DIR");
    if (!buildDir || !std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs KORVANE_BUILD_DIR and a display";
    const std::string build = buildDir;
    const std::filesystem::path marker = std::filesystem::path(build) / "save" / "424293" / "loading_crashed";
    GameProcess::Options options;
    options.buildDir = build;
    options.userId = "424293";
    options.logPath = build + "/crash_marker_run_first.log";
    options.settings = {"KORVANE_HEADLESS=1"};

    GameProcess first;
    ASSERT_TRUE(first.Start(options));
    ASSERT_TRUE(first.WaitForLog("GameMode Load step 2", 60.0)) << first.Log();
    first.Kill();
    EXPECT_TRUE(std::filesystem::exists(marker)) << "a load that did not end leaves the marker";

    options.keepUserFolder = true;
    options.logPath = build + "/crash_marker_run_second.log";
    GameProcess second;
    ASSERT_TRUE(second.Start(options));
    ASSERT_TRUE(second.WaitForLog("The menus are up", 60.0)) << second.Log();
    EXPECT_NE(second.Log().find("The last run died loading the menus"), std::string::npos) << second.Log();
    EXPECT_FALSE(std::filesystem::exists(marker)) << "the finished load takes the marker away";
    // Every sheet and font the menus' load decodes ahead on its workers is one the menus then load.
    EXPECT_EQ(second.Log().find("was decoded ahead and not used"), std::string::npos) << second.Log();
    second.Stop();
}
