/*
 * Drives MultiPoolMemoryAllocation through its size classes, block reuse and misuse. Each block
 * carries a header that tells its class, and the tests compare headers, counters and chunks to see
 * where a request went. Reports are caught through an assertion override that records the text and
 * lets the run go on.
 */
#include "SDK/utils/Debug.h"
#include "SDK/utils/MultiPoolMemoryAllocation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_allocReports;
int RecordAllocReport(const char* text, const char*)
{
    g_allocReports.push_back(text);
    return ASSERT_ANSWER_CONTINUE;
}
}

TEST(MultiPoolMemoryAllocation, SizeClassesAndHeapBlocks)
{
    struct Case
    {
        int size;
        int32_t header;
    } cases[] = {{0, 3}, {7, 3}, {8, 4}, {15, 4}, {16, 5}, {1000, 10}, {16384, 15}, {16385, -1}};
    // Pooled blocks here hold 2 to the power of the header, which is more than the request: 7 fits
    // in 8 bytes, header 3, while 8 moves up to 16, header 4. 16385 goes to the heap with -1.
    MultiPoolMemoryAllocation pool;
    std::vector<void*> blocks;
    for (const Case& c : cases)
    {
        void* block = pool.Allocate(c.size);
        EXPECT_EQ(MultiPoolMemoryAllocation::HeaderOf(block), c.header) << c.size;
        memset(block, 0xAB, static_cast<size_t>(c.size)); // the whole request is writable
        blocks.push_back(block);
    }
    EXPECT_EQ(pool.outsideAllocatedCount, 1);
    EXPECT_EQ(pool.insideAllocatedCount, 7);
    // One chunk per pooled block (one block per refill), headers included.
    EXPECT_EQ(pool.chunks.Length(), 7);
    EXPECT_EQ(pool.pooledBytes, (8 + 4) * 2 + (16 + 4) * 2 + (32 + 4) + (1024 + 4) + (32768 + 4));
    for (void* block : blocks)
        pool.Free(block);
    EXPECT_EQ(pool.outsideAllocatedCount, 0);
    EXPECT_EQ(pool.insideAllocatedCount, 0);
    pool.Free(nullptr);
}

TEST(MultiPoolMemoryAllocation, MostRecentlyFreedBlockIsReusedFirst)
{
    MultiPoolMemoryAllocation pool;
    void* a = pool.Allocate(20);
    void* b = pool.Allocate(20);
    pool.Free(a);
    pool.Free(b);
    EXPECT_EQ(MultiPoolMemoryAllocation::HeaderOf(a), MultiPoolMemoryAllocation::kHeaderFree);
    // Requests for 17, 20 and 31 bytes share the 32-byte class, so both freed blocks fit and no
    // third chunk is made.
    EXPECT_EQ(pool.Allocate(31), b);
    EXPECT_EQ(pool.Allocate(17), a);
    EXPECT_EQ(pool.chunks.Length(), 2);
    pool.Free(a);
    pool.Free(b);
}

TEST(MultiPoolMemoryAllocation, MisuseIsReportedAndSurvived)
{
    g_allocReports.clear();
    SetAssertAnswerOverride(&RecordAllocReport);
    {
        MultiPoolMemoryAllocation pool;
        void* negative = pool.Allocate(-5);
        EXPECT_EQ(MultiPoolMemoryAllocation::HeaderOf(negative), 3);
        pool.Free(negative);
        pool.Free(negative); // a second free must not put the block on the list twice
        void* x = pool.Allocate(1);
        void* y = pool.Allocate(1);
        // A block listed twice would be handed out for both requests, making x and y equal.
        EXPECT_NE(x, y);
        pool.Free(y); // x stays out: the destructor reports the leak
    }
    // The override stays until the pool's scope has closed, because the leak report comes from its
    // destructor.
    SetAssertAnswerOverride(nullptr);
    ASSERT_EQ(g_allocReports.size(), 3u);
    EXPECT_NE(g_allocReports[0].find("Invalid allocation size."), std::string::npos);
    EXPECT_NE(g_allocReports[1].find("Memory corruption"), std::string::npos);
    EXPECT_NE(g_allocReports[2].find("Allocation leaks."), std::string::npos);
    EXPECT_NE(g_allocReports[2].find("insideAllocatedCount == 0"), std::string::npos);
}
