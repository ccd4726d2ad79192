// A tank's sounds and effects: the engine set and tracks sound by the camera distance, the recoil and hit
// rocking of the hull, the shot dust, the fire of a fire critical, the death explosion, its contacts with
// tanks and props, and the one-shot sounds of braking, entering water and a shell passing by.
#include "Game/GameObjects/TankObject.h"

#include "Game/Configs/StackCfg.h"
#include "Game/Configs/WeaponParams.h"
#include "Game/GameObjects/GameEffectsCollection.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPart.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/GameMode/GameModeMessages.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/effect/particles/PSystem.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameObjects/PhysicsTank.h"
#include "Game/GameObjects/TankControlRules.h"
#include "Game/PlayerData/Achievements.h"
#include "Game/PlayerData/Statistics.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObjectStealth.h"
#include "SDK/GameMode/WeaponMessages.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/GroundAssets/EnvPropsLayer.h"
#include "SDK/Physics/CollisionBody.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/CollisionObject.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/effect/particles/EffectsCollection.h"
#include "SDK/math/Quaternion.h"
#include "SDK/math/Random.h"
#include "SDK/utils/AutoPitch.h"
#include "SDK/utils/SoundServices.h"

#include <algorithm>
#include <cmath>

namespace tank_effects_detail
{
constexpr float kSoundRangeSq = 100.0f * 100.0f; // square metres: beyond, the engine and tracks pause
constexpr float kTracksVolume = 0.3f;
constexpr float kTracksFullSpeed = 5.0f;         // m/s
constexpr int kMachineGunShotsPerRock = 5;       // a machine gun rocks the hull one shot in five
constexpr int kRecoilParam = 75;                 // weaponRecoil of the weapon's card parameters
constexpr float kRecoilShare = 0.5f;
constexpr float kPi = 3.14159265358979f;
// Water: the wake runs above this speed (m/s) below this height (m); entering water above 3 m/s splashes.
constexpr float kWaterMoveSpeed = 3.6f;
constexpr float kWaterMoveHeight = 1.0f;
constexpr float kSplashSpeed = 3.0f;
constexpr float kSplashTime = 2.0f; // seconds
// The turret sound: a standing tank (below 5 m/s) whose turret turned a little (under 0.17 rad a step).
constexpr float kTurretSoundSpeed = 5.0f;
constexpr float kTurretSoundMaxTurn = 0.17f;    // radians per step
constexpr float kTurretSoundMinTurn = 1.1920929e-7f;

// The brakes: a forward speed squared dropping from above this to below it (m^2/s^2).
constexpr float kStopSpeedSq = 2.5f;
constexpr float kBrakeRange = 10.0f;     // world units
constexpr float kWaterHitRange = 25.0f;  // world units
// Tank contacts: sparks at this scale, and while touching only when the faster tank goes above 1.5 m/s.
constexpr float kContactSparksScale = 0.6f;
constexpr float kContactSparksSpeed = 1.5f;
// Props of these materials (destroy kinds) bang when a tank runs into them.
constexpr int kHardPropMaterial = ENVTYPE_UNSET; // materials that answer a ram with the wall sound
constexpr int kHoledPropMaterial = ENVTYPE_ROCK;
// Each shot of a weapon makes the tank this much easier to see (the stealth's fire time, seconds).
constexpr float kShotExposure = 3.0f;
// A shell passing the player: the cooldown is one of two, the volume and pitch drawn in these ranges.
constexpr float kMissCooldownShort = 0.4f;
constexpr float kMissCooldownLong = 1.0f;
constexpr float kMissVolumeMin = 0.25f, kMissVolumeSpan = 0.75f;
constexpr float kMissPitchMin = 0.5f, kMissPitchSpan = 1.5f;

// The other side of a contact: the record's other body's user; never the tank itself.
CollisionObject* ContactOther(TankObject* tank, PhysicsCollisionInfo& contact)
{
    CollisionBody* body = contact.GetBodyB();
    CollisionObject* other = body ? body->GetCollisionObject() : nullptr;
    return other == static_cast<CollisionObject*>(tank) ? nullptr : other;
}

TankObject* ContactTank(CollisionObject* other)
{
    GameObject* object = other ? other->AsGameObject() : nullptr;
    return object ? object->AsTank() : nullptr;
}

// How hard two tanks press: the faster one's speed.
float ContactStrength(TankObject* tank, TankObject* other)
{
    return std::max(std::fabs(tank->GetSpeed()), std::fabs(other->GetSpeed()));
}

void SpawnContactSparks(const Vector3& point, const Vector3& normal)
{
    EffectsCollection* effects = GetEffectsCollection();
    if (!effects)
        return;
    const float lengthSq = Vector3::Dot(normal, normal);
    const Vector3 along = lengthSq > 1e-12f ? normal * (1.0f / std::sqrt(lengthSq)) : Vector3(0.0f, 1.0f, 0.0f);
    effects->SpawnSparks(point, along, kContactSparksScale);
}

// Turns the 3x3 part of the transform about a world axis, keeping its translation.
void RockTransform(Matrix& transform, const Vector3& axis, float angle)
{
    const float length = std::sqrt(Vector3::Dot(axis, axis));
    if (length <= 0.0f || angle == 0.0f)
        return;
    const Vector3 position = transform.GetTranslation();
    const Matrix rotation = MakeRotationTranslationMatrix(Quaternion::FromAxisAngle(axis * (1.0f / length), angle), Vector3());
    Matrix turned = transform;
    turned.SetTranslation(Vector3());
    transform = Matrix::Multiply(rotation, turned);
    transform.SetTranslation(position);
}

// One step of a decaying rock: -sin(frac(t) 4 pi) times the amplitude times the time left.
// The local player's tank seen through the gun sight.
bool InLocalZoomView(TankObject* tank)
{
    GameMode* mode = GetCurrentGameMode();
    GameCamera* camera = mode ? mode->GetCamera() : nullptr;
    return mode && camera && mode->GetPlayerObject() == tank && camera->specialView;
}

float RockAngle(float timeLeft, float strength)
{
    const float frac = timeLeft - std::floor(timeLeft);
    return -std::sin(frac * 4.0f * kPi) * (kPi / 6.0f) * strength * timeLeft;
}
} // namespace tank_effects_detail

