/*
 * Checks how often a failing assertion is shown. An answer hook takes the place of the dialog and
 * counts each showing in globals that outlive a test, so a test using it zeroes the count first
 * and removes the hook last.
 */
#include "SDK/utils/Debug.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
int g_shown = 0;
std::string g_lastText;
int AnswerIgnore(const char* text, const char*)
{
    ++g_shown;
    g_lastText = text;
    return ASSERT_ANSWER_IGNORE;
}

// Wrapping each assertion in its own function makes repeated calls hit the same site, which is
// what an ignore answer is remembered by.
void FailingSite() { KV_ASSERT(1 + 1 == 3); }
void OtherFailingSite() { KV_ASSERT_MSG(false, "other site"); }
}

TEST(ReportAssert, IgnoredSiteIsNotShownAgainButOtherSitesAre)
{
    SetAssertAnswerOverride(&AnswerIgnore);
    g_shown = 0;
    FailingSite();
    FailingSite();
    EXPECT_EQ(g_shown, 1);
    EXPECT_NE(g_lastText.find("Expression: 1 + 1 == 3\n\nFile: "), std::string::npos);
    OtherFailingSite();
    EXPECT_EQ(g_shown, 2);
    SetAssertAnswerOverride(nullptr);
}

TEST(ReportAssert, ResetMakesIgnoredSitesReportAgain)
{
    SetAssertAnswerOverride(&AnswerIgnore);
    g_shown = 0;
    FailingSite();
    FailingSite();
    EXPECT_EQ(g_shown, 1);
    ResetAssertSites();
    FailingSite();
    EXPECT_EQ(g_shown, 2);
    SetAssertAnswerOverride(nullptr);
}

TEST(ReportAssert, HeadlessAnswersContinueWithoutABox)
{
    bool once = false;
    EXPECT_FALSE(ReportAssert("ASSERT FAILED", "headless", "file", 1, &once));
    EXPECT_FALSE(once);
}
