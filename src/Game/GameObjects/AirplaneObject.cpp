/*
 * Flies one airplane through its life: it builds the model, body and weapons from a plane record,
 * steps the flight and sounds, and answers controls, contacts and network records. Controls and
 * replicated records write the same few fields (control, throttle, m_speed, directMode), which the
 * step in Update then turns into motion, a body transform and a pose for the model. SetState is
 * the gate between living and destroyed: it breaks the model into debris and takes the intact body
 * out of the physics world. The model and the physics airplane belong to this object, while
 * m_objectModel and m_body only point at them.
 */
#include "Game/GameObjects/AirplaneObject.h"

#include "Game/Configs/PlaneCfg.h"
#include "Game/GameMap/Script/defs/AirplaneDef.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameObjects/AirplaneModel.h"
#include "Game/GameObjects/DrivenVehicle.h"
#include "Game/GameObjects/GameAI/AirplaneAI.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/GameObjects/GroundUnitArming.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "Game/GameObjects/PhysicsAirplane.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/Weapon/Machinegun.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponAI.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/utils/Clock.h"
#include "SDK/math/Random.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/effect/particles/EffectsCollection.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/effect/particles/PConfig.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/SoundServices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

AirplaneObject::AirplaneObject(AirplaneDef* def) : GameObject(def), m_planeDef(def) {}

// Status effects end first, while the model, weapons and body they may reach through their
// airplane pointer still exist. Sounds and effects are stopped before the engine sound is deleted.
AirplaneObject::~AirplaneObject()
{
    ClearStatusEffects();
    StopSoundsAndEffects();
    delete m_engineSound;
    m_engineSound = nullptr;
    // m_objectModel is a second pointer to the same model, so it is cleared before the delete and
    // the base is not left with a dangling one.
    if (m_objectModel == m_airplaneModel)
        m_objectModel = nullptr;
    delete m_airplaneModel;
    m_airplaneModel = nullptr;
    if (m_physicsAirplane)
    {
        // The body is the physics airplane's: the base must not delete it a second time.
        if (m_body == m_physicsAirplane->GetBody())
            m_body = nullptr;
        delete m_physicsAirplane;
        m_physicsAirplane = nullptr;
    }
}

// --- creation ------------------------------------------------------------------------------------------------

void AirplaneObject::Init()
{
    GameObject::Init();
    deathTimer = kDeathTime;
    SetDeathDelay(kDeathTime);
    ApplyDefTransform();
    ResetFlightAngles();

    m_planeConfig = nullptr;
    PlanesMgr& planes = PlanesMgr::GetInstance();
    // A missing def or an unknown id falls back to record 0. If that is missing too, m_planeConfig
    // stays null, so its readers here test it: the factors then use 1 and the name is empty.
    if (m_planeDef)
        m_planeConfig = static_cast<PlaneCfg*>(planes.FindById(m_planeDef->planeId));
    if (!m_planeConfig)
        m_planeConfig = static_cast<PlaneCfg*>(planes.FindById(0));
    if (!m_planeConfig)
        DebugLog("airplane: no plane record of id %d, nor one of id 0: the airplane does not fly\n",
                 m_planeDef ? m_planeDef->planeId : 0);

    control = flightDirection = push = Vector3();
    throttle = 0.0f;
    pushPending = 0;
    terrainClamp = 1;
    fastMove = 0;
    bankAngle = 0.0f;
    directMode = false;
    followRemote = 0;
    InitBoostParams();
    InitBoostEnergy();
    engineOn = armed = boostAllowed = 1;
    reverse = autoThrottle = 0;
    InitFactors();
    SyncAnglesFromOrientation();
    smoothedThrottle = 0.0f;
    ResetFactors();
    static const float kShares[3] = {0.7f, 0.5f, 0.3f};
    // Each part draws its own share, so airplanes do not all show damage in the same order. The
    // indices are those of UpdateDamagedParts: 0 body, 1 left wing, 2 right wing.
    for (float& threshold : damageThresholds)
        threshold = kShares[GlobalRandom().NextU32() % 3];
    // Init may run more than once on an object, so an earlier sound is deleted before the new one
    // is made.
    delete m_engineSound;
    m_engineSound = GetSoundServices().CreateSoundSource3D("data/sounds/objects/airplane.wav", true);
    if (m_engineSound)
    {
        m_engineSound->SetDistances(25.0f, 500.0f);
        m_engineSound->SetVolume(0.5f);
    }
}

void AirplaneObject::UpdateEngineSound()
{
    if (!m_engineSound)
        return;
    // The distance is squared: 10000 means 100 units. Beyond that the sound is paused and its
    // pitch, volume and place are left as they were.
    if (GetDistanceSqToCamera() > 10000.0f)
    {
        if (m_engineSound->IsPlaying())
            m_engineSound->Pause();
        return;
    }
    if (!m_engineSound->IsPlaying())
        m_engineSound->Play();
    // Speed counts fully from 20 up. At speed 10 and a smoothed throttle of 1, v is 0.5, so the
    // pitch is 1 + 0.35 + 0.175 = 1.525 and the volume 1 + 0.65 + 0.175 = 1.825. A throttle
    // settled at -1 on a standing airplane lowers them to 0.65 and 0.35.
    const float v = std::clamp(m_speed / 20.0f, 0.0f, 1.0f);
    const float h = smoothedThrottle;
    m_engineSound->SetPitch(1.0f + 0.35f * h + 0.35f * v);
    m_engineSound->SetVolume(1.0f + 0.65f * h + 0.35f * v);
    m_engineSound->SetPosition(m_position);
    m_engineSound->SetConeOrientation(m_direction);
}

