// What a shot's impact means in a match: its effects and sound, props and buildings struck, the ground mark,
// damage to the enemy hit and to every enemy in splash reach, the voice lines, the weapon-hit message and the
// replication of all that to a network match; and the damage of a vehicle running into something.
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/Configs/ProjectileParams.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/GameObjects/Weapons/MortarGun.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "Game/PlayerData/Statistics.h"
#include "SDK/GFX/BooleanDamage.h"
#include "SDK/GameMap/Script/defs/AnimatedBuildingDef.h"
#include "SDK/GameMode/DamageRecord.h"
#include "SDK/GameMode/GameModeDebugger.h"
#include "SDK/GameMode/WeaponMessages.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjectSighting.h"
#include "SDK/GameObjects/GameObjectStealth.h"
#include "SDK/GameObjects/TrainObject.h"
#include "SDK/GameObjects/Weapon/ImpactRecord.h"
#include "SDK/GameObjects/Weapon/Machinegun.h"
#include "SDK/GameObjects/Weapon/Projectile.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/GroundAssets/FxMap.h"
#include "SDK/Network/IGameListener.h"
#include "SDK/Physics/CollisionBody.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/effect/particles/EffectsCollection.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/SoundServices.h"

#include <algorithm>
#include <cmath>

namespace kelvo_impacts
{
// Beyond this distance from the camera the impact effect has its largest scale (world units); below the
// near distance it shrinks towards the close factor.
constexpr float kEffectFarDistance = 200.0f;
constexpr float kEffectNearDistance = 50.0f;
constexpr float kMachineGunEffectShare = 0.125f;
constexpr float kMachinegunEffectScale = 0.3f;
// The water impact is heard within this distance of the camera (world units).
constexpr float kWaterSoundRange = 300.0f;
constexpr float kExplosionSoundMaxDistance = 150.0f;
constexpr float kExplosionSoundVolume = 0.8f;
// The sound tables' entries of the water impact (second table) and the explosion (first table).
constexpr int kWaterImpactTable = 1;
constexpr int kWaterImpactEntry = 4;
constexpr int kExplosionTable = 0;
constexpr int kExplosionEntry = 13;
// The zoomed player's own hit: the explosion drawn this far in front of the camera (world units).
constexpr float kZoomExplosionDistance = 7.0f;
// Hole strengths of a shell (world units of hole radius) and of a machine gun's bullets.
constexpr float kShellHitStrength = 8.0f;
constexpr float kPassingHitStrength = 4.0f;
constexpr float kMachinegunHitStrength = 3.0f;
constexpr float kDebrisScale = 2.0f;
constexpr float kDustScale = 1.0f;
// Flight-time falloff: a weapon whose "ttlBias" is this or more keeps its damage at any range.
constexpr float kNoFalloffBias = 100.0f;
constexpr float kMinFalloff = 0.1f;
constexpr float kMaxFalloff = 0.6f;
// The spread a hit throws the target's gun into.
constexpr float kHitSpreadFactor = 0.5f;
// Voice categories.
constexpr int kVoiceCloseMiss = 8;
constexpr int kVoiceNearMiss = 9;
constexpr int kVoiceDamagedMe = 2;
constexpr int kVoiceDamagedEnemy = 1;
constexpr int kVoiceNoDamageToMe = 5;
constexpr int kVoiceNoDamage = 4;
constexpr int kVoiceNoDamageTaunt = 38;
// A damage total above this counts as damage for the voice lines.
constexpr float kVoiceDamageThreshold = 0.01f;
// Collision damage.
constexpr float kCollisionBaseDamage = 20.0f;
constexpr float kCollisionMinRelativeSpeed = 5.0f;  // world units per second
constexpr float kCollisionFullRelativeSpeed = 15.0f; // world units per second
constexpr float kCollisionSpeedShare = 0.7f;
constexpr float kCollisionFacingStart = 0.6f;
constexpr float kCollisionFacingRange = 0.4f;
constexpr float kCollisionCap = 2.0f;
constexpr float kCollisionMinShare = 0.05f;
constexpr int32_t kDamageKindCollision = 8;
// The side factors of a collision by the side index the struck object reports (0 none, 1 and 2 the sides,
// 3 the front, 4 the rear).
constexpr float kCollisionSideFactors[5] = {1.0f, 0.7f, 0.7f, 1.0f, 0.5f};

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// The object whose body it is, or none (terrain, water, forest, props).
GameObject* ObjectOfBody(CollisionBody* body) { return body ? body->AsGameObject() : nullptr; }

CollisionObject* UserOfBody(CollisionBody* body) { return body ? body->GetCollisionObject() : nullptr; }

bool IsOwnBody(CollisionBody* body, Weapon* weapon)
{
    GameObject* owner = weapon ? weapon->GetOwner() : nullptr;
    return body && owner && body->GetCollisionObject() == static_cast<CollisionObject*>(owner);
}

bool IsProjectileGun(Weapon* weapon) { return weapon && weapon->IsKindOfTypeId(ProjectileGun::s_typeId); }
bool IsMortarGun(Weapon* weapon) { return weapon && weapon->IsKindOfTypeId(MortarGun::s_typeId); }
bool IsMachinegun(Weapon* weapon) { return weapon && weapon->IsKindOfTypeId(Machinegun::s_typeId); }

bool IsMachineGunLike(Weapon* weapon) { return weapon && weapon->GetConfig() && weapon->GetConfig()->IsBigMagazine(); }

// The selected ammunition's kind index (0 the armour-piercing kind), 0 without one.
int SelectedAmmoIndex(Weapon* weapon)
{
    ProjectileGun* gun = weapon ? weapon->AsProjectileGun() : nullptr;
    return gun && gun->selectedAmmo ? gun->selectedAmmo->kindIndex : 0;
}

TankHUD* HudOfMode(GameModeKelvo* mode) { return mode->GetTankHud(); }

bool IsHudOwner(GameModeKelvo* mode, GameObject* object)
{
    GameHUD* hud = mode->GetHud();
    return hud && object && hud->GetOwner() == object;
}

// A system of the configuration at the point along the direction, its size scaled, handed to the effect
// manager; nothing without a configuration.
void SpawnConfigEffect(PConfig* config, const Vector3& point, const Vector3& direction, float scale)
{
    if (!config)
        return;
    auto* system = new PSystem(config, direction);
    system->SetPosition(point.x, point.y, point.z);
    system->SetSizeScale(scale);
    AddEffect(system);
}

// A random line of the category at volume 1, without extra hold time; a line of no higher priority than the
// one playing is dropped by the voice player.
void PlayVoice(int category, GameObject* speaker, int priority)
{
    GetSoundServices().PlayVoiceLine(category, speaker, static_cast<float>(priority));
}
} // namespace kelvo_impacts

