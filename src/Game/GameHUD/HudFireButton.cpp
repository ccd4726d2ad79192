/*
 * Draws a weapon's fire button: background, ammo number, reload and magazine arcs, and icon.
 * SetFrameByName resolves the named elements of a layout frame into background frames and offsets.
 * Update then looks up the owner's weapon for the slot and derives visibility, icon and ammo from
 * it, and Draw uses that weapon pointer, so Update has to run first. The static sweep functions
 * compute arc ranges and return false when there is nothing meaningful to draw.
 */
#include "Game/GameHUD/HudFireButton.h"

#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace fire_button_detail
{
const uint8_t kWhite[4] = {255, 255, 255, 255};
const uint8_t kRed[4] = {255, 0, 0, 255};
const uint8_t kReloadColour[4] = {255, 0, 0, 255}; // the red team's colour
const uint8_t kMagazineColour[4] = {0, 255, 255, 255}; // the blue team's colour
const uint8_t kDimmed[4] = {64, 64, 64, 64};
constexpr int kAmmoAlign = TEXT_CENTER_Y;
constexpr int kAmmoAlignMirrored = TEXT_RIGHT | TEXT_CENTER_Y;
constexpr int kReloadAlign = TEXT_CENTER_X | TEXT_CENTER_Y;

// The element's placement in the frame, -1 when the sprite or the name is missing.
int Element(CSprite* sprite, int frame, const char* element)
{
    // Negative frames end here too, so callers can pass on the -1 of a missing layout without a
    // check of their own.
    if (!sprite || frame < 0 || frame >= sprite->GetFrameCount())
        return -1;
    return sprite->FindFrameModuleByName(frame, element);
}

// The nested frame an element refers to, -1 when it is missing or not a nested frame.
int ElementFrame(CSprite* sprite, int frame, const char* element)
{
    const int k = Element(sprite, frame, element);
    // The flag is tested first because a subframe index has meaning only for a placement that
    // refers to a nested frame.
    if (k < 0 || !(sprite->GetFrameModuleFlags(frame, k) & HUD_PLACEMENT_NESTED_FRAME))
        return -1;
    return sprite->GetFrameModuleSubframe(frame, k);
}
} // namespace fire_button_detail

HudFireButton::HudFireButton(CSprite* sheet, CFont* textFont) : HudButton(sheet, textFont)
{
    iconSprite = GetSprite(HUD_SPRITE_ID, false, false);
    // The default font is loaded only when the caller passed none.
    if (!font)
    {
        LoadFont(HUD_FONT_ID);
        font = GetFont(HUD_FONT_ID);
    }
}

void HudFireButton::SetFont(int fontIndex)
{
    LoadFont(fontIndex);
    font = GetFont(fontIndex);
}

void HudFireButton::SetIconSprite(int spriteIndex) { iconSprite = GetSprite(spriteIndex, false, false); }

void HudFireButton::SetMirrored()
{
    // Mirroring changes the ammo text's alignment, the end from which the arcs grow and the slant
    // of the triple icon.
    mirrored = true;
    SetCurrentFrame(currentFrame);
}

void HudFireButton::SetIconFrame(int frame)
{
    // The number is kept even when the sheet has no such frame; the size then stays 0 x 0.
    iconFrame = frame;
    iconW = iconH = 0;
    if (iconSprite && frame > 0 && frame < iconSprite->GetFrameCount())
        iconSprite->GetFrameSize(frame, &iconW, &iconH);
}

void HudFireButton::SetFrameByName(int parentFrame, const char* placementName)
{
    HudButton::SetFrameByName(parentFrame, placementName);
    // The layout frame is remembered before currentFrame is replaced by the background, because
    // SetCurrentFrame looks up the element offsets in it.
    buttonLayoutFrame = currentFrame;
    // A layout without "bg_on" leaves frame -1: the button then draws nothing but stays in the layout.
    SetCurrentFrame(fire_button_detail::ElementFrame(sprite, buttonLayoutFrame, "bg_on"));
    // Stays -1 without a "bg_off" element; Draw then uses the normal background for a weapon that
    // isn't ready.
    notReadyFrame = fire_button_detail::ElementFrame(sprite, buttonLayoutFrame, "bg_off");
}

Vector2 HudFireButton::ElementOffset(const char* element, Vector2 fallback) const
{
    const int k = fire_button_detail::Element(sprite, buttonLayoutFrame, element);
    if (k < 0)
        return fallback;
    int x = 0, y = 0;
    sprite->GetFrameModuleOffset(buttonLayoutFrame, k, &x, &y);
    return Vector2(static_cast<float>(x), static_cast<float>(y));
}

