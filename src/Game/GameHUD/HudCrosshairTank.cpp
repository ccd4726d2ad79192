/*
 * Follows the gun's line of fire through the physics world and turns the result into a target, a
 * damage estimate, a smoothed screen point and a spread ring, which it then draws with the reload
 * sweep and the texts. Update runs LockTarget first, because the ring's size and the hostile test
 * read the target and hit distance it leaves behind. The gun's line and the camera's view share
 * one stepped ray search. Draw takes the aim from the fields of the last Update and asks the
 * weapon itself only for the reload state.
 */
#include "Game/GameHUD/HudCrosshairTank.h"

#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameObjects/GameAI/AutoAimer.h"
#include "Game/GameObjects/PhysicsTank.h"
#include "Game/GameObjects/TankObject.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/ObjectHitsInformation.h"
#include "SDK/GameObjects/ObjectPointingModule.h"
#include "SDK/GameObjects/Weapon/ImpactRecord.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/RenderBuffer.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Physics/CollisionBody.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace crosshair_tank_detail
{
constexpr int kFrameReticleTop = 16;
constexpr int kFrameReticle = 17;
constexpr int kFrameReticleType2 = 18;
constexpr int kFrameBackground = 19;
constexpr int kFrameBackgroundType2 = 21;
constexpr int kModuleSweep = 33;
constexpr int kModuleSweepType2 = 34;
constexpr float kTextScale = 0.75f;
constexpr float kRangeTextBelow = 40.0f; // layout pixels below the centre
constexpr float kSideTextOffset = 40.0f; // layout pixels left (speed) and right (damage) of the centre
constexpr float kSideTextRise = 3.0f;
constexpr float kSweepHalfTurn = 0.23f;   // turns either side of straight up
constexpr float kSweepDoneProgress = 0.99f;
constexpr float kSlowestShownKph = 2.0f;
constexpr float kRelationEnemy = 2;
constexpr int kCriticalGun = 3; // the tank's critical value the hostile test reads
constexpr float kGunCriticalLimit = 0.5f;
constexpr float kEstimateTravel = 1000.0f;
constexpr uint8_t kWhite[4] = {255, 255, 255, 255};
constexpr uint8_t kRed[4] = {255, 0, 0, 255};
constexpr uint8_t kDarkGrey[4] = {169, 169, 169, 255};
constexpr int kAlignCentre = 5, kAlignRightMiddle = 10, kAlignLeftMiddle = 8, kAlignLabel = 2;

// Copies byte by byte, so it suits plain ASCII text. The cast to unsigned char stops bytes above
// 127 from being sign-extended. Longer text is cut to size - 1 units plus the terminator; size
// must be at least 1, since the terminator is written in any case.
void Widen(const char* text, char16_t* out, int size)
{
    int i = 0;
    for (; text[i] && i < size - 1; ++i)
        out[i] = static_cast<unsigned char>(text[i]);
    out[i] = 0;
}

// Null both when the search met nothing and when the body met belongs to no game object, so a hit
// does not guarantee a target.
GameObject* OwnerOf(const HudCrosshairTank::LineSearch& search)
{
    return search.body ? search.body->AsGameObject() : nullptr;
}

// The screen size is the fallback; an active render buffer overrides it, so that projected points
// fit the surface being drawn to.
void RenderTargetSize(float* width, float* height)
{
    *width = float(ScreenWidth);
    *height = float(ScreenHeight);
    if (RenderBuffer* target = GetActiveRenderBuffer())
    {
        *width = float(target->GetWidth());
        *height = float(target->GetHeight());
    }
}
} // namespace crosshair_tank_detail

namespace xhd = crosshair_tank_detail;

HudCrosshairTank::HudCrosshairTank(CSprite* sprite_, CFont* font_) : HudCrosshair(sprite_, font_)
{
    ring = new HudGappedCircle();
}

HudCrosshairTank::~HudCrosshairTank()
{
    delete ring;
    ring = nullptr;
}

// Null or empty text leaves an empty label and sets the time to 0, whatever seconds says, so Draw
// skips it. Longer text is cut to leave room for the terminator.
void HudCrosshairTank::SetLabel(const char16_t* text, float seconds)
{
    int i = 0;
    for (; text && text[i] && i < TEXT_UNITS - 1; ++i)
        label[i] = text[i];
    label[i] = 0;
    labelTime = i > 0 ? seconds : 0.0f;
}

