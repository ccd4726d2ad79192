// How a tank aims: the player's aiming actions, the aim controller that turns the turret toward the aim
// marker at the turret's own speed, the stabilised turret, the aim marker, where each weapon is mounted,
// and the mortar mode in which the secondary weapon is aimed instead of the gun.
#include "Game/GameObjects/TankObject.h"

#include "Game/Configs/VehicleParams.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameObjects/GameAI/AutoAimer.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPart.h"
#include "Game/GameObjects/PhysicsTank.h"
#include "Game/GameObjects/TankControlRules.h"
#include "Game/GameObjects/Weapons/MortarGun.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/ObjectPointingModule.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Input/GameAction.h"
#include "SDK/math/MathUtils.h"

#include <algorithm>
#include <cmath>

namespace tank_aim
{
// Pointer motion outside the zoom view turns three times as fast.
constexpr float kPointerScale = 3.0f;
// Pointer motion in the zoom view, times the player's aiming sensitivity.
constexpr float kZoomPointerScale = 0.15f;
// Stick aiming: turn rate per second of step, and the mortar's wider yaw copy.
constexpr float kStickRate = 10.0f;
constexpr float kMortarYawCopy = 100.0f;
// Hull turn while the traverse limit holds the turret: full until the error falls to this, then eased.
constexpr float kTraverseNear = 0.1f;     // radians
constexpr float kTraverseEased = 0.45f;
constexpr float kTurretReturn = -0.05f;
// Camera modes of the mortar view and the driving view.
constexpr int kCameraMortar = 13;
constexpr int kCameraDriving = 2;

float Heading(const Vector3& v) { return std::atan2(-v.x, -v.z); }
float Pitch(const Vector3& v) { return std::asin(std::clamp(v.y, -1.0f, 1.0f)); }
float Clamp1(float x) { return std::clamp(x, -1.0f, 1.0f); }
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

float AimSensitivity() { return GetSettings().options.mouseSensitivity; }

// The guns fire along the gun barrel; the mortar from the secondary weapon part.
bool IsBarrelWeapon(const Weapon* weapon) { return weapon && weapon->GetMount() == WeaponMount::Barrel; }
bool IsSecondaryPartWeapon(const Weapon* weapon)
{
    return weapon && weapon->GetMount() == WeaponMount::SecondaryPart;
}
} // namespace tank_aim

bool TankObject::HandleAimAction(GameAction& action)
{
    const bool mortar = IsMortarMode();
    const bool zoom = IsPlayerInSpecialMode();
    const GameActionVector2* motion = dynamic_cast<const GameActionVector2*>(&action);
    float x = motion ? motion->value.x : 0.0f;
    float y = motion ? motion->value.y : 0.0f;
    // A broken input would spread into the turret and the network; it is refused.
    if (!std::isfinite(x) || !std::isfinite(y))
        return true;

    if (action.id == 18)
    {
        if (!mortar && !zoom)
            return false;
        if (!mortar)
        {
            x *= tank_aim::kZoomPointerScale * tank_aim::AimSensitivity();
            y *= tank_aim::kZoomPointerScale * tank_aim::AimSensitivity();
        }
    }
    if (action.id == 16 || action.id == 18)
    {
        if (mortar)
        {
            pitchInput = mortarAimPitch = tank_aim::Clamp1(y);
            yawInput = mortarAimYaw = tank_aim::Clamp1(-x);
            return true;
        }
        if (!zoom && action.id == 16)
        {
            x *= tank_aim::kPointerScale;
            y *= tank_aim::kPointerScale;
        }
        pitchInput = tank_aim::Clamp1(y);
        yawInput = tank_aim::Clamp1(-x);
        return true;
    }

    // 19: the stick.
    if (action.state == GameActionState::End)
    {
        pitchInput = yawInput = 0.0f;
        return true;
    }
    const float rate = tank_aim::kStickRate * FrameTime * tank_aim::AimSensitivity();
    if (mortar || zoom)
    {
        pitchInput = -rate * y;
        yawInput = -rate * x;
        if (mortar)
        {
            mortarAimPitch = pitchInput;
            mortarAimYaw = tank_aim::kMortarYawCopy * yawInput;
        }
    }
    else
    {
        yawInput -= x;
        ObjectPointingModule* marker = GetPointingModule();
        const Vector3 target = marker ? marker->GetDirection() : gunDirection;
        pitchInput += tank_aim::Clamp1(tank_aim::kStickRate *
                                       WrapAngle(tank_aim::Pitch(target) - tank_aim::Pitch(gunDirection)));
    }
    pitchInput = tank_aim::Clamp1(pitchInput);
    yawInput = tank_aim::Clamp1(yawInput);
    return true;
}