const char* AirplaneObject::GetConfigName()
{
    return m_planeConfig && m_planeConfig->name ? m_planeConfig->name : "";
}

const char16_t* AirplaneObject::GetNameAlt()
{
    // The text is widened byte by byte into a member, so the returned pointer holds only until the
    // next call on this airplane.
    const char* name = GetConfigName();
    m_configNameText.assign(name, name + std::strlen(name)); // record names are ASCII
    return m_configNameText.c_str();
}

const char16_t* AirplaneObject::GetName()
{
    // Free and campaign matches show the record's name; other kinds, and having no game mode at
    // all, take the base name.
    GameMode* mode = GetCurrentGameMode();
    const int kind = mode ? mode->GetMatchKind() : 0;
    return kind == KELVO_KIND_FREE || kind == KELVO_KIND_CAMPAIGN ? GetNameAlt() : GameObject::GetName();
}

void AirplaneObject::GetPositionCopy(Vector3& out)
{
    // The point lies above the centre by 0.45 of the model's bounding radius: a radius of 10
    // raises it by 4.5. Without a model it is the position itself.
    out = m_position + Vector3(0.0f, 0.45f * (m_model ? m_model->boundsRadius : 0.0f), 0.0f);
}

float AirplaneObject::GetFactorA() { return (m_planeConfig ? m_planeConfig->pArmour : 1.0f) * armourFactor; }

float AirplaneObject::GetFactorB() { return (m_planeConfig ? m_planeConfig->pDamage : 1.0f) * damageFactor; }

int AirplaneObject::GetHudIconFrame() { return driven_vehicle::HudIconFrame(this); }

void AirplaneObject::CreateModel()
{
    // The def's own model is the fallback, kept when the record gives no usable file name.
    // m_objectModel is cleared here because the model it points at is deleted further down.
    m_model = m_def ? m_def->model : nullptr;
    m_objectModel = nullptr;
    Texture2D* texture = nullptr;
    const char* file = m_planeConfig ? m_planeConfig->file : nullptr;
    // The name is used both as a folder and as a file name, so one that holds a separator or ".."
    // is refused before it gets into a path.
    if (file && *file && !std::strstr(file, "..") && !std::strchr(file, '/') && !std::strchr(file, '\\'))
    {
        char path[512];
        std::snprintf(path, sizeof(path), "data/models/airplanes/%s/%s.POD", file, file);
        m_model = LoadModel(path);
        // The skins are tried in order and the first that loads wins. For skin 3 that is _3.png,
        // then _0.png, and after the loop the file without a number. If none loads, the model
        // keeps the texture it came with.
        const int skins[2] = {m_planeConfig->skin, 0};
        for (int skin : skins)
        {
            std::snprintf(path, sizeof(path), "data/models/airplanes/%s/%s_%d.png", file, file, skin);
            if ((texture = LoadTexture(path, nullptr, nullptr, false)) != nullptr)
                break;
        }
        if (!texture)
        {
            std::snprintf(path, sizeof(path), "data/models/airplanes/%s/%s.png", file, file);
            texture = LoadTexture(path, nullptr, nullptr, false);
        }
    }
    delete m_airplaneModel;
    m_airplaneModel = new AirplaneModel();
    m_airplaneModel->Load(m_model);
    m_objectModel = m_airplaneModel;
    if (texture)
        m_airplaneModel->SetPrimaryTexture(texture, true);
    // This is a first choice from the def, since an actor may not be attached yet;
    // OnActorKindChanged decides again by the actor's kind.
    m_airplaneModel->SetHighDetail(m_planeDef && m_planeDef->actorId >= 0);
    CreateWreckEffects();
}

void AirplaneObject::CreateWreckEffects()
{
    // The old effects are stopped through their pointers before these are dropped, so a rebuilt
    // model does not leave earlier ones running.
    StopSoundsAndEffects();
    for (PSystem*& effect : m_wreckEffects)
        effect = nullptr;
    // The slots are fixed by their readers: SetState picks debris 0 for the local player and 1 for
    // others, UpdateDamageSmoke picks smoke 6 or 4. A config that fails to load leaves its slot
    // null, which those readers skip.
    const struct
    {
        int slot;
        const char* file;
    } kEffects[] = {{0, "plane_debris.psc"}, {1, "plane_debris_enemy.psc"}, {4, "plane_smoke_enemy_01.psc"},
                    {6, "plane_smoke_player_01.psc"}};
    for (const auto& e : kEffects)
    {
        PConfig* config = PCfgMgr::GetConfig(e.file);
        if (!config)
            continue;
        auto* effect = new PSystem(config, Vector3(0.0f, 0.0f, 1.0f));
        effect->SetEmitter(this, Vector3(), Vector3(0.0f, 0.0f, 1.0f), false);
        effect->followParent = true;
        // The effects are attached but silent until SetState or UpdateDamageSmoke turns them on,
        // so no loading is needed at the moment of damage.
        effect->SetEmitting(false);
        AddEffect(effect);
        m_wreckEffects[e.slot] = effect;
    }
    // Loaded for the effect cache only: nothing burns with it.
    PCfgMgr::GetConfig("airplane_ablaze.psc");
}