// The target is a bare pointer kept between updates; without this reset, GetCrosshairTarget could
// hand out an object that is gone.
void HudCrosshairTank::ForgetObject(GameObject* object)
{
    HudCrosshair::ForgetObject(object);
    if (target == object)
        target = nullptr;
}

int HudCrosshairTank::SearchSteps(float length, float* step)
{
    *step = 0.0f;
    // A non-finite or non-positive length casts nothing; a longer one than the farthest search is cut there.
    if (!std::isfinite(length) || length <= 0.0f)
        return 0;
    length = std::min(length, kFarSearch);
    *step = std::min(kSearchStep, length);
    // Rounds up, and the rays keep their full length: 700 m gives a step of 300 and 3 rays, which
    // reach 900 m. A length of 120 m gives a single ray of 120 m, and the cap of 1500 m gives 5
    // rays.
    return static_cast<int>(std::ceil(length / *step));
}

// Casts the rays end to end and stops at the first body met, so nearer bodies win. After a miss,
// end is the far end of the last ray, which lets LockTarget continue a second search from there.
// Without a physics world or a usable length no ray is cast and the result reports no hit.
HudCrosshairTank::LineSearch HudCrosshairTank::SearchLine(const Vector3& from, const Vector3& direction,
                                                          float length) const
{
    LineSearch out;
    out.info.Reset();
    const int n = SearchSteps(length, &out.step);
    GameMode* mode = GetCurrentGameMode();
    PhysicsWorld* world = mode ? mode->GetPhysicsWorld() : nullptr;
    if (n <= 0 || !world)
        return out;
    autoLockTargetTest filter(weapon ? weapon->GetOwner() : nullptr);
    Vector3 origin = from;
    for (int i = 0; i < n; ++i)
    {
        const Vector3 end = origin + direction * out.step;
        // Cleared before each ray, so that a miss cannot carry over the contact of an earlier ray.
        out.info.Reset();
        world->RayTestAccept(origin, end, out.info, kLineOfFireMask, kLineOfFireGroup, &filter);
        ++out.rays;
        if (out.info.GetBodyB() && out.info.GetBodyB()->GetPhysicsBody())
        {
            out.body = out.info.GetBodyB();
            out.end = out.info.pointB;
            return out;
        }
        origin = end;
        out.end = end;
    }
    return out;
}

// The weapon's own muzzle comes first; for a tank the gun direction replaces its direction, and
// the gun transform its position when a physics tank exists. A zero direction counts as no line of
// fire, because a search along it would never leave the muzzle.
bool HudCrosshairTank::GetMuzzle(Vector3& position, Vector3& direction) const
{
    GameObject* owner = weapon ? weapon->GetOwner() : nullptr;
    if (!owner)
        return false;
    owner->GetWeaponMuzzle(weapon, position, direction, 0);
    if (TankObject* tank = owner->AsTank())
    {
        direction = tank->gunDirection;
        if (tank->physicsTank)
        {
            Matrix gun;
            position = tank->physicsTank->GetGunTransform(gun).GetTranslation();
        }
    }
    return direction.LengthSquared() > 0.0f;
}

void HudCrosshairTank::Update()
{
    if (!weapon)
        return;
    if (labelTime > 0.0f)
        labelTime -= FrameTime;
    // The order matters: LockTarget sets hitDistance and target, UpdateRing needs that distance
    // and the fresh spread, and the ring's colour is set last, once hostile is known.
    LockTarget();
    MeasureViewRange();
    spread = weapon->GetDispersion();
    UpdateRing();

    hostile = false;
    GameObject* owner = weapon->GetOwner();
    GameMode* mode = GetCurrentGameMode();
    GameTeamList* teams = mode ? mode->GetTeamList() : nullptr;
    if (target && owner && teams && teams->GetRelation(owner->GetTeamId(), target->GetTeamId()) == xhd::kRelationEnemy &&
        weapon->IsReady())
    {
        hostile = true;
        TankObject* tank = owner->AsTank();
        ObjectHitsInformation* hits = tank ? tank->GetHitsInformation() : nullptr;
        // A tank whose critical value for the gun is 0.5 or lower loses the hostile mark again,
        // even with a loaded weapon and an enemy in line.
        if (tank && dynamic_cast<TankDef*>(owner->GetDefinition()) && hits &&
            hits->GetCritical(xhd::kCriticalGun) <= xhd::kGunCriticalLimit)
            hostile = false;
    }
    if (ring)
        ring->SetRadiusAndColour(ringRadius, hostile ? Color(255, 0, 0, 255) : Color(255, 255, 255, 255));
    aimingType2 = weapon->GetConfig() && weapon->GetConfig()->IsAimType2();
    grey = false;
    // Owners that are no tank, or tanks without a pointing module, are never shown grey.
    if (TankObject* tank = owner ? owner->AsTank() : nullptr)
        if (ObjectPointingModule* pointing = tank->GetPointingModule())
            grey = !pointing->GetFlag();
}

