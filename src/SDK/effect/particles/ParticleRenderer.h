#pragma once
// All particles of all systems in one batch a frame. During the scene update BuildFrame sizes the batch by
// the frame's particle count, lets the effect manager walk the systems back to front (PrepareEffects), and
// each particle writes one quad: its animation frame from the particle sprite sheet (sprite 1), a rotating
// square of a light-map cell and of a mask cell (3 x 3 grids), its colour and two shading values; hazy
// particles add a quad to the haze batch. The frame's batch then goes to the "Particle" vertex buffer in one
// map and unmap (particle vertices, then the haze vertices at capacity x 192 bytes), and the scene's render
// draws it with two draw calls: Draw (all particles) and DrawHaze (the heat haze over a copy of the screen).
// Without a device nothing reaches the GPU; the batch is still built.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "SDK/math/Vector3.h"

class BufferObject;
class CSprite;
class Particle;
class Texture2D;

struct ParticleVertex
{
    float position[3];
    uint8_t color[4];
    float spriteUV[2];   // u, 1 - v
    float lightMapUV[2]; // u, 1 - v
    float maskUV[2];     // u, 1 - v
    float paramA;        // shading value of the TPK_PARAM_A track
    float paramB;        // shading value of the TPK_PARAM_B track
};
static_assert(sizeof(ParticleVertex) == 48);
static_assert(offsetof(ParticleVertex, color) == 12 && offsetof(ParticleVertex, spriteUV) == 16 &&
              offsetof(ParticleVertex, lightMapUV) == 24 && offsetof(ParticleVertex, maskUV) == 32 &&
              offsetof(ParticleVertex, paramA) == 40 && offsetof(ParticleVertex, paramB) == 44);

struct HazeVertex
{
    float position[3];
    float strength;
    float cornerUV[2];
};
static_assert(sizeof(HazeVertex) == 24);

// Side of the square sampled inside a light-map or mask cell: (1/3) / sqrt(2), so it stays inside the cell
// at any rotation; inset from the cell's low edges by half the difference.
constexpr float PARTICLE_CELL_SQUARE = 0.23570228f;
constexpr float PARTICLE_CELL_INSET = 0.048815534f;

class ParticleRenderer
{
  public:
    static ParticleRenderer* GetInstance();
    static ParticleRenderer* GetExisting();
    static void Destroy();

    // Begin with the frame's particle count, PrepareEffects, then the haze offset and count.
    void BuildFrame();
    void Begin(int n);
    // The particle sheet (sprite 1), loaded when first asked for (by the first Begin, or ahead by a loading).
    void LookUpSheet();
    // One particle quad (and its haze quad when haze > 0 and haze is on). Nothing past the announced
    // capacity, nothing for an animation the sheet does not have.
    void AddQuad(float phase, int animId, const Vector3& position, int lightMapCell, int maskCell,
                 const uint8_t color[4], float paramA, float paramB, int sizeAnchor, float haze);
    // The four UV corners of a cell's rotated square, in vertex order, V flipped.
    static void CellUV(int cell, float rotation, float out[4][2]);

    // "data/FX/lightmaps.png" and "data/FX/masks.png", each only when not loaded yet (start-up, the menu
    // screen's loading, re-activation).
    static void LoadTextures();
    // Hands the two textures' files to the loading workers (ImagePrefetch.h), so that LoadTextures only uploads.
    static void PrefetchTextures();
    // The "Particle" buffer, when a device exists and the buffer does not yet.
    void CreateBuffer();
    // Sends the frame's batch to the buffer (one map, one unmap); nothing for an empty frame.
    void Upload();
    // All particle quads in one draw call with the scene camera's matrices (restored afterwards).
    void Draw();
    // The haze quads over `screenCopy` (distorted by `noise`), phase from the scene time. Nothing without
    // haze quads, a copy or the program.
    void DrawHaze(Texture2D* noise, Texture2D* screenCopy, float sceneTime);
    // Drops the buffer and the texture references (the device and its context are going).
    void ReleaseDeviceObjects();

    int capacity = 0;
    int quadCount = 0;
    int hazeQuadCount = 0;
    bool hazeEnabled = false;
    Vector3 heightAxis{0.0f, 1.0f, 0.0f};
    Vector3 widthAxis{1.0f, 0.0f, 0.0f};
    float size = 1.0f;
    float rotation = 0.0f;
    float maskRotation = 0.0f;
    // The particle sprite sheet; null draws every particle with the whole texture.
    CSprite* sheet = nullptr;
    bool sheetLookedUp = false;
    std::vector<ParticleVertex> vertices; // capacity x 4
    std::vector<HazeVertex> hazeVertices; // capacity x 4 when haze is on
    BufferObject* buffer = nullptr;
    uint32_t hazeOffset = 0;  // byte offset of the haze vertices in the buffer
    bool uploaded = false;    // the buffer holds this frame's batch
    Texture2D* lightMaps = nullptr;
    Texture2D* masks = nullptr;
    int drawCalls = 0; // draw calls sent (tests and statistics)
};

// Writes one alive particle of a system in range into the renderer's batch.
void PrepareParticle(Particle& p, ParticleRenderer& renderer);
