/*
 * Passes contact events to a listener through a touching list, and classifies a body from its
 * owner and the current game mode. Begin lists the other side's physics body, continue and end act
 * only on an entry found there, and end takes it out, so a pair's calls must arrive in that order.
 * Owner and listener are raw pointers that this code never deletes.
 */
#include "SDK/Physics/CollisionBody.h"

#include "SDK/GameMode/GameMode.h"
#include "SDK/Physics/CollisionListener.h"
#include "SDK/Physics/CollisionObject.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"

GameObject* CollisionBody::AsGameObject() { return m_owner ? m_owner->AsGameObject() : nullptr; }
EnvObject* CollisionBody::AsEnvObject() { return m_owner ? m_owner->AsEnvObject() : nullptr; }
BooleanDamage* CollisionBody::AsBooleanDamage() { return m_owner ? m_owner->AsBooleanDamage() : nullptr; }
ProceduralForest* CollisionBody::AsProceduralForest() { return m_owner ? m_owner->AsProceduralForest() : nullptr; }
GeoTerrain* CollisionBody::AsGeoTerrain() { return m_owner ? m_owner->AsGeoTerrain() : nullptr; }
Water* CollisionBody::AsWater() { return m_owner ? m_owner->AsWater() : nullptr; }

CollisionBodyKind CollisionBody::GetKind()
{
    if (AsGameObject())
        return COLLISION_BODY_GAME_OBJECT;
    if (AsEnvObject())
        return COLLISION_BODY_ENV_OBJECT;
    if (AsBooleanDamage())
        return COLLISION_BODY_BOOLEAN_DAMAGE;
    if (AsProceduralForest())
        return COLLISION_BODY_FOREST;
    GameMode* mode = GetCurrentGameMode();
    // The base class returns null from GetPhysicsBody, so a missing ground plane is ruled out
    // first; otherwise null would equal null and count as a match.
    if (mode && mode->GetGroundPlaneBody() && mode->GetGroundPlaneBody() == GetPhysicsBody())
        return COLLISION_BODY_GROUND_PLANE;
    if (mode && mode->GetTerrainBody() && mode->GetTerrainBody() == GetPhysicsBody())
        return COLLISION_BODY_TERRAIN;
    return COLLISION_BODY_OTHER;
}

namespace
{
// The entry kept in the touching list for the record's other body.
CollisionBody* OtherEntry(PhysicsCollisionInfo& info)
{
    CollisionBody* other = info.GetBodyB();
    return other ? other->GetPhysicsBody() : nullptr;
}
}

void CollisionBody::OnContactBegin(PhysicsCollisionInfo& info)
{
    if (!m_listener)
        return;
    CollisionBody* other = OtherEntry(info);
    if (IsTouching(other))
        return;
    // Listed before the call, so the listener already finds the pair touching.
    AddTouching(other);
    m_listener->OnCollisionBegin(info);
}

void CollisionBody::OnContactContinue(PhysicsCollisionInfo& info)
{
    if (m_listener && IsTouching(OtherEntry(info)))
        m_listener->OnCollisionContinue(info);
}

void CollisionBody::OnContactEnd(PhysicsCollisionInfo& info)
{
    if (!m_listener)
        return;
    CollisionBody* other = OtherEntry(info);
    if (!IsTouching(other))
        return;
    // The entry stays listed during this call, and is removed once because begin adds it only when
    // absent.
    m_listener->OnCollisionEnd(info);
    m_touching.RemoveAt(m_touching.IndexOf(other));
}
