#pragma once
// AutoPitch turns one changing drive value (an engine's rate) into a layered engine sound. Each layer is a
// looping source that sounds only inside its own value range, pitched in proportion to the value, and
// cross-faded with equal power against the next layer where the two ranges overlap.
// The owner writes direction, position and enabled, then calls Update once per frame. Owns its layers
// and their sources (the sound layer's 3D sources, SoundServices::CreateSoundSource3D).
#include "SDK/DataStructures/Array.h"
#include "SDK/math/Vector3.h"

class SoundSource3D;

class AutoPitch
{
public:
    struct APData
    {
        float minimum;
        float maximum;
        float reference; // drive value at which the layer plays at its own pitch
        SoundSource3D* source;
    };

    AutoPitch() = default;
    ~AutoPitch();
    AutoPitch(const AutoPitch&) = delete;
    AutoPitch& operator=(const AutoPitch&) = delete;

    // Takes the source; layers stay sorted by minimum. A null source is refused.
    void AddLayer(SoundSource3D* source, float reference, float minimum, float maximum);
    void SetVolume(float v);
    void Update(float value);

    int GetLayerCount() const { return layers.count; }
    const APData* GetLayer(int i) const { return i >= 0 && i < layers.count ? layers[i] : nullptr; }

    Vector3 direction;
    Vector3 position;
    float volume = 1.0f;
    bool enabled = true;

private:
    Array<APData*> layers;
};
