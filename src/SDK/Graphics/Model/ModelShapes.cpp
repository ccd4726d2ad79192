/*
 * Builds models from geometry computed in code instead of read from files. The Make functions fill
 * a ShapeMesh with eight-float vertices and 16-bit triangle indices, and CreateModelFromShapes
 * copies such meshes into a Model and works out bounds, materials and buffer sizes. For an
 * animated model, limbs are added next, then tracks that refer to them, and FinishRigidSkin comes
 * last because it needs both. The screen-quad model skips the ShapeMesh stage and writes its
 * vertex layouts directly.
 */
#include "SDK/Graphics/Model/ModelShapes.h"

#include <cmath>
#include <functional>
#include <cstring>

#include "SDK/Graphics/Model/Model.h"
#include "SDK/math/Quaternion.h"

// The record order is a contract: position, normal, uv, eight floats in all. CreateModelFromShapes
// stores it as vertex type 3, and FinishRigidSkin finds a vertex's height at float 1 of its
// record.
void ShapeMesh::AddVertex(float x, float y, float z, float nx, float ny, float nz, float u, float v)
{
    const float rec[8] = {x, y, z, nx, ny, nz, u, v};
    vertices.insert(vertices.end(), rec, rec + 8);
}

namespace
{
constexpr float kShapePi = 3.14159265358979f;

// c is the face centre, a and b are half edges, so the corners are c -a -b, c +a -b, c +a +b and c
// -a +b. The triangles wind so that a x b is their front direction; callers must choose a and b
// with a x b along n, or the face is inside out.
void ShapeQuad(ShapeMesh& m, const Vector3& c, const Vector3& a, const Vector3& b, const Vector3& n)
{
    // Taken before the four vertices are added, so the indices point at this quad and not at
    // earlier ones.
    const uint16_t base = static_cast<uint16_t>(m.VertexCount());
    const Vector3 p[4] = {c - a - b, c + a - b, c + a + b, c - a + b};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
        m.AddVertex(p[i].x, p[i].y, p[i].z, n.x, n.y, n.z, uv[i][0], uv[i][1]);
    const uint16_t tri[6] = {base, uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2), uint16_t(base + 3)};
    m.indices.insert(m.indices.end(), tri, tri + 6);
}
} // namespace

// Centred on the origin. Corners are not shared between faces because each face has its own
// normal: 24 vertices and 36 indices. For the +X face, a = (0, 0, -hz) and b = (0, hy, 0), whose
// cross product points along +X.
ShapeMesh MakeBoxShape(const char* name, float sx, float sy, float sz)
{
    ShapeMesh m;
    m.name = name;
    const float hx = sx * 0.5f, hy = sy * 0.5f, hz = sz * 0.5f;
    ShapeQuad(m, {hx, 0, 0}, {0, 0, -hz}, {0, hy, 0}, {1, 0, 0});
    ShapeQuad(m, {-hx, 0, 0}, {0, 0, hz}, {0, hy, 0}, {-1, 0, 0});
    ShapeQuad(m, {0, hy, 0}, {hx, 0, 0}, {0, 0, -hz}, {0, 1, 0});
    ShapeQuad(m, {0, -hy, 0}, {hx, 0, 0}, {0, 0, hz}, {0, -1, 0});
    ShapeQuad(m, {0, 0, hz}, {hx, 0, 0}, {0, hy, 0}, {0, 0, 1});
    ShapeQuad(m, {0, 0, -hz}, {-hx, 0, 0}, {0, hy, 0}, {0, 0, -1});
    return m;
}

