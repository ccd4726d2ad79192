#pragma once
// Chronometer: a stop-watch over the coarse clock (whole seconds and microseconds, millisecond steps) that can
// be paused; paused time does not count. Main thread only.
#include "SDK/utils/Clock.h"

class Chronometer
{
public:
    enum State
    {
        STOPPED = 0,
        PAUSED = 1,
        RUNNING = 2,
    };

    // Stopped, no paused time.
    void Reset();
    // Running from now, no paused time.
    void Start();
    // From stopped: runs from now; from paused: the pause is added to the paused time; running stays running.
    void Resume();
    // Running -> paused; otherwise nothing.
    void Pause();
    // Stopped or paused -> Resume; running -> Pause.
    void Toggle();
    // Seconds run so far without the paused time; 0 when stopped.
    float GetElapsed() const;

    State GetState() const { return static_cast<State>(state); }

private:
    ElapsedTime start = {0, 0};
    ElapsedTime pauseTime = {0, 0};
    ElapsedTime pausedTotal = {0, 0};
    int state = STOPPED;
};
