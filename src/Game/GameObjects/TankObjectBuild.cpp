// The tank's build-up: the assembled model with its sounds, track marks and effects, the tracked body in
// the match's physics world, and the weapons of the build.
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/ProjectileParams.h"
#include "Game/Configs/StackCfg.h"
#include "Game/Configs/TankAsmConfig.h"
#include "Game/Configs/VehicleParams.h"
#include "Game/Configs/WeaponParams.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPartTracks.h"
#include "Game/GameObjects/PhysicsTank.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/GameObjects/Weapons/MineLayer.h"
#include "Game/GameObjects/Weapons/MortarGun.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "SDK/GFX/TrackTrail.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/utils/AutoPitch.h"
#include "SDK/utils/SoundServices.h"

#include <algorithm>
#include <cfloat>

namespace tank_build_detail
{
// Engine speeds are in the units of the tracked physics' engine (750 idle .. 3000 full).
const TankEngineSoundSet kHoverSounds = {3,
                                         {{"data/sounds/objects/engine_hov_low.wav", 750, 2000, 750},
                                          {"data/sounds/objects/engine_hov_med.wav", 1200, 2600, 750},
                                          {"data/sounds/objects/engine_hov_high.wav", 2000, 3000, 1500}},
                                         0.7f};
const TankEngineSoundSet kLightSounds = {3,
                                         {{"data/sounds/objects/engine_low.wav", 750, 1800, 750},
                                          {"data/sounds/objects/engine_med.wav", 800, 2950, 1840},
                                          {"data/sounds/objects/engine_high.wav", 1500, 3000, 2880}},
                                         0.45f};
// The third entry is filler: CreateEngineSound loops to the set's count, here 2, so the null file
// name is never requested.
const TankEngineSoundSet kMediumSounds = {2,
                                          {{"data/sounds/objects/engine_medium_low.wav", 750, 2200, 750},
                                           {"data/sounds/objects/engine_medium_high.wav", 800, 3000, 2750},
                                           {nullptr, 0, 0, 0}},
                                          0.45f};
const TankEngineSoundSet kHeavySounds = {3,
                                         {{"data/sounds/objects/engine_heavy_low.wav", 750, 2000, 750},
                                          {"data/sounds/objects/engine_heavy_med.wav", 1200, 2500, 2700},
                                          {"data/sounds/objects/engine_heavy_high.wav", 750, 2999, 3000}},
                                         0.45f};
// With a count of 0 no layer is added, yet CreateEngineSound still makes the engine sound object
// and sets its volume, so engineSound is not null for a silent class.
const TankEngineSoundSet kNoSounds = {0, {}, 0.45f};

constexpr float kEngineSoundMinDistance = 15.0f, kEngineSoundMaxDistance = 1000.0f; // metres
constexpr float kTurretSoundMin = 25.0f, kTurretSoundMax = 250.0f, kTurretSoundVolume = 0.5f;
constexpr float kTracksSoundMin = 10.0f, kTracksSoundMax = 1000.0f, kTracksSoundVolume = 0.3f;
constexpr int kDamageMarkerBudget = 12;
constexpr int kTankEventClass = 16, kTankEventMaxEngine = 15, kTankEventMaxLife = 13;
} // namespace tank_build_detail

// The result refers to a constant with static lifetime, so a caller may hold the reference. The
// drive is tested before the class: a hover tank of class 4 gets the hover layers, not the heavy
// ones, and a class outside 1 to 7 is silent unless it hovers.
const TankEngineSoundSet& TankEngineSoundsFor(int tankClass, bool hover)
{
    using namespace tank_build_detail;
    if (hover)
        return kHoverSounds;
    switch (tankClass)
    {
    case 1: case 2: case 5: return kLightSounds;
    case 3: case 6: return kMediumSounds;
    case 4: case 7: return kHeavySounds;
    default: return kNoSounds;
    }
}

// Classes fall into the same three groups as the engine sounds. Any other class gets a null effect
// name, which has to be tested before a config is looked up, as CreateWeapons does.
TankClassFlash TankClassFlashFor(int tankClass)
{
    switch (tankClass)
    {
    case 3: case 6: return {"tankmuzzle_mine2.psc", 0.75f};
    case 4: case 7: return {"tankmuzzle_mine2_big.psc", 1.0f};
    case 1: case 2: case 5: return {"tankmuzzle_mine2_small.psc", 0.5f};
    default: return {nullptr, 1.0f};
    }
}

