#pragma once
// A stop asked of the whole process (SIGTERM, SIGINT): work that the ending makes pointless (a picture still
// to be decoded or uploaded, a wait for a worker's decode) gives up at once instead of holding the quit up.
// Noted from a signal handler, read from any thread.
#include <atomic>

inline std::atomic<bool> g_processStopNoted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "noted from a signal handler");

inline void NoteProcessStop() { g_processStopNoted.store(true, std::memory_order_relaxed); }
inline bool ProcessStopNoted() { return g_processStopNoted.load(std::memory_order_relaxed); }
// Tests that note a stop take it back.
inline void ClearProcessStop() { g_processStopNoted.store(false, std::memory_order_relaxed); }
