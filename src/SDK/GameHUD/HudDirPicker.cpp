/*
 * Turns a touch into a world direction through the scene's camera frustum and posts it to the
 * owning HUD. A press claims the object through touchId, and moves and the release count only for
 * that same id. PickAt refreshes the stored direction and Post sends it with state 0, 1 or 2, so
 * PickAt has to run first.
 */
#include "SDK/GameHUD/HudDirPicker.h"

#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/Graphics/RenderBuffer.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Input/GameAction.h"
#include "SDK/math/Frustum.h"
#include "SDK/math/Ray.h"
#include "SDK/utils/Clock.h"

HudDirPicker::HudDirPicker(CSprite* spriteSheet, CFont* textFont) : HudObject(spriteSheet, textFont)
{
    enabled = true;
    actionExtra = 0;
}

void HudDirPicker::Draw()
{
    if (debugPanel)
        DrawPanel();
}

void HudDirPicker::PickAt(int x, int y)
{
    Scene* scene = GetScene();
    if (!scene)
        return;
    ViewportRect viewport;
    viewport.width = ScreenWidth;
    viewport.height = ScreenHeight;
    // Touch points are measured against the active render buffer when there is one, else against
    // the screen size.
    if (RenderBuffer* target = GetActiveRenderBuffer())
    {
        viewport.width = target->GetWidth();
        viewport.height = target->GetHeight();
    }
    Ray ray;
    ScreenPointToRay(scene->frustum, ray, x, y, viewport);
    direction = ray.direction;
}

void HudDirPicker::Post(int state)
{
    if (actionId == 0 || !owningHud)
        return;
    owningHud->AddAction(new GameActionVector(static_cast<GameActionId>(actionId), state, direction.x, direction.y,
                                              direction.z, static_cast<uint16_t>(actionExtra)));
}

bool HudDirPicker::OnTouchDown(int id, int x, int y)
{
    if (!enabled || !shown || touchId != -1 || !HitTest(static_cast<float>(x), static_cast<float>(y)))
        return false;
    touchId = id;
    PickAt(x, y);
    Post(0);
    if (secondActionId != 0)
    {
        // The time is stored on each accepted press, so a third quick press pairs with the second
        // and posts again. The initial -1000 keeps the first press from counting as a double tap.
        const float now = GetTimeSeconds();
        if (now - lastTouchDownTime < DOUBLE_TAP_SECONDS && owningHud)
            owningHud->AddAction(new GameAction(static_cast<GameActionId>(secondActionId), 0));
        lastTouchDownTime = now;
    }
    return true;
}

bool HudDirPicker::OnTouchMove(int id, int x, int y)
{
    if (touchId == -1 || id != touchId)
        return false;
    PickAt(x, y);
    Post(1);
    return true;
}

bool HudDirPicker::OnTouchUp(int id, int, int)
{
    if (touchId == -1 || id != touchId)
        return false;
    touchId = -1;
    // The release position is ignored: this sends the direction of the last press or move.
    Post(2);
    ResetTouch();
    return true;
}

void HudDirPicker::ResetTouch()
{
    touchId = -1;
    touchValue = 0;
}
