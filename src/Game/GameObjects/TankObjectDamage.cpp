// A tank's damage by hit zone, side and angle: which armour a shell meets, whether it gets through, the
// criticals it starts, the outer parts it knocks off, the damage meshes and the hull's rocking.
#include "Game/GameObjects/TankObject.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataParams.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/ProjectileParams.h"
#include "Game/Configs/StackCfg.h"
#include "Game/Configs/VehicleParams.h"
#include "Game/GameObjects/ObjectModels/TankAsm/AsmDeath.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPart.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameObjects/PhysicsTank.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameHUD/HudMessageConsole.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/GameModeMessages.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/GameObjects/Weapon/WeaponHitResult.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/math/MathUtils.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/VoiceLines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tank_damage_detail
{
constexpr float kPi = 3.14159265358979f;
// Armour parameters of the build (indices of the card parameter block).
constexpr int kSideArmor = 3, kRearArmor = 4;
constexpr int kFrontArmorTurret = 43, kSideArmorTurret = 44, kRearArmorTurret = 45;
static_assert(kFrontArmorTurret > CARD_PARAM_FRONT_ARMOR && kRearArmorTurret < CARD_PARAM_ROT_SPEED_TURRET);
// Damage factors by side.
constexpr float kRearFactor = 1.25f, kSideFactor = 1.1f, kTurretFactor = 1.1f;
// The hull counts as hit at the rear within 0.9 of the angle its bounds' corner makes with the long axis.
constexpr float kRearSectorShare = 0.9f;
constexpr int kNoPenetrationText = 1758;
constexpr int kPartLostText = 1757;
constexpr float kHudMessageTime = 5.0f; // seconds
// Voice lines of lost parts.
constexpr int kVoiceRadarLost = 44, kVoiceVisorLost = 45, kVoiceAntennaLost = 43, kVoiceRamLost = 46;
constexpr int kPartVoicePriority = 3;
// Critical values the damage sends.
constexpr float kExtraDamageTime = 1.0f; // seconds
constexpr float kFireTime = 5.0f;        // seconds
constexpr float kFireDivider = 5.0f;
constexpr float kSlowDownFactor = 0.25f;
// A hull hit that takes the tank below this share of its life shows that side's damage mesh.
constexpr float kHeavyDamage = 10.0f;
constexpr float kHeavyLifeShare = 0.7f;
// Hit rocking.
constexpr float kShakeTime = 0.5f;   // seconds
constexpr float kShakeScale = 0.2f;
constexpr float kShakeReach = 2.0f;
constexpr float kMaxShake = 0.5f;
// Splash: the nearest two parts within sqrt(20) m are struck.
constexpr float kSplashPartReachSq = 20.0f; // square metres
constexpr int kSplashParts = 2;

void ShowHudText(int index)
{
    GameMode* mode = GetCurrentGameMode();
    GameHUD* hud = mode ? mode->GetHud() : nullptr;
    if (hud && hud->messageConsole)
        hud->messageConsole->AddMessage(StrMgr::GetTextByIndex(index), kHudMessageTime);
}

bool IsNetworkGuest()
{
    GameMode* mode = GetCurrentGameMode();
    return mode && mode->IsNetworkClient();
}

// The critical goes to the match, which tells the tank's hit record and, in a network match, the guests.
void ReportCritical(TankObject* tank, int kind, float value, float duration, const Vector3& where)
{
    if (auto* mode = dynamic_cast<GameModeKelvo*>(GetCurrentGameMode()))
        mode->OnCriticalHit(tank, kind, value, duration, where);
}

// The part the hit's collision record names: the struck body's shape part, else the other's.
TankAsmPart* StruckPart(const ImpactRecord& hit)
{
    if (void* part = hit.collision.GetShapeUserB())
        return static_cast<TankAsmPart*>(part);
    return static_cast<TankAsmPart*>(hit.collision.GetShapeUserA());
}

bool IsTurretGroup(TankAsmModel* model, TankAsmPart* part)
{
    return model && part && (part == model->GetTurret() || part == model->GetGun());
}

bool ShooterIsPlayer(Weapon* weapon)
{
    return weapon && weapon->owner && weapon->owner->IsPlayerControlled();
}

int AverageLevelOf(GameObject* object)
{
    StackCfg* stack = object ? object->GetStackCfg() : nullptr;
    // A build without cards has no average (not a number): it counts as level 0, and no level converts
    // beyond what a card can reach.
    const float level = stack ? stack->GetAverageLevel() : 0.0f;
    return level >= 1.0f ? static_cast<int>(std::min(level, 1000.0f)) : 0;
}
// Without a record of the caller's the hit is applied and the weapon's own record keeps the outcome; the
// damage adds up over the objects one impact reaches, the rest describes this hit. The impact defaults to
// the weapon's own.
WeaponHitResult& StartHitResult(Weapon& weapon, WeaponHitResult* result, ImpactRecord*& hit)
{
    WeaponHitResult& out = result ? *result : weapon.hitResult;
    out.part = nullptr;
    out.criticalKind = -1;
    out.sideCode = 0;
    out.text.clear();
    if (!hit)
        hit = &weapon.GetImpactRecord();
    return out;
}
} // namespace tank_damage_detail

