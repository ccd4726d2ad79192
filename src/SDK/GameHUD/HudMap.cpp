/*
 * Draws a map with its markers, either as a minimap turned around a followed object or as a big
 * map of the whole world. Update advances the markers and takes the rotation from the followed
 * object. Draw flags the markers that belong on the map, sorts them and hands them to DrawMarker,
 * which decides visibility, fade, position, heading, colour and frame in that order. The colour
 * and scale of the sprite sheet are changed for a draw and then reset.
 */
#include "SDK/GameHUD/HudMap.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameHUD/HEMap.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/IHudEntity.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/GameHUD/HudButton.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/sprite/Sprite.h"

#include <cmath>

namespace hud_map_detail
{
// A marker fades in fully in half a second and out in about three.
constexpr float kFadeInPerSecond = 2.0f;
constexpr float kFadeOutPerSecond = 0.33f;
constexpr float kClampedScale = 0.75f;
constexpr float kPi = 3.14159265f;

int ObjectIdOf(HudEntity* marker)
{
    GameObject* object = marker->target ? marker->target->AsGameObject() : nullptr;
    return object ? object->GetId() : -1;
}

// Off-map markers first; on the map non-objective before objective, then the priority flag, then ids.
int CompareMarkers(HudEntity* const* pa, HudEntity* const* pb)
{
    HudEntity* a = *pa;
    HudEntity* b = *pb;
    const bool onA = a->IsOnMapFlag(), onB = b->IsOnMapFlag();
    if (onA != onB)
        return onA ? 1 : -1;
    // Markers off the map compare equal, since they aren't drawn. Returning here also matters
    // because their target may be null, and the priority test below reads it unchecked.
    if (!onA)
        return 0;
    const bool objA = a->IsObjective(), objB = b->IsObjective();
    if (objA != objB)
        return objA ? 1 : -1;
    const int prA = a->target->HasMapPriority() ? 1 : 0, prB = b->target->HasMapPriority() ? 1 : 0;
    if (prA != prB)
        return prA - prB;
    const int idA = ObjectIdOf(a), idB = ObjectIdOf(b);
    return idA < idB ? -1 : (idA > idB ? 1 : 0);
}

uint8_t ScaleChannel(uint8_t c, float f)
{
    // Limited before the cast, because converting a float outside the range of uint8_t is
    // undefined. For example, 200 at 0.5 gives 100.
    float v = c * f;
    v = v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v);
    return static_cast<uint8_t>(v);
}
} // namespace hud_map_detail

HudMap::HudMap(CSprite* sprite_, CFont* font_) : HEViewer(sprite_, font_) {}

HudEntity* HudMap::NewEntity(IHudEntity* /*target*/) { return new HEMap(); }

float HudMap::GetWorldHalfSize()
{
    const Scene* scene = GetScene();
    const float w = scene ? scene->worldHalfSize : 0.0f;
    return w > 0.0f ? w : HUD_MAP_DEFAULT_WORLD_HALF_SIZE;
}

float HudMap::StepFade(float fade, bool seen, float dt)
{
    // With a step of 0.1 s a seen marker gains 0.2 and an unseen one loses 0.033.
    if (seen)
    {
        fade += hud_map_detail::kFadeInPerSecond * dt;
        return fade > 1.0f ? 1.0f : fade;
    }
    fade -= hud_map_detail::kFadeOutPerSecond * dt;
    return fade < 0.0f ? 0.0f : fade;
}