// Picks the normal flash, the zoomed flash and their scale. The class scale reaches the result for
// machine guns alone: with an actor id, a class 3 machine gun gets 0.75, while a class 3 cannon
// gets its class effect at 1.0. Without an actor id the normal and zoomed flashes are the same
// effect.
TankMuzzleEffects TankMuzzleEffectsFor(int tankClass, bool machineGun, bool hasActorId)
{
    const TankClassFlash cls = TankClassFlashFor(tankClass);
    if (!hasActorId)
        return machineGun ? TankMuzzleEffects{"m_gun.psc", "m_gun.psc", cls.scale}
                          : TankMuzzleEffects{"tankmuzzle.psc", "tankmuzzle.psc", 1.0f};
    if (machineGun)
        return {"m_gun.psc", "tankmuzzle_mgun_zoom.psc", cls.scale};
    // For a class outside 1 to 7 the normal flash is null here while the zoomed one is still
    // named, so the two must be checked separately.
    return {cls.effect, "tankmuzzle_mine.psc", 1.0f};
}

// The answer comes from the built model's track part, so it is false while there is no model or no
// tracks. Code that depends on the drive type has to run after the model is built.
bool TankObject::IsHover() const
{
    TankAsmPart* tracks = model ? model->GetTracks() : nullptr;
    return tracks && tracks->GetComponentType() == TRACK_SKIRT;
}

// Builds the model first and hangs everything else on it: trails, effects, bounds, part events and
// sounds. When it stops before a model is built, model stays null, and CreatePhysics then makes no
// body.
void TankObject::CreateModel()
{
    using namespace tank_build_detail;
    delete model;
    model = nullptr;
    if (!m_stack || m_stack->IsEmpty())
        return;
    TankAsmConfig* record = m_stack->GetTankAsm();
    if (!record)
        return;
    const bool human = HasActorId();
    model = new TankAsmModel();
    model->deferCamouflage = true;
    // A computer tank is drawn with one step less detail on every part.
    if (!model->Build(record, human ? 0 : 1))
    {
        delete model;
        model = nullptr;
        return;
    }
    asmRecord = record;
    model->Update();
    TankAsmPart* root = model->GetRoot();
    // A model without a root part is kept, but it gets no trails, effects or sounds. CreatePhysics
    // allows for this case by falling back to the body part.
    if (!root)
        return;

    const bool hover = IsHover();
    TankAsmPart* tracksPart = model->GetTracks();
    TankAsmPartTracks* tracks = tracksPart ? tracksPart->AsTracks() : nullptr;
    // A hover drive leaves no track marks, and AsTracks may yield null for another kind of part,
    // so both conditions are needed before the wheel contact points are read.
    if (!hover && tracks)
    {
        trackTrails[0] = new TrackTrail(this, tracks->GetWheelContactPoint(0), 0);
        trackTrails[1] = new TrackTrail(this, tracks->GetWheelContactPoint(1), 2);
        for (TrackTrail* trail : trackTrails)
            trail->SetWidth(tracks->GetTrackWidth());
    }
    // This has to follow the assignment of model, because the effects are attached to its root and
    // the water splash depends on IsHover.
    CreateTankEffects();

    TankAsmPart::Bounds bodyBounds{};
    root->GetBounds(bodyBounds, false);
    // This is half of the half height, a quarter of the full one: bounds 2.4 high have a half
    // extent of 1.2 and give a lift of 0.6. RefreshCentrePoint is called once the new lift is
    // stored.
    m_centreLift = 0.5f * bodyBounds.halfExtents.y;
    RefreshCentrePoint();

    root->SetOwnerTank(this, true);
    if (!human)
        root->SetLodBias(1, true);
    root->SendEvent(kTankEventClass, static_cast<float>(tankClass));
    // Without vehicle parameters the event carries 3000, the full speed of the engine sound range.
    root->SendEvent(kTankEventMaxEngine, params ? params->maxRpm : 3000.0f);
    root->SendEvent(kTankEventMaxLife, m_maxLife);

    SoundServices& sounds = GetSoundServices();
    TankAsmPart* turret = model->GetTurret();
    if (turret && turret->GetComponentType() != TURRET_FIXED)
        if ((turretSound = sounds.CreateSoundSource3D("data/sounds/objects/turret_rot.wav", true)))
        {
            turretSound->SetDistances(kTurretSoundMin, kTurretSoundMax);
            turretSound->SetVolume(kTurretSoundVolume);
        }
    // A tank without a definition counts as having engine sound; a definition can switch it off.
    if (!definition || definition->engineSound)
        CreateEngineSound();
    if (human)
        if ((tracksSound = sounds.CreateSoundSource3D("data/sounds/objects/tracks.wav", true)))
        {
            tracksSound->SetDistances(kTracksSoundMin, kTracksSoundMax);
            tracksSound->SetVolume(kTracksSoundVolume);
        }
}

