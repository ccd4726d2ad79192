/*
 * Contact handling between one convex shape and one mask-static grid, in either body order.
 * RegisterMaskStaticCollision fills a dispatcher's tables with two create functions, and the one
 * Bullet picks for a pair builds the algorithm in the dispatcher's memory. Each processCollision
 * then sends the grid's triangles near the convex shape to the triangle callback, whose manifold
 * is the one that the result object fills and getAllContactManifolds reports.
 */
#include "SDK/Physics/MaskStaticCollisionAlgorithm.h"

#include "SDK/Physics/btMaskStaticShape.h"

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <new>

MaskStaticConvexCollisionAlgorithm::MaskStaticConvexCollisionAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                                                                       const btCollisionObjectWrapper* body0Wrap,
                                                                       const btCollisionObjectWrapper* body1Wrap,
                                                                       bool isSwapped)
    : btActivatingCollisionAlgorithm(ci, body0Wrap, body1Wrap),
      m_triangleCallback(ci.m_dispatcher1, body0Wrap, body1Wrap, isSwapped), m_isSwapped(isSwapped)
{
}

void MaskStaticConvexCollisionAlgorithm::processCollision(const btCollisionObjectWrapper* body0Wrap,
                                                          const btCollisionObjectWrapper* body1Wrap,
                                                          const btDispatcherInfo& dispatchInfo,
                                                          btManifoldResult* resultOut)
{
    // Swapped means that body 0 is the grid. The rest of the pass works on these two names and no
    // longer depends on the order.
    const btCollisionObjectWrapper* convexWrap = m_isSwapped ? body1Wrap : body0Wrap;
    const btCollisionObjectWrapper* gridWrap = m_isSwapped ? body0Wrap : body1Wrap;
    // The concave test guards the unchecked cast below. A pair that fails either test leaves its
    // manifold untouched.
    if (!gridWrap->getCollisionShape()->isConcave() || !convexWrap->getCollisionShape()->isConvex())
        return;
    const auto* grid = static_cast<const btConcaveShape*>(gridWrap->getCollisionShape());

    // Contacts are added through the result object, so it needs the manifold before the first
    // triangle is delivered.
    resultOut->setPersistentManifold(m_triangleCallback.m_manifoldPtr);
    // This also computes the convex shape's box in the grid's space, widened by the grid's margin.
    // The box getters passed to processAllTriangles below are valid only after it.
    m_triangleCallback.setTimeStepAndCounters(grid->getMargin(), dispatchInfo, convexWrap, gridWrap, resultOut);
    m_triangleCallback.m_manifoldPtr->setBodies(convexWrap->getCollisionObject(), gridWrap->getCollisionObject());
    grid->processAllTriangles(&m_triangleCallback, m_triangleCallback.getAabbMin(), m_triangleCallback.getAabbMax());
    // Recomputes the kept points from the bodies' current transforms and drops those that have
    // drifted apart.
    resultOut->refreshContactPoints();
    // The wrappers belong to the caller and may be gone after this call, so the callback must not
    // keep pointers to them.
    m_triangleCallback.clearWrapperData();
}

btScalar MaskStaticConvexCollisionAlgorithm::calculateTimeOfImpact(btCollisionObject*, btCollisionObject*,
                                                                   const btDispatcherInfo&, btManifoldResult*)
{
    return btScalar(1);
}

void MaskStaticConvexCollisionAlgorithm::getAllContactManifolds(btManifoldArray& manifoldArray)
{
    if (m_triangleCallback.m_manifoldPtr)
        manifoldArray.push_back(m_triangleCallback.m_manifoldPtr);
}

btCollisionAlgorithm* MaskStaticConvexCollisionAlgorithm::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0Wrap,
    const btCollisionObjectWrapper* body1Wrap)
{
    // The dispatcher owns this block: Bullet runs the destructor and hands the memory back to it,
    // so the algorithm is never freed with a plain delete.
    void* mem = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(MaskStaticConvexCollisionAlgorithm));
    // Bullet's m_swapped flag tells the create function which of the two bodies is the concave one.
    return new (mem) MaskStaticConvexCollisionAlgorithm(ci, body0Wrap, body1Wrap, m_swapped);
}

void RegisterMaskStaticCollision(btCollisionDispatcher* dispatcher)
{
    // Shared by every dispatcher; Bullet keeps pointers to them for the dispatcher's life.
    static MaskStaticConvexCollisionAlgorithm::CreateFunc convexFirst;
    static MaskStaticConvexCollisionAlgorithm::CreateFunc gridFirst;
    gridFirst.m_swapped = true;
    // Bullet numbers its convex types below this marker, so pairs of the grid with concave or
    // compound types keep the dispatcher's own entries.
    for (int type = 0; type < CONCAVE_SHAPES_START_HERE; ++type)
    {
        dispatcher->registerCollisionCreateFunc(type, MASKSTATIC_SHAPE_PROXYTYPE, &convexFirst);
        dispatcher->registerCollisionCreateFunc(MASKSTATIC_SHAPE_PROXYTYPE, type, &gridFirst);
        dispatcher->registerClosestPointsCreateFunc(type, MASKSTATIC_SHAPE_PROXYTYPE, &convexFirst);
        dispatcher->registerClosestPointsCreateFunc(MASKSTATIC_SHAPE_PROXYTYPE, type, &gridFirst);
    }
}