// --- the pure rules ----------------------------------------------------------------------------------------

float GameModeKelvo::FlightTimeFalloff(float ttlBias, float flightTime)
{
    using namespace kelvo_impacts;
    if (ttlBias >= kNoFalloffBias)
        return 0.0f;
    // A bias of 0 or less (or no number) has no time scale to divide by: the largest falloff applies.
    if (!(ttlBias > 0.0f))
        return kMaxFalloff;
    return Clamp(0.5f * flightTime / ttlBias, kMinFalloff, kMaxFalloff);
}

float GameModeKelvo::ImpactEffectBaseScale(int tankClass)
{
    switch (tankClass)
    {
    case 1:
    case 2:
    case 5: return 0.5f;
    case 3:
    case 6: return 0.75f;
    case 4:
    case 7: return 1.0f;
    default: return 0.0f;
    }
}

float GameModeKelvo::ImpactEffectScale(float base, float cameraDistance, bool zoomView, bool machineGunLike)
{
    using namespace kelvo_impacts;
    const float r = Clamp(cameraDistance, 0.0f, kEffectFarDistance);
    // Each side of the near distance blends over its own span, so the scale is the base at the near distance
    // and grows without a jump: (0, c base), (50, base), (200, k base). One blend over 0..200 on both sides
    // would jump from 0.7 to 1.275 base at 50.
    float u;
    if (r > kEffectNearDistance)
    {
        const float k = zoomView ? 1.35f : 2.1f;
        const float t = (r - kEffectNearDistance) / (kEffectFarDistance - kEffectNearDistance);
        u = base + (k * base - base) * t;
    }
    else
    {
        const float c = zoomView ? 0.35f : 0.6f;
        const float t = r / kEffectNearDistance;
        u = c * base + (base - c * base) * t;
    }
    return machineGunLike ? u * kMachineGunEffectShare : u;
}

