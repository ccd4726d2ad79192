/*
 * Exercises the named semaphore, the shared memory block and the critical section, using several
 * objects or threads where sharing matters. Failures show in two ways: Succeeded() tells how the
 * last operation went, and some failures also raise an assertion report. ReportCapture diverts
 * those reports into a list shared by the tests, so a test can tell a quiet failure from a
 * reported one.
 */
#include "SDK/utils/CriticalSection.h"
#include "platforms/server/ipc/SemaphoreInterface.h"
#include "platforms/server/ipc/SharedMemoryInterface.h"

#include "SDK/utils/Debug.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::vector<std::string> g_semaphoreReports;
// Answering "continue" lets the code under test run on after a failed assertion, so the test can
// inspect the state it leaves.
int RecordSemaphoreReport(const char* text, const char* caption)
{
    g_semaphoreReports.push_back(std::string(caption) + "|" + text);
    return ASSERT_ANSWER_CONTINUE;
}

// Clears the shared list on entry, so a test counts only its own reports, and removes the override
// on every way out, including a failed ASSERT.
struct ReportCapture
{
    ReportCapture()
    {
        g_semaphoreReports.clear();
        SetAssertAnswerOverride(&RecordSemaphoreReport);
    }
    ~ReportCapture() { SetAssertAnswerOverride(nullptr); }
};
}

TEST(Semaphore, CountsAndTryWait)
{
    ReportCapture capture;
    Semaphore s;
    s.CreateSemaphore(1);
    ASSERT_TRUE(s.Succeeded());
    ASSERT_TRUE(s.IsOpen());
    EXPECT_EQ(s.GetName()[0], '/');
    EXPECT_EQ(s.GetName()[1], 'S');
    EXPECT_TRUE(s.TryWait());
    EXPECT_FALSE(s.TryWait());
    EXPECT_TRUE(s.Succeeded()); // an empty semaphore is not a failure
    // Posts with nobody waiting add up: two of them allow exactly two waits, and the third try
    // fails.
    s.Post();
    s.Post();
    EXPECT_TRUE(s.TryWait());
    EXPECT_TRUE(s.TryWait());
    EXPECT_FALSE(s.TryWait());
    s.CloseSemaphore();
    EXPECT_TRUE(s.Succeeded());
    EXPECT_FALSE(s.IsOpen());
    EXPECT_EQ(s.GetName(), nullptr);
    EXPECT_TRUE(g_semaphoreReports.empty());
}

TEST(Semaphore, OperationsOnAClosedOrOpenSemaphoreFailQuietly)
{
    ReportCapture capture;
    Semaphore s;
    // Nothing has been created yet, so posting, trying and closing each fail, but without an
    // assertion report.
    s.Post();
    EXPECT_FALSE(s.Succeeded());
    EXPECT_FALSE(s.TryWait());
    s.CloseSemaphore();
    EXPECT_FALSE(s.Succeeded());
    EXPECT_TRUE(g_semaphoreReports.empty());

    s.CreateSemaphore(0);
    ASSERT_TRUE(s.IsOpen());
    std::string firstName = s.GetName();
    s.CreateSemaphore(5); // already open: refused, the open one untouched
    EXPECT_FALSE(s.Succeeded());
    EXPECT_EQ(firstName, s.GetName());
    // Had the refused call replaced the semaphore, its count of 5 would let this through.
    EXPECT_FALSE(s.TryWait());
    s.CloseSemaphore();
}

TEST(Semaphore, OpenByNameSharesTheCount)
{
    Semaphore owner;
    owner.CreateSemaphore(0);
    ASSERT_TRUE(owner.IsOpen());
    Semaphore other;
    other.OpenSemaphore(owner.GetName());
    ASSERT_TRUE(other.Succeeded());
    EXPECT_FALSE(other.IsCreator());
    // The post goes in through one object and comes out through the other. The owner then finds
    // nothing, so both work on one count rather than copies.
    owner.Post();
    EXPECT_TRUE(other.TryWait());
    EXPECT_FALSE(owner.TryWait());
    other.CloseSemaphore();
    owner.CloseSemaphore();
}

TEST(Semaphore, OpeningAMissingNameReportsAndStaysClosed)
{
    ReportCapture capture;
    Semaphore s;
    s.OpenSemaphore("/Sno_such_semaphore_here");
    EXPECT_FALSE(s.Succeeded());
    EXPECT_FALSE(s.IsOpen());
    // Unlike operations on a closed object, opening a name that does not exist is reported, and
    // just once.
    ASSERT_EQ(g_semaphoreReports.size(), 1u);
    EXPECT_NE(g_semaphoreReports[0].find("ASSERT FAILED|Expression: Succeeded()"), std::string::npos);
}

