/*
 * Wraps a named POSIX semaphore in an object that tracks its own state and reports failures. The
 * public calls check `isOpen`, run a virtual primitive and then read the shared `succeeded` flag,
 * which the primitive sets. `Semaphore` supplies the primitives through `sem_open`, `sem_post`,
 * `sem_wait` and their relatives, while the base versions simply fail. `isOpen` becomes true only
 * in `FinishOpening`, so a create or open must succeed before a post or wait reaches the platform,
 * and a close ends that.
 */
#include "platforms/server/ipc/SemaphoreInterface.h"

#include "SDK/utils/Debug.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>

namespace
{
char* SemaphoreNameCopy(const char* text) { return text ? strdup(text) : nullptr; }

// Counts above this are refused by the platform; the Windows original allowed 999999999.
constexpr unsigned kSemaphoreMaxCount = SEM_VALUE_MAX < 999999999u ? SEM_VALUE_MAX : 999999999u;
}

// By the time this runs the derived part is gone, so a virtual `Close` could no longer reach the
// platform. An open semaphore is therefore only reported here.
SemaphoreInterface::~SemaphoreInterface()
{
    if (isOpen)
    {
        // One flag serves all instances: once it is true, no later object is reported.
        static bool ignore = false;
        if (!ignore && ReportAssert("ERROR", "Semaphore not freed.", __FILE__, __LINE__, &ignore))
            DebugBreakHere();
    }
    free(name);
    name = nullptr;
}

void SemaphoreInterface::FreeName()
{
    free(name);
    name = nullptr;
}

bool SemaphoreInterface::RefuseWhenClosed()
{
    if (isOpen)
        return false;
    succeeded = false;
    return true;
}

void SemaphoreInterface::FinishOpening()
{
    KV_ASSERT_MSG(succeeded, "Expression: Succeeded()");
    if (!succeeded)
    {
        // Clearing everything leaves the object as if never opened, so another create or open may
        // follow and the destructor stays silent.
        FreeName();
        isOpen = isCreator = succeeded = false;
        return;
    }
    isOpen = true;
}

void SemaphoreInterface::CreateSemaphore(int count)
{
    // A second create leaves the open semaphore usable and only marks this call as failed.
    if (isOpen)
    {
        succeeded = false;
        return;
    }
    FreeName();
    char generated[64];
    // POSIX names start with a slash. With glibc, an object at 0x7f10 in second 1700000000 gets
    // "/S0x7f101700000000".
    snprintf(generated, sizeof(generated), "/S%p%d", static_cast<void*>(this), static_cast<int>(time(nullptr)));
    name = SemaphoreNameCopy(generated);
    initialCount = count;
    isCreator = true;
    isOpen = false;
    succeeded = false;
    Create();
    FinishOpening();
}

void SemaphoreInterface::OpenSemaphore(const char* semaphoreName)
{
    if (isOpen)
    {
        succeeded = false;
        return;
    }
    FreeName();
    name = SemaphoreNameCopy(semaphoreName);
    isOpen = isCreator = false;
    succeeded = false;
    // A null name skips the primitive, so `succeeded` stays false and `FinishOpening` reports it.
    if (name)
        Open();
    FinishOpening();
}

void SemaphoreInterface::Post()
{
    if (RefuseWhenClosed())
        return;
    PostPrimitive();
    KV_ASSERT_MSG(succeeded, "Expression: Succeeded()");
}

void SemaphoreInterface::Wait()
{
    if (RefuseWhenClosed())
        return;
    WaitPrimitive();
    KV_ASSERT_MSG(succeeded, "Expression: Succeeded()");
}

// False means either no count or a failure; `Succeeded()` tells them apart, as long as no other
// thread has used the semaphore since.
bool SemaphoreInterface::TryWait()
{
    if (RefuseWhenClosed())
        return false;
    bool taken = TryWaitPrimitive();
    KV_ASSERT_MSG(succeeded, "Expression: Succeeded()");
    return taken;
}