float GameModeKelvo::CollisionDamageShare(float speed, float maxSpeed, const Vector3& normal, const Vector3& direction,
                                          float k)
{
    using namespace kelvo_impacts;
    // A vehicle that cannot move, or does not move, runs into nothing.
    if (!(maxSpeed > 0.0f))
        return 0.0f;
    const float nl = normal.Length();
    const float dl = direction.Length();
    if (!(nl > 0.0f) || !(dl > 0.0f))
        return 0.0f;
    const float facing = -Vector3::Dot(normal, direction) / (nl * dl);
    const float v = std::fabs(speed);
    const float bySpeed = Clamp((v - kCollisionSpeedShare * maxSpeed) / ((1.0f - kCollisionSpeedShare) * maxSpeed), 0.0f,
                                1.0f);
    const float byFacing = Clamp((facing - kCollisionFacingStart) / kCollisionFacingRange, 0.0f, 1.0f);
    return bySpeed * 2.0f * byFacing * k;
}

int GameModeKelvo::NoDamageVoiceCategory(int ammoKindIndex)
{
    using namespace kelvo_impacts;
    if (ammoKindIndex == 0 && m_noDamageLineCount >= 2)
    {
        m_noDamageLineCount = 0;
        return kVoiceNoDamageTaunt;
    }
    ++m_noDamageLineCount;
    return kVoiceNoDamage;
}

// --- the impact sequence -------------------------------------------------------------------------------------

void GameModeKelvo::OnProjectileImpact(ImpactRecord& impact, bool replay)
{
    Weapon* weapon = impact.weapon;
    if (!weapon)
        return;
    CollisionBody* body = impact.GetHitBody();
    const Vector3 point = impact.GetHitPoint();
    const Vector3 normal = impact.GetHitNormal();
    const Vector3 direction = impact.hitDirection;
    if (!replay)
    {
        SpawnImpactEffect(impact);
        OnProjectileHitBody(weapon, body, point, normal, direction);
        MarkTerrainImpact(weapon, body, point, normal, direction);
        // Damage is the host's: a guest learns of it through the match listener.
        if (IsNetworkClient())
            return;
    }
    weapon->ClearHitResult();
    OnProjectileHitObject(weapon, body, point, normal, direction);
    ApplySplashDamage(weapon, body, point, normal, direction);
    OnProjectileHit(weapon->GetImpactRecord());

    Message_WeaponHit* message = Message_WeaponHit::Create();
    message->SetManager(&GetMessageSystem());
    message->collision = impact.collision;
    message->weapon = weapon;
    message->shotDistance = impact.timeOfFlight;
    message->point = point;
    message->normal = normal;
    message->hitRecord = &weapon->GetImpactRecord();
    message->Send();

    if (IGameListener* listener = GetGameListener())
        listener->OnSplashDamage(weapon->GetImpactRecord());
}

// --- effects -----------------------------------------------------------------------------------------------

