/*
 * Switches one button between entering mortar aiming and returning to the main gun. Update looks
 * the weapon up afresh and derives visibility, mode, enabled state, icon and icon position from
 * it. Draw then uses those fields and asks ReloadSecondsShown for the number, so Update must run
 * first for the picture to match the weapon.
 */
#include "Game/GameHUD/HudMortarButton.h"

#include "Game/GameObjects/Weapons/MortarGun.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Sprite.h"

#include <cstdio>

namespace mortar_button_detail
{
const uint8_t kWhite[4] = {255, 255, 255, 255};
const uint8_t kRed[4] = {255, 0, 0, 255};
const uint8_t kInactive[4] = {128, 128, 128, 128};
constexpr int kMortarSlot = 1;
constexpr int kMainSlot = 0;
} // namespace mortar_button_detail

HudMortarButton::HudMortarButton(CSprite* sheet, CFont* textFont) : HudButton(sheet, textFont) { enabled = true; }

MortarGun* HudMortarButton::FindMortar() const
{
    GameObject* owner = owningHud ? owningHud->GetOwner() : nullptr;
    Weapon* weapon = owner ? owner->FindWeaponInSlot(mortar_button_detail::kMortarSlot) : nullptr;
    // The type test must come before the static_cast, since slot 1 may hold another kind of
    // weapon.
    if (!weapon || !weapon->IsKindOfTypeId(MortarGun::s_typeId))
        return nullptr;
    return static_cast<MortarGun*>(weapon);
}

void HudMortarButton::Update()
{
    GameObject* owner = owningHud ? owningHud->GetOwner() : nullptr;
    // The view's flag is `shown` (the one the element mask sets); `visible` stays the mode's own.
    if (MortarGun* mortar = FindMortar())
    {
        // A mortar is found only through owningHud, so the pointer is not null in this branch.
        shown = (visibilityMask & owningHud->elementMask) != 0;
        mortarMode = mortar->mortarMode;
        // While aiming, the button stays enabled even if the mortar cannot be used, so the way
        // back is not greyed out.
        enabled = mortarMode || mortar->IsUsable();
    }
    else
    {
        shown = false;
        mortarMode = false;
    }
    if (mortarMode && owner)
    {
        Weapon* main = owner->FindWeaponInSlot(mortar_button_detail::kMainSlot);
        // Without a main gun the first ammunition icon is used; an ammunition kind of 2 gives
        // frame 107.
        currentFrame = AMMO_ICON_BASE + (main ? main->GetAmmoKind() : 0);
        iconScale = AIMING_ICON_SCALE;
    }
    else
    {
        currentFrame = MORTAR_ICON_FRAME;
        iconScale = 1.0f;
    }
    const int k = sprite && BACKGROUND_FRAME < sprite->GetFrameCount()
                      ? sprite->FindFrameModuleByName(BACKGROUND_FRAME, "icon")
                      : -1;
    // The layout's "icon" element places the icon; without a sheet, frame or element it goes to
    // the middle of the rectangle, so 80 x 60 gives (40, 30).
    if (k >= 0)
    {
        int x = 0, y = 0;
        sprite->GetFrameModuleOffset(BACKGROUND_FRAME, k, &x, &y);
        iconOffset = Vector2(static_cast<float>(x), static_cast<float>(y));
    }
    else
        iconOffset = Vector2(static_cast<float>(rectW) * 0.5f, static_cast<float>(rectH) * 0.5f);
}

float HudMortarButton::ReloadSecondsShown() const
{
    MortarGun* mortar = mortarMode ? nullptr : FindMortar();
    if (!mortar || !mortar->GetConfig())
        return -1.0f;
    const float progress = mortar->GetReadyFraction();
    // Written as a negated "less than" so that a fraction that is not a number also shows nothing.
    // A fraction of 0.75 with a reload time of 12 gives 3 seconds.
    if (!(progress < 1.0f))
        return -1.0f;
    return (1.0f - progress) * mortar->GetConfig()->reloadTime;
}

void HudMortarButton::Draw()
{
    if (!visible || !shown || !sprite || currentFrame <= 0)
        return;
    if (!enabled)
        sprite->SetColor(mortar_button_detail::kInactive);
    // Set after the grey, so the blink's red wins on a disabled button too.
    if (StepBlink())
        sprite->SetColor(mortar_button_detail::kRed);
    sprite->DrawFrame(absX, absY, BACKGROUND_FRAME, 0.0f, 0, true, true, true);
    // Only the icon is scaled; the scale goes back to 1 and the colour to white before anything
    // else uses the sheet.
    sprite->scaleX = sprite->scaleY = iconScale;
    sprite->DrawFrame(absX + iconOffset.x, absY + iconOffset.y, currentFrame, 0.0f, 0, true, true, true);
    sprite->scaleX = sprite->scaleY = 1.0f;
    sprite->SetColor(mortar_button_detail::kWhite);
    const float left = ReloadSecondsShown();
    if (left >= 0.0f && font)
    {
        char narrow[24];
        std::snprintf(narrow, sizeof(narrow), "%.1f", static_cast<double>(left));
        char16_t text[24];
        int i = 0;
        // snprintf cuts and terminates within 24 characters, and the wide buffer has the same
        // size, so the copy and its terminator fit.
        for (; narrow[i]; ++i)
            text[i] = static_cast<char16_t>(narrow[i]);
        text[i] = 0;
        font->DrawString(text, static_cast<float>(rectX) + absX + static_cast<float>(rectW) / 2.0f,
                         static_cast<float>(rectY) + absY + static_cast<float>(rectH), TEXT_CENTER_X | TEXT_CENTER_Y);
    }
    if (debugPanel)
        DrawPanel();
}
