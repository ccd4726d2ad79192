#pragma once
// BulletsDrawer: every flying shot of a match in two batched draw calls. Trails are two crossed quads per
// shot from its fixed head corners to its current position; glows are a five-vertex star at each machine-gun
// bullet. Each fixed step the game mode's weapon pass calls BeginFrame (maps the vertex buffer), lets every
// weapon add its shots, and calls EndFrame (unmaps it); the scene's render pass calls Render once per frame,
// which draws what the last step wrote.
//
// Capacity: 500 trails and 500 glows a step; further shots of that step are not drawn. Nothing allocates per
// shot. Without buffers (graphics profile 3, or before Create) the adds only count nothing and Render draws
// nothing: no call touches a missing buffer.
#include "SDK/math/Color.h"

#include <cstdint>

class Bullet;
class BufferObject;
class Projectile;
class Texture2D;

// One vertex of the batch.
struct BulletVertex
{
    float x, y, z;
    Color colour;
    float u, v;
};
static_assert(sizeof(BulletVertex) == 24);

class BulletsDrawer
{
public:
    static constexpr int kMaxTrails = 500;
    static constexpr int kMaxGlows = 500;
    static constexpr int kTrailVertices = 8;
    static constexpr int kGlowVertices = 5;
    static constexpr uint32_t kTrailBytes = kMaxTrails * kTrailVertices * sizeof(BulletVertex); // 96,000
    static constexpr uint32_t kVertexBytes = kTrailBytes + kMaxGlows * kGlowVertices * sizeof(BulletVertex);
    static constexpr uint32_t kIndexBytes = kMaxGlows * 6 * sizeof(uint16_t); // 6,000
    static constexpr Color kDefaultTailColour{250, 150, 155, 255};
    static constexpr Color kGlowFactor{255, 69, 0, 255};
    static constexpr const char* kTrailTexture = "data/particles/rocketsmoke.raw"; // 512 x 8
    static constexpr const char* kGlowTexture = "data/particles/bullet.raw";       // 64 x 64

    static BulletsDrawer& Instance();
    // Deletes the buffers and zeroes the record (device teardown, tests).
    static void Shutdown();

    // Nothing when the vertex buffer exists; otherwise (unless the device profile is 3) both buffers, both
    // textures and the glow indices.
    void Create();
    void BeginFrame();
    void EndFrame();
    // u = (lifeAtStart - life) x 16 / lifeAtStart (0 for a life at start of 0).
    void AddProjectileTrail(float lifeAtStart, const Projectile& projectile);
    // A trail for a tracer, then a glow in glowColour.
    void AddBullet(float ttlAtFiring, const Bullet& bullet, const Color& glowColour);
    void Render();

    int GetTrailCount() const { return m_trailCount; }
    int GetGlowCount() const { return m_glowCount; }
    bool IsMapped() const { return m_mapped != nullptr; }
    bool HasBuffers() const { return m_vertexBuffer != nullptr; }
    // The vertices written this step (null while unmapped); tests read them.
    const BulletVertex* GetTrailVertices() const { return m_mapped; }
    const BulletVertex* GetGlowVertices() const
    {
        return m_mapped ? m_mapped + kMaxTrails * kTrailVertices : nullptr;
    }

private:
    BufferObject* m_vertexBuffer = nullptr; // owned
    BufferObject* m_indexBuffer = nullptr;  // owned
    BulletVertex* m_mapped = nullptr;
    BulletVertex* m_trailCursor = nullptr;
    BulletVertex* m_glowCursor = nullptr;
    int32_t m_glowCount = 0;
    int32_t m_trailCount = 0;
    Texture2D* m_trailTexture = nullptr; // the texture cache's
    Texture2D* m_glowTexture = nullptr;  // the texture cache's
};
