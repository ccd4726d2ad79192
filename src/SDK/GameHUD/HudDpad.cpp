/*
 * Turns the drag of one finger into a two-axis output and posts it to the owning HUD. Init reads
 * the artwork and sets the travel, the full width and height of the area the thumb may cover.
 * OnTouchDown fixes the centre at the finger, OnTouchMove derives the thumb position and output
 * from it, and OnTouchUp posts a zero output and perhaps a tap. ResetTouch and OnTouchUp call each
 * other, and touchId set to -1 is what ends that loop.
 */
#include "SDK/GameHUD/HudDpad.h"

#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/Graphics/RenderBuffer.h"
#include "SDK/Input/GameAction.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/utils/Clock.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kDpadDefaultThumb = 30; // pixels, when the layout has no thumb placement
}

HudDpad::HudDpad(CSprite* spriteSheet, CFont* textFont) : HudObject(spriteSheet, textFont)
{
    enabled = true;
    actionExtra = 0;
}

void HudDpad::Init()
{
    if (sprite && currentFrame > 0)
    {
        const int bg = sprite->FindFrameModuleByName(currentFrame, "dpad_bg");
        if (bg >= 0)
        {
            // A placement may hold a subframe or a plain module. The module index is read only
            // when there is no subframe, and the thumb below follows the same rule.
            backgroundFrame = sprite->GetFrameModuleSubframe(currentFrame, bg);
            if (backgroundFrame < 0)
                backgroundModule = sprite->GetFrameModuleIndex(currentFrame, bg);
        }
        // At a UI scale of 1 the travel is 180, so the thumb can move 90 pixels to either side of
        // the start.
        travelW = travelH = static_cast<int32_t>(TRAVEL * SpriteScale);
        const int thumb = sprite->FindFrameModuleByName(currentFrame, "dpad_thumb");
        if (thumb >= 0)
        {
            thumbFrame = sprite->GetFrameModuleSubframe(currentFrame, thumb);
            if (thumbFrame >= 0)
                sprite->GetFrameSize(thumbFrame, &thumbW, &thumbH);
            else
            {
                thumbModule = sprite->GetFrameModuleIndex(currentFrame, thumb);
                thumbW = static_cast<int32_t>(sprite->GetModuleWidth(thumbModule) * SpriteScale);
                thumbH = static_cast<int32_t>(sprite->GetModuleHeight(thumbModule) * SpriteScale);
            }
        }
        else
            thumbW = thumbH = kDpadDefaultThumb;
    }
    else
    {
        backgroundFrame = thumbFrame = 0;
        thumbW = thumbH = kDpadDefaultThumb;
        RenderBuffer* target = GetActiveRenderBuffer();
        // Without a layout frame the travel is a quarter of the target's width on both axes: 1280
        // gives 320.
        travelW = travelH = (target ? target->GetWidth() : ScreenWidth) / 4;
    }
    thumbX = thumbY = outputX = outputY = lastX = lastY = 0.0f;
    pressed = false;
}

void HudDpad::Post(int state)
{
    if (actionId == 0 || !owningHud)
        return;
    owningHud->AddAction(new GameActionVector2(static_cast<GameActionId>(actionId), state, outputX, outputY,
                                               static_cast<uint16_t>(actionExtra)));
}

bool HudDpad::OnTouchDown(int id, int x, int y)
{
    if (!enabled || !shown || touchId != -1 || !HitTest(static_cast<float>(x), static_cast<float>(y)))
        return false;
    touchId = id;
    pressed = true;
    startX = x;
    startY = y;
    thumbX = lastX = static_cast<float>(x);
    thumbY = lastY = static_cast<float>(y);
    // The press itself posts a zero output, since the finger is at the centre by definition.
    outputX = outputY = 0.0f;
    Post(0);
    touchDownTime = GetTimeSeconds();
    return consume;
}

