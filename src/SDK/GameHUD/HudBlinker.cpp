/*
 * Runs a timed flash from one alpha value: Start resets it, Update moves it and derives the
 * colour, and Draw uses that colour until the fade-out ends.
 */
#include "SDK/GameHUD/HudBlinker.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/sprite/Sprite.h"

#include <algorithm>

void HudBlinker::Start(float seconds)
{
    alpha = 0.0f;
    active = true;
    timeLeft = seconds;
}

void HudBlinker::Update()
{
    HudObject::Update();
    if (!active)
        return;
    if (timeLeft > 0.0f)
    {
        timeLeft -= FrameTime;
        // Full strength takes 0.5 s; Start(0.2) peaks near 0.4 and then needs about 0.2 s to fade
        // out.
        alpha = std::min(1.0f, alpha + FADE_PER_SECOND * FrameTime);
    }
    else
    {
        alpha -= FADE_PER_SECOND * FrameTime;
        if (alpha < 0.0f)
        {
            alpha = 0.0f;
            active = false;
        }
    }
    const auto a = static_cast<uint8_t>(alpha * 255.0f);
    color = Color(a, a, a, a);
}

void HudBlinker::Draw()
{
    if (!sprite || currentFrame <= 0 || !shown || !active)
        return;
    const uint8_t rgba[4] = {color.r, color.g, color.b, color.a};
    sprite->SetColor(rgba);
    sprite->DrawFrame(absX, absY, currentFrame, 0.0f, 0, true, true, true);
    // The colour is state of the sheet, so it is set back to white for its next user.
    const uint8_t white[4] = {255, 255, 255, 255};
    sprite->SetColor(white);
    if (debugPanel)
        DrawPanel();
}
