#pragma once
// SoundData: one loaded sample, shared by name. Every live SoundData sits in the table of
// ManagedArray<SoundData,128>; when the table is full no new sample is loaded (null and a log line).
#include "SDK/DataStructures/ManagedArray.h"

#include <cstdint>

class AudioSound;

class SoundData : public ManagedArray<SoundData, 128>
{
public:
    SoundData(const char* name, AudioSound* sound, float defaultFrequency);
    ~SoundData() override;
    SoundData(const SoundData&) = delete;
    SoundData& operator=(const SoundData&) = delete;

    virtual const char* GetName() const { return name; }
    AudioSound* GetSound() const { return sound; }
    float GetDefaultFrequency() const { return defaultFrequency; }
    int32_t GetNameSum() const { return nameSum; }

    // Loads the sample again into the current engine (after the engine was restarted); null when it fails.
    void ReloadSound();
    // Forgets the engine sample without touching the engine (it is being released with its samples).
    void ForgetSound() { sound = nullptr; }

    static int32_t NameSum(const char* name);

private:
    void ReleaseSound();

    AudioSound* sound = nullptr;
    int32_t nameSum = 0;
    char* name = nullptr;
    float defaultFrequency = 44100.0f;
};

// The loaded sample of that name, loading it on first use; null when it cannot be loaded (a later call
// tries again). Names are relative to the data folders: absolute names and ".." are refused.
SoundData* LoadSoundData(const char* name);
// The lookup alone: the first live sample whose name matches byte for byte.
SoundData* FindSoundData(const char* name);
// Destroys every live sample (shutdown and tests).
void DestroyAllSoundData();