void GameModeKelvo::SpawnImpactEffect(ImpactRecord& impact)
{
    using namespace kelvo_impacts;
    Weapon* weapon = impact.weapon;
    CollisionBody* body = impact.GetHitBody();
    if (!weapon || IsOwnBody(body, weapon))
        return;
    const Vector3 point = impact.GetHitPoint();
    const Vector3 normal = impact.GetHitNormal();
    const bool water = body && body == GetGroundPlaneBody();
    const bool terrain = body && body == GetTerrainBody();
    EffectsCollection* effects = GetEffectsCollection();
    GameCamera* camera = GetCamera();
    const bool zoomView = camera && camera->specialView;

    if (IsProjectileGun(weapon))
    {
        Projectile* projectile = impact.projectile;
        GameObject* shooter = projectile && projectile->gun ? projectile->gun->GetOwner() : weapon->GetOwner();
        TankObject* tank = shooter ? shooter->AsTank() : nullptr;
        const float base = ImpactEffectBaseScale(tank ? tank->tankClass : 0);
        const Vector3 seenAt = projectile ? projectile->position : point;
        const float distance =
            camera ? Vector3::Distance(camera->transform.GetTranslation(), seenAt) : kEffectFarDistance;
        const float u = ImpactEffectScale(base, distance, zoomView, IsMachineGunLike(weapon));
        if (water)
        {
            SpawnEffect("water_splash.psc", point, normal, IsMortarGun(weapon) ? 2.0f : 1.0f);
            if (camera && Vector3::Distance(camera->transform.GetTranslation(), point) <= kWaterSoundRange)
                GetSoundServices().PlayGameSoundAt(kWaterImpactTable, kWaterImpactEntry, point, 1.0f, 0.0f);
            return;
        }
        const bool mortar = weapon->GetAmmoKind() == PROJECTILE_CODE_MORTAR;
        // No ammunition card carries a slow-down value yet: the kind-2 impact stays for when one does.
        const bool slowDown = false;
        const uint8_t kind = slowDown ? 2 : (weapon->GetSplashRadius() > 0.0f ? 1 : 0);
        const float scale = kind == 1 ? u * 0.5f : u;
        if (terrain)
        {
            if (mortar)
            {
                PConfig* config = PCfgMgr::GetConfig("rocket_explosion.psc");
                if (!config)
                    config = PCfgMgr::Register("default.psc"); // the code-made default look
                SpawnConfigEffect(config, point, normal, u);
            }
            else if (effects)
                effects->SpawnShellImpact(point, scale, kind);
        }
        else
        {
            GameObject* player = GetPlayerObject();
            if (zoomView && body && player && body->GetCollisionObject() == static_cast<CollisionObject*>(player))
            {
                SpawnZoomExplosion(weapon, point);
                return;
            }
            if (mortar)
            {
                PConfig* config = PCfgMgr::GetConfig("rocket_explosion.psc");
                if (!config)
                    config = PCfgMgr::GetConfig("eplosion.psc");
                SpawnConfigEffect(config, point, normal, u);
            }
            else if (effects)
                effects->SpawnExplosion(point, normal, scale, kind);
        }
        GetSoundServices().PlayGameSoundAt(kExplosionTable, kExplosionEntry, point, kExplosionSoundVolume,
                                           kExplosionSoundMaxDistance);
        return;
    }
    if (IsMachinegun(weapon))
    {
        if (water)
            SpawnEffect("water_splash.psc", point, normal, kMachinegunEffectScale);
        else if (terrain)
        {
            if (effects)
                effects->SpawnShellImpact(point, kMachinegunEffectScale, 0);
        }
        else if (effects)
            effects->SpawnExplosion(point, normal, kMachinegunEffectScale, 0);
    }
}

void GameModeKelvo::SpawnZoomExplosion(Weapon* weapon, const Vector3& point)
{
    using namespace kelvo_impacts;
    const char* name = "eplosion.psc";
    switch (weapon->GetAmmoKind())
    {
    case 0: name = "zoom_explosion3.psc"; break;
    case 1: name = "zoom_explosion2.psc"; break;
    case 2:
    case 3:
    case 4: name = "zoom_explosion1.psc"; break;
    default: break;
    }
    GameCamera* camera = GetCamera();
    PConfig* config = PCfgMgr::GetConfig(name);
    if (!camera || !config)
        return;
    // The view ray through the hit: from the camera towards the point, the explosion close in front of it.
    const Vector3 eye = camera->transform.GetTranslation();
    Vector3 ray = point - eye;
    const float length = ray.Length();
    if (!(length > 0.0f))
        return;
    ray = ray * (1.0f / length);
    const Vector3 flight = weapon->GetImpactRecord().hitDirection;
    SpawnConfigEffect(config, eye + ray * kZoomExplosionDistance, flight.LengthSquared() > 0.0f ? flight : ray,
                IsMachineGunLike(weapon) ? 0.21f : 0.3f);
}

// --- props, destructibles and buildings ----------------------------------------------------------------------