void TankObject::UpdateEngineSound()
{
    using namespace tank_effects_detail;
    const bool dead = m_state == GAMEOBJECT_WRECK;
    if (engineSoundOn && dead)
        engineSoundOn = false;
    // Far tanks pause rather than stop, so that a tank coming back resumes without reloading.
    if (cameraDistanceSq > kSoundRangeSq)
    {
        engineSoundOn = false;
        if (tracksSound && tracksSound->IsPlaying())
            tracksSound->Pause();
    }
    else
    {
        if (!dead)
            engineSoundOn = true;
        if (tracksSound && !tracksSound->IsPlaying())
            tracksSound->Play();
    }
    if (engineSound)
    {
        engineSound->enabled = engineSoundOn;
        engineSound->position = renderPosition;
        engineSound->direction = renderDirection;
        engineSound->Update(physicsTank ? physicsTank->GetRpm() : 0.0f);
    }
    if (tracksSound && tracksSound->IsPlaying())
    {
        tracksSound->SetVolume(kTracksVolume * std::clamp(std::fabs(GetSpeed()) / kTracksFullSpeed, 0.0f, 1.0f));
        tracksSound->SetPosition(renderPosition);
        tracksSound->SetConeOrientation(renderDirection);
    }
    if (turretSound)
        turretSound->SetPosition(renderPosition);
}

