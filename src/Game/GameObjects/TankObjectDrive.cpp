// How a tank is driven: the control actions, the drive request handed to its tracked body before each
// physics step, the grip of its tracks, the state taken back after the step and interpolated for drawing,
// the computer's driving, and where a tank stands on the ground.
#include "Game/GameObjects/TankObject.h"

#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/Configs/VehicleParams.h"
#include "Game/GameObjects/GameAI/NavigatorAI.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"
#include "Game/GameObjects/PhysicsTank.h"
#include "Game/GameObjects/Weapons/MortarGun.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPart.h"
#include "Game/GameObjects/TankControlRules.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/defs/ActorDef.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/ObjectHitsInformation.h"
#include "SDK/GameObjects/Weapon/ProjectileWeaponAI.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponAI.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/FxMap.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/SoundServices.h"
#include "SDK/math/MathUtils.h"

#include <algorithm>
#include <cmath>

namespace tank_drive
{
// Critical kinds that slow the tracks and the turret, and the fire block.
constexpr int8_t kCriticalTracksA = 1;
constexpr int8_t kCriticalTracksB = 2;
constexpr int8_t kCriticalTurret = 3;
constexpr int8_t kCriticalSlowed = 5;
constexpr float kFireBlockFactor = 0.5f;
// Camera mode of the map overview, where the drive vector pans the map instead.
constexpr int kCameraOverview = 5;
// Ground ray of the stand height, metres above and below the point.
constexpr float kGroundRayUp = 2.5f;
constexpr float kGroundRayDown = 20.0f;

float CriticalFactor(GameObject* tank, int8_t kind)
{
    ObjectHitsInformation* hits = tank->GetHitsInformation();
    return hits ? hits->GetCritical(kind) : 1.0f;
}

float Heading(const Vector3& v) { return std::atan2(-v.x, -v.z); }

// The build has a tracks card and none of them is on: a hit knocked the tracks off. (A build made without
// tracks, a hover build, drives as it was made.)
bool TracksKnockedOff(TankObject* tank)
{
    StackCfg* stack = tank->GetStackCfg();
    if (!stack)
        return false;
    Array<CardCfg*> cards;
    if (stack->GetCardsOfType(cards, CARD_TRACKS, -1, 0, 1) == 0)
        return false;
    return stack->GetCardsOfType(cards, CARD_TRACKS, -1, STACK_CARDS_ENABLED, 1) == 0;
}

GeoTerrain* SceneTerrain()
{
    Scene* scene = GetScene();
    return scene ? scene->world.terrain : nullptr;
}

// The splash of a hover skirt meeting the water: heard within 25 m, at full volume.
constexpr float kWaterHitRange = 25.0f;    // metres
constexpr float kWaterHitNearRange = 2.5f; // metres; full volume inside
constexpr float kWaterHitVolume = 1.0f;
} // namespace tank_drive