void GameModeKelvo::OnProjectileHitBody(Weapon* weapon, CollisionBody* body, const Vector3& point, const Vector3& normal,
                                        const Vector3& direction)
{
    using namespace kelvo_impacts;
    CollisionObject* user = UserOfBody(body);
    if (!weapon || !user)
        return;
    Projectile* projectile = weapon->GetImpactRecord().projectile;
    const float limit = projectile && projectile->params ? projectile->params->GetPassThroughLimit() : 0.0f;
    const bool passesThrough = limit > 0.0f && limit > (projectile ? projectile->penetrationUsed : 0.0f);
    const float strength = passesThrough ? kPassingHitStrength : kShellHitStrength;
    EffectsCollection* effects = GetEffectsCollection();
    if (IsProjectileGun(weapon))
    {
        EnvObject* prop = user->AsEnvObject();
        if (prop && prop->GetDestroyKind() == kEnvDestroyHoles)
        {
            // Holes, debris on a cut layer and dust: the prop's own handling.
            HitDestructibleProp(user, strength, point, normal, direction, GetEnvModel());
            return;
        }
        if (BooleanDamage* holed = user->AsBooleanDamage())
        {
            if (holed->ApplyHit(strength, point) && effects)
                effects->SpawnWallDebris(0, point, direction, kDebrisScale);
        }
        GameObject* object = user->AsGameObject();
        if (object && object->GetDefinition() && object->GetDefinition()->IsA(AnimatedBuildingDef::s_typeId))
            return;
    }
    if (EnvObject* prop = user->AsEnvObject())
    {
        // Holes and breaks are the match's own; every other prop takes the hit its destroy kind gives
        // (sparks on concrete, a fall), unless it is already going.
        if (!HitDestructibleProp(prop, PropHitStrength(weapon, passesThrough), point, normal, direction,
                                 GetEnvModel()) &&
            !prop->IsRemoved() && !(prop->GetOwner() && prop->GetOwner()->FindFall(prop)))
            prop->ApplyHit(nullptr, weapon, point, nullptr);
    }
    if (IsMachinegun(weapon))
        if (BooleanDamage* holed = user->AsBooleanDamage())
            if (holed->ApplyHit(kMachinegunHitStrength, point) && effects)
                effects->SpawnWallDebris(0, point, direction, kDebrisScale);
}

// --- the effect grid ----------------------------------------------------------------------------------------

void GameModeKelvo::MarkTerrainImpact(Weapon* weapon, CollisionBody* /*body*/, const Vector3& point,
                                      const Vector3& /*normal*/, const Vector3& /*direction*/)
{
    using namespace kelvo_impacts;
    if (!weapon)
        return;
    // The shot's blast fells the props of the patch within its radius.
    if (EnvObjects* environment = GetEnvModel(); environment && weapon->GetSplashRadius() > 0.0f)
        if (const int patch = environment->CellIndexAt(point); patch >= 0)
            environment->ApplySplash(weapon->GetSplashRadius(), patch, point, weapon);
    FxMap* grid = GetFxMap();
    if (!grid)
        return;
    const float cell = grid->GetCellSize();
    // A grid without a cell size has no cells to mark.
    if (!(cell > 0.0f))
        return;
    const int last = grid->GetMaxIndex();
    if (last < 0)
        return;
    auto index = [cell, last](float offset) {
        const float f = std::floor(offset / cell);
        if (!(f > 0.0f))
            return 0;
        return f >= static_cast<float>(last) ? last : static_cast<int>(f);
    };
    const int column = index(point.x - grid->originX);
    const int row = index(point.z - grid->originZ);
    Projectile* projectile = weapon->GetImpactRecord().projectile;
    const float limit = projectile && projectile->params ? projectile->params->GetPassThroughLimit() : 0.0f;
    const bool passesThrough = limit > 0.0f && limit > (projectile ? projectile->penetrationUsed : 0.0f);
    grid->MarkImpact(passesThrough ? kPassingHitStrength : kShellHitStrength, row > 0 ? row : 0, column, point, column,
                     weapon);
}

// --- damage ---------------------------------------------------------------------------------------------------

