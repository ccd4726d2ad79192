#include "Game/GameObjects/TankObject.h"
#include "Game/GameObjects/Weapons/MortarGun.h"

#include "Game/Configs/CardDataParams.h"
#include "Game/Configs/StackCfg.h"
#include "Game/Configs/StackGen.h"
#include "Game/Configs/VehicleParams.h"
#include "Game/GameMap/Script/defs/DeathTankDef.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameObjects/CombatStealth.h"
#include "Game/GameObjects/DeathTankObject.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"
#include "Game/GameObjects/PhysicsTank.h"
#include "Game/GameObjects/TankControlRules.h"
#include "Game/GameObjects/TankObjectHitsInformation.h"
#include "Game/PlayerData/Achievements.h"
#include "Game/PlayerData/Statistics.h"
#include "SDK/GFX/TrackTrail.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/ActorDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObjectStealth.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/ObjectPointingModule.h"
#include "SDK/GameObjects/OutlineObjectModule.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Physics/CollisionBits.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/utils/AutoPitch.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/SoundServices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tank_object_detail
{
constexpr float kPointingRange = 500.0f;      // metres
constexpr float kPointingCone = 0.7853982f;   // radians
constexpr uint32_t kSpawnProtectionModeBit = 2;
constexpr int kCampaignMatchKind = 2;
constexpr float kIdleSpeed = 0.5f;            // m/s
constexpr int kFirstHumanActor = 0, kLastHumanActor = 254;
constexpr float kCentringGain = 10.0f;        // turret centring input per radian of error
constexpr int kPlayerMapIcon = 183;
constexpr int kNoClassIcon = 85;
constexpr float kNavigationSearch = 30.0f;       // metres around the tank
constexpr float kNavigationLostDistance = 10.0f; // metres on the ground plane

float ClampUnit(float v) { return std::max(-1.0f, std::min(1.0f, v)); }
float WrapPi(float a)
{
    if (!std::isfinite(a))
        return 0.0f;
    return TankWrapAngle(a);
}
// A build value by its card key; 0 for an unknown key.
float ParamByKey(const VehicleParams& params, const char* key)
{
    const int index = FindCardParam(key);
    return index >= 0 ? params.values[index] : 0.0f;
}
float HeadingOf(const Vector3& d) { return std::atan2(d.x, d.z); }
float PitchOf(const Vector3& d) { return std::asin(ClampUnit(d.y / std::max(1e-6f, d.Length()))); }
} // namespace tank_object_detail


int TankMapIcon(int tankClass, int kind, bool isPlayerObject)
{
    using namespace tank_object_detail;
    if (isPlayerObject && kind == 1)
        return kPlayerMapIcon;
    // (kind 1, other kinds) per class; 90 and 97 are left out on purpose: classes 5 and 6 share a row.
    static const int kIcons[8][2] = {{kNoClassIcon, kNoClassIcon}, {92, 85}, {93, 86}, {94, 87},
                                     {95, 88},                     {96, 89}, {96, 89}, {98, 91}};
    if (tankClass < 1 || tankClass > 7)
        return kNoClassIcon;
    return kIcons[tankClass][kind == 1 ? 0 : 1];
}

TankObject::TankObject(TankDef* def)
    : GameObject(def), definition(def), tracksLeaveTrails(def ? def->tracksLeaveTrails : true),
      m_storedState(def ? def->GetStoredTransform() : nullptr)
{
    m_stack = def ? def->GetStack() : nullptr;
    tankClass = m_stack ? m_stack->GetTankClass() : 0;
    m_lightOn = 1; // the light is switched on by the first light update of a network guest, not here
}

TankObject::~TankObject()
{
    StopSoundsAndEffects();
    DeleteOwnedParts();
    DeleteHitsInformation();
    delete ownStack;
    ownStack = nullptr;
    tankClass = 0;
}

