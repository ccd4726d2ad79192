// Collision shapes: hull cleaning, the compound child-list invariant, caches, builders' sizes and refusals.
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelShapes.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/math/BoundingBox.h"

#include <BulletCollision/CollisionShapes/btConvexPolyhedron.h>
#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
// The cast is unchecked, so pass only handles whose shape is a convex hull.
btConvexHullShape* Hull(PhysicsShape& s)
{
    return static_cast<btConvexHullShape*>(s.GetShape());
}
}

// Largest x over the hull's own points.
float HullMaxX(const PhysicsShape& s)
{
    // The points are btVector3, four floats each, hence the step of 4 to reach the next x. A hull
    // without points returns the start value.
    float best = -1e30f;
    for (int i = 0; i < s.GetPointCount(); ++i)
        best = std::max(best, s.GetVertexBuffer()[4 * i]);
    return best;
}
float HullMinX(const PhysicsShape& s)
{
    // Starts above every coordinate used here, so the first point replaces it.
    float best = 1e30f;
    for (int i = 0; i < s.GetPointCount(); ++i)
        best = std::min(best, s.GetVertexBuffer()[4 * i]);
    return best;
}

TEST(PhysicsShapeHull, PointsCloserThanOneHundredthMergeIntoTheFirstKept)
{
    // The eight corners of a unit cube as packed x, y, z triples.
    const std::vector<float> cube = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1};
    struct Case
    {
        const char* what;
        float extraX; // a ninth point at (extraX, 1, 1), beyond the corner (1, 1, 1)
        int expectedPoints;
        float expectedMaxX;
    };
    // Both cases end with eight points, so the largest x is what tells them apart. At 1.005 the
    // extra point is under 0.01 from the corner and is dropped, leaving 1.0. At 1.011 it stays,
    // and the corner (1, 1, 1), now between (0, 1, 1) and (1.011, 1, 1), is no longer a hull
    // vertex.
    const Case cases[] = {
        {"0.005 from the corner: merged", 1.005f, 8, 1.0f},
        {"0.011 from the corner: kept (the corner now lies on an edge)", 1.011f, 8, 1.011f},
    };
    for (const Case& c : cases)
    {
        std::vector<float> points = cube;
        // The tenth point, (0.5, 0.5, 0.5), lies inside the cube and must not appear among the
        // hull's points.
        points.insert(points.end(), {c.extraX, 1, 1, 0.5f, 0.5f, 0.5f});
        std::unique_ptr<PhysicsShape> hull(
            PhysicsShape::CreateConvexHull(points.data(), int(points.size() / 3), 3 * sizeof(float)));
        ASSERT_NE(hull, nullptr) << c.what;
        EXPECT_EQ(hull->GetPointCount(), c.expectedPoints) << c.what;
        EXPECT_NEAR(HullMaxX(*hull), c.expectedMaxX, 1e-5f) << c.what;
        // The handle's points are the hull's own array; a clone copies them.
        EXPECT_EQ(hull->GetVertexBuffer(), &Hull(*hull)->getUnscaledPoints()[0].m_floats[0]) << c.what;
        std::unique_ptr<PhysicsShape> clone(hull->CloneConvexHull());
        ASSERT_NE(clone, nullptr) << c.what;
        EXPECT_EQ(clone->GetPointCount(), c.expectedPoints) << c.what;
        // Different addresses show that the clone has an array of its own and does not lean on the
        // source's lifetime.
        EXPECT_NE(clone->GetVertexBuffer(), hull->GetVertexBuffer());
    }
}

