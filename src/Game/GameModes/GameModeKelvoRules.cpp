// The game layer's rules for objects in a match: kill states and removal, putting lost and stuck units back,
// sinking, respawning a tank as a fresh copy of its build, rebuilding the player's tank, and the player's
// switch between the tank, a boat and a plane.
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameMap/Script/defs/AirplaneDef.h"
#include "Game/GameMap/Script/defs/BoatDef.h"
#include "Game/GameMap/Script/defs/GroundVehicleDef.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameModes/KelvoCustomScoring.h"
#include "Game/GameObjects/GameAI/AutoAimer.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/GameObjects/Weapons/LiveProjectiles.h"
#include "Game/PlayerData/Achievements.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMode/DamageRecord.h"
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameNavigation/RespawnZones.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/HitInfo.h"
#include "SDK/GroundAssets/MapFactory.h"
#include "SDK/Graphics/DebugGraphicUtils.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Network/IGameListener.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"
#include "SDK/GameGeneric/Game.h"

#include <DetourNavMeshQuery.h>

namespace kelvorules_detail
{
// RequestReposition sets the cooldown to this value, and CanRequestReposition refuses while any of
// it is left.
constexpr float kRepositionCooldown = 300.0f; // seconds between two reposition requests
constexpr float kRepositionSearchRadius = 8.0f; // world units around the lost object
constexpr int kHitKindRule = 3;          // the hit kind of a state change made by the rules
constexpr uint8_t kHitScored = 1;        // the kill counts in the scores
constexpr int32_t kDamageTypeSinking = 9;
constexpr uint32_t kRespawnWaitElements = 512; // the HUD view shown while a respawn waits
constexpr int kActionLeaveZoom = 31;
constexpr int kThirdRespawnAchievement = 27;
constexpr float kPlaneHeight = 500.0f; // world units

// The navigation point nearest the world origin; false without a loaded navigation or a point.
bool NearestNavigationPointToOrigin(GameNavigation* navigation, Vector3& out)
{
    if (!navigation || !navigation->IsLoaded() || !navigation->GetQuery())
        return false;
    const float centre[3] = {0.0f, 0.0f, 0.0f};
    // Detour takes these as half sizes, so the search box reaches 100000 units each way from the
    // origin along x and z.
    const float extents[3] = {100000.0f, 0.0f, 100000.0f};
    dtPolyRef poly = 0;
    float nearest[3] = {0.0f, 0.0f, 0.0f};
    // findNearestPoly also reports success when its box touches no polygon and then leaves the
    // reference at 0, so both the status and the reference are tested.
    if (!dtStatusSucceed(navigation->GetQuery()->findNearestPoly(centre, extents, &navigation->GetFilter(), &poly,
                                                                 nearest)) ||
        !poly)
        return false;
    out = Vector3(nearest[0], nearest[1], nearest[2]);
    return true;
}

// The object takes the id; an id already marked as used is reported and still taken.
void TakeObjectId(GameObject* object, int id)
{
    if (object->GetId() == id)
        return;
    // The old id goes back to the pool before the new one is taken, so the object never holds two.
    FreeObjectId(object->GetId());
    // Read before the id is marked below; afterwards the answer would be yes for any id.
    const bool used = IsObjectIdUsed(id);
    KV_ASSERT_MSG(!used, "Expression: !IsIDUsed(_id)");
    MarkObjectIdUsed(id);
    object->SetId(id);
}

// The actor leaves what it drove and takes the object.
void Possess(GameActor* actor, GameObject* object)
{
    if (!actor || !object)
        return;
    // The old object's link is cut only when it differs from the new one; otherwise possessing the
    // same object again would strip it of its actor.
    if (GameObject* old = actor->GetObject(); old && old != object)
        old->SetActor(nullptr);
    actor->SetObject(object);
}
} // namespace kelvorules_detail

void GameModeKelvo::CreateScoring() { SetScoringManager(new KelvoCustomScoringManager(this)); }

// Kinds that are not listed count as every man for himself: last man standing (9) gives false, its
// team form (10) gives true.
bool GameModeKelvo::IsTeamMode()
{
    switch (m_matchKind)
    {
    case 4:  // team deathmatch
    case KELVO_KIND_KOH:
    case KELVO_KIND_CTB:
    case 7:  // capture the flag
    case 10: // team last man standing
        return true;
    default:
        return false;
    }
}

void GameModeKelvo::UnlockModeAchievement(int id) { UnlockAchievement(id); }

