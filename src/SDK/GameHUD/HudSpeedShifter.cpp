/*
 * Shows a gear label between two button images and steps the gear by one on each accepted press.
 * Init reads the images and offsets from the sprite frame, so the sprite and current frame must be
 * set before it runs. A press changes the gear and posts it with state 0, and lifting the same
 * finger posts the unchanged gear with state 2.
 */
#include "SDK/GameHUD/HudSpeedShifter.h"

#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/Input/GameAction.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/utils/Debug.h"

#include <algorithm>

namespace
{
const char16_t* const kShifterLabels[] = {u"R", u"N", u"D1", u"D2", u"D3"};
}

HudSpeedShifter::HudSpeedShifter(CSprite* spriteSheet, CFont* textFont) : HudObject(spriteSheet, textFont)
{
    enabled = true;
    actionExtra = 0;
}

void HudSpeedShifter::Init()
{
    if (!sprite || currentFrame <= 0)
        return;
    // Copies one named placement into the given fields. A name the frame lacks leaves them as they
    // were, and a null flags pointer, used for the label, skips the module index as well.
    auto placement = [&](const char* placementName, int32_t& module, int32_t& ox, int32_t& oy, int32_t* flags)
    {
        const int k = sprite->FindFrameModuleByName(currentFrame, placementName);
        if (k < 0)
            return;
        if (flags)
        {
            module = sprite->GetFrameModuleIndex(currentFrame, k);
            *flags = sprite->GetFrameModuleFlags(currentFrame, k);
        }
        int x = 0, y = 0;
        sprite->GetFrameModuleOffset(currentFrame, k, &x, &y);
        ox = static_cast<int32_t>(x * SpriteScale);
        oy = static_cast<int32_t>(y * SpriteScale);
    };
    int32_t unused = 0;
    placement("speedUp", upModule, upOffsetX, upOffsetY, &upFlags);
    placement("speedDown", downModule, downOffsetX, downOffsetY, &downFlags);
    placement("speedLabel", unused, labelOffsetX, labelOffsetY, nullptr);
}

const char16_t* HudSpeedShifter::GetGearLabel() const
{
    // Labels count from the minimum gear, not from zero: with a minimum of -1, gear 0 gives index
    // 1, "N", and gear 2 gives index 3, "D2".
    const int k = gear - minimumGear;
    return k >= 0 && k <= 3 ? kShifterLabels[k] : kShifterLabels[4];
}

void HudSpeedShifter::Draw()
{
    if (!sprite || !shown)
        return;
    sprite->DrawModuleAt(absX + upOffsetX, absY + upOffsetY, upModule, upFlags);
    sprite->DrawModuleAt(absX + downOffsetX, absY + downOffsetY, downModule, downFlags);
    if (font)
        font->DrawString(GetGearLabel(), absX + labelOffsetX, absY + labelOffsetY, TEXT_CENTER_X | TEXT_CENTER_Y);
    if (debugPanel)
        DrawPanel();
}

void HudSpeedShifter::SetGearRange(int low, int high)
{
    // The current gear is left alone here; the next press clamps it into the new range.
    minimumGear = low;
    maximumGear = high;
}

void HudSpeedShifter::Post(int state)
{
    if (actionId == 0 || !owningHud)
        return;
    owningHud->AddAction(new GameActionInt(static_cast<GameActionId>(actionId), state, gear));
}

bool HudSpeedShifter::OnTouchDown(int id, int x, int y)
{
    if (!enabled || !shown || touchId != -1 || !HitTest(static_cast<float>(x), static_cast<float>(y)))
        return false;
    touchId = id;
    const int relX = x - static_cast<int>(absX), relY = y - static_cast<int>(absY);
    DebugLog("\nREL POS %d %d", relX, relY);
    // With the range -1 to 2, a press above the origin at gear 2 stays at 2 and is still posted.
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    gear = std::clamp(relY < 0 ? gear + 1 : gear - 1, minimumGear, std::max(minimumGear, maximumGear));
    Post(0);
    return true;
}

bool HudSpeedShifter::OnTouchUp(int id, int, int)
{
    if (touchId == -1 || id != touchId)
        return false;
    touchId = -1;
    Post(2);
    ResetTouch();
    return true;
}

bool HudSpeedShifter::OnTouchMove(int id, int, int)
{
    return touchId != -1 && id == touchId;
}

// Ends the hold without posting a release; OnTouchUp posts its own before calling this.
void HudSpeedShifter::ResetTouch()
{
    touchId = -1;
    touchValue = 0;
}