float TankObject::ComputeHitDamage(Weapon* weapon, ImpactRecord* hit, WeaponHitResult* result)
{
    using namespace tank_damage_detail;
    if (!weapon)
        return 0.0f;
    const bool applying = result == nullptr;
    WeaponHitResult& out = StartHitResult(*weapon, result, hit);
    if (!IsEnabled() || m_state != GAMEOBJECT_ALIVE || !model || !params)
        return 0.0f;
    // A ray into the tank's nested compound names no child part: such a hit counts on the hull.
    TankAsmPart* part = StruckPart(*hit);
    if (!part)
        part = model->GetBody();
    if (!part)
        return 0.0f;
    out.part = part;
    const bool turretGroup = IsTurretGroup(model, part);
    const bool gunHit = part == model->GetGun();

    // Where on the part the shell struck, in the part's own frame.
    const Matrix partWorld = Matrix::Multiply(m_transform, *part->GetSecondMatrix());
    Matrix toPart;
    if (!Matrix::GetInverse(partWorld, toPart))
        toPart = Matrix();
    const Vector3 partPoint = toPart.TransformPoint(hit->GetHitPoint());
    Vector3 local = partPoint;
    if (const TankAsmPart::Bounds* bodyBounds = model->GetLocalBounds())
        local = local - bodyBounds->centre;
    const float phi = ::WrapAngle(std::atan2(local.x, local.z));

    const TankAsmPart::Bounds bounds = part->GetLocalBounds();
    const float halfLength = bounds.halfExtents.z;
    const float alpha = halfLength > 0.0f ? std::atan(bounds.halfExtents.x / halfLength) : kPi * 0.5f;
    const float k = kRearSectorShare * alpha;
    bool rear = std::fabs(phi) <= k || gunHit;
    const bool sideRight = !rear && phi >= k && phi <= kPi - k;
    const bool sideLeft = !rear && phi <= -k && phi >= -(kPi - k);
    const bool front = !rear && !sideRight && !sideLeft;

    float damage = 0.0f;
    const bool armourHit = part == model->GetBody() || turretGroup;
    if (armourHit)
    {
        const float* v = params->values;
        float armour;
        const char* label;
        if (turretGroup)
        {
            armour = rear ? v[kRearArmorTurret] : front ? v[kFrontArmorTurret] : v[kSideArmorTurret];
            label = rear ? "Turret rear" : front ? "Turret front" : "Turret side";
        }
        else
        {
            armour = rear ? v[kRearArmor] : front ? v[CARD_PARAM_FRONT_ARMOR] : v[kSideArmor];
            label = rear ? "Rear" : front ? "Front" : "Side";
        }
        const Vector3 forward = -m_transform.GetColumn3(2);
        const Vector3 normal = front && !turretGroup ? forward : hit->surfaceNormal;
        const float c = std::fabs(Vector3::Dot(hit->hitDirection, normal));
        const float factor = turretGroup ? (front ? 1.0f : kTurretFactor)
                                         : (front ? 1.0f : rear ? kRearFactor : kSideFactor);
        WeaponCfg* config = weapon->GetConfig();
        const float penetration = config ? config->penetration_mm : 0.0f;
        float base = IsInvulnerable() ? 0.0f : weapon->GetDamage();
        // A shell that only grazes the plate meets no armour it could pierce: 0/0 with armour 0 otherwise.
        const bool grazing = c < TANK_GRAZING_COSINE;
        const float effective = grazing ? 0.0f : armour / c;
        if (grazing || effective > penetration)
        {
            base = 0.0f;
            if (applying && ShooterIsPlayer(weapon))
                ShowHudText(kNoPenetrationText);
        }
        damage = factor * base;

        if (auto* ammo = static_cast<ProjectileParams*>(weapon->GetSelectedAmmo()))
        {
            const bool guest = IsNetworkGuest();
            const float r = RandomUnit();
            if (ammo->criticalChance > r)
            {
                damage *= 1.0f + ammo->extraDamageFactor;
                if (applying && !guest)
                    ReportCritical(this, 6, ammo->extraDamageFactor * damage, kExtraDamageTime, partPoint);
                out.criticalKind = 6;
            }
            if (ammo->fireValue > 0.0f)
            {
                if (applying && !guest)
                    ReportCritical(this, 4, ammo->fireValue / kFireDivider, kFireTime, partPoint);
                out.criticalKind = 4;
            }
            if (ammo->slowDownValue > 0.0f)
            {
                if (applying && !guest)
                    ReportCritical(this, 5, kSlowDownFactor, ammo->slowDownValue, partPoint);
                out.criticalKind = 5;
            }
        }
        if (applying)
            lastHitFromRear = rear;
        GameMode* mode = GetCurrentGameMode();
        GameHUD* hud = mode ? mode->GetHud() : nullptr;
        if (hud && hud->diagnostics)
        {
            char line[256];
            std::snprintf(line, sizeof(line),
                          "\nLoc[%s] Unghi[%2.0f] Damage[%5.0f] Arma[%5.0f] Armura[%2.3f] ArmuraEfectiva[%4.3f] "
                          "PenetrareArma[%4.3f]. partHit[]",
                          label, static_cast<double>(std::acos(std::min(c, 1.0f)) * 180.0f / kPi),
                          static_cast<double>(damage), static_cast<double>(weapon->GetDamage()),
                          static_cast<double>(c * effective), static_cast<double>(effective),
                          static_cast<double>(penetration));
            OutputDebugText(line);
            out.text = line;
        }
    }
    else if (applying)
        DamageOuterPart(part, weapon, hit->hitDirection);

    out.sideCode = rear ? TANK_HIT_REAR : front ? TANK_HIT_FRONT : sideLeft ? TANK_HIT_SIDE_LEFT : TANK_HIT_SIDE_RIGHT;
    if (!armourHit && !rear && !front && !sideLeft && !sideRight)
        out.sideCode = TANK_HIT_NOT_ARMOUR;

    if (applying)
    {
        if (damage > kHeavyDamage && GetLife() - damage < kHeavyLifeShare * GetMaxLife())
        {
            if (part == model->GetBody())
            {
                part->SetMeshDamageByIndex(1, out.sideCode);
                damageMeshShown[out.sideCode] = true; // counted with the meshes the life shows
            }
            else if (turretGroup && model->GetTurret())
                model->GetTurret()->SetDamageLevel(1, false);
        }
        const Vector3 forward = renderDirection;
        const Vector3 right = m_transform.GetColumn3(0);
        Vector3 rock;
        switch (out.sideCode)
        {
        case TANK_HIT_SIDE_LEFT: rock = forward * kShakeReach; break;
        case TANK_HIT_SIDE_RIGHT: rock = forward * -kShakeReach; break;
        case TANK_HIT_FRONT: rock = right * kShakeReach; break;
        default: rock = right * -kShakeReach; break;
        }
        WeaponCfg* config = weapon->GetConfig();
        const float shake = config ? config->GetHitShake() : 0.0f;
        if (damage > 0.0f && shake > 0.0f)
            SetHitShake(kShakeTime, kShakeScale * shake, rock.x, rock.z);
    }
    out.damage += damage;
    return damage;
}