void TankObject::DeleteOwnedParts()
{
    for (PSystem** effect : {&fireEffect, &waterMoveEffect, &boatTrailEffect, &underwaterEffect})
        if (*effect)
        {
            (*effect)->Stop();
            *effect = nullptr;
        }
    for (TrackTrail*& trail : trackTrails)
    {
        delete trail;
        trail = nullptr;
    }
    delete engineSound;
    engineSound = nullptr;
    delete tracksSound;
    delete turretSound;
    delete waterHitSound;
    tracksSound = turretSound = waterHitSound = nullptr;
    // The body, shape and vehicle belong to the tracked physics, not to GameObject's tear-down.
    RemoveFromPhysicsWorld(nullptr);
    m_body = nullptr;
    m_shape = nullptr;
    m_vehicle = nullptr;
    delete physicsTank;
    physicsTank = nullptr;
    // A wreck still showing the model lets go of it before it is deleted.
    if (DeathTankObject* wreck = m_modelBorrower)
        wreck->LenderDeleted(this);
    m_modelBorrower = nullptr;
    delete model;
    model = nullptr;
}

int TankObject::ActorIdOfDefinition() const
{
    ObjectDef* def = GetDefinition();
    const ActorDef* actorDef = def ? def->AsActorDef() : nullptr;
    return actorDef ? actorDef->actorId : -1;
}

bool TankObject::HasActorId() const
{
    using namespace tank_object_detail;
    const int id = ActorIdOfDefinition();
    return id >= kFirstHumanActor && id <= kLastHumanActor;
}

// The control actions are taken in TankObjectDrive.cpp.

void TankObject::Init()
{
    using namespace tank_object_detail;
    GameObject::Init();
    m_hitDamage = 1;
    GameMode* mode = GetCurrentGameMode();
    m_spawnProtection = mode && (static_cast<uint32_t>(mode->GetModeMask()) & kSpawnProtectionModeBit) != 0;

    m_primaryActor = 0;
    if (definition)
    {
        m_stack = definition->GetStack();
        RefuseBuildWithoutTank();
    }
    // An empty build (cards not loaded, a definition not filled yet) has nothing to put right.
    if (m_stack && !m_stack->IsEmpty())
        m_stack->SanitizeStackAtInit();
    tankClass = m_stack ? m_stack->GetTankClass() : 0;
    asmRecord = nullptr;
    // An empty build (a definition not filled yet) has no parameters: the tank keeps the ones it was given.
    if (m_stack && !m_stack->IsEmpty())
        params = m_stack->GetVehicleParams();

    steerInput = throttleInput = driveSteer = driveThrottle = 0.0f;
    pitchInput = yawInput = aimPitch = aimYaw = mortarAimPitch = mortarAimYaw = steerOverride = 0.0f;
    traverseSide = 0;
    gunDirection = Vector3(0.0f, 0.0f, -1.0f);
    posBlend = rotBlend = false;
    posBlendTime = posBlendDuration = rotBlendTime = rotBlendDuration = 0.0f;
    hitShakeTime = hitShakeStrength = recoilTime = 0.0f;
    hitShakeDir = m_direction;

    if (params)
        m_life = m_maxLife = params->values[CARD_PARAM_LIFE];
    ResetFactors();

    m_deathDelay = 0.0f;
    m_deathDelayDefault = TANK_DYING_TIME;
    attachTarget = nullptr;
    attachOffset = Vector3();
    contactCount = 0;
    m_blinkTimer = 0.0f;
    prevHeight = 1.0f;
    splashTimer = 0.0f;
    waterMoveEffect = boatTrailEffect = underwaterEffect = nullptr;
    autoThrottleTimer = 0.0f;
    headingDelta = 0.0f;
    fullUpdateCounter = 0;
    missSoundCooldown = 0.0f;
    if (!mode || mode->GetMatchKind() != kCampaignMatchKind)
        m_hudFlagB = 1;

    m_pointingModule = new ObjectPointingModule();
    m_pointingModule->SetLength(kPointingRange);
    m_pointingModule->SetOrigin(Vector3());
    m_pointingModule->SetDirection(Vector3(0.0f, 0.0f, -1.0f));
    m_pointingModule->SetViewAngle(kPointingCone);
    m_pointingModule->SetFlag(true);
    CreateOutlineModule();

    // A turret with a traverse limit is never held in world space.
    stabilised = (m_options & 1u) != 0 && !(params && params->turretYawLimit > 0.0f);
}