void GameModeKelvo::OnProjectileHitObject(Weapon* weapon, CollisionBody* body, const Vector3& point,
                                          const Vector3& /*normal*/, const Vector3& /*direction*/)
{
    using namespace kelvo_impacts;
    if (!weapon)
        return;
    GameObject* target = ObjectOfBody(body);
    GameObject* owner = weapon->GetOwner();
    const Projectile* shot = weapon->GetImpactRecord().projectile;
    const int traced = shot ? shot->traceNumber : 0;
    if (traced != 0 && target && !(owner && owner->IsEnemy(target)))
        DebugLog("\nShot %d: object %d is no enemy of its shooter: no damage", traced, target->GetId());
    if (target && owner && owner->IsEnemy(target))
    {
        const float damage = target->ComputeHitDamage(weapon, nullptr, nullptr);
        if (traced != 0)
            DebugLog("\nShot %d: object %d hit on side %d, %s, damage %.1f%s", traced, target->GetId(),
                     weapon->hitResult.sideCode, weapon->hitResult.part ? "a part" : "no part",
                     static_cast<double>(damage), IsMatchRunning() ? "" : " (the match is not running)");
        if (damage > 0.0f && owner == GetPlayerObject() && owner->GetDefinition() &&
            owner->GetDefinition()->IsA(TankDef::s_typeId) && GetMatchKind() != KELVO_KIND_MENU)
        {
            Statistics* stats = GetStatistics();
            StackCfg* stack = owner->GetStackCfg();
            // The statistics count a guest's hits as online ones themselves.
            if (stats && stack)
                stats->AddWeaponHit(static_cast<int32_t>(stack->m_dbId));
        }
        ApplyHitDamage(target, weapon, &point, damage);
    }
    if (GameObjectSighting* sighting = GetSighting())
        sighting->QueueExplosion(point, owner, target);
}

namespace kelvo_impacts
{
// A tank draws its assembled part tree, not the engine model of the object base, which it leaves empty: a
// tank has its model when the part tree is built.
bool HasSplashModel(GameObject* object)
{
    if (TankObject* tank = object->AsTank())
        return tank->model != nullptr;
    return object->GetModel() != nullptr;
}
} // namespace kelvo_impacts

void GameModeKelvo::ApplySplashDamage(Weapon* weapon, CollisionBody* /*body*/, const Vector3& point,
                                      const Vector3& /*normal*/, const Vector3& /*direction*/)
{
    if (!weapon)
        return;
    const float radius = weapon->GetSplashRadius();
    if (!(radius > 0.0f))
        return;
    GameObject* owner = weapon->GetOwner();
    if (!owner)
        return;
    // Damage may remove objects from the list: walk a copy.
    Array<GameObject*> objects;
    for (GameObject* object : GetObjects())
        objects.Add(object);
    for (GameObject* object : objects)
    {
        if (!object || object == owner || !object->TakesHitDamage() || !owner->IsEnemy(object) ||
            !object->IsEnabledAndAlive() || !kelvo_impacts::HasSplashModel(object))
            continue;
        const float damage = object->ComputeSplashDamage(weapon, nullptr, nullptr);
        if (!(damage > 0.0f))
            continue;
        ApplyHitDamage(object, weapon, nullptr, damage);
        // Every enemy the splash reached gives the shooter away once more.
        if (GameObjectStealth* stealth = owner->GetStealth())
            stealth->RevealAround(point, 2.0f * radius, -1.0f);
    }
}

