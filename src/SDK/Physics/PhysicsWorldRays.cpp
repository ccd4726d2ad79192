// Ray tests and the overlap filter of PhysicsWorld.
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/Physics/PhysicsCompoundPart.h"
#include "SDK/Physics/PhysicsDynamicsWorld.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/Physics/btMaskStaticShape.h"

#include <BulletCollision/CollisionShapes/btCompoundShape.h>

pwSimpleRayResultCallBack::pwSimpleRayResultCallBack(const btVector3& from, const btVector3& to, uint16_t group,
                                                     uint16_t mask)
    : ClosestRayResultCallback(from, to), rayGroup(group), rayMask(mask)
{
    // The library's own filter fields get the same two values, so code that reads them through the
    // base class sees the group and mask that needsCollision works with.
    m_collisionFilterGroup = group;
    m_collisionFilterMask = mask;
}

// The cheap bit tests run first and AcceptBody last, since a derived class may run game code
// there. Both directions must agree: a ray of group 2 and mask 4 finds a proxy of group 4, yet
// skips it when the proxy's mask is 1, because 1 & 2 is 0.
bool pwSimpleRayResultCallBack::needsCollision(btBroadphaseProxy* proxy) const
{
    if ((proxy->m_collisionFilterGroup & rayMask) == 0 || (proxy->m_collisionFilterMask & rayGroup) == 0)
        return false;
    // An object with no PhysicsBody behind it is skipped, so AcceptBody never gets null and a
    // recorded hit has a body.
    PhysicsBody* body = PhysicsBodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return body && AcceptBody(body);
}

btScalar pwSimpleRayResultCallBack::addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace)
{
    // The comparison has to come before the base call, which overwrites m_closestHitFraction with
    // this result's fraction; afterwards it would hold for every result. With 0.6 as the closest
    // so far, a result at 0.4 replaces the part and triangle, and the base then stores 0.4.
    if (result.m_hitFraction <= m_closestHitFraction)
    {
        // A result without shape info writes -1, so the indices of a farther hit recorded earlier
        // do not stay attached to this nearer one.
        shapePart = result.m_localShapeInfo ? result.m_localShapeInfo->m_shapePart : -1;
        triangleIndex = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
    }
    return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
}


// Common path of the ray tests that fill a record: the callback decides which bodies count and
// keeps the closest hit, and this turns its state into the record. On a miss only the two ends and
// hasHit are set before the record is filled.
bool PhysicsWorld::RunRay(const Vector3& from, const Vector3& to, PhysicsCollisionInfo& out,
                          pwSimpleRayResultCallBack& callback, bool findPart)
{
    m_dynamicsWorld->rayTest(callback.m_rayFromWorld, callback.m_rayToWorld, callback);
    PhysicsRayHit hit;
    hit.from = from;
    hit.to = to;
    hit.hasHit = callback.hasHit();
    if (hit.hasHit)
    {
        PhysicsBody* body = PhysicsBodyOf(callback.m_collisionObject);
        hit.body = body;
        hit.point = FromBullet(callback.m_hitPointWorld);
        hit.normal = FromBullet(callback.m_hitNormalWorld);
        hit.shapePart = callback.shapePart;
        hit.triangleIndex = callback.triangleIndex;
        // A compound's hit names the child (or, inside nested compounds, the part) it struck.
        const btCollisionShape* shape = callback.m_collisionObject->getCollisionShape();
        if (findPart && shape && shape->isCompound())
            hit.hitShapeTag = const_cast<btCollisionShape*>(FindCompoundPartOnRay(
                callback.m_collisionObject, static_cast<const btCompoundShape*>(shape),
                callback.m_collisionObject->getWorldTransform(), callback.m_rayFromWorld, callback.m_rayToWorld));
    }
    out.SetFromRayResult(hit);
    // The cell is read back from the shape because the callback does not carry it. The shape
    // remembers just its latest ray query, so this must happen before another ray reaches the same
    // shape.
    if (hit.hasHit && callback.m_collisionObject->getCollisionShape()->getShapeType() == MASKSTATIC_SHAPE_PROXYTYPE)
        static_cast<const btMaskStaticShape*>(callback.m_collisionObject->getCollisionShape())
            ->GetLastRayHitCell(&out.cell.cellX, &out.cell.cellZ);
    return hit.hasHit;
}

