#include "sprite/SpriteTestKit.h"

#include "SDK/Menus/menu_controls/QuitGameOverlay.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/CVarTrie.h"
#include "SDK/utils/Clock.h"
#include "SDK/utils/GLConsole.h"

namespace
{
class ConsoleDrawTest : public Lib2DTest
{
protected:
    void SetUp() override
    {
        Lib2DTest::SetUp();
        if (IsSkipped())
            return;
        CVarTrie::Reset();
        QuitGameOverlay::ResetInstance();
        // The fine clock counts from its start: started in the test clock, or an earlier test's real start
        // leaves its seconds far from zero, where a float holds only 1/256 s steps.
        SetTestClockNanos(0);
        StartClock();
        console = std::make_unique<GLConsole>(nullptr, nullptr, nullptr, 0.8f);
        console->SetScreenSizeSource(&screen[0], &screen[1]);
    }
    void TearDown() override
    {
        console.reset();
        DestroySpriteTables();
        CVarTrie::Reset();
        QuitGameOverlay::ResetInstance();
        ResetClocks();
        Lib2DTest::TearDown();
    }

    int screen[2] = {1920, 1080};
    std::unique_ptr<GLConsole> console;
};
} // namespace

// The band slides down over 0.2 s to overlay / 100 x half the screen; a reopened console slides again.
TEST_F(ConsoleDrawTest, HeightSlidesToTheOverlayShare)
{
    console->Open();
    EXPECT_FLOAT_EQ(console->GetHeight(), 0.0f);
    AdvanceTestClock(0.1);
    EXPECT_NEAR(console->GetHeight(), 216.0f, 0.01f);
    AdvanceTestClock(0.15);
    EXPECT_FLOAT_EQ(console->GetHeight(), 432.0f); // + 5 + 8 for the band
    EXPECT_FALSE(console->IsSliding());
    console->Close();
    console->Open();
    EXPECT_FLOAT_EQ(console->GetHeight(), 0.0f);
    CVarInt overlay("console.overlay", 80);
    overlay.Set(150); // beyond 100 %: clamped
    AdvanceTestClock(1.0);
    EXPECT_FLOAT_EQ(console->GetHeight(), 540.0f);
}

// A line longer than a row wraps into rows of 1.65 x width / line height characters, its last part lowest;
// hidden lines take no row.
TEST_F(ConsoleDrawTest, LongLinesWrapIntoRows)
{
    screen[0] = 100; // 7 characters per row at a line height of 22
    console->ClearLines();
    console->AddLine("0123456789ABCDE", CONSOLE_LINE_NORMAL);
    console->AddLine("hidden", CONSOLE_LINE_HIDDEN);
    console->AddLine("new", CONSOLE_LINE_NORMAL);
    std::vector<ConsoleRow> rows;
    console->LayoutRows(300, 200, &rows);
    struct Expected
    {
        int line, from, count, y;
    };
    const int top = 300 + 8 - 5 - 22;
    const Expected expected[] = {
        {0, 0, 3, top}, {2, 14, 1, top - 27}, {2, 7, 7, top - 54}, {2, 0, 7, top - 81},
    };
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ(rows[i].line, expected[i].line) << i;
        EXPECT_EQ(rows[i].from, expected[i].from) << i;
        EXPECT_EQ(rows[i].count, expected[i].count) << i;
        EXPECT_EQ(rows[i].y, expected[i].y) << i;
    }
    console->LayoutRows(300, 1, &rows); // the row cap: lines start only below it
    EXPECT_EQ(rows.size(), 1u);
    for (int lineHeight : {0, 166})
    {
        console->SetLineHeight(lineHeight);
        console->LayoutRows(300, 200, &rows);
        EXPECT_TRUE(rows.empty()) << lineHeight;
    }
}

// Drawn: the band covers h + 13 rows of the target in the band colour at full blend.
TEST_F(ConsoleDrawTest, BandCoversTheTopOfTheTarget)
{
    screen[0] = width;
    screen[1] = height;
    CVarInt blend("console.blend", 100);
    console->Open();
    AdvanceTestClock(1.0);
    const int h = static_cast<int>(console->GetHeight()); // 0.8 x 64 = 51
    console->Render();
    EXPECT_EQ(TopPixel(200, h + 12)[0], 20);
    EXPECT_NE(TopPixel(200, h + 14)[0], 20);
}