void GameModeKelvo::ApplyHitDamage(GameObject* target, Weapon* weapon, const Vector3* point, float damage)
{
    using namespace kelvo_impacts;
    if (!weapon)
        return;
    GameObject* owner = weapon->GetOwner();
    GameObject* player = GetPlayerObject();
    float d = damage;
    if (GameModeDebugger* debugger = GetDebugger())
    {
        if (debugger->playerInvulnerable)
        {
            if (target && target == player)
                d = 0.0f;
            if (owner && owner == player)
                d *= 3.0f;
        }
    }
    if ((target && !target->TakesHitDamage()) || !IsMatchRunning())
    {
        d = 0.0f;
        weapon->hitResult.damage = 0.0f;
        weapon->hitResult.splashDamage = 0.0f;
    }
    const float falloff = FlightTimeFalloff(weapon->GetTtlBias(), weapon->GetImpactRecord().timeOfFlight);
    if (falloff > 0.0f)
    {
        d -= falloff * d;
        weapon->hitResult.damage *= 1.0f - falloff;
        weapon->hitResult.splashDamage *= 1.0f - falloff;
    }
    if (!target)
        return;
    TankHUD* hud = HudOfMode(this);
    const bool hudOwner = IsHudOwner(this, target) && owner;
    if (hudOwner && hud)
        hud->OnDamageIndicator(weapon);
    if (!(d > 0.0f))
    {
        if (hudOwner && hud)
            hud->OnHitIndicator(weapon);
        return;
    }
    GameCamera* camera = GetCamera();
    if (camera && camera->target == target && weapon->GetConfig())
    {
        const float shake = weapon->GetConfig()->GetHitShake();
        if (shake > 0.0f)
            camera->Shake(shake);
    }
    if (Weapon* first = target->GetWeaponAt(0))
        first->SetDispersionBoost(kHitSpreadFactor);
    // An owner already gone from the match is no one to credit.
    target->SetAttacker(owner && GetObjects().Contains(owner) ? owner : nullptr);
    target->SetAttackerMode(weapon->GetDamageType());
    weapon->damageTotal += d;
    // The mission scripts' hit condition sees the hits of this step.
    target->SetHitMark(true);
    if (!IsNetworkClient())
        target->ApplyDamage(d);
    if (GameActor* actor = target->GetActor())
        if (GameAI* ai = actor->GetAI())
            ai->OnAttackedBy(owner);
    if (point)
        target->OnHitReaction(*point, weapon, owner);
    if (hudOwner && hud)
        hud->OnHitIndicator(weapon);
    if (IGameListener* listener = GetGameListener())
    {
        DamageRecord record;
        record.attacker = target->GetAttacker();
        record.secondAttacker = target->GetDetectedBy();
        record.amount = d;
        record.kind = weapon->GetDamageType() & 0xF;
        listener->OnDamage(target, record);
    }
    GameActor* playerActor = GetPlayerActor();
    if (owner && playerActor && owner->GetActor() == playerActor && hud)
        hud->MarkEntityHit(target, weapon);
}

// --- voices -----------------------------------------------------------------------------------------------

void GameModeKelvo::OnProjectileHit(ImpactRecord& impact)
{
    using namespace kelvo_impacts;
    Weapon* weapon = impact.weapon;
    CollisionBody* body = impact.GetHitBody();
    if (!weapon || !body || IsOwnBody(body, weapon) || !IsProjectileGun(weapon))
        return;
    GameObject* owner = weapon->GetOwner();
    GameObject* target = ObjectOfBody(body);
    GameCamera* camera = GetCamera();
    if (!target)
    {
        if ((!GetPlayerActor() || owner == GetPlayerObject()) && !(camera && camera->mode == 4))
        {
            bool close = false;
            bool near = false;
            CheckLineOfFire(weapon, impact.GetHitPoint(), close, near);
            const int hash = weapon->GetConfig() ? weapon->GetConfig()->weaponHash : 0;
            const bool lobbed = hash == GetWeaponFactorySum(2) || hash == GetWeaponFactorySum(4);
            if (!lobbed)
            {
                if (close)
                    PlayVoice(kVoiceCloseMiss, owner, 0);
                else if (near)
                    PlayVoice(kVoiceNearMiss, owner, 0);
            }
        }
        return;
    }
    if (!owner || !owner->IsEnemy(target) || !target->GetDefinition() ||
        !target->GetDefinition()->IsA(TankDef::s_typeId))
        return;
    const bool targetPlayer = target->IsPlayerControlled();
    if (!targetPlayer && !owner->IsPlayerControlled())
        return;
    const float d = weapon->damageTotal;
    if (d > kVoiceDamageThreshold)
    {
        if (targetPlayer)
            PlayVoice(kVoiceDamagedMe, target, 2);
        else
            PlayVoice(kVoiceDamagedEnemy, owner, 2);
    }
    else if (!(d > 0.0f))
    {
        if (targetPlayer)
            PlayVoice(kVoiceNoDamageToMe, target, 1);
        else
        {
            const int category = NoDamageVoiceCategory(SelectedAmmoIndex(weapon));
            PlayVoice(category, owner, category == kVoiceNoDamageTaunt ? 2 : 1);
        }
    }
    GetSoundServices().PlayImpactAt(impact.GetHitPoint(), target);
}

