// The tank HUD's control widgets: the fire, zoom, mortar and mine buttons and the ammunition selector, laid out
// from the layout frames 2 ("right_middle"), 8 ("left_middle") and 1 ("right_top"), and bound to the owner's
// weapons whenever the owner changes; the touches, which reach the chat keyboard before the tree.
#include "Game/Configs/ProjectileParams.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameObjects/GameAI/AutoAimer.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/Weapon/Weapon.h"

namespace tank_hud_controls_detail
{
constexpr uint32_t kRightMiddleMask = 0xFFFF79DFu; // every view but the map, respawn, spectating and cinematic
constexpr uint32_t kFireMask = 0xFFFF71DFu;        // as the group, and not in the mortar view
constexpr uint32_t kMortarViewMask = TANK_HUD_ELEMENT_MORTAR; // "fire2" shows only in the mortar view
constexpr uint32_t kSelectorMask = 0u; // shown only by a mode that asks for it (the tutorial)
constexpr int kAmmoIconBase = 105;     // plus the ammunition's icon index
constexpr int kMineIconBase = 110;
constexpr int kWeaponIconFrame = 112;  // shown until the first update finds the weapon
constexpr float kFireMargin = 0.2f;    // of the width and height
constexpr float kMortarMarginX = 0.3f, kMortarMarginY = 0.1f;

void Margins(HudObject* widget, float fx, float fy)
{
    widget->marginX = fx * static_cast<float>(widget->rectW);
    widget->marginY = fy * static_cast<float>(widget->rectH);
}

// The child is in the group exactly while wanted (appended when missing, removed, not deleted, otherwise).
void KeepChild(HudObjectGroup* group, HudObject* child, bool wanted)
{
    if (!group || !child)
        return;
    const bool present = child->GetParent() == group;
    if (wanted && !present)
    {
        if (child->GetParent())
            child->GetParent()->RemoveChild(child);
        group->AddChild(child, true);
    }
    else if (!wanted && present)
        group->RemoveChild(child);
}
} // namespace tank_hud_controls_detail

void TankHUD::BuildControls(CSprite* sheet)
{
    using namespace tank_hud_controls_detail;
    if (!controls)
        return;
    for (HudObject* widget : {static_cast<HudObject*>(controls->fireButtons[0]),
                              static_cast<HudObject*>(controls->fireButtons[1]),
                              static_cast<HudObject*>(controls->secondaryFireButton),
                              static_cast<HudObject*>(controls->zoomButton), static_cast<HudObject*>(controls->mortarButton),
                              static_cast<HudObject*>(controls->mineButton), static_cast<HudObject*>(controls->ammoSelector)})
    {
        widget->sprite = sheet;
        widget->font = font;
    }

    rightMiddleGroup = MakeGroup("right_middle", HUD_ANCHOR_RIGHT_MIDDLE, 2, kRightMiddleMask);
    HudMortarButton* mortar = controls->mortarButton;
    Place(rightMiddleGroup, mortar, "mortar_activate", kRightMiddleMask);
    Margins(mortar, kMortarMarginX, kMortarMarginY);
    mortar->releaseOutsideReports = true; // a release outside the button cancels
    HudFireButton* mine = controls->mineButton;
    mine->iconBaseFrame = kMineIconBase;
    Place(rightMiddleGroup, mine, "mine_layer", kFireMask);
    mine->SetIconFrame(kWeaponIconFrame);
    mine->SetShowMagazine(true);
    Margins(mine, kFireMargin, kFireMargin);
    for (HudFireButton* fire : {controls->fireButtons[0], controls->secondaryFireButton})
    {
        fire->iconBaseFrame = kAmmoIconBase;
        const bool secondary = fire == controls->secondaryFireButton;
        Place(rightMiddleGroup, fire, secondary ? "fire2" : "fire1", secondary ? kMortarViewMask : kFireMask);
        fire->SetIconFrame(kWeaponIconFrame);
        fire->SetShowMagazine(true);
        Margins(fire, kFireMargin, kFireMargin);
    }
    Place(rightMiddleGroup, controls->zoomButton, "zoom", kFireMask);
    Margins(controls->zoomButton, kFireMargin, kFireMargin);
    rightMiddleGroup->FitToChildren();

    // The left-hand copy of the fire button stands in a group that is never drawn nor touched.
    leftMiddleGroup = MakeGroup("left_middle", HUD_ANCHOR_LEFT_MIDDLE, 8, kRightMiddleMask);
    leftMiddleGroup->visible = false;
    HudFireButton* leftFire = controls->fireButtons[1];
    leftFire->iconBaseFrame = kAmmoIconBase;
    Place(leftMiddleGroup, leftFire, "fire1m", kFireMask);
    leftFire->SetIconFrame(kAmmoIconBase);
    leftFire->SetShowMagazine(false);
    Margins(leftFire, kFireMargin, kFireMargin);
    leftMiddleGroup->FitToChildren();

    if (rightTopGroup)
    {
        Place(rightTopGroup, controls->ammoSelector, "ammo_selection", kSelectorMask);
        controls->ammoSelector->CloseNow();
        rightTopGroup->FitToChildren();
    }
    BindControls(owner);
}

void TankHUD::BindControls(GameObject* object)
{
    using namespace tank_hud_controls_detail;
    if (!controls)
        return;
    HudAmmoSelector* selector = controls->ammoSelector;
    selector->ClearEntries();
    Weapon* first = object && object->GetWeapons().Length() > 0 ? object->GetWeapons()[0] : nullptr;
    if (first && first->IsKindOfTypeId(ProjectileGun::s_typeId))
    {
        auto* gun = static_cast<ProjectileGun*>(first);
        for (int i = 0; i < gun->ammoTypes.Length(); ++i)
            if (const ProjectileParams* ammo = gun->ammoTypes[i])
                selector->AddEntry(i, kAmmoIconBase + ammo->kindCode);
        selector->SetSelectedById(gun->GetSelectedAmmoIndex());
    }
    if (!object)
        return;
    // "fire1", "zoom" and "fire1m" stand in their groups only while the owner has a main weapon.
    const bool hasMain = object->FindWeaponInSlot(0) != nullptr;
    KeepChild(rightMiddleGroup, controls->fireButtons[0], hasMain);
    KeepChild(rightMiddleGroup, controls->zoomButton, hasMain);
    KeepChild(leftMiddleGroup, controls->fireButtons[1], hasMain);
    if (rightMiddleGroup)
        rightMiddleGroup->FitToChildren();
}

bool TankHUD::OnTouchDown(int touchId, int x, int y)
{
    if (!enabled)
        return false;
    if (keyboard && keyboard->OnTouchDown(touchId, x, y))
        return true;
    return root && root->OnTouchDown(touchId, x, y);
}

bool TankHUD::OnTouchUp(int touchId, int x, int y)
{
    AutoAimer::GetInstance()->lastTarget = nullptr;
    if (!enabled)
        return false;
    if (keyboard && keyboard->OnTouchUp(touchId, x, y))
        return true;
    return root && root->OnTouchUp(touchId, x, y);
}

bool TankHUD::OnTouchMove(int touchId, int x, int y)
{
    if (!enabled)
        return false;
    if (keyboard && keyboard->OnTouchMove(touchId, x, y))
        return true;
    return root && root->OnTouchMove(touchId, x, y);
}
