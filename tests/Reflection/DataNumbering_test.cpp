/*
 * Checks that ids are handed out from 1 upward, resetting the shared counter first and last so no
 * other test sees it.
 */
#include "SDK/Reflection/DataNumbering.h"

#include <gtest/gtest.h>

TEST(DataNumbering, HandsOutIdsFromOne)
{
    DataNumbering::Reset();
    DataId a, b;
    EXPECT_TRUE(a == b);
    EXPECT_EQ(DataNumbering::Next(a), 1);
    EXPECT_EQ(DataNumbering::Next(b), 2);
    EXPECT_EQ(a.Get(), 1);
    EXPECT_EQ(b.Get(), 2);
    EXPECT_TRUE(a != b);
    EXPECT_EQ(*DataNumbering::GetCounter(), 3);
    DataNumbering::Reset();
}
