#pragma once
// The sky as the renderer reads it: the cloud phase that the sky passes scroll by, and the pre-render
// target the sky paints its scattering into (with a second colour texture when screen-space reflections
// are on). The sky's own drawing, textures and shadow cascades grow here.
class RenderBuffer;

class Sky
{
public:
    Sky();
    // Releases the pre-render target.
    ~Sky();
    Sky(const Sky&) = delete;
    Sky& operator=(const Sky&) = delete;

    // The map's sky, or null.
    static Sky* GetCurrent() { return s_current; }

    // Advances the cloud phase by 0.0016 per second of step time, wrapped into [0, 1).
    void AdvanceTime(float stepSeconds);

    float cloudPhase = 0.0f;
    RenderBuffer* preRenderTarget = nullptr; // owned

private:
    static Sky* s_current;
};