namespace
{
// One face of a tiled box: (nu + 1) x (nv + 1) vertices across centre +- a +- b, uv over the whole face.
void ShapeGridQuad(ShapeMesh& m, const Vector3& c, const Vector3& a, const Vector3& b, const Vector3& n, int nu, int nv)
{
    const uint16_t base = static_cast<uint16_t>(m.VertexCount());
    for (int j = 0; j <= nv; ++j)
        for (int i = 0; i <= nu; ++i)
        {
            // Maps the grid step to -1..1 across the face: with nu = 2, i = 0, 1, 2 gives u = 0,
            // 0.5, 1 and the factors -1, 0, 1. Both nu and nv must be at least 1.
            const float u = float(i) / float(nu), v = float(j) / float(nv);
            const Vector3 p = c + a * (2.0f * u - 1.0f) + b * (2.0f * v - 1.0f);
            m.AddVertex(p.x, p.y, p.z, n.x, n.y, n.z, u, v);
        }
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i)
        {
            // q is the cell's first corner and r the vertex one row further along b. With nu = 2 a
            // row has 3 vertices, so the cell j = 1, i = 1 has q = base + 4 and r = base + 7.
            const uint16_t q = uint16_t(base + j * (nu + 1) + i), r = uint16_t(q + nu + 1);
            const uint16_t tri[6] = {q, uint16_t(q + 1), uint16_t(r + 1), q, uint16_t(r + 1), r};
            m.indices.insert(m.indices.end(), tri, tri + 6);
        }
}

// Rounds up, so a tile is not longer than asked until the cap is reached: length 5 with tile 2
// gives 3. A tile size of zero or less means no division. The cap of 64 gives at most 65 x 65
// vertices a face, 25350 for six faces, which still fits 16-bit indices.
int ShapeTiles(float length, float tile)
{
    const int n = tile > 0.0f ? static_cast<int>(std::ceil(length / tile)) : 1;
    return n < 1 ? 1 : (n > 64 ? 64 : n);
}
} // namespace

// Same faces as MakeBoxShape. The two counts passed must follow the directions of a and b: on the
// X faces a runs along z and b along y, hence nz, ny.
ShapeMesh MakeTiledBoxShape(const char* name, float sx, float sy, float sz, float tile)
{
    ShapeMesh m;
    m.name = name;
    const float hx = sx * 0.5f, hy = sy * 0.5f, hz = sz * 0.5f;
    const int nx = ShapeTiles(sx, tile), ny = ShapeTiles(sy, tile), nz = ShapeTiles(sz, tile);
    ShapeGridQuad(m, {hx, 0, 0}, {0, 0, -hz}, {0, hy, 0}, {1, 0, 0}, nz, ny);
    ShapeGridQuad(m, {-hx, 0, 0}, {0, 0, hz}, {0, hy, 0}, {-1, 0, 0}, nz, ny);
    ShapeGridQuad(m, {0, hy, 0}, {hx, 0, 0}, {0, 0, -hz}, {0, 1, 0}, nx, nz);
    ShapeGridQuad(m, {0, -hy, 0}, {hx, 0, 0}, {0, 0, hz}, {0, -1, 0}, nx, nz);
    ShapeGridQuad(m, {0, 0, hz}, {hx, 0, 0}, {0, hy, 0}, {0, 0, 1}, nx, ny);
    ShapeGridQuad(m, {0, 0, -hz}, {-hx, 0, 0}, {0, hy, 0}, {0, 0, -1}, nx, ny);
    return m;
}

