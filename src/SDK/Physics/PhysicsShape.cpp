/*
 * Builds Bullet collision shapes and wraps each in a PhysicsShape, whose destructor frees what the
 * builder made. Primitive builders wrap a single library object, while the hull builders gather
 * points as floats and meet in HullFromPoints. A hull handle also points at the hull's own point
 * array, which CloneConvexHull later reads to make a second hull. The ground and forest builders
 * work in grid units and leave the cell size to the shape's local scaling, so the terrain's body
 * has to stand where TerrainBodyTransform says.
 */
#include "SDK/Physics/PhysicsShape.h"

#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/ProceduralForest/ProceduralForest.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Physics/HeightfieldTerrainShape.h"
#include "SDK/Physics/PhysicsCompoundPart.h"
#include "SDK/Physics/btMaskStaticShape.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/math/BoundingBox.h"
#include "SDK/utils/Debug.h"

#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionShapes/btConvexPolyhedron.h>
#include <LinearMath/btConvexHull.h>

#include <cstring>

// The upper 3x3 goes into the basis unchanged, so a scale in the matrix ends up in the transform
// and not in the shape's local scaling.
void ToBullet(const Matrix& m, btTransform& out)
{
    out.setFromOpenGLMatrix(m.m);
}

void FromBullet(const btTransform& t, Matrix& out)
{
    t.getOpenGLMatrix(out.m);
}

namespace
{
// Points closer than 0.01 world units to a kept point merge into it.
constexpr float kHullMergeDistanceSq = 1e-4f;
}

// The cached box and sphere stay null here and are made when first asked for.
PhysicsShape::PhysicsShape(btCollisionShape* shape) : m_shape(shape) {}

PhysicsShape::~PhysicsShape()
{
    // An open contact part search may still read this shape (a part or a compound of it).
    ResolveOpenContactParts();
    // Leaving comes first because the parent's RemoveChild hands this shape's library object to
    // Bullet, so m_shape must still exist.
    if (m_parent)
        m_parent->RemoveChild(this);
    // A child's destruction takes it out of this list.
    while (!m_children.IsEmpty())
        delete m_children.Last();
    delete m_bounds;
    delete m_sphere;
    // Hull points belong to the hull shape; only a mesh's copied vertices are ours.
    if (m_meshInterface)
        delete[] m_vertexBuffer;
    // The children had to go before this, since each one's destructor calls RemoveChild here and
    // that needs the live compound. The mesh interface goes after it, because a BVH shape refers
    // to its interface without owning it.
    delete m_shape;
    delete m_meshInterface;
}

// --- primitive builders ----------------------------------------------------------------------------------

PhysicsShape* PhysicsShape::CreateBox(const Vector3& halfExtents)
{
    return new PhysicsShape(new btBoxShape(ToBullet(halfExtents)));
}

PhysicsShape* PhysicsShape::CreateBox(float x, float y, float z)
{
    return CreateBox(Vector3(x, y, z));
}

PhysicsShape* PhysicsShape::CreateBoxFromBounds(const BoundingBox& box)
{
    // Bounds from -1 to 1 on an axis give a half extent of 2, so the shape spans -2 to 2 there. It
    // is centred on its own origin: the position of the bounds is not carried over.
    return CreateBox(box.GetMax() - box.GetMin());
}

PhysicsShape* PhysicsShape::CreateOffsetBox(const Vector3& halfExtents, const Vector3& centre)
{
    PhysicsShape* compound = CreateCompound();
    Matrix at;
    at.InitTranslationV(centre);
    // The compound's handle now owns the box's handle and deletes it with itself.
    compound->AddChild(CreateBox(halfExtents), at);
    return compound;
}

PhysicsShape* PhysicsShape::CreateOffsetBox(const OffsetBox& box)
{
    return CreateOffsetBox(box.halfExtents, box.centre);
}

PhysicsShape* PhysicsShape::CreateSphere(float radius)
{
    return new PhysicsShape(new btSphereShape(radius));
}

PhysicsShape* PhysicsShape::CreateCapsule(float radius, float height)
{
    // Bullet takes the height as the distance between the two cap centres, along Y: radius 0.5 and
    // height 1 make a capsule 2 units tall.
    return new PhysicsShape(new btCapsuleShape(radius, height));
}

PhysicsShape* PhysicsShape::CreateCylinderX(float radius, float halfLength)
{
    return new PhysicsShape(new btCylinderShapeX(btVector3(halfLength, radius, radius)));
}

PhysicsShape* PhysicsShape::CreateCylinderY(float radius, float halfLength)
{
    return new PhysicsShape(new btCylinderShape(btVector3(radius, halfLength, radius)));
}

PhysicsShape* PhysicsShape::CreateCylinderZ(float radius, float halfLength)
{
    return new PhysicsShape(new btCylinderShapeZ(btVector3(radius, radius, halfLength)));
}

