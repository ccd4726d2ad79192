#include "SDK/utils/WorkerThread.h"

#include "SDK/utils/Debug.h"
#include "platforms/server/ipc/SemaphoreInterface.h"

#include <thread>

struct WorkerThread::State
{
    std::thread thread;
    Semaphore work;
    Semaphore idle;
    Semaphore quit;
    Semaphore lock;
};

WorkerThread::WorkerThread() : state(new State)
{
    Semaphore& work = state->work;
    Semaphore& idle = state->idle;
    Semaphore& quit = state->quit;
    Semaphore& lock = state->lock;
    work.CreateSemaphore(0);
    idle.CreateSemaphore(1);
    quit.CreateSemaphore(0);
    lock.CreateSemaphore(1);
    state->thread = std::thread(&WorkerThread::ThreadProc, this);
}

WorkerThread::~WorkerThread()
{
    if (!stopped)
        Stop();
    if (state->thread.joinable())
        state->thread.join();
    state->work.CloseSemaphore();
    state->idle.CloseSemaphore();
    state->quit.CloseSemaphore();
    state->lock.CloseSemaphore();
    delete state;
}

int WorkerThread::ThreadProc(WorkerThread* self)
{
    for (;;)
    {
        self->state->work.Wait();
        // A failed wait (semaphores that could not be made) must not spin: treat it as the end.
        if (!self->state->work.Succeeded() || self->state->quit.TryWait())
            return 0;
        if (self->callback)
            self->callback(self->userData);
        self->state->idle.Post();
    }
}

void WorkerThread::Run()
{
    Semaphore& lock = state->lock;
    Semaphore& idle = state->idle;
    Semaphore& work = state->work;
    lock.Wait();
    if (!stopped && idle.TryWait())
    {
        idle.Post();
        work.Post();
        idle.Wait();
    }
    lock.Post();
}

bool WorkerThread::IsIdle()
{
    Semaphore& lock = state->lock;
    Semaphore& idle = state->idle;
    lock.Wait();
    bool result = idle.TryWait();
    if (result)
        idle.Post();
    lock.Post();
    return result;
}

void WorkerThread::WaitUntilIdle()
{
    Semaphore& lock = state->lock;
    Semaphore& idle = state->idle;
    lock.Wait();
    idle.Wait();
    idle.Post();
    lock.Post();
}

void WorkerThread::Stop()
{
    Semaphore& lock = state->lock;
    Semaphore& idle = state->idle;
    Semaphore& work = state->work;
    Semaphore& quit = state->quit;
    lock.Wait();
    if (stopped)
    {
        lock.Post();
        return;
    }
    // Wait for the run under way, then hand the token back so that IsIdle and WaitUntilIdle keep
    // answering after the stop instead of blocking on a token nobody returns.
    if (!idle.TryWait())
        idle.Wait();
    idle.Post();
    stopped = true;
    quit.Post();
    work.Post();
    lock.Post();
}
