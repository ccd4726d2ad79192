/*
 * Draws the units of a match as turned icons on the map and turns touches and keys into pans,
 * zooms, unit switches and moves. Each marker refreshes its relation to the player, icon and pick
 * radius every two seconds, and the viewer's touch handlers rely on these cached values. A touch
 * first tries to pick a marker; while one is picked, dragging is ignored, and lifting the finger
 * over the same marker acts on it. Other touches fill two finger slots: one finger pans, two
 * pinch. Pans leave as HUD actions in world units, while zoom goes straight to the tank camera.
 */
#include "Game/GameHUD/HEMapView.h"

#include "Game/Input/MapPanKeys.h"

#include "Game/GameObjects/TankCamera.h"
#include "Game/GameObjects/VehicleObjects.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/IHudEntity.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Input/GameAction.h"
#include "SDK/SceneEffects/AmbientHelpers.h"
#include "SDK/math/Quaternion.h"
#include "SDK/sprite/Sprite.h"

#include <algorithm>
#include <cmath>

namespace hemapview_detail
{
constexpr uint32_t kWatchElementMask = 1024;
constexpr float kUnselectedSize = 0.75f;
constexpr float kAllySize = 1.2f, kSwitchableSize = 0.75f;
constexpr float kPickMin = 25.0f, kPickMax = 100.0f; // layout pixels
constexpr float kGroundSpan = 200.0f;                // world units measured along x

TankCamera* MatchTankCamera()
{
    // Null also when the match runs a camera of another type, so callers have to test the result.
    GameMode* mode = GetCurrentGameMode();
    return mode ? dynamic_cast<TankCamera*>(mode->GetCamera()) : nullptr;
}
} // namespace hemapview_detail

namespace hmv = hemapview_detail;

HEMapView::HEMapView()
{
    hideOwn = 0;
    flag3 = 1;
    needsShowOnHud = 0;
    needsShowOnMap = 1;
}

int HEMapView::GetMarkerFrame(int kind) const { return target ? target->GetIconFrame(kind) : -1; }

bool HEMapView::Projects() const { return target && target->ShowsOnMap(false); }

bool HEMapView::Picks(float x, float y, float* distance) const
{
    // Returns before distance is written, so a caller may read it only after a true result.
    if (edgeMode || !(ally || switchable))
        return false;
    const float d = std::hypot(x - screenPos[0], y - screenPos[1]);
    *distance = d;
    return d < pickRadius;
}

void HEMapView::Update()
{
    HEScreenEntity::Update();
    // The timer starts at 0, so the first update refreshes at once. Adding the period instead of
    // assigning it keeps the overshoot: a timer at -0.01 restarts at 1.99.
    if (refreshTimer <= 0.0f)
    {
        refreshTimer += kRefreshSeconds;
        GameObject* object = Object();
        ally = object && object->IsAllyOfPlayer(nullptr) ? 1 : 0;
        switchable = object && object->IsMarkedForTeamOf(nullptr) ? 1 : 0;
        if (ally)
        {
            iconFrame = GetMarkerFrame(3);
            sizeFactor = hmv::kAllySize;
        }
        // Tested after ally so that a unit which is both gets the switchable icon and size.
        if (switchable)
        {
            iconFrame = GetMarkerFrame(2);
            sizeFactor = hmv::kSwitchableSize;
        }
        // The general icon is a fallback, asked for only while no frame is known.
        if (iconFrame < 0)
            iconFrame = GetMarkerFrame(0);
        if (iconFrame > 0 && sprite)
        {
            float w = 0, h = 0;
            sprite->GetFrameSizeF(iconFrame, &w, &h);
            // Half the longer side of the drawn icon, within 25 to 100 layout pixels. At
            // SpriteScale 1 a 64 by 48 frame gives 38.4 for an ally (factor 1.2), while factor
            // 0.75 gives 24, which is raised to 25.
            pickRadius = std::clamp(std::max(w, h) * sizeFactor * 0.5f, hmv::kPickMin * SpriteScale,
                                    hmv::kPickMax * SpriteScale);
        }
        alpha *= std::clamp(visibility / 2.0f, 0.0f, 1.0f);
    }
    refreshTimer -= FrameTime;
}

