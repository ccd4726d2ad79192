// The debug shape generators, the resident shape library and DebugGraphicUtils' shape placing and model
// draws.
#include "SDK/Graphics/DebugShapes.h"

#include "SDK/Graphics/BufferObject/BufferObjectOGL.h"
#include "SDK/Graphics/DebugGraphicUtils.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/math/FastMath.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace
{
constexpr float kPi = 3.14159265f;
// Both poles count as rings, so eight rings make seven bands of about 25.7 degrees.
constexpr int kSphereRings = 8;
constexpr int kSphereSegments = 9; // the ninth repeats the first position
constexpr int kCylinderRing = 16;
constexpr int kDiscSegments = 9;
constexpr int kPlacedConeSegments = 8;
constexpr int kRingCount = 4;
constexpr float kSphereModelAlpha = 0.6f;

// Applies the matrix on the CPU, with the translation in m[12] to m[14], so generators given a
// transform store finished world positions. A null transform keeps the local position and a null
// colour gives opaque white.
VertexPosColor ShapeVertex(const Vector3& p, const Color* colour, const Matrix* transform)
{
    Vector3 q = p;
    if (transform)
    {
        const Matrix& m = *transform;
        q = Vector3(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                    m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
    }
    return DebugGraphicUtils::MakeVertex(q, colour ? *colour : Color(255, 255, 255, 255));
}

// Indices are narrowed to 16 bits, which is ample for these generators: the sphere has 72 vertices
// and the cylinder 64. A cone has 2n + 1, so n must stay below 32768.
void ShapeIndices(Array<uint16_t>& indices, std::initializer_list<int> values)
{
    for (int v : values)
        indices.Add(static_cast<uint16_t>(v));
}

// The sphere formula shared by the sphere and the disc: radius x normalise(sin phi sin theta, cos theta,
// cos phi sin theta), with y forced to 0 for the disc's rim.
Vector3 ShapeSpherePoint(float radius, int ring, int segment, bool flat)
{
    // Dividing by the count minus one makes both ends land exactly on the range: ring 0 is the +y
    // pole and ring 7 the -y pole, while segment 8 reaches a full turn and meets segment 0.
    const float theta = ring * kPi / (kSphereRings - 1);
    const float phi = segment * 2.0f * kPi / (kSphereSegments - 1);
    Vector3 p(std::sin(phi) * std::sin(theta), flat ? 0.0f : std::cos(theta), std::cos(phi) * std::sin(theta));
    const float lengthSquared = p.LengthSquared();
    // The poles of the flat form collapse to the centre.
    return lengthSquared > 0.0f ? p * (radius * FastInvSqrt(lengthSquared)) : Vector3::Zero;
}

// A frame whose local -z points along d. A vertical d has no horizontal part to build the frame's x axis
// from (the frame would collapse to a line), so it is nudged off the vertical by a negligible amount.
Matrix ShapeFrameFromDirection(const Vector3& d)
{
    // The test is on the squared horizontal length, so it catches directions within about 0.0001
    // radian of the vertical. The replacement keeps the sign of y, so up and down stay distinct,
    // and tilts by only about 0.06 degree.
    Vector3 n = d.Normalized();
    if (n.x * n.x + n.z * n.z < 1e-8f)
        n = Vector3(1e-3f, n.y, 0.0f).Normalized();
    return Matrix::FromDirection(n);
}

std::unique_ptr<BasicShapeLibrary> g_library;
} // namespace

// --- generators ---------------------------------------------------------------------------------------------

void BuildSphere(float radius, Array<VertexPosColor>& vertices, Array<uint16_t>& indices, const Color* colour,
                 const Matrix* transform, bool wire)
{
    // Existing contents of both arrays are replaced, not extended, because the indices below count
    // from vertex 0.
    vertices.SetSize(0);
    indices.SetSize(0);
    for (int r = 0; r < kSphereRings; ++r)
        for (int s = 0; s < kSphereSegments; ++s)
            vertices.Add(ShapeVertex(ShapeSpherePoint(radius, r, s, false), colour, transform));
    // Each cell joins segment s of two neighbouring rings to the next segment. For r = 1, s = 2
    // the corners are a = 11, b = 20, c = 12, d = 21. At s = 8 the next segment wraps to 0, which
    // has the same position, so that cell has no width. The 63 cells give 378 indices solid or 504
    // as lines.
    for (int r = 0; r < kSphereRings - 1; ++r)
    {
        for (int s = 0; s < kSphereSegments; ++s)
        {
            const int a = 9 * r + s, b = 9 * (r + 1) + s;
            const int c = 9 * r + (s + 1) % 9, d = 9 * (r + 1) + (s + 1) % 9;
            if (wire)
                ShapeIndices(indices, {a, b, a, c, c, d, b, d});
            else
                ShapeIndices(indices, {a, b, c, c, b, d});
        }
    }
}

// The apex sits at the origin and the cone opens along -z, which is why ShapeFrameFromDirection
// maps -z to the wanted direction. Fewer than three sides leaves both arrays empty, and
// AddRenderData then discards the record.
void BuildCone(float angle, Array<VertexPosColor>& vertices, Array<uint16_t>& indices, float length,
               const Color* colour, const Matrix* transform, int n, bool wire)
{
    vertices.SetSize(0);
    indices.SetSize(0);
    if (n < 3)
        return;
    // The angle is the full opening, so half of it gives the base radius: 90 degrees at length 2
    // gives a radius of 2. It must stay below 180 degrees, where the tangent runs off to infinity.
    const float rho = std::tan(angle * 0.5f) * length;
    vertices.Add(ShapeVertex(Vector3::Zero, colour, transform));
    // The base circle is stored twice: vertices 1 to n serve the sides and n + 1 to 2n the cap.
    for (int copy = 0; copy < 2; ++copy)
        for (int i = 0; i < n; ++i)
        {
            const float a = 2.0f * kPi * i / n;
            vertices.Add(ShapeVertex(Vector3(std::cos(a) * rho, std::sin(a) * rho, -length), colour, transform));
        }
    if (wire)
    {
        for (int i = 0; i < n; ++i)
            ShapeIndices(indices, {0, i + 1});
        // The modulo closes the rim: with n = 8 the last edge is 8 to 1, skipping the apex at 0.
        for (int i = 0; i < n; ++i)
            ShapeIndices(indices, {i + 1, (i + 1) % n + 1});
        return;
    }
    for (int i = 0; i < n; ++i)
        ShapeIndices(indices, {0, i + 1, (i + 1) % n + 1});
    // The cap is a fan around vertex n + 1 with n - 2 triangles. For n = 8 it runs from 9, 10, 11
    // to 9, 15, 16, the last vertex of the second ring.
    for (int i = 0; i < n - 2; ++i)
        ShapeIndices(indices, {n + 1, n + i + 2, n + i + 3});
}

// The axis runs from z = -length to z = 0. Four rings of 16 vertices are stored: 0 to 15 for the
// far cap, 16 to 31 and 32 to 47 for the two ends of the side, and 48 to 63 for the cap at z = 0.
void BuildCylinder(float radius, Array<VertexPosColor>& vertices, Array<uint16_t>& indices, float length, bool wire)
{
    vertices.SetSize(0);
    indices.SetSize(0);
    for (int ring = 0; ring < 4; ++ring)
    {
        const float z = ring < 2 ? -length : 0.0f;
        for (int i = 0; i < kCylinderRing; ++i)
        {
            // The step of 22.5 degrees fits 16 vertices a ring. It and the offsets 16, 32 and 48
            // below are written out, so they must change together with kCylinderRing.
            const float a = i * kPi / 8.0f;
            vertices.Add(ShapeVertex(Vector3(std::cos(a) * radius, std::sin(a) * radius, z), nullptr, nullptr));
        }
    }
    const int n = kCylinderRing;
    if (wire)
    {
        for (int i = 0; i < n; ++i)
            ShapeIndices(indices, {i, (i + 1) % n});
        for (int i = 0; i < n; ++i)
            ShapeIndices(indices, {48 + i, 48 + (i + 1) % n});
        for (int i = 0; i < n; ++i)
            ShapeIndices(indices, {16 + i, 32 + i});
        return;
    }
    for (int i = 0; i < n - 2; ++i)
        ShapeIndices(indices, {0, i + 1, i + 2});
    for (int i = 0; i < n - 2; ++i)
        ShapeIndices(indices, {48, 49 + i, 50 + i});
    // Two triangles fill each side quad. The last one, i = 15, wraps to f = 0 and gives 31, 47, 16
    // and 16, 47, 32.
    for (int i = 0; i < n; ++i)
    {
        const int f = (i + 1) % n;
        ShapeIndices(indices, {16 + i, 32 + i, 16 + f, 16 + f, 32 + i, 32 + f});
    }
}

// The disc lies in the local xz plane with y as its normal. Vertices 0 to 8 all sit at the centre
// and 9 to 17 on the rim, so it is indexed like one band of the sphere.
void BuildDisc(float radius, Array<VertexPosColor>& vertices, Array<uint16_t>& indices, const Color* colour,
               const Matrix* transform, bool wire)
{
    vertices.SetSize(0);
    indices.SetSize(0);
    // Centre (theta = 0) then rim (theta = pi / 2 of the flat form): the rim at radius (-sin phi, 0, -cos phi).
    for (int s = 0; s < kDiscSegments; ++s)
        vertices.Add(ShapeVertex(Vector3::Zero, colour, transform));
    for (int s = 0; s < kDiscSegments; ++s)
    {
        const float phi = s * 2.0f * kPi / (kDiscSegments - 1);
        vertices.Add(ShapeVertex(Vector3(-std::sin(phi) * radius, 0.0f, -std::cos(phi) * radius), colour, transform));
    }
    // Since s and f are both the centre, the first solid triangle and the line s to f have no
    // extent; the second triangle is the visible slice. The lines draw the spokes as well as the
    // rim, and s = 8 joins two rim points at the same place.
    for (int s = 0; s < kDiscSegments; ++s)
    {
        const int f = (s + 1) % kDiscSegments;
        if (wire)
            ShapeIndices(indices, {s, s + 9, s, f, f, f + 9, s + 9, f + 9});
        else
            ShapeIndices(indices, {s, s + 9, f, f, s + 9, f + 9});
    }
}

// Bits 0, 1 and 2 of a corner's number choose the sign of x, y and z, so corner 5 is (1, -1, 1).
// The half size is 1, which lets a scale by a half size produce the wanted box. The index lists
// rely on this numbering.
void BuildBox(Array<VertexPosColor>& vertices, Array<uint16_t>& indices, bool wire)
{
    vertices.SetSize(0);
    indices.SetSize(0);
    for (int k = 0; k < 8; ++k)
        vertices.Add(ShapeVertex(Vector3(k & 1 ? 1.0f : -1.0f, k & 2 ? 1.0f : -1.0f, k & 4 ? 1.0f : -1.0f), nullptr,
                                 nullptr));
    if (wire)
        ShapeIndices(indices, {0, 1, 1, 3, 3, 2, 2, 0, 4, 5, 5, 7, 7, 6, 6, 4, 6, 2, 7, 3, 5, 1, 4, 0});
    else
        ShapeIndices(indices, {0, 1, 2, 2, 1, 3, 1, 5, 3, 3, 5, 7, 4, 5, 6, 6, 5, 7,
                               4, 0, 6, 6, 0, 2, 2, 3, 6, 6, 3, 7, 0, 1, 4, 4, 1, 5});
}

// --- the library --------------------------------------------------------------------------------------------

BasicShape::~BasicShape() { DeleteBuffers(); }

// Only the GPU side goes; the vertex and index arrays stay, so CreateBuffers can run again. The
// null pointers also tell BasicShapeLibrary::Instance that the buffers are gone.
void BasicShape::DeleteBuffers()
{
    delete vertexBuffer;
    delete indexBuffer;
    vertexBuffer = nullptr;
    indexBuffer = nullptr;
}

// Without a device this leaves the buffers as they are, so a shape built early keeps null buffers
// until Instance is called with a device.
void BasicShape::CreateBuffers()
{
    if (vertices.IsEmpty() || indices.IsEmpty() || !Graphics::GetInstance())
        return;
    DeleteBuffers();
    const uint32_t vertexBytes = uint32_t(vertices.Length()) * sizeof(VertexPosColor);
    const uint32_t indexBytes = uint32_t(indices.Length()) * sizeof(uint16_t);
    vertexBuffer = CreateVertexBuffer("debug_bs_vbo", vertexBytes, false);
    indexBuffer = CreateIndexBuffer("debug_bs_ibo", indexBytes, false);
    if (void* mapped = vertexBuffer->MapNext())
        std::memcpy(mapped, vertices.begin(), vertexBytes);
    vertexBuffer->Unmap();
    if (void* mapped = indexBuffer->MapNext())
        std::memcpy(mapped, indices.begin(), indexBytes);
    indexBuffer->Unmap();
}

// Builds the library on first use. Looking at the first shape's vertex buffer is enough to decide
// on a refill, because the buffers of all shapes are made and dropped together. This also covers a
// library first built before there was a device.
BasicShapeLibrary* BasicShapeLibrary::Instance()
{
    if (!g_library)
    {
        g_library = std::make_unique<BasicShapeLibrary>();
        g_library->Build();
    }
    // After a restart pass the shapes are still here but their buffers went with the old device.
    else if (Graphics::GetInstance() && !g_library->m_shapes.IsEmpty() && !g_library->m_shapes[0]->vertexBuffer)
    {
        for (BasicShape* shape : g_library->m_shapes)
            shape->CreateBuffers();
    }
    return g_library.get();
}

void BasicShapeLibrary::ReleaseDeviceObjects()
{
    if (g_library)
        for (BasicShape* shape : g_library->m_shapes)
            shape->DeleteBuffers();
}

// Destroys the shapes as well as their buffers, so shape pointers taken earlier become invalid;
// the next Instance call builds a new set.
void BasicShapeLibrary::ResetInstance() { g_library.reset(); }

BasicShapeLibrary::~BasicShapeLibrary()
{
    for (BasicShape* shape : m_shapes)
        delete shape;
}

void BasicShapeLibrary::Build()
{
    if (!m_shapes.IsEmpty())
        return;
    // Solid shapes are built first and wire ones second, so a wire shape sits KIND_COUNT places
    // after its solid form in m_direct. That table only points at the shapes; m_shapes owns them,
    // and the destructor deletes through it alone.
    for (int wire = 0; wire < 2; ++wire)
    {
        for (int kind = 0; kind < KIND_COUNT; ++kind)
        {
            BasicShape* shape = new BasicShape();
            switch (kind)
            {
            case SPHERE:
                BuildSphere(1.0f, shape->vertices, shape->indices, nullptr, nullptr, wire);
                break;
            case CONE:
                BuildCone(kConeAngle, shape->vertices, shape->indices, 1.0f, nullptr, nullptr, kConeSegments, wire);
                break;
            case CYLINDER:
                BuildCylinder(1.0f, shape->vertices, shape->indices, 1.0f, wire);
                break;
            case DISC:
                BuildDisc(1.0f, shape->vertices, shape->indices, nullptr, nullptr, wire);
                break;
            default:
                BuildBox(shape->vertices, shape->indices, wire);
                break;
            }
            shape->CreateBuffers();
            m_shapes.Add(shape);
            m_direct[kind + wire * KIND_COUNT] = shape;
        }
    }
}

// --- placing shapes -----------------------------------------------------------------------------------------

void DebugGraphicUtils::AddBox(const Vector3& centre, const Vector3& halfSize, int layer, const Color* colour)
{
    // Testing the layer first keeps a disabled layer from building the library.
    if (!IsLayerEnabled(layer))
        return;
    const BasicShape* box = BasicShapeLibrary::Instance()->Get(BasicShapeLibrary::BOX, false);
    // Scaling the unit box and then setting the translation leaves the centre unscaled: half size
    // (2, 1, 3) at (10, 0, 0) puts corner 0 at (8, -1, -3). The colour goes with the record
    // because the library's vertices are all white.
    Matrix transform = Matrix::MakeScaleV(halfSize);
    transform.SetTranslation(centre);
    AddShapeInstance(box->vertexBuffer, box->indexBuffer, box->vertices.Length(), box->indices.Length(),
                     PRIM_TRIANGLES, colour, layer, transform);
}

namespace
{
// The record is not a shared one, so AddRenderData copies both arrays and the callers' local
// arrays may end with the call. It also takes over the record, deleting it if refused.
void ShapeAddRecord(DebugGraphicUtils& d, const Array<VertexPosColor>& vertices, const Array<uint16_t>& indices,
                    int primitive, int layer)
{
    auto* record = new DebugGraphicUtils::RenderData();
    d.AddRenderData(record, vertices.Length(), vertices.begin(), indices.Length(), indices.begin(), primitive, layer);
}
} // namespace

// Unlike AddBox, this generates the sphere anew with radius, position and colour baked into its
// vertices. Each call therefore costs 72 staging vertices rather than one instance.
void DebugGraphicUtils::AddSphere(float radius, const Vector3& centre, const Color* colour, int layer, bool wire)
{
    if (!IsLayerEnabled(layer))
        return;
    Array<VertexPosColor> vertices;
    Array<uint16_t> indices;
    Matrix transform;
    transform.SetTranslation(centre);
    BuildSphere(radius, vertices, indices, colour, &transform, wire);
    ShapeAddRecord(*this, vertices, indices, wire ? PRIM_LINES : PRIM_TRIANGLES, layer);
}

// Drawn as lines and tied to the stealth layer. The direction is normalised, so only length sets
// how far the cone reaches.
void DebugGraphicUtils::AddCone(const Vector3& apex, const Vector3& direction, float length, const Color* colour,
                                float angle)
{
    if (!IsLayerEnabled(kLayerStealth))
        return;
    Array<VertexPosColor> vertices;
    Array<uint16_t> indices;
    Matrix transform = ShapeFrameFromDirection(direction);
    transform.SetTranslation(apex);
    BuildCone(angle, vertices, indices, length, colour, &transform, kPlacedConeSegments, true);
    ShapeAddRecord(*this, vertices, indices, PRIM_LINES, kLayerStealth);
}

void DebugGraphicUtils::AddCircle(const Vector3& centre, const Vector3& normal, const Color* colour, float radius)
{
    if (!IsLayerEnabled(kLayerStealth))
        return;
    Array<VertexPosColor> vertices;
    Array<uint16_t> indices;
    // The quarter turn about x is applied first and brings the disc's y normal onto the z axis,
    // which the frame then lines up with the given normal. The translation is set after the
    // product so that the centre is not rotated.
    Matrix transform = Matrix::Multiply(ShapeFrameFromDirection(normal), Matrix::MakeRotationX(kPi * 0.5f));
    transform.SetTranslation(centre);
    BuildDisc(radius, vertices, indices, colour, &transform, true);
    ShapeAddRecord(*this, vertices, indices, PRIM_LINES, kLayerStealth);
}

void DebugGraphicUtils::AddRings(float radius, const Vector3& centre, const Vector3& normal, const Color* colour)
{
    // The circles are evenly spaced out to the full radius: 8 gives 2, 4, 6 and 8. AddCircle tests
    // the layer for each.
    for (int k = 1; k <= kRingCount; ++k)
        AddCircle(centre, normal, colour, radius * k / kRingCount);
}

// --- immediate model draws ----------------------------------------------------------------------------------

void DebugGraphicUtils::DrawBoxModel(const Matrix& transform, const Vector3& halfSize, int layer)
{
    Graphics* d = Graphics::GetInstance();
    if (!d || !IsLayerEnabled(layer))
        return;
    Model* box = LoadModel("data/models/others/box.glm", false, FilterState::Linear, WrapState::Clamp);
    if (!box)
        return;
    // The unit box model (half size 1) scaled to the box, drawn once solid-ish and once brighter.
    const Matrix world = Matrix::Multiply(transform, Matrix::MakeScaleV(halfSize));
    // Taken after the last early return and before the first change, so each capture is matched by
    // the restore below.
    const DeviceStateSnapshot saved = d->CaptureStates();
    d->blendState = BlendState::AlphaBlend;
    d->rasterizerState = RasterizerState::CullNone;
    const float colours[2][4] = {{0.2f, 0.6f, 1.0f, 0.35f}, {1.0f, 1.0f, 1.0f, 0.6f}};
    for (const float* c : colours)
    {
        // The copy size comes from the device's colour, which must hold no more than the four
        // floats of a row.
        std::memcpy(d->color, c, sizeof(d->color));
        box->RenderWithDrawVertexBatch(world);
    }
    d->RestoreStates(saved);
}

// Draws at once without testing a layer. The given colour's alpha is ignored in favour of
// kSphereModelAlpha, and the blend state is whatever is current.
void DebugGraphicUtils::DrawSphereModel(const Vector3& centre, float radius, const Color* colour)
{
    Graphics* d = Graphics::GetInstance();
    if (!d)
        return;
    Model* sphere = m_sphereModel.Get();
    if (!sphere)
        return;
    sphere->CreateBuffers();
    const Color c = colour ? *colour : Color(255, 255, 255, 255);
    const DeviceStateSnapshot saved = d->CaptureStates();
    d->color[0] = c.r * ColorByteToUnit;
    d->color[1] = c.g * ColorByteToUnit;
    d->color[2] = c.b * ColorByteToUnit;
    d->color[3] = kSphereModelAlpha;
    Matrix world = Matrix::MakeUniformScale(radius);
    world.SetTranslation(centre);
    sphere->RenderWithDrawVertexBatch(world);
    d->RestoreStates(saved);
}

// Draws at once without testing a layer, using corners numbered by sign bits as in BuildBox.
void DebugGraphicUtils::DrawCornerLines(const Vector3& centre, const Vector3& extents, const Color* colour)
{
    Graphics* d = Graphics::GetInstance();
    if (!d)
        return;
    const Color c = colour ? *colour : Color(255, 255, 255, 255);
    VertexPosColor corners[8];
    for (int k = 0; k < 8; ++k)
    {
        const Vector3 sign(k & 1 ? 1.0f : -1.0f, k & 2 ? 1.0f : -1.0f, k & 4 ? 1.0f : -1.0f);
        corners[k] = ShapeVertex(centre + Vector3(sign.x * extents.x, sign.y * extents.y, sign.z * extents.z), &c,
                                 nullptr);
    }
    // Neighbours in this order differ in one bit, so the strip follows box edges and never cuts a
    // diagonal. It visits each corner once and draws seven of the twelve edges.
    static const uint16_t kOrder[8] = {0, 1, 3, 2, 6, 7, 5, 4};
    d->blendState = BlendState::Opaque;
    d->rasterizerState = RasterizerState::CullNone;
    // The corners are already in world space, hence the identity matrix.
    DrawPosColorFromMemory(DRAW_LINE_STRIP, corners, kOrder, 8, Matrix::Identity);
}
