#pragma once
// Per-frame and start-up calls of the frame step into engine subsystems that register themselves
// (texture loader, sound, voice-over, particles, network game, 2D layer). A subsystem sets its entry
// when it starts; an empty entry is skipped, so the main loop runs before every subsystem exists.
struct Vector3;

struct GameServiceHooks
{
    void (*pumpTextureLoads)() = nullptr;          // texture loader's main-thread step
    void (*pumpScreenEvents)() = nullptr;          // queued pointer and back events to the screens
    void (*updateSounds)() = nullptr;              // the sound system's per-frame update
    void (*updateVoiceOverDelay)() = nullptr;      // starts a waiting voice line after its delay
    void (*muteAllSound)() = nullptr;
    void (*restoreSoundVolumes)() = nullptr;
    // The 3D listener: position, velocity (units per second), forward and up axes.
    void (*setListener)(const Vector3& position, const Vector3& velocity, const Vector3& forward,
                        const Vector3& up) = nullptr;
    void (*reloadParticleTextures)() = nullptr;
    void (*setNetworkGameBackground)(bool background) = nullptr;
    void (*initializeGameRendering)() = nullptr;   // 2D layer, atmosphere, sky, detail distances
    void (*shutdownGameRendering)() = nullptr;     // what the game drew with, before the device goes
    void (*beginFrame2D)() = nullptr;              // resets the 2D layer's colour and frame flag
    void (*presentOffscreenImage)() = nullptr;     // copies an off-screen frame to the displayed buffer
};

GameServiceHooks& GetGameServiceHooks();
// Empties every entry (tests).
void ResetGameServiceHooks();
