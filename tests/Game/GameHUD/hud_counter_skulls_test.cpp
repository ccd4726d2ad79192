// The match clock's digits and rolls, and the kill skulls' rows.
#include "Game/GameHUD/HUDCounter.h"
#include "Game/GameHUD/HUDSkullScore.h"
#include "SDK/GameGeneric/Game.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr float kClockStep = 1.0f / 24.0f;

std::vector<int> ClockDigits(const HUDCounter& counter)
{
    std::vector<int> out;
    for (int i = 0; i < HUDCounter::CELLS; ++i)
        out.push_back(counter.GetDigit(i).digit);
    return out;
}

bool AnyRolling(const HUDCounter& counter)
{
    for (int i = 0; i < HUDCounter::CELLS; ++i)
        if (counter.GetDigit(i).roll > 0.0f)
            return true;
    return false;
}
} // namespace

TEST(HudCounter, DigitsRollsChainAndCountdown)
{
    FrameTime = kClockStep;
    HUDCounter counter(nullptr, nullptr);
    HUDCounter chained(nullptr, nullptr);
    counter.next = &chained;
    chained.next = &counter; // a loop in the chain must not hang the setter

    counter.SetValue(754.5f, 0.5f); // a jump above the threshold: no roll
    EXPECT_EQ(ClockDigits(counter), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(ClockDigits(chained), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(AnyRolling(counter));

    // Counting down by itself, the seconds cell rolls from 4 to 3 and settles within a third of a second.
    int steps = 0;
    while (counter.GetDigit(3).digit == 4 && steps++ < 100)
        counter.Update();
    EXPECT_EQ(counter.GetDigit(3).digit, 3);
    EXPECT_GT(counter.GetDigit(3).roll, 0.8f);
    for (int i = 0; i < 9; ++i)
        counter.Update();
    EXPECT_LE(counter.GetDigit(3).roll, 0.0f);

    // The mode's small corrections roll; threshold -1 never does.
    counter.SetValue(752.0f, 0.5f);
    EXPECT_FALSE(AnyRolling(counter));
    counter.SetValue(751.8f, 0.5f);
    EXPECT_TRUE(AnyRolling(counter));
    counter.SetValue(751.0f, -1.0f);
    EXPECT_FALSE(AnyRolling(counter));

    // 6000 s wraps the tens of minutes; the countdown stops at 0.
    counter.SetValue(6000.0f, -1.0f);
    EXPECT_EQ(ClockDigits(counter), (std::vector<int>{0, 0, 0, 0}));
    counter.SetValue(0.01f, -1.0f);
    counter.Update();
    EXPECT_EQ(counter.GetValue(), 0.0f);
    counter.Reset();
    EXPECT_EQ(chained.GetValue(), 0.0f);
}

TEST(HudSkullScore, RowsByWorthWithinTheLayout)
{
    HUDSkullScore skulls(nullptr, nullptr);
    skulls.AddSkull(50, 197);
    skulls.AddSkull(10, 196);
    skulls.AddSkull(1, 195);
    skulls.SetDefaultLayout();
    HUDSkullScore mirror(nullptr, nullptr);
    skulls.SetNext(&mirror);

    struct Case
    {
        int score;
        std::vector<std::pair<int, int>> rows; // (kind, icons)
    };
    const Case cases[] = {
        {0, {}},
        {7, {{2, 5}, {2, 2}}},
        {137, {{0, 2}, {1, 3}, {2, 5}, {2, 2}}},
        {1200, {{0, 5}, {0, 5}, {0, 5}, {0, 5}}}, // 200 more are not shown
    };
    for (const Case& c : cases)
    {
        skulls.SetScore(c.score);
        EXPECT_EQ(mirror.score, c.score);
        Array<HUDSkullScore::Row> rows;
        skulls.GetRows(rows);
        std::vector<std::pair<int, int>> got;
        for (const HUDSkullScore::Row& row : rows)
            got.emplace_back(row.kind, row.count);
        EXPECT_EQ(got, c.rows) << "score " << c.score;
    }
}

// Chains that loop back into their middle (a -> b -> c -> b) end: every widget takes the value once, whichever
// widget the value is given to.
TEST(HudChains, ALoopIntoTheMiddleOfAChainSetsEachWidgetOnce)
{
    HUDCounter a(nullptr, nullptr), b(nullptr, nullptr), c(nullptr, nullptr);
    a.next = &b;
    b.next = &c;
    c.next = &b;
    a.SetValue(61.0f, -1.0f);
    for (const HUDCounter* counter : {&a, &b, &c})
        EXPECT_FLOAT_EQ(counter->GetValue(), 61.0f);
    c.SetValue(5.0f, -1.0f);
    EXPECT_FLOAT_EQ(a.GetValue(), 61.0f) << "a is not on c's chain";
    EXPECT_FLOAT_EQ(b.GetValue(), 5.0f);

    HUDSkullScore x(nullptr, nullptr), y(nullptr, nullptr), z(nullptr, nullptr);
    x.SetNext(&y);
    y.SetNext(&z);
    z.SetNext(&y);
    x.SetScore(7);
    for (const HUDSkullScore* skulls : {&x, &y, &z})
        EXPECT_EQ(skulls->score, 7);
}
