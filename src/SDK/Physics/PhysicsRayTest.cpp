#include "SDK/Physics/PhysicsRayTest.h"

#include "SDK/Physics/HeightfieldTerrainShape.h"
#include "SDK/Physics/btMaskStaticShape.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>

#include <utility>
#include <vector>

BridgeTriangleRaycastCallback::BridgeTriangleRaycastCallback(const btVector3& localFrom, const btVector3& localTo,
                                                             btCollisionWorld::RayResultCallback* resultCallback,
                                                             const btCollisionObject* collisionObject,
                                                             const btTransform& worldTransform)
    : btTriangleRaycastCallback(localFrom, localTo, resultCallback->m_flags), m_resultCallback(resultCallback),
      m_collisionObject(collisionObject), m_worldTransform(worldTransform)
{
    // Only hits closer than what the callback already holds are of interest.
    m_hitFraction = resultCallback->m_closestHitFraction;
}

btScalar BridgeTriangleRaycastCallback::reportHit(const btVector3& hitNormalLocal, btScalar hitFraction, int partId,
                                                  int triangleIndex)
{
    btCollisionWorld::LocalShapeInfo shapeInfo;
    shapeInfo.m_shapePart = partId;
    shapeInfo.m_triangleIndex = triangleIndex;
    const btVector3 hitNormalWorld = m_worldTransform.getBasis() * hitNormalLocal;
    btCollisionWorld::LocalRayResult rayResult(m_collisionObject, &shapeInfo, hitNormalWorld, hitFraction);
    return m_resultCallback->addSingleResult(rayResult, true);
}

MaskStaticBridgeTriangleRaycastCallback::MaskStaticBridgeTriangleRaycastCallback(
    const btVector3& localFrom, const btVector3& localTo, btCollisionWorld::RayResultCallback* resultCallback,
    const btCollisionObject* collisionObject, const btMaskStaticShape* shape, const btTransform& worldTransform)
    : BridgeTriangleRaycastCallback(localFrom, localTo, resultCallback, collisionObject, worldTransform),
      m_shape(shape)
{
}

btScalar MaskStaticBridgeTriangleRaycastCallback::reportHit(const btVector3& hitNormalLocal, btScalar hitFraction,
                                                            int partId, int triangleIndex)
{
    m_shape->NoteRayHit(hitFraction);
    return BridgeTriangleRaycastCallback::reportHit(hitNormalLocal, hitFraction, partId, triangleIndex);
}

void PhysicsRayTestSingle(const btTransform& rayFromTrans, const btTransform& rayToTrans,
                          const btCollisionObject* collisionObject,
                          btCollisionWorld::RayResultCallback& resultCallback)
{
    const btCollisionShape* shape = collisionObject->getCollisionShape();
    const btTransform& worldTransform = collisionObject->getWorldTransform();
    const int type = shape->getShapeType();

    if (type == TERRAIN_SHAPE_PROXYTYPE || type == MASKSTATIC_SHAPE_PROXYTYPE)
    {
        const btTransform worldToLocal = worldTransform.inverse();
        const btVector3 localFrom = worldToLocal * rayFromTrans.getOrigin();
        const btVector3 localTo = worldToLocal * rayToTrans.getOrigin();
        btVector3 boxMin = localFrom;
        btVector3 boxMax = localFrom;
        boxMin.setMin(localTo);
        boxMax.setMax(localTo);

        if (const auto* ground = dynamic_cast<const HeightfieldTerrainShape*>(shape))
        {
            BridgeTriangleRaycastCallback bridge(localFrom, localTo, &resultCallback, collisionObject,
                                                 worldTransform);
            ground->ProcessRaycastStrikable(&bridge, localFrom, localTo, boxMin, boxMax);
            return;
        }
        if (const auto* grid = dynamic_cast<const btMaskStaticShape*>(shape))
        {
            MaskStaticBridgeTriangleRaycastCallback bridge(localFrom, localTo, &resultCallback, collisionObject,
                                                           grid, worldTransform);
            grid->ProcessRaycast(&bridge, localFrom, localTo, boxMin, boxMax);
            return;
        }
    }
    btCollisionWorld::rayTestSingle(rayFromTrans, rayToTrans, const_cast<btCollisionObject*>(collisionObject), shape,
                                    worldTransform, resultCallback);
}