void TankObject::UpdateTankEffects()
{
    using namespace tank_effects_detail;
    const float dt = FrameTime;
    const float height = m_position.y;
    const float speed = std::fabs(averageSpeed);
    if (waterMoveEffect)
    {
        const bool wanted = HasActorId() && !InLocalZoomView(this);
        if (!wanted || speed < kWaterMoveSpeed || height > kWaterMoveHeight)
            waterMoveEffect->SetEmitting(false);
        else if (speed > kWaterMoveSpeed && height < kWaterMoveHeight && !waterMoveEffect->emitting)
            waterMoveEffect->SetEmitting(true);
    }
    if (height < 0.0f)
    {
        if (!underwaterEffect)
            underwaterEffect = SpawnEffectAt(PCfgMgr::GetConfig("vehicle_underwater.psc"),
                                             Vector3(m_position.x, 0.0f, m_position.z));
        // Parented to the tank (so the tank hears when it dies), held at the water's surface above it.
        if (underwaterEffect)
            underwaterEffect->SetEmitter(this, Vector3(0.0f, -height, 0.0f), Vector3(0.0f, 1.0f, 0.0f), false);
    }
    else if (underwaterEffect)
    {
        underwaterEffect->Stop();
        underwaterEffect = nullptr;
    }
    UpdateHoverTrail();
    const Vector3 up(0.0f, 1.0f, 0.0f);
    if (recoilTime >= 0.0f)
    {
        const Vector3 mount = mainGun ? mainGun->mountDirection : Vector3(0.0f, 0.0f, -1.0f);
        RockTransform(m_transform, Vector3::Cross(mount, up), RockAngle(recoilTime, 0.2f));
        recoilTime -= dt;
    }
    if (hitShakeTime >= 0.0f)
    {
        RockTransform(m_transform, Vector3::Cross(hitShakeDir, up), RockAngle(hitShakeTime, hitShakeStrength));
        hitShakeTime -= dt;
    }
}

const char* TankObject::HoverTrailFor(const bool onWater[4])
{
    return (onWater[0] && onWater[1]) || (onWater[2] && onWater[3]) ? "boat_trail_idle.psc"
                                                                    : "boat_trail_idle_dust.psc";
}

void TankObject::UpdateHoverTrail()
{
    if (!IsHover())
    {
        if (boatTrailEffect)
            boatTrailEffect->SetEmitting(false);
        return;
    }
    GameMode* mode = GetCurrentGameMode();
    PhysicsBody* water = mode ? mode->GetGroundPlaneBody() : nullptr;
    const btCollisionObject* waterObject = water ? water->GetRigidBody() : nullptr;
    bool onWater[TANK_TRACK_CONTACTS] = {};
    for (int i = 0; i < TANK_TRACK_CONTACTS && waterObject && physicsTank; ++i)
        if (const btWheelInfo* wheel = physicsTank->GetContactWheel(i))
            onWater[i] = wheel->m_raycastInfo.m_groundObject == waterObject;
    PConfig* wanted = PCfgMgr::GetConfig(HoverTrailFor(onWater));
    if (boatTrailEffect && boatTrailEffect->config != wanted)
    {
        boatTrailEffect->Stop();
        boatTrailEffect = nullptr;
    }
    if (!boatTrailEffect && wanted)
    {
        boatTrailEffect = new PSystem(wanted, Vector3(0.0f, 1.0f, 0.0f));
        AddEffect(boatTrailEffect);
    }
    // Parented to the tank (so the tank hears when it dies), held at the water's surface under it.
    if (boatTrailEffect)
        boatTrailEffect->SetEmitter(this, Vector3(0.0f, -m_position.y, 0.0f), Vector3(0.0f, 1.0f, 0.0f), false);
}

