#pragma once
// The game's one audio engine instance and the operations that act on every sound at once: start-up,
// master volume, the 3D listener, the per-frame update that retires finished sources, pause/resume/stop
// of all sources, and the file callbacks that make the engine read through FileSystem (folders and pak).
// Main thread only.
#include "SDK/math/Vector3.h"

class AudioSystem;

// Starts (or restarts) the engine, then loads the sample catalogue and the long-lived sources. Always
// true: without an output device the engine mixes silently and everything still runs.
bool InitSoundSystem();
// The engine, or null before InitSoundSystem.
AudioSystem* GetSoundEngine();

// Sets the master channel group's volume and remembers it; returns the engine's result code (the
// remembered value is left alone on failure).
int SetMasterVolume(float volume);
float GetMasterVolume();

void SetListenerAttributes(const Vector3& position, const Vector3& velocity, const Vector3& forward,
                           const Vector3& up);

// Once per frame: retires finished sources (auto-delete ones are destroyed, the others give their
// channel back), then updates the engine. Does nothing while the sounds are paused.
void UpdateSounds();
void PauseAllSounds();
void ResumeAllSounds();
void StopAllSoundSources();
bool IsSoundPaused();

// Silences everything (master, music and game-mode streams) and restores it from the volume settings.
void MuteAllSound();
void RestoreSoundVolumes();
// The player's master and music volumes as the settings hold them, used by RestoreSoundVolumes.
void SetSoundVolumeSettings(float masterVolume, float musicVolume);

// The engine's file callbacks (answers: 0 success, 23 file not found, 37 invalid parameter).
int SoundFileOpen(const char* name, int unicode, unsigned int* fileSize, void** handle, void** userData);
int SoundFileClose(void* handle, void* userData);
int SoundFileRead(void* handle, void* buffer, unsigned int sizeBytes, unsigned int* bytesRead, void* userData);
int SoundFileSeek(void* handle, unsigned int position, void* userData);

// Destroys every source and sample and releases the engine (process end and tests).
void ShutdownSoundSystem();
// Starts the bare engine only, without the catalogue and the long-lived sources (tests).
bool InitSoundEngineOnly();
