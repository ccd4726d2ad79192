/*
 * Wraps a mutex with a flag that Initialize sets and Delete clears; only Enter asserts on it
 * before locking.
 */
#include "SDK/utils/CriticalSection.h"

#include "SDK/utils/Debug.h"

void CriticalSection::Initialize() { initialized = true; }

void CriticalSection::Delete() { initialized = false; }

void CriticalSection::Enter()
{
    KV_ASSERT_MSG(initialized, "Expression: critical section initialised");
    mutex.lock();
}

void CriticalSection::Leave() { mutex.unlock(); }

bool CriticalSection::TryEnter() { return mutex.try_lock(); }
