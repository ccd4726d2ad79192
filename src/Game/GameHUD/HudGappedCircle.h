#pragma once
// HudGappedCircle: the tank crosshair's spread ring, a thin circle of 80 points with four gaps, drawn straight
// through the graphics device from a vertex and an index buffer of its own so that its radius can follow
// the gun's spread smoothly. The crosshair owns one, sets its radius and colour every update and draws it
// at the projected point of impact.
//
// The geometry is kept in memory as well (points, gap marks, the vertices and the indices) and uploaded
// whenever it changes; without a graphics device (headless runs) or at API level 3 there are no buffers and
// the draw does nothing, but the geometry is still built.
#include "SDK/DataStructures/Array.h"
#include "SDK/Graphics/VertexTypes.h"
#include "SDK/math/Color.h"
#include "SDK/math/Vector2.h"

#include <cstdint>

class BufferObject;

class HudGappedCircle
{
public:
    static constexpr int kSegments = 80;
    static constexpr int kGapCount = 4;
    static constexpr int kVertexCount = 4 * kSegments;      // four per point
    static constexpr int kIndexCount = 2 * kSegments * 6;   // two triangles per vertex pair
    static constexpr uint32_t kVertexBufferBytes = 7680;    // what the ring's vertices need, 4 x 80 x 24
    static constexpr float kStartRadius = 129.0f;           // layout pixels, times the UI scale
    static_assert(sizeof(VertexPosColorTex) == 24);
    static_assert(kVertexCount * sizeof(VertexPosColorTex) == kVertexBufferBytes);

    HudGappedCircle();
    ~HudGappedCircle();
    HudGappedCircle(const HudGappedCircle&) = delete;
    HudGappedCircle& operator=(const HudGappedCircle&) = delete;

    // Stores both and rebuilds the vertices.
    void SetRadiusAndColour(float newRadius, const Color& newColour);
    // The ring centred at the screen point (pixels of the render target).
    void Draw(float x, float y);

    float GetRadius() const { return radius; }
    float GetHalfWidth() const { return halfWidth; }
    const Color& GetColour() const { return colour; }
    int GetIndexCount() const { return indexCount; }
    bool HasBuffers() const { return vertexBuffer && indexBuffer; }
    const Array<Vector2>& GetPoints() const { return points; }
    const Array<bool>& GetGapMarks() const { return inGap; }
    const VertexPosColorTex* GetVertices() const { return vertices; }
    const uint16_t* GetIndices() const { return indices; }

private:
    void BuildIndices();
    void BuildPoints();
    void BuildVertices();

    BufferObject* vertexBuffer = nullptr; // owned
    BufferObject* indexBuffer = nullptr;  // owned
    float radius;                         // pixels
    float halfWidth;                      // pixels
    int segments = kSegments;
    int indexCount = 0;                   // triangles drawn (3 indices each); 0 until the first build
    float arcAngle;                       // radians of each lit arc
    float gapAngle;                       // radians of each gap
    int gapCount = kGapCount;
    Color colour{255, 255, 255, 255};
    Array<Vector2> points;   // unit circle points, from 2 pi downwards
    Array<Vector2> tangents; // (-sin a, cos a) per point
    Array<bool> inGap;
    VertexPosColorTex vertices[kVertexCount];
    uint16_t indices[kIndexCount];
};
