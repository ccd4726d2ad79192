/*
 * These tests drive a WorkerThread from the test thread: they set callback and userData, call Run,
 * and use WaitUntilIdle or Stop before reading results. GatedJob parks the worker inside its
 * callback until Open, which makes the busy state certain rather than a matter of timing. CountJob
 * just counts finished calls. Job state is declared outside the worker's lifetime or checked after
 * a stop.
 */
#include "SDK/utils/WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
// A job that blocks until the test releases it, so tests can hold the worker busy.
struct GatedJob
{
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int started = 0;
    std::atomic<int> running{0};
    std::atomic<int> maxRunning{0};
    std::atomic<int> finished{0};

    static void Run(void* self) { static_cast<GatedJob*>(self)->Body(); }
    void Body()
    {
        int now = running.fetch_add(1) + 1;
        // Raises maxRunning to now. A failed exchange reloads seen, so the loop ends once the
        // stored value is at least now; with 1 stored and now 2 it writes 2.
        int seen = maxRunning.load();
        while (now > seen && !maxRunning.compare_exchange_weak(seen, now))
        {
        }
        std::unique_lock<std::mutex> hold(mutex);
        ++started;
        changed.notify_all();
        // The wait releases the mutex, which lets WaitStarted and Open take it. The ten seconds
        // bound a test that fails before Open.
        changed.wait_for(hold, std::chrono::seconds(10), [&] { return open; });
        running.fetch_sub(1);
        finished.fetch_add(1);
    }
    // started is never reset, so count is a total over all runs. Returns false after ten seconds.
    bool WaitStarted(int count)
    {
        std::unique_lock<std::mutex> hold(mutex);
        return changed.wait_for(hold, std::chrono::seconds(10), [&] { return started >= count; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> hold(mutex);
        open = true;
        changed.notify_all();
    }
};

void CountJob(void* counter) { static_cast<std::atomic<int>*>(counter)->fetch_add(1); }
}

TEST(WorkerThread, RunsOneJobAtATimeAndIgnoresRunWhileBusy)
{
    GatedJob job;
    {
        WorkerThread worker;
        worker.callback = &GatedJob::Run;
        worker.userData = &job;
        EXPECT_TRUE(worker.IsIdle());
        worker.Run();
        ASSERT_TRUE(job.WaitStarted(1));
        EXPECT_FALSE(worker.IsIdle());
        worker.Run(); // busy: dropped, not queued
        worker.Run();
        job.Open();
        worker.WaitUntilIdle();
        EXPECT_TRUE(worker.IsIdle());
        EXPECT_EQ(job.finished.load(), 1);
        // The gate stays open, so this run passes straight through. A total of 2 shows that
        // neither dropped request ran later.
        worker.Run();
        worker.WaitUntilIdle();
        EXPECT_EQ(job.finished.load(), 2);
    }
    EXPECT_EQ(job.maxRunning.load(), 1);
}

TEST(WorkerThread, NullCallbackRunsNothingAndStaysUsable)
{
    WorkerThread worker;
    worker.Run();
    worker.WaitUntilIdle();
    EXPECT_TRUE(worker.IsIdle());
    std::atomic<int> count{0};
    worker.callback = &CountJob;
    worker.userData = &count;
    worker.Run();
    worker.WaitUntilIdle();
    EXPECT_EQ(count.load(), 1);
}

TEST(WorkerThread, StopWaitsForTheRunUnderWayAndEndsTheThread)
{
    GatedJob job;
    WorkerThread worker;
    worker.callback = &GatedJob::Run;
    worker.userData = &job;
    worker.Run();
    ASSERT_TRUE(job.WaitStarted(1));
    // Stop blocks the test thread, so another thread must open the gate. The delay lets Stop begin
    // waiting first.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        job.Open();
    });
    worker.Stop();
    EXPECT_EQ(job.finished.load(), 1); // Stop returned only after the job ended
    opener.join();
    worker.Run(); // after the stop nothing runs any more, and nothing blocks
    worker.WaitUntilIdle();
    EXPECT_TRUE(worker.IsIdle());
    EXPECT_EQ(job.finished.load(), 1);
}

TEST(WorkerThread, RepeatedStartAndStopLosesNoRequestedJob)
{
    std::atomic<int> count{0};
    int requested = 0;
    // 50 rounds of 5 jobs plus one extra in the 25 even rounds make 275.
    for (int round = 0; round < 50; ++round)
    {
        WorkerThread worker;
        worker.callback = &CountJob;
        worker.userData = &count;
        for (int i = 0; i < 5; ++i)
        {
            worker.Run();
            ++requested;
            worker.WaitUntilIdle();
        }
        if (round % 2 == 0)
        {
            worker.Run(); // still running or just done when the destructor stops it: never lost
            ++requested;
        }
    }
    EXPECT_EQ(count.load(), requested);
}