void TankObject::UpdateTurretController()
{
    ObjectPointingModule* marker = GetPointingModule();
    if (marker)
        marker->SetFlag(true);
    if (physicsTank)
    {
        Matrix gun;
        physicsTank->GetGunTransform(gun);
        const Vector3 barrel = gun.GetColumn3(2) * -1.0f;
        if (tank_aim::Finite(barrel) && barrel.LengthSquared() > 0.0f)
            gunDirection = barrel.Normalized();
    }
    if (IsMortarMode())
        return;
    GameMode* mode = GetCurrentGameMode();
    if (!mode || mode->GetPlayerObject() != this)
        return;
    if (GameActor* actor = GetActor())
        if (actor->GetAI() && actor->GetAI()->IsEnabled() &&
            dynamic_cast<NavigatorAIController*>(actor->GetController()))
            return;
    steerOverride = 0.0f;
    const float l = TankTurretStep(params ? params->rotSpeedTurret() : 0.0f);
    if (l <= 0.0f || !marker)
        return;
    const Vector3 target = marker->GetDirection();
    if (!tank_aim::Finite(target) || target.LengthSquared() == 0.0f)
        return;
    const float h = WrapAngle(tank_aim::Heading(target) - tank_aim::Heading(gunDirection));
    const float p = WrapAngle(tank_aim::Pitch(target) - tank_aim::Pitch(gunDirection));
    if (!std::isfinite(h) || !std::isfinite(p))
        return;
    lastYawError = h;

    const float turretYaw = physicsTank ? physicsTank->GetRelativeAim().y : 0.0f;
    const float limit = params ? params->turretYawLimit : 0.0f;
    float yaw = 0.0f;
    if (h != 0.0f)
    {
        const bool driven = steerInput != 0.0f || throttleInput != 0.0f;
        if (!driven && (traverseSide != 0 || (limit > 0.0f && std::fabs(turretYaw + h) > limit)))
        {
            const int side = h >= 0.0f ? 1 : -1;
            if (traverseSide == 0)
                traverseSide = side;
            else if (traverseSide != side)
            {
                traverseSide = 0;
                steerOverride = 0.0f;
            }
            if (traverseSide != 0)
                steerOverride = std::fabs(h) > tank_aim::kTraverseNear ? -float(side)
                                                                       : -tank_aim::kTraverseEased * float(side);
        }
        if (steerOverride == 0.0f)
            yaw = TankTurretYawInput(h, l, steerInput != 0.0f, stabilised, steerInput);
        else
            // The turret returns to the centre while the hull turns.
            yaw = tank_aim::Clamp1(turretYaw * tank_aim::kTurretReturn / l);
    }
    const float pitch = TankTurretPitchInput(p, l);

    // Beyond the gun's elevation along the hull's slope toward the target the marker is not reachable.
    if (params)
    {
        const float relative = WrapAngle(tank_aim::Heading(target) - tank_aim::Heading(m_direction));
        const Vector3 along =
            m_transform.GetColumn3(0) * -std::sin(relative) - m_transform.GetColumn3(2) * std::cos(relative);
        const float slope = tank_aim::Pitch(along.LengthSquared() > 0.0f ? along.Normalized() : along);
        const float wanted = tank_aim::Pitch(gunDirection) - slope + p;
        if (wanted > params->gunPitchUpLimit || wanted < -params->gunPitchDownLimit)
            marker->SetFlag(false);
    }
    pitchInput = pitch;
    yawInput = yaw;
}

void TankObject::WrapTurretAngles() { TankWrapTurretYaw(turretAnglesPrev.y, turretAnglesCur.y); }

void TankObject::SetStabilised(bool on)
{
    if (params && params->turretYawLimit > 0.0f)
        return;
    if (stabilised == on)
        return;
    stabilised = on;
    if (!physicsTank)
        return;
    physicsTank->SetStabilised(on);
    const Vector2 angles = on ? physicsTank->GetAimAngles() : physicsTank->GetRelativeAim();
    turretAnglesPrev = turretAnglesCur = turretAnglesRender = angles;
}

bool TankObject::IsAimStabilised() const { return stabilised || (params && params->turretYawLimit != 0.0f); }

void TankObject::ResetAim()
{
    if (!physicsTank)
        return;
    const Vector2 aim = stabilised ? physicsTank->GetAimAngles() : Vector2(0.0f, 0.0f);
    physicsTank->SetAimAngles(aim.x, aim.y);
}

bool TankObject::IsMortarMode() const { return mortarGun && mortarMode; }

