#include "platforms/linux/WorkerThread.h"

#include "SDK/utils/Debug.h"

WorkerThread::WorkerThread()
{
    work.CreateSemaphore(0);
    idle.CreateSemaphore(1);
    quit.CreateSemaphore(0);
    lock.CreateSemaphore(1);
    thread = std::thread(&WorkerThread::ThreadProc, this);
}

WorkerThread::~WorkerThread()
{
    if (!stopped)
        Stop();
    if (thread.joinable())
        thread.join();
    work.CloseSemaphore();
    idle.CloseSemaphore();
    quit.CloseSemaphore();
    lock.CloseSemaphore();
}

int WorkerThread::ThreadProc(WorkerThread* self)
{
    for (;;)
    {
        self->work.Wait();
        // A failed wait (semaphores that could not be made) must not spin: treat it as the end.
        if (!self->work.Succeeded() || self->quit.TryWait())
            return 0;
        if (self->callback)
            self->callback(self->userData);
        self->idle.Post();
    }
}

void WorkerThread::Run()
{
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
    lock.Wait();
    bool result = idle.TryWait();
    if (result)
        idle.Post();
    lock.Post();
    return result;
}

void WorkerThread::WaitUntilIdle()
{
    lock.Wait();
    idle.Wait();
    idle.Post();
    lock.Post();
}

void WorkerThread::Stop()
{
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