void TankObject::DamageOuterPart(TankAsmPart* part, Weapon* weapon, const Vector3& /*hitDirection*/)
{
    using namespace tank_damage_detail;
    AsmDeath* death = part ? part->GetDeath() : nullptr;
    // Only parts that can come off, and only once. An invulnerable tank keeps its parts as it keeps its life:
    // a part knocked off would switch its card off and rebuild the build without it (a tutorial tank turned
    // at a crawl once splash took its tracks).
    if (!death || part->GetDamageLevel() >= 1 || IsInvulnerable())
        return;
    const int type = part->GetComponentType();
    // Every kind of death marks itself active when it starts (the tracks' does not mark dying).
    if (!death->active && !death->dying)
    {
        part->PrepareDeath(true);
        if (IsPlayerControlled())
        {
            const int line = type == ACC_RADAR ? kVoiceRadarLost : type == ACC_VISOR ? kVoiceVisorLost
                             : type == ACC_ANTENNA ? kVoiceAntennaLost : -1;
            if (line >= 0)
                PlayRandomVoiceLine(line, this, 1.0f, kPartVoicePriority, 0.0f);
        }
    }
    else
    {
        part->SetDamageLevel(1, true);
        StackCfg* stack = GetStackCfg();
        if (type == ACC_RAM && stack)
        {
            Array<CardCfg*> cards;
            bool armed = false;
            for (int cardType = 6; cardType <= 11 && !armed; ++cardType)
                armed = stack->GetCardsOfType(cards, cardType, -1, STACK_CARDS_ENABLED, 1) > 0;
            if (armed)
                PlayRandomVoiceLine(kVoiceRamLost, this, 1.0f, kPartVoicePriority, 0.0f);
        }
    }
    if (physicsTank)
        physicsTank->DetachPart(part);
    StackCfg* stack = GetStackCfg();
    PartCfg* config = part->GetConfig();
    if (stack && config && config->component)
        if (CardCfg* card = stack->FindCardByComponent(config->component))
            stack->SetCardEnabled(card, false);
    if (ShooterIsPlayer(weapon))
        ShowHudText(kPartLostText);
}

