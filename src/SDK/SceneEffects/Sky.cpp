#include "SDK/SceneEffects/Sky.h"
#include "SDK/Graphics/RenderBuffer.h"

#include <cmath>

Sky* Sky::s_current = nullptr;

// Cloud scroll speed in phase units per second.
constexpr float kSkyCloudSpeed = 0.0016f;

Sky::Sky() { s_current = this; }

Sky::~Sky()
{
    delete preRenderTarget;
    if (s_current == this)
        s_current = nullptr;
}

void Sky::AdvanceTime(float stepSeconds)
{
    cloudPhase += kSkyCloudSpeed * stepSeconds;
    cloudPhase -= std::floor(cloudPhase);
}