namespace
{
// How far a ray hit on a convex leaf may lie outside the leaf's box: the library's convex cast stops within
// 0.01 of the surface; kept well above that and the rounding of the boxes' corners.
constexpr btScalar kLeafBoxSlack = btScalar(0.05);
// Rays that gather more objects than this are tested nearest box first.
constexpr size_t kOrderedFrom = 3;

// The box round every leaf of the shape at its current placement (a compound's own cached box can lag behind
// a nested compound whose children moved). False for shapes that are neither compounds nor convex: their
// hits are not bounded here.
bool LeafBounds(const btCollisionShape* shape, const btTransform& at, btVector3& lo, btVector3& hi, bool& any)
{
    if (shape->isCompound())
    {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            if (!LeafBounds(compound->getChildShape(i), at * compound->getChildTransform(i), lo, hi, any))
                return false;
        return true;
    }
    if (!shape->isConvex())
        return false;
    btVector3 leafLo, leafHi;
    shape->getAabb(at, leafLo, leafHi);
    if (!any)
    {
        lo = leafLo;
        hi = leafHi;
        any = true;
    }
    else
    {
        lo.setMin(leafLo);
        hi.setMax(leafHi);
    }
    return true;
}

// The broadphase's ray walk gathers every proxy whose box the ray meets; they are tested nearest first, until a
// hit at fraction 0 ends the search.
struct PhysicsSingleRayCallback : public btBroadphaseRayCallback
{
    struct Candidate
    {
        const btBroadphaseProxy* proxy;
        btScalar enter; // along the ray, into the proxy's box
    };

    btVector3 m_rayFromWorld;
    btVector3 m_rayToWorld;
    btTransform m_rayFromTrans;
    btTransform m_rayToTrans;
    btCollisionWorld::RayResultCallback& m_resultCallback;
    btVector3 m_unitDirection; // unit length whenever m_lambda_max (then the ray's length) is above epsilon