// A clone takes its source's faces instead of working them out again: they are the ones its own points give,
// face for face, and a clone of a clone has them too.
TEST(PhysicsShapeHull, ACloneHasTheFacesItsPointsGive)
{
    // Compares exactly, with no tolerance: the faces must be the same numbers, not merely close
    // ones.
    auto sameVector = [](const btVector3& a, const btVector3& b) {
        return a.x() == b.x() && a.y() == b.y() && a.z() == b.z();
    };
    // Walks both polyhedra in stored order, so equal faces in another order count as a difference.
    // Each size is asserted before its loop, which keeps the indexing of b in range. A failed
    // ASSERT here leaves only this lambda; the calling test goes on.
    auto expectSameFaces = [&](const btConvexPolyhedron& a, const btConvexPolyhedron& b, const char* what) {
        ASSERT_EQ(a.m_vertices.size(), b.m_vertices.size()) << what;
        for (int i = 0; i < a.m_vertices.size(); ++i)
            EXPECT_TRUE(sameVector(a.m_vertices[i], b.m_vertices[i])) << what << " vertex " << i;
        ASSERT_EQ(a.m_faces.size(), b.m_faces.size()) << what;
        for (int i = 0; i < a.m_faces.size(); ++i)
        {
            ASSERT_EQ(a.m_faces[i].m_indices.size(), b.m_faces[i].m_indices.size()) << what << " face " << i;
            for (int k = 0; k < a.m_faces[i].m_indices.size(); ++k)
                EXPECT_EQ(a.m_faces[i].m_indices[k], b.m_faces[i].m_indices[k]) << what << " face " << i;
            // Three components of the face's normal and then the plane's offset.
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(a.m_faces[i].m_plane[k], b.m_faces[i].m_plane[k]) << what << " face " << i;
        }
        ASSERT_EQ(a.m_uniqueEdges.size(), b.m_uniqueEdges.size()) << what;
        for (int i = 0; i < a.m_uniqueEdges.size(); ++i)
            EXPECT_TRUE(sameVector(a.m_uniqueEdges[i], b.m_uniqueEdges[i])) << what << " edge " << i;
        EXPECT_TRUE(sameVector(a.m_localCenter, b.m_localCenter)) << what;
        EXPECT_TRUE(sameVector(a.m_extents, b.m_extents)) << what;
        EXPECT_TRUE(sameVector(a.mC, b.mC)) << what;
        EXPECT_TRUE(sameVector(a.mE, b.mE)) << what;
        EXPECT_EQ(a.m_radius, b.m_radius) << what;
    };
    // Sixty scattered points from remainders, the same on every run. For i = 1 the remainders are
    // 14, 11 and 10, giving about (0.42, 0.99, 0.1).
    std::vector<float> cloud;
    for (int i = 0; i < 60; ++i)
        cloud.insert(cloud.end(), {float((i * 37) % 23) * 0.13f - 1.4f, float((i * 11) % 17) * 0.09f,
                                   float((i * 29) % 19) * 0.21f - 2.0f});
    // The flat set has all its points at y = 0, so it covers a hull without volume beside two
    // solid ones.
    const std::vector<std::pair<const char*, std::vector<float>>> sets = {
        {"cube", {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1}},
        {"cloud", cloud},
        {"flat", {2, 0, 0, 3, 0, 0, 3, 0, 1, 2, 0, 1}},
    };
    for (const auto& [what, points] : sets)
    {
        std::unique_ptr<PhysicsShape> hull(
            PhysicsShape::CreateConvexHull(points.data(), int(points.size() / 3), 3 * sizeof(float)));
        ASSERT_NE(hull, nullptr) << what;
        std::unique_ptr<PhysicsShape> clone(hull->CloneConvexHull());
        ASSERT_NE(clone, nullptr) << what;
        // Cloned from the clone, so faces that were taken over once must be passed on again.
        std::unique_ptr<PhysicsShape> second(clone->CloneConvexHull());
        ASSERT_NE(second, nullptr) << what;
        // The reference hull is built from the clone's stored points, not from the input, so it
        // sees the same points in the same order. The stride is that of btVector3, not three
        // packed floats.
        btConvexHullShape fresh(clone->GetVertexBuffer(), clone->GetPointCount(), sizeof(btVector3));
        const bool made = fresh.initializePolyhedralFeatures(0);
        const btConvexPolyhedron* own = Hull(*hull)->getConvexPolyhedron();
        // The library may decline to make faces for a set. The wrapper's hull must then have none
        // either, and the clone must not invent them; there is nothing further to compare.
        ASSERT_EQ(own != nullptr, made) << what;
        if (!own)
        {
            EXPECT_EQ(Hull(*clone)->getConvexPolyhedron(), nullptr) << what;
            continue;
        }
        ASSERT_NE(Hull(*clone)->getConvexPolyhedron(), nullptr) << what;
        ASSERT_NE(Hull(*second)->getConvexPolyhedron(), nullptr) << what;
        // The clone must hold its own polyhedron, not share the source's pointer.
        EXPECT_NE(Hull(*clone)->getConvexPolyhedron(), own) << what;
        expectSameFaces(*fresh.getConvexPolyhedron(), *Hull(*clone)->getConvexPolyhedron(), what);
        expectSameFaces(*fresh.getConvexPolyhedron(), *Hull(*second)->getConvexPolyhedron(), what);
    }
}

