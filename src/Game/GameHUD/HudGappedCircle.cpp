/*
 * Builds a thin ring mesh around the origin and draws it at a given screen point. The constructor
 * makes the buffers first, then the indices, the unit-circle points with their gap marks, and last
 * the vertices, which read those points. Later a new radius or colour rebuilds just the vertices.
 * The mesh is written to memory and then copied whole into its buffers when they exist. Drawing
 * places the ring with a translation, so a new position needs no rebuild.
 */
#include "Game/GameHUD/HudGappedCircle.h"

#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Graphics/BufferObject/BufferObjectOGL.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/math/Matrix.h"
#include "SDK/sprite/Lib2D.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr float kTwoPi = 6.28318530718f;
constexpr float kHalfPi = 1.57079632679f;
// The API level whose device has no buffers the ring could own.
constexpr int32_t kNoBufferApiLevel = 3;
constexpr float kGapMargin = 1e-4f; // radians
} // namespace

// A lit arc of 2 pi / 5 is 72 degrees, which leaves (360 - 4 * 72) / 4 = 18 degrees for a gap.
HudGappedCircle::HudGappedCircle()
    : radius(kStartRadius * SpriteScale), halfWidth(SpriteScale), arcAngle(kTwoPi / 5.0f),
      gapAngle((kTwoPi - kGapCount * (kTwoPi / 5.0f)) / kGapCount)
{
    if (Graphics::GetInstance() && g_GraphicsInfo.apiLevel != kNoBufferApiLevel)
    {
        vertexBuffer = CreateVertexBuffer("HudGappedCircle", kVertexBufferBytes, true);
        // 80 * 24 = 1920 bytes, the size of the 960 16-bit indices that BuildIndices copies in.
        indexBuffer = CreateIndexBuffer("HudGappedCircle", uint32_t(segments * 24), false);
    }
    BuildIndices();
    BuildPoints();
    BuildVertices();
}

HudGappedCircle::~HudGappedCircle()
{
    delete vertexBuffer;
    delete indexBuffer;
    vertexBuffer = indexBuffer = nullptr;
}

void HudGappedCircle::BuildIndices()
{
    // Two triangles join vertex pair k to pair k + 1; the last pair closes onto the first.
    const uint16_t count = uint16_t(kVertexCount);
    // The last round, k = 159, names vertices 320 and 321, past the end of the array; the closing
    // pair overwrites those six indices, so it must come after this loop.
    for (int k = 0; k < 2 * segments; ++k)
    {
        const int at = k * 6;
        const uint16_t first = uint16_t(2 * k);
        const uint16_t quad[6] = {first, uint16_t(first + 1), uint16_t(first + 2),
                                  uint16_t(first + 1), uint16_t(first + 2), uint16_t(first + 3)};
        std::memcpy(indices + at, quad, sizeof(quad));
    }
    // The closing pair: (4n - 2, 4n - 1, 0) and (4n - 1, 1, 0).
    uint16_t* last = indices + kIndexCount - 6;
    const uint16_t closing[6] = {uint16_t(count - 2), uint16_t(count - 1), 0, uint16_t(count - 1), 1, 0};
    std::memcpy(last, closing, sizeof(closing));
    if (!indexBuffer)
        return;
    if (void* out = indexBuffer->MapNext())
    {
        std::memcpy(out, indices, sizeof(indices));
        indexBuffer->Unmap();
    }
}

void HudGappedCircle::BuildPoints()
{
    points.Clear();
    tangents.Clear();
    inGap.Clear();
    for (int i = 0; i < segments; ++i)
    {
        const float a = kTwoPi - float(i) * kTwoPi / float(segments);
        points.Add(Vector2(std::cos(a), std::sin(a)));
        tangents.Add(Vector2(-std::sin(a), std::cos(a)));
        // The angle is folded into one quarter, so a single test serves the four gaps: 225 degrees
        // becomes 45, the middle of a gap.
        float m = a;
        while (m < 0.0f)
            m += kHalfPi;
        while (m > kHalfPi)
            m -= kHalfPi;
        // Strictly inside the gap; the margin keeps the points on its edges (36 and 54 degrees of each
        // quarter) lit whichever way their angles round.
        inGap.Add(arcAngle * 0.5f + kGapMargin < m && m < arcAngle * 0.5f + gapAngle - kGapMargin);
    }
}