void AirplaneObject::UpdateDamageSmoke()
{
    // Smoke starts below 40% of full life: with a maximum of 200 it shows at 79 and not at 80.
    const float limit = 0.4f * GetMaxLife();
    const bool low = m_life < limit;
    // For other actors the smoke is only ever switched on here, so it goes on after a repair until
    // Reset stops it. An airplane without an actor takes the player's branch below.
    if (m_actor && m_actor->GetKind() != ACTOR_KIND_LOCAL_PLAYER)
    {
        PSystem* smoke = m_wreckEffects[4];
        if (smoke && low && !smoke->emitting)
        {
            smoke->SetSizeScale(smoke->config ? smoke->config->sizeScale : 1.0f);
            smoke->SetEmitting(true);
        }
        return;
    }
    if (PSystem* smoke = m_wreckEffects[6])
    {
        // The size is set just before emission starts, so the first particles already have it.
        if (low && !smoke->emitting)
            smoke->SetSizeScale(smoke->config ? smoke->config->sizeScale : 1.0f);
        // The player's smoke follows the life both ways and stops once it is back at 40% or more.
        // Comparing first avoids switching the effect on each step.
        if (smoke->emitting != low)
            smoke->SetEmitting(low);
    }
}

void AirplaneObject::StopSoundsAndEffects()
{
    if (m_engineSound)
        m_engineSound->StopChannel();
    for (Weapon* weapon : m_weapons)
        if (weapon)
            weapon->StopFiring();
    for (PSystem* effect : m_wreckEffects)
        if (effect)
            effect->Stop();
}

// The slots do not keep an effect alive. A dying one is wiped from them here, or a later
// SetEmitting or Stop would use a deleted system.
void AirplaneObject::OnPSystemDeath(PSystem* system)
{
    for (PSystem*& effect : m_wreckEffects)
        if (effect == system)
            effect = nullptr;
    GameObject::OnPSystemDeath(system);
}

void AirplaneObject::CreatePhysics()
{
    GameObject::CreatePhysics();
    // The speed is set before the model test, so an airplane without a model still starts at the
    // def's speed, only without a body of its own kind.
    m_speed = m_planeDef ? m_planeDef->speed : 0.0f;
    if (!m_model)
        return;
    delete m_physicsAirplane;
    m_physicsAirplane = new PhysicsAirplane(1.0f, m_transform, m_model);
    // m_body is borrowed from the physics airplane, which deletes it; the destructor relies on
    // this when it clears m_body.
    m_body = m_physicsAirplane->GetBody();
    // With the airplane as both collision object and listener, contacts can be traced back to it
    // and arrive in the OnCollision methods below.
    m_body->SetCollisionObject(this);
    m_body->SetCollisionListener(this);
}

void AirplaneObject::CreateWeapons()
{
    GameObject::CreateWeapons();
    // Id 0 means the def asks for no extra weapon. An unknown id is only logged, and the airplane
    // keeps the weapons the base created.
    const int id = m_planeDef ? m_planeDef->weaponId : 0;
    if (id != 0 && !ground_unit::AddKnownWeapon(this, id))
        DebugLog("airplane: no weapon of id %d\n", id);
}

void AirplaneObject::SetupAI()
{
    GameActor* actor = GetActor();
    if (!actor)
        return;
    auto* ai = new AirplaneAI();
    auto* controller = new NavigatorAIController();
    actor->SetAIAndController(ai, controller);
    controller->SetPassive(false);
    ground_unit::ArmWeaponAIs(this, 2.0f * 3.14159265f, 3.0415927f);
    // The path is built from its points before the AI gets it; without one the AI flies with no
    // path set.
    if (MapPathDef* path = m_planeDef ? m_planeDef->path : nullptr)
    {
        path->BuildFromPoints();
        ai->SetPath(path);
    }
}

void AirplaneObject::SyncPhysics()
{
    if (m_physicsAirplane)
        m_physicsAirplane->SetTransform(m_transform);
}

// --- states --------------------------------------------------------------------------------------------------

