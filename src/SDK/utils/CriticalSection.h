#pragma once
// The lock behind every piece of data the game shares between the main thread and a worker thread.
// Re-entrant for the owning thread. Owners call Initialize in their constructor and Delete in their
// destructor; Enter and Leave must pair on the same thread.
#include <mutex>

class CriticalSection
{
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Initialize();
    void Delete();
    void Enter();
    void Leave();
    bool TryEnter();

private:
    std::recursive_mutex mutex;
    bool initialized = false;
};

// Enters on construction and leaves on destruction.
class CriticalSectionLock
{
public:
    explicit CriticalSectionLock(CriticalSection& section) : held(section) { held.Enter(); }
    ~CriticalSectionLock() { held.Leave(); }
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    CriticalSection& held;
};