// Rows run from the +Y pole down to the -Y pole, both included. The first column is repeated at
// the end of each row so that u can reach 1 at the seam. With 8 rings and 16 segments this makes 9
// x 17 = 153 vertices. Both counts must be at least 1, and the vertex total must fit 16-bit
// indices.
ShapeMesh MakeSphereShape(const char* name, float radius, int rings, int segments)
{
    ShapeMesh m;
    m.name = name;
    for (int r = 0; r <= rings; ++r)
    {
        const float phi = kShapePi * float(r) / float(rings);
        for (int s = 0; s <= segments; ++s)
        {
            const float th = 2.0f * kShapePi * float(s) / float(segments);
            const float nx = std::sin(phi) * std::cos(th), ny = std::cos(phi), nz = std::sin(phi) * std::sin(th);
            m.AddVertex(nx * radius, ny * radius, nz * radius, nx, ny, nz, float(s) / segments, float(r) / rings);
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s)
        {
            // a is on the upper row and b directly below it; the order of the corners makes the
            // triangles face outwards. At each pole one triangle of every cell has no area, since
            // a pole row is a single point repeated.
            const uint16_t a = uint16_t(r * (segments + 1) + s), b = uint16_t(a + segments + 1);
            const uint16_t tri[6] = {a, uint16_t(a + 1), b, uint16_t(a + 1), uint16_t(b + 1), b};
            m.indices.insert(m.indices.end(), tri, tri + 6);
        }
    return m;
}

// Stands on y = 0 instead of being centred, with radius at the bottom and topRadius at y = height.
// A topRadius of 0 gives a cone. The side stores bottom and top vertices in turn, with the first
// pair repeated for the uv seam.
ShapeMesh MakeCylinderShape(const char* name, float radius, float topRadius, float height, int segments)
{
    ShapeMesh m;
    m.name = name;
    for (int s = 0; s <= segments; ++s)
    {
        const float th = 2.0f * kShapePi * float(s) / float(segments);
        const float c = std::cos(th), sn = std::sin(th);
        m.AddVertex(c * radius, 0, sn * radius, c, 0, sn, float(s) / segments, 0);
        m.AddVertex(c * topRadius, height, sn * topRadius, c, 0, sn, float(s) / segments, 1);
    }
    for (int s = 0; s < segments; ++s)
    {
        // Even indices are bottom vertices and odd ones top, so a to a + 3 are this segment's
        // bottom and top followed by the next one's.
        const uint16_t a = uint16_t(2 * s);
        const uint16_t tri[6] = {a, uint16_t(a + 1), uint16_t(a + 2), uint16_t(a + 1), uint16_t(a + 3), uint16_t(a + 2)};
        m.indices.insert(m.indices.end(), tri, tri + 6);
    }
    // Caps: a centre vertex and a fan each.
    for (int cap = 0; cap < 2; ++cap)
    {
        const float y = cap ? height : 0.0f, r = cap ? topRadius : radius, ny = cap ? 1.0f : -1.0f;
        // A cap of no radius, such as a cone's tip, would be only triangles without area.
        if (r <= 0.0f)
            continue;
        // The caps get vertices of their own because their normals point along y, unlike those of
        // the side.
        const uint16_t centre = static_cast<uint16_t>(m.VertexCount());
        m.AddVertex(0, y, 0, 0, ny, 0, 0.5f, 0.5f);
        for (int s = 0; s <= segments; ++s)
        {
            const float th = 2.0f * kShapePi * float(s) / float(segments);
            m.AddVertex(std::cos(th) * r, y, std::sin(th) * r, 0, ny, 0, 0.5f + 0.5f * std::cos(th),
                        0.5f + 0.5f * std::sin(th));
        }
        for (int s = 0; s < segments; ++s)
        {
            const uint16_t a = uint16_t(centre + 1 + s);
            // The two rim vertices swap places between the caps so that the bottom faces -Y and
            // the top +Y.
            const uint16_t tri[3] = {centre, cap ? uint16_t(a + 1) : a, cap ? a : uint16_t(a + 1)};
            m.indices.insert(m.indices.end(), tri, tri + 3);
        }
    }
    return m;
}

ShapeMesh MakeFlatArrowShape(const char* name, float length, float width)
{
    ShapeMesh m;
    m.name = name;
    const float hw = width * 0.5f;
    const float pts[7][2] = {{-hw * 0.4f, 0},          {hw * 0.4f, 0},   {hw * 0.4f, length * 0.6f},
                             {hw, length * 0.6f},      {0, length},      {-hw, length * 0.6f},
                             {-hw * 0.4f, length * 0.6f}};
    for (const auto& p : pts)
        m.AddVertex(p[0], 0, p[1], 0, 1, 0, p[0] / width + 0.5f, p[1] / length);
    // The triangles face +Y, except the last, which has no area because points 6, 3 and 2 all lie
    // at 0.6 of the length.
    const uint16_t tri[] = {0, 2, 1, 0, 6, 2, 6, 4, 3, 6, 5, 4, 6, 3, 2};
    m.indices.assign(tri, tri + sizeof(tri) / sizeof(tri[0]));
    return m;
}

namespace
{
// Expects the position in the first three floats of a vertex. The first vertex seeds the box,
// since starting from zero would pull the origin into it; without vertices the box stays at zero.
void ShapeBounds(const float* v, uint32_t count, uint32_t strideFloats, Vector3& mn, Vector3& mx)
{
    mn = mx = Vector3{0, 0, 0};
    for (uint32_t i = 0; i < count; ++i)
    {
        const Vector3 p{v[i * strideFloats], v[i * strideFloats + 1], v[i * strideFloats + 2]};
        if (i == 0)
            mn = mx = p;
        mn = Vector3{std::fmin(mn.x, p.x), std::fmin(mn.y, p.y), std::fmin(mn.z, p.z)};
        mx = Vector3{std::fmax(mx.x, p.x), std::fmax(mx.y, p.y), std::fmax(mx.z, p.z)};
    }
}

// Mesh boxes stay in mesh space, while the model's box encloses their transformed corners. Under a
// rotation it can therefore be larger than the geometry. Vertices and transforms must be set
// before this runs.
void ShapeFinishBounds(Model& model)
{
    bool have = false;
    for (uint32_t i = 0; i < model.meshCount; ++i)
    {
        Mesh& m = model.meshes[i];
        const uint32_t sf = GetVertexTypeStride(m.vertexType) / 4;
        if (sf)
            ShapeBounds(static_cast<const float*>(m.vertices), m.vertexCount, sf, m.boundsMin, m.boundsMax);
        m.boundsCentre = (m.boundsMin + m.boundsMax) * 0.5f;
        m.boundsRadius = (m.boundsMax - m.boundsMin).Length() * 0.5f;
        // The bits of c pick a corner, bit 0 for x, bit 1 for y and bit 2 for z: c = 5 is max x,
        // min y, max z. Meshes without vertices are left out so that their zero box does not
        // stretch the model's.
        for (int c = 0; c < 8 && m.vertexCount; ++c)
        {
            const Vector3 w = m.transform.TransformPoint(Vector3{(c & 1) ? m.boundsMax.x : m.boundsMin.x,
                                                                 (c & 2) ? m.boundsMax.y : m.boundsMin.y,
                                                                 (c & 4) ? m.boundsMax.z : m.boundsMin.z});
            if (!have)
                model.boundsMin = model.boundsMax = w, have = true;
            model.boundsMin = Vector3{std::fmin(model.boundsMin.x, w.x), std::fmin(model.boundsMin.y, w.y),
                                      std::fmin(model.boundsMin.z, w.z)};
            model.boundsMax = Vector3{std::fmax(model.boundsMax.x, w.x), std::fmax(model.boundsMax.y, w.y),
                                      std::fmax(model.boundsMax.z, w.z)};
        }
    }
    model.boundsCentre = (model.boundsMin + model.boundsMax) * 0.5f;
    // Half the box diagonal: a 2 x 2 x 2 box gives about 1.73.
    model.boundsRadius = (model.boundsMax - model.boundsMin).Length() * 0.5f;
}

// Copies both arrays, so the caller's may be temporaries. At least one element is allocated, which
// keeps the pointers non-null for an empty mesh. Arrays the mesh already holds are not freed, so
// it is meant for newly allocated meshes.
void ShapeSetMesh(Mesh& m, uint8_t type, const void* vertices, uint32_t vertexBytes, uint32_t vertexCount,
                  const uint16_t* indices, uint32_t indexCount)
{
    m.vertexType = type;
    m.vertexCount = vertexCount;
    m.indexCount = indexCount;
    uint8_t* v = new uint8_t[vertexBytes ? vertexBytes : 1];
    std::memcpy(v, vertices, vertexBytes);
    uint16_t* ix = new uint16_t[indexCount ? indexCount : 1];
    std::memcpy(ix, indices, indexCount * 2);
    m.vertices = v;
    m.indices = ix;
    m.vertexOffset = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(v));
    m.indexOffset = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ix));
}
} // namespace