void AirplaneObject::SetState(int32_t state)
{
    // The old state is read before the base changes it. The comparisons below make the break-up
    // and the notice happen once per change, not on repeated calls with the same state.
    const int32_t old = m_state;
    GameObject::SetState(state);
    if (state == GAMEOBJECT_DESTROYED && old != GAMEOBJECT_DESTROYED)
    {
        deathTimer = kDeathTime;
        // The wreck falls as debris carrying the airplane's momentum.
        if (m_airplaneModel && old == GAMEOBJECT_ALIVE)
            m_airplaneModel->CreatePartBodies(m_transform, m_velocity, 100.0f * m_speed);
        // The pieces it sheds as it breaks up.
        const bool player = m_actor && m_actor->GetKind() == ACTOR_KIND_LOCAL_PLAYER;
        // An airplane without an actor counts as another's here and sheds the debris of slot 1.
        if (PSystem* debris = m_wreckEffects[player ? 0 : 1])
            debris->SetEmitting(true);
        // The intact body leaves the world so that it no longer meets anything where the wreck's
        // debris now falls.
        GameMode* mode = GetCurrentGameMode();
        if (mode && m_inPhysicsWorld)
            RemoveFromPhysicsWorld(mode->GetPhysicsWorld());
    }
    if (state != old)
        driven_vehicle::NotifyStateListener(this, state);
}

void AirplaneObject::OnDestroyed(int /*arg*/)
{
    SpawnEffect("plane_air_explosion.psc", m_position, Vector3(0.0f, 1.0f, 0.0f), 1.0f);
}

void AirplaneObject::UpdateDamagedParts()
{
    if (!m_airplaneModel)
        return;
    // The order must match damageThresholds. With a full life of 200 and a share of 0.5, a part
    // turns damaged below 100. Damage is only set here, so a repair does not mend the look;
    // Respawn does.
    ModelPart* parts[3] = {m_airplaneModel->bodyPart, m_airplaneModel->leftWingPart, m_airplaneModel->rightWingPart};
    const float maxLife = GetMaxLife();
    for (int i = 0; i < 3; ++i)
        if (parts[i] && !parts[i]->damaged && m_life < damageThresholds[i] * maxLife)
            parts[i]->SetDamaged(true);
}

void AirplaneObject::Reset()
{
    // Coming alive again goes through SetState, so the state listener hears of it if the airplane
    // was destroyed or a wreck.
    SetState(GAMEOBJECT_ALIVE);
    GameObject::Reset();
    m_speed = 50.0f;
    terrainClamp = 1;
    ClearPush();
    // The bank and the flight angles are both derived from the orientation, so they are taken
    // again after the base reset rather than carried over from the last life.
    bankAngle = BankOf(m_orientation);
    fastMove = 0;
    control = Vector3();
    throttle = 0.0f;
    boosting = 0;
    SyncAnglesFromOrientation();
    ClearStatusEffects();
    ResetControls();
    // Back in the air whole: no smoke trail or debris left over from the last life.
    for (PSystem* effect : m_wreckEffects)
        if (effect)
            effect->SetEmitting(false);
}

void AirplaneObject::Respawn()
{
    OutputDebugText("\nRespawned");
    Reset();
    // Every part is whole again, also those the model does not hang below its body.
    if (m_airplaneModel)
        for (ModelPart* part : m_airplaneModel->parts)
            part->SetDamaged(false);
    // SetState inside Reset stays silent when the airplane was already alive, so the respawn is
    // announced here in any case.
    driven_vehicle::NotifyStateListener(this, m_state);
}

void AirplaneObject::ResetControls()
{
    throttle = 0.0f;
    control = Vector3();
    StopFiring();
}

void AirplaneObject::SetFrozen(bool on)
{
    // Freezing also takes away boost and weapons, and thawing gives both back, whatever they were
    // set to before. FollowRemoteState stands still meanwhile.
    frozen = on ? 1 : 0;
    SetBoostAllowed(!on);
    SetArmed(!on);
}

void AirplaneObject::SetArmed(bool on)
{
    armed = on ? 1 : 0;
    // Disarming also stops a burst in progress, since the armed flag is only looked at when firing
    // is switched.
    if (!on)
        StopFiring();
}

void AirplaneObject::SetBoostAllowed(bool on)
{
    boostAllowed = on ? 1 : 0;
    if (!on)
        SetBoosting(false);
}

void AirplaneObject::SetFiringInSlot(bool on, int slot)
{
    driven_vehicle::SetFiringInSlot(m_weapons, on, slot, armed != 0);
}

void AirplaneObject::OnActorKindChanged(int32_t newKind, int32_t /*oldKind*/)
{
    // The player's own airplane is drawn in full detail, the others' with their coarser meshes.
    if (m_airplaneModel)
        m_airplaneModel->SetHighDetail(newKind == ACTOR_KIND_LOCAL_PLAYER);
    // Only the player's machine guns keep their looping fire sound, which is heard flat, as one's own: a guest's
    // copy of another's airplane has none, as a computer's has none.
    for (Weapon* weapon : m_weapons)
        if (weapon && weapon->IsKindOfTypeId(Machinegun::s_typeId))
        {
            if (newKind == ACTOR_KIND_LOCAL_PLAYER)
                weapon->CreateSounds();
            else
                weapon->ReleaseSounds();
        }
    for (Weapon* weapon : m_weapons)
        if (weapon)
            weapon->trackTarget = 0;
    if (newKind == ACTOR_KIND_LOCAL_PLAYER)
    {
        control = Vector3();
        // The player's option picks the scheme: in direct mode the stick writes control.y and the
        // throttle, otherwise control.x and control.z.
        directMode = GetSettings().options.controlType == 1;
        followRemote = 0;
        terrainClamp = 1;
    }
    else if (newKind == ACTOR_KIND_REMOTE)
    {
        // A remote airplane is led by the host's records, so contacts must not push it as well:
        // with terrainClamp off, OnCollisionContinue and OnCollisionEnd do nothing.
        followRemote = 1;
        terrainClamp = 0;
    }
    else
    {
        followRemote = 0;
        terrainClamp = 1;
    }
}

