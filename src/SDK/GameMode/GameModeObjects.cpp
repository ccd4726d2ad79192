// The mode's object and weapon lists, enabling and disabling objects, and the distance cache's view of them.
#include "SDK/GameObjects/GameObjectSighting.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMode/GameModeMessages.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/ObjectRecorder.h"
#include "SDK/GameObjects/TunnelStaticObject.h"
#include "SDK/GameMap/Script/defs/TunnelStaticDef.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/Physics/CollisionBits.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/GameMap/Script/defs/ActorDef.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/GroundAssets/MapFactory.h"
#include "SDK/Network/IGameListener.h"
#include "SDK/math/Quaternion.h"
#include "SDK/math/FastMath.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"

#include <cmath>

namespace
{
template <typename M> void PostObjectMessage(MessageSystemManager& manager, GameObject* object)
{
    M* message = M::Create();
    message->object = object;
    message->SetManager(&manager);
    message->Send();
}
// Disables with the game listener detached for the call: the caller's own news replaces it.
void DisableUnreplicated(GameMode& mode, GameObject* object)
{
    IGameListener* listener = mode.GetGameListener();
    mode.SetGameListener(nullptr);
    // The engine's disabling only: a mode's rule for a disabled object ran (or not) in its own RemoveObject.
    mode.GameMode::DisableObject(object);
    mode.SetGameListener(listener);
}
} // namespace

void GameMode::AddObject(GameObject* object, bool /*flag*/)
{
    if (!object)
        return;
    Array<GameObject*>& list = object->IsEnvironmentObject() ? m_environmentObjects : m_allObjects;
    // Listed twice, the object would be deleted twice when the match is cleared.
    const bool present = list.Contains(object);
    KV_ASSERT_MSG(!present, object->IsEnvironmentObject() ? "Expression: !envObjects.Contains(object)"
                                                          : "Expression: !allObjects.Contains(object)");
    if (present)
        return;
    list.Add(object);
    EnableObject(object);
    // The tunnel pass walks these; the definition says what the object is, as the object may not be built.
    ObjectDef* def = object->GetDefinition();
    if (TunnelStaticObject* tunnel = def && RCast<TunnelStaticDef>(def) ? object->AsTunnelStatic() : nullptr)
        if (!m_tunnelStatics.Contains(tunnel))
            m_tunnelStatics.Add(tunnel);
    object->AlignToGround();
    UpdateObjectives();
}

void GameMode::RemoveObjectEntry(GameObject* object)
{
    m_allObjects.Remove(object);
    m_environmentObjects.Remove(object);
    m_activeObjects.Remove(object);
    m_respawnQueue.Remove(object);
    // By address: during destruction the object no longer answers as a tunnel.
    for (int i = m_tunnelStatics.Length() - 1; i >= 0; --i)
        if (static_cast<GameObject*>(m_tunnelStatics[i]) == object)
            m_tunnelStatics.RemoveAt(i);
    // Also on destruction, so that no team keeps a member that is gone, and the sighting watches no
    // object that is gone.
    if (m_teams)
        m_teams->RemoveObject(object);
    if (m_sighting)
        m_sighting->RemoveObject(object);
    m_messageSystem.RemoveListener(object);
    // A recorder never captures or restores an object that has left the match (or no longer exists).
    if (m_recorder)
        m_recorder->ForgetObject(object);
}

void GameMode::EnableObject(GameObject* object)
{
    if (!object)
        return;
    const bool wasEnabled = object->IsEnabled();
    object->SetEnabled(true);
    object->EnableWeapons();
    if (!object->IsEnvironmentObject() && !m_activeObjects.Contains(object))
        m_activeObjects.Add(object);
    if (object->SendsEnabledMessage())
        PostObjectMessage<Message_ObjectEnabled>(m_messageSystem, object);
    object->AddToPhysicsWorld(nullptr);
    if (!wasEnabled)
        m_messageSystem.AddListener(object);
}

void GameMode::DisableObject(GameObject* object)
{
    if (!object)
        return;
    PostObjectMessage<Message_ObjectDisabled>(m_messageSystem, object);
    m_messageSystem.RemoveListener(object);
    if (!object->IsEnabled() && !m_activeObjects.Contains(object))
        return;
    DebugLog("\nDISABLING OBJECT %p", static_cast<void*>(object));
    object->SetLightEnabled(false);
    object->SetEnabled(false);
    object->DisableWeapons();
    m_activeObjects.Remove(object);
    object->SetRespawnTimer(0.0f);
    // The HUD keeps reporting on the object the player drives, not on one it has left.
    GameObject* player = GetPlayerObject();
    if (m_hud && m_hud->GetOwner() == object && player && player != object)
        m_hud->SetOwner(player);
}