// Needs hitDistance and spread from the same update. Two points at that distance, one on the
// camera's axis and one shifted right by spread x distance, are projected, and their horizontal
// gap gives the radius. Without a camera the last radius stays.
void HudCrosshairTank::UpdateRing()
{
    // The spread's width at the searched distance, measured on the screen.
    Scene* scene = GetScene();
    Camera* camera = scene ? scene->camera : nullptr;
    if (!camera)
        return;
    // With no measured hit the distance is -1, so the ring is sized for 1500 m.
    const float d = hitDistance > 0.0f ? hitDistance : kFarSearch;
    const Vector3 p1 = camera->position + camera->forward * d;
    const Vector3 p2 = p1 + camera->right * (spread * d);
    Vector2 a, b;
    scene->frustum.ProjectPoint(p1, a);
    scene->frustum.ProjectPoint(p2, b);
    float width, height;
    xhd::RenderTargetSize(&width, &height);
    ringRadius = (b.x - a.x) * width;
}

// Searches along the gun, then derives target, damage, distance and screen point from the result.
// With an auto-aim lock the line runs to the locked point and, if clear, up to 1500 m beyond;
// without one it runs for lockRayLength, which carries over between updates.
void HudCrosshairTank::LockTarget()
{
    float width, height;
    xhd::RenderTargetSize(&width, &height);
    const float hw = float(int(width) / 2), hh = float(int(height) / 2);
    aimScreenPoint = Vector2(hw, hh);
    Vector3 muzzle, direction;
    if (!weapon || !GetMuzzle(muzzle, direction))
    {
        // No line of fire: nothing aimed at, nothing predicted.
        target = nullptr;
        hitDistance = -1.0f;
        searchCount = 0;
        damageEstimate.Clear();
        return;
    }

    AutoAimer* aimer = AutoAimer::GetInstance();
    target = nullptr;
    hitDistance = -1.0f;
    searchCount = 0;
    const LineSearch* used = nullptr;
    if (aimer && aimer->target)
    {
        // Up to the locked point, and on past it when nothing stood in the way.
        lockRayLength = Vector3::Distance(muzzle, aimer->GetAimPoint());
        searches[0] = SearchLine(muzzle, direction, lockRayLength);
        searchCount = 1;
        used = &searches[0];
        if (!searches[0].Hit())
        {
            searches[1] = SearchLine(searches[0].end, direction, kFarSearch);
            searchCount = 2;
            used = &searches[1];
            target = xhd::OwnerOf(searches[1]);
            hitDistance = Vector3::Distance(muzzle, searches[1].end);
        }
    }
    else
    {
        // Each update without a lock closes 1% of the gap to 1500 m: 300 becomes 312, then about
        // 323.9. After a lock is lost, the length therefore grows on from the last lock distance
        // instead of jumping.
        if (lockRayLength < kFarSearch)
            lockRayLength += (kFarSearch - lockRayLength) * 0.01f;
        searches[0] = SearchLine(muzzle, direction, lockRayLength);
        searchCount = 1;
        used = &searches[0];
    }
    if (!target)
        target = xhd::OwnerOf(*used);
    // Must follow the choice of target, and takes the search that found it, whose contact data the
    // estimate needs.
    EstimateDamage(*used, direction);

    // The screen point comes from the first search even when the second one found the target, so
    // under a clear lock it stays at about the locked distance.
    const Vector3 end = searches[0].end;
    const bool wasInFront = aimInFront;
    if (Scene* scene = GetScene())
    {
        Vector2 ndc;
        const float depth = scene->frustum.ProjectPoint(end, ndc);
        aimScreenPoint = Vector2((ndc.x + 1.0f) * hw, (ndc.y + 1.0f) * hh);
        aimInFront = depth < 0.0f;
    }
    // Only a hit in the first search gets here, as the second has already set the distance. An
    // unlocked miss keeps -1.
    if (hitDistance < 0.0f && used->Hit())
        hitDistance = Vector3::Distance(end, muzzle);

    // The share of the remaining way covered per update: a frame of 0.05 s gives 0.5, one of 1/60
    // s is raised to 0.2, and from 0.1 s on the point arrives at once, never overshooting.
    const float k = std::clamp(FrameTime * 10.0f, 0.2f, 1.0f);
    position = position + (aimScreenPoint - position) * k;
    // Back in front of the camera the ring jumps to the point instead of sliding in from where it left.
    if (aimInFront && !wasInFront)
        position = aimScreenPoint;
}