// --- the per-step update -------------------------------------------------------------------------------------

void AirplaneObject::Update()
{
    const float dt = FrameTime;
    if (m_state == GAMEOBJECT_ALIVE)
    {
        // The smoothed value closes a share dt of the gap each step. With dt 0.02, going from 0 to
        // full throttle gives 0.02, then 0.0396, so the engine sound swells over seconds.
        smoothedThrottle += (throttle - smoothedThrottle) * dt;
        UpdateStatusEffects(dt);
        UpdateBoost(dt);
        // The order matters: the remote state and the automatic throttle set what the flight step
        // uses, and the body is moved only after the flight step has run.
        FollowRemoteState(dt);
        ApplyAutoThrottle();
        UpdateFlight(dt);
        SyncPhysics();
        // A network client does not declare the death itself but waits for the host. The life must
        // fall below 0; exactly 0 does not end the airplane here.
        if (!driven_vehicle::IsNetworkClientHere() && m_life < 0.0f)
            SetState(GAMEOBJECT_DESTROYED);
        UpdateDamagedParts();
        UpdateDamageSmoke();
    }
    else if (m_state == GAMEOBJECT_DESTROYED)
    {
        // The wreck goes where its body falls, turning with it; the model draws its parts from there.
        ModelPart* root = m_airplaneModel ? m_airplaneModel->GetRootPart() : nullptr;
        // Without debris, as when there is no model, the wreck stays where it was and only the
        // timer runs.
        if (root && root->body)
            m_transform = root->body->GetTransform();
        deathTimer -= dt;
        if (deathTimer <= 0.0f)
            SetState(GAMEOBJECT_WRECK);
    }
    // The position is read back from the transform in each state, so a falling wreck moves the
    // sound and the visibility test along with it.
    m_position = m_transform.GetTranslation();
    bankAngle = BankOf(Quaternion::FromRotationMatrix(m_transform));
    if (m_airplaneModel)
    {
        // The speed, controls and throttle must be stored first, as UpdatePose takes the
        // deflections and the choice of rotor discs from them.
        m_airplaneModel->SetFlightState(m_speed, control, throttle);
        m_airplaneModel->UpdatePose(m_transform, GetTimeSeconds());
    }
    UpdateEngineSound();
    GameObject::Update();
}

void AirplaneObject::UpdateVisibility()
{
    if (IsVisibilityForced())
    {
        GameObject::UpdateVisibility();
        return;
    }
    GameObjectView view;
    if (!GetVisibilityView(view))
    {
        m_lodLevel = LOD_HIDDEN;
        return;
    }
    // The bounding radius keeps an airplane whose centre is just outside the view but whose wing
    // reaches in. Without a model only the centre counts.
    if (!view.SphereWithinSides(m_transform.GetTranslation(), m_model ? m_model->boundsRadius : 0.0f))
    {
        m_lodLevel = LOD_HIDDEN;
        return;
    }
    // The limits are squared distances: 100 units for near and 800 for middle. At 300 units the
    // square is 90000, which gives the middle level; from 800 on the airplane is hidden.
    const float distanceSq = Vector3::DistanceSquared(view.cameraPosition, m_position);
    m_lodLevel = distanceSq < 10000.0f ? LOD_NEAR : (distanceSq < 640000.0f ? LOD_MIDDLE : LOD_HIDDEN);
}

void AirplaneObject::Render(int pass)
{
    if (m_airplaneModel && IsVisible())
        m_airplaneModel->DrawPass(m_transform, pass);
}

// --- contacts ------------------------------------------------------------------------------------------------



void AirplaneObject::OnCollisionBegin(PhysicsCollisionInfo& contact)
{
    CollisionBody* other = driven_vehicle::ContactOther(contact);
    if (!other)
        return;
    // Game objects are settled here and never reach the prop rules: a tank takes damage far beyond
    // ordinary life, anything else is left alone.
    if (GameObject* object = driven_vehicle::ContactObject(other))
    {
        if (object == this)
            return;
        if (object->AsTank())
            object->ApplyDamage(10000000.0f);
        return;
    }
    EnvObject* prop = driven_vehicle::ContactProp(other);
    // Materials 0 and 7 count as hard and destroy the airplane on touch. Other props give way,
    // costing it 10 speed and a little life, unless their body is marked for boolean damage.
    const bool hardProp = prop && (prop->GetMaterial() == 0 || prop->GetMaterial() == 7);
    if (prop && !hardProp && !other->AsBooleanDamage())
    {
        prop->ApplyHit(this, nullptr, contact.pointA, nullptr);
        m_speed -= 10.0f;
        ApplyDamage(0.05f);
        SpawnEffect("plane_env_col.psc", contact.pointA, Vector3(), 1.0f);
        return;
    }
    // What matches neither test does nothing at the first touch; a lasting contact is handled by
    // OnCollisionContinue. Clients leave the destruction to the host.
    if ((hardProp || other->AsBooleanDamage()) && !driven_vehicle::IsNetworkClientHere())
        SetState(GAMEOBJECT_DESTROYED);
}

