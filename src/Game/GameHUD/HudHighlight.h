#pragma once
// HudHighlight: darkens the whole screen except a rounded rectangle, to point the player at one control or
// area. Users move the bright hole to the next target with MoveTo; it glides there in 0.6 s. The overlay is a
// 6 x 6 vertex mesh whose edge cells stretch the halves of the mask picture
// "data/sprites/highlightmask.png", so the hole has round corners of radius min(width, height) / 2. Both
// users pass the screen size as the band, so the dark part reaches past the screen edges. Main thread only.
//
// The mesh goes through two dynamic buffers that every overlay shares ("HUDHIGHLIGHT", 36 vertices and 150
// 16-bit indices), made by CreateBuffers (the game's set-up calls it once the device is up, before the menus
// or a direct start load) and deleted by DestroyBuffers (the screens' shutdown, before the device goes). Without
// them (no graphics device, a device without GPU buffers, or before CreateBuffers) the overlay still keeps
// its mesh in memory and draws it through the 2D batch instead, so a tutorial step shows it either way.
#include "SDK/Graphics/VertexTypes.h"
#include "SDK/math/Vector2.h"

#include <cstdint>

class BufferObject;
class Texture2D;

class HudHighlight
{
public:
    static constexpr int VERTEX_COUNT = 36;
    static constexpr int INDEX_COUNT = 150;
    static constexpr float MOVE_TIME = 0.6f; // seconds
    static constexpr uint32_t VERTEX_BUFFER_BYTES = 864; // 36 vertices of 24 bytes
    static constexpr uint32_t INDEX_BUFFER_BYTES = 300;  // 150 16-bit indices
    static_assert(VERTEX_COUNT * sizeof(VertexPosColorTex) == VERTEX_BUFFER_BYTES);
    static_assert(INDEX_COUNT * sizeof(uint16_t) == INDEX_BUFFER_BYTES);

    // Makes the two shared buffers when they do not exist; without a graphics device or on a device without
    // GPU buffers both stay null.
    static void CreateBuffers();
    static void DestroyBuffers();
    static bool HasBuffers();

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
    // Draws the mesh at the current alpha: from the shared buffers when they exist, else through the 2D batch.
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