void HudGappedCircle::BuildVertices()
{
    const Color clear(0, 0, 0, 0);
    auto put = [](VertexPosColorTex& v, const Vector2& at, const Color& c) {
        v.x = at.x;
        v.y = at.y;
        v.z = 0.0f;
        v.r = c.r;
        v.g = c.g;
        v.b = c.b;
        v.a = c.a;
        v.u = 0.0f;
        v.v = 0.0f;
    };
    for (int i = 0; i < segments; ++i)
    {
        const Vector2 p = points[i] * radius;
        const Vector2 q(-tangents[i].y, tangents[i].x); // inward, -(cos a, sin a)
        const Color c0 = i == 0 || !inGap[i - 1] ? colour : clear;
        const Color c1 = inGap[i] ? clear : colour;
        // Since q points to the centre, subtracting it goes outwards: radius 100 and half width 2
        // give edges at 102 and 98.
        const Vector2 outer = p - q * halfWidth, inner = p + q * halfWidth;
        put(vertices[4 * i + 0], outer, c0);
        put(vertices[4 * i + 1], inner, c0);
        put(vertices[4 * i + 2], outer, c1);
        put(vertices[4 * i + 3], inner, c1);
    }
    // The closing strip carries the last point's state.
    if (inGap[0] != inGap[segments - 1])
    {
        const Color c = inGap[segments - 1] ? clear : colour;
        for (int k = 0; k < 2; ++k)
        {
            vertices[k].r = c.r;
            vertices[k].g = c.g;
            vertices[k].b = c.b;
            vertices[k].a = c.a;
        }
    }
    // Counts triangles, 320 for 80 points; Draw multiplies by 3 to get the 960 indices.
    indexCount = 4 * segments;
    if (!vertexBuffer)
        return;
    if (void* out = vertexBuffer->MapNext())
    {
        std::memcpy(out, vertices, sizeof(vertices));
        vertexBuffer->Unmap();
    }
}

void HudGappedCircle::SetRadiusAndColour(float newRadius, const Color& newColour)
{
    radius = newRadius;
    colour = newColour;
    BuildVertices();
}

void HudGappedCircle::Draw(float x, float y)
{
    Graphics* device = Graphics::GetInstance();
    CLib2D* lib = CLib2D::GetInstance();
    if (!device || !lib || !HasBuffers() || indexCount <= 0)
        return;
    // What the 2D batch holds goes first, so the ring lands on top of it in drawing order.
    const bool began = !lib->Is2DMode();
    if (began)
        lib->Begin2D();
    // The clip is widened to the whole target so that one set by earlier drawing cannot cut the
    // ring; PopClip brings the old one back.
    lib->PushClip();
    lib->Submit();
    lib->SetClipRect(0.0f, 0.0f, lib->GetTargetWidth(), lib->GetTargetHeight());

    Texture2D* previousTexture = device->GetPendingTexture(0);
    BlendState* previousBlend = device->blendState;
    device->SetPendingTexture(0, GetSceneWhiteTexture());
    for (float& c : device->color)
        c = 1.0f;
    device->blendState = BlendState::AlphaBlend;
    device->depthState = DepthState::WriteOnly;
    device->rasterizerState = RasterizerState::CullNone;
    device->SetCurrentBuffer(vertexBuffer);
    device->SetCurrentBuffer(indexBuffer);
    Matrix at;
    at.InitTranslation(x, y, 0.0f);
    device->DrawWithTransform(nullptr, nullptr, indexCount * 3, at);

    device->blendState = previousBlend;
    device->SetPendingTexture(0, previousTexture);
    lib->PopClip();
    if (began)
        lib->End2D();
}
