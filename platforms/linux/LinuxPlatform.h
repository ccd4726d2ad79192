#pragma once
// Entry points of the Linux platform layer that only platform code and start-up call.
#include <SDL.h>

// Opens korvane.log in this folder (the user folder), mode 0600, never through a link (a link of that name
// is refused: only stderr gets the log); the log before it is kept as korvane.log.1. nullptr closes it.
void SetLogFolder(const char* folder);

// The process entry of the game: the Linux twin of the Windows entry function.
int WinMain(int argc, char** argv);

// SIGTERM and SIGINT only note themselves (SDL's own handlers are left out); the main loop then quits as
// the player's quit does, loading included.
void InstallStopSignalHandlers();
bool StopSignalReceived();

// 1 while the restart loop is to run again; cleared when the player quits.
extern int RestartRequested;
// Full-screen flag (1) for the next pass of the restart loop; the display-mode toggle flips it.
extern int NextFullScreen;

// The pair of floats (width, height) that start-up chose as the screen size.
void GetStartupScreenSize(float* width, float* height);

// Steps of a restart pass that belong to subsystems which register them when they start (graphics
// device, screen metrics, input layer). An empty entry is skipped.
struct RestartPassHooks
{
    void (*buildKeyTables)() = nullptr;
    void (*createGraphicsDevice)() = nullptr;
    void (*beginMainRenderPass)() = nullptr;
    void (*setScreenSize)(int width, int height) = nullptr;
    void (*onScreenResized)(int width, int height) = nullptr;
    void (*onWindowResized)(int width, int height) = nullptr;
    void (*destroyPassObjects)() = nullptr; // scene buffers, graphics device
    void (*updateMouse)() = nullptr;
    void (*inputTail)() = nullptr;          // active device, joysticks, key-state copies, pad polls
    // Scripted runs: called once per main-loop pass before the quit check (tests drive the loop).
    void (*mainLoopProbe)() = nullptr;
};
RestartPassHooks& GetRestartPassHooks();

// Takes SDL's pending events: window events become window messages, the rest go to the event hook.
void PumpSdlEvents();
using SdlEventHook = void (*)(const SDL_Event& event);
void SetSdlEventHook(SdlEventHook hook);
