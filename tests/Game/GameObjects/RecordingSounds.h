#pragma once
// Sound services that hand out stand-in 3D sources keeping what their owner sets, and remember every sample
// asked for (with whether it loops).
#include "SDK/utils/SoundServices.h"

#include <algorithm>
#include <string>
#include <vector>

class RecordingSoundServices : public SoundServices
{
public:
    struct Source : SoundSource3D
    {
        void Play() override { playing = true; }
        void Pause() override { playing = false; }
        bool IsPlaying() override { return playing; }
        void StopChannel() override { playing = false; }
        void SetVolume(float v) override { volume = v; }
        void SetPitch(float p) override { pitch = p; }
        void SetDistances(float low, float high) override
        {
            minDistance = low;
            maxDistance = high;
        }
        void SetPosition(const Vector3&) override {}
        void SetConeOrientation(const Vector3&) override {}
        bool playing = false;
        float volume = 0.0f, pitch = 1.0f, minDistance = 0.0f, maxDistance = 0.0f;
    };
    bool InitSoundSystem() override { return true; }
    void SetListenerAttributes(const Vector3&, const Vector3&, const Vector3&, const Vector3&) override {}
    void PlayMenuSound(MenuSoundKind) override {}
    SoundSource3D* CreateSoundSource3D(const char* sample, bool looping) override
    {
        samples.push_back(sample ? sample : "");
        loops.push_back(looping);
        return new Source();
    }
    // How many of the samples asked for have the text in their name.
    int CountSamples(const char* text) const
    {
        return int(std::count_if(samples.begin(), samples.end(),
                                 [text](const std::string& s) { return s.find(text) != std::string::npos; }));
    }
    std::vector<std::string> samples;
    std::vector<bool> loops;
};
