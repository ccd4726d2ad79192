#pragma once
// PhysicsRayTest: the world's ray test. It walks the broadphase as Bullet's own btCollisionWorld::rayTest does
// and hands each object that the callback accepts to PhysicsRayTestSingle, which sends the engine's two concave
// shapes to their own ray queries and everything else to btCollisionWorld::rayTestSingle:
// - HeightfieldTerrainShape: ProcessRaycastStrikable, so long rays visit only the quads near their line and any ray
//   only the quads it can strike;
// - btMaskStaticShape: ProcessRaycast, which also records the cell of the nearest hit (GetLastRayHitCell).
// Hits on both reach the callback with a world-space normal, the part and the triangle index (for the ground:
// the quad's x and z), starting from the callback's closest fraction so that only closer hits are reported.
// The physics world overrides btCollisionWorld::rayTest with this, so wheel rays take it too.
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

class btMaskStaticShape;

void PhysicsRayTest(const btCollisionWorld* world, const btVector3& rayFromWorld, const btVector3& rayToWorld,
                    btCollisionWorld::RayResultCallback& resultCallback);

// One object: the ray from rayFromTrans to rayToTrans (world) against the object at its world transform.
void PhysicsRayTestSingle(const btTransform& rayFromTrans, const btTransform& rayToTrans,
                          const btCollisionObject* collisionObject,
                          btCollisionWorld::RayResultCallback& resultCallback);

// Carries triangle hits of a concave shape's local ray to the user's ray callback: the normal is turned into
// world space by the object's rotation and the part and triangle index travel in the local shape info.
class BridgeTriangleRaycastCallback : public btTriangleRaycastCallback
{
public:
    BridgeTriangleRaycastCallback(const btVector3& localFrom, const btVector3& localTo,
                                  btCollisionWorld::RayResultCallback* resultCallback,
                                  const btCollisionObject* collisionObject, const btTransform& worldTransform);
    btScalar reportHit(const btVector3& hitNormalLocal, btScalar hitFraction, int partId,
                       int triangleIndex) override;

protected:
    btCollisionWorld::RayResultCallback* m_resultCallback;
    const btCollisionObject* m_collisionObject;
    btTransform m_worldTransform;
};

// The same for the mask-static grid, which also keeps the cell of the nearest hit.
class MaskStaticBridgeTriangleRaycastCallback : public BridgeTriangleRaycastCallback
{
public:
    MaskStaticBridgeTriangleRaycastCallback(const btVector3& localFrom, const btVector3& localTo,
                                            btCollisionWorld::RayResultCallback* resultCallback,
                                            const btCollisionObject* collisionObject,
                                            const btMaskStaticShape* shape, const btTransform& worldTransform);
    btScalar reportHit(const btVector3& hitNormalLocal, btScalar hitFraction, int partId,
                       int triangleIndex) override;

private:
    const btMaskStaticShape* m_shape;
};