bool TankObject::HandleControlEvent(GameAction& action)
{
    // A tank without controls still takes (and so swallows) the action.
    if (!m_inputEnabled)
        return true;
    const bool released = action.state == GameActionState::End;
    switch (action.id)
    {
    case 1: throttleInput = released ? 0.0f : 1.0f; break;
    case 2: throttleInput = released ? 0.0f : -1.0f; break;
    case 3: steerInput = released ? 0.0f : -1.0f; break;
    case 4: steerInput = released ? 0.0f : 1.0f; break;
    case 7:
    {
        if (tank_drive::CriticalFactor(this, tank_drive::kCriticalTurret) <= tank_drive::kFireBlockFactor)
            break;
        int slot = 1;
        if (!IsMortarMode())
        {
            const GameActionFloat* fire = dynamic_cast<const GameActionFloat*>(&action);
            slot = fire ? fire->extra : 0;
        }
        if (slot == 0 || slot == 1)
        {
            firing[slot] = !released;
            SetFiringInSlot(!released, slot);
        }
        break;
    }
    case 13:
    {
        GameMode* mode = GetCurrentGameMode();
        if (mode && mode->IsNetworkClient())
            break;
        throttleInput = released ? 0.0f : TANK_FAST_THROTTLE;
        break;
    }
    case 15:
    case 17:
    {
        GameMode* mode = GetCurrentGameMode();
        if (mode && mode->GetCamera() && mode->GetCamera()->mode == tank_drive::kCameraOverview)
            break;
        const GameActionVector2* drive = dynamic_cast<const GameActionVector2*>(&action);
        autoThrottleTimer = 0.0f;
        if (released || !drive)
            steerInput = throttleInput = 0.0f;
        else
            TankAnalogDrive(drive->value, steerInput, throttleInput);
        break;
    }
    case 16:
    case 18:
    case 19: return HandleAimAction(action);
    case 28: steerInput = throttleInput = 0.0f; break;
    case 32:
        if (const GameActionPhysState* state = dynamic_cast<const GameActionPhysState*>(&action))
            if (PhysicsBody* body = GetPhysicsBody())
            {
                PhysicsBodyState bodyState;
                bodyState.linearVelocity = state->physState.first;
                bodyState.angularVelocity = state->physState.second;
                bodyState.totalForce = state->physState.third;
                bodyState.totalTorque = state->physState.fourth;
                bodyState.position = state->physState.fifth;
                bodyState.orientation = state->physState.rotation;
                body->SetState(bodyState);
            }
        break;
    case 57:
        if (released && !IsMortarMode())
        {
            ++ammoSelection;
            if (mainGun)
                SelectMainGunAmmo(-1);
        }
        break;
    case 58:
        if (released && !IsMortarMode() && mainGun)
            if (const GameActionInt* pick = dynamic_cast<const GameActionInt*>(&action))
                SelectMainGunAmmo(pick->value);
        break;
    case 84:
        if (mortarLocked)
            break;
        moduleActive = released ? !moduleActive : moduleActive;
        if (released && mortarGun)
            SetMortarMode(!IsMortarMode());
        else if (mineLayer)
            SetFiringInSlot(!released, 1);
        break;
    default: break;
    }
    return true;
}

void TankObject::SelectMainGunAmmo(int index)
{
    // The gun keeps the ammunition list (index -1 steps to the next entry) and tells the match of a change.
    if (ProjectileGun* gun = mainGun ? mainGun->AsProjectileGun() : nullptr)
        gun->SelectAmmoByIndex(index, true);
}

void TankObject::UpdateLate() { UpdateLate(false); }

void TankObject::UpdateMovement() { UpdateMovement(false); }

void TankObject::PrePhysicsUpdate(float /*dt*/) { UpdateLate(false); }

void TankObject::PostPhysicsUpdate(float /*dt*/) { UpdateMovement(false); }

void TankObject::UpdateLate(bool interpolating)
{
    if (!interpolating)
    {
        UpdateTurretController();
        PrepareDriveInput();
    }
    UpdateTraction();
    if (!interpolating && physicsTank)
        physicsTank->Step(Vector2(driveSteer, driveThrottle), Vector2(aimPitch, aimYaw));
}

void TankObject::PrepareDriveInput()
{
    driveSteer = steerInput;
    driveThrottle = throttleInput;
    aimPitch = pitchInput;
    aimYaw = yawInput;
    if (steerOverride != 0.0f)
        driveSteer = steerOverride;
    // A mission script driving the tank replaces what the player or its computer driver asks.
    if (m_scriptControlOn)
    {
        driveSteer = m_scriptControl.x;
        driveThrottle = m_scriptControl.y;
    }
    const float tracks = tank_drive::CriticalFactor(this, tank_drive::kCriticalTracksA) *
                         tank_drive::CriticalFactor(this, tank_drive::kCriticalTracksB) *
                         tank_drive::CriticalFactor(this, tank_drive::kCriticalSlowed);
    const float turret = tank_drive::CriticalFactor(this, tank_drive::kCriticalTurret);
    driveSteer *= tracks;
    driveThrottle *= tracks;
    // Without its tracks the tank has nothing to drive or turn on: it holds its drive, so that its brakes hold
    // it where it stands (it rolled on at speed with no throttle, its grip and brakes gone with the card); the
    // turret and the guns still work.
    if (tank_drive::TracksKnockedOff(this))
    {
        driveSteer = 0.0f;
        driveThrottle = 0.0f;
    }
    aimPitch *= turret;
    aimYaw *= turret;
    if (driveThrottle < 0.0f && IsPlayerControlled() && GetSettings().options.naturalReverse)
        TankNaturalReverse(driveSteer, driveThrottle, GetSpeed());
}