void TankObject::OnWeaponFired(Weapon* weapon)
{
    using namespace tank_effects_detail;
    if (!weapon)
        return;
    if (weapon == mainGun)
    {
        WeaponCfg* config = weapon->GetConfig();
        const bool machineGun = config && config->weaponHash == WeaponClassCode("Machinegun");
        if (!machineGun || weapon->GetClipRounds() % kMachineGunShotsPerRock == 0)
        {
            WeaponParams* primary = m_stack ? m_stack->GetPrimaryWeaponParams() : nullptr;
            recoilTime = kRecoilShare * (primary ? primary->values[kRecoilParam] : 1.0f);
            if (PConfig* dust = PCfgMgr::GetConfig("shoot_dust.psc"))
            {
                PSystem* effect = new PSystem(dust, Vector3(0.0f, 1.0f, 0.0f));
                effect->SetEmitter(this, Vector3(), Vector3(0.0f, 1.0f, 0.0f), false);
                AddEffect(effect);
            }
        }
        m_blinkTimer = 1.0f; // a shot counts as activity
        // The player's shots count in the build's statistics, but not the hangar's test drive.
        GameMode* mode = GetCurrentGameMode();
        GameActor* actor = GetActor();
        Statistics* stats = GetAchievementServices().statistics;
        if (mode && actor && actor == mode->GetPlayerActor() && mode->GetMatchKind() != KELVO_KIND_MENU && stats &&
            m_stack)
            stats->AddWeaponShot(static_cast<int32_t>(m_stack->m_dbId));
    }
    if (m_stealth)
        m_stealth->AddFireTime(kShotExposure);
}

void TankObject::OnCollisionBegin(PhysicsCollisionInfo& contact)
{
    using namespace tank_effects_detail;
    CollisionObject* other = ContactOther(this, contact);
    if (!other)
        return;
    if (auto* mode = dynamic_cast<GameModeKelvo*>(GetCurrentGameMode()))
        mode->OnObjectCollision(this, other, contact.pointA, &contact);
    const Vector3 point = contact.HasPoint() ? contact.pointA : renderPosition;
    SoundServices& sound = GetSoundServices();
    if (TankObject* tank = ContactTank(other))
    {
        if (HasActorId())
        {
            ++contactCount;
            if (!sound.IsCollisionLoopPlaying())
                sound.StartCollisionLoop(point, ContactStrength(this, tank));
        }
        if (contact.HasPoint())
            SpawnContactSparks(point, contact.normal);
    }
    else if (EnvObject* prop = other->AsEnvObject())
    {
        // The prop's model's material decides whether it rings like a wall; its destroy kind is not a
        // material.
        const int material = prop->GetMaterial();
        if (ActorIdOfDefinition() >= 0 && (material == kHardPropMaterial || material == kHoledPropMaterial))
        {
            if (collisionCooldown <= 0.0f)
                sound.PlayCollisionAt(averageSpeed, point);
            collisionCooldown = std::sqrt(std::max(FrameTime, 0.0f));
        }
        // The ram itself: a fence falls, a tree tips, concrete pushes a slow tank back.
        if (!prop->IsRemoved())
            prop->ApplyHit(this, nullptr, point, nullptr);
    }
    OnCollisionContinue(contact);
}

void TankObject::OnCollisionContinue(PhysicsCollisionInfo& contact)
{
    using namespace tank_effects_detail;
    CollisionObject* other = ContactOther(this, contact);
    TankObject* tank = ContactTank(other);
    // Props take a vehicle's push through their own physics; there is nothing more to do for them here.
    if (!tank || ActorIdOfDefinition() < 0)
        return;
    const float strength = ContactStrength(this, tank);
    const Vector3 point = contact.HasPoint() ? contact.pointA : renderPosition;
    GetSoundServices().MoveCollisionLoop(point, strength);
    if (contact.HasPoint() && strength > kContactSparksSpeed)
        SpawnContactSparks(point, contact.normal);
}

void TankObject::OnCollisionEnd(PhysicsCollisionInfo& contact)
{
    using namespace tank_effects_detail;
    // A respawn forgets the contacts it had, so an end that outlives them counts nothing.
    if (!ContactTank(ContactOther(this, contact)) || !HasActorId() || contactCount <= 0)
        return;
    if (--contactCount == 0)
        GetSoundServices().FadeCollisionLoop();
}

void TankObject::UpdateStopSound()
{
    using namespace tank_effects_detail;
    const float along = Vector3::Dot(m_velocity, -m_transform.GetColumn3(2));
    const float speedSq = along * along;
    if (speedSq < kStopSpeedSq && forwardSpeedSq > kStopSpeedSq)
        GetSoundServices().PlayTankSoundAt(TANK_SOUND_BRAKE_RELEASE, m_position, kBrakeRange, 1.0f);
    forwardSpeedSq = speedSq;
}