void GameModeKelvo::CheckLineOfFire(Weapon* weapon, const Vector3& point, bool& close, bool& near)
{
    close = false;
    near = false;
    Projectile* projectile = weapon ? weapon->GetImpactRecord().projectile : nullptr;
    if (projectile)
        GameMode::CheckLineOfFire(projectile, point, close, near);
}

// --- collisions ---------------------------------------------------------------------------------------------

void GameModeKelvo::OnObjectCollision(GameObject* object, CollisionObject* other, const Vector3& point,
                                      PhysicsCollisionInfo* contact)
{
    using namespace kelvo_impacts;
    if (!object || !other || !object->TakesCollisionDamage() || object->GetCollisionCooldown() > 0.0f)
        return;
    GameObject* hitter = other->AsGameObject();
    const float base = hitter ? hitter->GetFactorA() : kCollisionBaseDamage;
    int side = 0;
    object->GetAimAngles(point, side);
    const float sideFactor = side >= 0 && side <= 4 ? kCollisionSideFactors[side] : 1.0f;
    float c = 0.0f;
    if (hitter)
    {
        if (!object->IsEnemy(hitter) || !hitter->TakesCollisionDamage())
            return;
        const Vector3 relative = object->GetVelocity() - hitter->GetVelocity();
        const float l = relative.Length();
        if (l > kCollisionMinRelativeSpeed)
            c = Clamp(l / kCollisionFullRelativeSpeed, 0.0f, 1.0f) / sideFactor;
    }
    else
    {
        EnvObject* prop = other->AsEnvObject();
        const bool destructible = other->AsBooleanDamage() != nullptr;
        const bool terrain = other->AsGeoTerrain() != nullptr;
        const bool forest = other->AsProceduralForest() != nullptr;
        if (!prop && !destructible && !terrain && !forest)
            return;
        const float k = (prop && prop->GetDestroyKind() != 0) || destructible ? 0.5f : 1.0f;
        if (!(terrain && object->IsTankKind()))
        {
            const Vector3 n = contact ? contact->normal : Vector3(0.0f, 1.0f, 0.0f);
            c = CollisionDamageShare(object->GetSpeed(), object->GetMaxSpeed(), n, object->GetVelocity(), k);
        }
    }
    if (c > 0.0f)
    {
        const Vector3 at = contact ? contact->pointA : point;
        const Vector3 n = contact ? contact->normal : Vector3(0.0f, 1.0f, 0.0f);
        SpawnEffect("collision_start.psc", at, n, 1.0f);
        object->RestartCollisionCooldown();
    }
    const float e = std::min(c, kCollisionCap);
    if (e >= kCollisionMinShare && IsMatchRunning() && IsResetDone())
    {
        if (!IsNetworkClient())
        {
            if (hitter)
                object->SetAttacker(hitter);
            object->SetAttackerMode(kDamageKindCollision);
            object->ApplyDamage(e * base);
        }
        if (IGameListener* listener = GetGameListener())
        {
            DamageRecord record;
            record.attacker = object->GetAttacker();
            record.secondAttacker = object->GetDetectedBy();
            record.amount = e * base;
            record.kind = kDamageKindCollision;
            listener->OnDamage(object, record);
        }
    }
}

void GameModeKelvo::OnTrainContact(GameObject* object, PhysicsCollisionInfo& contact)
{
    GameMode::OnTrainContact(object, contact);
    // The other side of the contact: the body that is not the object's.
    CollisionObject* other = nullptr;
    for (CollisionBody* body : {contact.GetBodyB(), contact.GetBodyA()})
    {
        CollisionObject* user = body ? body->GetCollisionObject() : nullptr;
        if (user && user != static_cast<CollisionObject*>(object))
        {
            other = user;
            break;
        }
    }
    // A train's blow is the train's own damage above.
    GameObject* otherObject = other ? other->AsGameObject() : nullptr;
    if (otherObject && dynamic_cast<TrainObject*>(otherObject))
        return;
    OnObjectCollision(object, other, contact.pointA, &contact);
}