bool HudDpad::OnTouchMove(int id, int x, int y)
{
    if (touchId == -1 || id != touchId)
        return false;
    lastX = static_cast<float>(x);
    lastY = static_cast<float>(y);
    const int halfW = travelW / 2, halfH = travelH / 2;
    // With a travel of 180 and a start at 400, x = 445 gives an output of 45 / 180 * 2 = 0.5. A
    // finger at 600 is held at 490, which gives 1.
    thumbX = std::clamp(static_cast<float>(x), static_cast<float>(startX - halfW), static_cast<float>(startX + halfW));
    thumbY = std::clamp(static_cast<float>(y), static_cast<float>(startY - halfH), static_cast<float>(startY + halfH));
    // A dpad without travel would divide by zero: it stays centred.
    outputX = travelW != 0 ? (thumbX - startX) / static_cast<float>(travelW) * 2.0f : 0.0f;
    // Negated because screen y grows downwards while the output is positive upwards.
    outputY = travelH != 0 ? -((thumbY - startY) / static_cast<float>(travelH) * 2.0f) : 0.0f;
    // The dead zone cuts the output but does not rescale the rest: with a zone of 0.2, 0.19
    // becomes 0 and 0.25 stays 0.25. The thumb is still drawn where the finger has moved it.
    if (std::fabs(outputX) < deadZoneX)
        outputX = 0.0f;
    if (std::fabs(outputY) < deadZoneY)
        outputY = 0.0f;
    Post(1);
    return consume;
}

bool HudDpad::OnTouchUp(int id, int, int)
{
    if (touchId == -1 || id != touchId)
        return false;
    touchId = -1;
    pressed = false;
    // Cleared before the post so that the release carries a zero output and not the last
    // deflection.
    outputX = outputY = 0.0f;
    Post(2);
    // Only the time counts, not the distance, so a quick drag posts the tap action too.
    if (tapActionId != 0 && owningHud && GetTimeSeconds() - touchDownTime < TAP_SECONDS)
        owningHud->AddAction(new GameAction(static_cast<GameActionId>(tapActionId), 0));
    // touchId is already -1 here, so ResetTouch does not call back into this method.
    ResetTouch();
    return consume;
}

void HudDpad::ResetTouch()
{
    // keepTouch works once: this call leaves the touch and output as they are, and the next one
    // resets as usual.
    if (keepTouch)
    {
        keepTouch = false;
        return;
    }
    // Long ago, so that the release below never counts as a tap (0 would in the game's first third second).
    touchDownTime = -1000.0f;
    // OnTouchUp sets touchId to -1 and calls ResetTouch again. That inner call finds no held touch
    // and just clears the fields.
    if (touchId != -1)
        OnTouchUp(touchId, static_cast<int>(lastX), static_cast<int>(lastY));
    touchId = -1;
    touchValue = 0;
    pressed = false;
    outputX = outputY = thumbX = thumbY = lastX = lastY = 0.0f;
}

void HudDpad::Draw()
{
    if (!sprite || !shown)
        return;
    if (pressed)
    {
        const uint8_t rgba[4] = {color.r, color.g, color.b, color.a};
        sprite->SetColor(rgba);
        if (backgroundFrame > 0)
        {
            sprite->DrawFrame(static_cast<float>(startX), static_cast<float>(startY), backgroundFrame, 0.0f, 0, true,
                              true, true);
            sprite->DrawFrame(thumbX, thumbY, thumbFrame, 0.0f, 0, true, true, true);
        }
        else
        {
            sprite->DrawModuleAt(static_cast<float>(startX), static_cast<float>(startY), backgroundModule, 0);
            sprite->DrawModuleAt(thumbX, thumbY, thumbModule, 0);
        }
        // The tint is set on the sprite sheet itself, so white is put back for whatever draws with
        // it next.
        const uint8_t white[4] = {255, 255, 255, 255};
        sprite->SetColor(white);
    }
    if (debugPanel)
        DrawPanel();
}
