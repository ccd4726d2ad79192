#pragma once
// A named counting semaphore: an abstract interface holding the name, the open/creator state and the
// success flag of the last operation, plus the POSIX implementation `Semaphore`.
//
// Contract: the reporting wrappers (CreateSemaphore, OpenSemaphore, Post, Wait, TryWait, CloseSemaphore)
// call the platform primitives and report a failed primitive through ReportAssert, then go on.
// Post/Wait/TryWait may be called from any thread on an open semaphore; creating, closing and destroying
// belong to the owner and must not race with waiters. A semaphore must be closed before it is destroyed.
#include <atomic>
#include <semaphore.h>

class SemaphoreInterface
{
public:
    SemaphoreInterface() = default;
    SemaphoreInterface(const SemaphoreInterface&) = delete;
    SemaphoreInterface& operator=(const SemaphoreInterface&) = delete;
    virtual ~SemaphoreInterface();

    // Creates a semaphore under a generated name ("/S<address><seconds>") with the given count.
    void CreateSemaphore(int initialCount);
    // Attaches to a semaphore another object or process created under that name.
    void OpenSemaphore(const char* semaphoreName);
    void CloseSemaphore();
    void Post();
    void Wait();
    // Takes one count when one is available; never blocks.
    bool TryWait();

    // The name while open, else null (and the success flag is cleared).
    const char* GetName();
    bool Succeeded() const { return succeeded; }
    bool IsOpen() const { return isOpen; }
    bool IsCreator() const { return isCreator; }
    // Forgets the name and the open state without closing anything; the success flag becomes true.
    void Reset();

protected:
    // The platform primitives: each sets `succeeded`.
    virtual void Create();
    virtual void Open();
    virtual void Close();
    virtual void PostPrimitive();
    virtual void WaitPrimitive();
    virtual bool TryWaitPrimitive();

    void FreeName();
    // Clears the success flag and answers true when the semaphore is not open.
    bool RefuseWhenClosed();
    // Settles the state after Create/Open: open on success, cleared on failure.
    void FinishOpening();

    char* name = nullptr;
    int initialCount = 0;
    bool isOpen = false;
    bool isCreator = false;
    // Written by whichever thread ran the last operation.
    std::atomic<bool> succeeded{true};
};

class Semaphore : public SemaphoreInterface
{
public:
    Semaphore() = default;
    ~Semaphore() override;

protected:
    void Create() override;
    void Open() override;
    void Close() override;
    void PostPrimitive() override;
    void WaitPrimitive() override;
    bool TryWaitPrimitive() override;

private:
    sem_t* handle = nullptr;
};