void TankObject::OnDestroyed()
{
    Vector3 point = renderPosition;
    point.y += GetTrackOffset();
    GameEffectsCollection::SpawnVehicleDeath(point);
    GetSoundServices().PlayVehicleDeathAt(point);
}

void TankObject::StartFireEffect(Message* message)
{
    auto* hit = static_cast<Message_CriticalHit*>(message);
    if (!hit || hit->kind != 4 || !fireEffect)
        return;
    if (TankAsmPart* turret = model ? model->GetTurret() : nullptr)
        fireEffect->SetEmitter(this, turret->GetSecondMatrix()->GetTranslation(), Vector3(0.0f, 1.0f, 0.0f), false);
    fireEffect->SetEmitting(true);
}

void TankObject::StopFireEffect(Message* message)
{
    auto* hit = static_cast<Message_CriticalHit*>(message);
    if (!hit || hit->kind != 4 || !fireEffect)
        return;
    fireEffect->SetEmitting(false);
}

void TankObject::OnMessage(Message* message)
{
    using namespace tank_effects_detail;
    GameObject::OnMessage(message);
    if (!message)
        return;
    if (message->GetUniqueId() == Message_ProjectileMiss().GetUniqueId())
    {
        // A shell that flew past the player's tank whistles by, not too often.
        auto* miss = static_cast<Message_ProjectileMiss*>(message);
        if (miss->object != this || !IsPlayerControlled() || !miss->weapon || !miss->weapon->AsProjectileGun() ||
            missSoundCooldown > 0.0f)
            return;
        missSoundCooldown = RandomInt(2) == 0 ? kMissCooldownShort : kMissCooldownLong;
        const int index = static_cast<int>(RandomInt(2));
        const float volume = kMissVolumeMin + kMissVolumeSpan * RandomUnit();
        const float pitch = kMissPitchMin + kMissPitchSpan * RandomUnit();
        GetSoundServices().PlayPassingShell(index, volume, pitch);
        return;
    }
    if (message->GetUniqueId() != Message_CriticalHit().GetUniqueId())
        return;
    auto* hit = static_cast<Message_CriticalHit*>(message);
    if (hit->object != this)
        return;
    if (hit->ended)
        StopFireEffect(message);
    else
        StartFireEffect(message);
}

PSystem* TankObject::SpawnEffectAt(PConfig* config, const Vector3& position)
{
    if (!config)
        return nullptr;
    PSystem* effect = new PSystem(config, Vector3(0.0f, 1.0f, 0.0f));
    effect->SetPosition(position.x, position.y, position.z);
    AddEffect(effect);
    return effect;
}

void TankObject::UpdateWaterEntry()
{
    using namespace tank_effects_detail;
    const float offset = GetTrackOffset();
    const float height = m_position.y;
    if (prevHeight + offset > 0.0f && height + offset < 0.0f && std::fabs(averageSpeed) > kSplashSpeed)
    {
        GetSoundServices().PlayTankSoundAt(TANK_SOUND_WATER_HIT, m_position, kWaterHitRange, 1.0f);
        if (!InLocalZoomView(this))
            SpawnEffectAt(PCfgMgr::GetConfig("water_splash_vehicle.psc"), Vector3(m_position.x, 0.0f, m_position.z));
        splashTimer = kSplashTime;
    }
    prevHeight = height;
}

void TankObject::UpdateTurretSound()
{
    using namespace tank_effects_detail;
    if (!turretSound)
        return;
    const float yaw = turretAnglesCur.y;
    const float turn = std::fabs(yaw - lastGunYaw);
    const bool driven = steerInput != 0.0f || throttleInput != 0.0f;
    if (!driven && std::fabs(averageSpeed) < kTurretSoundSpeed && turn * std::sqrt(FrameTime) > kTurretSoundMinTurn &&
        turn < kTurretSoundMaxTurn)
    {
        if (!turretSound->IsPlaying())
            turretSound->Play();
    }
    else if (turretSound->IsPlaying())
        turretSound->Pause();
    lastGunYaw = yaw;
}