TEST(PhysicsShapeHull, FlatAndTinySetsStillGiveAHullAroundTheirPoints)
{
    // One point, two points 0.005 apart (closer than the merging distance), a segment and a flat
    // square; all start at x = 2.
    const std::vector<std::vector<float>> sets = {
        {2, 0, 0},
        {2, 0, 0, 2.005f, 0, 0},
        {2, 0, 0, 3, 0, 0},
        {2, 0, 0, 3, 0, 0, 3, 0, 1, 2, 0, 1},
    };
    for (const auto& set : sets)
    {
        // The stride of 12 bytes is three packed floats.
        std::unique_ptr<PhysicsShape> hull(PhysicsShape::CreateConvexHull(set.data(), int(set.size() / 3), 12));
        ASSERT_NE(hull, nullptr);
        ASSERT_GT(hull->GetPointCount(), 0) << set.size() / 3;
        EXPECT_LE(HullMinX(*hull), 2.0f + 1e-4f);
        // Index 3 is the second point's x; a single point has only index 0. For the close pair
        // that asks for a reach of 2.005 less the tolerance. Both bounds are one-sided: the hull
        // may be larger than its points but may not fall short of them.
        EXPECT_GE(HullMaxX(*hull), set[set.size() == 3 ? 0 : 3] - 1e-4f);
    }
    // Null points are refused with a null result, and so is cloning a shape that is not a hull.
    EXPECT_EQ(PhysicsShape::CreateConvexHull(nullptr, 3, 12), nullptr);
    std::unique_ptr<PhysicsShape> box(PhysicsShape::CreateBox(1, 1, 1));
    EXPECT_EQ(box->CloneConvexHull(), nullptr);
}

TEST(PhysicsShapeHull, ModelHullsTakeTheFilteredMeshesMovedByTheirTransforms)
{
    // Each box is 1 wide about its own origin, so moved to -5 it covers -5.5 to -4.5 and moved to
    // 5 it covers 4.5 to 5.5. Ignoring the transforms would put both at -0.5 to 0.5.
    ShapeMesh left = MakeBoxShape("hull_left", 1, 1, 1);
    left.transform.InitTranslation(-5, 0, 0);
    ShapeMesh right = MakeBoxShape("wheel_right", 1, 1, 1);
    right.transform.InitTranslation(5, 0, 0);
    std::unique_ptr<Model> model(CreateModelFromShapes({left, right}));
    ASSERT_NE(model, nullptr);
    struct Case
    {
        const char* filter;
        float minX, maxX;
    };
    // A null filter takes both meshes, and the hull then spans from -5.5 to 5.5; the other filters
    // each match the start of one mesh's name.
    for (const Case& c : {Case{nullptr, -5.5f, 5.5f}, Case{"hull", -5.5f, -4.5f}, Case{"wheel", 4.5f, 5.5f}})
    {
        std::unique_ptr<PhysicsShape> hull(PhysicsShape::CreateConvexHullFromModel(model.get(), c.filter));
        ASSERT_NE(hull, nullptr);
        EXPECT_NEAR(HullMinX(*hull), c.minX, 1e-4f) << (c.filter ? c.filter : "all");
        EXPECT_NEAR(HullMaxX(*hull), c.maxX, 1e-4f) << (c.filter ? c.filter : "all");
    }
    // An empty list yields no hull.
    EXPECT_EQ(PhysicsShape::CreateConvexHullFromMeshes(Array<Mesh*>()), nullptr);
}