float TankObject::ComputeSplashDamage(Weapon* weapon, ImpactRecord* hit, WeaponHitResult* result)
{
    using namespace tank_damage_detail;
    if (!weapon)
        return 0.0f;
    const bool applying = result == nullptr;
    WeaponHitResult& out = StartHitResult(*weapon, result, hit);
    if (!IsEnabled() || m_state != GAMEOBJECT_ALIVE)
        return 0.0f;
    const Vector3 d = hit->GetHitPoint() - GetPosition();
    const float distSq = Vector3::Dot(d, d);
    // The reach counts the tank's own size: the radius of its body and turret bounds. The object base's
    // radius is that of the engine model, which a tank leaves empty, and would shrink every tank to 1 m.
    const float boundsRadius = localBounds.IsValid() ? localBounds.GetRadius() : 0.0f;
    const float radius = boundsRadius > 0.0f ? boundsRadius : GetRadius();
    const float splash = weapon->GetSplashRadius();
    // Nothing reaches beyond the sum of the radii, and a sum of 0 or less reaches nothing at all.
    if (distSq > splash * splash + radius * radius || splash + radius <= 0.0f)
        return 0.0f;
    float damage = weapon->GetSplashDamage() * (1.0f - std::sqrt(distSq) / (splash + radius));
    if (IsInvulnerable())
        damage = 0.0f;

    if (model)
    {
        struct Reach
        {
            TankAsmPart* part;
            float distSq;
        };
        Array<Reach> parts;
        for (TankAsmPart* p : model->GetAllParts())
        {
            if (!p)
                continue;
            const Vector3 offset = p->GetWorldMatrix()->GetTranslation() - hit->GetHitPoint();
            parts.Add(Reach{p, Vector3::Dot(offset, offset)});
        }
        out.splashParts.Clear();
        std::stable_sort(parts.begin(), parts.end(), [](const Reach& a, const Reach& b) { return a.distSq < b.distSq; });
        for (const Reach& r : parts)
            if (out.splashParts.Length() < kSplashParts && r.distSq <= kSplashPartReachSq)
                out.splashParts.Add(r.part);
        if (applying)
            for (int i = out.splashParts.Length() - 1; i >= 0; --i)
            {
                TankAsmPart* p = out.splashParts[i];
                if (m_actor)
                {
                    char line[256];
                    std::snprintf(line, sizeof(line), "\n[COMPUTE HIT SPLASH][%s][%d][%d] partHit: %s",
                                  GetConfigName(), static_cast<int>(m_actor->GetKind()), static_cast<int>(GetId()),
                                  p->GetName() ? p->GetName() : "");
                    OutputDebugText(line);
                }
                DamageOuterPart(p, weapon, hit->hitDirection);
            }
    }
    out.splashDamage += damage;
    return damage;
}