// Clears the raw pointers kept outside the object lists, and must run before an object is deleted.
// It does not take the object off those lists; that is RemoveObject's part. A new member or system
// that keeps an object pointer needs its own line here, or it is left pointing at freed memory.
void GameModeKelvo::ReleaseObjectEverywhere(GameObject* object)
{
    if (!object)
        return;
    if (m_camera)
        m_camera->OnObjectRemoved(object);
    if (m_hud)
        m_hud->OnObjectRemoved(object);
    AutoAimer::GetInstance()->OnObjectRemoved(object);
    ForgetObjectInProjectiles(object);
    ForgetObjectInMatchFrames(object);
    if (m_savedTank == object)
        m_savedTank = nullptr;
    if (m_currentVehicle == object)
        m_currentVehicle = nullptr;
    if (m_playerBoat == object)
        m_playerBoat = nullptr;
    if (m_playerPlane == object)
        m_playerPlane = nullptr;
    // A tank riding on the object (a script put it on a train's cart) stands on its own from here.
    for (GameObject* other : m_allObjects)
        if (TankObject* tank = other ? other->AsTank() : nullptr; tank && tank->attachTarget == object)
            tank->attachTarget = nullptr;
}

// Unlike the other deletions in this file it does not call RemoveObject, so the caller must
// already have taken the object off the mode's lists.
void GameModeKelvo::DeleteRemovedObject(GameObject* object)
{
    if (!object)
        return;
    ReleaseObjectEverywhere(object);
    delete object;
}

// Works in two passes: the first updates the objects and collects the removed ones, the second
// deletes them. Deleting inside the first loop would shift m_activeObjects under its index.
void GameModeKelvo::UpdateObjects()
{
    Array<GameObject*> finished;
    for (int i = 0; i < m_activeObjects.Length(); ++i)
    {
        GameObject* object = m_activeObjects[i];
        // The rules go first, so an object out of life without kind flag A can pass from alive to
        // wreck here, to removed below, and be deleted at the end of this same call.
        UpdateObjectState(object);
        object->Update();
        if (object->GetState() == GAMEOBJECT_WRECK)
            object->SetState(GAMEOBJECT_REMOVED);
        // The Contains test keeps an object that is listed twice from being deleted twice.
        if (object->GetState() == GAMEOBJECT_REMOVED && !finished.Contains(object))
            finished.Add(object);
    }
    for (int i = finished.Length() - 1; i >= 0; --i)
    {
        GameObject* object = finished[i];
        // The order matters: off the lists, then out of the other holders, then freed.
        RemoveObject(object);
        ReleaseObjectEverywhere(object);
        delete object;
    }
}

void GameModeKelvo::UpdateObjectState(GameObject* object)
{
    using namespace kelvorules_detail;
    // Clients don't decide kill states; their objects skip these rules.
    if (!object || IsNetworkClient())
        return;
    const int32_t state = object->GetState();
    HitInfo hit;
    hit.kind = kHitKindRule;
    // The last attacker is passed on, so the kill is put down to whoever is recorded on the
    // object, or to nobody after sinking.
    hit.attacker = object->GetAttacker();
    hit.flags = kHitScored;
    // With kind flag A an object stops at destroyed and stays there while the flag holds; without
    // it the object goes straight to wreck. The state was read once above, so one call makes at
    // most one step.
    if (state == GAMEOBJECT_ALIVE && object->GetLife() <= 0.0f)
        object->SetStateFromHit(object->IsKindFlagA() ? GAMEOBJECT_DESTROYED : GAMEOBJECT_WRECK, &hit);
    else if (state == GAMEOBJECT_DESTROYED && !object->IsKindFlagA())
        object->SetStateFromHit(GAMEOBJECT_WRECK, &hit);
}

void GameModeKelvo::UpdateGameRules()
{
    if (!m_incapacitatedRespawn || IsNetworkClient())
        return;
    for (int i = 0; i < m_allObjects.Length(); ++i)
    {
        GameObject* object = m_allObjects[i];
        // RepositionObject resets the off-map timer, which keeps the same object from being moved
        // again on the next pass.
        if (object->IsOffMapTooLong() && object->IsEnabledAndAlive())
            RepositionObject(object, nullptr);
    }
}