TEST(PhysicsShapeCompound, RemovalMovesTheLastChildIntoTheGapOnBothSides)
{
    std::unique_ptr<PhysicsShape> compound(PhysicsShape::CreateCompound());
    // Kept as raw pointers because the children are handed to the compound; the test deletes a and
    // c itself and leaves b with the compound.
    PhysicsShape* a = PhysicsShape::CreateBox(1, 1, 1);
    PhysicsShape* b = PhysicsShape::CreateSphere(1);
    PhysicsShape* c = PhysicsShape::CreateCapsule(1, 2);
    for (PhysicsShape* child : {a, b, c})
        ASSERT_TRUE(compound->AddChild(child, Matrix()));
    // Removing index 0 of a, b, c moves c from index 2 to 0, while b stays at 1. The wrapper's
    // list, each child's stored index and the library's own list must agree afterwards, since an
    // index from one is used in the others.
    compound->RemoveChild(a);
    auto* library = static_cast<btCompoundShape*>(compound->GetShape());
    ASSERT_EQ(compound->GetChildren().Length(), 2);
    EXPECT_EQ(compound->GetChildren()[0], c);
    EXPECT_EQ(compound->GetChildren()[1], b);
    EXPECT_EQ(c->GetChildIndex(), 0);
    EXPECT_EQ(b->GetChildIndex(), 1);
    EXPECT_EQ(library->getChildShape(0), c->GetShape());
    EXPECT_EQ(library->getChildShape(1), b->GetShape());
    // Removal detaches the child without deleting it, so the caller has to delete it.
    EXPECT_EQ(a->GetParent(), nullptr);
    delete a;
    // A child's deletion leaves its parent; a child cannot join a second compound nor the compound itself.
    std::unique_ptr<PhysicsShape> other(PhysicsShape::CreateCompound());
    // Refused because b still has a parent; it stays where it is.
    EXPECT_FALSE(other->AddChild(b, Matrix()));
    EXPECT_FALSE(compound->AddChild(compound.get(), Matrix()));
    // Deleting c, at index 0, goes through the same gap filling: b moves from 1 to 0 in both
    // lists.
    delete c;
    EXPECT_EQ(compound->GetChildCount(), 1);
    EXPECT_EQ(b->GetChildIndex(), 0);
    EXPECT_EQ(library->getChildShape(0), b->GetShape());
    compound->RemoveChild(nullptr); // logged, nothing removed
    EXPECT_EQ(compound->GetChildCount(), 1);
}

