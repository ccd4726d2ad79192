/*
 * Places, fades and draws the markers that float over units in a match: icon, life bar, name,
 * damage numbers and edge arrows. The viewer admits targets, sorts their markers by distance and
 * skips drawing under strong screen effects or in the camera's play mode. Each marker's Update
 * decides whether it may show, measures its distance and calls Project, which sets either a screen
 * position or an edge position with an arrow angle. Draw then works from that stored state, so it
 * depends on an earlier Update. Drawing code shares one sprite and one font, and therefore resets
 * their scale and colour as it goes.
 */
#include "Game/GameHUD/HEScreen.h"

#include "Game/GameObjects/GameAI/AutoAimer.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjectStealth.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/IHudEntity.h"
#include "SDK/GameObjects/ObjectHitsInformation.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/DebugGraphicUtils.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/SceneEffects/AmbientHelpers.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/utils/Clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace hescreen_detail
{
constexpr int kFreeForAll = 3;
constexpr int kCampaign = 2;
constexpr int kCaptureTheBase = 6;
constexpr int kRelationEnemy = 2;
constexpr uint8_t kNeutralTeam = 126;
constexpr float kPi = 3.14159265f;
const Color kWhite(255, 255, 255, 255);
const Color kYellow(255, 255, 0, 255);
const Color kFreeForAllEnemy(204, 68, 51, 255);
constexpr float kLockedDarken = 0.9f;
constexpr float kFlashFrom = 0.83f; // hit intensity above which the marker flashes white
constexpr float kCriticalSpacing = 20.0f;
constexpr float kScreenEffectHides = 0.1f;

// Copies at most size - 1 characters and always ends with a 0, so longer text is cut.
void Widen(const char* text, char16_t* out, int size)
{
    int i = 0;
    // Through unsigned char, so a byte such as 0xE9 becomes 0x00E9 and is not sign-extended to
    // 0xFFE9.
    for (; text[i] && i < size - 1; ++i)
        out[i] = static_cast<unsigned char>(text[i]);
    out[i] = 0;
}

void SetSpriteColour(CSprite* sprite, const Color& c)
{
    const uint8_t rgba[4] = {c.r, c.g, c.b, c.a};
    sprite->SetColor(rgba);
}

bool SortsBefore(const HudEntity* a, const HudEntity* b)
{
    // NaN compares false with everything, which would break the strict ordering std::stable_sort
    // requires; these keys are therefore ranked explicitly.
    const bool nanA = std::isnan(a->sortKey), nanB = std::isnan(b->sortKey);
    if (nanA || nanB)
        return !nanA && nanB; // a key that is not a number sorts last
    // Descending, so the farthest marker comes first in the list.
    return a->sortKey > b->sortKey;
}
} // namespace hescreen_detail

namespace hsd = hescreen_detail;

HudEntity* HEScreen::NewEntity(IHudEntity* /*target*/) { return new HEScreenEntity(); }

HudEntity* HEScreen::AddEntity(IHudEntity* target)
{
    // A target that shows neither as a marker nor on the map gets no entity, and the caller gets
    // null.
    if (!target || !(target->ShowsMarker(true) || target->ShowsOnMap(true)))
        return nullptr;
    return HEViewer::AddEntity(target);
}

void HEScreen::Update()
{
    HEViewer::Update();
    // Sorting follows the base update so that distances changed there count in the same frame.
    SortEntities();
}

void HEScreen::Draw()
{
    const Scene* scene = GetScene();
    // Only drawing stops here and below; Update goes on, so positions are current when the markers
    // return.
    if (scene && scene->world.screenEffectLevel > hsd::kScreenEffectHides)
        return;
    GameMode* mode = GetCurrentGameMode();
    if (const GameCamera* camera = mode ? mode->GetCamera() : nullptr; camera && camera->IsPlayMode())
        return;
    HEViewer::Draw();
}

void HEScreen::SortEntities()
{
    // The stable sort keeps markers at equal distance in their order, so they do not swap from
    // frame to frame.
    std::stable_sort(m_entities.begin(), m_entities.end(), hsd::SortsBefore);
}

