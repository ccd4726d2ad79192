/*
 * Maps one drive value onto a set of looping sources sorted by the start of their ranges. Update
 * clamps the value, starts or pauses each layer by whether the value lies in its range, sets pitch
 * and placement, and works out fades between neighbours. Volumes are written in a last pass, once
 * the pairs have been examined.
 */
#include "SDK/utils/AutoPitch.h"

#include "SDK/utils/SoundServices.h"

#include "SDK/math/FastMath.h"

#include <algorithm>

AutoPitch::~AutoPitch()
{
    for (int i = layers.count - 1; i >= 0; --i)
    {
        APData* layer = layers[i];
        layer->source->StopChannel();
        delete layer->source;
        delete layer;
    }
    layers.SetSize(0);
}

// Ownership of the source passes to the layer, and the destructor deletes it. Update depends on
// the sort: it takes the lowest bound from the first layer and looks for overlaps only between
// neighbours.
void AutoPitch::AddLayer(SoundSource3D* source, float reference, float minimum, float maximum)
{
    if (!source)
        return;
    source->SetVolume(1.0f);
    layers.Add(new APData{minimum, maximum, reference, source});
    layers.Sort([](APData* const* a, APData* const* b) {
        return (*a)->minimum < (*b)->minimum ? -1 : (*a)->minimum > (*b)->minimum ? 1 : 0;
    });
}

void AutoPitch::SetVolume(float v)
{
    volume = v;
    for (APData* layer : layers)
        layer->source->SetVolume(v);
}

void AutoPitch::Update(float value)
{
    if (layers.count == 0)
        return;
    const float lowest = layers[0]->minimum;
    // Clamping keeps the end layers sounding: with a lowest minimum of 800, a value of 50 is
    // treated as 800. The upper bound comes from the layer with the highest minimum.
    const float s = value > lowest ? std::min(value, layers[layers.count - 1]->maximum) : lowest;
    // A layer inside its range plays at full volume unless an overlap fades it. Every sounding layer gets
    // its volume each update, so one left by a jump past an overlap is not stuck at its faded level.
    float target[64];
    const int counted = std::min(layers.count, 64);
    for (int i = 0; i < counted; ++i)
        target[i] = volume;
    for (int i = 0; i < layers.count; ++i)
    {
        APData* layer = layers[i];
        APData* next = i + 1 < layers.count ? layers[i + 1] : nullptr;
        SoundSource3D* source = layer->source;
        const bool inside = layer->minimum <= s && s <= layer->maximum;
        const bool sounding = source->IsPlaying();
        if (!sounding && enabled && inside)
            source->Play();
        else if (sounding && (!enabled || s > layer->maximum || s < layer->minimum))
        {
            // Undoes a fade before pausing, because the last pass skips layers outside their
            // range.
            source->SetVolume(volume);
            source->Pause();
        }
        if (inside)
        {
            // A reference of 0 would divide by zero: such a layer keeps its own pitch.
            source->SetPitch(layer->reference != 0.0f ? s / layer->reference : 1.0f);
            source->SetConeOrientation(direction);
            source->SetPosition(position);
        }
        // The next layer must also end no earlier than this one, so a range nested inside this one
        // causes no fade.
        if (next && i + 1 < counted && layer->maximum >= next->minimum && next->maximum >= layer->maximum &&
            s >= next->minimum && s <= layer->maximum)
        {
            float span = layer->maximum - next->minimum;
            float t = span > 0.0f ? (s - next->minimum) / span : 0.0f;
            t = t > 0.0f ? std::min(t, 1.0f) : 0.0f;
            // For ranges 0 to 100 and 80 to 200, s = 90 gives t = 0.5 and both layers about 0.866
            // of the volume; at 80 only the first is heard, at 100 only the second.
            target[i] = volume * FastSqrt(1.0f - t * t);
            target[i + 1] = volume * FastSqrt(1.0f - (t - 1.0f) * (t - 1.0f));
        }
    }
    for (int i = 0; i < counted; ++i)
    {
        APData* layer = layers[i];
        if (layer->minimum <= s && s <= layer->maximum)
            layer->source->SetVolume(target[i]);
    }
}