void HudMap::PlaceOnMinimap(float dx, float dz, float rot, float mapRange, int rectHeight, float* outX, float* outY,
                            bool* clamped)
{
    const float d = std::sqrt(dx * dx + dz * dz);
    // The angle between the map's rotation and the direction to the target; 0 means straight
    // ahead, which is up on the map. With rot 0, dx 0, dz -50, a range of 100 and a height of 200,
    // r is 0.5 and the result is (0, -50).
    const float a = rot - std::atan2(-dx, -dz);
    float px, py;
    if (mapRange > 0.0f)
    {
        const float r = d / mapRange;
        px = -r * std::sin(a);
        py = r * std::cos(a);
    }
    else
    {
        // No range to measure against: anything away from the reference point lies beyond it.
        const float r = d > 0.0f ? 2.0f : 0.0f;
        // A distance of 2 is cut at any angle: even on a diagonal each axis gets about 1.41, which
        // is over the limit of 1.
        px = -r * std::sin(a);
        py = r * std::cos(a);
    }
    bool cut = false;
    // Both axes shrink by the same factor, so the marker slides to the edge of the square but
    // keeps its direction: (2, 1) becomes (1, 0.5). The second test can only shrink px further, so
    // both end within -1..1.
    if (std::fabs(px) > 1.0f)
    {
        const float k = 1.0f / std::fabs(px);
        px *= k;
        py *= k;
        cut = true;
    }
    if (std::fabs(py) > 1.0f)
    {
        const float k = 1.0f / std::fabs(py);
        px *= k;
        py *= k;
        cut = true;
    }
    // The height sets the scale of both axes, so the minimap area is square. Integer division
    // makes a height of 101 give 50.
    const float half = static_cast<float>(rectHeight / 2);
    *outX = px * -half;
    *outY = py * -half;
    *clamped = cut;
}

GameObject* HudMap::GetViewingObject() const
{
    if (followed)
        return followed;
    return owningHud ? owningHud->GetOwner() : nullptr;
}

bool HudMap::IsOnMap(HudEntity* marker)
{
    if (!marker || !marker->target)
        return false;
    // An objective needs only a living object; its marker frame and ShowsOnMap are not asked.
    if (marker->IsObjective())
    {
        GameObject* object = marker->target->AsGameObject();
        return object && object->GetState() == GAMEOBJECT_ALIVE;
    }
    return marker->GetMarkerFrame(0) >= 0 && marker->target->ShowsOnMap(false);
}

void HudMap::Update()
{
    if (!shown)
        return;
    for (HudEntity* entity : m_entities)
        entity->Update();
    // Without a followed object the last rotation stays.
    if (followed)
    {
        const Vector3 f = followed->GetDirection();
        rotation = std::atan2(-f.x, -f.z);
    }
}

void HudMap::Draw()
{
    if (!sprite || !shown)
        return;
    if (currentFrame > 0)
    {
        const uint8_t rgba[4] = {color.r, color.g, color.b, color.a};
        sprite->SetColor(rgba);
        sprite->DrawFrame(absX, absY, currentFrame, 0.0f, 0, true, true, true);
        const uint8_t white[4] = {255, 255, 255, 255};
        sprite->SetColor(white);
        if (debugPanel)
            DrawPanel();
    }
    if (!drawMarkers)
        return;
    float refX = 0.0f, refZ = 0.0f;
    // The big map places markers by world position, so its reference point stays at the origin.
    if (bigMapMode == 0 && followed)
    {
        const Vector3 p = followed->GetPosition();
        refX = p.x;
        refZ = p.z;
    }
    // The flags must be set before the sort, which orders by them and relies on flagged markers
    // having a target.
    for (HudEntity* marker : m_entities)
        marker->SetOnMap(IsOnMap(marker));
    m_entities.Sort(hud_map_detail::CompareMarkers);
    GameMode* mode = GetCurrentGameMode();
    GameObject* player = mode ? mode->GetPlayerObject() : nullptr;
    auto isPlayers = [player](HudEntity* m) {
        return player && m->target && m->target->AsGameObject() == player;
    };
    for (HudEntity* marker : m_entities)
        if (marker->IsOnMapFlag() && !isPlayers(marker))
            DrawMarker(marker, refX, refZ, nullptr);
    // The player's own marker is drawn in a second pass, so it lies on top of the others, and in
    // white.
    const Color white(255, 255, 255, 255);
    for (HudEntity* marker : m_entities)
        if (marker->IsOnMapFlag() && isPlayers(marker))
            DrawMarker(marker, refX, refZ, &white);
}