    PhysicsSingleRayCallback(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb,
                             std::vector<Candidate>& candidates)
        : m_rayFromWorld(from), m_rayToWorld(to), m_resultCallback(cb), m_candidates(candidates)
    {
        m_rayFromTrans.setIdentity();
        m_rayFromTrans.setOrigin(from);
        m_rayToTrans.setIdentity();
        m_rayToTrans.setOrigin(to);

        btVector3 rayDir = to - from;
        if (rayDir.length2() > SIMD_EPSILON * SIMD_EPSILON)
            rayDir.normalize();
        for (int i = 0; i < 3; ++i)
        {
            m_rayDirectionInverse[i] = rayDir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / rayDir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        m_lambda_max = rayDir.dot(to - from);
        m_unitDirection = rayDir;
    }

    // The walk only gathers the objects the callback wants whose boxes the ray meets, each with the distance
    // along the ray at which it enters its broadphase box; Test then tries them.
    bool process(const btBroadphaseProxy* proxy) override
    {
        if (m_resultCallback.needsCollision(const_cast<btBroadphaseProxy*>(proxy)))
            m_candidates.push_back({proxy, EntryDistance(proxy->m_aabbMin, proxy->m_aabbMax)});
        return true;
    }

    // Nearest box first, so that the first blocker's hit lets EntersBeyondClosestHit leave out what lies behind
    // it; in the walk's order a long sight ray tested every tank along its line before the ground behind which
    // they stood. The closest hit is the same whatever the order, as each object gives only strictly closer
    // hits and one whose leaves all lie beyond the closest hit cannot; only two objects struck at exactly the
    // same fraction could swap. The sort keeps the walk's order among equal entries. A ray that gathers only a
    // few objects (a wheel's: the ground and a neighbour) keeps the walk's order: judging a neighbour's leaves
    // after the ground's hit costs more than the library's test of a ray that misses them.
    void Test()
    {
        // Insertion: a sight ray gathers some tens of objects, and nothing is allocated.
        for (size_t i = 1; m_candidates.size() > kOrderedFrom && i < m_candidates.size(); ++i)
        {
            const Candidate moving = m_candidates[i];
            size_t j = i;
            for (; j > 0 && moving.enter < m_candidates[j - 1].enter; --j)
                m_candidates[j] = m_candidates[j - 1];
            m_candidates[j] = moving;
        }
        for (const Candidate& candidate : m_candidates)
        {
            if (m_resultCallback.m_closestHitFraction == btScalar(0))
                return;
            const auto* object = static_cast<const btCollisionObject*>(candidate.proxy->m_clientObject);
            if (!EntersBeyondClosestHit(object))
                PhysicsRayTestSingle(m_rayFromTrans, m_rayToTrans, object, m_resultCallback);
        }
    }

    // Distance along the ray at which it enters the box, 0 when it starts inside; a ray that misses the box (the
    // walk's test is looser) enters at its end.
    btScalar EntryDistance(const btVector3& lo, const btVector3& hi) const
    {
        btScalar enter = 0;
        return EntersBox(lo, hi, enter) ? enter : m_lambda_max;
    }

    // Whether the ray meets the box (slabs) within its length, and where it enters it.
    bool EntersBox(const btVector3& lo, const btVector3& hi, btScalar& enter) const
    {
        enter = 0;
        btScalar leave = m_lambda_max;
        for (int k = 0; k < 3; ++k)
        {
            const btScalar o = m_rayFromWorld[k];
            const btScalar d = m_unitDirection[k];
            if (d == btScalar(0))
            {
                if (o < lo[k] || o > hi[k])
                    return false;
                continue;
            }
            btScalar t0 = (lo[k] - o) / d;
            btScalar t1 = (hi[k] - o) / d;
            if (t0 > t1)
                std::swap(t0, t1);
            enter = btMax(enter, t0);
            leave = btMin(leave, t1);
        }
        return enter <= leave;
    }

    std::vector<Candidate>& m_candidates;

    // Whether the ray meets every leaf of the object only beyond the closest hit so far: such an object cannot
    // give a closer hit (the library takes only strictly closer ones), so testing it changes nothing; every
    // other object's test stays as it was. Only compounds and convex shapes, whose
    // hits lie within their leaves' boxes, are judged; a hit on the ground or a mesh is never skipped.
    bool EntersBeyondClosestHit(const btCollisionObject* object) const
    {
        const btScalar closest = m_resultCallback.m_closestHitFraction;
        if (!(closest < btScalar(1)) || !(m_lambda_max > SIMD_EPSILON))
            return false;
        btVector3 lo, hi;
        bool any = false;
        if (!LeafBounds(object->getCollisionShape(), object->getWorldTransform(), lo, hi, any) || !any)
            return false;
        const btVector3 slack(kLeafBoxSlack, kLeafBoxSlack, kLeafBoxSlack);
        lo -= slack;
        hi += slack;
        // A ray that never meets the leaves' box is left to the test as before.
        btScalar enter = 0;
        if (!EntersBox(lo, hi, enter))
            return false;
        return enter > closest * m_lambda_max * btScalar(1.0001) + kLeafBoxSlack;
    }
};
} // namespace

void PhysicsRayTest(const btCollisionWorld* world, const btVector3& rayFromWorld, const btVector3& rayToWorld,
                    btCollisionWorld::RayResultCallback& resultCallback)
{
    // The gathered objects' list is kept from ray to ray (the wheels alone cast hundreds a step); a ray cast from
    // inside another's tests (a callback's) gets a list of its own.
    static thread_local std::vector<PhysicsSingleRayCallback::Candidate> kept;
    static thread_local bool inUse = false;
    std::vector<PhysicsSingleRayCallback::Candidate> own;
    std::vector<PhysicsSingleRayCallback::Candidate>& candidates = inUse ? own : kept;
    const bool outer = !inUse;
    inUse = true;
    candidates.clear();
    PhysicsSingleRayCallback rayCallback(rayFromWorld, rayToWorld, resultCallback, candidates);
    const_cast<btCollisionWorld*>(world)->getBroadphase()->rayTest(rayFromWorld, rayToWorld, rayCallback);
    rayCallback.Test();
    if (outer)
        inUse = false;
}
