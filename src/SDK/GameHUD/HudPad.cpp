/*
 * Turns touches inside a rectangle into actions queued on the owning HUD: one finger posts vector
 * moves, two fingers post a zoom value. Touch down claims the first or second finger id, moves are
 * matched against those ids, and lifting either finger frees both. A single clock, advanced in
 * Update and restarted by a later first touch, decides both whether a second finger may join and
 * whether a release counts as a tap.
 */
#include "SDK/GameHUD/HudPad.h"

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
Camera* PadCamera()
{
    Scene* scene = GetScene();
    return scene ? scene->camera : nullptr;
}

bool PadCameraBlocksInput()
{
    Camera* camera = PadCamera();
    return camera && camera->blocksInput;
}

void PadTargetSize(float& w, float& h)
{
    RenderBuffer* target = GetActiveRenderBuffer();
    w = static_cast<float>(target ? target->GetWidth() : ScreenWidth);
    h = static_cast<float>(target ? target->GetHeight() : ScreenHeight);
}
} // namespace

HudPad::HudPad(CSprite* spriteSheet, CFont* textFont) : HudObject(spriteSheet, textFont)
{
    enabled = true;
    actionExtra = 0;
}

void HudPad::Draw()
{
    if (debugPanel)
        DrawPanel();
}

void HudPad::PostVector(int state, float x, float y)
{
    if (actionId == 0 || !owningHud)
        return;
    owningHud->AddAction(new GameActionVector2(static_cast<GameActionId>(actionId), state, x, y, 0));
}

void HudPad::DropTouches()
{
    touchId = -1;
    secondTouchId = -1;
    dragging = false;
}

void HudPad::Update()
{
    HudObject::Update();
    if (!enabled || !shown)
        return;
    // The clock stops growing once it reaches 2 seconds, the state that lets the next first touch
    // restart it. It stands still while the pad is disabled or hidden.
    if (gestureClock < GESTURE_CLOCK_MAX)
        gestureClock += FrameTime;
    if (PadCameraBlocksInput())
        DropTouches();
}

bool HudPad::OnTouchDown(int id, int x, int y)
{
    if (!enabled || !shown || !HitTest(static_cast<float>(x), static_cast<float>(y)))
        return false;
    if (PadCameraBlocksInput() || secondTouchId != -1)
        return false;
    if (touchId != -1)
    {
        if (gestureClock > SECOND_FINGER_WINDOW)
            return false;
        secondTouchId = id;
        secondX = static_cast<float>(x);
        secondY = static_cast<float>(y);
        pinchDistance = std::hypot(currentX - secondX, currentY - secondY);
        return true;
    }
    touchId = id;
    // A touch before the clock runs out keeps the old time, so two taps share one window: with
    // releases at 0.1 and 0.4 seconds, the second posts state 2.
    if (gestureClock >= GESTURE_CLOCK_MAX)
        gestureClock = 0.0f;
    previousX = currentX = static_cast<float>(x);
    previousY = currentY = static_cast<float>(y);
    float w = 0.0f, h = 0.0f;
    PadTargetSize(w, h);
    // The comparison is strict: on an 800 pixel wide target x = 0 gives 400 < 400, so that touch
    // is held but does not drag.
    dragging = std::fabs(currentX - w / 2.0f) < w / 2.0f && std::fabs(currentY - h / 2.0f) < h / 2.0f;
    PostVector(0, 0.0f, 0.0f);
    return true;
}

bool HudPad::OnTouchMove(int id, int x, int y)
{
    const bool first = touchId != -1 && id == touchId;
    const bool second = secondTouchId != -1 && id == secondTouchId;
    if (!first && !second)
        return false;
    if (first)
    {
        currentX = static_cast<float>(x);
        currentY = static_cast<float>(y);
        if (secondTouchId == -1 && dragging)
        {
            float w = 0.0f, h = 0.0f;
            PadTargetSize(w, h);
            // Moving 30 pixels left on an 800 pixel wide target posts 30 / 300 = 0.1. The size
            // test keeps the division away from zero.
            if (w > 0.0f && h > 0.0f)
                PostVector(1, (previousX - currentX) / (0.375f * w), (previousY - currentY) / (0.375f * h));
            previousX = currentX;
            previousY = currentY;
        }
    }
    else
    {
        secondX = static_cast<float>(x);
        secondY = static_cast<float>(y);
    }
    if (touchId != -1 && secondTouchId != -1)
        Pinch();
    return true;
}

// Changes the camera's current zoom by the finger movement since the last call. With a 200 by 300
// rectangle the unit is 4, so closing from 100 to 80 pixels adds 5 times the frame time, and
// spreading lowers the zoom.
void HudPad::Pinch()
{
    const float distance = std::hypot(currentX - secondX, currentY - secondY);
    float unit = 0.02f * static_cast<float>(std::min(rectW, rectH));
    if (unit <= 0.0f)
        unit = 1.0f;
    Camera* camera = PadCamera();
    const float zoom =
        std::clamp((camera ? camera->zoom : 0.0f) + (pinchDistance - distance) / unit * FrameTime, 0.0f, 1.0f);
    if (owningHud)
        owningHud->AddAction(new GameActionFloat(static_cast<GameActionId>(ZOOM_ACTION), 1, zoom, 0));
    pinchDistance = distance;
}

bool HudPad::OnTouchUp(int id, int, int)
{
    const bool held = (touchId != -1 && id == touchId) || (secondTouchId != -1 && id == secondTouchId);
    if (!held)
        return false;
    if (gestureClock < TAP_WINDOW)
    {
        // Only the second quick release posts, since the count then moves on to 2; a release at 1
        // second or later clears it.
        if (tapCount == 1)
            PostVector(2, 0.0f, 0.0f);
        ++tapCount;
    }
    else
        tapCount = 0;
    DropTouches();
    return true;
}

void HudPad::ResetTouch()
{
    // This takes the normal release path, so resetting a held pad can still post state 2 before
    // the fields are cleared.
    if (touchId != -1)
        OnTouchUp(touchId, 0, 0);
    if (secondTouchId != -1)
        OnTouchUp(secondTouchId, 0, 0);
    DropTouches();
    touchValue = 0;
    previousX = previousY = currentX = currentY = secondX = secondY = 0.0f;
    pinchDistance = 0.0f;
    gestureClock = 0.0f;
    tapCount = 0;
}