// Feeds a made-up impact to the target tank's own damage routines, so the figures follow its
// armour rules. It clears first, so a target that is no tank, or a line that met nothing, shows no
// damage.
void HudCrosshairTank::EstimateDamage(const LineSearch& used, const Vector3& direction)
{
    damageEstimate.Clear();
    TankObject* tank = target ? target->AsTank() : nullptr;
    if (!tank || !used.Hit())
        return;
    ImpactRecord hit;
    hit.Fill(weapon, used.info);
    // Set after Fill, which would otherwise overwrite it.
    hit.hitDirection = direction;
    // The fill leaves the surface normal pointing up; the armour is judged by the real one, as for a shell.
    if (used.info.normal.LengthSquared() > 1e-12f)
        hit.surfaceNormal = used.info.normal.Normalized();
    hit.timeOfFlight = xhd::kEstimateTravel;
    hit.projectile = nullptr;
    tank->ComputeHitDamage(weapon, &hit, &damageEstimate.record);
    tank->ComputeSplashDamage(weapon, &hit, &damageEstimate.record);
    damageEstimate.direct = damageEstimate.record.damage;
    damageEstimate.splash = damageEstimate.record.splashDamage;
}

// Measures from the camera, not the gun, so the distance shown can differ from hitDistance.
void HudCrosshairTank::MeasureViewRange()
{
    viewRange = -1.0f;
    Scene* scene = GetScene();
    Camera* camera = scene ? scene->camera : nullptr;
    if (!camera)
        return;
    const LineSearch view = SearchLine(camera->position, camera->forward, kFarSearch);
    if (view.Hit())
        viewRange = Vector3::Distance(view.end, camera->position);
}

// Examples: 1234 gives "1.23Km", 1000 still gives "1000m", and the -1 of a view that met nothing
// gives ">1km".
void HudCrosshairTank::FormatRange(float metres, char16_t* out, int size)
{
    char text[32];
    if (metres > 1000.0f)
        std::snprintf(text, sizeof(text), "%.2fKm", metres * 0.001f);
    else if (metres > 0.0f)
        std::snprintf(text, sizeof(text), "%.0fm", metres);
    else
        std::snprintf(text, sizeof(text), ">1km");
    xhd::Widen(text, out, size);
}

bool HudCrosshairTank::FormatSpeed(float metresPerSecond, char16_t* out, int size)
{
    const float kph = metresPerSecond * 3.6f;
    // Written as a negated comparison so that NaN is refused too. 0.5 m/s is 1.8 km/h and stays
    // hidden; -10 m/s shows as "-36 KPH". On false the buffer is left untouched.
    if (!(std::fabs(kph) >= xhd::kSlowestShownKph))
        return false;
    char text[32];
    std::snprintf(text, sizeof(text), "%.0f KPH", kph);
    xhd::Widen(text, out, size);
    return true;
}

// The sector starts at -0.23 turns and its right end moves back as loading proceeds: progress 0
// ends at 0.23, 0.5 at 0. Negative progress counts as 0; from 0.99 on, or for NaN, it returns
// false and leaves both outputs unset.
bool HudCrosshairTank::GetSweep(float progress, float* from, float* to)
{
    if (!(progress < xhd::kSweepDoneProgress))
        return false;
    progress = std::max(progress, 0.0f);
    *from = -xhd::kSweepHalfTurn;
    *to = (1.0f - progress) * 2.0f * xhd::kSweepHalfTurn - xhd::kSweepHalfTurn;
    return true;
}