void TankObject::UpdateTraction()
{
    if (!physicsTank)
        return;
    const float direction = driveThrottle > 0.0f ? 1.0f : (driveThrottle < 0.0f ? -1.0f : 0.0f);
    const float travelHeight = renderDirection.y * direction;
    GameMode* mode = GetCurrentGameMode();
    GeoTerrain* terrain = tank_drive::SceneTerrain();
    for (int i = 0; i < TANK_TRACK_CONTACTS; ++i)
    {
        btWheelInfo* wheel = physicsTank->GetContactWheel(i);
        float normalY = 1.0f;
        if (wheel)
        {
            normalY = wheel->m_raycastInfo.m_contactNormalWS.getY();
            if (!std::isfinite(normalY) || normalY == 0.0f)
            {
                // No recorded normal: the terrain's under the contact.
                const btVector3 at = wheel->m_raycastInfo.m_contactPointWS;
                Vector3 normal(0.0f, 1.0f, 0.0f);
                if (terrain && terrain->GetHeightAndNormal(at.getX(), at.getZ(), &normal) > 0.0f)
                    normalY = normal.y;
                else
                    normalY = 1.0f;
            }
        }
        trackTraction[i] = TankContactTraction(travelHeight, wheel != nullptr, normalY, trackTraction[i]);
        physicsTank->SetWheelForceFactor(i, trackTraction[i]);
    }
    float speedFactor = 1.0f, gripFactor = 1.0f;
    if (params && mode && mode->GetFxMap())
    {
        const int surface = SurfaceUnderTank();
        speedFactor = params->GetTerrainSpeedFactor(surface);
        gripFactor = params->GetSurfaceSecondFactor(surface);
    }
    physicsTank->SetSpeedFactor(speedFactor);
    physicsTank->SetFrictionFactor(gripFactor);
}

void TankObject::UpdateHoverWaterContact()
{
    if (!physicsTank)
        return;
    GameMode* mode = GetCurrentGameMode();
    PhysicsBody* water = mode ? mode->GetGroundPlaneBody() : nullptr;
    const btCollisionObject* waterObject = water ? water->GetRigidBody() : nullptr;
    bool touching = false;
    for (int i = 0; i < TANK_TRACK_CONTACTS && waterObject; ++i)
        if (const btWheelInfo* wheel = physicsTank->GetContactWheel(i))
            touching |= wheel->m_raycastInfo.m_groundObject == waterObject;
    if (inWater)
    {
        inWater = touching;
        return;
    }
    if (!touching || !IsHover())
        return;
    inWater = true;
    if (!waterHitSound)
        waterHitSound = GetSoundServices().CreateSoundSource3D("data/sounds/fx/water_hit.wav", false);
    if (waterHitSound)
    {
        waterHitSound->SetDistances(tank_drive::kWaterHitNearRange, tank_drive::kWaterHitRange);
        waterHitSound->SetVolume(tank_drive::kWaterHitVolume);
        waterHitSound->SetPosition(m_position);
        waterHitSound->Play();
    }
}

int TankObject::SurfaceUnderTank() const
{
    GameMode* mode = GetCurrentGameMode();
    FxMap* map = mode ? mode->GetFxMap() : nullptr;
    if (!map || map->GetScale() <= 0.0f)
        return -1;
    // The map's grid spans the world from its low corner.
    const Vector3& low = mode->GetWorldMin();
    const int x = int(std::floor((m_position.x - low.x) * map->GetScale()));
    const int z = int(std::floor((m_position.z - low.z) * map->GetScale()));
    return map->GetCell(x, z);
}

