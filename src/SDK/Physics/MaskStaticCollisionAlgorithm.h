#pragma once
// Convex shapes against the mask-static grid. Bullet 3.24 takes CUSTOM_CONCAVE_SHAPE_TYPE for its signed-
// distance-field shape (SDF_SHAPE_PROXYTYPE is the same number), and its convex-concave algorithm treats every
// shape of that type as one: a grid given to it would be read as a distance field. This algorithm is Bullet's
// convex-concave pairing without that branch: the grid delivers the triangles near the convex shape's box
// (btMaskStaticShape::processAllTriangles) to Bullet's own btConvexTriangleCallback, which runs the convex-
// triangle tests and fills the pair's manifold.
//
// Every dispatcher that may see a grid must have it registered (RegisterMaskStaticCollision) before the first
// collision pass; the physics world does this when it builds its dispatcher.
#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btConvexConcaveCollisionAlgorithm.h>

class btCollisionDispatcher;

ATTRIBUTE_ALIGNED16(class) MaskStaticConvexCollisionAlgorithm : public btActivatingCollisionAlgorithm
{
public:
    BT_DECLARE_ALIGNED_ALLOCATOR();

    MaskStaticConvexCollisionAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                                       const btCollisionObjectWrapper* body0Wrap,
                                       const btCollisionObjectWrapper* body1Wrap, bool isSwapped);

    void processCollision(const btCollisionObjectWrapper* body0Wrap, const btCollisionObjectWrapper* body1Wrap,
                          const btDispatcherInfo& dispatchInfo, btManifoldResult* resultOut) override;
    // Continuous collision stays off for the grid (motion threshold 0): no time of impact.
    btScalar calculateTimeOfImpact(btCollisionObject* body0, btCollisionObject* body1,
                                   const btDispatcherInfo& dispatchInfo, btManifoldResult* resultOut) override;
    void getAllContactManifolds(btManifoldArray& manifoldArray) override;

    struct CreateFunc : public btCollisionAlgorithmCreateFunc
    {
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                       const btCollisionObjectWrapper* body0Wrap,
                                                       const btCollisionObjectWrapper* body1Wrap) override;
    };

private:
    btConvexTriangleCallback m_triangleCallback;
    bool m_isSwapped;
};

// Registers the algorithm for every convex shape type against the grid (both orders), for contacts and for
// closest-point queries.
void RegisterMaskStaticCollision(btCollisionDispatcher* dispatcher);
