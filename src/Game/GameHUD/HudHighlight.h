#pragma once
// HudHighlight: darkens the whole screen except a rounded rectangle, to point the player at one control or
// area. Users move the bright hole to the next target with MoveTo; it glides there in 0.6 s. The overlay is a
// 6 x 6 vertex mesh whose edge cells stretch the halves of the mask picture
// "data/sprites/highlightmask.png", so the hole has round corners of radius min(width, height) / 2. Both
// users pass the screen size as the band, so the dark part reaches past the screen edges. Main thread only.
#include "SDK/Graphics/VertexTypes.h"
#include "SDK/math/Vector2.h"

#include <cstdint>

class Texture2D;

class HudHighlight
{
public:
    static constexpr int VERTEX_COUNT = 36;
    static constexpr int INDEX_COUNT = 150;
    static constexpr float MOVE_TIME = 0.6f; // seconds

    // Every vector (0, 0), the mask loaded, alpha 1, then the mesh built once.
    HudHighlight();
    ~HudHighlight();
    HudHighlight(const HudHighlight&) = delete;
    HudHighlight& operator=(const HudHighlight&) = delete;

    // Starts a move from the hole as it stands to the target (pixels).
    void MoveTo(float centreX, float centreY, float width, float height, float bandX, float bandY);
    // The hole jumps to its target; no move runs afterwards.
    void Complete();
    // Advances the move by the step time and rebuilds the mesh; without a move nothing happens unless forced.
    void Update(bool force);
    // Draws the mesh at the current alpha.
    void Render();
    bool IsMoving() const { return duration != 0.0f; }

    Texture2D* mask = nullptr; // the pool's texture
    Vector2 fromCentre, fromSize, fromBand;
    Vector2 toCentre, toSize, toBand;
    Vector2 centre, size, band;
    float elapsed = 0.0f;  // seconds
    float duration = 0.0f; // seconds; 0 when no move runs
    float alpha = 1.0f;
    VertexPosColorTex vertices[VERTEX_COUNT];
    uint16_t indices[INDEX_COUNT] = {};
};