void AirplaneObject::OnCollisionContinue(PhysicsCollisionInfo& contact)
{
    CollisionBody* other = driven_vehicle::ContactOther(contact);
    if (!other || !terrainClamp)
        return;
    GameObject* object = driven_vehicle::ContactObject(other);
    if (object == this || (object && object->AsAirplane()))
        return;
    EnvObject* prop = driven_vehicle::ContactProp(other);
    // Of the props only material 0 pushes back; the others let the airplane pass through without a
    // shove.
    if (prop && prop->GetMaterial() != 0)
        return;
    // The contact distance is negative while the bodies overlap, so its opposite is the depth:
    // -0.5 gives 0.5. Overlaps up to 0.1 are ignored, so that light touches do not jolt the
    // flight.
    const float depth = -contact.distance;
    if (!(depth > 0.1f))
        return;
    const Vector3 away = m_position - contact.pointA;
    // A contact at the airplane's own position gives no direction to push along.
    if (!(away.LengthSquared() > 0.0f))
        return;
    // The push points from the contact to the airplane and is as long as the overlap is deep. It
    // replaces the earlier one instead of adding to it.
    SetPush(away.Normalized() * depth);
}

void AirplaneObject::OnCollisionEnd(PhysicsCollisionInfo& contact)
{
    CollisionBody* other = driven_vehicle::ContactOther(contact);
    GameObject* object = driven_vehicle::ContactObject(other);
    if ((object && object->AsAirplane()) || !terrainClamp)
        return;
    // The push must go with the contact, or the airplane would keep being shoved after it is free.
    // A contact that still lasts sets it again on its next call.
    ClearPush();
}

// --- weapons -------------------------------------------------------------------------------------------------

Vector3 AirplaneObject::GetMuzzlePoint(Weapon* weapon)
{
    Vector3 point, direction;
    if (weapon && m_airplaneModel)
        m_airplaneModel->GetMount(weapon->mountIndex, point, direction);
    return point;
}

Vector3 AirplaneObject::GetWeaponMountOffset(Weapon* weapon, int /*index*/) { return GetMuzzlePoint(weapon); }

Vector3 AirplaneObject::GetWeaponMountDirection(Weapon* weapon)
{
    // This start value is what a caller gets without a weapon or a model: straight ahead along -z,
    // as GetMount answers for a model without mounts.
    Vector3 point, direction(0.0f, 0.0f, -1.0f);
    if (weapon && m_airplaneModel)
        m_airplaneModel->GetMount(weapon->mountIndex, point, direction);
    return direction;
}

void AirplaneObject::UpdateWeaponAim(Weapon* weapon)
{
    // Without an actor the airplane is treated as driven by network state.
    if (!weapon || !m_actor || m_actor->GetKind() == ACTOR_KIND_REMOTE)
        return;
    GameObject* target = nullptr;
    // The target comes from one of three places: a search for the local player's mount 0, the
    // weapon AI for another's mount 0, and the slot's leading weapon for the remaining mounts, so
    // that a slot fires at one target.
    if (weapon->mountIndex == 0 && m_actor->GetKind() == ACTOR_KIND_LOCAL_PLAYER)
    {
        GameMode* mode = GetCurrentGameMode();
        WeaponCfg* config = weapon->GetConfig();
        if (mode && config)
        {
            Array<GameObject*> found;
            // The reach is the bullet's flight distance with a fifth added: 100 m/s for 2 s gives
            // 240. The surplus picks up targets that come into range as the shot flies.
            const float range = config->bulletSpeed_mpers * config->bulletTTL_s * 1.2f;
            const Vector3 origin = weapon->GetWorldMatrix().GetTranslation();
            mode->CollectObjectsInVolume(found, origin, m_direction, GetTeamId(), 0.995f, range, ObjectDef::s_typeId,
                                         false, true);
            found.Remove(this);
            // The present target is kept while it is still among those found, so the aim does not
            // jump between two close candidates.
            if (weapon->GetTarget() && found.Contains(weapon->GetTarget()))
                target = weapon->GetTarget();
            else if (!found.IsEmpty())
                target = found[0];
        }
    }
    else if (weapon->mountIndex == 0)
        target = weapon->GetWeaponAI() ? weapon->GetWeaponAI()->GetTarget() : nullptr;
    else if (Weapon* leading = FindWeaponInSlot(weapon->slot))
        target = leading != weapon ? leading->GetTarget() : nullptr;
    if (target)
    {
        weapon->SetTarget(target);
        return;
    }
    // With no target the weapon lets go of the old one and is laid along its mount on the model
    // again.
    if (weapon->GetTarget())
        ReleaseWeaponTarget(weapon);
    weapon->SetMountMatrix(Matrix::FromDirectionAndPosition(GetWeaponMountDirection(weapon), GetMuzzlePoint(weapon)));
}

