/*
 * Gathers the trails and glows of a frame's shots in one mapped vertex buffer and draws them in at
 * most two calls. BeginFrame maps the buffer and sets a cursor for each kind, the Add methods
 * write and count, EndFrame unmaps, and Render draws by the counts, which last until the next
 * BeginFrame. Trails fill the front of the buffer, while glows start behind the room reserved for
 * kMaxTrails trails. Without a vertex buffer the cursors stay null and nothing is added.
 */
#include "SDK/GameObjects/Weapon/BulletsDrawer.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameObjects/Weapon/Bullet.h"
#include "SDK/GameObjects/Weapon/Projectile.h"
#include "SDK/Graphics/BufferObject/BufferObjectOGL.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/math/Matrix.h"
#include "SDK/utils/Debug.h"

#include <cmath>

namespace
{
BulletsDrawer g_bulletsDrawer;

void BulletsPutVertex(BulletVertex& v, const Vector3& p, const Color& colour, float u, float t)
{
    v.x = p.x, v.y = p.y, v.z = p.z;
    v.colour = colour;
    v.u = u, v.v = t;
}

// Eight vertices: head -x, tail -x, head +x, tail +x, then the same for y (corners as Bullet/Projectile).
void BulletsWriteTrail(BulletVertex* v, const Vector3 corners[8], const Vector3& position, float u, const Color& tail)
{
    for (int axis = 0; axis < 2; ++axis)
    {
        BulletVertex* q = v + axis * 4;
        // For axis 1 the head corners are 2 and 3 and the tail offsets 6 and 7, written to
        // vertices 4 to 7. Heads stay where the shot was fired and are transparent black, which
        // adds no light, so the trail fades out away from the shot.
        const int minus = axis * 2;
        BulletsPutVertex(q[0], corners[minus], kTransparentBlack, 0.0f, 0.0f);
        BulletsPutVertex(q[1], position + corners[4 + minus], tail, u, 0.0f);
        BulletsPutVertex(q[2], corners[minus + 1], kTransparentBlack, 0.0f, 1.0f);
        BulletsPutVertex(q[3], position + corners[4 + minus + 1], tail, u, 1.0f);
    }
}
} // namespace

BulletsDrawer& BulletsDrawer::Instance() { return g_bulletsDrawer; }

void BulletsDrawer::Shutdown()
{
    BulletsDrawer& d = g_bulletsDrawer;
    // A shutdown between BeginFrame and EndFrame still holds the mapping, which has to end before
    // the buffer is deleted.
    if (d.m_mapped && d.m_vertexBuffer)
        d.m_vertexBuffer->Unmap();
    delete d.m_vertexBuffer;
    delete d.m_indexBuffer;
    // Resetting to a fresh object clears the buffer pointers, so a second Shutdown is harmless and
    // Create can run again.
    d = BulletsDrawer();
}

void BulletsDrawer::Create()
{
    if (m_vertexBuffer)
        return;
    // A device without GPU buffers (no device at all here) gets none: every later call then draws nothing.
    if (!Graphics::GetInstance())
        return;
    m_vertexBuffer = CreateBufferObject(BUFFER_TARGET_VERTEX, "BulletsDrawer", nullptr, kVertexBytes, true);
    m_indexBuffer = CreateBufferObject(BUFFER_TARGET_INDEX, "BulletsDrawer", nullptr, kIndexBytes, false);
    m_trailTexture = LoadRawPixels(TextureFormat::RGBA8, kTrailTexture, 512, 8, FilterLinear, WrapRepeat);
    m_glowTexture = LoadRawPixels(TextureFormat::RGBA8, kGlowTexture, 64, 64, FilterLinear, WrapClamp);
    if (auto* indices = static_cast<uint16_t*>(m_indexBuffer->MapNext()))
    {
        // Two triangles sharing the tip: b, b+1, b+2 and b, b+3, b+4.
        for (int k = 0; k < kMaxGlows; ++k)
        {
            // At five vertices a glow, glow 2 starts at vertex 10 and fills index slots 12 to 17
            // with 10, 11, 12, 10, 13, 14.
            const uint16_t b = static_cast<uint16_t>(k * kGlowVertices);
            uint16_t* i = indices + k * 6;
            i[0] = b, i[1] = uint16_t(b + 1), i[2] = uint16_t(b + 2);
            i[3] = b, i[4] = uint16_t(b + 3), i[5] = uint16_t(b + 4);
        }
    }
    m_indexBuffer->Unmap();
}

void BulletsDrawer::BeginFrame()
{
    m_trailCount = 0;
    m_glowCount = 0;
    // A mapping still open from an earlier BeginFrame is kept rather than mapped again; writing
    // then restarts at its beginning.
    m_mapped = m_vertexBuffer && !m_mapped ? static_cast<BulletVertex*>(m_vertexBuffer->MapNext()) : m_mapped;
    m_trailCursor = m_mapped;
    m_glowCursor = m_mapped ? m_mapped + kMaxTrails * kTrailVertices : nullptr;
}

void BulletsDrawer::EndFrame()
{
    if (m_mapped && m_vertexBuffer)
        m_vertexBuffer->Unmap();
    m_mapped = nullptr;
    m_trailCursor = nullptr;
    m_glowCursor = nullptr;
}