void TankObject::RefuseBuildWithoutTank()
{
    const char* why = m_stack && !m_stack->IsEmpty() ? m_stack->WhyNoTank() : nullptr;
    // The hangar shows a build the player is still putting together as it stands.
    GameMode* mode = GetCurrentGameMode();
    if (!why || (mode && mode->GetMatchKind() == KELVO_KIND_MENU))
        return;
    // The match's fallback: a generated build at the refused one's level, as a match started without a build
    // gets. Left as it was (and said so) when no build can be generated.
    const int level = std::clamp(static_cast<int>(m_stack->GetAverageLevel() + 0.5f), 1, 100);
    StackCfg* fallback = CreateGeneratedStack(0, level, level, 1, 1, 0);
    const bool usable = fallback && !fallback->IsEmpty() && !fallback->WhyNoTank();
    DebugLog("\nThe build %s cannot make a tank (%s): %s", m_stack->GetName(), why,
             usable ? "the fallback build is used" : "no fallback build could be made");
    if (usable)
    {
        definition->SetStack(fallback);
        m_stack = definition->GetStack();
    }
    delete fallback;
}

void TankObject::CreateHitsInformation()
{
    DeleteHitsInformation();
    hitsInfo = new TankObjectHitsInformation();
    hitsInfo->SetOwner(this);
    m_hitsInformation = hitsInfo;
}

void TankObject::DeleteHitsInformation()
{
    delete hitsInfo;
    hitsInfo = nullptr;
    m_hitsInformation = nullptr;
}

void TankObject::PostCreate()
{
    if (m_stack)
        m_stack->SaveEnabledFlags();
    if (m_spawnProtection && params)
        SetInvulnerableFor(params->spareValue); // the spawn-protection time
    // Part models already on the GPU need not keep their source data.
    ReleasePartModelData();
}

void TankObject::CreateOutlineModule()
{
    if (m_module)
        return;
    m_module = new OutlineObjectModule();
    m_module->SetOwner(this);
    m_module->SetHighlightDefClass(TankDef::s_typeId);
    m_module->Reset();
    if (HasActorId())
        m_module->SetPlayerMode(true);
}

void TankObject::CreateStealth()
{
    delete m_stealth;
    const float f = ActorIdOfDefinition() == -1 ? 1.1f : 1.0f;
    const float detection = params ? params->detectionVal_percent() : 1.0f;
    const float stealthValue = params ? params->stealthVal_percent() : 1.0f;
    // Without a stealth value the factor stays the component's own 1.
    m_stealth = MakeCombatStealth(this, detection * f, stealthValue > 0.0f ? f / stealthValue : 1.0f);
}

void TankObject::SetState(int32_t state)
{
    const int32_t previous = m_state;
    const float dyingLeft = m_deathDelay;
    GameObject::SetState(state);
    // Dying again keeps the running timer (the base would start it over).
    if (state == GAMEOBJECT_DESTROYED)
        m_deathDelay = previous == GAMEOBJECT_DESTROYED ? dyingLeft : m_deathDelayDefault;
    if (state == GAMEOBJECT_DESTROYED && previous == GAMEOBJECT_ALIVE)
        OnDestroyed();
    if (state == GAMEOBJECT_WRECK && previous != GAMEOBJECT_WRECK)
    {
        ClearInvulnerableTimer();
        if (!m_deathSpawned)
        {
            m_deathSpawned = true;
            SpawnWreck();
        }
    }
    if (state == GAMEOBJECT_ALIVE && previous != GAMEOBJECT_ALIVE)
    {
        m_deathSpawned = false;
        if (m_actor && m_spawnProtection && params)
            SetInvulnerableFor(params->spareValue);
        for (TrackTrail* trail : trackTrails)
            if (trail)
                trail->Reset();
        if (model)
            model->Restore();
        m_attacker = nullptr;
        if (m_stealth)
            m_stealth->ResetDefaults();
        if (m_stack)
        {
            m_stack->RestoreEnabledFlags();
            if (!m_stack->IsEmpty())
                params = m_stack->GetVehicleParams();
            // Rebuilt parameters start from the tracked gearbox again.
            if (params && IsHover())
                params->gearCount = 1;
        }
        for (Weapon* weapon : m_weapons)
            if (weapon)
                weapon->ResetState();
        if (physicsTank)
            physicsTank->ResetWheelState();
    }
}