// Paints back to front: background, texts, reload sweep, label and ring, then the reticle on top.
// Font scale and sprite colour are put back after use, since later drawing with the same font or
// sheet would inherit them.
void HudCrosshairTank::Draw()
{
    if (!sprite || !shown || !weapon)
        return;
    const float s = SpriteScale;
    const float cx = float(ScreenWidth / 2), cy = float(ScreenHeight / 2);
    sprite->scaleX = sprite->scaleY = 1.0f;
    sprite->DrawFrame(cx, cy, aimingType2 ? xhd::kFrameBackgroundType2 : xhd::kFrameBackground, 0.0f, 0, true, true, true);

    char16_t text[TEXT_UNITS];
    if (font)
    {
        font->scaleX = font->scaleY = xhd::kTextScale;
        FormatRange(viewRange, text, TEXT_UNITS);
        font->DrawString(text, cx, cy + xhd::kRangeTextBelow * s, xhd::kAlignCentre);
        GameObject* owner = owningHud ? owningHud->GetOwner() : nullptr;
        if (owner && FormatSpeed(owner->GetSpeed(), text, TEXT_UNITS))
            font->DrawString(text, cx - xhd::kSideTextOffset * s, cy - xhd::kSideTextRise * s, xhd::kAlignRightMiddle);
        const float damage = damageEstimate.direct + damageEstimate.splash;
        if (damage > 0.0f)
        {
            char digits[32];
            // Rounds down, so 49.9 shows as 49 and a positive estimate below 1 shows as 0.
            std::snprintf(digits, sizeof(digits), "%d", int(std::floor(damage)));
            xhd::Widen(digits, damageText, TEXT_UNITS);
            font->DrawString(damageText, cx + xhd::kSideTextOffset * s, cy - xhd::kSideTextRise * s, xhd::kAlignLeftMiddle);
        }
        else
            damageText[0] = 0;
        font->scaleX = font->scaleY = 1.0f;
    }

    float from, to;
    if (GetSweep(weapon->GetReadyFraction(), &from, &to))
    {
        const int module = aimingType2 ? xhd::kModuleSweepType2 : xhd::kModuleSweep;
        const float w = float(sprite->GetModuleWidth(module)) * sprite->scaleX;
        const float h = float(sprite->GetModuleHeight(module)) * sprite->scaleY;
        sprite->DrawModuleArc(module, cx - w * 0.5f, cy - h * 0.5f - s, from, to);
        if (font)
        {
            char seconds[32];
            std::snprintf(seconds, sizeof(seconds), "%.1f s", weapon->GetTimeToReady());
            xhd::Widen(seconds, text, TEXT_UNITS);
            font->scaleX = font->scaleY = xhd::kTextScale;
            font->DrawString(text, cx, cy - h * 0.5f - 10.0f * s, xhd::kAlignCentre);
            font->scaleX = font->scaleY = 1.0f;
        }
    }

    // Behind the camera the projected point means nothing on screen, so neither label nor ring is
    // drawn; the fixed reticle below still is.
    if (aimInFront)
    {
        if (font && labelTime > 0.0f && label[0])
        {
            font->scaleX = font->scaleY = xhd::kTextScale;
            font->DrawString(label, position.x - 30.0f * s - ringRadius, position.y + 20.0f, xhd::kAlignLabel);
            font->scaleX = font->scaleY = 1.0f;
        }
        if (!aimingType2 && ring)
            ring->Draw(position.x, position.y);
    }

    // Grey wins over red here, while the ring keeps the colour Update gave it.
    sprite->SetColor(grey ? xhd::kDarkGrey : hostile ? xhd::kRed : xhd::kWhite);
    sprite->scaleX = sprite->scaleY = 1.0f;
    if (aimingType2)
        sprite->DrawFrame(cx, cy, xhd::kFrameReticleType2, 0.0f, 0, true, true, true);
    else
    {
        sprite->DrawFrame(cx, cy, xhd::kFrameReticle, 0.0f, 0, true, true, true);
        sprite->DrawFrame(cx, cy, xhd::kFrameReticleTop, 0.0f, 0, true, true, true);
    }
    sprite->SetColor(xhd::kWhite);
    if (debugPanel)
        DrawPanel();
}