void HEScreen::PlaceDamage(float markerX, float markerY, float dirX, float dirY, float ratio, float hudScale,
                           float* x, float* y, float* alpha)
{
    // A ratio of 1 puts the text at its origin at full alpha, and a falling ratio moves it
    // outward. At 0.25 it has covered three quarters of DAMAGE_RISE and its alpha is 0.25 / 0.5 =
    // 0.5.
    const float travel = DAMAGE_RISE * hudScale * (1.0f - ratio);
    *x = markerX + dirX * travel;
    *y = markerY + dirY * travel;
    float a = ratio < 0.5f ? ratio / 0.5f : 1.0f;
    *alpha = a < 0.0f ? 0.0f : a;
}

void HEScreen::MarkHit(IHudEntity* object)
{
    if (HudEntity* marker = object ? FindEntity(object) : nullptr)
        marker->hitTime = GameTime;
}

HEScreenEntity::HEScreenEntity()
{
    const float s = SpriteScale;
    // On screens less than 1000 pixels high the bar and the name sit 4 layout pixels further from
    // the marker. The offsets are fixed here, so a later change of SpriteScale does not reach
    // existing markers.
    const bool small = ScreenHeight < 1000;
    lifeBarOffset = Vector2(-31.0f * s, (small ? -30.0f : -26.0f) * s);
    nameOffset = Vector2(0.0f, (small ? -33.0f : -29.0f) * s);
    lifeTextOffset = Vector2(0.0f, -5.0f * s);
    damageTextOrigin = Vector2(31.0f * s, -25.0f * s);
}

// Null for a target that is not a game object as well as without a target; callers handle both
// alike.
GameObject* HEScreenEntity::Object() const { return target ? target->AsGameObject() : nullptr; }

int HEScreenEntity::GetMarkerFrame(int /*kind*/) const { return kMarkerIconFrame; }

int HEScreenEntity::GetEdgeFrame() const
{
    GameObject* object = Object();
    return object ? object->GetHudIconFrame() : -1;
}

float HEScreenEntity::GetDistanceScale(float depth) const
{
    // Higher quality tiers use one size at every distance. Otherwise the scale falls from 1.25 at
    // depth 0 through 1.0 at 100 to 0.75 at 200 and stays there.
    if (g_GraphicsInfo.qualityTier > 1)
        return 1.0f;
    if (depth > 200.0f)
        return 0.75f;
    return (200.0f - depth) / 200.0f * 0.5f + 0.75f;
}

bool HEScreenEntity::Projects() const { return needsShowOnHud && target && target->ShowsMarker(false); }

void HEScreenEntity::MarkHit() { hitTime = GameTime; }

float HEScreenEntity::PulseScale(float hitTime, float now)
{
    // A marker never hit (a negative hit time) or stamped ahead of the clock (the clock was reset since)
    // does not pulse.
    const float t = now - hitTime;
    if (hitTime < 0.0f || !(t >= 0.0f))
        return 1.0f;
    // Half a second at 1.5, then a linear fall to 1.0 at one second: at 0.75 s the factor is 1.25.
    if (t < 0.5f)
        return 1.5f;
    if (t < 1.0f)
        return 1.5f - (t - 0.5f);
    return 1.0f;
}

void HEScreenEntity::UpdateColour()
{
    GameMode* mode = GetCurrentGameMode();
    GameObject* object = Object();
    GameObject* player = mode ? mode->GetPlayerObject() : nullptr;
    if (player && object && mode)
    {
        GameTeam* team = object->GetTeam();
        GameTeamList* teams = mode->GetTeamList();
        // In a free-for-all match enemies share one fixed colour, whatever their team; everyone
        // else takes the team's colour. With no team to ask, the colour set earlier stays.
        if (mode->GetMatchKind() == hsd::kFreeForAll && teams &&
            teams->GetRelation(player->GetTeamId(), object->GetTeamId()) == hsd::kRelationEnemy)
            colour = hsd::kFreeForAllEnemy;
        else if (team)
            colour = team->GetColor();
    }
    AutoAimer* aimer = AutoAimer::GetInstance();
    if (object && aimer && aimer->target == object)
        colour = ScaleColor(colour, hsd::kLockedDarken);
}

void HEScreenEntity::Hide()
{
    // Alpha is left alone. Update zeroes it itself for a marker out of range, so that one fades in
    // from nothing on its return.
    flag3 = 0;
    shown = 0;
}