void TankObject::Respawn()
{
    SetState(GAMEOBJECT_ALIVE);
    m_life = m_maxLife;
    recoilTime = hitShakeTime = hitShakeStrength = 0.0f;
    hitShakeDir = m_direction;
    SetExplosion(0, 0.0f);
    ResetOffMapTimer();
    if (hitsInfo)
        hitsInfo->Reset();
    for (bool& shown : damageMeshShown)
        shown = false;
    m_deathDelay = m_deathDelayDefault;
    // A tank that died touching others had its engine cut by the collision; it comes back running.
    if (contactCount > 0 && engineSound)
        engineSound->enabled = engineSoundOn = true;
    contactCount = 0;
    prevHeight = 1.0f;
    splashTimer = 0.0f;
    headingDelta = 0.0f;
}

GameObject* TankObject::SpawnWreck()
{
    GameMode* mode = GetCurrentGameMode();
    if (!mode || !GetDefinition())
        return nullptr;
    DeathTankDef* def = new DeathTankDef();
    char name[160];
    const char* stackName = m_stack ? m_stack->GetName() : nullptr;
    std::snprintf(name, sizeof(name), "%s_death", stackName && stackName[0] ? stackName : "tank");
    def->SetName(name);
    def->SetTeam(TEAM_NEUTRAL);
    def->showOnHud = false;
    if (m_stack)
        def->SetStack(m_stack);
    // The wreck shows this tank's own model, in the paint and with the parts it lost: it takes it while it is
    // made, so that it builds none of its own.
    def->dyingTank = this;
    // A tank that went down deeper than half its height drowned.
    def->deathKind = m_position.y < -0.5f * GetLocalBounds().GetSize().y ? 1 : 0;
    def->SetTag(GetId());
    def->SetPosition(GetPosition());
    Vector3 angles;
    GetOrientation().GetEulerXYZ(angles.x, angles.y, angles.z);
    def->SetRotation(angles);
    MapEditor* registry = mode->GetMapEditor();
    if (registry)
        registry->AddDef(def);
    GameObject* made = mode->CreateObject(def, nullptr);
    def->dyingTank = nullptr;
    DeathTankObject* hull = dynamic_cast<DeathTankObject*>(made);
    if (!registry)
    {
        // Without a map registry the hull keeps its definition alive for as long as it exists.
        if (hull)
            hull->AdoptDefinition();
        else
            delete def;
    }
    if (made)
        made->SetDeathDelay(m_deathDelayDefault);
    if (hull)
    {
        // The hull lies for the tank's death time, its turret as the tank's was, and goes when the tank lives
        // again or is gone.
        hull->SetLifetime(m_deathDelayDefault);
        hull->SetTurretAngles(turretAnglesRender.y, turretAnglesRender.x);
        hull->SetDeathOwner(this);
    }
    return made;
}

void TankObject::LendModelTo(DeathTankObject* wreck)
{
    if (m_modelBorrower == wreck)
        return;
    // An earlier wreck still showing the model (the tank came back and died again before it noticed) gives
    // it back first.
    if (DeathTankObject* earlier = m_modelBorrower)
        earlier->ReturnTankModel();
    m_modelBorrower = wreck;
}

void TankObject::ModelReturnedBy(DeathTankObject* wreck)
{
    if (m_modelBorrower == wreck)
        m_modelBorrower = nullptr;
}

void TankObject::ResetOffMapTimer() { offMapStart = offMapTime = 0.0f; }

bool TankObject::IsOffMapTooLong() { return offMapTime - offMapStart > TANK_OFF_MAP_LIMIT; }