TEST(PhysicsShapeCompound, AddingAChildRefreshesTheCachedBoxAndBadIndicesChangeNothing)
{
    // The offset box is itself a compound with one child, at index 0, so the box added below
    // becomes child 1.
    std::unique_ptr<PhysicsShape> compound(PhysicsShape::CreateOffsetBox(Vector3(1, 1, 1), Vector3(0, 0, 0)));
    // Asking for the bounds before adding the child means a stale cached box would show up in the
    // comparisons below.
    const float before = compound->GetLocalBounds().halfExtents.x;
    Matrix far;
    far.InitTranslation(10, 0, 0);
    compound->AddChild(PhysicsShape::CreateBox(1, 1, 1), far);
    const PhysicsShape::LocalBounds& after = compound->GetLocalBounds();
    // Two equal boxes 10 apart widen the span by 10, so the half extent grows by 5 and the centre
    // moves to x = 5.
    EXPECT_GT(after.halfExtents.x, before + 4.0f);
    EXPECT_NEAR(after.centre.x, 5.0f, 0.01f);
    EXPECT_GT(compound->GetBoundingSphere().radius, 5.0f);

    Matrix t;
    compound->GetChildTransform(1, t);
    // Element 12 of the matrix is the x translation.
    EXPECT_FLOAT_EQ(t.m[12], 10.0f);
    // Child indices are 0 and 1 here, so 2 is the first one past the end.
    for (int bad : {-1, 2, 99})
    {
        compound->UpdateChildTransform(bad, Matrix(), true);
        compound->GetChildTransform(bad, t);
        // t still held 10 from the last good read, so the zero shows that a bad index overwrites
        // the output rather than leaving old values in it.
        EXPECT_EQ(t.m[12], 0.0f);
    }
    // The real child kept its place through the three refused updates.
    compound->GetChildTransform(1, t);
    EXPECT_FLOAT_EQ(t.m[12], 10.0f);

    // About the principal axes the two equal children sit symmetrically.
    compound->CenterOnPrincipalAxes();
    Matrix t0, t1;
    compound->GetChildTransform(0, t0);
    compound->GetChildTransform(1, t1);
    // The centre of mass lies midway, 5 from each child. Only the distance is checked, because the
    // children's direction depends on how the principal axes are turned.
    EXPECT_NEAR(t0.GetTranslation().Length(), 5.0f, 0.01f);
    EXPECT_NEAR(t1.GetTranslation().Length(), 5.0f, 0.01f);

    compound->RemoveAllChildren();
    EXPECT_EQ(compound->GetChildCount(), 0);
    std::unique_ptr<PhysicsShape> sphere(PhysicsShape::CreateSphere(1));
    EXPECT_EQ(sphere->GetChildCount(), 0);
    std::unique_ptr<PhysicsShape> child(PhysicsShape::CreateSphere(1));
    // Only compounds take children. The refused child has no parent, so its unique_ptr remains the
    // sole owner.
    EXPECT_FALSE(sphere->AddChild(child.get(), Matrix()));
    EXPECT_EQ(child->GetParent(), nullptr);
}

TEST(PhysicsShapeBuilders, PrimitivesHaveTheSizesTheirArgumentsName)
{
    // The second vector comes back unchanged as the library's half extents.
    BoundingBox bounds(Vector3(0, 0, 0), Vector3(2, 4, 6));
    std::unique_ptr<PhysicsShape> box(PhysicsShape::CreateBoxFromBounds(bounds));
    const btVector3 h = static_cast<btBoxShape*>(box->GetShape())->getHalfExtentsWithMargin();
    EXPECT_FLOAT_EQ(h.x(), 2.0f);
    EXPECT_FLOAT_EQ(h.y(), 4.0f);
    EXPECT_FLOAT_EQ(h.z(), 6.0f);

    struct Case
    {
        const char* what;
        PhysicsShape* shape;
        btVector3 halfExtents;
    };
    // The second argument is the half length along the named axis and the first the radius: (1, 3)
    // along X gives (3, 1, 1). The table holds raw pointers; the loop below takes ownership of
    // each.
    const Case cases[] = {
        {"cylinder X", PhysicsShape::CreateCylinderX(1, 3), btVector3(3, 1, 1)},
        {"cylinder Y", PhysicsShape::CreateCylinderY(1, 3), btVector3(1, 3, 1)},
        {"cylinder Z", PhysicsShape::CreateCylinderZ(1, 3), btVector3(1, 1, 3)},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<PhysicsShape> s(c.shape);
        const btVector3 got = static_cast<btCylinderShape*>(s->GetShape())->getHalfExtentsWithMargin();
        EXPECT_TRUE(got.fuzzyZero() == false && (got - c.halfExtents).length() < 1e-5f) << c.what;
    }
    std::unique_ptr<PhysicsShape> plane(PhysicsShape::CreateStaticPlane(3));
    EXPECT_EQ(plane->GetShape()->getShapeType(), STATIC_PLANE_PROXYTYPE);
    // The argument becomes the plane's constant, its offset along the normal.
    EXPECT_FLOAT_EQ(static_cast<btStaticPlaneShape*>(plane->GetShape())->getPlaneConstant(), 3.0f);
}

