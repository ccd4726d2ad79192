#pragma once
// The game's clocks. All game timing reads GetTimeSeconds; the frame-time average reads the coarse
// millisecond clock. Both come from one monotonic source that tests can replace with a settable one.
#include <cstdint>

// Counts of the fine clock: the source counts nanoseconds, so the frequency is 1e9.
struct ClockRecord
{
    int64_t frequency;      // counts per second
    double reciprocal;      // 1 / frequency (kept in double: float loses sub-millisecond steps after hours)
    uint32_t startMillis;   // coarse reading at start (used only when the fine counter is unavailable)
    bool usesCounter;       // the fine counter is in use
    int64_t startCount;     // fine counter at start
};

// Whole seconds and microseconds, as the coarse clock reports an interval.
struct ElapsedTime
{
    int32_t seconds;
    int32_t micros;
};

// Re-bases the fine clock: GetTimeSeconds counts from this call.
void StartClock();
// Seconds since the last StartClock.
float GetTimeSeconds();
// Whole seconds and microseconds since the first call of this function in the run (millisecond steps).
void GetElapsedSecondsAndMicros(ElapsedTime* out);
const ClockRecord& GetClockRecord();

// Settable clock for tests: while set, both clocks read this many nanoseconds instead of CLOCK_MONOTONIC.
void SetTestClockNanos(int64_t nanos);
void AdvanceTestClock(double seconds);
// Back to the real clock; also forgets the coarse clock's first reading and re-bases the fine clock.
void ResetClocks();