void HudFireButton::SetCurrentFrame(int frame)
{
    currentFrame = frame;
    if (buttonLayoutFrame >= 0)
    {
        const float w = static_cast<float>(rectW), h = static_cast<float>(rectH);
        // The fractions apply only to elements the layout doesn't name. For a 100 x 80 button they
        // give ammo at (75, 60), the reload text at (50, 84), just below the button, and the icon
        // at (50, 40).
        ammoOffset = ElementOffset("ammo", Vector2(w * 0.75f, h * 0.75f));
        reloadOffset = ElementOffset("reload", Vector2(w * 0.5f, h * 1.05f));
        iconOffset = ElementOffset("icon", Vector2(w * 0.5f, h * 0.5f));
    }
    // The first non-negative frame becomes the base for the ammo icons and later ones don't move
    // it. A frame of -1 leaves the base open for the next call.
    if (iconBaseFrame < 0)
        iconBaseFrame = frame;
}

void HudFireButton::Update()
{
    GameObject* owner = owningHud ? owningHud->GetOwner() : nullptr;
    // An action without an extra value means slot 0.
    const int slot = actionExtra > HUD_ACTION_NO_EXTRA ? actionExtra : 0;
    // Looked up again on each update, so a changed weapon or owner is picked up before the next
    // Draw.
    weapon = owner ? owner->FindWeaponInSlot(slot) : nullptr;
    // The view's flag is `shown` (the one the element mask sets); `visible` stays the mode's own (a tutorial
    // that hid the button keeps it hidden).
    if (weapon)
    {
        shown = owningHud && (visibilityMask & owningHud->elementMask) != 0;
        // Icons are expected to follow the base frame in order of ammo kind: base 40 and kind 2
        // select frame 42. The comparison below avoids measuring the frame again when nothing
        // changed.
        const int wanted = weapon->GetAmmoKind() + iconBaseFrame;
        if (wanted != iconFrame)
            SetIconFrame(wanted);
        ammoCount = static_cast<float>(weapon->GetClipRounds());
        WeaponCfg* config = weapon->GetConfig();
        tripleIcon = config && config->IsFireType2Or4();
        // Runs after the mask test, so the filter can hide a button but never reveal one. A filter
        // of 0 accepts any weapon.
        if (classFilter != 0 && !weapon->IsKindOfTypeId(classFilter))
            shown = false;
    }
    else
        shown = false;
    enabled = weapon ? weapon->IsUsable() : true;
}

bool HudFireButton::ReloadSweep(float timeLeft, float reloadTime, bool mirrored, float* from, float* to)
{
    // No reload time (or a broken one) has nothing to sweep over, and no division by it.
    if (!(reloadTime > 0.0f) || !std::isfinite(reloadTime) || !std::isfinite(timeLeft))
        return false;
    // With 1 s left of 4, done is 0.75. The clamp covers a time left that is negative or longer
    // than the reload time.
    const float done = std::clamp(1.0f - timeLeft / reloadTime, 0.0f, 1.0f);
    // The arc grows as the reload advances. Mirrored, its start is fixed and `to` rises; otherwise
    // `to` is fixed and `from` falls.
    const float v = SWEEP_START + SWEEP_SPAN * done;
    *from = mirrored ? SWEEP_START : 1.0f - v;
    *to = mirrored ? v : SWEEP_MIRROR;
    return true;
}

bool HudFireButton::MagazineSweep(float rounds, int magSize, bool mirrored, float* from, float* to)
{
    if (magSize == 0 || !std::isfinite(rounds))
        return false;
    // A clip holding more than the magazine (or a negative count) is kept within the sweep's span.
    const float m = std::clamp(rounds / static_cast<float>(magSize), 0.0f, 1.0f) * 0.417f + SWEEP_START;
    *from = mirrored ? SWEEP_START : 1.0f - m;
    *to = mirrored ? m : SWEEP_MIRROR;
    return true;
}

// A result above 0 guarantees a weapon, a config and a positive reload time; Draw relies on this
// when it reads the config unchecked. The other cases return 0.
float HudFireButton::ReloadLeft(Weapon* weapon)
{
    if (!weapon || !weapon->IsKindOfTypeId(ProjectileGun::s_typeId) || !weapon->GetConfig())
        return 0.0f;
    const float reload = weapon->GetConfig()->reloadTime;
    // Written as a negated comparison so that a NaN reload time is rejected along with zero and
    // negatives.
    if (!(reload > 0.0f))
        return 0.0f;
    const float left = weapon->GetTimeToReady();
    // Waits at or below the threshold count as none, so neither the number nor the arc appears for
    // them.
    return left > RELOAD_SHOWN_ABOVE ? left : 0.0f;
}

