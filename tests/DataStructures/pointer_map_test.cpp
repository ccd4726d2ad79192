#include "SDK/DataStructures/PointerMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

// Random sets and erasures against std::map: erasing from the middle of a probe run must leave every other key
// findable (the run closes up behind it), across the table's growth.
TEST(PointerMap, AgreesWithAnOrderedMapThroughSetsAndErasures)
{
    // Keys a few bytes apart, as objects of one pool lie: neighbouring addresses must not crowd one slot.
    std::vector<int> pool(300);
    std::mt19937 random(7);
    PointerMap<int, int> map;
    std::map<const int*, int> want;
    for (int round = 0; round < 20000; ++round)
    {
        const int* key = &pool[random() % pool.size()];
        switch (random() % 3)
        {
        case 0:
        case 1:
        {
            const int value = int(random() % 1000);
            map.Set(key, value);
            want[key] = value;
            break;
        }
        default:
            map.Erase(key);
            want.erase(key);
        }
        if (round % 97 == 0)
            for (const int& slot : pool)
            {
                const auto found = want.find(&slot);
                int* got = map.Find(&slot);
                ASSERT_EQ(got != nullptr, found != want.end()) << "round " << round;
                if (got)
                {
                    ASSERT_EQ(*got, found->second) << "round " << round;
                }
            }
        ASSERT_EQ(map.Count(), int(want.size()));
    }
}

TEST(PointerMap, NullKeysAreNeverStoredAndClearEmptiesTheMap)
{
    PointerMap<int, int> map;
    int a = 0, b = 0;
    map.Set(nullptr, 5);
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(map.Find(nullptr), nullptr);
    map.Erase(nullptr);
    map.Erase(&a); // absent: nothing happens
    map.Set(&a, 1);
    map.Set(&b, 2);
    map.Set(&a, 3);
    ASSERT_EQ(map.Count(), 2);
    EXPECT_EQ(*map.Find(&a), 3);
    map.Clear();
    EXPECT_TRUE(map.Empty());
    EXPECT_EQ(map.Find(&a), nullptr);
    map.Set(&b, 4);
    EXPECT_EQ(*map.Find(&b), 4);
}
