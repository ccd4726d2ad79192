#pragma once
// SoundSource: one voice the game can play. SoundSourceBuffered plays a SoundData on an engine channel,
// in 2D or as a positioned 3D sound; SoundSourceStreamed streams a file (music, voice-over).
// Every live source sits in the table of ManagedArray<SoundSource,512>, which the per-frame update walks.
// An auto-delete source belongs to the sound system once it is started: the caller may keep the pointer
// only until the update after the sound ends. The factories return null (and log) when the table is full.
// Main thread only.
#include "SDK/Sound/AudioEngine.h"

#include "SDK/DataStructures/ManagedArray.h"
#include "SDK/math/Vector3.h"

class SoundData;

class SoundSource : public ManagedArray<SoundSource, 512>
{
public:
    SoundSource() = default;
    SoundSource(const SoundSource&) = delete;
    SoundSource& operator=(const SoundSource&) = delete;
    ~SoundSource() override = default;

    // The current channel, or null.
    virtual AudioChannel* GetChannel() = 0;
    // Channel volume = volume x scale; the stored volume is unchanged.
    virtual void ApplyVolumeScale(float scale) = 0;
    // Gives the channel back; playing = false.
    virtual void Stop() = 0;
    // Starts without a channel, resumes a paused channel, restarts a playing one.
    virtual void Play() = 0;
    // Pauses the channel (kept); playing = false.
    virtual void Pause() = 0;
    virtual void StopChannel() = 0;
    virtual void SetVolume(float v) = 0;
    virtual void SetLooping(bool b) = 0;
    virtual bool IsPlaying() = 0;
    virtual bool IsPaused() = 0;
    // Drops every engine handle (channel and stream) before the engine is restarted.
    virtual void ForgetEngine() = 0;

    float GetVolume() const { return volume; }
    bool IsLooping() const { return looping; }
    bool GetPlayingFlag() const { return playing; }
    bool IsAutoDelete() const { return autoDelete; }

protected:
    float volume = 1.0f;
    bool looping = false;
    bool playing = false;
    bool autoDelete = false;
};

class SoundSourceBuffered : public SoundSource
{
public:
    SoundSourceBuffered(bool autoDelete, bool is3D);
    ~SoundSourceBuffered() override;

    AudioChannel* GetChannel() override;
    void ApplyVolumeScale(float scale) override;
    void Stop() override;
    void Play() override;
    void Pause() override;
    void StopChannel() override;
    void SetVolume(float v) override;
    void SetLooping(bool b) override;
    bool IsPlaying() override;
    bool IsPaused() override;
    void ForgetEngine() override;

    // Changes the sample; a playing source restarts with the new one.
    void SetSoundData(SoundData* data);
    SoundData* GetSoundData() const { return data; }
    void SetPosition(const Vector3& v);
    void SetVelocity(const Vector3& v);
    void SetConeOrientation(const Vector3& v);
    void SetMaxDistance(float d);
    void SetDopplerLevel(float x);
    void SetConeInsideAngle(float degrees);
    void SetConeOutsideAngle(float degrees);
    void SetConeOutsideVolume(float x);
    // Pushes both stored distances (callers write minDistance directly, then call this).
    void ApplyMinMaxDistance();
    void SetPitch(float p);
    void Set3D(bool b);
    // Seconds into the sample; 0 without a channel.
    float GetPlayPosition();

    const Vector3& GetPosition() const { return position; }
    float GetPitch() const { return pitch; }
    bool Is3D() const { return is3D; }

    float minDistance = 25.0f;
    float maxDistance = 250.0f;

private:
    void Push3D();

    SoundData* data = nullptr;
    AudioChannel channel;
    float pitch = 1.0f;
    Vector3 position, coneOrientation, velocity;
    float dopplerLevel = 1.0f;
    float coneOutsideVolume = 0.5f;
    float coneOutsideAngle = 360.0f;
    float coneInsideAngle = 360.0f;
    bool is3D = false;
};

class SoundSourceStreamed : public SoundSource
{
public:
    explicit SoundSourceStreamed(bool autoDelete);
    ~SoundSourceStreamed() override;

    AudioChannel* GetChannel() override;
    void ApplyVolumeScale(float scale) override;
    void Stop() override;
    void Play() override;
    void Pause() override;
    void StopChannel() override;
    void SetVolume(float v) override;
    void SetLooping(bool b) override;
    bool IsPlaying() override;
    bool IsPaused() override;
    void ForgetEngine() override;

    // (Re)opens the stream and plays it; the same name keeps the open stream and restarts or resumes it.
    // Null closes the stream.
    void Open(const char* name);
    void Close();
    // The open stream's name, or null.
    const char* GetStreamName() const;

private:
    struct StreamRecord;
    void FreeStream();

    AudioChannel channel;
    StreamRecord* stream = nullptr;
};

SoundSourceBuffered* CreateSoundSource2D(SoundData* data, bool looping);
SoundSourceBuffered* CreateSoundSource3D(SoundData* data, bool looping);
SoundSourceStreamed* CreateStreamedSource(bool looping);
SoundSourceStreamed* CreateStreamedSound(const char* name, float volume);
SoundSourceBuffered* PlaySound2D(SoundData* data, float volume, float pitch);
SoundSourceBuffered* PlaySound3DAt(SoundData* data, const Vector3& position, float volume, float pitch);

// True when one more source fits in the table; logs when it does not.
bool SoundSourceSlotFree();
// Destroys every live source (shutdown and tests).
void DestroyAllSoundSources();
