/*
 * Checks how the pool allocator cuts blocks into slots, reuses freed slots and destroys what is
 * left when the pool itself goes. A global count of live objects follows construction and
 * destruction across the tests, so each test relies on earlier pools having brought it back to 0.
 */
#include "SDK/DataStructures/PoolAllocator.h"
#include "SDK/utils/Debug.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
int g_poolAlive = 0;
struct PoolObject
{
    PoolObject() { ++g_poolAlive; }
    ~PoolObject() { --g_poolAlive; }
    // Known start values let a test tell a newly constructed object from a reused slot with old
    // contents.
    double payload[3] = {1.0, 2.0, 3.0};
};
static_assert(PoolAllocator<PoolObject>::SlotSize() == 32, "24-byte objects take 32-byte slots");

std::vector<std::string> g_poolReports;
// Answering "continue" lets Free return after its report, so the pool can be examined afterwards.
int RecordPoolReport(const char* text, const char*)
{
    g_poolReports.push_back(text);
    return ASSERT_ANSWER_CONTINUE;
}
}

TEST(PoolAllocator, BlockOf1792BytesWith32ByteSlotsHolds52)
{
    PoolAllocator<PoolObject> pool(1792);
    std::vector<PoolObject*> objects;
    for (int i = 0; i < 52; ++i)
        objects.push_back(pool.Allocate());
    // 52 slots use 1664 of the 1792 bytes. The full block stays in allPools but leaves
    // poolsWithFree.
    EXPECT_EQ(pool.allPools.Length(), 1);
    EXPECT_EQ(pool.poolsWithFree.Length(), 0);
    std::set<PoolObject*> distinct(objects.begin(), objects.end());
    EXPECT_EQ(distinct.size(), 52u);
    for (PoolObject* o : objects)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(o) % alignof(PoolObject), 0u);

    PoolObject* extra = pool.Allocate(); // the 53rd opens a second block
    EXPECT_EQ(pool.allPools.Length(), 2);
    EXPECT_EQ(pool.poolsWithFree.Length(), 1);
    EXPECT_EQ(g_poolAlive, 53);

    // Freeing one object of the full block puts that block back, at the end.
    AllocPool<PoolObject>* fullBlock = pool.allPools[0];
    // The second block already stands at index 0 of the free list, so the first one comes back at
    // index 1.
    pool.Free(objects[10]);
    ASSERT_EQ(pool.poolsWithFree.Length(), 2);
    EXPECT_EQ(pool.poolsWithFree[1], fullBlock);
    EXPECT_EQ(g_poolAlive, 52);
    pool.Free(extra);
    EXPECT_EQ(pool.LiveCount(), 51);
}

TEST(PoolAllocator, FreedSlotIsReusedAndLeftoversAreDestroyedWithThePool)
{
    {
        PoolAllocator<PoolObject> pool(32 * 64);
        PoolObject* a = pool.Allocate();
        // This object is not freed by hand; the pool's destructor has to destroy it.
        pool.Allocate();
        a->payload[0] = 99.0;
        pool.Free(a);
        PoolObject* b = pool.Allocate();
        EXPECT_EQ(a, b);
        EXPECT_EQ(b->payload[0], 1.0); // constructed afresh
        EXPECT_EQ(g_poolAlive, 2);
    }
    EXPECT_EQ(g_poolAlive, 0);
}

TEST(PoolAllocator, DoubleFreeIsReportedAndIgnored)
{
    g_poolReports.clear();
    SetAssertAnswerOverride(&RecordPoolReport);
    {
        PoolAllocator<PoolObject> pool(1792);
        PoolObject* a = pool.Allocate();
        pool.Free(a);
        pool.Free(a);
        EXPECT_EQ(pool.LiveCount(), 0);
        ASSERT_EQ(g_poolReports.size(), 1u);
        EXPECT_NE(g_poolReports[0].find("Too many deallocations."), std::string::npos);
        // The block still hands out each slot once.
        std::set<PoolObject*> seen;
        // Had the second Free listed the slot again, two of these 52 allocations would return the
        // same address and the insert would fail.
        for (int i = 0; i < 52; ++i)
            EXPECT_TRUE(seen.insert(pool.Allocate()).second);
    }
    SetAssertAnswerOverride(nullptr);
    EXPECT_EQ(g_poolAlive, 0);
}
