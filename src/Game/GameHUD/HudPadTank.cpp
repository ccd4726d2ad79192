/*
 * Turns touches into camera actions with a small state machine of two finger ids, their last
 * positions and one timer. The first finger drags until a second one joins, after which a move of
 * either finger becomes a zoom step. Update advances the timer, which decides both whether a
 * second finger is accepted and whether a release counts as a tap. Actions leave through Raise,
 * and nothing here changes the camera directly.
 */
#include "Game/GameHUD/HudPadTank.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/RenderBuffer.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Input/GameAction.h"

#include <algorithm>
#include <cmath>

namespace
{
float PadDistance(const Vector2& a, const Vector2& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}
} // namespace

HudPadTank::HudPadTank(CSprite* sprite_, CFont* font_) : HudObject(sprite_, font_)
{
    enabled = true;
    touchValue = 0;
}

void HudPadTank::Draw()
{
    if (sprite && visible && debugPanel)
        DrawPanel();
}

void HudPadTank::Update()
{
    if (!Usable())
        return;
    if (timer < TIMER_LIMIT)
        timer += FrameTime;
}

void HudPadTank::Raise(GameAction* action)
{
    // The action is handed over or deleted, so callers must not touch it after this call.
    if (owningHud)
        owningHud->AddAction(action);
    else
        delete action;
}

Vector2 HudPadTank::DragAmount(const Vector2& from, float x, float y, float fov, float aspect, float rw, float rh)
{
    // A target without pixels turns nothing.
    const float dx = rw > 0.0f ? (from.x - x) * fov * aspect * DRAG_FACTOR / rw : 0.0f;
    const float dy = rh > 0.0f ? (from.y - y) * fov * DRAG_FACTOR / rh : 0.0f;
    return Vector2(dx, dy);
}

float HudPadTank::PinchZoom(float zoom, float before, float after, float side, float dt)
{
    if (!(side > 0.0f))
        side = 1.0f;
    // Spreading the fingers lowers the value: from 200 to 260 pixels with side 600, dt 0.02 and
    // zoom 0.5 gives -60 / 12 x 0.02 + 0.5 = 0.4.
    return std::clamp((before - after) / (side * PINCH_FACTOR) * dt + zoom, 0.0f, 1.0f);
}

bool HudPadTank::OnTouchDown(int id, int x, int y)
{
    if (!Usable() || !HitTest(float(x), float(y)) || secondTouch != -1)
        return false;
    if (touchId != -1)
    {
        if (timer > SECOND_FINGER_TIME)
            return false;
        secondTouch = id;
        second = Vector2(float(x), float(y));
        // The starting distance is taken now, so the first pinch step measures only movement made
        // after the second finger landed.
        pinchDistance = PadDistance(first, second);
        return true;
    }
    touchId = id;
    // A touch inside a running window does not restart it, so both taps of a double tap are timed
    // from the same start.
    if (timer >= TIMER_LIMIT)
        timer = 0.0f;
    last = first = Vector2(float(x), float(y));
    Raise(new GameActionVector2(ACTION_LOOK, GameActionState::Begin, 0.0f, 0.0f, 0));
    return true;
}

bool HudPadTank::OnTouchUp(int id, int /*x*/, int /*y*/)
{
    if (!Usable() || id == -1 || (id != touchId && id != secondTouch))
        return false;
    if (timer < TAP_TIME)
    {
        // The equality sends the action once; a third quick release counts on without sending it
        // again.
        if (++taps == 2)
            Raise(new GameActionVector2(ACTION_LOOK, GameActionState::End, 0.0f, 0.0f, 0));
    }
    else
        taps = 0;
    // Lifting either finger ends the whole gesture. The finger still down is ignored until it is
    // put down again, so the drag cannot jump to its position.
    touchId = -1;
    secondTouch = -1;
    return true;
}

bool HudPadTank::OnTouchMove(int id, int x, int y)
{
    if (!Usable() || id == -1)
        return false;
    if (id == touchId)
    {
        first = Vector2(float(x), float(y));
        if (secondTouch == -1)
        {
            Scene* scene = GetScene();
            // Without a camera the field of view is 0, so the action is still sent but turns
            // nothing.
            const float fov = scene && scene->camera ? scene->camera->fov : 0.0f;
            float rw = float(ScreenWidth), rh = float(ScreenHeight);
            if (RenderBuffer* target = GetActiveRenderBuffer())
            {
                rw = float(target->GetWidth());
                rh = float(target->GetHeight());
            }
            const float aspect = ScreenHeight > 0 ? float(ScreenWidth) / float(ScreenHeight) : 1.0f;
            const Vector2 d = DragAmount(last, float(x), float(y), fov, aspect, rw, rh);
            Raise(new GameActionVector2(ACTION_LOOK, GameActionState::Update, d.x, d.y, 0));
            // Each drag step is measured from the previous move, not from where the finger went
            // down.
            last = first;
            return true;
        }
    }
    else if (id == secondTouch)
        second = Vector2(float(x), float(y));
    else
        return false;
    return PinchStep();
}

bool HudPadTank::PinchStep()
{
    Scene* scene = GetScene();
    if (!scene || !scene->camera)
        return true;
    const float d = PadDistance(first, second);
    const float side = float(std::min(rectW, rectH));
    const float zoom = PinchZoom(scene->camera->zoom, pinchDistance, d, side, FrameTime);
    Raise(new GameActionFloat(ACTION_ZOOM, GameActionState::Update, zoom, 0));
    // Storing the distance makes the next step relative to this one; otherwise the same spread
    // would be applied again on each move.
    pinchDistance = d;
    return true;
}

void HudPadTank::ResetTouch()
{
    // OnTouchUp clears both ids, so one release normally covers both fingers, and it may still
    // complete a double tap. It does nothing on a disabled or hidden pad, which is why the state
    // is also cleared by hand below.
    if (touchId != -1)
        OnTouchUp(touchId, 0, 0);
    if (secondTouch != -1)
        OnTouchUp(secondTouch, 0, 0);
    touchValue = 0;
    touchId = secondTouch = -1;
    last = first = second = Vector2(0.0f, 0.0f);
    taps = 0;
    pinchDistance = 0.0f;
    timer = 0.0f;
}