// It can be called again, since the old sound is deleted first. Besides making the sound it may
// write to params, the same object CreatePhysics hands to PhysicsTank, so it also affects driving.
void TankObject::CreateEngineSound()
{
    using namespace tank_build_detail;
    delete engineSound;
    engineSound = new AutoPitch();
    const bool hover = IsHover();
    // A hover drive has a single ratio: the physics' gearbox follows the build's engine setting.
    if (hover && params)
        params->gearCount = 1;
    const TankEngineSoundSet& set = TankEngineSoundsFor(tankClass, hover);
    SoundServices& sounds = GetSoundServices();
    for (int i = 0; i < set.count; ++i)
    {
        const TankEngineSoundLayer& layer = set.layers[i];
        SoundSource3D* source = sounds.CreateSoundSource3D(layer.file, true);
        // A layer whose source could not be created is skipped and the remaining ones are still
        // added, so the engine may run with fewer layers than the set lists.
        if (!source)
            continue;
        source->SetDistances(kEngineSoundMinDistance, kEngineSoundMaxDistance);
        // The reference speed goes first here, ahead of the low and high limits. All three are
        // plain numbers, so a swapped order would compile unnoticed.
        engineSound->AddLayer(source, layer.reference, layer.low, layer.high);
    }
    engineSound->SetVolume(set.volume);
}

void TankObject::CreateTankEffects()
{
    using namespace tank_build_detail;
    // The test for an existing effect keeps a second call from adding another fire to the tank.
    // The water splash further down is guarded in the same way, while the calls on the root part
    // are repeated each time.
    if (!fireEffect)
        if (PConfig* config = PCfgMgr::GetConfig("generic_fire.psc"))
        {
            fireEffect = new PSystem(config, Vector3(0.0f, 1.0f, 0.0f));
            fireEffect->SetEmitter(this, Vector3(), Vector3(0.0f, 1.0f, 0.0f), false);
            AddEffect(fireEffect);
            fireEffect->SetEmitting(false); // the fire starts with a fire critical
        }
    TankAsmPart* root = model ? model->GetRoot() : nullptr;
    if (!root)
        return;
    root->CreateDamageEffects(true);
    int budget = kDamageMarkerBudget;
    TankAsmModel::DistributeDamageEffects(root, budget, true);
    if (!waterMoveEffect && !IsHover())
        if (PConfig* config = PCfgMgr::GetConfig("water_splash_vehicle_move.psc"))
        {
            waterMoveEffect = new PSystem(config, Vector3(0.0f, 1.0f, 0.0f));
            const float rear = -0.7f * m_bounds.GetMax().z;
            waterMoveEffect->SetEmitter(this, Vector3(0.0f, 0.0f, rear), Vector3(0.0f, 1.0f, 0.0f), false);
            AddEffect(waterMoveEffect);
        }
    root->CreateDeath(true);
}

