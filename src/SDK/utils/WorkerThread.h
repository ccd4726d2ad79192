#pragma once
// Runs one job at a time on a thread of its own: Run wakes the thread to call `callback(userData)` once,
// unless a run is already under way (the worker never queues: a caller that finds it busy keeps its own
// queue). Coordination goes through four semaphores:
//   work  (0 at start): posted once per requested run and once at shutdown;
//   idle  (1 at start): 1 while no run is under way;
//   quit  (0 at start): posted at shutdown;
//   lock  (1 at start): a mutex around the idle test and the start of a run.
// The owner sets callback and userData after construction and before the first Run.
// The thread and its semaphores belong to the platform layer (platforms/linux/WorkerThread.cpp).

class WorkerThread
{
public:
    using Callback = void (*)(void* userData);

    WorkerThread();
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts one run unless one is under way; returns at once either way.
    void Run();
    bool IsIdle();
    // Blocks until the run under way (if any) has finished.
    void WaitUntilIdle();
    // Waits for the run under way, then tells the thread to end (it ends at its next wake-up).
    void Stop();

    Callback callback = nullptr;
    void* userData = nullptr;

private:
    struct State;
    static int ThreadProc(WorkerThread* self);

    State* state = nullptr;
    bool stopped = false;
};