bool PhysicsWorld::RayTest(const Vector3& from, const Vector3& to, PhysicsCollisionInfo& out, uint16_t mask)
{
    pwSimpleRayResultCallBack callback(ToBullet(from), ToBullet(to), kRayCollisionGroup, mask);
    return RunRay(from, to, out, callback);
}

bool PhysicsWorld::RayTestAccept(const Vector3& from, const Vector3& to, PhysicsCollisionInfo& out, uint16_t mask,
                                 uint16_t group, RayTestCollisionTestAcceptHandler* handler, bool findPart)
{
    // The callback borrows the handler for the length of this call; a null handler accepts every
    // body that passes the masks.
    pwAcceptHandlerRayResultCallBack callback(ToBullet(from), ToBullet(to), group, mask, handler);
    return RunRay(from, to, out, callback, findPart);
}

bool PhysicsWorld::RayTestIgnore(const Vector3& from, const Vector3& to, PhysicsCollisionInfo& out, uint16_t mask,
                                 uint16_t group, const Array<PhysicsBody*>* ignore)
{
    pwIgnoreListRayResultCallBack callback(ToBullet(from), ToBullet(to), group, mask, ignore);
    return RunRay(from, to, out, callback);
}

bool PhysicsWorld::RayTestHit(const Vector3& from, const Vector3& to, Vector3& hitPoint, Vector3& hitNormal,
                              uint16_t mask, uint16_t group)
{
    PhysicsCollisionInfo info;
    pwSimpleRayResultCallBack callback(ToBullet(from), ToBullet(to), group, mask);
    // The part search is switched off because only the point and normal are wanted. On false,
    // hitPoint and hitNormal keep what the caller had in them.
    if (!RunRay(from, to, info, callback, false) || !info.GetPhysicsBodyB())
        return false;
    hitPoint = info.pointB;
    hitNormal = info.normal;
    return true;
}

void PhysicsWorld::RayTestCallback(const Vector3& from, const Vector3& to, btCollisionWorld::RayResultCallback& callback)
{
    // The caller's callback does its own filtering and keeps its own result; no record is filled
    // and no grid cell is read back.
    m_dynamicsWorld->rayTest(ToBullet(from), ToBullet(to), callback);
}

// --- overlap filter --------------------------------------------------------------------------------------

namespace
{
class OverlapFilterCallback : public btOverlapFilterCallback
{
public:
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override
    {
        // Bullet asks an installed filter instead of making its own group and mask test, so that
        // test has to be repeated here or the masks would stop counting.
        if ((proxy0->m_collisionFilterGroup & proxy1->m_collisionFilterMask) == 0 ||
            (proxy1->m_collisionFilterGroup & proxy0->m_collisionFilterMask) == 0)
            return false;
        PhysicsBody* a = PhysicsBodyOf(static_cast<const btCollisionObject*>(proxy0->m_clientObject));
        PhysicsBody* b = PhysicsBodyOf(static_cast<const btCollisionObject*>(proxy1->m_clientObject));
        // While this filter is on, a pair passes only if both bodies carry a pair filter.
        if (!a || !b || !a->GetPairFilter() || !b->GetPairFilter())
            return false;
        // Each filter is asked with its own body first. A refusal by a's filter settles the pair
        // without asking b's.
        return a->GetPairFilter()->Accept(a, b) && b->GetPairFilter()->Accept(b, a);
    }
};
}

btOverlapFilterCallback* PhysicsWorld::GetOverlapFilter()
{
    // One stateless instance serves every world, and no world may delete it.
    static OverlapFilterCallback filter;
    return &filter;
}

void PhysicsWorld::SetOverlapFilterEnabled(bool enabled)
{
    // Null brings back the library's own mask test. The switch affects pairs tested from now on;
    // those already cached are left as they are.
    m_broadphase->getOverlappingPairCache()->setOverlapFilterCallback(enabled ? GetOverlapFilter() : nullptr);
}