void AirplaneObject::UpdateAI()
{
    for (Weapon* weapon : m_weapons)
    {
        WeaponAI* ai = weapon ? weapon->GetWeaponAI() : nullptr;
        // Only mount 0 decides. Its fire order goes to the whole slot, and the other mounts copy
        // its target in UpdateWeaponAim.
        if (!ai || weapon->mountIndex != 0)
            continue;
        weapon->SetTarget(ai->GetTarget());
        SetFiringInSlot(ai->GetFire(), weapon->slot);
    }
}

// --- control handler -----------------------------------------------------------------------------------------

bool AirplaneObject::HandleControlEvent(GameAction& action)
{
    // With input disabled the event counts as handled and goes no further, while an airplane that
    // is not alive reports it as not handled.
    if (!m_inputEnabled)
        return true;
    if (m_state != GAMEOBJECT_ALIVE)
        return false;
    const int state = action.state;
    const bool released = action.state == GameActionState::End;
    // The casts give null for an action of another kind, so cases 7 and 19 test them before
    // reading the extra fields.
    const GameActionFloat* number = dynamic_cast<const GameActionFloat*>(&action);
    const GameActionVector* vector3 = dynamic_cast<const GameActionVector*>(&action);
    float a = 0.0f, b = 0.0f;
    GetActionValues(action, a, b);
    switch (action.id)
    {
    case 1:
        // With automatic throttle the two throttle keys change meaning: forward boosts and back
        // sets the reverse flag, while throttle itself is left to ApplyAutoThrottle.
        if (autoThrottle)
            SetBoosting(!released);
        else
            throttle = (released || state == 3) ? 0.0f : 1.0f;
        break;
    case 2:
        if (autoThrottle)
            reverse = released ? 0 : 1;
        else
            throttle = released ? 0.0f : -1.0f;
        break;
    case 3:
        if (directMode)
            control.y = released ? 0.0f : -1.0f;
        break;
    case 4:
        if (directMode)
            control.y = released ? 0.0f : 1.0f;
        break;
    case 7:
        // Only slots 0 and 1 can be fired from here; a larger number is ignored.
        if (number && number->extra < 2)
            SetFiringInSlot(!released, number->extra);
        break;
    case 8:
        if (directMode && state == 1)
        {
            control.x = a;
            control.z = -b;
        }
        break;
    case 13: fastMove = (state == 0 || state == 1) ? 1 : 0; break;
    case 15:
    case 17:
        // The raw stick is kept in steer in both modes, apart from the control values derived from
        // it. Letting go clears the throttle as well, also in the mode where the stick does not
        // set it.
        steer = released ? Vector2::Zero : Vector2(a, b);
        if (released)
        {
            throttle = 0.0f;
            control = Vector3();
        }
        else if (directMode)
        {
            control.y = a;
            throttle = b;
        }
        else
        {
            control.x = -b;
            control.z = a;
        }
        break;
    case 19:
    {
        const Vector3 raw = vector3 ? vector3->value : Vector3(a, b, 0.0f);
        steer = released ? Vector2::Zero : Vector2(raw.x, raw.y);
        const float sensitivity = GetSettings().options.mouseSensitivity;
        // The mouse value moves toward the scaled input by a share FrameTime: from 0, with an
        // input of 10, sensitivity 1 and a step of 0.02, it becomes 0.2. The clamp keeps a fast
        // swing within the range of a full stick.
        m_mouseSmoothed = Vector3::Lerp(m_mouseSmoothed, raw * sensitivity, FrameTime);
        m_mouseSmoothed.x = std::clamp(m_mouseSmoothed.x, -1.0f, 1.0f);
        m_mouseSmoothed.y = std::clamp(m_mouseSmoothed.y, -1.0f, 1.0f);
        m_mouseSmoothed.z = std::clamp(m_mouseSmoothed.z, -1.0f, 1.0f);
        // Only a changed input writes the controls, so a mouse at rest does not overwrite what a
        // key or stick has set.
        if (!(raw == m_mouseRaw))
        {
            control.x = m_mouseSmoothed.y;
            control.z = m_mouseSmoothed.x;
        }
        m_mouseRaw = raw;
        break;
    }
    case 24:
    case 25: control.z = released ? 0.0f : a; break;
    case 26:
    case 27: control.x = released ? 0.0f : a; break;
    case 36: SetBoosting(!released); break;
    default: break;
    }
    // Unknown ids also count as handled while the airplane is alive.
    return true;
}

// --- replication ---------------------------------------------------------------------------------------------

void AirplaneObject::WriteFullState(DataBuffer& buffer, bool& written)
{
    AirplaneState record;
    record.Capture(this);
    record.Write(buffer);
    // The size is only reported; the record has already been written in full.
    if (buffer.GetPos() >= 1024)
        DebugLog("airplane: full state reached %d bytes\n", buffer.GetPos());
    written = false;
}

void AirplaneObject::ReadFullState(DataBuffer& buffer)
{
    AirplaneState record;
    // A record that fails its check is dropped whole, and the airplane goes on following the last
    // good one.
    if (record.ReadChecked(buffer))
        ApplyAirplaneState(record);
}

