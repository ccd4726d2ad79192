// The mode's object and weapon lists, enabling and disabling objects, and the distance cache's view of them.
#include "SDK/GameObjects/GameObjectSighting.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMode/GameModeMessages.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/ObjectRecorder.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/Physics/PhysicsWorld.h"

namespace
{
template <typename M> void PostObjectMessage(MessageSystemManager& manager, GameObject* object)
{
    M* message = M::Create();
    message->object = object;
    message->SetManager(&manager);
    message->Send();
}
} // namespace

void GameMode::AddObject(GameObject* object)
{
    if (!object || m_allObjects.Contains(object))
        return;
    m_allObjects.Add(object);
    m_messageSystem.AddListenerFor(object, MESSAGE_CATEGORY_GAMEMODE, Message_ObjectDisabled().GetMessageId());
}

void GameMode::RemoveObjectEntry(GameObject* object)
{
    m_allObjects.Remove(object);
    m_activeObjects.Remove(object);
    // Also on destruction, so that no team keeps a member that is gone, and the sighting watches no
    // object that is gone.
    if (m_teams)
        m_teams->RemoveObject(object);
    if (m_sighting)
        m_sighting->RemoveObject(object);
    m_messageSystem.RemoveListenerFor(object, MESSAGE_CATEGORY_GAMEMODE, Message_ObjectDisabled().GetMessageId());
    // A recorder never captures or restores an object that has left the match (or no longer exists).
    if (m_recorder)
        m_recorder->ForgetObject(object);
}

void GameMode::EnableObject(GameObject* object)
{
    if (!object)
        return;
    object->SetEnabled(true);
    if (!m_activeObjects.Contains(object))
        m_activeObjects.Add(object);
    if (object->SendsEnabledMessage())
        PostObjectMessage<Message_ObjectEnabled>(m_messageSystem, object);
}

void GameMode::DisableObject(GameObject* object)
{
    if (!object)
        return;
    PostObjectMessage<Message_ObjectDisabled>(m_messageSystem, object);
    m_activeObjects.Remove(object);
    object->SetEnabled(false);
}

void GameMode::RemoveObject(GameObject* object)
{
    if (!object)
        return;
    object->MarkRemoved();
    object->ClearWeapons();
    RemoveObjectEntry(object);
    // The definition no longer names it as its object: a saved state would otherwise write a removed one.
    ObjectDef* def = object->GetDefinition();
    if (def && def->GetObject() == object)
        def->ForgetObject();
    for (GameObject* other : m_allObjects)
        other->ForgetObject(object);
}

GameObject* GameMode::CreateObject(ObjectDef* def, GameActor* /*actor*/)
{
    GameObject* object = def ? def->SpawnObject() : nullptr;
    if (object)
        AddObject(object);
    return object;
}

void GameMode::AddWeapon(Weapon* weapon)
{
    if (weapon && !m_weapons.Contains(weapon))
        m_weapons.Add(weapon);
}

void GameMode::RemoveWeapon(Weapon* weapon)
{
    if (!weapon || !m_weapons.Contains(weapon))
        return;
    if (weapon->GetOwner())
        weapon->ClearTarget();
    m_weapons.Remove(weapon);
}

void GameMode::CollectObjectsInVolume(Array<GameObject*>& out, const Vector3& origin, const Vector3& direction,
                                      int team, float minCos, float range, int classId, bool lineOfSight,
                                      bool enemies)
{
    out.Clear();
    Array<float> distancesSq; // beside out, for the sorted insert
    for (GameObject* object : m_activeObjects)
    {
        if (!object->IsEnabledAndAlive() || !object->GetDefinition() || !object->IsDefKindOf(classId))
            continue;
        if (team != -1)
        {
            const int other = object->GetTeamId();
            if (!m_teams || !IsValidTeamId(team) || !IsValidTeamId(other))
                continue;
            if (m_teams->GetRelation(team, other) != (enemies ? TEAM_RELATION_ENEMY : TEAM_RELATION_ALLIED))
                continue;
        }
        const Vector3 d = object->GetPosition() - origin;
        const float distance = d.Length();
        if (distance > range)
            continue;
        // An object on the origin has no direction to test: it is inside every cone.
        if (distance > 0.0f && Vector3::Dot(d * (1.0f / distance), direction) < minCos)
            continue;
        if (lineOfSight && m_physicsWorld)
        {
            PhysicsCollisionInfo hit;
            if (m_physicsWorld->RayTest(origin, object->GetPosition(), hit, 0x1C0) && hit.GetPhysicsBodyB())
                continue;
        }
        const float distanceSq = distance * distance;
        int at = 0;
        while (at < distancesSq.Length() && distancesSq[at] <= distanceSq)
            ++at;
        out.Insert(at, object);
        distancesSq.Insert(at, distanceSq);
    }
}

int GameModeDistanceWorld::GetObjectId(const GameObject* object) const { return object->GetId(); }

Vector3 GameModeDistanceWorld::GetObjectPosition(const GameObject* object) const
{
    return const_cast<GameObject*>(object)->GetPosition();
}

uint8_t GameModeDistanceWorld::GetObjectTeam(const GameObject* object) const
{
    return const_cast<GameObject*>(object)->GetTeamId();
}

float GameModeDistanceWorld::GetObjectRadius(const GameObject* object) const
{
    return object->GetModel() ? const_cast<GameObject*>(object)->GetRadius() : 0.0f;
}

int GameModeDistanceWorld::GetObjectCount() const { return m_mode->GetObjects().Length(); }

GameObject* GameModeDistanceWorld::GetObjectAt(int index) const
{
    const Array<GameObject*>& objects = m_mode->GetObjects();
    return index >= 0 && index < objects.Length() ? objects[index] : nullptr;
}

GameObject* GameModeDistanceWorld::GetPlayerObject() const { return m_mode->GetPlayerObject(); }

Vector3 GameModeDistanceWorld::GetCameraPosition() const
{
    GameObjectView view;
    return GameObject::GetVisibilityView(view) ? view.cameraPosition : Vector3();
}