void GameModeKelvo::UpdateSinkingObjects()
{
    using namespace kelvorules_detail;
    for (int i = 0; i < m_allObjects.Length(); ++i)
    {
        GameObject* object = m_allObjects[i];
        if (!object->IsGroundUnit())
            continue;
        // Time below zero height must be unbroken, as one step above it resets the timer. With a
        // limit of 3 and a FrameTime of 0.5, the sixth step reaches 3.0 and is still spared; the
        // seventh, at 3.5, sinks the unit.
        object->SetSinkTimer(object->IsBelowZeroHeight() ? object->GetSinkTimer() + FrameTime : 0.0f);
        // Clients keep the timer running but leave the damage to the host.
        if (IsNetworkClient() || object->GetSinkTimer() <= object->GetValueB())
            continue;
        // Read before ApplyDamage, because the record sent to the listener needs the life that was
        // taken. The kill state itself follows later from UpdateObjectState.
        const float damage = object->GetLife();
        object->ApplyDamage(damage);
        // Without this, a unit that was shot earlier and then sank would still count for its last
        // attacker.
        object->SetAttacker(nullptr);
        object->SetAttackerMode(kDamageTypeSinking);
        if (m_gameListener)
        {
            DamageRecord record;
            record.amount = damage;
            record.kind = kDamageTypeSinking;
            m_gameListener->OnDamage(object, record);
        }
    }
}

// Picks the target in order: the given position, a spawn position near the object, and without a
// respawn map the navigation point nearest the origin, or the origin itself.
void GameModeKelvo::RepositionObject(GameObject* object, const Vector3* position)
{
    using namespace kelvorules_detail;
    if (!object)
        return;
    Vector3 target;
    if (position)
        target = *position;
    else if (m_respawnMap)
    {
        const Vector3 from = object->GetPosition();
        // When no free place is found the object stays where it is, but the timer reset, the
        // damage and the notice below still apply.
        if (!m_respawnMap->FindSpawnPosition(from, kRepositionSearchRadius, &target, true))
            target = from;
    }
    else if (!NearestNavigationPointToOrigin(m_navigation, target))
        target = Vector3();
    // A fresh transform takes only the target, so the object's former heading is not kept.
    Matrix transform;
    transform.SetTranslation(target);
    object->SetTransform(transform);
    object->ResetOffMapTimer();
    // Outside offline play a reposition costs half the maximum life: 500 for a unit with 1000. One
    // with 400 left can be killed by it.
    if (!IsOffline())
        object->ApplyDamage(object->GetMaxLife() * 0.5f);
    if (m_gameListener)
        m_gameListener->OnObjectRepositioned(object, target);
}

// A null object stands for the player's own.
void GameModeKelvo::RequestReposition(GameObject* object)
{
    using namespace kelvorules_detail;
    if (!object)
        object = GetPlayerObject();
    // Set before the checks, so a request turned down below, for a boat for example, starts the
    // wait as well.
    m_repositionCooldown = kRepositionCooldown;
    if (!object || !object->IsEnabledAndAlive())
        return;
    if (ObjectDef* def = object->GetDefinition(); def && RCast<BoatDef>(def))
        return;
    if (IsNetworkClient())
    {
        // A client only passes the request on and moves nothing itself.
        if (m_gameListener)
            m_gameListener->RequestReposition(object);
        return;
    }
    RepositionObject(object, nullptr);
}

bool GameModeKelvo::CanRequestReposition()
{
    if (m_matchKind == KELVO_KIND_CAMPAIGN || m_repositionCooldown > 0.0f)
        return false;
    if (GameObject* object = GetPlayerObject())
    {
        ObjectDef* def = object->GetDefinition();
        return def && RCast<TankDef>(def);
    }
    return true;
}