void TankObject::UpdateMovement(bool interpolating)
{
    if (!interpolating)
    {
        TakeStateFromPhysics();
        // The drawn copies start at the step's end, so that a run without drawn frames (a server, a
        // headless match) still moves its world transform with the body.
        Interpolate(1.0f);
        return;
    }
    Interpolate(std::clamp(FrameTime / TANK_FIXED_STEP, 0.0f, 1.0f));
}

void TankObject::InterpolateMovement()
{
    if (!physicsTank)
        return;
    UpdateMovement(true);
    if (!model)
        return;
    TankAsmPart* root = model->GetRoot() ? model->GetRoot() : model->GetBody();
    if (!root)
        return;
    root->SetMatrix(1, Matrix::Multiply(m_transform, drawnRock));
    model->ApplyTurretRotation(turretAnglesRender.x, turretAnglesRender.y);
    model->UpdatePose();
}

void TankObject::Interpolate(float t)
{
    TankWrapTurretYaw(turretAnglesPrev.y, turretAnglesCur.y);
    // While a network correction blends, the blend alone moves the drawn tank (UpdateNetworkBlend).
    if (!posBlend)
        renderPosition = prevPosition + (m_position - prevPosition) * t;
    if (!rotBlend)
        renderOrientation = Quaternion::Slerp(prevOrientation, m_orientation, t);
    if (!stabilised)
        turretAnglesRender = turretAnglesPrev + (turretAnglesCur - turretAnglesPrev) * t;

    const Vector3 oldDirection = renderDirection;
    Quaternion::ToMatrix(renderOrientation, m_transform);
    m_transform.SetTranslation(renderPosition);
    if (!Matrix::GetInverse(m_transform, m_inverseTransform))
        m_inverseTransform = Matrix();
    renderDirection = renderOrientation.GetForward();
    headingDelta = WrapAngle(tank_drive::Heading(renderDirection) - tank_drive::Heading(oldDirection));

    renderMatrix = m_transform;
    renderMatrix.m[13] += GetTrackOffset();
    RefreshCentrePoint();

    if (stabilised && physicsTank)
    {
        // The turret controller aims from the hull as drawn. Only the chassis's motion state takes the drawn
        // transform: teleporting the body itself zeroed its velocities and raised it by the body drop every
        // frame, so a tank holding its turret in world space could not drive.
        physicsTank->SetDrawnHullTransform(m_transform);
        UpdateTurretController();
        const Vector2 world = physicsTank->GetAimAngles();
        turretAnglesCur = Vector2(WrapAngle(world.x), WrapAngle(world.y));
        TankWrapTurretYaw(turretAnglesPrev.y, turretAnglesCur.y);
        const Vector2 render = turretAnglesPrev + (turretAnglesCur - turretAnglesPrev) * t;
        // Back into the hull's frame for drawing: the yaw less the hull's heading, the pitch less the slope
        // of the hull along the turret's direction.
        const float yaw = WrapAngle(render.y - tank_drive::Heading(renderDirection));
        const Vector3 along = m_transform.GetColumn3(0) * -std::sin(yaw) - m_transform.GetColumn3(2) * std::cos(yaw);
        const float slope = std::asin(std::clamp(along.y, -1.0f, 1.0f));
        turretAnglesRender = Vector2(WrapAngle(render.x - slope), yaw);
    }
}