void HudMap::DrawMarker(HudEntity* marker, float refX, float refZ, const Color* colourOverride)
{
    IHudEntity* target = marker->target;
    if (!target)
        return;
    // StartBlink sets the time back to 1, so it is called only on a mismatch; calling it on each
    // draw would keep the time from running down. If the marker's blink ends while the target
    // still blinks, the next draw starts it again.
    const bool wantsBlink = target->IsBlinking();
    if (marker->IsBlinking() != wantsBlink)
        marker->StartBlink(wantsBlink);
    marker->Update();

    GameObject* viewing = GetViewingObject();
    const Vector3 pos = target->GetPosition();
    float dx = pos.x - refX, dz = pos.z - refZ;
    float d = std::sqrt(dx * dx + dz * dz);
    // The reference point is the origin on the big map, so the distance for the sight test is
    // measured from the viewing object, or from the camera without one.
    if (bigMapMode != 0)
    {
        float fromX = 0.0f, fromZ = 0.0f;
        if (viewing)
        {
            const Vector3 v = viewing->GetPosition();
            fromX = v.x, fromZ = v.z;
        }
        else if (GameMode* mode = GetCurrentGameMode(); mode && mode->GetCamera())
        {
            fromX = mode->GetCamera()->position.x, fromZ = mode->GetCamera()->position.z;
        }
        d = std::sqrt((pos.x - fromX) * (pos.x - fromX) + (pos.z - fromZ) * (pos.z - fromZ));
    }

    const bool alwaysSeen = marker->IsObjective() && marker->markA == 0;
    const bool seen = IsMarkerSeen(marker, d);
    HEMap* mapMarker = dynamic_cast<HEMap*>(marker);
    float fade = 1.0f;
    if (mapMarker)
    {
        // Stepped before the early return below, so a marker that is fully faded out can come back
        // once it is seen.
        mapMarker->fade = StepFade(mapMarker->fade, seen, FrameTime);
        fade = mapMarker->fade;
    }
    if (alwaysSeen)
        fade = 1.0f;
    else
    {
        // Visibility 2 or more shows the marker in full and 1 at half strength, so a fade of 0.8
        // at visibility 1 ends as 0.4. This applies to team mates too, although IsMarkerSeen
        // passes them without looking at visibility.
        float k = marker->visibility / 2.0f;
        k = k < 0.0f ? 0.0f : (k > 1.0f ? 1.0f : k);
        fade *= k;
    }
    if (fade <= 0.0f)
        return;

    float x, y, size = 1.0f;
    if (bigMapMode == 0)
    {
        float range_ = range;
        if (rangeFromFollowed && followed)
            range_ = followed->GetMapShowRange();
        bool clamped = false;
        PlaceOnMinimap(dx, dz, rotation, range_, rectH, &x, &y, &clamped);
        x += absX;
        y += absY;
        if (clamped)
            size = hud_map_detail::kClampedScale;
    }
    else
    {
        const float w = GetWorldHalfSize();
        // World coordinates run from -w to w across the rectangle. With w 1000 and rectW 400, a
        // position of 500 lands 100 pixels from the centre. Both axes use the width.
        x = absX + pos.x / w * rectW / 2.0f;
        y = absY + pos.z / w * rectW / 2.0f;
    }
    // A blink starts at 1.5 times the size and shrinks back to 1 as its time runs down.
    if (marker->IsBlinking())
        size *= marker->GetBlinkTime() * 0.5f + 1.0f;

    float heading = 0.0f;
    GameObject* object = target->AsGameObject();
    if (target->RotatesOnMap() && !target->IsObjectiveTarget() && object)
    {
        const Quaternion& q = object->GetOrientation();
        // The turn about the y axis, taken from the quaternion. For w = y = 0.7071 and x = z = 0
        // it is atan2(1, 0), a quarter turn.
        const float yaw = std::atan2(2.0f * (q.z * q.x + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
        if (bigMapMode == 0)
        {
            // On the minimap the heading is relative to the camera, or absolute if there is no
            // camera.
            float camYaw = 0.0f;
            if (GameMode* mode = GetCurrentGameMode(); mode && mode->GetCamera())
                camYaw = std::atan2(-mode->GetCamera()->forward.x, -mode->GetCamera()->forward.z);
            heading = yaw - camYaw;
        }
        else
            heading = yaw + hud_map_detail::kPi;
    }

    // Alpha fades along with the colour: opaque red at 0.5 becomes (127, 0, 0, 127).
    Color c(hud_map_detail::ScaleChannel(marker->colour.r, fade), hud_map_detail::ScaleChannel(marker->colour.g, fade),
            hud_map_detail::ScaleChannel(marker->colour.b, fade), hud_map_detail::ScaleChannel(marker->colour.a, fade));
    int frame;
    if (marker->IsObjective() && marker->markB != 0)
        frame = object && object->IsAllyOfPlayer(nullptr) ? HUD_MAP_FRAME_OBJECTIVE_ALLY : HUD_MAP_FRAME_OBJECTIVE_OTHER;
    else
    {
        // The override replaces the faded colour, so a marker drawn with it has full strength at
        // any fade above 0. Objective frames ignore it.
        if (colourOverride)
            c = *colourOverride;
        frame = marker->GetMarkerFrame(1);
    }
    if (frame < 1)
        return;
    sprite->scaleX = size;
    sprite->scaleY = size;
    const uint8_t rgba[4] = {c.r, c.g, c.b, c.a};
    sprite->SetColor(rgba);
    sprite->DrawFrame(x, y, frame, -heading, 0, true, true, true);
    const uint8_t white[4] = {255, 255, 255, 255};
    sprite->SetColor(white);
    sprite->scaleX = 1.0f;
    sprite->scaleY = 1.0f;
}

// The order of the tests decides: an objective with markA 0 is seen before anything else is asked,
// and a team mate is seen at any distance and visibility. For others visibility must be above 0,
// and beyond the viewing object's range the target itself decides through ShowsOnMapFar.
bool HudMap::IsMarkerSeen(HudEntity* marker, float distance) const
{
    IHudEntity* target = marker ? marker->target : nullptr;
    if (!target)
        return false;
    if (marker->IsObjective() && marker->markA == 0)
        return true;
    GameObject* viewing = GetViewingObject();
    if (!viewing)
        return marker->visibility > 0.0f && target->ShowsOnMapFar();
    if (target->GetTeamId() == viewing->GetTeamId())
        return true;
    if (marker->visibility <= 0.0f)
        return false;
    if (viewing->GetMapShowRange() < distance)
        return target->ShowsOnMapFar();
    return true;
}

bool HudMap::OnTouchDown(int id, int x, int y)
{
    // touchId is -1 while no touch is held, so a second finger is refused until the first is
    // released.
    if (!enabled || !shown || touchId != -1 || !HitTest(static_cast<float>(x), static_cast<float>(y)))
        return false;
    touchId = id;
    HudPostButtonAction(*this, 0);
    return true;
}

bool HudMap::OnTouchUp(int id, int /*x*/, int /*y*/)
{
    if (!enabled || !shown || id != touchId)
        return false;
    touchId = -1;
    HudPostButtonAction(*this, 2);
    return true;
}

// Claims the held finger's moves without posting anything. The test against -1 keeps an idle map,
// whose touchId is -1, from matching such an id.
bool HudMap::OnTouchMove(int id, int /*x*/, int /*y*/) { return enabled && shown && id == touchId && id != -1; }
