// Shared main of every test binary: tests never show a window or box unless they make one themselves.
#include "SDK/utils/Debug.h"

#include <gtest/gtest.h>
#include <cstdlib>

namespace
{
// Each test starts with every assertion site live, whatever earlier tests (or an earlier --gtest_repeat
// round) answered.
class AssertSiteReset : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override
    {
        ResetAssertSites();
    }
};
}

int main(int argc, char** argv)
{
    setenv("KORVANE_HEADLESS", "1", 0);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new AssertSiteReset);
    return RUN_ALL_TESTS();
}
