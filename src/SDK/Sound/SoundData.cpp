/*
 * Loads samples through the audio engine and shares them by name, so that asking twice for a file
 * gives the same object. A lookup compares a cheap character sum before the full name, and only a
 * miss reaches the engine. Each object owns its engine sound and its copy of the name, and gives
 * both back when deleted.
 */
#include "SDK/Sound/SoundData.h"

#include "SDK/Sound/AudioEngine.h"
#include "SDK/Sound/SoundSystem.h"

#include "SDK/utils/Debug.h"
#include "SDK/utils/FileSystem.h"

#include <cstdlib>
#include <cstring>

// Adds characters as signed values, so the sum does not depend on whether plain char is signed.
// Order does not count: "ab" and "ba" both give 195, which is why FindSoundData still compares the
// strings. Null gives 0.
int32_t SoundData::NameSum(const char* text)
{
    int32_t sum = 0;
    for (const char* p = text; p && *p; ++p)
        sum += static_cast<signed char>(*p);
    return sum;
}

SoundData::SoundData(const char* dataName, AudioSound* engineSound, float frequency)
    : sound(engineSound), nameSum(NameSum(dataName)), name(strdup(dataName ? dataName : "")),
      defaultFrequency(frequency)
{
}

SoundData::~SoundData()
{
    ReleaseSound();
    free(name);
    name = nullptr;
}

void SoundData::ReleaseSound()
{
    if (sound)
        sound->Release();
    sound = nullptr;
}

void SoundData::ReloadSound()
{
    // Overwritten without a release, as the old sound went away with the previous engine.
    sound = nullptr;
    AudioSystem* engine = GetSoundEngine();
    if (engine && engine->CreateSound(name, 0, &sound) != AUDIO_OK)
        sound = nullptr;
    if (sound)
        sound->GetDefaults(&defaultFrequency);
}

SoundData* FindSoundData(const char* name)
{
    if (!name)
        return nullptr;
    int32_t sum = SoundData::NameSum(name);
    for (int i = 0; i < SoundData::ManagedCount(); ++i)
    {
        SoundData* data = SoundData::ManagedAt(i);
        if (data->GetNameSum() == sum && strcmp(data->GetName(), name) == 0)
            return data;
    }
    return nullptr;
}

SoundData* LoadSoundData(const char* name)
{
    if (SoundData* found = FindSoundData(name))
        return found;
    if (!name || !IsSafeRelativeName(name))
    {
        DebugLog("\nSound name refused: %s", name ? name : "(null)");
        return nullptr;
    }
    AudioSystem* engine = GetSoundEngine();
    if (!engine)
        return nullptr;
    if (SoundData::ManagedCount() >= SoundData::ManagedCapacity())
    {
        DebugLog("\nToo many sound samples (%d): %s not loaded", SoundData::ManagedCapacity(), name);
        return nullptr;
    }
    // A failure leaves nothing in the table, so the next request tries again.
    AudioSound* sound = nullptr;
    if (engine->CreateSound(name, 0, &sound) != AUDIO_OK || !sound)
        return nullptr;
    float frequency = 44100.0f;
    sound->GetDefaults(&frequency);
    return new SoundData(name, sound, frequency);
}

void DestroyAllSoundData()
{
    // Ends because a deleted sample leaves the table; going from the back avoids relying on
    // indexes that shift.
    while (SoundData::ManagedCount() > 0)
        delete SoundData::ManagedAt(SoundData::ManagedCount() - 1);
}
