#pragma once
// The base of the engine's convex sweeps (a convex shape cast from one transform to another): Bullet's
// closest-hit sweep callback that never accepts the mask-static grid, so a sweep through a forest reports no
// tree while a ray along the same path does. Derived callbacks that refine needsCollision call this one.
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

class PhysicsClosestConvexResultCallback : public btCollisionWorld::ClosestConvexResultCallback
{
public:
    using btCollisionWorld::ClosestConvexResultCallback::ClosestConvexResultCallback;
    bool needsCollision(btBroadphaseProxy* proxy) const override;
};

// True when the proxy's object is a mask-static grid (sweeps skip it).
bool IsMaskStaticProxy(const btBroadphaseProxy* proxy);