float TankObject::GetDamageScore(GameObject* victim, float amount, bool killed)
{
    float score = GameObject::GetDamageScore(victim, amount, killed);
    if (victim && victim->AsTank())
    {
        const int lead = std::max(0, tank_damage_detail::AverageLevelOf(victim) - tank_damage_detail::AverageLevelOf(this));
        score *= std::floor(1.0f + 0.1f * static_cast<float>(lead));
    }
    return score;
}

void TankObject::ApplyDamage(float amount)
{
    const float before = GetLife();
    GameObject::ApplyDamage(amount);
    if (GetLife() != before)
        UpdateDamageMeshes();
}

void TankObject::UpdateDamageMeshes()
{
    TankAsmPart* hull = model ? model->GetBody() : nullptr;
    const float maxLife = GetMaxLife();
    const float ratio = maxLife > 0.0f ? GetLife() / maxLife : 0.0f;
    // A life set to an exact share (65 %) must not lose a mesh to the rounding of life / maximum.
    const int wanted = static_cast<int>(4.0f * std::clamp((1.0f - ratio) / 0.7f, 0.0f, 1.0f) + 1e-4f);
    int shown = 0;
    for (int i = 1; i <= 4; ++i)
        shown += damageMeshShown[i] ? 1 : 0;
    // A random hidden one appears (or a random shown one goes) until the count fits the life.
    while (shown != wanted)
    {
        const bool add = shown < wanted;
        const int candidates = add ? 4 - shown : shown;
        int pick = static_cast<int>(RandomInt(static_cast<uint32_t>(candidates)));
        for (int i = 1; i <= 4; ++i)
            if (damageMeshShown[i] != add && pick-- == 0)
            {
                damageMeshShown[i] = add;
                break;
            }
        shown += add ? 1 : -1;
    }
    if (!hull)
        return;
    const int hullLevel = ratio < 0.5f ? 1 : 0;
    if (hull->GetDamageLevel() != hullLevel)
        hull->SetDamageLevel(hullLevel, false);
    // The hull's level sets every node: the damage meshes are put back after it.
    for (int i = 1; i <= 4; ++i)
        hull->SetMeshDamageByIndex(damageMeshShown[i] ? 1 : 0, i);
    if (TankAsmPart* turret = model->GetTurret())
    {
        const int turretLevel = ratio < 0.25f ? 1 : 0;
        if (turret->GetDamageLevel() != turretLevel)
            turret->SetDamageLevel(turretLevel, false);
    }
}

void TankObject::SetHitShake(float duration, float strength, float x, float z)
{
    Vector3 dir(x, 0.0f, z);
    const float length = std::sqrt(x * x + z * z);
    hitShakeDir = length > 0.0f ? dir * (1.0f / length) : Vector3(0.0f, 0.0f, 0.0f);
    hitShakeTime = duration;
    hitShakeStrength = std::clamp(strength, 0.0f, tank_damage_detail::kMaxShake);
}