void TankObject::SetMortarMode(bool on)
{
    if (on && !IsEnabledAndAlive())
        return;
    MortarGun* mortar = dynamic_cast<MortarGun*>(mortarGun);
    // Under a roof the mortar cannot fire: its mode is not entered.
    if (on && mortar && !mortar->IsLineOfFireClear())
        return;
    if (mortarGun)
    {
        mortarMode = on;
        if (mortar)
            mortar->SetMortarMode(on);
        GameMode* mode = GetCurrentGameMode();
        GameCamera* camera = mode ? mode->GetCamera() : nullptr;
        if (camera && IsPlayerControlled())
        {
            // The HUD shows the mortar's own elements (its button and the second fire button) while aiming.
            TankHUD* hud = mode->GetHud() ? dynamic_cast<TankHUD*>(mode->GetHud()) : nullptr;
            // Steering and throttle carry over the switch; the turret stops.
            if (on)
            {
                if (hud)
                {
                    hud->OnZoomChanged(false); // the scope view is left first, so the normal one comes back
                    hud->SaveAndShowElements(TANK_HUD_ELEMENT_MORTAR);
                }
                camera->SetMode(tank_aim::kCameraMortar);
                camera->specialView = false;
                pitchInput = yawInput = 0.0f;
            }
            else
            {
                if (hud && (hud->elementMask & TANK_HUD_ELEMENT_MORTAR))
                    hud->RestoreElements();
                camera->SetMode(tank_aim::kCameraDriving);
            }
        }
    }
    mortarAimPitch = 0.0f;
    mortarAimYaw = 0.0f;
}

Vector3 TankObject::GetWeaponMountOffset(Weapon* weapon, int /*index*/)
{
    if (tank_aim::IsSecondaryPartWeapon(weapon))
    {
        TankAsmPart* part = model ? model->GetSecondaryWeapon() : nullptr;
        return part ? part->GetMatrixPtr(2)->GetTranslation() : Vector3();
    }
    if (tank_aim::IsBarrelWeapon(weapon) && physicsTank)
    {
        Vector3 position;
        physicsTank->GetGunLocalPose(&position, nullptr);
        return position;
    }
    return Vector3();
}

Vector3 TankObject::GetWeaponMountDirection(Weapon* weapon)
{
    const Vector3 forward(0.0f, 0.0f, -1.0f);
    if (tank_aim::IsSecondaryPartWeapon(weapon))
    {
        TankAsmPart* part = model ? model->GetSecondaryWeapon() : nullptr;
        return part ? part->GetMatrixPtr(2)->GetColumn3(2) * -1.0f : forward;
    }
    if (tank_aim::IsBarrelWeapon(weapon) && physicsTank)
    {
        Matrix gun;
        physicsTank->GetGunMatrix(gun);
        const Vector3 barrel = gun.GetColumn3(2) * -1.0f;
        return barrel.LengthSquared() > 0.0f ? barrel.Normalized() : forward;
    }
    return forward;
}

void TankObject::GetWeaponMuzzle(Weapon* weapon, Vector3& outPos, Vector3& outDir, int index)
{
    if (!weapon)
    {
        outPos = renderPosition;
        outDir = renderDirection;
        return;
    }
    if (!tank_aim::IsBarrelWeapon(weapon))
    {
        GameObject::GetWeaponMuzzle(weapon, outPos, outDir, index);
        return;
    }
    outDir = gunDirection;
    outPos = GetWeaponBaseTransform(weapon).TransformPoint(GetWeaponMountOffset(weapon, index));
}

void TankObject::UpdateAimMarker()
{
    ObjectPointingModule* marker = GetPointingModule();
    if (!marker)
        return;
    GameMode* mode = GetCurrentGameMode();
    GameCamera* camera = mode ? mode->GetCamera() : nullptr;
    if (camera && camera->target == this && IsPlayerControlled() && physicsTank)
    {
        Matrix gun;
        physicsTank->GetGunTransform(gun);
        const Vector3 muzzle = gun.GetTranslation();
        const Vector3 toPoint = AutoAimer::GetInstance()->GetAimPoint() - muzzle;
        const float length = toPoint.Length();
        if (length > 0.0f && std::isfinite(length))
        {
            marker->SetDirection(toPoint * (1.0f / length));
            marker->SetLength(length);
        }
        marker->SetOrigin(muzzle);
        marker->SetViewAngle(camera->fov);
        return;
    }
    // Any other tank points along its barrel, from the gun's muzzle.
    Vector3 origin, direction;
    GetWeaponMuzzle(mainGun ? mainGun : FindWeaponInSlot(0), origin, direction, 0);
    marker->SetDirection(direction);
    marker->SetOrigin(origin);
}
