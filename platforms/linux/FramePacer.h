#pragma once
// Keeps the main loop to one pass per display refresh where a buffer swap returns at once: vertical sync
// refused (Xvfb, many software and remote displays) or ignored by the driver. Without it such a loop draws
// an unchanging screen a thousand times a second on nearly two cores. Where the swap does wait for the
// display, the period has already passed when the pacer is asked, and it waits for nothing.
#include <cstdint>

class FramePacer
{
public:
    using NowFn = int64_t (*)();               // monotonic time in nanoseconds
    using SleepUntilFn = void (*)(int64_t ns); // returns at or after that monotonic time

    // Without arguments the pacer reads CLOCK_MONOTONIC and sleeps with clock_nanosleep.
    explicit FramePacer(NowFn now = nullptr, SleepUntilFn sleepUntil = nullptr);

    // refreshHz: the display mode's rate; 0 or less (unknown, as on Xvfb) counts as 60 Hz.
    // vsyncOn: the swap interval was accepted. The pacer then only holds back passes clearly faster than
    // the display (nine tenths of a period), so that a rate rounded down by the display mode never makes
    // it wait past a vertical blank that the swap itself waits for.
    void Configure(int refreshHz, bool vsyncOn);
    // The least time between two passes, in nanoseconds.
    int64_t GetPeriod() const { return m_period; }
    // Called after every swap: waits until a period has gone by since the previous pass was let through.
    // A pass late by more than a period (a slow frame, a block while inactive) starts the count again, so
    // no quick passes make up for it. The first call after Configure does not wait.
    void AfterSwap();

private:
    NowFn m_now;
    SleepUntilFn m_sleepUntil;
    int64_t m_period = 0;
    int64_t m_next = 0;
    bool m_started = false;
};
