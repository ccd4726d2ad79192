#pragma once
// The audio engine layer: the system the game's sound code talks to, over OpenAL Soft.
//
//  - AudioSystem: the one mixer. Init(voices) opens the default output device; with KORVANE_HEADLESS=1,
//    with no device, or after SetOutput(AUDIO_OUTPUT_NOSOUND) it mixes into OpenAL Soft's loopback device
//    instead, so every call below behaves the same whether or not anything is heard. In that mode Update
//    advances the mix by the wall-clock time since the last update (or tests render it themselves).
//  - AudioSound: a sample decoded into memory (CreateSound) or a stream decoded as it plays (CreateStream).
//    WAV is decoded by our own reader, MP3 by libmpg123. Files are read through the callbacks given to
//    SetFileSystem, or from disk when none were given.
//  - AudioChannel: a handle to one of the system's voices. PlaySound hands one out, always started paused;
//    it stays valid until Stop, or until the voice, having finished, is taken for another sound. Calls on
//    a handle that is no longer valid answer AUDIO_ERR_INVALID_HANDLE and change nothing.
//  - AudioChannelGroup: the master group; its volume is the listener gain.
// All calls are for the main thread.
#include "SDK/Sound/AudioDecoder.h"

#include <cstdint>

enum AudioResult
{
    AUDIO_OK = 0,
    AUDIO_ERR_CHANNEL_ALLOC = 5,
    AUDIO_ERR_FILE_BAD = 19,
    AUDIO_ERR_FILE_NOTFOUND = 23,
    AUDIO_ERR_FORMAT = 25,
    AUDIO_ERR_INITIALIZATION = 32,
    AUDIO_ERR_INVALID_HANDLE = 36,
    AUDIO_ERR_INVALID_PARAM = 37,
    AUDIO_ERR_NOT_READY = 60,
    AUDIO_ERR_OUTPUT_INIT = 62,
};

enum AudioOutput
{
    AUDIO_OUTPUT_AUTO = 0,    // the default device, else the loopback mixer
    AUDIO_OUTPUT_NOSOUND = 2, // the loopback mixer: runs, plays and times sounds, nothing is heard
};

// Channel mode bits.
enum AudioMode : unsigned
{
    AUDIO_LOOP_OFF = 1,
    AUDIO_LOOP_NORMAL = 2,
    AUDIO_2D = 8,
    AUDIO_3D = 16,
};

// Init flags.
enum AudioInitFlags : unsigned
{
    AUDIO_INIT_3D_RIGHTHANDED = 0x2, // OpenAL's own convention: accepted, nothing to convert
    AUDIO_INIT_VOL0_BECOMES_VIRTUAL = 0x80,
};

struct AudioVector
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

class AudioSystem;
class AudioSound;

struct AudioVoice;

class AudioChannel
{
public:
    AudioChannel() = default;
    bool IsNull() const { return system == nullptr; }

    int Stop();
    int SetPaused(bool paused);
    int GetPaused(bool* paused) const;
    // True while the channel plays or is paused; false once it has finished or been stopped.
    int IsPlaying(bool* playing) const;
    int SetVolume(float volume);
    int GetVolume(float* volume) const;
    // Playback rate in Hz; the sound's default frequency plays it at its own pitch.
    int SetFrequency(float frequency);
    int GetFrequency(float* frequency) const;
    int SetMode(unsigned mode);
    // -1 loops for ever, 0 plays once, n plays n + 1 times; takes effect with the loop mode.
    int SetLoopCount(int count);
    // Either pointer may be null to leave that value alone.
    int Set3DAttributes(const AudioVector* position, const AudioVector* velocity);
    int Set3DConeOrientation(const AudioVector& orientation);
    int Set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume);
    int Set3DMinMaxDistance(float minDistance, float maxDistance);
    int Set3DDopplerLevel(float level);
    int SetPosition(unsigned int milliseconds);
    int GetPosition(unsigned int* milliseconds) const;

private:
    friend class AudioSystem;
    // Copies one field of the live voice behind this handle into *out.
    template <typename T> int ReadVoiceField(T* out, T AudioVoice::*field) const;
    AudioSystem* system = nullptr;
    int index = -1;
    uint32_t generation = 0;
};

class AudioChannelGroup
{
public:
    int SetVolume(float volume);
    int GetVolume(float* volume) const;

private:
    friend class AudioSystem;
    AudioSystem* system = nullptr;
    float volume = 1.0f;
};

class AudioSound
{
public:
    // Stops every channel playing it and frees it.
    int Release();
    // The frequency the sound plays at its own pitch (its sample rate).
    int GetDefaults(float* frequency) const;
    int GetLengthMs(unsigned int* milliseconds) const;
    bool IsStream() const;

    // Engine-internal state (AudioEngine.cpp).
    struct Impl;
    Impl* impl = nullptr;

private:
    friend class AudioSystem;
    AudioSound() = default;
    ~AudioSound();
};

class AudioSystem
{
public:
    static int Create(AudioSystem** system);

    int Init(int maxChannels, unsigned flags, void* extraDriverData);
    int SetOutput(AudioOutput output);
    int Close();
    int Release();
    int SetFileSystem(AudioFileOpenFn open, AudioFileCloseFn close, AudioFileReadFn read, AudioFileSeekFn seek,
                      int blockAlign);
    int Set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
    int Set3DListenerAttributes(int listener, const AudioVector* position, const AudioVector* velocity,
                                const AudioVector* forward, const AudioVector* up);
    int GetMasterChannelGroup(AudioChannelGroup** group);
    // Refills streams, reclaims nothing by itself, advances the loopback mix when no one renders it.
    int Update();

    int CreateSound(const char* name, unsigned mode, AudioSound** sound);
    int CreateStream(const char* name, unsigned mode, AudioSound** sound);
    // Always gives a paused channel: configure it, then SetPaused(false).
    int PlaySound(AudioSound* sound, AudioChannel* channel);

    // True when the mix goes to a device someone can hear.
    bool HasAudibleOutput() const;
    int GetChannelsPlaying(int* count) const;
    int VoiceCount() const;

    // Tests: stop Update from advancing the loopback mix, and render it explicitly instead
    // (interleaved stereo float frames at OutputRate()). Both fail with a device output.
    int SetManualRender(bool manual);
    int RenderFrames(float* stereoOut, int frames);
    int OutputRate() const;

    struct Impl;

private:
    AudioSystem() = default;
    ~AudioSystem();
    friend class AudioChannel;
    friend class AudioChannelGroup;
    friend class AudioSound;
    Impl* impl = nullptr;
};