void TankObject::TakeStateFromPhysics()
{
    prevPosition = m_position;
    prevDirection = m_direction;
    prevOrientation = m_orientation;
    if (!physicsTank)
        return;
    Matrix body;
    physicsTank->GetBodyTransform(body);
    // The body's origin lies its drop below the model's origin.
    const Vector3 up = body.GetColumn3(1);
    m_position = body.GetTranslation() + up * physicsTank->GetBodyDrop();
    m_orientation = Quaternion::FromRotationMatrix(body);
    m_direction = m_orientation.GetForward();
    turretAnglesPrev = turretAnglesCur;
    const Vector2 angles = stabilised ? physicsTank->GetAimAngles() : physicsTank->GetRelativeAim();
    turretAnglesCur = Vector2(WrapAngle(angles.x), WrapAngle(angles.y));

    // One speed sample per step: the average then changes every fifth step whatever the frame rate.
    const float speed = physicsTank->GetForwardSpeed();
    SetSpeed(speed);
    TankAddSpeedSample(speedHistory, speedHistoryIndex, averageSpeed, speed);
    if (params)
        SetMaxSpeed(speed > 0.0f ? params->maxSpeed_mpers() : params->maxBckSpeed_mpers());
    if (PhysicsBody* body = GetPhysicsBody())
        m_velocity = body->GetLinearVelocity();
}

void TankObject::RefreshCentrePoint()
{
    // The one rule for the tank's centre; the step, the build and a placement all come here.
    centrePoint = m_position + m_transform.GetColumn3(1) * m_centreLift;
}

float TankObject::GetTrackOffset() const
{
    if (model && (model->GetTracks() || model->GetBody()))
        return model->GetGroundOffset();
    // Without tracks or a hull part the body's own bounds stand on the ground.
    if (PhysicsBody* body = GetPhysicsBody())
        return -body->GetLocalBounds().halfExtents.y;
    return 0.0f;
}

float TankObject::GetHoverHeight(const Vector3& position)
{
    GameMode* mode = GetCurrentGameMode();
    float ground = position.y;
    float terrainHeight = 0.0f;
    Vector3 normal(0.0f, 1.0f, 0.0f);
    if (mode)
    {
        ground = mode->GetGroundHeight(position, nullptr, tank_drive::kGroundRayDown, tank_drive::kGroundRayUp);
        if (GeoTerrain* terrain = tank_drive::SceneTerrain())
        {
            terrainHeight = terrain->GetHeightAndNormal(position.x, position.z, &normal);
            if (!(terrainHeight > 0.0f))
            {
                terrainHeight = 0.0f;
                normal = Vector3(0.0f, 1.0f, 0.0f);
            }
        }
    }
    return TankHoverHeight(ground, terrainHeight, normal.y, GetTrackOffset());
}

void TankObject::SetTransform(const Matrix& m)
{
    m_transform = m;
    const Vector3 at = m.GetTranslation();
    m_transform.m[13] = GetHoverHeight(at);
    renderPosition = m_transform.GetTranslation();
    renderDirection = m.GetColumn3(2) * -1.0f;
    renderOrientation = Quaternion::FromRotationMatrix(m);
    if (physicsTank)
        physicsTank->SetTransform(m_transform);
    posBlend = rotBlend = false;
    m_position = prevPosition = lastSetPosition = renderPosition;
    m_direction = prevDirection = renderDirection;
    m_orientation = prevOrientation = renderOrientation;
    Matrix::GetInverse(m_transform, m_inverseTransform);
    // What others see of the tank (GetPositionCopy) moves with it at once.
    RefreshCentrePoint();
}

void TankObject::SetPosition(const Vector3& p)
{
    renderPosition = Vector3(p.x, GetHoverHeight(p), p.z);
    m_transform.SetTranslation(renderPosition);
    if (physicsTank)
        physicsTank->SetTransform(m_transform);
    posBlend = rotBlend = false;
    m_position = prevPosition = lastSetPosition = renderPosition;
    Matrix::GetInverse(m_transform, m_inverseTransform);
    RefreshCentrePoint();
}

