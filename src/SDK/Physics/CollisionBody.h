#pragma once
// CollisionBody: the face of a physics body that the contact manager talks to. It keeps the list of bodies it
// touches now, forwards contact begin/continue/end to its listener, and answers the type queries through
// its owner's CollisionObject (null without owner). A body without listener keeps an empty touching list.
#include "SDK/DataStructures/Array.h"

#include <cstdint>

class BooleanDamage;
class CollisionBody;
class CollisionListener;
class CollisionObject;
class EnvObject;
class GameObject;
class GeoTerrain;
class PhysicsBody;
class PhysicsCollisionInfo;
class ProceduralForest;
class Water;

// What a body is, for the record's byte form.
enum CollisionBodyKind : uint8_t
{
    COLLISION_BODY_OTHER = 0,
    COLLISION_BODY_GAME_OBJECT = 1,
    COLLISION_BODY_TERRAIN = 2,
    COLLISION_BODY_ENV_OBJECT = 3,
    COLLISION_BODY_BOOLEAN_DAMAGE = 4,
    COLLISION_BODY_FOREST = 5,
    COLLISION_BODY_GROUND_PLANE = 6,
};
constexpr int kCollisionBodyKindCount = 7;

// Per-pair filter read only by the world's optional overlap filter.
class CollisionPairFilter
{
public:
    virtual ~CollisionPairFilter() = default;
    virtual bool Accept(CollisionBody* self, CollisionBody* other) = 0;
};

class CollisionBody
{
public:
    CollisionBody() = default;
    virtual ~CollisionBody() = default;
    CollisionBody(const CollisionBody&) = delete;
    CollisionBody& operator=(const CollisionBody&) = delete;

    virtual GameObject* AsGameObject();
    virtual EnvObject* AsEnvObject();
    virtual BooleanDamage* AsBooleanDamage();
    virtual ProceduralForest* AsProceduralForest();
    virtual GeoTerrain* AsGeoTerrain();
    virtual Water* AsWater();
    virtual void ClearTouching() { m_touching.Clear(); }
    virtual bool IsTouching(CollisionBody* body) const { return m_touching.Contains(body); }
    // Appends even when present.
    virtual void AddTouching(CollisionBody* body) { m_touching.Add(body); }
    virtual PhysicsBody* GetPhysicsBody() { return nullptr; }
    // Game object, environment object, boolean damage, forest, then the current game mode's ground plane
    // and terrain bodies; other.
    virtual CollisionBodyKind GetKind();

    // Contact calls of the contact manager; the record's body B is the other body. Nothing without listener.
    void OnContactBegin(PhysicsCollisionInfo& info);
    void OnContactContinue(PhysicsCollisionInfo& info);
    void OnContactEnd(PhysicsCollisionInfo& info);

    void SetCollisionListener(CollisionListener* listener) { m_listener = listener; }
    CollisionListener* GetCollisionListener() const { return m_listener; }
    void SetCollisionObject(CollisionObject* owner) { m_owner = owner; }
    CollisionObject* GetCollisionObject() const { return m_owner; }
    void SetPairFilter(CollisionPairFilter* filter) { m_pairFilter = filter; }
    CollisionPairFilter* GetPairFilter() const { return m_pairFilter; }
    const Array<CollisionBody*>& GetTouching() const { return m_touching; }

protected:
    CollisionPairFilter* m_pairFilter = nullptr;
    Array<CollisionBody*> m_touching;
    CollisionListener* m_listener = nullptr;
    CollisionObject* m_owner = nullptr;
};
