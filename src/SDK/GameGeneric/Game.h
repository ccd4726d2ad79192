#pragma once
// The game's timing: the frame step that advances the game in fixed steps of 1/24 s (at most two per
// rendered frame) followed by one interpolation update with the left-over time, and the frame time
// that feeds it (an 11-frame average of the coarse clock, capped at 0.2 s, scaled by an eased speed
// factor). Main thread only.
#include "SDK/utils/Clock.h"

#include <cstdint>

// Length of one fixed step in seconds (0.041666668).
constexpr float FIXED_UPDATE_FUNCTION_DT = 1.0f / 24.0f;
// Upper bound of the averaged frame interval in seconds.
constexpr double MAX_AVERAGED_FRAME_TIME = static_cast<double>(1.0f / 5.0f);
// Frames averaged per frame-time measurement.
constexpr int FRAME_TIME_AVERAGE_FRAMES = 11;

// The time step everything reads (seconds): 1/24 during fixed steps, the remainder during the
// interpolation update, otherwise the averaged frame time.
extern float FrameTime;
// Seconds of match play: every step of a match adds its (time-scaled) FrameTime, so a paused match stops it.
// The HUD's markers time their hit pulses with it.
extern float GameTime;
// The last measured interval between two UpdateFrameTime calls (seconds); follows FrameTime during the
// updates.
extern float FrameDeltaRaw;
extern float LastClockReading;
// Multiplies the averaged frame time; eases towards TargetSpeedFactor (mission time warps).
extern float SpeedFactor;
extern float TargetSpeedFactor;
extern int FrameAverageCounter;
extern ElapsedTime LastCoarseTime;
extern float FramesPerSecond;
// Fixed-step accumulator (seconds); keeps the remainder below one step between frames.
extern float fixedUpdateTime;
// Set to 1 every frame; the online services treat a value above 0 as reachable.
extern int NetworkReachable;
// Cleared while a full-screen window is deactivated.
extern bool AppActive;
// Set while the application is deactivated; the texture loader holds back work meanwhile.
extern bool TextureLoaderBackground;

// One-time game set-up of a restart pass.
void GameInitialize();
// Renders the current screens into the frame.
void GameRender();
// Advances the game by one rendered frame.
void GameFrameStep();
// Measures and averages the frame time (first call of every frame step).
void UpdateFrameTime();
// Re-base the averaging: frame time 1/24, resp. frame time and raw delta 1/30.
void ResetFrameTimer();
void RestartFrameTimer();
// Freeze and resume the clock when a full-screen window loses or regains activation.
void OnAppDeactivated();
void OnAppActivated();
// Whole seconds from 1 January 2014 00:00:00 local time to now.
int SecondsSince2014();
// Puts every frame-time global back to its start value (tests, and a fresh start).
void ResetFrameTimeState();

// A count-down in seconds of FrameTime.
class CountdownTimer
{
public:
    // Stores the time and clears the just-expired flag.
    void Set(float seconds)
    {
        m_remaining = seconds;
        m_justExpired = false;
    }
    // Subtracts FrameTime; the flag is set only in the call that took the time from above 0 to 0 or below.
    void Update();
    float GetRemaining() const { return m_remaining > 0.0f ? m_remaining : 0.0f; }
    bool IsDone() const { return m_remaining <= 0.0f; }
    bool JustExpired() const { return m_justExpired; }

private:
    float m_remaining = 0.0f;
    bool m_justExpired = false;
};