void TankObject::UpdateAI()
{
    if (!m_inputEnabled)
        return;
    GameActor* actor = GetActor();
    GameAI* ai = actor ? actor->GetAI() : nullptr;
    if (!ai || !ai->IsEnabled())
        return;
    if (!drivenFromOutside)
    {
        steerInput = 0.0f;
        throttleInput = 0.0f;
    }
    pitchInput = 0.0f;
    yawInput = 0.0f;

    float h = 0.0f, d = 0.0f, r = 1e30f;
    NavigatorAIController* controller = dynamic_cast<NavigatorAIController*>(actor->GetController());
    if (controller)
        controller->GetDriveInput(h, d, r);
    float h2 = 0.0f;
    if (NavigatorAI* navigator = dynamic_cast<NavigatorAI*>(ai))
    {
        // The look-ahead set: where the path goes after the point steered at.
        float d2 = 0.0f, limit2 = 1e30f;
        navigator->GetDriveInput(h2, d2, limit2, true);
    }
    const float skill = ai->GetDifficulty();
    const TankAIDrive drive =
        TankComputerDrive(h, d, r, h2, params ? params->rotationCoef : 1.0f, params ? params->maxSpeed_mpers() : 0.0f,
                          skill);
    steerInput = drive.steer;
    throttleInput = drive.throttle;

    // The gun's aiming AI turns the turret and says when to fire.
    const float skillScale = (skill + 1.0f) * 0.5f;
    Weapon* gun = FindWeaponInSlot(0);
    ProjectileWeaponAI* gunAI = gun ? dynamic_cast<ProjectileWeaponAI*>(gun->GetWeaponAI()) : nullptr;
    if (gunAI && gunAI->GetMode() == 1)
    {
        float yaw = 0.0f, pitch = 0.0f;
        gunAI->GetAimAngles(yaw, pitch);
        yawInput = std::clamp(TankShapeAIAim(yaw), -1.0f, 1.0f);
        pitchInput = std::clamp(TankShapeAIAim(pitch), -1.0f, 1.0f);
        if (gunAI->GetFire())
        {
            GameActionFloat fire(7, GameActionState::Begin, 0.0f, 0);
            HandleControlEvent(fire);
        }
        else
        {
            if (firing[0])
            {
                // The trigger the AI pulled is let go once it no longer asks to fire.
                GameActionFloat release(7, GameActionState::End, 0.0f, 0);
                HandleControlEvent(release);
            }
            // A press during the interval between shots of a clip is held by the gun and would send the next
            // shell off when the interval ends, wherever the turret has swung since: at close range, circling,
            // that is far past the target. The AI no longer asks to fire, so no shot is held for it.
            gun->firing = 0;
        }
    }
    yawInput = std::clamp(yawInput * skillScale, -1.0f, 1.0f);
    pitchInput = std::clamp(pitchInput * skillScale, -1.0f, 1.0f);

    // The mortar lobs its salvos at whatever its own aiming AI was told to engage (the controller hands every
    // weapon AI the same target); it needs no turret, so it is not held to the gun's aim.
    if (MortarGun* mortar = dynamic_cast<MortarGun*>(mortarGun))
    {
        WeaponAI* mortarAI = mortar->GetWeaponAI();
        mortar->EngageTarget(mortarAI ? mortarAI->GetTarget() : nullptr);
    }
}

void TankObject::SetupAI()
{
    GameActor* actor = GetActor();
    if (!actor)
    {
        static bool reported = false;
        ReportAssert("ERROR", "eroare intre ai, actor, tank object.", __FILE__, __LINE__, &reported);
        return;
    }
    auto* navigator = new NavigatorAI(2);
    auto* controller = new NavigatorAIController();
    actor->SetAIAndController(navigator, controller);
    navigator->SetDifficulty(ActorDef::AiSkillOf(GetDefinition(), navigator->GetDifficulty()));
    for (Weapon* weapon : GetWeapons())
    {
        if (!weapon)
            continue;
        WeaponAI* weaponAI = weapon->CreateWeaponAI();
        if (!weaponAI)
            continue;
        weapon->SetWeaponAI(weaponAI); // binds it; the weapon deletes the one it held
        if (auto* projectileAI = dynamic_cast<ProjectileWeaponAI*>(weaponAI); projectileAI && params)
            projectileAI->SetAngleLimits(-2.0f * MathPi, 2.0f * MathPi, -params->gunPitchDownLimit,
                                         params->gunPitchUpLimit);
    }
}