// With a delay this only starts the player's waiting view; with none, a tank that has its own
// stack is deleted and built anew from its definition. The passed pointer is then dead, so callers
// must not use the object after the call.
void GameModeKelvo::RespawnObject(GameObject* object, float delay, const Vector3* position,
                                  const Quaternion* orientation)
{
    using namespace kelvorules_detail;
    if (!object)
        return;
    GameMode::RespawnObject(object, delay, position, orientation);
    TankObject* tank = object->AsTank();
    ObjectDef* baseDef = object->GetDefinition();
    TankDef* def = baseDef ? RCast<TankDef>(baseDef) : nullptr;
    GameObject* current = object;
    if (delay <= 0.0f && tank && tank->ownStack && def)
    {
        // The build, id, flag and actor are all reached through the old tank, so they are saved
        // before it is deleted.
        StackCfg* copy = new StackCfg();
        copy->Assign(tank->ownStack);
        const int oldId = object->GetId();
        const uint8_t oldFlag = object->GetIdFlag();
        // The definition leaves the map's list while it is changed and returns once the new tank
        // exists.
        if (m_mapEditor)
            m_mapEditor->RemoveDef(def);
        // Read after the base class call, so a move made there decides where the new tank appears.
        def->pos = object->GetPosition();
        GameActor* actor = object->GetActor();
        RemoveObject(object);
        ReleaseObjectEverywhere(object);
        delete object;
        const auto [levelMin, levelMax] = m_setupSettings.GetSessionLevelRange();
        // A lower level of 0 or less means the session sets no range, and the build keeps its
        // levels.
        if (levelMin > 0)
            copy->ClampLevels(levelMin, levelMax);
        def->SetStack(copy);
        current = CreateObject(def, actor);
        // A mode without a map factory spawns the object bare: the actor still drives the new tank.
        if (current && actor && current->GetActor() != actor)
            AttachActor(actor, current);
        // The new tank takes over the old id, so the id still names the same player's tank; a
        // negative id is not carried over.
        if (current && current->GetId() != oldId && oldId >= 0)
            TakeObjectId(current, oldId);
        if (current)
            current->SetIdFlag(oldFlag);
        if (m_mapEditor)
            m_mapEditor->AddDef(def);
        // Freed only now, after CreateObject has built the tank from the definition.
        delete copy;
        if (current && actor && actor == m_playerActor)
        {
            if (IsNetworkClient())
            {
                // Tested before the increment: the first two rebuilds find 0 and 1, the third
                // finds 2 and unlocks, and later ones find 3 or more.
                if (m_playerRespawnCount == 2)
                    UnlockModeAchievement(kThirdRespawnAchievement);
                ++m_playerRespawnCount;
            }
            // The rebuilt tank is the one the camera and the HUD follow now.
            SetFollowedObject(current);
        }
    }
    // The rest concerns the player's own view. It also stops here when the rebuild produced no
    // object.
    if (!current || !m_playerActor || current->GetActor() != m_playerActor)
        return;
    TankHUD* hud = GetTankHud();
    if (delay > 0.0f)
    {
        if (hud)
        {
            // Paired with RestoreElements below: the call with a delay saves the view, and a later
            // one without delay brings it back.
            hud->SaveAndShowElements(kRespawnWaitElements);
            hud->respawnCountdown = delay;
            hud->respawnCountdownTotal = delay;
        }
        if (m_camera && m_camera->specialView)
        {
            GameAction leave(static_cast<GameActionId>(kActionLeaveZoom), 0);
            m_camera->OnControl(leave);
        }
    }
    else if (hud)
    {
        hud->RestoreElements();
        hud->respawnCountdown = 0.0f;
        hud->respawnCountdownTotal = 0.0f;
    }
}

// Unlike RespawnObject, this replaces the actor along with the tank: CreateObject gets no actor,
// and the one that comes with the new tank becomes the player's. The old id is not carried over.
void GameModeKelvo::RespawnPlayerWithStack(StackCfg* stack)
{
    if (IsNetworkClient())
        return;
    GameObject* object = GetPlayerObject();
    if (!object || !object->AsTank())
        return;
    ObjectDef* baseDef = object->GetDefinition();
    TankDef* def = baseDef ? RCast<TankDef>(baseDef) : nullptr;
    if (!def)
        return;
    DebugGraphicUtils::Instance()->ClearRays(-1);
    if (m_mapEditor)
        m_mapEditor->RemoveDef(def);
    def->pos = object->GetPosition();
    // Held in a local because it is still needed for the delete after RemoveActor.
    GameActor* actor = m_playerActor;
    RemoveActor(actor);
    RemoveObject(object);
    ReleaseObjectEverywhere(object);
    delete actor;
    delete object;
    // Without a stack the tank is rebuilt from the build its definition already has.
    if (stack)
        def->SetStack(stack);
    GameObject* created = CreateObject(def, nullptr);
    if (created && created->GetActor())
        SetPlayerActor(created->GetActor());
    if (m_mapEditor)
        m_mapEditor->AddDef(def);
    if (TankHUD* hud = GetTankHud())
        hud->SetOwner(created);
}