// Gives mesh i the contents of shapes[i]. The bounds come after the loop because they read the
// copied vertices and transforms.
Model* CreateModelFromShapes(const std::vector<ShapeMesh>& shapes)
{
    Model* model = new Model();
    model->AllocateMeshes(static_cast<uint32_t>(shapes.size()));
    for (size_t i = 0; i < shapes.size(); ++i)
    {
        const ShapeMesh& s = shapes[i];
        Mesh& m = model->meshes[i];
        ShapeSetMesh(m, 3, s.vertices.data(), static_cast<uint32_t>(s.vertices.size() * 4), s.VertexCount(),
                     s.indices.data(), static_cast<uint32_t>(s.indices.size()));
        m.name = ModelCopyText(s.name.c_str());
        m.nameSum = ModelNameSum(m.name);
        m.transform = s.transform;
        m.localTransform = s.transform;
        if (!s.texture.empty())
        {
            ModelMaterial mat;
            mat.SetName(s.texture.c_str());
            m.material = model->ShareMaterial(mat);
        }
    }
    ShapeFinishBounds(*model);
    model->BuildMeshTreeFromLimbs();
    model->EnsureMaterials();
    model->ComputeBufferSizes();
    return model;
}

// Mesh 0 is a triangle of positions only, meshes 1 to 3 are textured triangles at three depths,
// and mesh 4 is a fan of four triangles around the origin. Draws pick a mesh by this position, so
// the order must stay.
Model* CreateScreenQuadModel()
{
    Model* model = new Model();
    model->levelScoped = 0;
    model->AllocateMeshes(5);
    // One oversized triangle covers the whole clip square: its long edge passes through (1, 1).
    // The uv runs to 2 for the same reason, so that the visible corner (1, 1) gets uv (1, 1).
    const float corners[3][2] = {{-1, -1}, {3, -1}, {-1, 3}};
    const float uvs[3][2] = {{0, 0}, {2, 0}, {0, 2}};
    // The middle of the clip depth range, whether that is 0..1 or -1..1.
    const float z0 = ClipDepthZeroToOne ? 0.5f : 0.0f;
    const float g = ClipDepthZeroToOne ? 1e-6f : 2e-6f;
    const uint16_t tri[3] = {0, 1, 2};
    {
        float v[9];
        // z carries the vertex number plus 0.1, not a depth; dropping the fraction gives 0, 1 or
        // 2.
        for (int i = 0; i < 3; ++i)
            v[i * 3] = corners[i][0], v[i * 3 + 1] = corners[i][1], v[i * 3 + 2] = float(i) + 0.1f;
        ShapeSetMesh(model->meshes[0], 0, v, sizeof(v), 3, tri, 3);
    }
    // The second and third depths lie just in front of the far end: 0.99 and 0.999999 for a 0..1
    // range, 0.98 and 0.999998 for -1..1. The gap g is doubled there because that range is twice
    // as long.
    const float depths[3] = {z0, 1.0f - 10000.0f * g, 1.0f - g};
    for (int k = 0; k < 3; ++k)
    {
        float v[15];
        for (int i = 0; i < 3; ++i)
        {
            v[i * 5] = corners[i][0], v[i * 5 + 1] = corners[i][1], v[i * 5 + 2] = depths[k];
            v[i * 5 + 3] = uvs[i][0], v[i * 5 + 4] = uvs[i][1];
        }
        ShapeSetMesh(model->meshes[1 + k], 2, v, sizeof(v), 3, tri, 3);
    }
    {
        // The origin and the four clip corners; the triangles join the origin to the bottom, left,
        // right and top edges. Two are wound one way and two the other, which matters where faces
        // are culled.
        const float v[15] = {0, 0, 0, -1, -1, z0, 1, -1, z0, -1, 1, z0, 1, 1, z0};
        const uint16_t ix[12] = {0, 1, 2, 0, 1, 3, 0, 2, 4, 0, 3, 4};
        ShapeSetMesh(model->meshes[4], 0, v, sizeof(v), 5, ix, 12);
    }
    model->EnsureMaterials();
    model->ComputeBufferSizes();
    return model;
}

