// Clocks over CLOCK_MONOTONIC, with a settable source for tests.
#include "SDK/utils/Clock.h"

#include <atomic>
#include <cmath>
#include <ctime>

namespace
{
std::atomic<bool> g_clockTestMode{false};
std::atomic<int64_t> g_clockTestNanos{0};
ClockRecord g_clockRecord = {};
// The coarse clock's first reading; -1 until the first call. Atomic so that any thread may be first.
std::atomic<int64_t> g_coarseStartMillis{-1};

int64_t ReadMonotonicNanos()
{
    if (g_clockTestMode.load())
        return g_clockTestNanos.load();
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}
}

void StartClock()
{
    g_clockRecord = ClockRecord{};
    g_clockRecord.frequency = 1000000000LL;
    g_clockRecord.reciprocal = 1.0 / static_cast<double>(g_clockRecord.frequency);
    g_clockRecord.usesCounter = true;
    g_clockRecord.startCount = ReadMonotonicNanos();
}

float GetTimeSeconds()
{
    if (!g_clockRecord.usesCounter)
        StartClock();
    int64_t counts = ReadMonotonicNanos() - g_clockRecord.startCount;
    return static_cast<float>(static_cast<double>(counts) * g_clockRecord.reciprocal);
}

void GetElapsedSecondsAndMicros(ElapsedTime* out)
{
    if (!out)
        return;
    int64_t nowMillis = ReadMonotonicNanos() / 1000000LL;
    int64_t expected = -1;
    g_coarseStartMillis.compare_exchange_strong(expected, nowMillis);
    // The coarse clock is 32-bit milliseconds; the interval wraps as an unsigned difference would.
    uint32_t d = static_cast<uint32_t>(nowMillis - g_coarseStartMillis.load());
    out->seconds = static_cast<int32_t>(d / 1000u);
    out->micros = static_cast<int32_t>((d % 1000u) * 1000u);
}

const ClockRecord& GetClockRecord() { return g_clockRecord; }

void SetTestClockNanos(int64_t nanos)
{
    g_clockTestNanos.store(nanos);
    g_clockTestMode.store(true);
}

void AdvanceTestClock(double seconds)
{
    int64_t step = static_cast<int64_t>(std::llround(seconds * 1e9));
    SetTestClockNanos(g_clockTestNanos.load() + step);
}

void ResetClocks()
{
    g_clockTestMode.store(false);
    g_clockTestNanos.store(0);
    g_coarseStartMillis.store(-1);
    StartClock();
}