float HEScreenEntity::StepShownLife(float shown, float life, float maxLife, float step, float* real)
{
    // A maximum of 0 or less (or life that is not a number) shows an empty bar rather than a division by it.
    float l = maxLife > 0.0f ? life / maxLife : 0.0f;
    if (!std::isfinite(l))
        l = 0.0f;
    l = std::clamp(l, 0.0f, 1.0f);
    *real = l;
    if (!std::isfinite(shown))
        return l;
    // A loss trails behind while a gain shows at once. The gap closes at half its size per second:
    // shown 1.0, life 0.5 and a step of 0.1 s give 1.0 - 0.5 x 0.1 x 0.5 = 0.975.
    if (shown > l)
        return shown + (l - shown) * step * 0.5f;
    return l;
}

void HEScreenEntity::Update()
{
    if (!GetDisplayFlag2())
        return;
    const float farLimit = GetFarLimit();
    flag3 = 0;
    edgeMode = 0;
    scale = 1.0f;
    GameObject* object = Object();
    // These cases hide the marker before any distance or projection work: no target, the player's
    // own unit if hideOwn is set, a required display the target does not give, or an object that
    // is disabled or dead.
    if (!target || (hideOwn && target->IsPlayerControlled()) || (needsShowOnHud && !target->ShowsMarker(false)) ||
        (needsShowOnMap && !target->ShowsOnMap(false)) || (object && !object->IsEnabledAndAlive()))
    {
        Hide();
        return;
    }
    GameHUD* hud = viewer ? viewer->owningHud : nullptr;
    GameObject* owner = hud ? hud->GetOwner() : nullptr;
    UpdateColour();
    const Vector3 at = target->GetPosition();
    Scene* scene = GetScene();
    // Distance runs from the HUD's owner while it is alive, otherwise from the scene camera. It
    // stays squared, so the far limit is a squared distance too.
    if (owner && owner->IsEnabledAndAlive())
        distanceSq = (at - owner->GetPosition()).LengthSquared();
    else if (scene && scene->camera)
        distanceSq = (at - scene->camera->position).LengthSquared();
    sortKey = distanceSq;
    UpdateVisibility();

    const bool alwaysShown = IsObjective();
    // Objectives ignore the far limit, but still need a projecting target and a scene.
    if ((!alwaysShown && distanceSq > farLimit) || !Projects() || !scene)
    {
        Hide();
        alpha = 0.0f;
    }
    else
        Project(scene, owner, object, alwaysShown);
    // Project can leave alpha at 0, for example at visibility 0; the marker is then hidden
    // although it has a position.
    if (alpha <= 0.0f)
        Hide();
    else
        shown = 1;
    // The HUD's debug switch shows every enemy, however faded or far.
    if (DebugGraphicUtils::Instance()->hudAllEnemies && owner && object && owner->IsEnemy(object))
    {
        flag3 = 1;
        shown = 1;
        alpha = 1.0f;
    }
    // Draw uses this copy, which follows the viewport shift of a secondary view; screenPos keeps
    // the unshifted position.
    adjustedPos[0] = screenPos[0];
    adjustedPos[1] = screenPos[1];
    if (const SceneSecondaryView* second = scene ? scene->secondaryView : nullptr)
    {
        adjustedPos[0] += 0.5f * (second->viewportX - second->mainViewportX);
        adjustedPos[1] += 0.5f * (second->viewportY - second->mainViewportY);
    }
}