// Tears down the old body, builds a new one, places it, and then brings the model, the aim, the
// stored positions and the bounds into line with it. Everything after the placement reads
// m_transform, so that must be final first.
void TankObject::CreatePhysics()
{
    using namespace tank_build_detail;
    // The tank leaves the world while its pointers are still valid. The body, shape and vehicle
    // pointers refer to physicsTank or to what it supplied, so they are cleared before it is
    // deleted and none is left dangling if the method returns early below.
    RemoveFromPhysicsWorld(nullptr);
    m_body = nullptr;
    m_shape = nullptr;
    m_vehicle = nullptr;
    m_secondBody = nullptr;
    m_extraBodies.Clear();
    delete physicsTank;
    physicsTank = nullptr;

    GameMode* mode = GetCurrentGameMode();
    PhysicsWorld* world = mode ? mode->GetPhysicsWorld() : nullptr;
    if (!world || !model || !params || !model->GetBody())
        return;
    physicsTank = new PhysicsTank(world, model, params, true);
    physicsTank->SetOwner(this);
    m_body = physicsTank->GetChassis();
    m_shape = m_body ? m_body->GetShape() : nullptr;
    m_vehicle = physicsTank;
    physicsTank->SetStabilised(stabilised);

    // The definition's place, put down on the ground.
    Matrix at = m_transform;
    if (definition)
    {
        at = Matrix::MakeTransform(definition->rot, definition->pos, Vector3(1.0f, 1.0f, 1.0f));
        Vector3 p = definition->pos;
        // Find the ground under (or a little over) the marker, then stand on it as the tracks do.
        p.y = mode->GetGroundHeight(p, nullptr, 1000.0f, 50.0f);
        p.y = GetHoverHeight(p);
        // Only the translation is replaced, so the tank keeps the definition's rotation and is not
        // tilted to the slope here.
        at.SetTranslation(p);
    }
    // A stored state wins over the definition, which in turn wins over the current transform.
    if (m_storedState)
    {
        at = Matrix();
        at.SetRotationTranslation(m_storedState->orientation, m_storedState->position);
    }
    physicsTank->SetTransform(at);
    // A stored state (a network spawn) is at the tank's origin; the chassis takes it at its drop below.
    if (m_storedState && m_body)
        ApplyNetworkBodyState(*m_storedState);
    m_transform = at;
    if (m_body)
    {
        m_body->SetCollisionObject(this);
        m_body->SetCollisionListener(this);
        // Clears this one bit and leaves the others as they were: flags of 0x21 become 0x01.
        m_body->SetCollisionFlags(m_body->GetCollisionFlags() & ~0x20);
    }
    const Vector2 aim = stabilised ? physicsTank->GetAimAngles() : Vector2();
    physicsTank->SetAimAngles(aim.x, aim.y);

    if (TankAsmPart* root = model->GetRoot() ? model->GetRoot() : model->GetBody())
    {
        root->SetMatrix(1, m_transform);
        const Vector2 angles = physicsTank->GetRelativeAim();
        model->ApplyTurretRotation(angles.x, angles.y);
        root->SendEvent(kTankAsmEventSpeed, 0.0f);
        model->Update();
    }
    // Forward is the negative third axis. The gun's matrix is read after the turret rotation and
    // the model update above, so the direction matches the new aim.
    if (TankAsmPart* gun = model->GetGun())
        gunDirection = -gun->GetWorldMatrix()->GetColumn3(2);
    physicsTank->UpdateTurretAndGun();
    // All three copies start equal, so there is no jump from the angles of an earlier body.
    turretAnglesPrev = turretAnglesCur = turretAnglesRender = physicsTank->GetRelativeAim();

    m_position = m_transform.GetTranslation();
    RefreshCentrePoint();
    m_orientation.SetFromMatrix(m_transform);
    // Drawn where it stands before its first step: a host announces a new tank at once.
    renderPosition = prevPosition = m_position;
    renderOrientation = prevOrientation = m_orientation;
    if (!Matrix::GetInverse(m_transform, m_inverseTransform))
        m_inverseTransform = Matrix();

    // Body and turret bounds together, in the tank's frame.
    Vector3 lo(FLT_MAX, FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (TankAsmPart* part : {model->GetBody(), model->GetTurret()})
    {
        if (!part)
            continue;
        const TankAsmPart::Bounds b = part->GetLocalBounds();
        BoundingBox box(b.centre - b.halfExtents, b.centre + b.halfExtents);
        // The box is built in the part's own frame and then moved into the tank's, so that body
        // and turret can be merged. A centre of 0.5 with a half extent of 1.5 spans -1 to 2 before
        // the move.
        box.Transform(*part->GetSecondMatrix());
        lo = Vector3(std::min(lo.x, box.GetMin().x), std::min(lo.y, box.GetMin().y), std::min(lo.z, box.GetMin().z));
        hi = Vector3(std::max(hi.x, box.GetMax().x), std::max(hi.y, box.GetMax().y), std::max(hi.z, box.GetMax().z));
    }
    // With neither part present the limits keep their starting values, hi below lo, and an empty
    // box at the origin is stored instead. ComputeSplashDamage takes the tank's reach from these
    // bounds.
    if (hi.x < lo.x)
        localBounds = BoundingBox(Vector3(), Vector3());
    else
        localBounds = BoundingBox(lo, hi);

    if (m_shape)
    {
        const PhysicsShape::BoundingSphere& sphere = m_shape->GetBoundingSphere();
        physicsSphere[0] = sphere.centre.x;
        physicsSphere[1] = sphere.centre.y;
        physicsSphere[2] = sphere.centre.z;
        physicsSphere[3] = sphere.radius;
    }
}

// Puts a new weapon into a slot, sets its mount and registers it with the tank and the match. The
// slot is emptied before the new weapon is made, so a null result means that the slot is now
// empty, not that the old weapon stayed.
Weapon* TankObject::AddWeaponFromConfig(WeaponCfg* config, int slot)
{
    RemoveWeaponsInSlot(slot);
    Weapon* weapon = GameModeKelvo::CreateWeaponFromConfig(config);
    if (!weapon)
        return nullptr;
    weapon->spare = 0;
    weapon->SetOwner(this);
    weapon->slot = slot;
    weapon->SetMountOffset(GetWeaponMountOffset(weapon, 0));
    weapon->SetMountDirection(GetWeaponMountDirection(weapon));
    if (!m_weapons.Contains(weapon))
    {
        m_weapons.Add(weapon);
        // The index is the place in the list, so the third weapon gets 2. It is stored in eight
        // bits and holds no more than 255.
        weapon->index = static_cast<uint8_t>(m_weapons.Length() - 1);
    }
    if (GameMode* mode = GetCurrentGameMode())
        mode->AddWeapon(weapon);
    UpdateWeaponSounds();
    return weapon;
}

// Rebuilds both slots from the stack and sets up their ammunition. The gun parts and the flash
// need the model and the class, so it belongs after CreateModel: without a model the guns get a
// null part.
void TankObject::CreateWeapons()
{
    ClearWeapons();
    mainGun = mortarGun = mineLayer = nullptr;
    primaryWeaponCfg = secondaryWeaponCfg = nullptr;
    if (!m_stack)
        return;
    WeaponParams* primary = m_stack->GetPrimaryWeaponParams();
    WeaponParams* secondary = m_stack->GetSecondaryWeaponParams();
    // These pointers lead into the stack's own parameter blocks, so they are valid only as long as
    // those blocks are.
    primaryWeaponCfg = primary ? &primary->weaponCfg : nullptr;
    secondaryWeaponCfg = secondary ? &secondary->weaponCfg : nullptr;
    if (primaryWeaponCfg)
        mainGun = AddWeaponFromConfig(primaryWeaponCfg, 0);
    // Ammunition is reset before the entries are handed to the gun and the first is selected. This
    // happens even if the main weapon is no projectile gun or could not be made.
    if (primary)
        for (ProjectileParams* projectile : primary->projectiles)
            if (projectile)
                projectile->ResetAmmo();
    if (ProjectileGun* gun = mainGun ? mainGun->AsProjectileGun() : nullptr)
    {
        // The gun borrows the build's ammunition entries and starts on the first, loaded.
        gun->ClearAmmoTypes();
        if (primary)
            for (ProjectileParams* projectile : primary->projectiles)
                if (projectile)
                    gun->AddAmmoType(projectile);
        // Null entries were skipped when the list was filled, so index 0 is the first real one:
        // for null, A, B the gun starts on A.
        gun->SelectAmmoByIndex(0, false);
        gun->SetGunPart(model ? model->GetGun() : nullptr);
        const TankMuzzleEffects flash = TankMuzzleEffectsFor(tankClass, gun->automatic, HasActorId());
        PConfig* config = flash.flash ? PCfgMgr::GetConfig(flash.flash) : nullptr;
        PConfig* zoomConfig = flash.zoomFlash ? PCfgMgr::GetConfig(flash.zoomFlash) : nullptr;
        gun->SetEffectConfigs(config, zoomConfig, flash.scale);
    }
    if (secondaryWeaponCfg)
        if (Weapon* weapon = AddWeaponFromConfig(secondaryWeaponCfg, 1))
        {
            // At most one of the two pointers is set. A secondary weapon of another kind still
            // sits in slot 1, but neither pointer names it and it gets no ammunition entries here.
            if (dynamic_cast<MortarGun*>(weapon))
                mortarGun = weapon;
            else if (dynamic_cast<MineLayer*>(weapon))
                mineLayer = weapon;
            if (mineLayer)
                static_cast<MineLayer*>(mineLayer)->SetGunPart(model ? model->GetSecondaryWeapon() : nullptr);
            // The mortar and the mine layer borrow the secondary build's ammunition and start on the first.
            if (ProjectileGun* gun = mortarGun || mineLayer ? weapon->AsProjectileGun() : nullptr)
            {
                gun->ClearAmmoTypes();
                // No null test is needed for secondary, since secondaryWeaponCfg is set only when
                // secondary exists.
                for (ProjectileParams* projectile : secondary->projectiles)
                    if (projectile)
                    {
                        projectile->ResetAmmo();
                        gun->AddAmmoType(projectile);
                    }
                gun->SelectAmmoByIndex(0, false);
            }
        }
}