void GameMode::RemoveObject(GameObject* object)
{
    if (!object)
        return;
    if (object->GetState() != GAMEOBJECT_REMOVED)
        object->MarkRemoved();
    // Not replicated: the removal is the news, not the disabling.
    DisableUnreplicated(*this, object);
    DebugLog("\nCLEANING WEAPONS FOR %p", static_cast<void*>(object));
    // The object lets go of its weapons through the current mode, which need not be this one (two matches
    // side by side): this mode's list must not keep the weapons it is about to delete.
    for (Weapon* weapon : object->GetWeapons())
        RemoveWeapon(weapon);
    object->ClearWeapons();
    CancelRespawn(object);
    RemoveObjectEntry(object);
    // The definition no longer names it as its object: a saved state would otherwise write a removed one.
    ObjectDef* def = object->GetDefinition();
    if (def && def->GetObject() == object)
        def->ForgetObject();
    // Enabled objects heard the disabling message and forgot it then; the others are told here.
    for (GameObject* other : m_allObjects)
        if (!other->IsEnabled())
            other->ForgetObject(object);
    if (object == m_followedObject)
        SetFollowedObject(nullptr);
    if (GameActor* actor = object->GetActor())
    {
        actor->SetObject(nullptr);
        object->SetActor(nullptr);
        actor->SetAIAndController(nullptr, nullptr);
    }
}

void GameMode::GetStartTransform(GameObject* object, Vector3& position, Quaternion& orientation)
{
    if (ObjectDef* def = object ? object->GetDefinition() : nullptr)
    {
        position = def->pos;
        orientation.SetEuler(def->rot.y, def->rot.x, def->rot.z);
        return;
    }
    // The top 24 bits of the high word; the divisor is 2^23 - 1, so the angle spans a hair over a turn.
    const uint32_t u = GlobalRandom().NextU32() >> 8;
    const float angle = (float(u) / 8388607.0f - 1.0f) * MathPi;
    position = Vector3(std::sin(angle) * 10000.0f, 0.0f, std::cos(angle) * 10000.0f);
    Scene* scene = GetScene();
    if (GeoTerrain* terrain = scene ? scene->world.terrain : nullptr)
    {
        const float h = terrain->GetHeight(position.x, position.z);
        position.y = h >= 0.0f ? h : 0.0f;
    }
}

void GameMode::RespawnObject(GameObject* object, float delay, const Vector3* position, const Quaternion* orientation)
{
    if (!object)
        return;
    Vector3 start;
    Quaternion rotation = object->GetSpawnOrientation();
    if (position)
    {
        start = *position;
        if (orientation)
            rotation = *orientation;
    }
    else
        GetStartTransform(object, start, rotation);
    object->SetState(GAMEOBJECT_DESTROYED);
    Matrix transform;
    transform.SetRotationTranslation(rotation, start);
    object->SetTransform(transform);
    DisableUnreplicated(*this, object);
    if (delay > 0.0f)
    {
        if (!object->GetNoRespawn())
            ScheduleRespawn(object, delay);
        return;
    }
    CancelRespawn(object);
    EnableObject(object);
    object->Respawn();
    object->CountRespawn();
    if (m_gameListener)
        m_gameListener->OnObjectRespawned(object);
    UpdateObjectives();
}

void GameMode::ScheduleRespawn(GameObject* object, float delay)
{
    object->SetRespawnTimer(delay);
    if (!m_respawnQueue.Contains(object))
        m_respawnQueue.Add(object);
}

void GameMode::CancelRespawn(GameObject* object)
{
    m_respawnQueue.Remove(object);
    object->SetRespawnTimer(0.0f);
    object->SetPendingStartTransform(Matrix::Identity);
}

void GameMode::UpdateRespawns()
{
    // A copy: respawning objects leave the queue while it is walked.
    Array<GameObject*> due;
    for (GameObject* object : m_respawnQueue)
    {
        const float left = object->GetRespawnTimer() - FrameTime;
        object->SetRespawnTimer(left > 0.0f ? left : 0.0f);
        if (left <= 0.0f)
            due.Add(object);
    }
    if (IsNetworkClient())
        return; // the host respawns objects for its guests
    for (GameObject* object : due)
    {
        const Vector3 at = object->GetPosition();
        RespawnObject(object, 0.0f, &at, nullptr);
    }
}

void GameMode::RespawnAllActors(GameObject* object)
{
    if (object)
        return;
    for (int i = 0; i < m_actors.Length(); ++i)
        if (GameObject* own = m_actors[i]->GetObject())
            RespawnObject(own, 0.0f, nullptr, nullptr);
}