void HEScreenEntity::Project(Scene* scene, GameObject* owner, GameObject* object, bool alwaysShown)
{
    const Vector3 at = target->GetPosition();
    Vector2 ndc;
    const float w = scene->frustum.ProjectPoint(at, ndc);
    float x = ndc.x, y = ndc.y;
    const float hw = 0.5f * float(ScreenWidth), hh = 0.5f * float(ScreenHeight);
    // A negative w means in front of the camera, and -w serves as the depth. Anything behind it or
    // past the edge limit goes to the screen edge instead.
    if (w < 0.0f && std::fabs(x) < kEdgeLimit && std::fabs(y) < kEdgeLimit)
    {
        flag3 = 1;
        scale = GetDistanceScale(-w);
        // Maps -1..1 to pixels: x = 0 on a screen 1000 pixels wide lands at 500.
        screenPos[0] = (x + 1.0f) * hw;
        screenPos[1] = (y + 1.0f) * hh;
        UpdateBlink();
        // Fades in at 2 per second, so from 0 to full in half a second before visibility is
        // applied.
        alpha = std::min(alpha + 2.0f * FrameTime, 1.0f);
    }
    else
    {
        edgeMode = 1;
        scale = 1.0f;
        flag3 = 1;
        alpha = std::min(alpha + 2.0f * FrameTime, 1.0f);
        // A point behind the camera projects mirrored, so both signs are turned round. If either
        // coordinate is 0 the previous angle stays.
        if (x != 0.0f && y != 0.0f)
            edgeAngle = w < 0.0f ? std::atan2(y, x) : std::atan2(-y, -x);
        // The direction pushed onto the unit square: the larger coordinate becomes +-1.
        x = std::cos(edgeAngle);
        y = std::sin(edgeAngle);
        // At 30 degrees (0.866, 0.5) becomes (1, 0.577), a point on the right edge; at 45 degrees
        // it is the corner (1, 1).
        const float m = std::max(std::fabs(x), std::fabs(y));
        if (m > 0.0f)
        {
            x /= m;
            y /= m;
        }
        const float toOwner = owner ? std::sqrt((at - owner->GetPosition()).LengthSquared()) : 0.0f;
        // Arrows shrink with distance to the owner: 1.5 at 0, 1.0 at 50 and 0.5 from 100 on.
        // Without an owner the distance counts as 0.
        scale = 1.5f - std::min(toOwner, 100.0f) / 100.0f;
        screenPos[0] = (x + 1.0f) * hw;
        screenPos[1] = (y + 1.0f) * hh;
        // Only enemies get an arrow at the edge.
        if (!owner || !object || !owner->IsEnemy(object))
            flag3 = 0;
    }
    ObjectHitsInformation* ownHits = owner ? owner->GetHitsInformation() : nullptr;
    // Set when the owner's hit record holds a damage time for this object; Draw then writes the
    // name in yellow.
    attacker = ownHits && object && ownHits->GetDamageTimeFor(object) > 0.0f ? 1 : 0;
    // Visibility of 2 or more leaves alpha unchanged and 0 clears it at once. An objective without
    // markA skips both this and the fade-in and is fully opaque.
    if (!alwaysShown || markA)
        alpha *= std::clamp(visibility / 2.0f, 0.0f, 1.0f);
    else
        alpha = 1.0f;
    if (ObjectHitsInformation* hits = object ? object->GetHitsInformation() : nullptr)
        hitIntensity = hits->GetLastDamageRatio();
}

void HEScreenEntity::DrawEdgeArrow(float x, float y)
{
    if (!target || !target->GetMarkerFlag())
        return;
    const int frame = GetEdgeFrame();
    if (frame < 0)
        return;
    hsd::SetSpriteColour(sprite, ScaleColor(colour, alpha));
    // The scale stays changed on return; both Draw methods that call this set it back to 1.
    sprite->scaleX = sprite->scaleY = scale;
    // With the half turn taken off, the frame is drawn unrotated when the target lies straight to
    // the left.
    sprite->DrawFrame(x, y, frame, edgeAngle - hsd::kPi, 0, true, true, true);
}

// Expects the sprite at scale 1 and white, as Draw leaves it before the call; s moves the bar's
// offset but does not resize the bar.
void HEScreenEntity::DrawLifeBar(float x, float y, float s)
{
    const float bx = x + lifeBarOffset.x * s, by = y + lifeBarOffset.y * s;
    sprite->DrawFrame(bx, by, kLifeBarBackFrame, 0.0f, 0, true, true, true);
    float real = 0.0f;
    // The trailing value advances here, so it moves only in frames that draw the bar.
    shownLifeRatio = StepShownLife(shownLifeRatio, target->GetLife(), target->GetMaxLife(), FrameTime, &real);
    CLib2D* lib = CLib2D::GetInstance();
    if (!lib || !lib->Is2DMode())
        return;
    int left = 0, top = 0, w = 0, h = 0;
    sprite->GetFrameBounds(bx, by, kLifeBarFillFrame, &left, &top, &w, &h);
    // Draws the whole fill frame through a clip covering one stretch of it. For a bar 60 pixels
    // wide, 0.5 to 0.8 is a strip 18 wide starting 30 from the left.
    auto clipped = [&](float from, float to, const Color& c) {
        // Also the normal case once the trail has caught up with the real life.
        if (to <= from)
            return;
        lib->PushClip();
        lib->IntersectClip(float(left) + from * float(w), float(top), (to - from) * float(w), float(h));
        hsd::SetSpriteColour(sprite, ScaleColor(c, alpha));
        sprite->DrawFrame(bx, by, kLifeBarFillFrame, 0.0f, 0, true, true, true);
        lib->PopClip();
    };
    clipped(0.0f, real, colour);
    // The life just lost shows in the marker's colour at half brightness, between the real ratio
    // and the trailing one.
    const Color trail(uint8_t(colour.r / 2), uint8_t(colour.g / 2), uint8_t(colour.b / 2), colour.a);
    clipped(real, shownLifeRatio, trail);
}

