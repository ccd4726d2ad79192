// The mode's object and weapon lists, enabling and disabling objects, and the distance cache's view of them.
#include "SDK/GameObjects/GameObjectSighting.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/GameModeMessages.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/ObjectRecorder.h"
#include "SDK/GameObjects/Weapon/Weapon.h"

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
    // Also on destruction, so that no team keeps a member that is gone.
    if (m_teams)
        m_teams->RemoveObject(object);
    // Queued explosions never name an object that is gone.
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
    for (GameObject* other : m_allObjects)
        other->ForgetObject(object);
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