void HudFireButton::DrawIcon()
{
    if (!iconSprite || iconFrame <= 0 || !sprite)
        return;
    sprite->SetColor(IsIconDimmed() ? fire_button_detail::kDimmed : fire_button_detail::kWhite);
    if (tripleIcon)
    {
        sprite->scaleX = sprite->scaleY = TRIPLE_ICON_SCALE;
        const float step = TRIPLE_ICON_STEP * SpriteScale;
        for (int i = -1; i <= 1; ++i)
        {
            // Places three copies on a diagonal: with a step of 10 the offsets are (-10, -10), (0,
            // 0) and (10, 10). Mirroring negates x only, so the diagonal leans the other way.
            const float dx = (mirrored ? -1.0f : 1.0f) * static_cast<float>(i) * step;
            sprite->DrawFrame(absX + iconOffset.x + dx, absY + iconOffset.y + static_cast<float>(i) * step, iconFrame,
                              0.0f, 0, true, true, true);
        }
        // The scale stays set on the sprite and would otherwise shrink or enlarge later draws.
        sprite->scaleX = sprite->scaleY = 1.0f;
    }
    else
        sprite->DrawFrame(absX + iconOffset.x, absY + iconOffset.y, iconFrame, 0.0f, 0, true, true, true);
    sprite->SetColor(fire_button_detail::kWhite);
}

void HudFireButton::Draw()
{
    if (!visible || !shown || !sprite || currentFrame <= 0)
        return;
    const uint8_t rgba[4] = {color.r, color.g, color.b, color.a};
    sprite->SetColor(rgba);
    // Set after the button's own colour, so a blink overrides it for the background.
    if (StepBlink())
        sprite->SetColor(fire_button_detail::kRed);
    // No weapon counts as not ready.
    const bool ready = weapon && weapon->IsReady();
    const int background = ready || notReadyFrame < 0 ? currentFrame : notReadyFrame;
    if (background > 0)
        sprite->DrawFrame(absX, absY, background, 0.0f, 0, true, true, true);
    sprite->SetColor(fire_button_detail::kWhite);

    // A negative count means no number is drawn.
    if (font && ammoCount >= 0.0f)
    {
        char16_t text[16];
        char narrow[16];
        // An int needs at most 11 characters and a terminator, so 16 are enough for both buffers.
        // The output is digits and a sign, so it can be widened character by character.
        std::snprintf(narrow, sizeof(narrow), "%d", static_cast<int>(ammoCount));
        int i = 0;
        for (; narrow[i]; ++i)
            text[i] = static_cast<char16_t>(narrow[i]);
        text[i] = 0;
        font->DrawString(text, absX + ammoOffset.x, absY + ammoOffset.y,
                         mirrored ? fire_button_detail::kAmmoAlignMirrored : fire_button_detail::kAmmoAlign);
    }
    // The sweeps are drawn at the layout frame's "fill" element.
    Vector2 fill;
    const int fillElement = fire_button_detail::Element(sprite, buttonLayoutFrame, "fill");
    if (fillElement >= 0)
    {
        int x = 0, y = 0;
        sprite->GetFrameModuleOffset(buttonLayoutFrame, fillElement, &x, &y);
        fill = Vector2(static_cast<float>(x), static_cast<float>(y));
    }
    // Guards both arcs against a sheet that has no sweep module; the texts and the icon don't
    // depend on it.
    const bool hasSweep = SWEEP_MODULE < sprite->GetModuleCount();
    const float left = showReload ? ReloadLeft(weapon) : 0.0f;
    if (left > 0.0f)
    {
        if (font)
        {
            char narrow[24];
            // One decimal: 2.34 s reads "2.3". snprintf cuts the text to the buffer, so the copy
            // loop below stays within its own array of the same size.
            std::snprintf(narrow, sizeof(narrow), "%.1f", static_cast<double>(left));
            char16_t text[24];
            int i = 0;
            for (; narrow[i]; ++i)
                text[i] = static_cast<char16_t>(narrow[i]);
            text[i] = 0;
            font->DrawString(text, absX + reloadOffset.x, absY + reloadOffset.y, fire_button_detail::kReloadAlign);
        }
        float from = 0.0f, to = 0.0f;
        if (hasSweep && ReloadSweep(left, weapon->GetConfig()->reloadTime, mirrored, &from, &to))
        {
            sprite->SetColor(fire_button_detail::kReloadColour);
            sprite->DrawModuleArc(SWEEP_MODULE, absX + fill.x, absY + fill.y, from, to);
            sprite->SetColor(fire_button_detail::kWhite);
        }
    }
    // Unlike the reload part, this tests weapon and config itself, since it doesn't go through
    // ReloadLeft. Its arc uses the same module and centre and is drawn after the reload arc.
    if (showMagazine && weapon && weapon->GetConfig() && hasSweep)
    {
        float from = 0.0f, to = 0.0f;
        if (MagazineSweep(static_cast<float>(weapon->GetClipRounds()), weapon->GetConfig()->magSize_int, mirrored,
                          &from, &to))
        {
            sprite->SetColor(fire_button_detail::kMagazineColour);
            sprite->DrawModuleArc(SWEEP_MODULE, absX + fill.x, absY + fill.y, from, to);
            sprite->SetColor(fire_button_detail::kWhite);
        }
    }
    // Drawn after the background, texts and arcs so that none of them covers the icon.
    DrawIcon();
    if (debugPanel)
        DrawPanel();
}
