/*
 * Computes running time as the current moment less the start and the accumulated pauses. Pause
 * only stamps the moment, and Resume turns that stamp into a duration and adds it to the total.
 * The helpers keep microseconds within 0 to 999999, as long as their inputs are in that range.
 */
#include "SDK/utils/Chronometer.h"

#include "SDK/utils/Debug.h"

namespace
{
ElapsedTime ChronoNow()
{
    ElapsedTime now = {0, 0};
    GetElapsedSecondsAndMicros(&now);
    return now;
}

ElapsedTime ChronoSub(ElapsedTime a, ElapsedTime b)
{
    ElapsedTime r = {a.seconds - b.seconds, a.micros - b.micros};
    // One borrow is enough for normalised inputs: {5, 200000} less {3, 700000} is {2, -500000},
    // which becomes {1, 500000}.
    if (r.micros < 0)
    {
        r.micros += 1000000;
        --r.seconds;
    }
    return r;
}

ElapsedTime ChronoAdd(ElapsedTime a, ElapsedTime b)
{
    ElapsedTime r = {a.seconds + b.seconds, a.micros + b.micros};
    if (r.micros >= 1000000)
    {
        r.micros -= 1000000;
        ++r.seconds;
    }
    return r;
}
}

void Chronometer::Reset()
{
    state = STOPPED;
    pausedTotal = {0, 0};
}

void Chronometer::Start()
{
    state = RUNNING;
    pausedTotal = {0, 0};
    start = ChronoNow();
}

void Chronometer::Resume()
{
    // Only the start is set here; the paused total is already zero, from construction or from
    // Reset.
    if (state == STOPPED)
        start = ChronoNow();
    else if (state == PAUSED)
        pausedTotal = ChronoAdd(pausedTotal, ChronoSub(ChronoNow(), pauseTime));
    state = RUNNING;
}

void Chronometer::Pause()
{
    if (state != RUNNING)
        return;
    pauseTime = ChronoNow();
    state = PAUSED;
}

void Chronometer::Toggle()
{
    if (state == RUNNING)
        Pause();
    else
        Resume();
}

float Chronometer::GetElapsed() const
{
    ElapsedTime run;
    switch (state)
    {
    case STOPPED:
        return 0.0f;
    case PAUSED:
        // The current pause is not in pausedTotal yet, so measuring up to pauseTime keeps the
        // reading still.
        run = ChronoSub(ChronoSub(pauseTime, start), pausedTotal);
        break;
    case RUNNING:
        // Started at 10 s, paused at 15, resumed at 18 and read at 20, this gives 20 - 10 - 3 = 7
        // seconds.
        run = ChronoSub(ChronoSub(ChronoNow(), start), pausedTotal);
        break;
    default:
        KV_ERROR_MSG(false, "Inconsistent chrono state!");
        return 0.0f;
    }
    return static_cast<float>(run.seconds + run.micros * 1e-6);
}
