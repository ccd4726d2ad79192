#pragma once
// The lens flare: nine glowing sprites across the screen while the sun (the main light) is in front of the
// camera, from the sun's screen point through the screen centre. It fades with the sun entering or leaving
// the view, with a one-pixel occlusion query on the sun, with the weather's density and with fog. One
// static state of the scene: Init at set-up, Update each scene update, RenderOcclusionQuery after the
// opaque passes and Render near the end of the frame. Main thread only.
#include "SDK/math/Color.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector2.h"

class BufferObject;
class OcclusionQuery;
class Texture2D;

class LensFlare
{
public:
    struct Element
    {
        float t;      // along the flare axis: 0 the sun, 1/3 the screen centre
        float size;   // half width in screen units
        float uv[4];  // u min, v min, u max, v max
        Color colour;
    };
    static constexpr int kElements = 9;
    static constexpr float kSunDistance = 4500.0f; // world units
    static constexpr float kFadeRate = 4.0f;       // per second
    static constexpr float kOcclusionRate = 10.0f; // per second

    struct State
    {
        Texture2D* texture = nullptr;
        BufferObject* buffer = nullptr; // "LensFlare", 864 bytes, dynamic
        OcclusionQuery* query = nullptr;
        float fade = 0.0f;
        float occlusionVisibility = 1.0f;
        bool lastQueryFoundNothing = false;
        float intensity = 0.0f;
        Matrix probeTransform;
        Element elements[kElements] = {};
        Vector2 sunScreen;         // the sun's screen point of the last update
        bool lightInFront = false; // the sun point lay in front of the camera at the last update
    };

    static State& GetState();
    // Texture, buffer, query (when the device has queries) and the element table.
    static void Init();
    // Drops the buffer and the query (the scene resources' release); the state returns to its start.
    static void Release();
    static void Update();
    static void RenderOcclusionQuery();
    static void Render();

    static float GetIntensity() { return GetState().intensity; }
    static Vector2 GetSunScreenPoint() { return GetState().sunScreen; }
    static bool IsLightInFront() { return GetState().lightInFront; }
};