void GameModeKelvo::RespawnAllActors(const Array<int>* classIds)
{
    // A copy: a rebuilt tank replaces its object while the actors are walked.
    const Array<GameActor*> actors = m_actors;
    for (GameActor* actor : actors)
    {
        GameObject* object = actor->GetObject();
        ObjectDef* def = object ? object->GetDefinition() : nullptr;
        if (!def)
            continue;
        // Without a list, tanks, ground vehicles and planes are rebuilt; with one, only the listed
        // class ids count, whatever their type.
        const bool wanted = classIds ? classIds->Contains(object->GetDefClassId())
                                     : RCast<TankDef>(def) || RCast<GroundVehicleDef>(def) || RCast<AirplaneDef>(def);
        // No delay selects the rebuild, which may free the object, so nothing may use it or its
        // tank after this line.
        if (wanted)
            RespawnObject(object, 0.0f);
    }
}

// Each call moves the player one step round the cycle of tank, boat, plane and back to the tank. A
// step whose next vehicle is missing is not taken: without a boat the player stays in the tank
// even if there is a plane.
void GameModeKelvo::UpdateVehicleSwitch()
{
    using namespace kelvorules_detail;
    GameObject* vehicle = m_currentVehicle;
    if (!vehicle)
    {
        // The first call only records what the player drives; switching starts with the next one.
        m_currentVehicle = GetPlayerObject();
        return;
    }
    GameActor* actor = m_playerActor;
    if (vehicle->AsTank() && m_playerBoat)
    {
        // Remembered on leaving, since the way back from the plane needs it.
        // ReleaseObjectEverywhere clears it if the tank is deleted meanwhile.
        if (!m_savedTank)
            m_savedTank = vehicle;
        m_currentVehicle = m_playerBoat;
        // The new vehicle is enabled and possessed before the old one is disabled, so the actor is
        // never left driving a disabled object.
        EnableObject(m_playerBoat);
        Possess(actor, m_playerBoat);
        SetPlayerActor(actor);
        DisableObject(m_savedTank);
    }
    else if (vehicle == m_playerBoat && m_playerPlane)
    {
        if (!m_savedTank)
            m_savedTank = vehicle;
        m_currentVehicle = m_playerPlane;
        EnableObject(m_playerPlane);
        Possess(actor, m_playerPlane);
        SetPlayerActor(actor);
        DisableObject(m_playerBoat);
    }
    else if (vehicle == m_playerPlane && m_savedTank)
    {
        m_currentVehicle = m_savedTank;
        EnableObject(m_savedTank);
        Possess(actor, m_savedTank);
        DisableObject(m_playerPlane);
    }
    if (m_camera)
        m_camera->SetTargetObject(GetPlayerObject());
    if (TankHUD* hud = GetTankHud())
        hud->SetOwner(m_currentVehicle);
}

// Makes the plane and the boat that UpdateVehicleSwitch hands out. Both stay disabled until their
// turn comes.
void GameModeKelvo::CreatePlayerVehicles()
{
    using namespace kelvorules_detail;
    // The definitions belong to the map's lists: without them (or a factory) there is nothing to make.
    if (!m_mapEditor || !m_mapFactory)
        return;
    char unique[64] = {};
    {
        AirplaneDef* def = new AirplaneDef();
        def->Clear();
        m_mapEditor->MakeUniqueName("plane", unique, sizeof(unique));
        def->SetName(unique);
        m_mapEditor->AddDef(def);
        // The unique name serves for adding to the list; afterwards the definition carries this
        // fixed one.
        def->SetName("playerPlane");
        def->actorId = 0;
        Vector3 at;
        at.SetRandomInBox(m_worldMax.x, m_worldMax.y, m_worldMax.z);
        // Replaces the random height, so only x and z stay random.
        at.y = kPlaneHeight;
        def->pos = at;
        def->SetTeam(0);
        if (GameObject* plane = m_mapFactory->CreateGameObject(*def))
        {
            AddObject(plane, true);
            DisableObject(plane);
            m_playerPlane = plane;
        }
    }
    {
        BoatDef* def = new BoatDef();
        def->Clear();
        m_mapEditor->MakeUniqueName("boat", unique, sizeof(unique));
        def->SetName(unique);
        m_mapEditor->AddDef(def);
        def->SetName("playerBoat");
        def->actorId = 0;
        // The boat starts at the map's far x edge, at height zero and z zero.
        def->pos = Vector3(m_worldMax.x, 0.0f, 0.0f);
        def->SetTeam(0);
        if (GameObject* boat = m_mapFactory->CreateGameObject(*def))
        {
            AddObject(boat, true);
            DisableObject(boat);
            m_playerBoat = boat;
        }
    }
}
