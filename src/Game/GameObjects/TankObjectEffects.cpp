// A tank's sounds and effects: the engine set and tracks sound by the camera distance, the recoil and hit
// rocking of the hull, the shot dust, the fire of a fire critical and the death explosion.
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
#include "SDK/math/Quaternion.h"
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
    }
}

void TankObject::OnDestroyed()
{
    Vector3 point = renderPosition;
    point.y += GetTrackOffset();
    GameEffectsCollection::SpawnVehicleDeath(point);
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
    GameObject::OnMessage(message);
    if (!message || message->GetUniqueId() != Message_CriticalHit().GetUniqueId())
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