PhysicsShape* PhysicsShape::CreateStaticPlane(float constant)
{
    return new PhysicsShape(new btStaticPlaneShape(btVector3(0, 1, 0), constant));
}

PhysicsShape* PhysicsShape::CreateCompound()
{
    // The flag turns on the compound's tree of child boxes, which collision tests use to skip
    // distant children.
    return new PhysicsShape(new btCompoundShape(true));
}

// --- convex hulls ----------------------------------------------------------------------------------------

PhysicsShape* PhysicsShape::HullFromPoints(const float* points, int count, int stride)
{
    if (!points || count <= 0)
        return nullptr;
    HullDesc desc;
    desc.mFlags = QF_TRIANGLES;
    desc.mVcount = static_cast<unsigned>(count);
    // The library steps through the points by mVertexStride and reads three floats from each, so
    // they need not be real btVector3 objects.
    desc.mVertices = reinterpret_cast<const btVector3*>(points);
    desc.mVertexStride = static_cast<unsigned>(stride);
    desc.mNormalEpsilon = 0.001f;
    desc.mMaxVertices = 4096;
    desc.mMaxFaces = 4096;
    HullLibrary library;
    HullResult result;
    btConvexHullShape* hull = nullptr;
    if (library.CreateConvexHull(desc, result) == QE_OK && result.mNumOutputVertices > 0)
    {
        // The hull shape copies the vertices, which is why the result can be released below.
        hull = new btConvexHullShape(&result.m_OutputVertices[0].getX(), static_cast<int>(result.mNumOutputVertices),
                                     sizeof(btVector3));
    }
    else
    {
        // Flat, collinear or tiny sets defeat the hull builder: keep the points themselves, so the shape is
        // never empty.
        hull = new btConvexHullShape();
        for (int k = 0; k < count; ++k)
        {
            const float* p = reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(points) + k * stride);
            // False puts off the local box until every point is in; the recalculation after the
            // loop then does it once.
            hull->addPoint(btVector3(p[0], p[1], p[2]), false);
        }
        hull->recalcLocalAabb();
    }
    library.ReleaseResult(result);
    // Works out faces and edges from the points, for the collision tests that use polyhedral
    // features.
    hull->initializePolyhedralFeatures(0);
    PhysicsShape* shape = new PhysicsShape(hull);
    // This points into the hull's own array, so it lasts only as long as that hull and must not be
    // freed through the handle.
    shape->m_vertexBuffer = &hull->getUnscaledPoints()[0].m_floats[0];
    shape->m_pointCount = hull->getNumPoints();
    return shape;
}

PhysicsShape* PhysicsShape::CreateConvexHull(const float* points, int count, int stride)
{
    if (!points || count <= 0 || stride < static_cast<int>(3 * sizeof(float)))
        return nullptr;
    // Four floats a point, the fourth being padding, which gives the 16-byte stride passed on
    // below.
    Array<float> kept;
    for (int k = 0; k < count; ++k)
    {
        const float* p = reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(points) + k * stride);
        bool merged = false;
        // Each point is compared with the kept points only, so the result depends on input order.
        // With x at 0, 0.006 and 0.012, the second merges into the first (0.000036 is below
        // 0.0001), while the third is measured from 0 (0.000144) and stays. The work grows with
        // points times kept points.
        for (int i = 0; i < kept.Length() && !merged; i += 4)
        {
            const float dx = p[0] - kept[i], dy = p[1] - kept[i + 1], dz = p[2] - kept[i + 2];
            merged = dx * dx + dy * dy + dz * dz < kHullMergeDistanceSq;
        }
        if (merged)
            continue;
        kept.Add(p[0]);
        kept.Add(p[1]);
        kept.Add(p[2]);
        kept.Add(0.0f);
    }
    return HullFromPoints(kept.items, kept.Length() / 4, 4 * sizeof(float));
}

namespace
{
// Appends the positions of the mesh's vertices, moved by the mesh's own transform, 3 floats each.
void CollectMeshPositions(Mesh* mesh, Array<float>& out)
{
    if (!mesh || mesh->vertexCount == 0)
        return;
    const uint32_t stride = GetVertexTypeStride(mesh->vertexType);
    const uint8_t* data = static_cast<const uint8_t*>(mesh->GetVertexData());
    // A vertex under 12 bytes cannot hold a position; such a mesh adds nothing, and the others
    // still count.
    if (!data || stride < 3 * sizeof(float))
        return;
    for (uint32_t k = 0; k < mesh->vertexCount; ++k)
    {
        Vector3 p;
        // The position is taken from the first bytes of each vertex, and copying it asks no
        // alignment of the data.
        std::memcpy(&p, data + k * stride, sizeof(p));
        const Vector3 q = mesh->transform.TransformPoint(p);
        out.Add(q.x);
        out.Add(q.y);
        out.Add(q.z);
    }
}
}

PhysicsShape* PhysicsShape::HullFromCollected(const Array<float>& positions)
{
    // These points skip the merging done in CreateConvexHull. An empty array gives a count of 0,
    // for which HullFromPoints returns null.
    return HullFromPoints(positions.items, positions.Length() / 3, 3 * sizeof(float));
}