void HEMapView::Draw()
{
    GameObject* object = Object();
    if (!GetDisplayFlag3() || !sprite || !object || !object->IsShownOnMap())
        return;
    if (edgeMode)
    {
        DrawEdgeArrow(screenPos[0], screenPos[1]);
        sprite->scaleX = sprite->scaleY = 1.0f;
        return;
    }
    float size = scale;
    if (blinking)
        size *= blinkTime + 1.0f;
    size *= sizeFactor;
    // Selection shows in two ways: the colour's own alpha becomes full, and the icon skips the
    // 0.75 reduction. An unselected ally is thus drawn at 1.2 x 0.75 = 0.9 of the marker scale.
    Color c = colour;
    if (selected)
        c.a = 255;
    else
        size *= hmv::kUnselectedSize;
    const Color drawn = ScaleColor(c, alpha);
    const uint8_t rgba[4] = {drawn.r, drawn.g, drawn.b, drawn.a};
    sprite->SetColor(rgba);
    const Quaternion& q = object->GetOrientation();
    // Heading of the object's rotated z axis in the ground plane, whatever its pitch or roll. A
    // quarter turn about y (w = y = 0.7071) gives atan2(1, 0), or 90 degrees.
    const float yaw = std::atan2(2.0f * (q.w * q.y + q.z * q.x), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    sprite->scaleX = sprite->scaleY = size;
    if (iconFrame >= 0)
        sprite->DrawFrame(screenPos[0], screenPos[1], iconFrame, -yaw, 0, true, true, true);
    // The sprite is shared with other drawing, so its scale and colour go back to neutral.
    sprite->scaleX = sprite->scaleY = 1.0f;
    const uint8_t white[4] = {255, 255, 255, 255};
    sprite->SetColor(white);
}

HEViewerMapView::HEViewerMapView(CSprite* sprite_, CFont* font_) : HEScreen(sprite_, font_)
{
    touchEnabled = true;
    enabled = true;
}

// MarkerAt casts entities to HEMapView without a check, so this has to go on creating that type.
HudEntity* HEViewerMapView::NewEntity(IHudEntity* /*target*/) { return new HEMapView(); }

void HEViewerMapView::RemoveEntity(IHudEntity* target)
{
    // The picked and released markers must not outlive their marker.
    if (HudEntity* marker = FindEntity(target))
    {
        if (marker == pickedMarker)
            pickedMarker = nullptr;
        if (marker == releasedMarker)
            releasedMarker = nullptr;
    }
    HEScreen::RemoveEntity(target);
}

void HEViewerMapView::ClearEntities()
{
    pickedMarker = releasedMarker = nullptr;
    HEScreen::ClearEntities();
}

float HEViewerMapView::GetZoom() const
{
    TankCamera* camera = hmv::MatchTankCamera();
    return camera ? camera->GetOverviewHeight() : 0.0f;
}

void HEViewerMapView::SetZoom(float value)
{
    if (TankCamera* camera = hmv::MatchTankCamera())
        camera->SetOverviewHeight(value);
}

float HEViewerMapView::GetWorldPerPixel() const
{
    Scene* scene = GetScene();
    GameMode* mode = GetCurrentGameMode();
    GameCamera* camera = mode ? mode->GetCamera() : nullptr;
    if (!scene || !camera)
        return 0.0f;
    const Vector3 eye = camera->position;
    float ground = scene->world.terrain ? scene->world.terrain->GetHeight(eye.x, eye.z) : 0.0f;
    // Written as a negated test so that a NaN height becomes 0 as well as a negative one.
    if (!(ground >= 0.0f))
        ground = 0.0f;
    const Vector3 a(eye.x, ground, eye.z), b(eye.x + hmv::kGroundSpan, ground, eye.z);
    Vector2 pa, pb;
    scene->frustum.ProjectPoint(a, pa);
    scene->frustum.ProjectPoint(b, pb);
    // Projected coordinates run from -1 to 1, hence half the screen width. A difference of 0.5 on
    // a screen 1000 pixels wide is 250 pixels, so the result is 200 / 250 = 0.8 units per pixel.
    const float pixels = std::fabs(pb.x - pa.x) * 0.5f * float(ScreenWidth);
    // Both points on one pixel (or a projection that is not a number) measure nothing.
    if (!(pixels > 0.0f) || !std::isfinite(pixels))
        return 0.0f;
    return hmv::kGroundSpan / pixels;
}

void HEViewerMapView::SendPan(float x, float y)
{
    if (owningHud)
        owningHud->AddAction(new GameActionVector2(static_cast<GameActionId>(kPanAction), 1, x, y, 0));
}

// With nearest set, the marker closest to the point wins; otherwise the search stops at the first
// hit in list order.
HEMapView* HEViewerMapView::MarkerAt(float x, float y, bool nearest) const
{
    HEMapView* found = nullptr;
    float best = 0.0f;
    for (HudEntity* entity : m_entities)
    {
        auto* marker = static_cast<HEMapView*>(entity);
        float d = 0.0f;
        if (!marker->Picks(x, y, &d))
            continue;
        if (!nearest)
            return marker;
        if (!found || d < best)
        {
            found = marker;
            best = d;
        }
    }
    return found;
}

bool HEViewerMapView::OnTouchDown(int touchId, int x, int y)
{
    if (!touchEnabled || !shown)
        return false;
    pickedMarker = MarkerAt(float(x), float(y), true);
    if (pickedMarker)
        pickedMarker->SetDisplayFlag1(true);
    // Fingers fill the first slot, then the second. A third one is still reported as handled but
    // not tracked.
    if (firstTouchId < 0)
    {
        firstTouchId = touchId;
        firstTouchPos[0] = float(x);
        firstTouchPos[1] = float(y);
        holdTime = 0.0f;
    }
    else if (secondTouchId < 0)
    {
        secondTouchId = touchId;
        secondTouchPos[0] = float(x);
        secondTouchPos[1] = float(y);
    }
    return true;
}

void HEViewerMapView::ActOnTap(HEMapView* marker)
{
    GameMode* mode = GetCurrentGameMode();
    GameObject* unit = marker && marker->target ? marker->target->AsGameObject() : nullptr;
    if (!mode || !unit)
        return;
    // Switching takes precedence over watching when a unit allows both.
    if (marker->switchable)
    {
        GameObject* before = mode->GetPlayerObject();
        mode->SwitchPlayerTo(unit, false);
        // The unit left behind gets an actor only if the switch really changed the player object;
        // a refused switch leaves everything as it was.
        if (before && mode->GetPlayerObject() != before)
            mode->CreateActorFor(before, nullptr);
    }
    else if (marker->ally)
    {
        // Watching moves only the camera target and the HUD owner; the player object stays the
        // same.
        if (GameCamera* camera = mode->GetCamera())
            camera->SetTargetObject(unit);
        if (owningHud)
        {
            owningHud->SetOwner(unit);
            owningHud->ApplyElementMask(hmv::kWatchElementMask, true);
        }
    }
}

bool HEViewerMapView::OnTouchUp(int touchId, int x, int y)
{
    if (pickedMarker)
    {
        releasedMarker = MarkerAt(float(x), float(y), false);
        HEMapView* picked = pickedMarker;
        picked->SetDisplayFlag1(false);
        // A tap counts only when the finger lifts over the marker it went down on; sliding off
        // cancels it.
        if (picked == releasedMarker)
            ActOnTap(picked);
        pickedMarker = releasedMarker = nullptr;
    }
    if (touchId == firstTouchId)
    {
        // The second finger moves into the first slot so that it can go on panning from its own
        // position. With no second finger the copied -1 frees the slot.
        firstTouchId = secondTouchId;
        firstTouchPos[0] = secondTouchPos[0];
        firstTouchPos[1] = secondTouchPos[1];
        secondTouchId = -1;
        holdTime = 0.0f;
    }
    else if (touchId == secondTouchId)
        secondTouchId = -1;
    return true;
}

// Handles one finger's move as a ratio of finger distances, applied to the camera height.
// Spreading from 100 to 200 pixels gives m = 0.5 and halves the height.
void HEViewerMapView::Pinch(float movingX, float movingY, float* movingPos, const float* stillPos)
{
    const float before = std::hypot(stillPos[0] - movingPos[0], stillPos[1] - movingPos[1]);
    const float after = std::hypot(stillPos[0] - movingX, stillPos[1] - movingY);
    // Both fingers on one point give no ratio to zoom by.
    if (!(after > 0.0f))
        return;
    const float m = before / after;
    const float zoom = GetZoom();
    // At a limit only a ratio leading away from it passes: at 1000 that is m below 1. A rejected
    // move leaves the stored finger position alone, so the next ratio is still measured from
    // there.
    if (!(m > 0.0f) || !std::isfinite(m) || (zoom >= kMaxZoom && m > 1.0f) || (zoom <= kMinZoom && m < 1.0f))
        return;
    SetZoom(zoom * m);
    const float cx = 0.5f * float(ScreenWidth), cy = 0.5f * float(ScreenHeight);
    const float dx = cx - stillPos[0], dy = cy - stillPos[1];
    const float v = std::hypot(dx, dy);
    if (v > 0.0f)
    {
        // Pans along the line from the still finger to the screen centre. With m = 0.5 the factor
        // is (2 - 1) / 0.5 = 2 times the world units per pixel; with m = 1, or the still finger at
        // the centre, there is no pan.
        const float k = (v / m - v) / m * GetWorldPerPixel() / v;
        SendPan(dx * k, dy * k);
    }
    movingPos[0] = movingX;
    movingPos[1] = movingY;
}

bool HEViewerMapView::OnTouchMove(int touchId, int x, int y)
{
    // An empty slot holds -1, so a negative id has to be refused or it would match one.
    if (pickedMarker || (touchId != firstTouchId && touchId != secondTouchId) || touchId < 0)
        return false;
    if (touchId == firstTouchId && secondTouchId < 0)
    {
        const float dx = float(x) - firstTouchPos[0], dy = float(y) - firstTouchPos[1];
        firstTouchPos[0] = float(x);
        firstTouchPos[1] = float(y);
        const float k = GetWorldPerPixel();
        SendPan(dx * k, dy * k);
        return true;
    }
    if (secondTouchId < 0)
        return false;
    // Each call moves one finger and holds the other still, so a two-finger gesture is a series of
    // these steps.
    if (touchId == firstTouchId)
        Pinch(float(x), float(y), firstTouchPos, secondTouchPos);
    else
        Pinch(float(x), float(y), secondTouchPos, firstTouchPos);
    return true;
}

void HEViewerMapView::HoldToMove()
{
    GameMode* mode = GetCurrentGameMode();
    GameObject* unit = mode ? mode->GetPlayerObject() : nullptr;
    if (!mode || mode->GetMatchKind() != kFreeRoamKind || !unit ||
        !(unit->AsTank() || dynamic_cast<GroundVehicleObject*>(unit)) || firstTouchId < 0)
        return;
    // The count starts again after each move, so a finger kept down repeats the move about every
    // two seconds.
    holdTime += FrameTime;
    if (holdTime <= kHoldSeconds)
        return;
    holdTime = 0.0f;
    Scene* scene = GetScene();
    GameNavigation* navigation = mode->GetNavigation();
    if (!scene || !navigation)
        return;
    // The finger's point as a ray from the near plane to the far plane.
    const ViewportRect view{0, 0, ScreenWidth, ScreenHeight};
    Vector3 nearPoint, farPoint;
    if (!scene->frustum.Unproject(Vector3(firstTouchPos[0], firstTouchPos[1], 0.0f), nearPoint, view) ||
        !scene->frustum.Unproject(Vector3(firstTouchPos[0], firstTouchPos[1], 1.0f), farPoint, view))
        return;
    const Vector3 direction = (farPoint - nearPoint).Normalized();
    Vector3 point;
    // The unit is set down kHoldLift above the mesh point, not on it; without a hit it stays where
    // it is.
    if (navigation->FindNearestPointAlongRay(nearPoint, direction, &point, nullptr, kHoldSearch))
        unit->SetPosition(point + Vector3(0.0f, kHoldLift, 0.0f));
}

void HEViewerMapView::Update()
{
    HEScreen::Update();
    if (!shown)
        return;
    HoldToMove();
    const MapPanKeys& keys = GetMapPanKeys();
    if (keys.enabled)
    {
        // Opposite keys cancel out. The step is fixed per update, not scaled by frame time, and a
        // zero pan is sent when no key is held.
        float x = 0.0f, y = 0.0f;
        if (keys.Held(MapPanKeys::LEFT))
            x -= kKeyPanStep;
        if (keys.Held(MapPanKeys::RIGHT))
            x += kKeyPanStep;
        if (keys.Held(MapPanKeys::UP))
            y += kKeyPanStep;
        if (keys.Held(MapPanKeys::DOWN))
            y -= kKeyPanStep;
        SendPan(x, y);
    }
}