TEST(PhysicsShapeBuilders, TriangleMeshesCountTrianglesAndRefuseOtherPrimitives)
{
    std::unique_ptr<Model> model(CreateModelFromShapes({MakeBoxShape("box", 1, 1, 1)}));
    Mesh& mesh = model->meshes[0];
    // Six faces of two triangles make 36 indices, hence the 12 triangles expected below.
    ASSERT_EQ(mesh.indexCount, 36u);
    std::unique_ptr<PhysicsShape> bvh(PhysicsShape::CreateFromMesh(&mesh));
    ASSERT_NE(bvh, nullptr);
    EXPECT_EQ(bvh->GetShape()->getShapeType(), TRIANGLE_MESH_SHAPE_PROXYTYPE);
    const btIndexedMesh& indexed = bvh->GetMeshInterface()->getIndexedMeshArray()[0];
    EXPECT_EQ(indexed.m_numTriangles, 12);
    // Three 16-bit indices per triangle take 6 bytes.
    EXPECT_EQ(indexed.m_triangleIndexStride, 6);
    EXPECT_EQ(indexed.m_indexType, PHY_SHORT);

    mesh.primitive = 5; // triangle strip
    EXPECT_EQ(PhysicsShape::CreateFromMesh(&mesh), nullptr);
    EXPECT_EQ(PhysicsShape::CreateFromMesh(nullptr), nullptr);

    // Transformed copies: the shape's box follows the matrix, the caller's vertices stay as they were.
    mesh.primitive = 4;
    // Saved so that the check below can tell whether the transform was written into the caller's
    // buffer.
    const float firstX = static_cast<float*>(mesh.vertices)[0];
    Matrix up;
    up.InitTranslation(0, 100, 0);
    // Vertices are 32 bytes apart. The box is centred on the origin, so lifting it by 100 puts the
    // shape's centre at y = 100.
    std::unique_ptr<PhysicsShape> moved(PhysicsShape::CreateFromIndexedVerticesTransformed(
        mesh.vertices, 32, mesh.indices, int(mesh.indexCount), int(mesh.vertexCount), up));
    ASSERT_NE(moved, nullptr);
    EXPECT_NEAR(moved->GetLocalBounds().centre.y, 100.0f, 0.1f);
    EXPECT_EQ(static_cast<float*>(mesh.vertices)[0], firstX);
    // Without a matrix the same buffers give a shape still centred on y = 0, which also shows that
    // the transformed build left them alone.
    std::unique_ptr<PhysicsShape> direct(PhysicsShape::CreateFromIndexedVertices(
        mesh.vertices, 32, mesh.indices, int(mesh.indexCount), int(mesh.vertexCount)));
    ASSERT_NE(direct, nullptr);
    EXPECT_NEAR(direct->GetLocalBounds().centre.y, 0.0f, 0.1f);
    // A stride of 8 bytes cannot hold a position of three floats, which needs 12, so no shape is
    // made.
    EXPECT_EQ(PhysicsShape::CreateFromIndexedVertices(mesh.vertices, 8, mesh.indices, 36, 24), nullptr);
    // Here the stride of 12 is large enough; it is the null vertex pointer that is refused.
    EXPECT_EQ(PhysicsShape::CreateTriangleMesh(nullptr, 12, mesh.indices, 12), nullptr);
}
