#pragma once
// Soft-edged 2D polylines: lines, rectangles, rounded rectangles, circles, arcs and dashed shapes with a
// width, a colour and an optional drop shadow. Shapes are recorded as line groups; Build turns them into
// 2D vertices (position, colour, texture coordinates) and 16-bit indices and appends them to the capture
// mesh, which DrawMesh draws any number of times later with a small falloff texture sampled across the
// line (so both sides and the ends fade out). Module-wide state, no instance; main thread only.
//
// A group whose vertices would take the build arrays to 4,086 or more first hands over what was built so
// far. A mesh never grows to 65,536 vertices: such an append is reported and refused, since its 16-bit
// indices would wrap onto other vertices.
#include "SDK/DataStructures/Array.h"
#include "SDK/Graphics/VertexTypes.h"

#include <cstdint>

class BlendState;
class BufferObject;
class Matrix;
class Texture2D;

class SmoothLineMesh
{
public:
    SmoothLineMesh();
    ~SmoothLineMesh();
    SmoothLineMesh(const SmoothLineMesh&) = delete;
    SmoothLineMesh& operator=(const SmoothLineMesh&) = delete;

    // Empties both arrays, releases its own buffers and draws from memory again.
    void Clear();
    bool IsEmpty() const { return vertices.IsEmpty() && indexCount == 0; }
    // On the first draw: static buffers "SmoothLineV" and "SmoothLineI" from the arrays, which are then
    // emptied. Without a device buffer the mesh keeps drawing from memory.
    void Upload();
    bool IsUploaded() const { return vertexBuffer != nullptr; }
    int GetIndexCount() const { return IsUploaded() ? indexCount : indices.Length(); }

    BufferObject* vertexBuffer = nullptr; // null: drawn from the arrays
    BufferObject* indexBuffer = nullptr;
    int indexCount = 0; // of the uploaded buffer
    Array<VertexPos2DColorTex> vertices;
    Array<uint16_t> indices;
};

class SmoothLine2D
{
public:
    struct MyPoint_t
    {
        float x, y;
        float nx, ny;
        float tx, ty;
    };
    struct LineGroup_t
    {
        Array<MyPoint_t> points;
        float width;
        int32_t closed;
        uint8_t color[4];
    };

    static constexpr int kHandOverVertices = 4086;
    static constexpr int kBuildVertices = 4096;
    static constexpr int kBuildIndices = 6144;
    static constexpr int kFalloffSize = 32; // texels, both sides

    static void Begin();
    static void SetWidth(float width);
    static void SetColor(const uint8_t rgba[4]);
    // amount: the shadow's offset as a share of the half width, before the factor 2.5.
    static void SetShadow(bool on, float amount);
    static void SetBlend(BlendState* blend);
    static void SetClip(int x, int y, int w, int h);

    static void BeginGroup(bool closed);
    static void AddPoint(float x, float y);

    static void Line(float ax, float ay, float bx, float by);
    static void Rect(float x, float y, float w, float h);
    // Angles in degrees; segments <= 0: one per four pixels of arc length. Points on the current group.
    static void Arc(float cx, float cy, float radius, float from, float to, int segments);
    static void Circle(float cx, float cy, float radius, float start, int segments);
    static void DashedCircle(float cx, float cy, float radius, int dashes, float gapFraction, float start);
    static void DashedLine(float ax, float ay, float bx, float by, int dashes, float gapFraction);
    // radius < 0: 0.2 x the smaller side.
    static void RoundRect(float x, float y, float w, float h, float radius);

    static void BeginCapture(SmoothLineMesh* mesh);
    static void EndCapture();
    static void Build();
    // object may be null (identity).
    static void DrawMesh(SmoothLineMesh* mesh, const Matrix* object);
    static void Shutdown();

    // Inspection for tools and tests.
    static const Array<LineGroup_t>& GetGroups();
    static int GetTriangleCount();
    static int GetHandOverCount();
    static Texture2D* GetFalloffTexture();
    // The falloff texel value at (i, j).
    static uint8_t FalloffValue(int i, int j);
};