void AirplaneObject::ApplyAirplaneState(const AirplaneState& record)
{
    // The copy is the goal FollowRemoteState moves toward, so position and orientation are not
    // jumped to here. Speed, controls, throttle and weapons take effect at once.
    m_storedState.CopyFrom(record);
    m_hasStoredState = true;
    m_speed = record.speed;
    control = record.control;
    throttle = record.throttle;
    // The flag says the opposite of directMode: set, it means the mode in which the flight
    // direction follows the orientation.
    directMode = (record.flags & AirplaneState::kFlagAttitude) == 0;
    record.ApplyWeapons(m_weapons);
    SetBoosting((record.flags & AirplaneState::kFlagBoosting) != 0);
}

void AirplaneObject::RestoreSavedState(const GameObjectSavedState& saved)
{
    GameObject::RestoreSavedState(saved);
    // A saved state of another type restores only what the base knows. Unlike a network record,
    // this one also brings back the boost energy.
    if (const AirplaneState* record = dynamic_cast<const AirplaneState*>(&saved))
    {
        m_speed = record->speed;
        control = record->control;
        throttle = record->throttle;
        boostEnergy = record->boostEnergy;
        directMode = (record->flags & AirplaneState::kFlagAttitude) == 0;
        record->ApplyWeapons(m_weapons);
    }
    // The flight angles must be taken from the restored orientation, or they would still describe
    // the attitude from before the restore.
    SyncAnglesFromOrientation();
}

bool AirplaneObject::ReadSnapshot(DataBuffer& buffer)
{
    if (!GameObject::ReadSnapshot(buffer))
        return false;
    // The body is moved along with the snapshot, so contacts are not tested at the old place.
    if (m_body)
        m_body->SetWorldTransform(m_transform);
    return true;
}

void AirplaneObject::FollowRemoteState(float dt)
{
    // Until the host's first record arrives there is nothing to follow: the empty record would pull the copy
    // toward the world's origin and turn it to no orientation.
    if (!followRemote || frozen || !m_hasStoredState)
        return;
    if (!directMode)
    {
        // Each step closes a share of the gap: 4 * dt is 8% at dt 0.02. In direct mode the turn is
        // four times slower and m_direction is left alone, as there the heading is separate from
        // the attitude.
        m_orientation = Quaternion::Slerp(m_orientation, m_storedState.orientation, 4.0f * dt);
        m_direction = m_orientation.GetForward();
    }
    else
        m_orientation = Quaternion::Slerp(m_orientation, m_storedState.orientation, dt);
    // The goal itself flies on between records: at speed 50 and dt 0.02 it advances 1 unit a step.
    // Without this the copy would slow down toward a standing point and jerk at the next record.
    m_storedState.position += m_direction * m_speed * dt;
    m_position = Vector3::Lerp(m_position, m_storedState.position, 4.0f * dt);
}

// --- status effects ------------------------------------------------------------------------------------------

bool AirplaneObject::AddStatusEffect(int kind, bool force, float duration, float value)
{
    if (kind < 0 || kind >= AIRPLANE_EVENT_KIND_COUNT)
        return false;
    // A client adds effects only when forced, so it does not start ones of its own beside the
    // host's.
    if (driven_vehicle::IsNetworkClientHere() && !force)
        return false;
    AirplaneEvent added(this, static_cast<uint8_t>(kind), duration, value);
    // At most one effect of a kind is kept. A second one is merged into it and Begin is not called
    // again, so whatever Begin does is not applied twice.
    for (AirplaneEvent* effect : m_statusEffects)
        if (effect->kind == kind)
        {
            effect->Merge(added);
            return true;
        }
    AirplaneEvent* effect = new AirplaneEvent(this, static_cast<uint8_t>(kind), duration, value);
    effect->Begin();
    m_statusEffects.Add(effect);
    return true;
}

void AirplaneObject::RemoveStatusEffect(int kind, bool force)
{
    if (driven_vehicle::IsNetworkClientHere() && !force)
        return;
    // The index moves on only when nothing is removed, since the next effect slides into the freed
    // place.
    for (int i = 0; i < m_statusEffects.Length();)
    {
        AirplaneEvent* effect = m_statusEffects[i];
        if (effect->kind != kind)
        {
            ++i;
            continue;
        }
        // The effect leaves the list before End runs, so code called from End no longer finds it
        // there; it is deleted last.
        m_statusEffects.RemoveAt(i);
        effect->End();
        delete effect;
    }
}

void AirplaneObject::ClearStatusEffects()
{
    // Going from the back keeps the remaining indices valid. There is no client test here, because
    // a reset or destruction must clear the list everywhere.
    for (int i = m_statusEffects.Length() - 1; i >= 0; --i)
    {
        AirplaneEvent* effect = m_statusEffects[i];
        m_statusEffects.RemoveAt(i);
        effect->End();
        delete effect;
    }
}

void AirplaneObject::UpdateStatusEffects(float dt)
{
    for (int i = 0; i < m_statusEffects.Length();)
    {
        AirplaneEvent* effect = m_statusEffects[i];
        effect->Update(dt);
        // An effect that ran out in this very update is ended at once, before the boost and flight
        // steps of the same frame.
        if (effect->active)
        {
            ++i;
            continue;
        }
        m_statusEffects.RemoveAt(i);
        effect->End();
        delete effect;
    }
}