void TankObject::CheckOffMap(float dt)
{
    using namespace tank_object_detail;
    if (!offMapCheck || !physicsTank || m_position.y < TANK_OFF_MAP_FLOOR)
    {
        ResetOffMapTimer();
        return;
    }
    bool lost = m_transform.GetColumn3(1).y < 0.0f; // upside down
    PhysicsBody* body = GetPhysicsBody();
    GameMode* mode = GetCurrentGameMode();
    if (!lost && body && (body->GetCollisionMask() & kCollisionTerrain) && IsEnabledAndAlive() && mode)
        lost = mode->GetTerrainHeight(m_position) - 1.0f > m_position.y; // fell through the ground
    if (lost)
    {
        offMapTime += dt;
        return;
    }
    // A computer tank far from the navigation mesh cannot find its way back.
    GameNavigation* navigation = mode ? mode->GetNavigation() : nullptr;
    if (navigationCheck && m_actor && m_actor->GetKind() == ACTOR_KIND_AI && navigation && navigation->IsLoaded())
    {
        Vector3 nearest;
        dtPolyRef poly = 0;
        if (navigation->FindNearestPoint(m_position, &nearest, &poly, kNavigationSearch) && poly != 0)
        {
            const float dx = nearest.x - m_position.x, dz = nearest.z - m_position.z;
            if (dx * dx + dz * dz > kNavigationLostDistance * kNavigationLostDistance)
            {
                offMapTime += dt;
                return;
            }
        }
    }
    ResetOffMapTimer();
}

void TankObject::UpdateBuildStatistics()
{
    const AchievementServices& services = GetAchievementServices();
    Statistics* stats = services.statistics;
    if (!stats || !m_stack)
        return;
    // Entries are keyed by the build's server id, as every other per-build counter is.
    const int32_t id = static_cast<int32_t>(m_stack->m_dbId);
    if (!stats->FindWeaponStats(id))
        return;
    if (IsPlayerControlled() && physicsTank && std::isfinite(GetSpeed()))
        stats->AddWeaponSpeed(id, static_cast<int>(std::fabs(GetSpeed())));
    stats->AddWeaponUsedTime(id);
    if (!statsPosValid)
    {
        statsPrevPos = renderPosition;
        statsPosValid = true;
    }
    stats->AddWeaponDistance(id, (renderPosition - statsPrevPos).Length());
    statsPrevPos = renderPosition;
}