TEST(Semaphore, DestroyingAnOpenSemaphoreReportsNotFreed)
{
    ReportCapture capture;
    std::string leftName;
    {
        Semaphore s;
        s.CreateSemaphore(0);
        // The name is copied while the semaphore is open, since it is needed after the object is
        // gone to reach what it left behind.
        leftName = s.GetName();
    }
    ASSERT_EQ(g_semaphoreReports.size(), 1u);
    // Searching backwards from position 0 can only match at the start, so this is a starts-with
    // test.
    EXPECT_EQ(g_semaphoreReports[0].rfind("ERROR|Semaphore not freed.", 0), 0u);
    // The system semaphore was left open: it can still be attached to, then removed.
    Semaphore again;
    again.OpenSemaphore(leftName.c_str());
    EXPECT_TRUE(again.IsOpen());
    again.CloseSemaphore();
    // Named semaphores outlive the process, so without this the name would stay on the system
    // after the run.
    sem_unlink(leftName.c_str());
}

TEST(Semaphore, WaitBlocksUntilAnotherThreadPosts)
{
    Semaphore s;
    s.CreateSemaphore(0);
    std::atomic<int> passed{0};
    // Posts may run ahead of the waiter because the count stores them. With 100 of each, the
    // waiter ends and the count is back at zero, in whatever order the threads run.
    std::thread waiter([&] {
        for (int i = 0; i < 100; ++i)
        {
            s.Wait();
            passed.fetch_add(1);
        }
    });
    for (int i = 0; i < 100; ++i)
        s.Post();
    waiter.join();
    EXPECT_EQ(passed.load(), 100);
    EXPECT_FALSE(s.TryWait());
    s.CloseSemaphore();
}

TEST(SharedMemory, SharedViewIsSeenByAnOpenerAndCopyOnWriteIsPrivate)
{
    ReportCapture capture;
    const char* name = "/korvane_test_block";
    SharedMemory creator;
    creator.CreateSharedMemory(name, SHARED_MEMORY_ALL_ACCESS, SHARED_MEMORY_VIEW_SHARED, 4096, nullptr);
    ASSERT_TRUE(creator.Succeeded());
    ASSERT_NE(creator.GetAddress(), nullptr);
    EXPECT_EQ(creator.GetSize(), 4096);
    strcpy(static_cast<char*>(creator.GetAddress()), "hello");

    SharedMemory reader;
    reader.OpenSharedMemory(name, SHARED_MEMORY_READ, SHARED_MEMORY_VIEW_SHARED, 4096, nullptr);
    ASSERT_TRUE(reader.Succeeded());
    EXPECT_STREQ(static_cast<const char*>(reader.GetAddress()), "hello");

    SharedMemory copy;
    copy.OpenSharedMemory(name, SHARED_MEMORY_ALL_ACCESS, SHARED_MEMORY_VIEW_COPY_ON_WRITE, 4096, nullptr);
    ASSERT_TRUE(copy.Succeeded());
    // The write lands in this view's private copy of the page, so the shared view still reads
    // "hello".
    strcpy(static_cast<char*>(copy.GetAddress()), "mine!");
    EXPECT_STREQ(static_cast<const char*>(reader.GetAddress()), "hello");

    copy.CloseSharedMemory();
    reader.CloseSharedMemory();
    creator.CloseSharedMemory();
    // This must come before GetSize(): asking a closed block for its size gives -1 and itself
    // counts as a failed operation, as the next two lines show.
    EXPECT_TRUE(creator.Succeeded());
    EXPECT_EQ(creator.GetSize(), -1);
    EXPECT_FALSE(creator.Succeeded());
    EXPECT_TRUE(g_semaphoreReports.empty());
}

TEST(SharedMemory, BadArgumentsAreRefused)
{
    ReportCapture capture;
    // Each row spoils a different argument: the size, then the mode, then the view.
    struct Case
    {
        int mode, view, size;
    } cases[] = {{3, 1, -1}, {0, 1, 16}, {3, 0, 16}};
    for (const Case& c : cases)
    {
        SharedMemory block;
        block.CreateSharedMemory("/korvane_test_bad", c.mode, c.view, c.size, nullptr);
        EXPECT_FALSE(block.Succeeded());
        EXPECT_EQ(block.GetAddress(), nullptr);
    }
    EXPECT_TRUE(g_semaphoreReports.empty());
}

TEST(CriticalSection, IsReentrantAndExcludesOtherThreads)
{
    CriticalSection section;
    section.Initialize();
    section.Enter();
    // With a lock that is not reentrant the thread would block on itself here. Each Enter needs
    // its own Leave.
    section.Enter();
    std::atomic<bool> otherGotIn{false};
    // The attempt has to come from another thread, as the holder itself would get in. Enter would
    // never return, because the holder is waiting in join.
    std::thread other([&] { otherGotIn = section.TryEnter(); });
    other.join();
    EXPECT_FALSE(otherGotIn.load());
    section.Leave();
    section.Leave();
    long total = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i)
            {
                // Held for one pass of the loop, so the four threads interleave. The total is a
                // plain long, and without the lock increments could be lost and fall short of 4 x
                // 10000.
                CriticalSectionLock held(section);
                ++total;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(total, 40000);
    section.Delete();
}
