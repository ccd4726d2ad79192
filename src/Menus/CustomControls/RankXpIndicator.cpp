/*
 * Draws a round experience indicator in layers: a background, then the radial wipes of the ring,
 * then the rank badge. SetValues stores the targets, Update grows the shown gain by the frame
 * time, and Draw asks GetRingSegments and BadgeFrame what to paint. Both answers depend on
 * progress plus gainShown, so ring and badge change to the overflow look in the same frame. The
 * sprite comes from the menu's sprite lookup, so Draw puts its scale back to 1 when it is done.
 */
#include "Menus/CustomControls/RankXpIndicator.h"

#include "Menus/CustomControls/CentredFrame.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/Menus/menu_controls/MenuText.h"
#include "SDK/sprite/Sprite.h"

#include <algorithm>

namespace rank_xp_detail
{
constexpr uint8_t kOverflowGrey[4] = {128, 128, 128, 128};
constexpr uint8_t kWhite[4] = {255, 255, 255, 255};
constexpr float kSmallScaleLimit = 0.4f;
constexpr float kSmallBackgroundScale = 0.25f;

float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// A radial wipe of a module centred on (cx, cy) from one fraction of a turn to another.
void Wipe(CSprite* sprite, int module, float cx, float cy, float from, float to, const uint8_t colour[4])
{
    // The size follows the sprite's current scale, so Draw has to set that scale before the first
    // wipe.
    const float w = float(sprite->GetModuleWidth(module)) * sprite->scaleX;
    const float h = float(sprite->GetModuleHeight(module)) * sprite->scaleY;
    sprite->SetColor(colour);
    sprite->DrawModuleArc(module, cx - w * 0.5f, cy - h * 0.5f, from, to);
}
} // namespace rank_xp_detail

RankXpIndicator::RankXpIndicator(float initialScale) : MenuItem("rankXP") { SetScale(initialScale); }

void RankXpIndicator::SetScale(float newScale)
{
    scale = newScale;
    int w = 0, h = 0;
    MenuFrameSize(kSprite, kBackgroundFrame, &w, &h);
    width = static_cast<int>(float(w) * scale);
    height = static_cast<int>(float(h) * scale);
}

void RankXpIndicator::SetValues(float newProgress, float newGain, int newLevel, bool animate)
{
    using namespace rank_xp_detail;
    level = newLevel;
    progress = Clamp01(newProgress);
    gain = Clamp01(newGain);
    // A gain of 0 never animates, which leaves Update nothing to do.
    gainAnimating = animate && gain > 0.0f;
    gainShown = gainAnimating ? 0.0f : gain;
}

void RankXpIndicator::Update()
{
    MenuItem::Update();
    if (!gainAnimating)
        return;
    gainShown += kGainFillRate * FrameTime;
    if (gainShown >= gain)
    {
        // A frame's step can overshoot, so the value lands exactly on the target.
        gainShown = gain;
        gainAnimating = false;
    }
}

int RankXpIndicator::GetRingSegments(RingSegment out[3]) const
{
    int n = 0;
    if (progress > 0.0f)
        out[n++] = {kRingModule, 0.0f, progress, Overflows()};
    if (gainShown > 0.0f)
    {
        const float end = progress + gainShown;
        // With progress 0.8 and 0.5 shown, end is 1.3: grey from 0.8 to 1, then white from 0 to
        // 0.3.
        if (end > 1.0f)
        {
            out[n++] = {kGainModule, progress, 1.0f, true};
            out[n++] = {kGainModule, 0.0f, end - 1.0f, false};
        }
        else
            out[n++] = {kGainModule, progress, end, false};
    }
    return n;
}

int RankXpIndicator::BadgeFrame() const
{
    if (level < 0)
        return -1;
    return Overflows() ? level + 2 : level + 1;
}

void RankXpIndicator::Draw()
{
    using namespace rank_xp_detail;
    CSprite* sprite = MenuSprite(kSprite);
    if (!sprite)
        return;
    const float cx = float(x) + float(width) * 0.5f, cy = float(y) + float(height) * 0.5f;
    if (scale >= kSmallScaleLimit)
    {
        sprite->scaleX = sprite->scaleY = scale;
        DrawFrameCentred(sprite, kBackgroundFrame, cx, cy);
    }
    else
    {
        // The smaller the item, the larger this factor: scale 0.25 gives 1.0, scale 0.2 gives
        // 1.25.
        sprite->scaleX = sprite->scaleY = kSmallBackgroundScale / scale;
        DrawFrameCentred(sprite, kSmallBackgroundFrame, cx, cy);
        sprite->scaleX = sprite->scaleY = scale;
    }
    RingSegment segments[3];
    const int count = GetRingSegments(segments);
    for (int i = 0; i < count; ++i)
        Wipe(sprite, segments[i].module, cx, cy, segments[i].from, segments[i].to,
             segments[i].grey ? kOverflowGrey : kWhite);
    // The last wipe may have left grey, which would tint the badge.
    sprite->SetColor(kWhite);
    if (const int badge = BadgeFrame(); badge >= 0)
        DrawFrameCentred(sprite, badge, cx, cy);
    sprite->scaleX = sprite->scaleY = 1.0f;
}