void TankObject::Update()
{
    using namespace tank_object_detail;
    const float dt = FrameTime;
    GameMode* mode = GetCurrentGameMode();

    // 1: the build's statistics (kept only for builds that have an entry).
    UpdateBuildStatistics();
    // 2: sound cooldowns.
    collisionCooldown -= dt;
    if (missSoundCooldown > 0.0f)
        missSoundCooldown -= dt;
    drownTime = IsBelowZeroHeight() ? drownTime + dt : 0.0f;
    // 3: whether this is the match's player object.
    m_primaryActor = mode && mode->GetPlayerObject() == this ? 1 : 0;
    // Lost tanks and the hit record are stepped once, by GameObject's step below.
    // 6: forced throttle.
    if (autoThrottleTimer > 0.0f)
    {
        autoThrottleTimer = std::max(0.0f, autoThrottleTimer - dt);
        throttleInput = std::min(autoThrottleTimer, 1.0f);
    }
    // 7: an outside driver steers; the turret swings back over the hull, except while a computer turns
    // the tank on the spot and so aims it with the hull.
    if (drivenFromOutside)
    {
        steerInput = outsideSteer;
        throttleInput = outsideThrottle;
        GameActor* actor = GetActor();
        GameAI* ai = actor ? actor->GetAI() : nullptr;
        const bool turningOnTheSpot = steerInput != 0.0f && throttleInput == 0.0f;
        if (!(ai && ai->IsEnabled() && turningOnTheSpot))
        {
            const Vector2 centring = TankTurretCentring(-m_transform.GetColumn3(2), gunDirection);
            pitchInput = centring.x;
            yawInput = centring.y;
        }
    }
    // 8: fire triggers of the control handler.
    for (int slot = 0; slot < 2; ++slot)
        if (firing[slot] != (m_firingSlots[slot] != 0))
        {
            m_firingSlots[slot] = firing[slot] ? 1 : 0;
            SetFiringInSlot(firing[slot], slot);
        }
    // 9: only a living tank drives and aims.
    if (m_state != GAMEOBJECT_ALIVE)
    {
        steerInput = throttleInput = pitchInput = yawInput = 0.0f;
        mortarAimPitch = mortarAimYaw = 0.0f;
    }
    // 10: the mortar in use takes its aim inputs.
    if (IsMortarMode())
        if (MortarGun* mortar = dynamic_cast<MortarGun*>(mortarGun))
            mortar->SetAimInput(Vector2(mortarAimPitch, mortarAimYaw));
    // 11: outline and the object timer.
    if (m_module)
        m_module->Update();
    UpdateFactorTimer();
    // 12: a guest's drawn tank eases toward the host's last correction.
    UpdateNetworkBlend(dt);
    UpdateEngineSound();
    // 13: the forward direction of drawing.
    m_direction = -m_transform.GetColumn3(2);
    // 14: recoil and hit rocking.
    const Matrix steady = m_transform;
    UpdateTankEffects();
    Matrix steadyInverse;
    drawnRock = Matrix::GetInverse(steady, steadyInverse) ? Matrix::Multiply(steadyInverse, m_transform) : Matrix();
    // 15: riding on another object.
    if (attachTarget)
    {
        Matrix at = attachTarget->GetTransform();
        const Vector3 p = at.TransformPoint(attachOffset);
        at.SetTranslation(p);
        m_transform = at;
        m_position = p;
        drawnRock = Matrix();
        if (PhysicsBody* body = GetPhysicsBody())
        {
            body->SetWorldTransform(at);
            body->SetLinearVelocity(Vector3());
        }
    }
    // 16.
    if (!Matrix::GetInverse(m_transform, m_inverseTransform))
        m_inverseTransform = Matrix();
    RefreshCentrePoint();
    // 17: the model follows the tank.
    UpdateModelPose();
    // 18.
    cameraDistanceSq = GetDistanceSqToCamera();
    // 19: also CheckOffMap, the hit record and the weapons' reloads.
    GameObject::Update();
    // 20: idle timer and the stationary flag.
    UpdateStationaryFlag();
    // 22, 23.
    if (m_stealth)
        m_stealth->Update();
    UpdatePointing();
    // 24: a dying tank becomes a wreck when its timer runs out.
    if (m_state == GAMEOBJECT_DESTROYED)
    {
        m_deathDelay -= dt;
        if (m_deathDelay < 0.0f)
            SetState(GAMEOBJECT_WRECK);
    }
    // 21: water entry.
    UpdateWaterEntry();
    // 25.
    UpdateHoverWaterContact();
    // 26.
    UpdateInvulnerability();
    // End of the step: the brakes and the turret traverse sound.
    UpdateStopSound();
    UpdateTurretSound();
}

void TankObject::UpdateModelPose()
{
    if (!model)
        return;
    const bool hidden = m_lodLevel == LOD_HIDDEN || (m_primaryActor && IsPlayerInSpecialMode());
    model->SetVisible(!hidden);
    if (!hidden)
        model->SetLod(GetLodIndex());
    TankAsmPart* root = model->GetRoot() ? model->GetRoot() : model->GetBody();
    if (!root)
        return;
    root->SetMatrix(1, m_transform);
    model->ApplyTurretRotation(turretAnglesRender.x, turretAnglesRender.y);
    if (physicsTank)
        model->ScrollTracks(physicsTank->GetTrackRotationStep());
    root->SendEvent(12, m_life);
    root->SendEvent(kTankAsmEventSpeed, m_speed);
    root->SendEvent(8, averageSpeed);
    root->SendEvent(14, physicsTank ? physicsTank->GetRpm() : 0.0f);
    model->Update();
}

void TankObject::UpdateStationaryFlag()
{
    // The idle timer runs down in GameObject's step; moving restarts it.
    if (std::fabs(GetSpeed()) > TANK_STILL_SPEED)
    {
        m_blinkFlag = 0;
        m_blinkTimer = TANK_QUIET_DELAY;
    }
    else
        m_blinkFlag = 1;
}

void TankObject::UpdatePointing() { UpdateAimMarker(); }

void TankObject::GetPositionCopy(Vector3& out) { out = m_position + m_transform.GetColumn3(1) * m_centreLift; }