GameObject* GameMode::CreateObject(ObjectDef* definition, GameActor* actor)
{
    if (!definition)
        return nullptr;
    // A mode without a map (tests, tools) still spawns the definition's own object, without an actor.
    GameObject* object = m_mapFactory ? m_mapFactory->CreateGameObject(*definition) : definition->SpawnObject();
    if (!object)
        return nullptr;
    if (!m_mapFactory)
    {
        AddObject(object);
        return object;
    }
    const bool made = !actor;
    if (made)
        actor = m_mapFactory->CreateActor(*definition);
    if (!actor)
    {
        AddObject(object);
        return object;
    }
    actor->SetObject(object);
    if (!definition->wideName.empty())
        actor->SetName(definition->wideName.c_str());
    else
    {
        char16_t name[ACTOR_NAME_UNITS] = {};
        const char* text = definition->name ? definition->name : "";
        for (int i = 0; i < ACTOR_NAME_UNITS - 1 && text[i]; ++i)
            name[i] = char16_t(static_cast<unsigned char>(text[i]));
        actor->SetName(name);
    }
    if (actor->GetKind() == ACTOR_KIND_AI)
        m_mapFactory->SetupActor(actor, 0.4f);
    if (made)
        AddActor(actor);
    AddObject(object);
    return object;
}

GameActor* GameMode::CreateActorFor(GameObject* object, ObjectDef* definition)
{
    if (!object || !m_mapFactory)
        return nullptr;
    if (!definition)
        definition = object->GetDefinition();
    GameActor* actor = definition ? m_mapFactory->CreateActor(*definition) : m_mapFactory->CreateActorForObject(object);
    if (!actor)
        return nullptr;
    actor->SetObject(object);
    if (const char16_t* name = object->GetName())
        actor->SetName(name);
    if (actor->GetKind() == ACTOR_KIND_AI)
        m_mapFactory->SetupActor(actor, 0.4f);
    AddActor(actor);
    return actor;
}

void GameMode::AttachActor(GameActor* actor, GameObject* object)
{
    if (!actor)
        return;
    if (GameObject* old = actor->GetObject())
        old->SetActor(nullptr);
    if (!actor->GetAI())
    {
        actor->SetObject(object);
        return;
    }
    actor->SetAIAndController(nullptr, nullptr);
    actor->SetObject(object);
    if (actor->GetKind() == ACTOR_KIND_AI && m_mapFactory)
        m_mapFactory->SetupActor(actor, 0.4f);
}

void GameMode::SwitchPlayerTo(GameObject* object, bool keepCamera)
{
    if (!object)
        return;
    const Vector3 cameraFrom = m_camera ? m_camera->position : Vector3();
    GameActor* own = object->GetActor();
    if (own && own != m_playerActor && m_playerActor)
    {
        RemoveActor(own);
        object->SetActor(nullptr);
        delete own;
    }
    GameActor* actor = m_playerActor;
    if (actor)
    {
        if (GameObject* old = actor->GetObject(); old && old != object)
            old->SetActor(nullptr);
        actor->SetObject(object);
    }
    else
        actor = object->GetActor();
    SetPlayerActor(actor);
    if (m_camera)
        m_camera->SetTargetObject(GetPlayerObject());
    // The HUD reports on the object the player now drives (its life, the hits it takes, the map's centre).
    if (m_hud)
        m_hud->SetOwner(GetPlayerObject());
    if (!keepCamera && m_camera)
        m_camera->StartTransitionFrom(cameraFrom, nullptr);
}

void GameMode::SetObjectOptions(GameObject* object, int /*ignored*/, uint32_t bits)
{
    if (!object)
        return;
    if (GameActor* actor = object->GetActor())
        actor->SetOptions(bits);
    if (ObjectDef* def = object->GetDefinition())
        if (ActorDef* actorDef = def->AsActorDef())
            actorDef->options = bits;
    object->SetOptions(bits);
}

void GameMode::AddWeapon(Weapon* weapon)
{
    if (!weapon || m_weapons.Contains(weapon))
        return;
    if (weapon->listedIn && weapon->listedIn != this)
        weapon->listedIn->RemoveWeapon(weapon);
    m_weapons.Add(weapon);
    weapon->listedIn = this;
    weapon->OnAddedToGameMode();
}

void GameMode::RemoveWeapon(Weapon* weapon)
{
    if (!weapon || !m_weapons.Contains(weapon))
        return;
    m_weapons.Remove(weapon);
    if (weapon->listedIn == this)
        weapon->listedIn = nullptr;
    if (weapon->GetOwner())
    {
        // The weapon leaves its target's list too: the target must not keep a weapon that may be deleted.
        weapon->ClearTarget();
        weapon->ResetState();
    }
    weapon->OnRemovedFromGameMode();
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
            if (m_physicsWorld->RayTest(origin, object->GetPosition(), hit, kCollisionOpenGroundMask) && hit.GetPhysicsBodyB())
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
