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

float Water::GetHeight(float x, float z) const
{
    const float v = (x + z) * 0.01f + waveTime * 0.25f;
    return waveAmplitude * std::fabs(2.0f * (v - std::floor(v)) - 1.0f);
}