void TankObject::Render(int pass)
{
    if (m_lodLevel != LOD_HIDDEN && model)
        model->Render(pass);
}

bool TankObject::DrawsOpaqueLayerOne() { return m_lodLevel != LOD_HIDDEN && model && model->DrawsOpaqueBatch(); }

void TankObject::SetEnabled(bool on)
{
    GameObject::SetEnabled(on);
    m_lodLevel = LOD_HIDDEN; // the next visibility update decides again
}

void TankObject::StopSoundsAndEffects()
{
    for (PSystem* effect : {fireEffect, waterMoveEffect, boatTrailEffect, underwaterEffect})
        if (effect)
            effect->SetEmitting(false);
    // A model lent to this tank's wreck burns on there: its fires and smoke are the wreck's to end, when it
    // gives the model back (the match disables the dead tank just after the wreck took it).
    if (model && model->GetRoot() && !m_modelBorrower)
        model->GetRoot()->ClearEffects(true);
    if (tracksSound)
        tracksSound->Pause();
}

void TankObject::OnPSystemDeath(PSystem* system)
{
    for (PSystem** effect : {&fireEffect, &waterMoveEffect, &boatTrailEffect, &underwaterEffect})
        if (*effect == system)
            *effect = nullptr;
}

void TankObject::OnActorKindChanged(int32_t newKind, int32_t oldKind)
{
    if (oldKind <= 0 || !m_module)
        return;
    if (newKind == 0)
    {
        m_module->SetPlayerMode(true);
        m_module->SetColoursResolved(false);
    }
    else
        m_module->SetPlayerMode(false);
}

void TankObject::SetPointingTarget(Vector3 direction)
{
    if (m_pointingModule)
        m_pointingModule->SetDirection(direction);
}

float TankObject::GetOutlineRange() { return params ? params->lockDist_m() : GameObject::GetOutlineRange(); }

void TankObject::SetModelOutlineLook(const Color& colour, float width)
{
    if (!model)
        return;
    model->outlineColor = colour;
    model->outlineWidth = width;
}

void TankObject::SetModelHighlighted(bool on)
{
    if (model)
        model->outlined = on;
}

const char* TankObject::GetConfigName()
{
    if (m_configName.empty())
    {
        const char* name = m_stack ? m_stack->GetName() : nullptr;
        m_configName = name && name[0] ? name : "none";
    }
    return m_configName.c_str();
}

int TankObject::GetStackValue() { return m_stack ? static_cast<int>(m_stack->GetAverageLevel()) : 0; }

int TankObject::GetIconFrame(int forMap)
{
    GameMode* mode = GetCurrentGameMode();
    return TankMapIcon(tankClass, forMap, mode && mode->GetPlayerObject() == this);
}

bool TankObject::GetMarkerFlag()
{
    const ObjectDef* def = GetDefinition();
    return !def || def->showOnHud;
}

void TankObject::SetInputEnabled(bool on)
{
    GameObject::SetInputEnabled(on);
    StopMovement();
}

void TankObject::StopMovement() { steerInput = throttleInput = pitchInput = yawInput = 0.0f; }

void TankObject::SetOptions(uint32_t bits)
{
    GameObject::SetOptions(bits);
    SetStabilised((bits & 1u) != 0);
}

float TankObject::GetLockDistance() { return params ? params->lockDist_m() : 0.0f; }

float TankObject::GetRadarRange()
{
    using namespace tank_object_detail;
    return params ? ParamByKey(*params, "radarDist_m") * 100.0f : 0.0f;
}

void TankObject::ReleasePartModelData()
{
    if (model)
        model->ReleaseModelData();
}

Vector3 TankObject::GetGunForward()
{
    TankAsmPart* gun = model ? model->GetGun() : nullptr;
    return gun ? -gun->GetWorldMatrix()->GetColumn3(2) : gunDirection;
}

bool TankObject::IsAimValid() { return m_pointingModule && m_pointingModule->GetFlag(); }

void TankObject::AttachTo(GameObject* target, float x, float y, float z)
{
    attachTarget = target;
    attachOffset = Vector3(x, y, z);
}