void SemaphoreInterface::CloseSemaphore()
{
    if (RefuseWhenClosed())
        return;
    Close();
    KV_ASSERT_MSG(succeeded, "Expression: Succeeded()");
    bool result = succeeded;
    // Name and open state go even when the close failed; only the flag keeps the outcome.
    FreeName();
    isOpen = isCreator = false;
    succeeded = result;
}

const char* SemaphoreInterface::GetName()
{
    if (RefuseWhenClosed())
        return nullptr;
    return name;
}

void SemaphoreInterface::Reset()
{
    FreeName();
    isOpen = isCreator = false;
    succeeded = true;
}

void SemaphoreInterface::Create() { isOpen = isCreator = succeeded = false; }
void SemaphoreInterface::Open() { isOpen = isCreator = succeeded = false; }
void SemaphoreInterface::Close() { isOpen = isCreator = succeeded = false; }
void SemaphoreInterface::PostPrimitive() { isOpen = isCreator = succeeded = false; }
void SemaphoreInterface::WaitPrimitive() { isOpen = isCreator = succeeded = false; }
bool SemaphoreInterface::TryWaitPrimitive()
{
    isOpen = isCreator = succeeded = false;
    return false;
}

Semaphore::~Semaphore() { handle = nullptr; }

void Semaphore::Create()
{
    // The sign is tested first because the cast would turn -1 into 4294967295.
    if (initialCount < 0 || static_cast<unsigned>(initialCount) > kSemaphoreMaxCount)
    {
        succeeded = false;
        return;
    }
    // A name left behind by a crashed run with the same address and second is stale: replace it.
    sem_t* created = sem_open(name, O_CREAT | O_EXCL, 0600, static_cast<unsigned>(initialCount));
    // `O_EXCL` makes an existing name fail instead of attaching to it with its leftover count.
    if (created == SEM_FAILED && errno == EEXIST)
    {
        sem_unlink(name);
        created = sem_open(name, O_CREAT | O_EXCL, 0600, static_cast<unsigned>(initialCount));
    }
    // `SEM_FAILED` becomes null, so the other primitives need to test for null alone.
    handle = created == SEM_FAILED ? nullptr : created;
    succeeded = handle != nullptr;
}

void Semaphore::Open()
{
    sem_t* opened = sem_open(name, 0);
    handle = opened == SEM_FAILED ? nullptr : opened;
    succeeded = handle != nullptr;
}

void Semaphore::Close()
{
    if (!handle)
    {
        succeeded = false;
        return;
    }
    // Unlinking removes just the name: whoever already opened the semaphore can go on using it.
    succeeded = sem_close(handle) == 0;
    // The creator's close removes the name, as the last Windows handle would.
    if (isCreator && name)
        sem_unlink(name);
    handle = nullptr;
}

void Semaphore::PostPrimitive()
{
    int value = 0;
    if (!handle || (sem_getvalue(handle, &value) == 0 && static_cast<unsigned>(value) >= kSemaphoreMaxCount))
    {
        succeeded = false;
        return;
    }
    succeeded = sem_post(handle) == 0;
}

void Semaphore::WaitPrimitive()
{
    if (!handle)
    {
        succeeded = false;
        return;
    }
    for (;;)
    {
        if (sem_wait(handle) == 0)
        {
            succeeded = true;
            return;
        }
        // A signal handler can interrupt the wait; retrying keeps that from looking like a
        // failure, which `WorkerThread::ThreadProc` takes as its end.
        if (errno != EINTR)
        {
            succeeded = false;
            return;
        }
    }
}

bool Semaphore::TryWaitPrimitive()
{
    if (!handle)
    {
        succeeded = false;
        return false;
    }
    for (;;)
    {
        if (sem_trywait(handle) == 0)
        {
            succeeded = true;
            return true;
        }
        // A count of zero is a normal answer, so the flag stays true and `TryWait` reports
        // nothing.
        if (errno == EAGAIN)
        {
            succeeded = true;
            return false;
        }
        if (errno != EINTR)
        {
            succeeded = false;
            return false;
        }
    }
}
