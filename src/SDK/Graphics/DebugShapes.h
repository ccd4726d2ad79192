#pragma once
// Ready-made geometry for the debug drawing: generators of spheres, cones, cylinders, discs and boxes as
// coloured vertices with 16-bit indices (solid triangles, or a line list when `wire`), and a library of ten
// white unit shapes resident in GPU buffers (the solid forms, then the wire forms). The placing operations
// are members of DebugGraphicUtils.
//
// Generators resize both arrays to the exact counts. A colour pointer gives every vertex its colour (white
// without one); a transform moves every position (x' = m[0]x + m[4]y + m[8]z + m[12], and so on).
#include "SDK/DataStructures/Array.h"
#include "SDK/Graphics/VertexTypes.h"
#include "SDK/math/Color.h"
#include "SDK/math/Matrix.h"

#include <cstdint>

class BufferObject;

// Sphere: 8 rings of 9 vertices (poles on the y axis); 378 solid or 504 wire indices.
void BuildSphere(float radius, Array<VertexPosColor>& vertices, Array<uint16_t>& indices, const Color* colour,
                 const Matrix* transform, bool wire);
// Cone: apex at the origin opening along -z, rim radius tan(angle / 2) * length; 2n + 1 vertices for n
// segments, 6n - 6 solid or 4n wire indices.
void BuildCone(float angle, Array<VertexPosColor>& vertices, Array<uint16_t>& indices, float length,
               const Color* colour, const Matrix* transform, int segments, bool wire);
// Cylinder from z = -length to 0: 64 white vertices; 180 solid or 96 wire indices.
void BuildCylinder(float radius, Array<VertexPosColor>& vertices, Array<uint16_t>& indices, float length, bool wire);
// Disc in the xz plane: 18 vertices (nine at the centre, nine on the rim); 54 solid or 72 wire indices.
void BuildDisc(float radius, Array<VertexPosColor>& vertices, Array<uint16_t>& indices, const Color* colour,
               const Matrix* transform, bool wire);
// Box of half size 1: 8 white vertices (vertex k has x = +1 for bit 0, y for bit 1, z for bit 2); 36 solid or
// 24 wire indices.
void BuildBox(Array<VertexPosColor>& vertices, Array<uint16_t>& indices, bool wire);

class BasicShape
{
public:
    BasicShape() = default;
    ~BasicShape();
    BasicShape(const BasicShape&) = delete;
    BasicShape& operator=(const BasicShape&) = delete;

    // Uploads the arrays into static "debug_bs_vbo" / "debug_bs_ibo" buffers (replacing earlier ones);
    // nothing for an empty shape or without a device.
    void CreateBuffers();
    void DeleteBuffers();

    Array<VertexPosColor> vertices;
    Array<uint16_t> indices;
    BufferObject* vertexBuffer = nullptr;
    BufferObject* indexBuffer = nullptr;
};

class BasicShapeLibrary
{
public:
    enum Kind
    {
        SPHERE = 0,
        CONE = 1,
        CYLINDER = 2,
        DISC = 3,
        BOX = 4,
        KIND_COUNT = 5,
    };
    static constexpr float kConeAngle = 0.5235988f; // radians (pi / 6)
    static constexpr int kConeSegments = 16;

    // Made (and built) on first use. Its buffers go with the device and come back on the next Instance().
    static BasicShapeLibrary* Instance();
    static void ReleaseDeviceObjects();
    // Tests.
    static void ResetInstance();

    ~BasicShapeLibrary();
    // Creates the ten shapes with their buffers.
    void Build();
    BasicShape* Get(Kind kind, bool wire) const { return m_direct[kind + (wire ? KIND_COUNT : 0)]; }
    const Array<BasicShape*>& GetShapes() const { return m_shapes; }

private:
    Array<BasicShape*> m_shapes;
    BasicShape* m_direct[2 * KIND_COUNT] = {};
};