void BulletsDrawer::AddProjectileTrail(float lifeAtStart, const Projectile& projectile)
{
    // Once the trail room is full, further trails are dropped, since writing on would run into the
    // glows.
    if (!m_trailCursor || m_trailCount >= kMaxTrails)
        return;
    const float flown = lifeAtStart - projectile.life;
    // A shot that had no life to begin with shows no stretch (no 0/0).
    const float u = lifeAtStart > 0.0f ? flown * 16.0f / lifeAtStart : 0.0f;
    Color tail = kDefaultTailColour;
    if (projectile.trailColour)
    {
        tail = *projectile.trailColour;
        const float ratio = flown / 0.3f;
        tail.a = ratio > 0.0f ? static_cast<uint8_t>(ratio < 1.0f ? ratio : 1.0f) : 0;
    }
    BulletsWriteTrail(m_trailCursor, projectile.trailCorners, projectile.position, u, tail);
    m_trailCursor += kTrailVertices;
    ++m_trailCount;
}

void BulletsDrawer::AddBullet(float ttlAtFiring, const Bullet& bullet, const Color& glowColour)
{
    // Both cursors are set and cleared together, so this one test covers the glow cursor too.
    if (!m_trailCursor)
        return;
    if (m_trailCount < kMaxTrails && bullet.tracer)
    {
        // The texture repeats along the trail as the bullet flies: fired with 2 seconds and 1.5
        // left, u is 0.5 * 32 / 2 = 8.
        const float u = ttlAtFiring > 0.0f ? (ttlAtFiring - bullet.timeToLive) * 32.0f / ttlAtFiring : 0.0f;
        BulletsWriteTrail(m_trailCursor, bullet.trailCorners, bullet.position, u, kDefaultTailColour);
        m_trailCursor += kTrailVertices;
        ++m_trailCount;
    }
    // Glows have their own limit, so a bullet that is no tracer, or found no room for a trail, can
    // still glow.
    if (m_glowCount >= kMaxGlows)
        return;
    BulletVertex* v = m_glowCursor;
    const Vector3& p = bullet.position;
    // The tip lies ahead of the bullet along its direction, 0.12 units at a FrameTime of 0.02. The
    // other corners lie around the bullet at four times the trail's offsets, giving two crossed
    // triangles.
    BulletsPutVertex(v[0], p + bullet.direction * (FrameTime * 6.0f), glowColour, 0.5f, 0.0f);
    BulletsPutVertex(v[1], p + bullet.trailCorners[4] * 4.0f, glowColour, 0.0f, 1.0f);
    BulletsPutVertex(v[2], p + bullet.trailCorners[5] * 4.0f, glowColour, 1.0f, 1.0f);
    BulletsPutVertex(v[3], p + bullet.trailCorners[6] * 4.0f, glowColour, 0.0f, 1.0f);
    BulletsPutVertex(v[4], p + bullet.trailCorners[7] * 4.0f, glowColour, 1.0f, 1.0f);
    m_glowCursor += kGlowVertices;
    ++m_glowCount;
}

void BulletsDrawer::Render()
{
    Graphics* d = Graphics::GetInstance();
    if ((m_trailCount == 0 && m_glowCount == 0) || !d || !m_vertexBuffer || !m_indexBuffer)
        return;
    if (!m_trailTexture || !m_glowTexture)
    {
        OutputDebugText("\nNO BULLET OR BULLET TRAIL TEXTURE!");
        return;
    }
    d->blendState = BlendAdditive;
    d->depthState = DepthEffects;
    d->SetCurrentBuffer(m_vertexBuffer);
    if (m_trailCount > 0 && g_QuadIndexBuffer)
    {
        d->SetPendingTexture(0, m_trailTexture);
        d->SetCurrentBuffer(g_QuadIndexBuffer);
        // A trail is two quads of six indices, so 5 trails draw 60. The null vertex pointer means
        // the start of the current buffer.
        d->DrawIndexedColorTex(DRAW_TRIANGLES, nullptr, nullptr, m_trailCount * 12, Matrix::Identity);
    }
    // The glow factor is set after the trails are drawn, so it tints the glows only; bytes are
    // scaled to 0..1.
    d->color[0] = kGlowFactor.r / 255.0f;
    d->color[1] = kGlowFactor.g / 255.0f;
    d->color[2] = kGlowFactor.b / 255.0f;
    d->color[3] = kGlowFactor.a / 255.0f;
    if (m_glowCount > 0)
    {
        d->SetPendingTexture(0, m_glowTexture);
        d->SetCurrentBuffer(m_indexBuffer);
        // The pointer argument is a byte offset into the current vertex buffer. It skips the trail
        // room, which lets the glow indices count from 0.
        d->DrawIndexedColorTex(DRAW_TRIANGLES, reinterpret_cast<const void*>(uintptr_t(kTrailBytes)), nullptr,
                               m_glowCount * 6, Matrix::Identity);
    }
    // Colour and blending go back to neutral values, or later draws would inherit the glow's tint
    // and additive blending.
    d->color[0] = d->color[1] = d->color[2] = d->color[3] = 1.0f;
    d->blendState = BlendPremultiplied;
}