PhysicsShape* PhysicsShape::CreateConvexHullFromMeshes(const Array<Mesh*>& meshes)
{
    Array<float> positions;
    for (Mesh* mesh : meshes)
        CollectMeshPositions(mesh, positions);
    return HullFromCollected(positions);
}

PhysicsShape* PhysicsShape::CreateConvexHullFromModel(Model* model, const char* filter)
{
    if (!model)
        return nullptr;
    Array<float> positions;
    for (uint32_t i = 0; i < model->meshCount; ++i)
    {
        Mesh* mesh = &model->meshes[i];
        // The match is a case-sensitive substring search: "hull" takes "hull_01" and leaves out
        // "Hull_01".
        if (filter && mesh->name && !std::strstr(mesh->name, filter))
            continue;
        CollectMeshPositions(mesh, positions);
    }
    return HullFromCollected(positions);
}

PhysicsShape* PhysicsShape::CloneConvexHull() const
{
    // A mesh shape with copied vertices has a buffer but a point count of 0, so it is refused here
    // and its data is never taken for hull points.
    if (m_pointCount <= 0 || !m_vertexBuffer)
        return nullptr;
    // These are the unscaled points, so the clone starts at scale 1 whatever the source's scaling.
    btConvexHullShape* hull =
        new btConvexHullShape(m_vertexBuffer, m_pointCount, sizeof(btVector3));
    // The same points give the same faces: the source's are copied rather than worked out again (a tenth of
    // a match's tank set-up, ten tanks of four or five hulls each). A scaled source's faces are not those of
    // the clone's unscaled points.
    const bool unscaled = m_shape && m_shape->getLocalScaling() == btVector3(1.0f, 1.0f, 1.0f);
    const auto* source =
        unscaled && m_shape->isPolyhedral() ? static_cast<const btPolyhedralConvexShape*>(m_shape) : nullptr;
    if (const btConvexPolyhedron* faces = source ? source->getConvexPolyhedron() : nullptr)
    {
        // The setter takes a non-const reference and the source's faces are const, hence the local
        // copy; the hull then stores its own.
        btConvexPolyhedron copy(*faces);
        hull->setPolyhedralFeatures(copy);
    }
    else
        hull->initializePolyhedralFeatures(0);
    PhysicsShape* shape = new PhysicsShape(hull);
    shape->m_vertexBuffer = &hull->getUnscaledPoints()[0].m_floats[0];
    shape->m_pointCount = hull->getNumPoints();
    return shape;
}

// --- ground and forest -----------------------------------------------------------------------------------

PhysicsShape* PhysicsShape::CreateHeightfield(GeoTerrain* terrain)
{
    if (!terrain || !terrain->GetHeights())
        return nullptr;
    const int samples = terrain->GetSamplesPerSide();
    const CenteredBox& bounds = terrain->GetBounds();
    const float middle = bounds.centre.y, range = bounds.half.y;
    // The height limits come from the terrain's bounds: a centre of 20 and a half height of 15
    // give 5 to 35.
    HeightfieldTerrainShape* field =
        HeightfieldTerrainShape::Create(samples, samples, terrain->GetHeights(), 1.0f, middle - range, middle + range);
    if (!field)
        return nullptr;
    const float cell = terrain->GetCellSize();
    // Grid steps become world units along X and Z only; Y keeps a scale of 1 because the heights
    // are passed in unscaled.
    field->setLocalScaling(btVector3(cell, 1.0f, cell));
    return new PhysicsShape(field);
}

Matrix PhysicsShape::TerrainBodyTransform(const GeoTerrain& terrain)
{
    // The shape is centred on its grid and its middle height; standing the body there makes collision
    // meet GetHeight everywhere.
    const float half = 0.5f * terrain.GetCellsPerSide() * terrain.GetCellSize();
    const Vector3& origin = terrain.GetOrigin();
    Matrix at;
    at.InitTranslation(origin.x + half, terrain.GetBounds().centre.y, origin.z + half);
    return at;
}

PhysicsShape* PhysicsShape::CreateMaskStatic(ProceduralForest* forest)
{
    if (!forest)
        return nullptr;
    const int cells = forest->GetCellsPerSide();
    // The forest is passed along with its two callbacks and stays the caller's: deleting the
    // handle deletes the grid alone.
    btMaskStaticShape* grid =
        btMaskStaticShape::Create(cells, cells, ToBullet(forest->GetPhysicsBoxCenter()),
                                  ToBullet(forest->GetPhysicsBoxHalfSize()), forest,
                                  &ProceduralForest::ForestTreeHeightRange, &ProceduralForest::ForestTreeShape);
    if (!grid)
        return nullptr;
    const float cell = forest->GetCellSize();
    grid->setLocalScaling(btVector3(cell, 1.0f, cell));
    return new PhysicsShape(grid);
}
