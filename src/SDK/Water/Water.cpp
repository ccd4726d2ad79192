#include "SDK/Water/Water.h"

#include <cmath>
#include "SDK/Graphics/RenderBufferOGL.h"

Water* Water::s_current = nullptr;

Water::Water() { s_current = this; }

Water::~Water()
{
    if (s_current == this)
        s_current = nullptr;
}

bool Water::IsOccluded() const { return occlusionQuery && occlusionQuery->GetResult() == 0; }

namespace
{
float DefaultWave(const Water& water, float x, float z)
{
    const float v = (x + z) * 0.01f + water.waveTime * 0.25f;
    return water.waveAmplitude * std::fabs(2.0f * (v - std::floor(v)) - 1.0f);
}
}

float Water::GetHeight(float x, float z) const { return waveFunction ? waveFunction(x, z) : DefaultWave(*this, x, z); }

float GetWaveHeight(float x, float z)
{
    const Water* water = Water::GetCurrent();
    return water ? DefaultWave(*water, x, z) : 0.0f;
}