// Adds a ring of four corner vertices for each height and joins neighbouring rings. Heights must
// rise for the sides to face outwards, and fewer than two give no triangles.
ShapeMesh MakeRingColumnShape(const char* name, const char* texture, const std::vector<float>& heights, float halfWidth)
{
    ShapeMesh col;
    col.name = name ? name : "";
    col.texture = texture ? texture : "";
    const float xz[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // Scales the diagonal corner normals to length 1.
    const float n = std::sqrt(0.5f);
    for (const float y : heights)
        for (int k = 0; k < 4; ++k)
            col.AddVertex(xz[k][0] * halfWidth, y, xz[k][1] * halfWidth, xz[k][0] * n, 0, xz[k][1] * n, k * 0.25f,
                          y * 0.5f);
    for (size_t r = 0; r + 1 < heights.size(); ++r)
        for (int k = 0; k < 4; ++k)
        {
            // The modulo closes the ring: for r = 1 and k = 3, a = 7 and b = 4, with 11 and 8
            // above them.
            const uint16_t a = uint16_t(r * 4 + k), b = uint16_t(r * 4 + (k + 1) % 4);
            const uint16_t tri[6] = {a, uint16_t(a + 4), b, b, uint16_t(a + 4), uint16_t(b + 4)};
            col.indices.insert(col.indices.end(), tri, tri + 6);
        }
    return col;
}

// A limb's index is its place in model.limbs, so a parent must be added before its children; any
// other parent value makes the limb a root. The inverse bind matrix comes from the world matrix: a
// limb 1 above an identity root gets one that moves points down by 1.
Limb* AddShapeLimb(Model& model, const char* name, int parent, const Matrix& bindLocal, int meshIndex)
{
    const int index = model.limbs.Length();
    Limb* l = new Limb();
    l->name = ModelCopyText(name);
    l->id = index;
    l->index = index;
    l->boneIndex = index;
    l->meshIndex = meshIndex;
    l->parentIndex = parent >= 0 && parent < index ? parent : -1;
    l->bindLocal = bindLocal;
    l->local = bindLocal;
    Limb* p = l->parentIndex >= 0 ? model.limbs[l->parentIndex] : nullptr;
    l->world = p ? Matrix::Multiply(p->world, bindLocal) : bindLocal;
    Matrix::GetInverse(l->world, l->inverseBind);
    model.limbs.Add(l);
    if (!p)
        model.rootLimbs.Add(l);
    else if (p->childCount < LIMB_MAX_CHILDREN)
    {
        p->children[p->childCount++] = l;
        l->parent = p;
    }
    return l;
}

// Gives null for an unknown limb, fewer than one key or a full clip. The limb must therefore exist
// already, and the caller fills the keys.
AnimTrack* AddShapeTrack(Model& model, AnimClip& clip, int limb, int keyCount)
{
    if (limb < 0 || limb >= model.limbs.Length() || keyCount < 1 || clip.trackCount >= CLIP_MAX_TRACKS)
        return nullptr;
    AnimTrack* t = new AnimTrack();
    t->limb = model.limbs[limb];
    t->limbId = limb;
    t->keyCount = keyCount;
    t->keys = new AnimKey[keyCount];
    clip.tracks[clip.trackCount++] = t;
    return t;
}

// Ties each vertex of mesh 0 to a single limb with weight 1. shape must be the one mesh 0 was
// built from, as vertices are matched by index, and limbAtHeight must return a valid limb index.
// Call it once, after all limbs and clips are added: the bone palette is sized by the limb count
// and the clip tracks are linked here.
void FinishRigidSkin(Model& model, const ShapeMesh& shape, const std::function<int(float)>& limbAtHeight)
{
    Skin* skin = new Skin();
    Mesh& mesh = model.meshes[0];
    skin->mesh = &mesh;
    skin->meshIndex = 0;
    skin->vertexCount = static_cast<int32_t>(mesh.vertexCount);
    skin->influenceCounts = new int32_t[mesh.vertexCount];
    skin->influences = new SkinInfluence*[mesh.vertexCount];
    for (uint32_t v = 0; v < mesh.vertexCount; ++v)
    {
        const int limb = limbAtHeight(shape.vertices[v * 8 + 1]);
        skin->influenceCounts[v] = 1;
        skin->influences[v] = new SkinInfluence[1];
        skin->influences[v][0].limb = model.limbs[limb];
        skin->influences[v][0].limbId = limb;
        skin->influences[v][0].weight = 1.0f;
    }
    mesh.skinned = 1;
    model.skins.Add(skin);
    model.skinCount = 1;
    // The model's sizes were computed before the mesh was marked skinned, so the skin stream is
    // added by hand.
    model.vertexBytes += SKIN_STREAM_STRIDE * mesh.vertexCount;
    model.bonePalette = new Matrix3x4[model.limbs.Length()]();
    model.BuildSkinStreams();
    model.LinkClipTracks();
    model.BuildMeshTreeFromLimbs();
}

// The tip limb sits at y = 1 and turns a quarter circle about z within one second while the root
// stays still.
Model* CreateSkinnedColumnModel()
{
    // A square column, 0.2 wide, 2 high, in 4 rings of 4 vertices at y = 0, 0.5, 1.5, 2.
    const ShapeMesh col = MakeRingColumnShape("column", "column.tga", {0.0f, 0.5f, 1.5f, 2.0f}, 0.1f);
    Model* model = CreateModelFromShapes({col});
    AddShapeLimb(*model, "bone_root", -1, Matrix::Identity, 0);
    AddShapeLimb(*model, "bone_tip", 0, MakeTranslationMatrix(Vector3{0, 1, 0}), -1);

    AnimClip* clip = new AnimClip();
    clip->SetName("bend");
    clip->length = 1.0f;
    const float s45 = std::sqrt(0.5f);
    for (int i = 0; i < 2; ++i)
    {
        AnimTrack* t = AddShapeTrack(*model, *clip, i, 2);
        for (int k = 0; k < 2; ++k)
        {
            AnimKey& key = t->keys[k];
            // The tip's keys repeat its bind offset from the root, so that only the rotation
            // changes.
            key.position = i == 0 ? Vector3{0, 0, 0} : Vector3{0, 1, 0};
            key.scale = Vector3{1, 1, 1};
            // Half of 90 degrees is 45, whose sine and cosine are both s45; the other keys hold
            // the identity rotation.
            key.rotation = (i == 1 && k == 1) ? Quaternion(0, 0, s45, s45) : Quaternion(0, 0, 0, 1);
            key.time = float(k);
        }
    }
    model->clips.Add(clip);

    // The rings at 0 and 0.5 follow the root and those at 1.5 and 2 the tip, so only the band
    // between 0.5 and 1.5 is distorted by the bend.
    FinishRigidSkin(*model, col, [](float y) { return y > 1.0f ? 1 : 0; });
    return model;
}