void HEScreenEntity::Draw()
{
    if (!GetDisplayFlag3() || !sprite || !target)
        return;
    const float savedScale = scale;
    const float x = adjustedPos[0], y = adjustedPos[1];
    GameObject* object = Object();
    GameMode* mode = GetCurrentGameMode();
    const int kind = mode ? mode->GetMatchKind() : 0;
    if (edgeMode)
    {
        DrawEdgeArrow(x, y);
        sprite->scaleX = sprite->scaleY = 1.0f;
        hsd::SetSpriteColour(sprite, hsd::kWhite);
        return;
    }
    // Edge arrows are already done by now. Other markers need the target's flag and a team that is
    // not neutral, except in capture-the-base matches, where all of them are drawn.
    if (!(target->GetHudFlagB() && target->GetTeamId() != hsd::kNeutralTeam) && kind != hsd::kCaptureTheBase)
        return;
    float s = scale;
    if (blinking)
        s *= blinkTime + 1.0f;
    s *= PulseScale(hitTime, GameTime);

    Color c = colour;
    const float us = SpriteScale;
    if (ObjectHitsInformation* hits = object ? object->GetHitsInformation() : nullptr)
    {
        Array<int> running;
        hits->GetLongestCritical(&running);
        sprite->scaleX = sprite->scaleY = 0.5f;
        hsd::SetSpriteColour(sprite, ScaleColor(hsd::kWhite, alpha));
        float cx = x;
        for (int index : running)
        {
            // Only indices with an icon move the row on, so one without leaves no gap.
            const int icon = hits->GetCriticalIcon(index);
            if (icon > 0)
            {
                sprite->DrawFrame(cx, y, icon, 0.0f, 0, true, true, true);
                cx += hsd::kCriticalSpacing * us;
            }
        }
        if (font)
        {
            const int count = hits->GetDamageInfoCount();
            for (int i = 0; i < count; ++i)
            {
                float dx = 0, dy = 0, ratio = 0;
                int amount = 0;
                const GameObject* source = nullptr;
                if (!hits->GetDamageDrawInfo(i, dx, dy, amount, ratio, source) || ratio < 0.0f)
                    continue;
                float tx, ty, fade;
                HEScreen::PlaceDamage(x + damageTextOrigin.x, y + damageTextOrigin.y, dx, dy, ratio, us, &tx, &ty,
                                      &fade);
                char text[24];
                std::snprintf(text, sizeof(text), "-%d", amount);
                char16_t wide[24];
                hsd::Widen(text, wide, 24);
                const Color yellow = ScaleColor(hsd::kYellow, fade);
                const uint8_t rgba[4] = {yellow.r, yellow.g, yellow.b, yellow.a};
                font->PushAttributes();
                font->SetColor(rgba);
                font->DrawString(wide, tx, ty, 5);
                font->PopAttributes();
            }
        }
        if (hitIntensity >= hsd::kFlashFrom)
        {
            // The flash grows from 0 at 0.83 to full white at 1: an intensity of 0.915 gives k =
            // 0.5 and turns a channel of 100 into 177. The cap keeps channels within a byte.
            const float k = std::min((hitIntensity - hsd::kFlashFrom) / (1.0f - hsd::kFlashFrom), 1.0f);
            c = Color(uint8_t(c.r + (255 - c.r) * k), uint8_t(c.g + (255 - c.g) * k), uint8_t(c.b + (255 - c.b) * k),
                      c.a);
        }
    }

    sprite->scaleX = sprite->scaleY = s;
    // 0 names no icon, and neither does a negative frame (an object without a definition answers -1).
    const int icon = target->GetIconFrame(0);
    if (icon > 0)
    {
        hsd::SetSpriteColour(sprite, ScaleColor(c, alpha));
        sprite->DrawFrame(x, y, icon, 0.0f, 0, true, true, true);
    }
    GameObjectStealth* stealth = object ? object->GetStealth() : nullptr;
    GameHUD* hud = viewer ? viewer->owningHud : nullptr;
    GameObject* owner = hud ? hud->GetOwner() : nullptr;
    // Only units of the owner's own team show that they are being detected. The icon grows from
    // 0.7 to full size above 90 percent of the detection limit.
    if (stealth && owner && object->GetTeamId() == owner->GetTeamId() && stealth->GetDetectedLevel() > 0.0f)
    {
        sprite->scaleX = sprite->scaleY = stealth->GetDetectedLevel() > 0.9f * stealth->GetDetectionTimeLimit() ? 1.0f : 0.7f;
        hsd::SetSpriteColour(sprite, ScaleColor(c, alpha));
        sprite->DrawFrame(x, y, kStealthFrame, 0.0f, 0, true, true, true);
    }
    // DrawLifeBar below relies on this reset.
    sprite->scaleX = sprite->scaleY = 1.0f;
    hsd::SetSpriteColour(sprite, hsd::kWhite);

    // Together with the 0.75 below, text is 0.9375 x s on screens at least 1024 wide and 1.125 x s
    // on narrower ones.
    float textScale = ScreenWidth >= 1024 ? 1.25f * s : 1.5f * s;
    if (blinking)
        textScale *= 1.0f + 0.75f * blinkTime;
    textScale *= 0.75f;
    char text[64];
    char16_t wide[128];
    // The debug switch that marks every enemy leaves out life bars and life texts.
    const bool debugMarks = DebugGraphicUtils::Instance()->hudAllEnemies != 0;
    if (!debugMarks)
        DrawLifeBar(x, y, s);
    if (font && !debugMarks && (kind == hsd::kCampaign || target->GetHudFlagA()))
    {
        const float life = target->GetLife();
        // Life below 1 is rounded up so that a unit with 0.3 left reads 1 and not 0; higher values
        // are cut, 57.9 to 57.
        std::snprintf(text, sizeof(text), "%d/%d", int(life < 1.0f ? std::ceil(life) : life),
                      int(target->GetMaxLife()));
        hsd::Widen(text, wide, 128);
        font->PushAttributes();
        font->scaleX = font->scaleY = textScale;
        const Color white = ScaleColor(hsd::kWhite, alpha);
        const uint8_t rgba[4] = {white.r, white.g, white.b, white.a};
        font->SetColor(rgba);
        font->DrawString(wide, x + lifeTextOffset.x * s, y + lifeTextOffset.y * s, 5);
        font->PopAttributes();
    }
    const char16_t* name = target->GetDisplayName();
    // Campaign matches leave out names and always show life numbers; other kinds show the numbers
    // only if the target asks for them.
    if (font && kind != hsd::kCampaign && name && name[0])
    {
        font->PushAttributes();
        font->scaleX = font->scaleY = textScale;
        const Color nameColour = ScaleColor(attacker ? hsd::kYellow : hsd::kWhite, alpha);
        const uint8_t rgba[4] = {nameColour.r, nameColour.g, nameColour.b, nameColour.a};
        font->SetColor(rgba);
        font->DrawString(name, x + nameOffset.x * s, y + nameOffset.y * s, 5);
        font->PopAttributes();
    }
    if (IsObjective() && markB)
    {
        float fw = 0, fh = 0;
        sprite->GetFrameSizeF(kLabelFrame, &fw, &fh);
        // The label sits above the name when there is one (20 layout pixels) and close to the
        // marker otherwise (3), in both cases raised by its own height.
        const float lift = (name && name[0] ? 20.0f : 3.0f) * us + fh;
        hsd::SetSpriteColour(sprite, ScaleColor(c, alpha));
        sprite->DrawFrame(x, y + nameOffset.y * s - lift, kLabelFrame, 0.0f, 0, true, true, true);
        hsd::SetSpriteColour(sprite, hsd::kWhite);
    }
    sprite->scaleX = sprite->scaleY = 1.0f;
    scale = savedScale;
}
